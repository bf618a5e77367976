// Streams: the stream type, dispatch, memory streams, typed and composite reads.
#include "foundation/io/stream.h"
#include "foundation/io/custom_value.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/set.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <bit>
#include <cstring>

// Gives byte streams one engine value type: each stream is a custom value whose payload holds a
// pointer to a callback table, followed by state that belongs to the implementation. The XoStream
// calls look up an entry in that table and forward to it, returning false when the entry is null.
// Two tables are defined here, one reading from a block of memory and one collecting writes in a
// growing buffer. The typed reads and writes go through the same dispatch, and the composite reads
// build strings, names, arrays, sets and tagged values from them. XoStreamsInitialize must have
// set kXoStreamTypeInfo before a stream is created.
XoTypeInfoRef kXoStreamTypeInfo = nullptr;

namespace {

// The payload of a stream value: the table, then the implementation's extra bytes.
struct StreamPayload {
    // Only the pointer is stored, so the table must outlive the stream; the two tables here are
    // constants with static lifetime.
    const XoStreamCallbacks* callbacks;
};

// Reads the payload without checking the value's type, so the argument must be a stream made by
// XoStreamCreate.
const XoStreamCallbacks& CallbacksOf(XoStreamRef stream) {
    return *static_cast<StreamPayload*>(XoCustomValueGetPayloadPtr(stream))->callbacks;
}

// --- the stream type -------------------------------------------------------------------------

void DestroyStream(XoValueRef value) {
    XoStreamRef stream = static_cast<XoStreamRef>(value);
    // The entry cleans up what the extra bytes refer to, such as the output buffer. Memory input
    // streams leave it null because they own nothing beyond the value itself.
    if (auto destroy = CallbacksOf(stream).destroy) destroy(stream);
}

// A stream is never duplicated: the copy is the same value, sharing position and buffer. With
// release set, the caller's reference simply becomes the result's; otherwise one more reference is
// taken, so both sides must release theirs.
bool CopyStream(XoValueRef value, bool release, XoValueRef& r_copy) {
    r_copy = release ? value : XoValueRetain(value);
    return true;
}

// Streams have no description.
bool DescribeStream(XoValueRef, XoStringRef&) {
    return false;
}

constexpr XoCustomTypeCallbacks kStreamTypeCallbacks = {
    .flags = kXoCustomTypeFlagUnique,
    .destroy = DestroyStream,
    .copy = CopyStream,
    .equal = nullptr,
    .hash = nullptr,
    .describe = DescribeStream,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
};

// --- memory input streams --------------------------------------------------------------------

struct MemoryInputState {
    // Borrowed, not copied: the bytes must stay valid and unchanged in place for as long as the
    // stream is read.
    const uint8_t* buffer;
    uint32_t size;
    uint32_t position;
    // Position that InputReset returns to. It starts at 0, so a reset without an earlier mark
    // rewinds to the beginning.
    uint32_t mark;
};

MemoryInputState& InputOf(XoStreamRef stream) {
    return *static_cast<MemoryInputState*>(XoStreamGetExtraBytesPtr(stream));
}

// A seek may leave the position beyond the end: nothing lies there.
uint32_t InputRemaining(const MemoryInputState& state) {
    // The comparison comes first because the subtraction is unsigned: with size 10 and position 12
    // it would wrap to a huge count instead of giving 0.
    return state.position < state.size ? state.size - state.position : 0;
}

bool InputIsFinished(XoStreamRef stream, bool& r_finished) {
    r_finished = InputRemaining(InputOf(stream)) == 0;
    return true;
}

bool InputAvailable(XoStreamRef stream, uint32_t& r_count) {
    r_count = InputRemaining(InputOf(stream));
    return true;
}

// All or nothing: with 3 bytes left, a read of 4 fails, copies nothing and leaves the position
// where it was.
bool InputRead(XoStreamRef stream, void* buffer, uint32_t count) {
    MemoryInputState& state = InputOf(stream);
    if (count > InputRemaining(state)) return false;
    // A read of zero bytes succeeds even at the end, and skips memcpy, which must not be given
    // null pointers even for a zero count.
    if (count > 0) std::memcpy(buffer, state.buffer + state.position, count);
    state.position += count;
    return true;
}

bool InputSkip(XoStreamRef stream, uint32_t count) {
    MemoryInputState& state = InputOf(stream);
    if (count > InputRemaining(state)) return false;
    state.position += count;
    return true;
}

// The read limit is ignored, since the whole block stays in memory and a mark cannot expire.
bool InputMark(XoStreamRef stream, uint32_t) {
    InputOf(stream).mark = InputOf(stream).position;
    return true;
}

bool InputReset(XoStreamRef stream) {
    InputOf(stream).position = InputOf(stream).mark;
    return true;
}

bool InputTell(XoStreamRef stream, uint64_t& r_position) {
    r_position = InputOf(stream).position;
    return true;
}

bool InputSeek(XoStreamRef stream, uint64_t position) {
    // Positions are kept in 32 bits; without this test 0x100000005 would be cut down to 5. A
    // position past the end is accepted: seeking to 100 in a 10-byte stream succeeds, and reading
    // a byte there then fails.
    if ((position >> 32) != 0) return false;
    InputOf(stream).position = uint32_t(position);
    return true;
}

constexpr XoStreamCallbacks kMemoryInputCallbacks = {
    .destroy = nullptr,
    .is_finished = InputIsFinished,
    .get_available_for_read = InputAvailable,
    .read = InputRead,
    .get_available_for_write = nullptr,
    .write = nullptr,
    .skip = InputSkip,
    .mark = InputMark,
    .reset = InputReset,
    .tell = InputTell,
    .seek = InputSeek,
};

// --- memory output streams -------------------------------------------------------------------

struct MemoryOutputState {
    uint8_t* buffer;
    // Bytes written so far. It never exceeds capacity, which the unsigned subtraction in
    // OutputWrite depends on.
    uint32_t length;
    uint32_t capacity;
};

constexpr uint64_t kOutputGrowthStep = 65536;

MemoryOutputState& OutputOf(XoStreamRef stream) {
    return *static_cast<MemoryOutputState*>(XoStreamGetExtraBytesPtr(stream));
}

// Frees what has been written but not handed over; after XoMemoryOutputStreamFinish the buffer
// held here is null.
void OutputDestroy(XoStreamRef stream) {
    XoMemoryDeallocate(OutputOf(stream).buffer);
    OutputOf(stream) = {};
}

bool OutputIsFinished(XoStreamRef, bool& r_finished) {
    r_finished = false;
    return true;
}

bool OutputAvailable(XoStreamRef, uint32_t& r_count) {
    // A fixed answer, not the free space in the current buffer, because OutputWrite enlarges the
    // buffer on demand.
    r_count = 0xFFFFFFFFu;
    return true;
}

// Appends count bytes, enlarging the buffer first if they do not fit. When growth fails, the
// length and the bytes already written are unchanged.
bool OutputWrite(XoStreamRef stream, const void* buffer, uint32_t count) {
    MemoryOutputState& state = OutputOf(stream);
    if (state.capacity - state.length < count) {
        // The next multiple of 64 KiB strictly above what the buffer must hold, and at least half
        // as much again as it has, so that a long run of writes copies the bytes a bounded number
        // of times instead of once per 64 KiB.
        uint64_t needed =
            std::max<uint64_t>(uint64_t(state.length) + count, state.capacity + state.capacity / 2);
        // Adding a full step before masking is what makes the result strictly larger. A first
        // write of 10 bytes gives 65536, while a need of exactly 65536 gives 131072. The sum is
        // 64-bit so that passing the 32-bit limit can be seen below.
        uint64_t capacity = (needed + kOutputGrowthStep) & ~(kOutputGrowthStep - 1);
        // Growing by half can round past 32 bits while the bytes themselves still fit, so the size
        // is then taken from the real need alone. With capacity 0xAAAA0000, half as much again is
        // 0xFFFF0000, which rounds to 0x100000000; a need of 0xAAAA0001 bytes gives 0xAAAB0000
        // instead.
        if (capacity > 0xFFFFFFFFu && uint64_t(state.length) + count < 0xFFFFFFFFu - kOutputGrowthStep)
            capacity = (uint64_t(state.length) + count + kOutputGrowthStep) & ~(kOutputGrowthStep - 1);
        if (capacity > 0xFFFFFFFFu) return XoErrorThrowOutOfMemory();
        uint8_t* grown = nullptr;
        // The new address goes to a separate variable, so a failed reallocation does not overwrite
        // the pointer to the old buffer.
        if (!XoMemoryReallocateTyped(state.buffer, size_t(capacity), grown)) return false;
        state.buffer = grown;
        state.capacity = uint32_t(capacity);
    }
    if (count > 0) std::memcpy(state.buffer + state.length, buffer, count);
    state.length += count;
    return true;
}

constexpr XoStreamCallbacks kMemoryOutputCallbacks = {
    .destroy = OutputDestroy,
    .is_finished = OutputIsFinished,
    .get_available_for_read = nullptr,
    .read = nullptr,
    .get_available_for_write = OutputAvailable,
    .write = OutputWrite,
    .skip = nullptr,
    .mark = nullptr,
    .reset = nullptr,
    .tell = nullptr,
    .seek = nullptr,
};

// --- typed reads and writes ------------------------------------------------------------------

template <typename T> bool ReadBigEndian(XoStreamRef stream, T& r_value) {
    uint8_t bytes[sizeof(T)];
    if (!XoStreamRead(stream, bytes, sizeof(T))) return false;
    using Unsigned = std::make_unsigned_t<T>;
    // Shifting is done in the unsigned type, most significant byte first, and does not depend on
    // the host's byte order. The bytes 01 02 give 1 << 8 | 2 = 258; FF FE read as int16_t gives
    // 0xFFFE, which converts to -2.
    Unsigned value = 0;
    for (uint8_t byte : bytes)
        value = Unsigned(value << 8 | byte);
    r_value = T(value);
    return true;
}

// Mirror of ReadBigEndian: for the 16-bit value 258 the shifts are 8 and then 0, producing the
// bytes 01 02.
template <typename T> bool WriteBigEndian(XoStreamRef stream, T value) {
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned bits = Unsigned(value);
    uint8_t bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = uint8_t(bits >> (8 * (sizeof(T) - 1 - i)));
    return XoStreamWrite(stream, bytes, sizeof(T));
}

// Whether `bytes` more can be read, as far as the stream can tell.
bool MayHold(XoStreamRef stream, uint64_t bytes) {
    // Used before allocating for a count taken from the stream: a count of 0xFFFFFFFF with 10
    // bytes left is refused without asking for memory. A stream that cannot tell gets the benefit
    // of the doubt, and the read that follows decides.
    uint32_t available = 0;
    return CallbacksOf(stream).get_available_for_read == nullptr ||
           !XoStreamGetAvailableForRead(stream, available) || bytes <= available;
}

} // namespace

