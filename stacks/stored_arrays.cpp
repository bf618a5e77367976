// Arrays in stack files: the legacy flat form and the tagged object-stream form. Elements are
// written in the order they were added, which reading reproduces, so what was read writes the
// same bytes again (the order of the hash slots depends on the order of insertion).
#include "stacks/stored_arrays.h"

#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file_io.h"
#include "stacks/stack_file_io_internal.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kLegacyCountMask = 0x3FFFFFFF;
constexpr uint32_t kLegacyLongValues = 0x40000000;
constexpr uint32_t kLegacyShortLimit = 65535;
// The most elements a count read makes room for before they are read.
constexpr uint32_t kReserveBound = 4096;

// Room in x_array for `room` more elements; a null x_array is made with that room.
bool MakeRoom(XoArrayRef& x_array, uint32_t room) {
    return x_array == nullptr ? XoArrayCreateMutableWithRoom(room, x_array)
                              : XoArrayReserve(x_array, XoArrayGetCount(x_array) + room);
}

enum ElementType : uint8_t {
    kElementEnd = 0,
    kElementEmpty = 1,
    kElementText = 2,
    kElementNumber = 3,
    kElementOldNumber = 4,
    kElementArray = 5,
};

bool IsArray(XoValueRef value) {
    return XoValueGetTypeCode(value) == kXoValueTypeCodeArray;
}

uint32_t NativeLength(XoStringRef string) {
    uint32_t length = 0;
    XoStringGetNativeCharPtrAndLength(string, length);
    return length;
}

// --- the legacy form --------------------------------------------------------------------------

struct LegacyPass {
    uint32_t count = 0;
    bool long_values = false;
};

bool MeasureLegacy(void* context, XoArrayRef, XoNameRef, XoValueRef value) {
    auto& pass = *static_cast<LegacyPass*>(context);
    if (IsArray(value)) return true;
    ++pass.count;
    XoAutoRef<XoString> text;
    // A value without a text form is refused when it is written.
    if (XoValueConvertToString(value, text.out()) && NativeLength(text.get()) > kLegacyShortLimit)
        pass.long_values = true;
    return true;
}

uint32_t WriteLegacyKey(XoNameRef key, XoObjectOutputStream& stream) {
    XoStringRef text = XoNameGetString(key);
    // The empty key keeps its terminator, so that it is not read as a missing string.
    if (XoStringIsEmpty(text)) {
        if (uint32_t status = XoIOWriteUInt8(1, stream); status != kXoIOStatusOk) return status;
        return XoIOWriteUInt8(0, stream);
    }
    return XoIOWriteLegacyString(text, stream, 1, true);
}

// --- the object-stream form -------------------------------------------------------------------

// The element's bytes after its type byte, for an element `depth` arrays deep. (Empty arrays go
// as empty text here, which is why the foundation's measure of the array form does not serve.)
uint32_t MeasureElement(XoNameRef key, XoValueRef value, uint32_t depth);

struct ElementSum {
    uint32_t depth = 0;
    uint32_t total = 0;
};

bool AddElement(void* context, XoArrayRef, XoNameRef key, XoValueRef value) {
    auto& sum = *static_cast<ElementSum*>(context);
    sum.total += 1 + MeasureElement(key, value, sum.depth);
    return true;
}

uint32_t TextLength(XoValueRef value) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeBoolean:
        return value == kXoTrue ? 4 : 5;
    case kXoValueTypeCodeName:
        return NativeLength(XoNameGetString(static_cast<XoNameRef>(value)));
    case kXoValueTypeCodeString:
        return NativeLength(static_cast<XoStringRef>(value));
    case kXoValueTypeCodeData:
        return XoDataGetLength(static_cast<XoDataRef>(value));
    default:
        return 0;
    }
}

