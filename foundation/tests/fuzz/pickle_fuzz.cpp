// Fuzz target of the pickle reader: reads the input through a table that uses every field
// kind, writes what it read back out and reads that again, and releases everything. Built
// with libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed corpus through the same
// entry point under the sanitizers.
#include "foundation/io/pickle.h"
#include "foundation/io/stream.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Feeds raw input to XoPickleRead through a static field table, then sends an accepted record
// through XoPickleWrite and back. The constexpr tables describe the structs by offsetof and
// sizeof, so a struct and its table have to change together. The entry function reads both times
// through ReadRecord, and a record that was read is handed to XoPickleRelease with the table it
// was read with. A broken expectation ends in std::abort, which the fuzzer sees as a crash, while
// input that is merely refused returns 0.
struct Element {
    uint32_t id;
    XoNameRef label;
};

// Point and Label both begin with the case number, so the single offset in kVariant finds it
// whichever of the two structs a pointer leads to.
struct Point {
    uint32_t number; // the variant case
    uint32_t x;
    XoValueRef value;
};

struct Label {
    uint32_t number;
    XoStringRef text;
};

// An array is held as a pointer and a uint32_t count. The table ties the two together through
// offset and count_offset, so the count has no entry of its own.
struct Record {
    uint8_t byte;
    uint32_t count;
    uint32_t choice;
    XoValueRef value;
    XoStringRef string;
    XoNameRef name;
    XoTypeInfoRef type;
    uint8_t* bytes;
    uint32_t byte_count;
    uint32_t* numbers;
    uint32_t number_count;
    XoValueRef* values;
    uint32_t value_count;
    XoNameRef* names;
    uint32_t name_count;
    XoTypeInfoRef* types;
    uint32_t type_count;
    Element* elements;
    uint32_t element_count;
    // An array of pointers, unlike elements, because the cases have different structs behind them.
    void** variants;
    uint32_t variant_count;
};

// The offsets count from the start of an Element, not from the Record that holds the array.
// XoPickleInfo carries no field count, so the End entry has to stay last.
constexpr XoPickleField kElementFields[] = {
    {.kind = kXoPickleFieldKindUInt32,
     .name = "id",
     .offset = offsetof(Element, id),
     .count_offset = 0,
     .none = nullptr},
    {.kind = kXoPickleFieldKindName,
     .name = "label",
     .offset = offsetof(Element, label),
     .count_offset = 0,
     .none = nullptr},
    {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr},
};
constexpr XoPickleInfo kElementInfo = {sizeof(Element), kElementFields};

// The member number has no entry here, because kVariant already gives its offset.
constexpr XoPickleField kPointFields[] = {
    {.kind = kXoPickleFieldKindUInt32,
     .name = "x",
     .offset = offsetof(Point, x),
     .count_offset = 0,
     .none = nullptr},
    {.kind = kXoPickleFieldKindValue,
     .name = "value",
     .offset = offsetof(Point, value),
     .count_offset = 0,
     .none = nullptr},
    {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr},
};
constexpr XoPickleInfo kPointInfo = {sizeof(Point), kPointFields};

constexpr XoPickleField kLabelFields[] = {
    {.kind = kXoPickleFieldKindString,
     .name = "text",
     .offset = offsetof(Label, text),
     .count_offset = 0,
     .none = nullptr},
    {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr},
};
constexpr XoPickleInfo kLabelInfo = {sizeof(Label), kLabelFields};

// Cases 1 and 2 lead to a struct layout, while case 3 is listed with none. The end marker closes
// the list, as no length goes with it.
constexpr XoPickleVariantCase kCases[] = {
    {1, &kPointInfo}, {2, &kLabelInfo}, {3, nullptr}, {kXoPickleVariantCaseEnd, nullptr}};
// The offset is taken from Point but serves Label too, so number must stay at the same place in
// both.
constexpr XoPickleVariant kVariant = {offsetof(Point, number), kCases};

// Name and offset come from the same member, so they can't drift apart:
// FIELD(kXoPickleFieldKindUInt32, count) gives the name "count" and the offset of Record::count.
#define FIELD(kind_, member_)                                                                                \
    {                                                                                                        \
        .kind = kind_, .name = #member_, .offset = offsetof(Record, member_), .count_offset = 0,             \
        .none = nullptr                                                                                      \
    }
#define ARRAY(kind_, member_, count_)                                                                        \
    {                                                                                                        \
        .kind = kind_, .name = #member_, .offset = offsetof(Record, member_),                                \
        .count_offset = offsetof(Record, count_), .none = nullptr                                            \
    }

