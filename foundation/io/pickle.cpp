// Pickle reading, writing and release, driven by the record tables.
#include "foundation/io/pickle.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// --- tags ------------------------------------------------------------------------------------

enum ValueTag : uint8_t {
    kTagNull = 0,
    kTagTrue = 1,
    kTagFalse = 2,
    kTagZero = 3,
    kTagOne = 4,
    kTagMinusOne = 5,
    kTagPositive = 6,
    kTagNegative = 7,
    kTagRealZero = 8,
    kTagRealOne = 9,
    kTagRealMinusOne = 10,
    kTagReal = 11,
    kTagName = 12,
    kTagString = 13,
    kTagData = 14,
    kTagArray = 15,
    kTagProperList = 16,
    kTagAlias = 17,
    kTagNamed = 18,
    kTagOptional = 19,
    kTagAny = 20,
    // 21-28: the builtin kinds of kBuiltinTags
    kTagRecord = 29,
    kTagHandler = 30,
    kTagError = 31,
};

// The type-info tags without a body, each the builtin type of its row.
struct BuiltinTag {
    uint8_t tag;
    XoTypeInfoKind kind;
    XoTypeInfoRef* constant;
};

const BuiltinTag kBuiltinTags[] = {
    {kTagAny, kXoTypeInfoKindAny, &kXoAnyTypeInfo},
    {21, kXoTypeInfoKindNull, &kXoNullTypeInfo},
    {22, kXoTypeInfoKindBoolean, &kXoBooleanTypeInfo},
    {23, kXoTypeInfoKindNumber, &kXoNumberTypeInfo},
    {24, kXoTypeInfoKindName, &kXoNameTypeInfo},
    {25, kXoTypeInfoKindString, &kXoStringTypeInfo},
    {26, kXoTypeInfoKindData, &kXoDataTypeInfo},
    {27, kXoTypeInfoKindArray, &kXoArrayTypeInfo},
    {28, kXoTypeInfoKindProperList, &kXoProperListTypeInfo},
};

// A handler parameter of this mode closes the parameters of a variadic handler type.
constexpr uint8_t kModeVariadic = 3;

// --- nesting ---------------------------------------------------------------------------------

// Arrays, lists and the types made of other types nest at most kXoArrayNestingLimit deep in a
// pickle, on writing as on reading: data from outside can then never drive the reader's
// recursion deeper, and nothing is written that cannot be read back.
thread_local uint32_t t_nesting = 0;

class NestingLevel {
  public:
    NestingLevel() : m_entered(t_nesting < kXoArrayNestingLimit) {
        if (m_entered) ++t_nesting;
    }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    ~NestingLevel() {
        if (m_entered) --t_nesting;
    }
    // False, with the error pending, one level past the limit.
    bool entered() const {
        return m_entered || XoErrorThrowGeneric(XoSTR("value nests too deeply for a pickle"));
    }

  private:
    bool m_entered;
};

// --- record access ---------------------------------------------------------------------------

template <typename T> T& FieldAt(void* record, size_t offset) {
    return *reinterpret_cast<T*>(static_cast<char*>(record) + offset);
}
template <typename T> const T& FieldAt(const void* record, size_t offset) {
    return *reinterpret_cast<const T*>(static_cast<const char*>(record) + offset);
}

const XoPickleVariantCase* FindCase(const XoPickleVariant* variant, uint32_t number) {
    for (const XoPickleVariantCase* entry = variant->cases; entry->number != kXoPickleVariantCaseEnd; ++entry)
        if (entry->number == number) return entry->info != nullptr ? entry : nullptr;
    return nullptr;
}

// --- reading ---------------------------------------------------------------------------------

// How many bytes the stream still holds, as far as it can tell.
uint32_t Remaining(XoStreamRef stream) {
    uint32_t available = 0;
    return XoStreamGetAvailableForRead(stream, available) ? available : 0xFFFFFFFFu;
}

// Element arrays grow as their elements arrive, so memory follows the input actually read even
// from a stream that cannot tell how much remains.
constexpr uint32_t kInitialSlots = 256;

