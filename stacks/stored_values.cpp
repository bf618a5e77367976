// Stored values: the kind byte and payload through which script values (custom properties,
// the project's saved values) travel in stack files. An array's elements are written in the order
// they were added, which reading reproduces, so what was read writes the same bytes again.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file_io.h"

#include <algorithm>

namespace {

// Nested arrays and lists count their levels on the stream, so that a file cannot nest them
// deeper than the readers' cap.
class NestingLevel {
  public:
    // A constructor cannot return a status, so the outcome of entering is kept; a reader must test
    // status() before it reads anything of the nested value.
    explicit NestingLevel(XoObjectInputStream& stream) : m_stream(stream), m_status(stream.enterNesting()) {}
    // A copy would leave the same level a second time when it is destroyed.
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
    ~NestingLevel() {
        // Only a level that was really entered is left, which keeps the stream's count balanced on
        // each return path, early error returns included.
        if (m_status == kXoIOStatusOk) m_stream.leaveNesting();
    }
    uint32_t status() const { return m_status; }

  private:
    XoObjectInputStream& m_stream;
    uint32_t m_status;
};

// Hands out a shared constant with a reference of its own, so that the caller releases the result
// in the same way as a value made for it.
uint32_t Lend(XoValueRef constant, XoValueRef& r_value) {
    r_value = XoValueRetain(constant);
    return kXoIOStatusOk;
}

// A 32-bit element count, refused when the stream cannot hold that many elements of at least
// `smallest` bytes each.
uint32_t ReadElementCount(uint32_t& r_count, XoObjectInputStream& stream, uint32_t smallest) {
    uint32_t count = 0;
    if (uint32_t status = XoIOReadUInt32(count, stream); status != kXoIOStatusOk) return status;
    // Sequence elements are keyed with int32_t indexes running to `count`, so the highest count
    // taken is 0x7FFFFFFF, the last index that still fits.
    if (count > 0x7FFFFFFFu) return kXoIOStatusError;
    if (uint32_t status = stream.checkCount(count, smallest); status != kXoIOStatusOk) return status;
    r_count = count;
    return kXoIOStatusOk;
}

// Reads a 4-byte length and then that many bytes. The block is owned here until the data value
// takes it over; r_value is set only on success.
uint32_t ReadData(XoValueRef& r_value, XoObjectInputStream& stream) {
    uint32_t count = 0;
    if (uint32_t status = XoIOReadUInt32(count, stream); status != kXoIOStatusOk) return status;
    // Checked before the allocation, so that a damaged length is refused instead of asking for a
    // huge block.
    if (uint32_t status = stream.checkCount(count); status != kXoIOStatusOk) return status;
    if (count == 0) return Lend(kXoEmptyData, r_value);
    void* block = nullptr;
    if (!XoMemoryAllocate(count, block)) return kXoIOStatusError;
    auto* bytes = static_cast<uint8_t*>(block);
    XoDataRef data = nullptr;
    uint32_t status = stream.read(bytes, count);
    // The data value is tried only after a complete read. From its success on the block belongs to
    // it; after a failure of either step the block is still this function's, and is freed below.
    if (status == kXoIOStatusOk && !XoDataCreateWithBytesAndRelease(bytes, count, data))
        status = kXoIOStatusError;
    if (status != kXoIOStatusOk) {
        XoMemoryDeallocate(bytes);
        return status;
    }
    r_value = data;
    return kXoIOStatusOk;
}

// The elements of an array after its kind byte, into a new mutable array that holds its own
// entries. Every value read is immutable, so the array can be shared as it is.
uint32_t ReadElements(XoArrayRef& r_array, XoObjectInputStream& stream, bool keyed) {
    // Lives until the function returns, because the loop below can come back here through
    // XoIOReadValueRef. Each array around the current one holds its level meanwhile.
    NestingLevel level(stream);
    if (level.status() != kXoIOStatusOk) return level.status();
    // An element takes at least its kind byte, and a key at least its 2-byte length.
    uint32_t count = 0;
    // Keyed elements take 3 bytes at the least (2 for the key's length, 1 for the kind), so a
    // keyed count of 1000 is refused unless 3000 bytes can follow.
    if (uint32_t status = ReadElementCount(count, stream, keyed ? 3 : 1); status != kXoIOStatusOk)
        return status;
    // The count is known: the array is made at its size once (up to a bound, so that a damaged
    // count costs no more than the elements really read).
    XoAutoRef<XoArray> array;
    // A count of 100 makes room for 100 elements; a count of 1000000 makes room for 4096 and the
    // array grows as the rest are stored.
    if (!XoArrayCreateMutableWithRoom(std::min<uint32_t>(count, 4096), array.out())) return kXoIOStatusError;
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoName> key;
        // A sequence has no keys in the file. They come from the position: the element at i = 0
        // gets key 1, the next key 2, as WriteArray counts them.
        if (keyed) {
            if (uint32_t status = XoIOReadNameRef(key.out(), stream, true); status != kXoIOStatusOk)
                return status;
        } else if (!XoNameCreateWithIndex(int32_t(i + 1), key.out())) {
            return kXoIOStatusError;
        }
        XoAutoRef<XoValueHeader> value;
        // Nested arrays and lists are read by this call, which takes a further level for each of
        // them.
        if (uint32_t status = XoIOReadValueRef(value.out(), stream); status != kXoIOStatusOk) return status;
        if (!XoArrayStoreValue(array.get(), true, key.get(), value.get())) return kXoIOStatusError;
    }
    // The only place where r_array is set. On the earlier error returns the partly filled array is
    // released by its holder and the caller's variable stays as it was.
    r_array = array.take();
    return kXoIOStatusOk;
}