// --- streams ---------------------------------------------------------------------------------

XoTypeInfoRef XoStreamTypeInfo() {
    // Hands out the reference held by this unit without retaining it; it is null before
    // initialization and after finalization.
    return kXoStreamTypeInfo;
}

// Allocates the table pointer and extra_size bytes as one payload. The implementation fills its
// extra bytes afterwards through XoStreamGetExtraBytesPtr; r_stream is set only on success.
bool XoStreamCreate(const XoStreamCallbacks* callbacks, size_t extra_size, XoStreamRef& r_stream) {
    XoStreamRef stream = nullptr;
    if (!XoValueCreateCustom(kXoStreamTypeInfo, sizeof(StreamPayload) + extra_size, stream)) return false;
    static_cast<StreamPayload*>(XoCustomValueGetPayloadPtr(stream))->callbacks = callbacks;
    r_stream = stream;
    return true;
}

const XoStreamCallbacks* XoStreamGetCallbacks(XoStreamRef stream) {
    return &CallbacksOf(stream);
}

void* XoStreamGetExtraBytesPtr(XoStreamRef stream) {
    // Stepping one whole StreamPayload past the start lands on the extra bytes. XoStreamCreate
    // sizes the payload from the same struct, so the two stay in step if it gains a field.
    return static_cast<StreamPayload*>(XoCustomValueGetPayloadPtr(stream)) + 1;
}