bool EnsureSlots(void*& x_array, uint32_t& x_slots, uint32_t index, uint32_t count, size_t element_size) {
    if (index < x_slots) return true;
    uint32_t slots = std::min(count, std::max(kInitialSlots, x_slots > 0x7FFFFFFFu ? count : x_slots * 2));
    if (x_array == nullptr) {
        x_slots = 0;
        if (!XoMemoryNewArray(slots, element_size, x_array)) return false;
        x_slots = slots;
        return true;
    }
    return XoMemoryResizeArray(slots, element_size, x_array, x_slots);
}

bool ReadVarint(XoStreamRef stream, uint32_t& r_value) {
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t byte = 0;
        if (!XoStreamReadUInt8(stream, byte)) return false;
        // The fifth group holds the top four bits and ends the number.
        if (i == 4 && byte > 0x0F) return false;
        value |= uint32_t(byte & 0x7F) << (7 * i);
        if ((byte & 0x80) == 0) {
            r_value = value;
            return true;
        }
    }
    return false;
}

// A varint count that the rest of the input can hold, at a byte each at least.
bool ReadCount(XoStreamRef stream, uint32_t& r_count) {
    uint32_t count = 0;
    if (!ReadVarint(stream, count) || count > Remaining(stream)) return false;
    r_count = count;
    return true;
}

// `count` bytes into a new buffer that grows as they arrive.
bool ReadBytes(XoStreamRef stream, uint32_t count, uint8_t*& r_bytes) {
    void* buffer = nullptr;
    uint32_t slots = 0;
    for (uint32_t done = 0; done < count;) {
        if (!EnsureSlots(buffer, slots, done, count, 1)) break;
        if (!XoStreamRead(stream, static_cast<uint8_t*>(buffer) + done, slots - done)) break;
        done = slots;
    }
    if (slots != count) {
        XoMemoryDeleteArray(buffer);
        return false;
    }
    r_bytes = static_cast<uint8_t*>(buffer);
    return true;
}

bool ReadString(XoStreamRef stream, XoStringRef& r_string) {
    uint32_t count = 0;
    if (!ReadCount(stream, count)) return false;
    if (count == 0) return XoStringCopy(kXoEmptyString, r_string);
    uint8_t* bytes = nullptr;
    if (!ReadBytes(stream, count, bytes)) return false;
    if (!XoStringCreateWithBytesAndRelease(bytes, count, kXoStringEncodingUTF8, false, r_string)) {
        XoMemoryDeleteArray(bytes);
        return false;
    }
    return true;
}

bool ReadName(XoStreamRef stream, XoNameRef& r_name) {
    XoStringRef string = nullptr;
    if (!ReadString(stream, string)) return false;
    if (!XoNameCreateAndRelease(string, r_name)) {
        XoValueRelease(string);
        return false;
    }
    return true;
}

bool ReadTypeInfoBody(XoStreamRef stream, uint8_t tag, XoTypeInfoRef& r_type);
bool ReadValueBody(XoStreamRef stream, uint8_t tag, XoValueRef& r_value);

bool ReadTypeInfo(XoStreamRef stream, XoTypeInfoRef& r_type) {
    uint8_t tag = 0;
    return XoStreamReadUInt8(stream, tag) && ReadTypeInfoBody(stream, tag, r_type);
}

bool ReadValue(XoStreamRef stream, XoValueRef& r_value) {
    uint8_t tag = 0;
    return XoStreamReadUInt8(stream, tag) && ReadValueBody(stream, tag, r_value);
}

bool ReadHandlerTypeBody(XoStreamRef stream, XoTypeInfoRef& r_type) {
    NestingLevel level;
    if (!level.entered()) return false;
    uint32_t count = 0;
    // Each parameter takes a mode byte and a tag byte at least.
    if (!ReadVarint(stream, count) || count > Remaining(stream) / 2) return false;
    void* slots = nullptr;
    uint32_t slot_count = 0;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        ok = EnsureSlots(slots, slot_count, i, count, sizeof(XoHandlerTypeFieldInfo));
        if (!ok) break;
        XoHandlerTypeFieldInfo& parameter = static_cast<XoHandlerTypeFieldInfo*>(slots)[i];
        uint8_t mode = 0;
        // A type that reads back as nothing cannot stand in a handler type.
        ok = XoStreamReadUInt8(stream, mode) && mode <= kModeVariadic &&
             ReadTypeInfo(stream, parameter.type) && parameter.type != nullptr;
        if (ok) parameter.mode = XoHandlerTypeFieldMode(mode);
    }
    XoTypeInfoRef return_type = nullptr;
    ok = ok && ReadTypeInfo(stream, return_type) && return_type != nullptr &&
         XoHandlerTypeInfoCreate(static_cast<XoHandlerTypeFieldInfo*>(slots), int32_t(count), return_type,
                                 r_type);
    for (uint32_t i = 0; i < slot_count; ++i)
        XoValueRelease(static_cast<XoHandlerTypeFieldInfo*>(slots)[i].type);
    XoValueRelease(return_type);
    XoMemoryDeleteArray(slots);
    return ok;
}

