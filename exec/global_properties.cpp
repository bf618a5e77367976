// The global property table, its lookup and the typed get and set of its rows.
#include "exec/global_properties.h"

#include "exec/library_datetime.h"
#include "exec/file_commands.h"
#include "exec/random_generator.h"
#include "exec/stored_properties.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/property_ids.h"

#include <array>
#include <cstring>
#include <iterator>

namespace {

template <typename Accessor> const void* Thunk(Accessor accessor) {
    return reinterpret_cast<const void*>(accessor);
}

constexpr XoPropertyTableRow Row(uint32_t id, uint32_t type, const void* info, const void* getter,
                                 const void* setter) {
    return XoPropertyTableRow{id, false, type, info, getter, setter, false, false, 0};
}

// The properties that belong to the running handler come first, then the read-only lists of
// error texts. Rows for the other global properties are added here as they are built.
const XoPropertyTableRow kRows[] = {
    Row(kXoPropertyIdCasesensitive, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetCaseSensitive),
        Thunk(&XoEngineSetCaseSensitive)),
    Row(kXoPropertyIdFormsensitive, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetFormSensitive),
        Thunk(&XoEngineSetFormSensitive)),
    Row(kXoPropertyIdCenturycutoff, kXoGlobalPropertyTypeInt16, nullptr, Thunk(&XoEngineGetCenturyCutoff),
        Thunk(&XoEngineSetCenturyCutoff)),
    Row(kXoPropertyIdConvertoctals, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetConvertOctals),
        Thunk(&XoEngineSetConvertOctals)),
    Row(kXoPropertyIdItemdel, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoEngineGetItemDelimiter),
        Thunk(&XoEngineSetItemDelimiter)),
    Row(kXoPropertyIdColumndel, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoEngineGetColumnDelimiter),
        Thunk(&XoEngineSetColumnDelimiter)),
    Row(kXoPropertyIdRowdel, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoEngineGetRowDelimiter),
        Thunk(&XoEngineSetRowDelimiter)),
    Row(kXoPropertyIdLinedel, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoEngineGetLineDelimiter),
        Thunk(&XoEngineSetLineDelimiter)),
    Row(kXoPropertyIdWholematches, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetWholeMatches),
        Thunk(&XoEngineSetWholeMatches)),
    Row(kXoPropertyIdUsesystemdate, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetUseSystemDate),
        Thunk(&XoEngineSetUseSystemDate)),
    Row(kXoPropertyIdTwelvehourtime, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoDateGetTwelveHourTime),
        Thunk(&XoDateSetTwelveHourTime)),
    Row(kXoPropertyIdUseunicode, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetUseUnicode),
        Thunk(&XoEngineSetUseUnicode)),
    Row(kXoPropertyIdNumberformat, kXoGlobalPropertyTypeCustom, &kXoNumberFormatType,
        Thunk(&XoEngineGetNumberFormat), Thunk(&XoEngineSetNumberFormat)),
    Row(kXoPropertyIdScriptexecutionerrors, kXoGlobalPropertyTypeString, nullptr,
        Thunk(&XoEngineGetScriptExecutionErrors), nullptr),
    Row(kXoPropertyIdScriptparsingerrors, kXoGlobalPropertyTypeString, nullptr,
        Thunk(&XoEngineGetScriptParsingErrors), nullptr),
    // The debugger's steering flags and lists.
    Row(kXoPropertyIdTraceuntil, kXoGlobalPropertyTypeCustom, &kXoTraceDepthType, Thunk(&XoEngineGetTraceUntil),
        Thunk(&XoEngineSetTraceUntil)),
    Row(kXoPropertyIdTracereturn, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetTraceReturn),
        Thunk(&XoEngineSetTraceReturn)),
    Row(kXoPropertyIdTraceabort, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetTraceAbort),
        Thunk(&XoEngineSetTraceAbort)),
    Row(kXoPropertyIdBreakpoints, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoEngineGetBreakpoints),
        Thunk(&XoEngineSetBreakpoints)),
    Row(kXoPropertyIdWatchedvariables, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoEngineGetWatchedVariables),
        Thunk(&XoEngineSetWatchedVariables)),
    // The seed of the random generator.
    Row(kXoPropertyIdRandomseed, kXoGlobalPropertyTypeInt32, nullptr, Thunk(&XoEngineGetRandomSeed),
        Thunk(&XoEngineSetRandomSeed)),
    // The default folder ("directory" and "folder" share its id).
    Row(kXoPropertyIdDefaultfolder, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoFilesGetDefaultFolder),
        Thunk(&XoFilesSetDefaultFolder)),
    Row(kXoPropertyIdUmask, kXoGlobalPropertyTypeUInt16, nullptr, Thunk(&XoFilesGetUMask), Thunk(&XoFilesSetUMask)),
    Row(kXoPropertyIdShellcommand, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoFilesGetShellCommand),
        Thunk(&XoFilesSetShellCommand)),
    Row(kXoPropertyIdSerialcontrolstring, kXoGlobalPropertyTypeString, nullptr,
        Thunk(&XoFilesGetSerialControlString), Thunk(&XoFilesSetSerialControlString)),
    Row(kXoPropertyIdSecuremode, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoEngineGetSecureMode),
        Thunk(&XoEngineSetSecureMode)),