// Whether a stream supports an operation is judged by the presence of its table entry, not by its
// current state: an input stream at its end is still readable.
bool XoStreamIsReadable(XoStreamRef stream) {
    return CallbacksOf(stream).read != nullptr;
}
bool XoStreamIsWritable(XoStreamRef stream) {
    return CallbacksOf(stream).write != nullptr;
}
bool XoStreamIsMarkable(XoStreamRef stream) {
    return CallbacksOf(stream).mark != nullptr;
}
bool XoStreamIsSeekable(XoStreamRef stream) {
    return CallbacksOf(stream).seek != nullptr;
}

// The return value says whether the question could be answered; the answer itself is in
// r_finished. False therefore does not mean that more data remains.
bool XoStreamIsFinished(XoStreamRef stream, bool& r_finished) {
    auto entry = CallbacksOf(stream).is_finished;
    return entry != nullptr && entry(stream, r_finished);
}

bool XoStreamGetAvailableForRead(XoStreamRef stream, uint32_t& r_count) {
    auto entry = CallbacksOf(stream).get_available_for_read;
    return entry != nullptr && entry(stream, r_count);
}

bool XoStreamRead(XoStreamRef stream, void* buffer, uint32_t count) {
    auto entry = CallbacksOf(stream).read;
    return entry != nullptr && entry(stream, buffer, count);
}