bool ReadTypeInfoBody(XoStreamRef stream, uint8_t tag, XoTypeInfoRef& r_type) {
    switch (tag) {
    case kTagAlias: {
        NestingLevel level;
        if (!level.entered()) return false;
        XoAutoRef<XoName> name;
        XoAutoRef<XoTypeInfo> target;
        return ReadName(stream, name.out()) && ReadTypeInfo(stream, target.out()) && target &&
               XoAliasTypeInfoCreate(name.get(), target.get(), r_type);
    }
    case kTagNamed: {
        XoAutoRef<XoName> name;
        return ReadName(stream, name.out()) && XoNamedTypeInfoCreate(name.get(), r_type);
    }
    case kTagOptional: {
        NestingLevel level;
        if (!level.entered()) return false;
        XoAutoRef<XoTypeInfo> base;
        return ReadTypeInfo(stream, base.out()) && base && XoOptionalTypeInfoCreate(base.get(), r_type);
    }
    case kTagRecord:
    case kTagError:
        // Written without a body: they read back as no type info.
        r_type = nullptr;
        return true;
    case kTagHandler:
        return ReadHandlerTypeBody(stream, r_type);
    default:
        for (const BuiltinTag& row : kBuiltinTags)
            if (row.tag == tag) {
                r_type = XoValueRetainAs(*row.constant);
                return true;
            }
        return false;
    }
}

bool ReadArrayBody(XoStreamRef stream, XoValueRef& r_value) {
    NestingLevel level;
    if (!level.entered()) return false;
    uint32_t count = 0;
    if (!ReadCount(stream, count)) return false;
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) return false;
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoName> key;
        XoAutoRef<XoValueHeader> value;
        if (!ReadName(stream, key.out()) || !ReadValue(stream, value.out()) ||
            !XoArrayStoreValue(array.get(), true, key.get(), value.get()))
            return false;
    }
    r_value = array.take();
    return true;
}

bool ReadProperListBody(XoStreamRef stream, XoValueRef& r_value) {
    NestingLevel level;
    if (!level.entered()) return false;
    uint32_t count = 0;
    if (!ReadCount(stream, count)) return false;
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return false;
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoValueHeader> value;
        if (!ReadValue(stream, value.out()) || !XoProperListPushElementOntoBack(list.get(), value.get()))
            return false;
    }
    r_value = list.take();
    return true;
}