// Reads the elements into a mutable array and trades that for an immutable one, which is what lets
// the result be stored in an outer array or list. XoIOReadMutableArray leaves this last step out.
uint32_t ReadArray(XoValueRef& r_value, XoObjectInputStream& stream, bool keyed) {
    XoArrayRef array = nullptr;
    if (uint32_t status = ReadElements(array, stream, keyed); status != kXoIOStatusOk) return status;
    XoArrayRef result = nullptr;
    if (!XoArrayCopyWithImmutableValuesAndRelease(array, result)) {
        // The copy takes the mutable array over only when it succeeds, so after a failure it has
        // to be released here.
        XoValueRelease(array);
        return kXoIOStatusError;
    }
    r_value = result;
    return kXoIOStatusOk;
}

// Elements are pushed on the back in file order, so the list has the order WriteList wrote. An
// element can be as short as its kind byte, hence the smallest size of 1 given for the count
// check.
uint32_t ReadList(XoValueRef& r_value, XoObjectInputStream& stream) {
    NestingLevel level(stream);
    if (level.status() != kXoIOStatusOk) return level.status();
    uint32_t count = 0;
    if (uint32_t status = ReadElementCount(count, stream, 1); status != kXoIOStatusOk) return status;
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return kXoIOStatusError;
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoValueHeader> value;
        if (uint32_t status = XoIOReadValueRef(value.out(), stream); status != kXoIOStatusOk) return status;
        if (!XoProperListPushElementOntoBack(list.get(), value.get())) return kXoIOStatusError;
    }
    XoProperListRef result = nullptr;
    if (!XoProperListCopyAndRelease(list.take(), result)) return kXoIOStatusError;
    r_value = result;
    return kXoIOStatusOk;
}

uint32_t WriteKind(XoStoredValueKind kind, XoObjectOutputStream& stream) {
    return XoIOWriteUInt8(kind, stream);
}

// Declared ahead because WriteArray and WriteList call it for their elements, and it calls them
// for nested values.
uint32_t WriteValue(XoValueRef value, XoObjectOutputStream& stream, uint32_t depth);

// Chooses the shortest of three forms: a lone kind byte when empty, values without keys for a
// sequence, otherwise key and value pairs. A sequence of three integers takes 1 + 4 + 3 * (1 + 4)
// = 20 bytes. `depth` is the level of this array; its elements are one deeper.
uint32_t WriteArray(XoArrayRef array, XoObjectOutputStream& stream, uint32_t depth) {
    if (XoArrayIsEmpty(array)) return WriteKind(kXoStoredValueEmptyArray, stream);
    uint32_t count = XoArrayGetCount(array);
    bool sequence = XoArrayIsSequence(array);
    if (uint32_t status = WriteKind(sequence ? kXoStoredValueSequence : kXoStoredValueArray, stream);
        status != kXoIOStatusOk)
        return status;
    if (uint32_t status = XoIOWriteUInt32(count, stream); status != kXoIOStatusOk) return status;
    if (sequence) {
        // Fetching by index from 1 puts the values in key order, whatever order the entries were
        // added in. ReadElements depends on it, since it numbers the values as they come.
        for (uint32_t i = 1; i <= count; ++i) {
            XoValueRef element = nullptr;
            if (!XoArrayFetchValueAtIndex(array, int32_t(i), element)) return kXoIOStatusError;
            if (uint32_t status = WriteValue(element, stream, depth + 1); status != kXoIOStatusOk)
                return status;
        }
        return kXoIOStatusOk;
    }
    // The walk starts at position 0 and the iteration keeps its place there between calls, so the
    // variable must not be changed in the loop.
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterateByEntry(array, position, key, element)) {
        // The key goes before its value, the order in which ReadElements takes them.
        if (uint32_t status = XoIOWriteNameRef(key, stream, true); status != kXoIOStatusOk) return status;
        if (uint32_t status = WriteValue(element, stream, depth + 1); status != kXoIOStatusOk) return status;
    }
    return kXoIOStatusOk;
}