// The properties that keep a value or answer a fixed one: legacy, server-only and the
// debugger's plain settings.
#define XO_ROW(Name, id, type, settable)                                                                     \
    Row(id, type, nullptr, Thunk(&XoEngineGet##Name), (settable) ? Thunk(&XoEngineSet##Name) : nullptr),
#define XO_STORED_BOOL(Name, id, start) XO_ROW(Name, id, kXoGlobalPropertyTypeBool, true)
#define XO_STORED_UINT16(Name, id, start) XO_ROW(Name, id, kXoGlobalPropertyTypeUInt16, true)
#define XO_STORED_STRING(Name, id) XO_ROW(Name, id, kXoGlobalPropertyTypeString, true)
#define XO_STORED_NAME(Name, id, start) XO_ROW(Name, id, kXoGlobalPropertyTypeName, true)
#define XO_FIXED_BOOL(Name, id, value) XO_ROW(Name, id, kXoGlobalPropertyTypeBool, true)
#define XO_FIXED_STRING(Name, id, text) XO_ROW(Name, id, kXoGlobalPropertyTypeString, true)
#define XO_FIXED_NAME(Name, id, text) XO_ROW(Name, id, kXoGlobalPropertyTypeName, true)
#define XO_FIXED_UINT(Name, id, value) XO_ROW(Name, id, kXoGlobalPropertyTypeUInt32, true)
#define XO_FIXED_EMPTY(Name, id, settable) XO_ROW(Name, id, kXoGlobalPropertyTypeAny, settable)
#include "exec/stored_properties.def"
#undef XO_STORED_BOOL
#undef XO_STORED_UINT16
#undef XO_STORED_STRING
#undef XO_STORED_NAME
#undef XO_FIXED_BOOL
#undef XO_FIXED_STRING
#undef XO_FIXED_NAME
#undef XO_FIXED_UINT
#undef XO_FIXED_EMPTY
    XO_ROW(UserModify, kXoPropertyIdUsermodify, kXoGlobalPropertyTypeBool, true)
    XO_ROW(ExplicitVariables, kXoPropertyIdExplicitvariables, kXoGlobalPropertyTypeBool, true)
    XO_ROW(PreserveVariables, kXoPropertyIdPreservevariables, kXoGlobalPropertyTypeBool, true)
    // The debugger's view of the running contexts.
    XO_ROW(TraceStack, kXoPropertyIdTracestack, kXoGlobalPropertyTypeString, true)
    XO_ROW(DebugContext, kXoPropertyIdDebugcontext, kXoGlobalPropertyTypeString, true)
#undef XO_ROW
    Row(kXoPropertyIdExecutioncontexts, kXoGlobalPropertyTypeString, nullptr,
        Thunk(&XoEngineGetExecutionContexts), nullptr),
    // The engine-wide recording and movie settings.
    Row(kXoPropertyIdRecordsamplesize, kXoGlobalPropertyTypeUInt16, nullptr, Thunk(&XoMultimediaGetRecordSampleSize),
        Thunk(&XoMultimediaSetRecordSampleSize)),
    Row(kXoPropertyIdRecordrate, kXoGlobalPropertyTypeDouble, nullptr, Thunk(&XoMultimediaGetRecordRate),
        Thunk(&XoMultimediaSetRecordRate)),
    Row(kXoPropertyIdRecordchannels, kXoGlobalPropertyTypeUInt16, nullptr, Thunk(&XoMultimediaGetRecordChannels),
        Thunk(&XoMultimediaSetRecordChannels)),
    Row(kXoPropertyIdRecordformat, kXoGlobalPropertyTypeCustom, &kXoRecordFormatType,
        Thunk(&XoMultimediaGetRecordFormat), Thunk(&XoMultimediaSetRecordFormat)),
    Row(kXoPropertyIdRecordcompression, kXoGlobalPropertyTypeString, nullptr,
        Thunk(&XoMultimediaGetRecordCompression), Thunk(&XoMultimediaSetRecordCompression)),
    Row(kXoPropertyIdRecordinput, kXoGlobalPropertyTypeString, nullptr, Thunk(&XoMultimediaGetRecordInput),
        Thunk(&XoMultimediaSetRecordInput)),
    Row(kXoPropertyIdQtidlerate, kXoGlobalPropertyTypeUInt16, nullptr, Thunk(&XoMultimediaGetQtIdleRate),
        Thunk(&XoMultimediaSetQtIdleRate)),
    Row(kXoPropertyIdDontuseqt, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoMultimediaGetDontUseQt),
        Thunk(&XoMultimediaSetDontUseQt)),
    Row(kXoPropertyIdDontuseqteffects, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoMultimediaGetDontUseQtEffects),
        Thunk(&XoMultimediaSetDontUseQtEffects)),
    Row(kXoPropertyIdRecording, kXoGlobalPropertyTypeBool, nullptr, Thunk(&XoMultimediaGetRecording),
        Thunk(&XoMultimediaSetRecording)),
    // The IPv4 addresses of the network adapters.
    Row(kXoPropertyIdNetworkinterfaces, kXoGlobalPropertyTypeString, nullptr,
        Thunk(&XoNetworkGetNetworkInterfaces), nullptr),
};