bool XoStreamGetAvailableForWrite(XoStreamRef stream, uint32_t& r_count) {
    auto entry = CallbacksOf(stream).get_available_for_write;
    return entry != nullptr && entry(stream, r_count);
}

bool XoStreamWrite(XoStreamRef stream, const void* buffer, uint32_t count) {
    auto entry = CallbacksOf(stream).write;
    return entry != nullptr && entry(stream, buffer, count);
}

bool XoStreamSkip(XoStreamRef stream, uint32_t count) {
    const XoStreamCallbacks& callbacks = CallbacksOf(stream);
    // The stream's own entry is preferred, as it can check the range; InputSkip refuses to pass
    // the end. Without one, skipping needs both tell and seek, and the seek entry decides whether
    // the new position is acceptable.
    if (callbacks.skip != nullptr) return callbacks.skip(stream, count);
    uint64_t position = 0;
    if (callbacks.tell == nullptr || callbacks.seek == nullptr || !callbacks.tell(stream, position))
        return false;
    return callbacks.seek(stream, position + count);
}

bool XoStreamMark(XoStreamRef stream, uint32_t read_limit) {
    auto entry = CallbacksOf(stream).mark;
    return entry != nullptr && entry(stream, read_limit);
}

bool XoStreamReset(XoStreamRef stream) {
    auto entry = CallbacksOf(stream).reset;
    return entry != nullptr && entry(stream);
}

bool XoStreamTell(XoStreamRef stream, uint64_t& r_position) {
    auto entry = CallbacksOf(stream).tell;
    return entry != nullptr && entry(stream, r_position);
}

bool XoStreamSeek(XoStreamRef stream, uint64_t position) {
    auto entry = CallbacksOf(stream).seek;
    return entry != nullptr && entry(stream, position);
}