bool ReadIntegerBody(XoStreamRef stream, bool negative, XoValueRef& r_value) {
    uint32_t magnitude = 0;
    if (!ReadVarint(stream, magnitude)) return false;
    // The number is a signed 32-bit integer: 2147483647 up, 2147483648 down.
    if (magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
    XoNumberRef number = nullptr;
    if (!XoNumberCreateWithInteger(negative ? int32_t(0u - magnitude) : int32_t(magnitude), number))
        return false;
    r_value = number;
    return true;
}

bool ReadValueBody(XoStreamRef stream, uint8_t tag, XoValueRef& r_value) {
    switch (tag) {
    case kTagNull:
        r_value = XoValueRetain(kXoNull);
        return true;
    case kTagTrue:
        r_value = XoValueRetain(kXoTrue);
        return true;
    case kTagFalse:
        r_value = XoValueRetain(kXoFalse);
        return true;
    case kTagZero:
    case kTagRealZero:
        r_value = XoValueRetain(kXoZero);
        return true;
    case kTagOne:
    case kTagRealOne:
        r_value = XoValueRetain(kXoOne);
        return true;
    case kTagMinusOne:
    case kTagRealMinusOne:
        r_value = XoValueRetain(kXoMinusOne);
        return true;
    case kTagPositive:
    case kTagNegative:
        return ReadIntegerBody(stream, tag == kTagNegative, r_value);
    case kTagReal: {
        double real = 0;
        XoNumberRef number = nullptr;
        if (!XoStreamReadDouble(stream, real) || !XoNumberCreateWithReal(real, number)) return false;
        r_value = number;
        return true;
    }
    case kTagName: {
        XoNameRef name = nullptr;
        if (!ReadName(stream, name)) return false;
        r_value = name;
        return true;
    }
    case kTagString: {
        XoStringRef string = nullptr;
        if (!ReadString(stream, string)) return false;
        r_value = string;
        return true;
    }
    case kTagData: {
        uint32_t count = 0;
        uint8_t* bytes = nullptr;
        XoDataRef data = nullptr;
        if (!ReadCount(stream, count) || (count > 0 && !ReadBytes(stream, count, bytes))) return false;
        if (count == 0) {
            if (!XoDataCreateWithBytes(nullptr, 0, data)) return false;
        } else if (!XoDataCreateWithBytesAndRelease(bytes, count, data)) {
            XoMemoryDeleteArray(bytes);
            return false;
        }
        r_value = data;
        return true;
    }
    case kTagArray:
        return ReadArrayBody(stream, r_value);
    case kTagProperList:
        return ReadProperListBody(stream, r_value);
    default: {
        if (tag < kTagAlias || tag > kTagError) return false;
        XoTypeInfoRef type = nullptr;
        if (!ReadTypeInfoBody(stream, tag, type)) return false;
        // A type info that reads back as nothing stands as the null value where a value is due.
        r_value = type != nullptr ? static_cast<XoValueRef>(type) : XoValueRetain(kXoNull);
        return true;
    }
    }
}

// Reads the elements of an array field one by one into slots that grow as they arrive; the
// count field always tells how many slots exist, so a release after a failure frees them.
template <typename Read>
bool ReadElements(XoStreamRef stream, void* record, const XoPickleField& field, size_t element_size,
                  Read read) {
    uint32_t count = 0;
    if (!ReadCount(stream, count)) return false;
    void*& array = FieldAt<void*>(record, field.offset);
    uint32_t& slots = FieldAt<uint32_t>(record, field.count_offset);
    for (uint32_t i = 0; i < count; ++i) {
        if (!EnsureSlots(array, slots, i, count, element_size) ||
            !read(static_cast<char*>(array) + size_t(i) * element_size))
            return false;
    }
    return true;
}

bool ReadVariantElement(XoStreamRef stream, const XoPickleVariant* variant, void*& r_element) {
    uint32_t number = 0;
    if (!ReadVarint(stream, number) || number >= 0x7FFFFFFFu) return false;
    const XoPickleVariantCase* entry = FindCase(variant, number);
    if (entry == nullptr) return false;
    void* element = nullptr;
    if (!XoMemoryNew(entry->info->record_size, element)) return false;
    if (!XoPickleRead(stream, entry->info, element)) {
        XoMemoryDelete(element);
        return false;
    }
    FieldAt<uint32_t>(element, variant->case_offset) = number;
    r_element = element;
    return true;
}

bool ReadField(XoStreamRef stream, const XoPickleField& field, void* record) {
    switch (field.kind) {
    case kXoPickleFieldKindUInt8:
        return XoStreamReadUInt8(stream, FieldAt<uint8_t>(record, field.offset));
    case kXoPickleFieldKindUInt32:
    case kXoPickleFieldKindEnum:
        return ReadVarint(stream, FieldAt<uint32_t>(record, field.offset));
    case kXoPickleFieldKindValue:
        return ReadValue(stream, FieldAt<XoValueRef>(record, field.offset));
    case kXoPickleFieldKindString:
        return ReadString(stream, FieldAt<XoStringRef>(record, field.offset));
    case kXoPickleFieldKindName:
        return ReadName(stream, FieldAt<XoNameRef>(record, field.offset));
    case kXoPickleFieldKindTypeInfo:
        return ReadTypeInfo(stream, FieldAt<XoTypeInfoRef>(record, field.offset));
    case kXoPickleFieldKindBytes: {
        uint32_t count = 0;
        uint8_t* bytes = nullptr;
        if (!ReadCount(stream, count) || (count > 0 && !ReadBytes(stream, count, bytes))) return false;
        FieldAt<uint8_t*>(record, field.offset) = bytes;
        FieldAt<uint32_t>(record, field.count_offset) = count;
        return true;
    }
    case kXoPickleFieldKindUInt32Array:
        return ReadElements(stream, record, field, sizeof(uint32_t), [stream](void* slot) {
            return ReadVarint(stream, *static_cast<uint32_t*>(slot));
        });
    case kXoPickleFieldKindValueArray:
        return ReadElements(stream, record, field, sizeof(XoValueRef), [stream](void* slot) {
            return ReadValue(stream, *static_cast<XoValueRef*>(slot));
        });
    case kXoPickleFieldKindNameArray:
        return ReadElements(stream, record, field, sizeof(XoNameRef), [stream](void* slot) {
            return ReadName(stream, *static_cast<XoNameRef*>(slot));
        });
    case kXoPickleFieldKindTypeInfoArray:
        return ReadElements(stream, record, field, sizeof(XoTypeInfoRef), [stream](void* slot) {
            return ReadTypeInfo(stream, *static_cast<XoTypeInfoRef*>(slot));
        });
    case kXoPickleFieldKindRecordArray:
        return ReadElements(stream, record, field, field.element->record_size, [stream, &field](void* slot) {
            return XoPickleRead(stream, field.element, slot);
        });
    case kXoPickleFieldKindVariantArray:
        return ReadElements(stream, record, field, sizeof(void*), [stream, &field](void* slot) {
            return ReadVariantElement(stream, field.variant, *static_cast<void**>(slot));
        });
    default:
        return true;
    }
}

// --- writing ---------------------------------------------------------------------------------

bool WriteVarint(XoStreamRef stream, uint32_t value) {
    uint8_t bytes[5];
    int count = 0;
    do {
        bytes[count] = uint8_t(value & 0x7F);
        value >>= 7;
        if (value != 0) bytes[count] |= 0x80;
        ++count;
    } while (value != 0);
    return XoStreamWrite(stream, bytes, uint32_t(count));
}

bool WriteByteForm(XoStreamRef stream, const void* bytes, uint32_t count) {
    return WriteVarint(stream, count) && (count == 0 || XoStreamWrite(stream, bytes, count));
}

bool WriteString(XoStreamRef stream, XoStringRef string) {
    if (string == nullptr) return XoErrorThrowGeneric(XoSTR("string field is empty"));
    char* utf8 = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(string, utf8, count)) return false;
    bool ok = WriteByteForm(stream, utf8, count);
    XoMemoryDeleteArray(utf8);
    return ok;
}