// The global properties whose rows come with later parts of the engine, from the list of what
// is not built (one word per id).
const char* const kPendingWords[] = {
#define XO_NOT_BUILT(...)
#define XO_NOT_BUILT_PROPERTY(word) word,
#include "exec/library_not_built.def"
#undef XO_NOT_BUILT
#undef XO_NOT_BUILT_PROPERTY
};
constexpr size_t kPendingCount = std::size(kPendingWords);

// The property id of each pending word, read from the factor table once (0 for a word that is
// no property there).
const std::array<uint32_t, kPendingCount>& PendingIds() {
    static const std::array<uint32_t, kPendingCount> ids = [] {
        std::array<uint32_t, kPendingCount> out{};
        for (size_t i = 0; i < kPendingCount; i++) {
            const XoKeywordRow* row =
                XoKeywordTableLookup(kXoKeywordTableFactor, kPendingWords[i], std::strlen(kPendingWords[i]));
            out[i] = row != nullptr && row->token_type == kXoFactorTypeProperty ? row->code : 0;
        }
        return out;
    }();
    return ids;
}

bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

template <typename Function> Function Accessor(const void* thunk) {
    // The row keeps every accessor as a pointer to const void; clang refuses to cast the
    // qualifier away together with the kind of pointer.
    return reinterpret_cast<Function>(const_cast<void*>(thunk));
}

} // namespace