// --- memory streams --------------------------------------------------------------------------

bool XoMemoryInputStreamCreate(const void* bytes, uint32_t size, XoStreamRef& r_stream) {
    XoStreamRef stream = nullptr;
    if (!XoStreamCreate(&kMemoryInputCallbacks, sizeof(MemoryInputState), stream)) return false;
    // Position and mark both start at 0.
    InputOf(stream) = {static_cast<const uint8_t*>(bytes), size, 0, 0};
    r_stream = stream;
    return true;
}

bool XoMemoryOutputStreamCreate(XoStreamRef& r_stream) {
    // No state is set here, so the extra bytes must start out as zeros: OutputWrite counts on a
    // null buffer with length and capacity 0 for its first allocation.
    return XoStreamCreate(&kMemoryOutputCallbacks, sizeof(MemoryOutputState), r_stream);
}

// Moves the buffer to the caller, who must free it with XoMemoryDeallocate. An empty stream gives
// null and size 0. The stream itself survives.
bool XoMemoryOutputStreamFinish(XoStreamRef stream, void*& r_buffer, uint32_t& r_size) {
    MemoryOutputState& state = OutputOf(stream);
    uint8_t* buffer = state.buffer;
    if (state.length == 0) {
        XoMemoryDeallocate(buffer);
        buffer = nullptr;
    } else if (state.length < state.capacity) {
        // Trimming only gives memory back: when it cannot be done the larger buffer is handed
        // over, and the error it raised is dropped in favour of what was pending before.
        XoErrorRef pending = XoErrorPeek();
        // A failed reallocation may replace the pending error, so this extra reference keeps the
        // earlier one alive until it has been thrown again; it is dropped below on every path.
        if (pending != nullptr) XoValueRetain(pending);
        uint8_t* trimmed = nullptr;
        if (XoMemoryReallocateTyped(buffer, state.length, trimmed)) {
            buffer = trimmed;
        } else if (pending != nullptr) {
            XoErrorThrow(pending);
        } else {
            XoErrorReset();
        }
        XoValueRelease(pending);
    }
    r_buffer = buffer;
    r_size = state.length;
    // Forgetting the buffer keeps OutputDestroy from freeing what the caller now owns, and lets
    // later writes start a new one.
    state = {};
    return true;
}

// --- typed reads and writes ------------------------------------------------------------------

bool XoStreamReadUInt8(XoStreamRef stream, uint8_t& r_value) {
    // A single byte has no byte order, so it is read straight into the result.
    return XoStreamRead(stream, &r_value, 1);
}
bool XoStreamReadInt8(XoStreamRef stream, int8_t& r_value) {
    return XoStreamRead(stream, &r_value, 1);
}
bool XoStreamReadUInt16(XoStreamRef stream, uint16_t& r_value) {
    return ReadBigEndian(stream, r_value);
}
bool XoStreamReadInt16(XoStreamRef stream, int16_t& r_value) {
    return ReadBigEndian(stream, r_value);
}
bool XoStreamReadUInt32(XoStreamRef stream, uint32_t& r_value) {
    return ReadBigEndian(stream, r_value);
}
bool XoStreamReadInt32(XoStreamRef stream, int32_t& r_value) {
    return ReadBigEndian(stream, r_value);
}
bool XoStreamReadUInt64(XoStreamRef stream, uint64_t& r_value) {
    return ReadBigEndian(stream, r_value);
}
bool XoStreamReadInt64(XoStreamRef stream, int64_t& r_value) {
    return ReadBigEndian(stream, r_value);
}

bool XoStreamReadDouble(XoStreamRef stream, double& r_value) {
    uint64_t bits = 0;
    if (!ReadBigEndian(stream, bits)) return false;
    // The eight bytes are assembled as an integer and then reinterpreted, so the exact bit pattern
    // survives, including signed zeros and NaNs.
    r_value = std::bit_cast<double>(bits);
    return true;
}