uint32_t WriteList(XoProperListRef list, XoObjectOutputStream& stream, uint32_t depth) {
    uint32_t count = XoProperListGetLength(list);
    // An empty list has a kind of its own, so the counted form is written only with a count of 1
    // or more.
    if (count == 0) return WriteKind(kXoStoredValueEmptyList, stream);
    if (uint32_t status = WriteKind(kXoStoredValueList, stream); status != kXoIOStatusOk) return status;
    if (uint32_t status = XoIOWriteUInt32(count, stream); status != kXoIOStatusOk) return status;
    for (uint32_t i = 0; i < count; ++i)
        if (uint32_t status = WriteValue(XoProperListFetchElementAtIndex(list, i), stream, depth + 1);
            status != kXoIOStatusOk)
            return status;
    return kXoIOStatusOk;
}

// Shared by names and strings, which differ only in their kinds. The empty text is one byte
// without a length. The `true` given to the string writer matches the one the readers pass for
// names, keys and strings; the two sides must change together.
uint32_t WriteCounted(XoStoredValueKind empty, XoStoredValueKind kind, XoStringRef text,
                      XoObjectOutputStream& stream) {
    if (XoStringIsEmpty(text)) return WriteKind(empty, stream);
    if (uint32_t status = WriteKind(kind, stream); status != kXoIOStatusOk) return status;
    return XoIOWriteStringRef(text, stream, true);
}

// `depth` counts the arrays and lists around the value; one that would nest deeper than the
// readers take is refused, so that no file is written that cannot be read back.
uint32_t WriteValue(XoValueRef value, XoObjectOutputStream& stream, uint32_t depth) {
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
        return WriteKind(kXoStoredValueNull, stream);
    case kXoValueTypeCodeBoolean:
        // Compared by identity: a boolean other than the kXoTrue object itself is written as
        // false.
        return WriteKind(value == kXoTrue ? kXoStoredValueTrue : kXoStoredValueFalse, stream);
    case kXoValueTypeCodeNumber: {
        auto number = static_cast<XoNumberRef>(value);
        // The kind byte tells the reader which payload follows, a 32-bit integer or a 64-bit real,
        // so it has to agree with the write chosen here.
        if (XoNumberIsInteger(number)) {
            if (uint32_t status = WriteKind(kXoStoredValueInteger, stream); status != kXoIOStatusOk)
                return status;
            return XoIOWriteInt32(XoNumberFetchAsInteger(number), stream);
        }
        if (uint32_t status = WriteKind(kXoStoredValueReal, stream); status != kXoIOStatusOk) return status;
        return XoIOWriteReal64(XoNumberFetchAsReal(number), stream);
    }
    case kXoValueTypeCodeName:
        return WriteCounted(kXoStoredValueEmptyName, kXoStoredValueName,
                            XoNameGetString(static_cast<XoNameRef>(value)), stream);
    case kXoValueTypeCodeString:
        return WriteCounted(kXoStoredValueEmptyString, kXoStoredValueString, static_cast<XoStringRef>(value),
                            stream);
    case kXoValueTypeCodeData: {
        auto data = static_cast<XoDataRef>(value);
        uint32_t length = XoDataGetLength(data);
        if (length == 0) return WriteKind(kXoStoredValueEmptyData, stream);
        if (uint32_t status = WriteKind(kXoStoredValueData, stream); status != kXoIOStatusOk) return status;
        if (uint32_t status = XoIOWriteUInt32(length, stream); status != kXoIOStatusOk) return status;
        return stream.write(XoDataGetBytePtr(data), length);
    }
    case kXoValueTypeCodeArray:
        // The outermost value has depth 0, so arrays at depths 0 to kXoArrayNestingLimit - 1 pass.
        // The test comes before WriteArray so that not even the kind byte of a refused array is
        // written.
        if (depth >= kXoArrayNestingLimit) return kXoIOStatusError;
        return WriteArray(static_cast<XoArrayRef>(value), stream, depth);
    case kXoValueTypeCodeProperList:
        if (depth >= kXoArrayNestingLimit) return kXoIOStatusError;
        return WriteList(static_cast<XoProperListRef>(value), stream, depth);
    default:
        // Values of other types have no stored kind; they fail before anything of them is written.
        return kXoIOStatusError;
    }
}

} // namespace