bool WriteName(XoStreamRef stream, XoNameRef name) {
    return WriteString(stream, name != nullptr ? XoNameGetString(name) : nullptr);
}

bool WriteTag(XoStreamRef stream, uint8_t tag) {
    return XoStreamWriteUInt8(stream, tag);
}

bool WriteTypeInfo(XoStreamRef stream, XoTypeInfoRef type, bool nested = false);

bool WriteHandlerType(XoStreamRef stream, XoTypeInfoRef type) {
    NestingLevel level;
    if (!level.entered()) return false;
    uint32_t count = XoHandlerTypeInfoGetParameterCount(type);
    bool variadic = XoHandlerTypeInfoIsVariadic(type);
    if (!WriteTag(stream, kTagHandler) || !WriteVarint(stream, count + (variadic ? 1 : 0))) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!WriteTag(stream, uint8_t(XoHandlerTypeInfoGetParameterMode(type, i))) ||
            !WriteTypeInfo(stream, XoHandlerTypeInfoGetParameterType(type, i), true))
            return false;
    // A variadic type ends with a parameter of the variadic mode, which reading turns back
    // into the variadic tail.
    if (variadic && (!WriteTag(stream, kModeVariadic) || !WriteTypeInfo(stream, kXoAnyTypeInfo, true)))
        return false;
    return WriteTypeInfo(stream, XoHandlerTypeInfoGetReturnType(type), true);
}