uint32_t MeasureElement(XoNameRef key, XoValueRef value, uint32_t depth) {
    uint32_t k = NativeLength(XoNameGetString(key));
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        return 5 + k;
    case kXoValueTypeCodeNumber:
        return 13 + k;
    case kXoValueTypeCodeArray: {
        auto array = static_cast<XoArrayRef>(value);
        if (XoArrayIsEmpty(array)) return 9 + k;
        // An array nested too deep is refused before its size would be written: the measure
        // stops there rather than walk a nesting of any depth.
        if (depth >= kXoArrayNestingLimit) return 0;
        ElementSum sum{.depth = depth + 1};
        XoArrayApply(array, AddElement, &sum);
        return 10 + k + sum.total;
    }
    default:
        return 9 + k + TextLength(value);
    }
}

uint32_t WriteText(const void* chars, uint32_t length, XoObjectOutputStream& stream) {
    if (uint32_t status = stream.writeUInt32(length); status != kXoIOStatusOk) return status;
    return stream.write(chars, length);
}

uint32_t SaveToObjectStream(XoArrayRef array, bool nested_only, XoObjectOutputStream& stream, uint32_t depth);

uint32_t WriteElement(XoNameRef key, XoValueRef value, XoObjectOutputStream& stream, uint32_t depth) {
    XoValueTypeCode code = XoValueGetTypeCode(value);
    bool nested = code == kXoValueTypeCodeArray && !XoArrayIsEmpty(static_cast<XoArrayRef>(value));
    uint8_t type = kElementText;
    if (code == kXoValueTypeCodeNull)
        type = kElementEmpty;
    else if (code == kXoValueTypeCodeNumber)
        type = kElementNumber;
    else if (nested)
        type = kElementArray;
    else if (code != kXoValueTypeCodeBoolean && code != kXoValueTypeCodeName &&
             code != kXoValueTypeCodeString && code != kXoValueTypeCodeData && code != kXoValueTypeCodeArray)
        return kXoIOStatusError;
    if (nested && depth >= kXoArrayNestingLimit) return kXoIOStatusError;
    // The key ends at a zero byte: one that holds a zero byte would be read back cut short and
    // misread everything after it, so it has no form here.
    uint32_t key_length = 0;
    const char* key_chars = XoStringGetNativeCharPtrAndLength(XoNameGetString(key), key_length);
    if (key_chars == nullptr || std::memchr(key_chars, 0, key_length) != nullptr) return kXoIOStatusError;

    if (uint32_t status = stream.writeUInt8(type); status != kXoIOStatusOk) return status;
    if (uint32_t status = stream.writeUInt32(MeasureElement(key, value, depth)); status != kXoIOStatusOk)
        return status;
    if (uint32_t status = stream.writeNameRef(key, false); status != kXoIOStatusOk) return status;
    switch (type) {
    case kElementEmpty:
        return kXoIOStatusOk;
    case kElementNumber:
        return stream.writeFloat64(XoNumberFetchAsReal(static_cast<XoNumberRef>(value)));
    case kElementArray:
        return SaveToObjectStream(static_cast<XoArrayRef>(value), false, stream, depth + 1);
    default:
        break;
    }
    switch (code) {
    case kXoValueTypeCodeBoolean:
        return WriteText(value == kXoTrue ? "true" : "false", value == kXoTrue ? 4 : 5, stream);
    case kXoValueTypeCodeData: {
        auto data = static_cast<XoDataRef>(value);
        return WriteText(XoDataGetBytePtr(data), XoDataGetLength(data), stream);
    }
    case kXoValueTypeCodeArray:
        return WriteText("", 0, stream);
    default: {
        XoStringRef text = code == kXoValueTypeCodeName ? XoNameGetString(static_cast<XoNameRef>(value))
                                                        : static_cast<XoStringRef>(value);
        uint32_t length = 0;
        const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
        if (chars == nullptr) return kXoIOStatusError;
        return WriteText(chars, length, stream);
    }
    }
}