// The kind byte alone decides what is read next; kinds for constants have no payload at all. On
// success the caller holds a reference in r_value, and on failure r_value is left untouched.
uint32_t XoIOReadValueRef(XoValueRef& r_value, XoObjectInputStream& stream) {
    uint8_t kind = 0;
    if (uint32_t status = XoIOReadUInt8(kind, stream); status != kXoIOStatusOk) return status;
    switch (kind) {
    case kXoStoredValueNull:
        return Lend(kXoNull, r_value);
    case kXoStoredValueFalse:
        return Lend(kXoFalse, r_value);
    case kXoStoredValueTrue:
        return Lend(kXoTrue, r_value);
    case kXoStoredValueInteger: {
        int32_t integer = 0;
        if (uint32_t status = XoIOReadInt32(integer, stream); status != kXoIOStatusOk) return status;
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithInteger(integer, number)) return kXoIOStatusError;
        r_value = number;
        return kXoIOStatusOk;
    }
    case kXoStoredValueReal: {
        double real = 0;
        if (uint32_t status = XoIOReadReal64(real, stream); status != kXoIOStatusOk) return status;
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithReal(real, number)) return kXoIOStatusError;
        r_value = number;
        return kXoIOStatusOk;
    }
    case kXoStoredValueEmptyName:
        return Lend(kXoEmptyName, r_value);
    case kXoStoredValueName: {
        XoNameRef name = nullptr;
        if (uint32_t status = XoIOReadNameRef(name, stream, true); status != kXoIOStatusOk) return status;
        r_value = name;
        return kXoIOStatusOk;
    }
    case kXoStoredValueEmptyString:
        return Lend(kXoEmptyString, r_value);
    case kXoStoredValueString: {
        XoStringRef string = nullptr;
        if (uint32_t status = XoIOReadStringRef(string, stream, true); status != kXoIOStatusOk) return status;
        r_value = string;
        return kXoIOStatusOk;
    }
    case kXoStoredValueEmptyData:
        return Lend(kXoEmptyData, r_value);
    case kXoStoredValueData:
        return ReadData(r_value, stream);
    case kXoStoredValueEmptyArray:
        return Lend(kXoEmptyArray, r_value);
    case kXoStoredValueSequence:
    case kXoStoredValueArray:
        // One reader serves both forms; the flag says whether a key stands before each value.
        return ReadArray(r_value, stream, kind == kXoStoredValueArray);
    case kXoStoredValueEmptyList:
        return Lend(kXoEmptyProperList, r_value);
    case kXoStoredValueList:
        return ReadList(r_value, stream);
    default:
        // The length of an unknown payload cannot be known, so it cannot be skipped and reading
        // ends here.
        return kXoIOStatusError;
    }
}

// For callers that go on changing the array: they get the one ReadElements filled, without the
// immutable copy that ReadArray makes. Only this outer array is mutable, the arrays inside it are
// not.
uint32_t XoIOReadMutableArray(XoArrayRef& r_array, XoObjectInputStream& stream) {
    uint8_t kind = 0;
    if (uint32_t status = XoIOReadUInt8(kind, stream); status != kXoIOStatusOk) return status;
    if (kind == kXoStoredValueArray || kind == kXoStoredValueSequence)
        return ReadElements(r_array, stream, kind == kXoStoredValueArray);
    // The shared empty constant that XoIOReadValueRef lends would not do here, as the caller may
    // add elements, so a new array is made.
    if (kind == kXoStoredValueEmptyArray)
        return XoArrayCreateMutable(r_array) ? kXoIOStatusOk : kXoIOStatusError;
    // Another kind is read whole, then refused.
    XoAutoRef<XoValueHeader> value;
    // The kind byte is put back because XoIOReadValueRef starts by reading it. A value that reads
    // well thus leaves the stream just after it, and the answer is an error all the same.
    if (uint32_t status = stream.unreadByte(); status != kXoIOStatusOk) return status;
    if (uint32_t status = XoIOReadValueRef(value.out(), stream); status != kXoIOStatusOk) return status;
    return kXoIOStatusError;
}

// Nothing surrounds the value given here, so the nesting count starts at 0.
uint32_t XoIOWriteValueRef(XoValueRef value, XoObjectOutputStream& stream) {
    return WriteValue(value, stream, 0);
}