bool XoStreamWriteUInt8(XoStreamRef stream, uint8_t value) {
    return XoStreamWrite(stream, &value, 1);
}
bool XoStreamWriteInt8(XoStreamRef stream, int8_t value) {
    return XoStreamWrite(stream, &value, 1);
}
bool XoStreamWriteUInt16(XoStreamRef stream, uint16_t value) {
    return WriteBigEndian(stream, value);
}
bool XoStreamWriteInt16(XoStreamRef stream, int16_t value) {
    return WriteBigEndian(stream, value);
}
bool XoStreamWriteUInt32(XoStreamRef stream, uint32_t value) {
    return WriteBigEndian(stream, value);
}
bool XoStreamWriteInt32(XoStreamRef stream, int32_t value) {
    return WriteBigEndian(stream, value);
}
bool XoStreamWriteUInt64(XoStreamRef stream, uint64_t value) {
    return WriteBigEndian(stream, value);
}
bool XoStreamWriteInt64(XoStreamRef stream, int64_t value) {
    return WriteBigEndian(stream, value);
}
bool XoStreamWriteDouble(XoStreamRef stream, double value) {
    return WriteBigEndian(stream, std::bit_cast<uint64_t>(value));
}

// --- composite reads -------------------------------------------------------------------------

bool XoStreamReadBoolean(XoStreamRef stream, XoBooleanRef& r_value) {
    uint8_t byte = 0;
    if (!XoStreamReadUInt8(stream, byte)) return false;
    // Any nonzero byte counts as true. This is a different encoding from the tags of
    // XoStreamReadValue, where 1 is true and 2 is false.
    return XoBooleanCreateWithBool(byte != 0, r_value);
}

bool XoStreamReadNumber(XoStreamRef stream, XoNumberRef& r_value) {
    uint8_t flag = 0;
    if (!XoStreamReadUInt8(stream, flag)) return false;
    // Flag 0 is followed by a four-byte integer; any other flag is followed by an eight-byte
    // double.
    if (flag == 0) {
        int32_t integer = 0;
        return XoStreamReadInt32(stream, integer) && XoNumberCreateWithInteger(integer, r_value);
    }
    double real = 0;
    return XoStreamReadDouble(stream, real) && XoNumberCreateWithReal(real, r_value);
}

// The form is a four-byte big-endian byte count and then that many native characters with no
// terminator: 00 00 00 02 68 69 is "hi".
bool XoStreamReadString(XoStreamRef stream, XoStringRef& r_value) {
    uint32_t count = 0;
    if (!XoStreamReadUInt32(stream, count)) return false;
    if (count == 0) return XoStringCopy(kXoEmptyString, r_value);
    if (!MayHold(stream, count)) return false;
    char* chars = nullptr;
    if (!XoMemoryAllocateTyped(count, chars)) return false;
    // The string takes over the buffer only when its creation succeeds, so both failures leave it
    // to be freed here.
    if (!XoStreamRead(stream, chars, count) ||
        !XoStringCreateWithNativeCharsAndRelease(chars, count, r_value)) {
        XoMemoryDeallocate(chars);
        return false;
    }
    return true;
}

bool XoStreamReadName(XoStreamRef stream, XoNameRef& r_value) {
    XoStringRef string = nullptr;
    if (!XoStreamReadString(stream, string)) return false;
    // As with the character buffer, the string is consumed only on success and must be released
    // here otherwise.
    if (!XoNameCreateAndRelease(string, r_value)) {
        XoValueRelease(string);
        return false;
    }
    return true;
}