uint32_t SaveToObjectStream(XoArrayRef array, bool nested_only, XoObjectOutputStream& stream,
                            uint32_t depth) {
    if (uint32_t status = stream.writeUInt32(XoArrayGetCount(array)); status != kXoIOStatusOk) return status;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterateByEntry(array, position, key, value)) {
        if (nested_only && !IsArray(value)) continue;
        if (uint32_t status = WriteElement(key, value, stream, depth); status != kXoIOStatusOk) return status;
    }
    return stream.writeUInt8(kElementEnd);
}

// Reads the elements into x_array; a null x_array is first made, with room for the elements
// (the caller holds it either way).
uint32_t LoadFromObjectStream(XoArrayRef& x_array, XoObjectInputStream& stream) {
    if (uint32_t status = stream.enterNesting(); status != kXoIOStatusOk) return status;
    struct Leave {
        XoObjectInputStream& stream;
        ~Leave() { stream.leaveNesting(); }
    } leave{stream};

    // The count gives every element, of which only the nested ones may follow: room is made for
    // as many as the bytes left can hold (an element takes at least its type, size and key's
    // zero), up to a bound, so that a damaged count costs no more than the bytes really there.
    uint32_t count = 0;
    if (uint32_t status = stream.readUInt32(count); status != kXoIOStatusOk) return status;
    uint64_t room = std::min<uint64_t>({count, kReserveBound, stream.getBytesLeft() / 6});
    if (!MakeRoom(x_array, uint32_t(room))) return kXoIOStatusError;
    XoArrayRef array = x_array;
    for (;;) {
        uint8_t type = 0;
        if (uint32_t status = stream.readUInt8(type); status != kXoIOStatusOk) return status;
        if (type == kElementEnd) return kXoIOStatusOk;
        if (type > kElementArray) return kXoIOStatusError;
        uint32_t size = 0;
        XoAutoRef<XoName> key;
        if (uint32_t status = stream.readUInt32(size); status != kXoIOStatusOk) return status;
        if (uint32_t status = stream.readNameRef(key.out(), false); status != kXoIOStatusOk) return status;
        XoAutoRef<XoValueHeader> value;
        switch (type) {
        case kElementEmpty:
            value.reset(XoValueRetain(kXoEmptyString));
            break;
        case kElementText: {
            uint32_t length = 0;
            if (uint32_t status = stream.readUInt32(length); status != kXoIOStatusOk) return status;
            if (uint32_t status = stream.checkCount(length); status != kXoIOStatusOk) return status;
            if (length <= kXoObjectStreamBufferSize / 4) {
                // Made straight from the stream's buffer.
                const uint8_t* bytes = nullptr;
                XoStringRef string = nullptr;
                if (uint32_t status = stream.take(length, bytes); status != kXoIOStatusOk) return status;
                if (!XoIOCreateNativeString(bytes, length, false, string)) return kXoIOStatusError;
                value.reset(string);
                break;
            }
            XoAutoRef<XoString> text;
            if (!XoStringCreateMutable(0, text.out())) return kXoIOStatusError;
            // Read in buffer-sized pieces, so that memory follows the bytes actually present.
            char piece[4096];
            while (length > 0) {
                uint32_t taken = length < sizeof(piece) ? length : uint32_t(sizeof(piece));
                if (uint32_t status = stream.read(piece, taken); status != kXoIOStatusOk) return status;
                if (!XoStringAppendNativeChars(text.get(), piece, taken)) return kXoIOStatusError;
                length -= taken;
            }
            XoStringRef copy = nullptr;
            if (!XoStringCopyAndRelease(text.take(), copy)) return kXoIOStatusError;
            value.reset(copy);
            break;
        }
        case kElementNumber:
        case kElementOldNumber: {
            double real = 0;
            if (uint32_t status = stream.readFloat64(real); status != kXoIOStatusOk) return status;
            XoNumberRef number = nullptr;
            if (!XoNumberCreateWithReal(real, number)) return kXoIOStatusError;
            value.reset(number);
            break;
        }
        default: {
            XoAutoRef<XoArray> nested;
            if (uint32_t status = LoadFromObjectStream(nested.out(), stream); status != kXoIOStatusOk)
                return status;
            XoArrayRef copy = nullptr;
            // Every value read is immutable: the array is shared as it is.
            if (!XoArrayCopyWithImmutableValuesAndRelease(nested.take(), copy)) return kXoIOStatusError;
            value.reset(copy);
            break;
        }
        }
        if (!XoArrayStoreValue(array, true, key.get(), value.get())) return kXoIOStatusError;
    }
}

} // namespace