bool NoPickledForm(const char* what) {
    return XoErrorThrowGeneric(XoSTR(what));
}

// `nested`: the type is part of another type, which cannot be read back with a hole in it.
bool WriteTypeInfo(XoStreamRef stream, XoTypeInfoRef type, bool nested) {
    if (type == nullptr) return NoPickledForm("type info has no pickled form");
    if (XoTypeInfoIsNamed(type))
        return WriteTag(stream, kTagNamed) &&
               WriteString(stream, XoNameGetString(XoNamedTypeInfoGetName(type)));
    if (XoTypeInfoIsAlias(type) || XoTypeInfoIsOptional(type)) {
        NestingLevel level;
        if (!level.entered()) return false;
        if (XoTypeInfoIsAlias(type))
            return WriteTag(stream, kTagAlias) &&
                   WriteString(stream, XoNameGetString(XoAliasTypeInfoGetName(type))) &&
                   WriteTypeInfo(stream, XoAliasTypeInfoGetTarget(type), true);
        return WriteTag(stream, kTagOptional) &&
               WriteTypeInfo(stream, XoOptionalTypeInfoGetBaseTypeInfo(type), true);
    }
    if (XoTypeInfoIsHandler(type)) return WriteHandlerType(stream, type);
    // Record and error types are written without a body and read back as nothing.
    if (XoTypeInfoIsRecord(type) || XoTypeInfoIsError(type)) {
        if (nested) return NoPickledForm("type info has no pickled form");
        return WriteTag(stream, XoTypeInfoIsRecord(type) ? kTagRecord : kTagError);
    }
    for (const BuiltinTag& row : kBuiltinTags)
        if (XoTypeInfoGetKind(type) == row.kind) return WriteTag(stream, row.tag);
    // Foreign, custom and the other builtin kinds have no pickled form: writing nothing
    // would leave a stream that cannot be read back.
    return NoPickledForm("type info has no pickled form");
}

bool WriteValue(XoStreamRef stream, XoValueRef value);

bool WriteNumber(XoStreamRef stream, XoNumberRef number) {
    if (XoNumberIsInteger(number)) {
        int32_t integer = XoNumberFetchAsInteger(number);
        if (integer == 0) return WriteTag(stream, kTagZero);
        if (integer == 1) return WriteTag(stream, kTagOne);
        if (integer == -1) return WriteTag(stream, kTagMinusOne);
        uint32_t magnitude = integer < 0 ? 0u - uint32_t(integer) : uint32_t(integer);
        return WriteTag(stream, integer < 0 ? kTagNegative : kTagPositive) && WriteVarint(stream, magnitude);
    }
    double real = XoNumberFetchAsReal(number);
    if (real == 0.0) return WriteTag(stream, kTagRealZero);
    if (real == 1.0) return WriteTag(stream, kTagRealOne);
    if (real == -1.0) return WriteTag(stream, kTagRealMinusOne);
    return WriteTag(stream, kTagReal) && XoStreamWriteDouble(stream, real);
}

bool WriteArray(XoStreamRef stream, XoArrayRef array) {
    NestingLevel level;
    if (!level.entered()) return false;
    if (!WriteTag(stream, kTagArray) || !WriteVarint(stream, XoArrayGetCount(array))) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(array, position, key, element))
        if (!WriteString(stream, XoNameGetString(key)) || !WriteValue(stream, element)) return false;
    return true;
}

bool WriteProperList(XoStreamRef stream, XoProperListRef list) {
    NestingLevel level;
    if (!level.entered()) return false;
    uint32_t length = XoProperListGetLength(list);
    if (!WriteTag(stream, kTagProperList) || !WriteVarint(stream, length)) return false;
    for (uint32_t i = 0; i < length; ++i)
        if (!WriteValue(stream, XoProperListFetchElementAtIndex(list, i))) return false;
    return true;
}