// Reads a count and then that many pairs of name and tagged value. Elements cannot be arrays
// themselves, because XoStreamReadValue has no tag for one, so the reading does not nest.
bool XoStreamReadArray(XoStreamRef stream, XoArrayRef& r_value) {
    uint32_t count = 0;
    if (!XoStreamReadUInt32(stream, count)) return false;
    if (count == 0) return XoArrayCopy(kXoEmptyArray, r_value);
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) return false;
    // The count is not checked in advance. Each pair takes at least five bytes, four for an empty
    // name's count and one for a tag, so an exaggerated count fails once a finite stream runs out.
    for (uint32_t i = 0; i < count; ++i) {
        XoAutoRef<XoName> key;
        XoAutoRef<XoValueHeader> value;
        if (!XoStreamReadName(stream, key.out()) || !XoStreamReadValue(stream, value.out()) ||
            !XoArrayStoreValue(array.get(), true, key.get(), value.get()))
            return false;
    }
    // take() gives up the automatic reference, because the call consumes the mutable array while
    // producing the final one.
    return XoArrayCopyAndRelease(array.take(), r_value);
}

bool XoStreamReadSet(XoStreamRef stream, XoSetRef& r_value) {
    uint32_t count = 0;
    if (!XoStreamReadUInt32(stream, count)) return false;
    if (count == 0) return XoSetCopy(XoSetGetEmpty(), r_value);
    // The product is formed in 64 bits: a count of 0x40000000 would otherwise wrap to 0 and pass
    // the check.
    if (!MayHold(stream, uint64_t(count) * 4)) return false;
    uint32_t* limbs = nullptr;
    if (!XoMemoryAllocateTyped(count, limbs)) return false;
    // The limbs are stored least significant byte first, as this host holds them.
    if (!XoStreamRead(stream, limbs, count * 4) || !XoSetCreateWithLimbsAndRelease(limbs, count, r_value)) {
        XoMemoryDeallocate(limbs);
        return false;
    }
    return true;
}

// Reads a tag byte and the body it calls for. The caller receives a reference it owns, which is
// why the shared null and boolean constants are retained. An unknown tag fails, and r_value is set
// only on success.
bool XoStreamReadValue(XoStreamRef stream, XoValueRef& r_value) {
    uint8_t tag = 0;
    if (!XoStreamReadUInt8(stream, tag)) return false;
    switch (tag) {
    case 0:
        r_value = XoValueRetain(kXoNull);
        return true;
    case 1:
        r_value = XoValueRetain(kXoTrue);
        return true;
    case 2:
        r_value = XoValueRetain(kXoFalse);
        return true;
    // Numbers under this tag are 32-bit integers without the flag byte that XoStreamReadNumber
    // expects.
    case 3: {
        int32_t integer = 0;
        XoNumberRef number = nullptr;
        if (!XoStreamReadInt32(stream, integer) || !XoNumberCreateWithInteger(integer, number)) return false;
        r_value = number;
        return true;
    }
    case 4: {
        XoStringRef string = nullptr;
        if (!XoStreamReadString(stream, string)) return false;
        r_value = string;
        return true;
    }
    case 5: {
        XoNameRef name = nullptr;
        if (!XoStreamReadName(stream, name)) return false;
        r_value = name;
        return true;
    }
    case 6: {
        XoSetRef set = nullptr;
        if (!XoStreamReadSet(stream, set)) return false;
        r_value = set;
        return true;
    }
    default:
        return false;
    }
}

// --- the streams unit ------------------------------------------------------------------------

bool XoStreamsInitialize() {
    // The custom value kind is registered first, before the stream type is created from it.
    XoCustomValueRegisterKind();
    XoAutoRef<XoName> name;
    // 19 is the length of the name without its terminator, and must change along with the text.
    return XoNameCreateWithNativeChars("tarvish.lang.Stream", 19, name.out()) &&
           XoNamedCustomTypeInfoCreate(name.get(), kXoNullTypeInfo, &kStreamTypeCallbacks, kXoStreamTypeInfo);
}

void XoStreamsFinalize() {
    XoValueRelease(kXoStreamTypeInfo);
    // Cleared so that XoStreamTypeInfo does not return a reference that has been given up.
    kXoStreamTypeInfo = nullptr;
}