namespace {

// Reads the legacy form into x_array; a null x_array is first made, with room for the elements
// (the caller holds it either way).
uint32_t LoadFromLegacyStream(XoArrayRef& x_array, XoObjectInputStream& stream) {
    uint32_t word = 0;
    if (uint32_t status = XoIOReadUInt32(word, stream); status != kXoIOStatusOk) return status;
    uint32_t count = word & kLegacyCountMask;
    uint32_t width = (word & kLegacyLongValues) != 0 ? 4 : 2;
    // An element takes at least its key's count byte and its value's count.
    if (uint32_t status = stream.checkCount(count, 1 + width); status != kXoIOStatusOk) return status;
    uint32_t room = std::min<uint32_t>(count, kReserveBound);
    if (!MakeRoom(x_array, room)) return kXoIOStatusError;
    XoArrayRef array = x_array;
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoName> key;
        XoAutoRef<XoString> value;
        if (uint32_t status = XoIOReadLegacyNameRef(key.out(), stream, 1); status != kXoIOStatusOk)
            return status;
        if (uint32_t status = XoIOReadLegacyString(value.out(), stream, width, false, false);
            status != kXoIOStatusOk)
            return status;
        if (!XoArrayStoreValue(array, true, key.get(), value.get())) return kXoIOStatusError;
    }
    return kXoIOStatusOk;
}

} // namespace

uint32_t XoArrayLoadFromLegacyStream(XoArrayRef array, XoObjectInputStream& stream) {
    return LoadFromLegacyStream(array, stream);
}

uint32_t XoArrayLoadNewFromLegacyStream(XoArrayRef& r_array, XoObjectInputStream& stream) {
    r_array = nullptr;
    return LoadFromLegacyStream(r_array, stream);
}

uint32_t XoArraySaveToLegacyStream(XoArrayRef array, XoObjectOutputStream& stream) {
    LegacyPass pass;
    XoArrayApply(array, MeasureLegacy, &pass);
    uint32_t width = pass.long_values ? 4 : 2;
    if (uint32_t status = XoIOWriteUInt32(pass.count | (pass.long_values ? kLegacyLongValues : 0), stream);
        status != kXoIOStatusOk)
        return status;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterateByEntry(array, position, key, value)) {
        if (IsArray(value)) continue;
        XoAutoRef<XoString> text;
        if (!XoValueConvertToString(value, text.out())) return kXoIOStatusError;
        if (uint32_t status = WriteLegacyKey(key, stream); status != kXoIOStatusOk) return status;
        if (uint32_t status = XoIOWriteLegacyString(text.get(), stream, width, false);
            status != kXoIOStatusOk)
            return status;
    }
    return kXoIOStatusOk;
}

uint32_t XoArrayLoadFromObjectStream(XoArrayRef array, XoObjectInputStream& stream) {
    return LoadFromObjectStream(array, stream);
}

uint32_t XoArrayLoadNewFromObjectStream(XoArrayRef& r_array, XoObjectInputStream& stream) {
    r_array = nullptr;
    return LoadFromObjectStream(r_array, stream);
}

uint32_t XoArraySaveToObjectStream(XoArrayRef array, bool nested_only, XoObjectOutputStream& stream) {
    return SaveToObjectStream(array, nested_only, stream, 1);
}