bool WriteValue(XoStreamRef stream, XoValueRef value) {
    if (value == nullptr) return NoPickledForm("value has no pickled form");
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        return WriteTag(stream, kTagNull);
    case kXoValueTypeCodeBoolean:
        return WriteTag(stream, value == kXoTrue ? kTagTrue : kTagFalse);
    case kXoValueTypeCodeNumber:
        return WriteNumber(stream, static_cast<XoNumberRef>(value));
    case kXoValueTypeCodeName:
        return WriteTag(stream, kTagName) &&
               WriteString(stream, XoNameGetString(static_cast<XoNameRef>(value)));
    case kXoValueTypeCodeString:
        return WriteTag(stream, kTagString) && WriteString(stream, static_cast<XoStringRef>(value));
    case kXoValueTypeCodeData: {
        XoDataRef data = static_cast<XoDataRef>(value);
        return WriteTag(stream, kTagData) &&
               WriteByteForm(stream, XoDataGetBytePtr(data), XoDataGetLength(data));
    }
    case kXoValueTypeCodeArray:
        return WriteArray(stream, static_cast<XoArrayRef>(value));
    case kXoValueTypeCodeProperList:
        return WriteProperList(stream, static_cast<XoProperListRef>(value));
    case kXoValueTypeCodeTypeInfo:
        return WriteTypeInfo(stream, static_cast<XoTypeInfoRef>(value));
    default:
        return NoPickledForm("value has no pickled form");
    }
}