// The entries for choice, elements and variants are spelled out because they set width, element or
// variant where the macros set none. The width of 4 is the size of the uint32_t that holds choice.
constexpr XoPickleField kRecordFields[] = {
    FIELD(kXoPickleFieldKindUInt8, byte),
    FIELD(kXoPickleFieldKindUInt32, count),
    {.kind = kXoPickleFieldKindEnum,
     .name = "choice",
     .offset = offsetof(Record, choice),
     .count_offset = 0,
     .width = 4},
    FIELD(kXoPickleFieldKindValue, value),
    FIELD(kXoPickleFieldKindString, string),
    FIELD(kXoPickleFieldKindName, name),
    FIELD(kXoPickleFieldKindTypeInfo, type),
    ARRAY(kXoPickleFieldKindBytes, bytes, byte_count),
    ARRAY(kXoPickleFieldKindUInt32Array, numbers, number_count),
    ARRAY(kXoPickleFieldKindValueArray, values, value_count),
    ARRAY(kXoPickleFieldKindNameArray, names, name_count),
    ARRAY(kXoPickleFieldKindTypeInfoArray, types, type_count),
    {.kind = kXoPickleFieldKindRecordArray,
     .name = "elements",
     .offset = offsetof(Record, elements),
     .count_offset = offsetof(Record, element_count),
     .element = &kElementInfo},
    {.kind = kXoPickleFieldKindVariantArray,
     .name = "variants",
     .offset = offsetof(Record, variants),
     .count_offset = offsetof(Record, variant_count),
     .variant = &kVariant},
    // A kind beyond the table takes no bytes.
    {.kind = XoPickleFieldKind(99), .name = "ignored", .offset = 0, .count_offset = 0, .none = nullptr},
    {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr},
};

#undef FIELD
#undef ARRAY

constexpr XoPickleInfo kRecordInfo = {sizeof(Record), kRecordFields};

// Reads a record; true when it was read (the caller releases it).
bool ReadRecord(const uint8_t* data, size_t size, Record& r_record) {
    XoStreamRef stream;
    // The cast keeps the size intact only up to 0xFFFFFFFF, so the entry function turns away
    // longer input first.
    if (!XoMemoryInputStreamCreate(data, uint32_t(size), stream)) return false;
    // Starts with null pointers and zero counts, so a field that the read never reaches still has
    // a defined value.
    r_record = Record{};
    bool read = XoPickleRead(stream, &kRecordInfo, &r_record);
    // The stream goes on both outcomes, and a record that was read is used after it is gone.
    XoValueRelease(stream);
    return read;
}

} // namespace

// The table the target reads with, for the tests that make its seeds.
const XoPickleInfo* XoPickleFuzzRecordInfo() {
    // The table has static storage, so a caller may keep the pointer and must not free it.
    return &kRecordInfo;
}

// libFuzzer calls this once before the first input, so the foundation is ready by the time a
// stream is made.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!XoFoundationInitialize()) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0xFFFFFFFFu) return 0;
    Record record;
    if (!ReadRecord(data, size, record)) {
        // A failed read leaves the record empty and an error, or none, pending.
        for (auto* field : {static_cast<void*>(record.value), static_cast<void*>(record.bytes),
                            static_cast<void*>(record.elements), static_cast<void*>(record.variants)})
            if (field != nullptr) std::abort();
        // One process runs many inputs, so an error left pending here would carry over into the
        // next.
        XoErrorReset();
        return 0;
    }
    // What was read can be written, and reads back the same way.
    XoStreamRef output;
    if (!XoMemoryOutputStreamCreate(output)) std::abort();
    bool written = XoPickleWrite(output, &kRecordInfo, &record);
    // Released before the result of the write is looked at, so a refused write doesn't leak the
    // record.
    XoPickleRelease(&kRecordInfo, &record);
    if (written) {
        void* buffer;
        uint32_t length;
        XoMemoryOutputStreamFinish(output, buffer, length);
        Record again;
        // The writer's own output must be accepted, so a refusal here aborts, while a refusal of
        // the fuzzer's input above does not.
        if (!ReadRecord(static_cast<uint8_t*>(buffer), length, again)) std::abort();
        XoPickleRelease(&kRecordInfo, &again);
        // The buffer came from the finished output stream and is freed here, after the second read
        // has used it.
        XoMemoryDeallocate(buffer);
    }
    XoValueRelease(output);
    XoErrorReset();
    return 0;
}
