// Fuzz target of arrayDecode: the bytes are an encoded array, in the stack files' stored-value
// form (first byte 6 and up) or their nested object-stream form (any other first byte but 2). A
// refusal raises the decode error and hands back nothing; an array that decodes encodes again
// into bytes that decode to an equal array (and encode to as many bytes), so nothing read is
// lost or made up on the way. Encoded in the object-stream form too, it either is refused with
// the encode error (a value that form cannot hold) or reads back as that form holds it, and from
// then on reads back the same.
#include "exec/library_arrays.h"
#include "exec/tests/fuzz/exec_fuzz.h"

#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <cstdlib>
#include <cstring>

namespace {

bool Decode(const uint8_t* bytes, uint32_t count, XoArrayRef& r_array) {
    XoAutoRef<XoData> data;
    if (!XoDataCreateWithBytes(bytes, count, data.out())) std::abort();
    XoExecContext context;
    r_array = nullptr;
    XoArraysEvalArrayDecode(context, data.get(), r_array);
    if (context.hasError() != (r_array == nullptr) || XoErrorIsPending()) std::abort();
    return r_array != nullptr;
}

// The encoding in the version's form; null when the array has no such form (refused with the
// encode error).
XoDataRef Encode(XoArrayRef array, const char* version) {
    XoExecContext context;
    XoAutoRef<XoString> text;
    if (version != nullptr && !XoStringCreateWithCString(version, text.out())) std::abort();
    XoDataRef data = nullptr;
    XoArraysEvalArrayEncode(context, array, text.get(), data);
    if (context.hasError() != (data == nullptr) || XoErrorIsPending()) std::abort();
    // The only line of the list is the encode error's.
    if (data == nullptr) {
        XoStringRef lines = Xoexecerrors.getText();
        const char* chars = lines != nullptr ? XoStringGetCString(lines) : nullptr;
        const char* newline = chars != nullptr ? std::strchr(chars, '\n') : nullptr;
        if (chars == nullptr || std::strncmp(chars, "669,", 4) != 0 ||
            (newline != nullptr && newline[1] != 0))
            std::abort();
    }
    Xoexecerrors.clear();
    return data;
}

// Values read back the same: arrays key by key (in any order) and lists element by element,
// type infos (which compare by identity) by kind, everything else by value.
bool Same(XoValueRef a, XoValueRef b) {
    if (XoValueGetTypeCode(a) != XoValueGetTypeCode(b)) return false;
    if (XoValueGetTypeCode(a) == kXoValueTypeCodeTypeInfo) return true;
    if (XoValueGetTypeCode(a) == kXoValueTypeCodeProperList) {
        auto* left = static_cast<XoProperListRef>(a);
        auto* right = static_cast<XoProperListRef>(b);
        uint32_t length = XoProperListGetLength(left);
        if (XoProperListGetLength(right) != length) return false;
        for (uint32_t i = 0; i < length; i++)
            if (!Same(XoProperListFetchElementAtIndex(left, i), XoProperListFetchElementAtIndex(right, i)))
                return false;
        return true;
    }
    if (XoValueGetTypeCode(a) != kXoValueTypeCodeArray) return XoValueIsEqualTo(a, b);
    auto* left = static_cast<XoArrayRef>(a);
    auto* right = static_cast<XoArrayRef>(b);
    if (XoArrayGetCount(left) != XoArrayGetCount(right)) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterate(left, position, key, value)) {
        XoValueRef other = nullptr;
        if (!XoArrayFetchValue(right, true, key, other) || !Same(value, other)) return false;
    }
    return true;
}

} // namespace

int XoArrayDecodeFuzzInput(const uint8_t* data, size_t size) {
    // Large enough for the seeds that nest far past the limit.
    if (size > (1u << 20)) return 0;
    XoAutoRef<XoArray> array;
    if (Decode(data, uint32_t(size), array.out())) {
        // The stored-value form holds every value an array decoded from either form holds.
        XoAutoRef<XoData> encoded(Encode(array.get(), nullptr));
        if (encoded.get() == nullptr) std::abort();
        XoAutoRef<XoArray> again;
        if (!Decode(XoDataGetBytePtr(encoded.get()), XoDataGetLength(encoded.get()), again.out()))
            std::abort();
        // The same array, whatever order its keys are written in.
        XoAutoRef<XoData> twice(Encode(again.get(), nullptr));
        if (!Same(array.get(), again.get()) || XoDataGetLength(twice.get()) != XoDataGetLength(encoded.get()))
            std::abort();
        // The object-stream form keeps native text, numbers and nested arrays only (null and
        // empty arrays read back as empty text): what it has read back once reads back the same.
        XoAutoRef<XoData> older(Encode(array.get(), "6.0"));
        if (older.get() != nullptr) {
            XoAutoRef<XoArray> back;
            if (!Decode(XoDataGetBytePtr(older.get()), XoDataGetLength(older.get()), back.out()))
                std::abort();
            XoAutoRef<XoData> settled(Encode(back.get(), "6.0"));
            XoAutoRef<XoArray> settled_back;
            if (settled.get() == nullptr ||
                !Decode(XoDataGetBytePtr(settled.get()), XoDataGetLength(settled.get()), settled_back.out()))
                std::abort();
            XoAutoRef<XoData> again_older(Encode(settled_back.get(), "6.0"));
            if (!Same(back.get(), settled_back.get()) || again_older.get() == nullptr ||
                XoDataGetLength(again_older.get()) != XoDataGetLength(settled.get()))
                std::abort();
        }
    }
    Xoexecerrors.clear();
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
#include "script/interpreter/script_lifecycle.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize() && XoScriptInitialize();
    return started ? XoArrayDecodeFuzzInput(data, size) : 0;
}
#endif