const XoPropertyTableRow* XoGlobalPropertyTable = kRows;
uint32_t XoGlobalPropertyTableCount = static_cast<uint32_t>(std::size(kRows));

const XoPropertyTableRow* XoGlobalPropertyFind(uint32_t property_id, bool effective, bool keyed) {
    for (uint32_t i = 0; i < XoGlobalPropertyTableCount; i++) {
        const XoPropertyTableRow& row = XoGlobalPropertyTable[i];
        if (row.property_id != property_id) continue;
        if (row.has_effective && row.effective != effective) continue;
        if (row.array != keyed) continue;
        return &row;
    }
    return nullptr;
}

const char* XoGlobalPropertyPendingName(uint32_t property_id) {
    if (property_id == 0) return nullptr;
    const auto& ids = PendingIds();
    for (size_t i = 0; i < kPendingCount; i++)
        if (ids[i] == property_id) return kPendingWords[i];
    return nullptr;
}

bool XoGlobalPropertyInvokeGetter(XoExecContext& context, const XoPropertyTableRow& row, XoNameRef key,
                                  XoExecValue& r_value) {
    if (row.getter == nullptr) return Fail(context);
    switch (row.value_type) {
    case kXoGlobalPropertyTypeBool: {
        bool value = false;
        Accessor<XoPropertyGetBool>(row.getter)(context, key, value);
        if (context.hasError()) return false;
        r_value.type = kXoExecValueTypeBool;
        r_value.payload.boolValue = value ? 1 : 0;
        return true;
    }
    case kXoGlobalPropertyTypeInt16:
    case kXoGlobalPropertyTypeInt32: {
        int32_t value = 0;
        Accessor<XoPropertyGetInt>(row.getter)(context, key, value);
        if (context.hasError()) return false;
        r_value.type = kXoExecValueTypeInteger;
        r_value.payload.integer = value;
        return true;
    }
    case kXoGlobalPropertyTypeUInt16:
    case kXoGlobalPropertyTypeUInt32: {
        uint32_t value = 0;
        Accessor<XoPropertyGetUInt>(row.getter)(context, key, value);
        if (context.hasError()) return false;
        r_value.type = kXoExecValueTypeUnsigned;
        r_value.payload.unsignedValue = value;
        return true;
    }
    case kXoGlobalPropertyTypeDouble: {
        double value = 0;
        Accessor<XoPropertyGetDouble>(row.getter)(context, key, value);
        if (context.hasError()) return false;
        r_value.type = kXoExecValueTypeReal;
        r_value.payload.real = value;
        return true;
    }
    case kXoGlobalPropertyTypeAny: {
        XoValueRef value = nullptr;
        Accessor<XoPropertyGetValue>(row.getter)(context, key, value);
        if (context.hasError()) {
            if (value != nullptr) XoValueRelease(value);
            return false;
        }
        XoExecValueSetValue(r_value, value != nullptr ? value : XoValueRetain(kXoEmptyString));
        return true;
    }
    case kXoGlobalPropertyTypeName: {
        XoNameRef value = nullptr;
        Accessor<XoPropertyGetName>(row.getter)(context, key, value);
        if (context.hasError()) {
            if (value != nullptr) XoValueRelease(value);
            return false;
        }
        if (value == nullptr) value = XoValueRetainAs(kXoEmptyName);
        r_value.type = kXoExecValueTypeName;
        r_value.payload.name = value;
        return true;
    }
    case kXoGlobalPropertyTypeString: {
        XoStringRef value = nullptr;
        Accessor<XoPropertyGetString>(row.getter)(context, key, value);
        if (context.hasError()) {
            XoValueRelease(value);
            return false;
        }
        r_value.type = kXoExecValueTypeString;
        r_value.payload.string = value != nullptr ? value : XoValueRetainAs(kXoEmptyString);
        return true;
    }
    case kXoGlobalPropertyTypeCustom: {
        const auto* type = static_cast<const XoPropertyCustomType*>(row.type_info);
        // Every custom record of the table fits here; a larger one is a fault of the table.
        alignas(8) unsigned char storage[64] = {};
        if (type == nullptr || type->size > sizeof storage) return Fail(context);
        Accessor<XoPropertyGetCustom>(row.getter)(context, key, storage);
        if (context.hasError()) return false;
        XoStringRef text = nullptr;
        bool formatted = type->format(context, storage, text);
        type->free(context, storage);
        if (!formatted) return Fail(context);
        r_value.type = kXoExecValueTypeString;
        r_value.payload.string = text;
        return true;
    }
    default: return Fail(context);
    }
}