template <typename T, typename Write>
bool WriteElements(XoStreamRef stream, const void* record, const XoPickleField& field, size_t element_size,
                   Write write) {
    uint32_t count = FieldAt<uint32_t>(record, field.count_offset);
    const char* array = FieldAt<const char*>(record, field.offset);
    if (!WriteVarint(stream, count)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (!write(*reinterpret_cast<const T*>(array + size_t(i) * element_size))) return false;
    return true;
}

bool WriteVariantElement(XoStreamRef stream, const XoPickleVariant* variant, const void* element) {
    uint32_t number = FieldAt<uint32_t>(element, variant->case_offset);
    const XoPickleVariantCase* entry = FindCase(variant, number);
    if (entry == nullptr) return XoErrorThrowGeneric(XoSTR("variant case has no pickle table"));
    return WriteVarint(stream, number) && XoPickleWrite(stream, entry->info, element);
}

bool WriteField(XoStreamRef stream, const XoPickleField& field, const void* record) {
    switch (field.kind) {
    case kXoPickleFieldKindUInt8:
        return XoStreamWriteUInt8(stream, FieldAt<uint8_t>(record, field.offset));
    case kXoPickleFieldKindUInt32:
    case kXoPickleFieldKindEnum:
        return WriteVarint(stream, FieldAt<uint32_t>(record, field.offset));
    case kXoPickleFieldKindValue:
        return WriteValue(stream, FieldAt<XoValueRef>(record, field.offset));
    case kXoPickleFieldKindString:
        return WriteString(stream, FieldAt<XoStringRef>(record, field.offset));
    case kXoPickleFieldKindName:
        return WriteName(stream, FieldAt<XoNameRef>(record, field.offset));
    case kXoPickleFieldKindTypeInfo:
        return WriteTypeInfo(stream, FieldAt<XoTypeInfoRef>(record, field.offset));
    case kXoPickleFieldKindBytes:
        return WriteByteForm(stream, FieldAt<const uint8_t*>(record, field.offset),
                             FieldAt<uint32_t>(record, field.count_offset));
    case kXoPickleFieldKindUInt32Array:
        return WriteElements<uint32_t>(stream, record, field, sizeof(uint32_t),
                                       [stream](uint32_t value) { return WriteVarint(stream, value); });
    case kXoPickleFieldKindValueArray:
        return WriteElements<XoValueRef>(stream, record, field, sizeof(XoValueRef),
                                         [stream](XoValueRef value) { return WriteValue(stream, value); });
    case kXoPickleFieldKindNameArray:
        return WriteElements<XoNameRef>(stream, record, field, sizeof(XoNameRef),
                                        [stream](XoNameRef name) { return WriteName(stream, name); });
    case kXoPickleFieldKindTypeInfoArray:
        return WriteElements<XoTypeInfoRef>(
            stream, record, field, sizeof(XoTypeInfoRef),
            [stream](XoTypeInfoRef type) { return WriteTypeInfo(stream, type); });
    case kXoPickleFieldKindRecordArray: {
        uint32_t count = FieldAt<uint32_t>(record, field.count_offset);
        const char* array = FieldAt<const char*>(record, field.offset);
        if (!WriteVarint(stream, count)) return false;
        for (uint32_t i = 0; i < count; ++i)
            if (!XoPickleWrite(stream, field.element, array + size_t(i) * field.element->record_size))
                return false;
        return true;
    }
    case kXoPickleFieldKindVariantArray:
        return WriteElements<const void*>(stream, record, field, sizeof(void*),
                                          [stream, &field](const void* element) {
                                              return WriteVariantElement(stream, field.variant, element);
                                          });
    default:
        return true;
    }
}

// --- release ---------------------------------------------------------------------------------

template <typename T> void ReleaseReferenceArray(void* record, const XoPickleField& field) {
    T*& array = FieldAt<T*>(record, field.offset);
    uint32_t& count = FieldAt<uint32_t>(record, field.count_offset);
    if (array == nullptr) return;
    for (uint32_t i = 0; i < count; ++i)
        XoValueRelease(array[i]);
    XoMemoryDeleteArray(array);
    array = nullptr;
    count = 0;
}

void ReleaseField(const XoPickleField& field, void* record) {
    switch (field.kind) {
    case kXoPickleFieldKindValue:
    case kXoPickleFieldKindString:
    case kXoPickleFieldKindName:
    case kXoPickleFieldKindTypeInfo: {
        XoValueRef& value = FieldAt<XoValueRef>(record, field.offset);
        XoValueRelease(value);
        value = nullptr;
        break;
    }
    case kXoPickleFieldKindBytes:
    case kXoPickleFieldKindUInt32Array: {
        void*& array = FieldAt<void*>(record, field.offset);
        XoMemoryDeleteArray(array);
        array = nullptr;
        FieldAt<uint32_t>(record, field.count_offset) = 0;
        break;
    }
    case kXoPickleFieldKindValueArray:
        ReleaseReferenceArray<XoValueRef>(record, field);
        break;
    case kXoPickleFieldKindNameArray:
        ReleaseReferenceArray<XoNameRef>(record, field);
        break;
    case kXoPickleFieldKindTypeInfoArray:
        ReleaseReferenceArray<XoTypeInfoRef>(record, field);
        break;
    case kXoPickleFieldKindRecordArray: {
        char*& array = FieldAt<char*>(record, field.offset);
        uint32_t& count = FieldAt<uint32_t>(record, field.count_offset);
        if (array == nullptr) break;
        for (uint32_t i = 0; i < count; ++i)
            XoPickleRelease(field.element, array + size_t(i) * field.element->record_size);
        XoMemoryDeleteArray(array);
        array = nullptr;
        count = 0;
        break;
    }
    case kXoPickleFieldKindVariantArray: {
        void**& array = FieldAt<void**>(record, field.offset);
        uint32_t& count = FieldAt<uint32_t>(record, field.count_offset);
        if (array == nullptr) break;
        for (uint32_t i = 0; i < count; ++i) {
            if (array[i] == nullptr) continue;
            const XoPickleVariantCase* entry =
                FindCase(field.variant, FieldAt<uint32_t>(array[i], field.variant->case_offset));
            if (entry != nullptr) XoPickleRelease(entry->info, array[i]);
            XoMemoryDelete(array[i]);
        }
        XoMemoryDeleteArray(array);
        array = nullptr;
        count = 0;
        break;
    }
    default:
        break;
    }
}

} // namespace

bool XoPickleRead(XoStreamRef stream, const XoPickleInfo* info, void* record) {
    for (const XoPickleField* field = info->fields; field->kind != kXoPickleFieldKindEnd; ++field) {
        if (!ReadField(stream, *field, record)) {
            XoPickleRelease(info, record);
            return false;
        }
    }
    return true;
}

bool XoPickleWrite(XoStreamRef stream, const XoPickleInfo* info, const void* record) {
    for (const XoPickleField* field = info->fields; field->kind != kXoPickleFieldKindEnd; ++field)
        if (!WriteField(stream, *field, record)) return false;
    return true;
}

void XoPickleRelease(const XoPickleInfo* info, void* record) {
    for (const XoPickleField* field = info->fields; field->kind != kXoPickleFieldKindEnd; ++field)
        ReleaseField(*field, record);
}