bool XoGlobalPropertyInvokeSetter(XoExecContext& context, const XoPropertyTableRow& row, XoNameRef key,
                                  XoValueRef value) {
    if (row.setter == nullptr) return Fail(context);
    switch (row.value_type) {
    case kXoGlobalPropertyTypeBool: {
        bool native = false;
        if (!context.convertToBool(value, native)) return Fail(context);
        Accessor<XoPropertySetBool>(row.setter)(context, key, native);
        break;
    }
    case kXoGlobalPropertyTypeInt16: {
        int32_t native = 0;
        if (!context.convertToInteger(value, native)) return Fail(context);
        if (native < -32768 || native > 32767) {
            context.raiseError(kXoExecErrorPropertyRange, value);
            return false;
        }
        Accessor<XoPropertySetInt>(row.setter)(context, key, native);
        break;
    }
    case kXoGlobalPropertyTypeInt32: {
        int32_t native = 0;
        if (!context.convertToInteger(value, native)) return Fail(context);
        Accessor<XoPropertySetInt>(row.setter)(context, key, native);
        break;
    }
    case kXoGlobalPropertyTypeUInt16:
    case kXoGlobalPropertyTypeUInt32: {
        uint32_t native = 0;
        if (!context.convertToUnsigned(value, native)) {
            context.raiseError(kXoExecErrorPropertyRange, value);
            return false;
        }
        if (row.value_type == kXoGlobalPropertyTypeUInt16 && native > 65535) {
            context.raiseError(kXoExecErrorPropertyRange, value);
            return false;
        }
        Accessor<XoPropertySetUInt>(row.setter)(context, key, native);
        break;
    }
    case kXoGlobalPropertyTypeDouble: {
        double native = 0;
        if (!context.convertToReal(value, native)) return Fail(context);
        Accessor<XoPropertySetDouble>(row.setter)(context, key, native);
        break;
    }
    case kXoGlobalPropertyTypeAny: Accessor<XoPropertySetValue>(row.setter)(context, key, value); break;
    case kXoGlobalPropertyTypeName: {
        XoAutoRef<XoName> native;
        if (!context.convertToName(value, native.out())) return Fail(context);
        Accessor<XoPropertySetName>(row.setter)(context, key, native.get());
        break;
    }
    case kXoGlobalPropertyTypeString: {
        XoAutoRef<XoString> native;
        if (!context.convertToString(value, native.out())) return Fail(context);
        Accessor<XoPropertySetString>(row.setter)(context, key, native.get());
        break;
    }
    case kXoGlobalPropertyTypeCustom: {
        const auto* type = static_cast<const XoPropertyCustomType*>(row.type_info);
        alignas(8) unsigned char storage[64] = {};
        if (type == nullptr || type->size > sizeof storage) return Fail(context);
        XoAutoRef<XoString> text;
        if (!context.convertToString(value, text.out())) return Fail(context);
        if (!type->parse(context, text.get(), storage)) return Fail(context);
        Accessor<XoPropertySetCustom>(row.setter)(context, key, storage);
        type->free(context, storage);
        break;
    }
    default: return Fail(context);
    }
    return !context.hasError();
}
