// The pickle format: varints and tagged values byte for byte, round trips of every value and
// type-info kind and of records using every field kind, and the reader's defences against
// input that lies about its counts and ranges.
#include "foundation/io/foreign_value.h"
#include "foundation/io/pickle.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/encoding.h"
#include "foundation/values/array.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/set.h"
#include "foundation/values/typeinfo.h"

#include "foundation/tests/io_test_support.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

// Only declared here, at global scope and with C linkage, so that it names the function the fuzz
// target defines. The last test calls it with stored inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Stream = XoAutoRef<XoCustomValue>;
using Type = XoAutoRef<XoTypeInfo>;
using Value = XoAutoRef<XoValueHeader>;

// Closes a field table. The tables carry no length, so one without this entry would be walked past
// its end.
constexpr XoPickleField End() {
    return {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr};
}
// Describes a field that needs no count or element table. The name does not become part of the
// pickle: a 32-bit field holding 0 is written as the single byte 0x00.
constexpr XoPickleField Field(XoPickleFieldKind kind, size_t offset) {
    return {.kind = kind, .name = "field", .offset = offset, .count_offset = 0, .none = nullptr};
}

// One-field records for the byte tables.
struct NumberRecord {
    uint32_t number;
};
constexpr XoPickleField kNumberFields[] = {Field(kXoPickleFieldKindUInt32, 0), End()};
constexpr XoPickleInfo kNumberInfo = {sizeof(NumberRecord), kNumberFields};

// Holds a single tagged value and adds no bytes of its own, so the written record is exactly the
// encoding of the value.
struct ValueRecord {
    XoValueRef value;
};
constexpr XoPickleField kValueFields[] = {Field(kXoPickleFieldKindValue, 0), End()};
constexpr XoPickleInfo kValueInfo = {sizeof(ValueRecord), kValueFields};

// Differs from ValueRecord in its field kind: a lone record type can be written through this one,
// as its bare tag, where other field kinds expect a value with a full pickled form.
struct TypeRecord {
    XoTypeInfoRef type;
};
constexpr XoPickleField kTypeFields[] = {Field(kXoPickleFieldKindTypeInfo, 0), End()};
constexpr XoPickleInfo kTypeInfo = {sizeof(TypeRecord), kTypeFields};

constexpr XoPickleField kNoFields[] = {End()};
constexpr XoPickleInfo kEmptyInfo = {0, kNoFields};

// Writes the record; empty when the write fails.
bool Write(const XoPickleInfo* info, const void* record, Bytes& r_bytes) {
    Stream stream;
    EXPECT_TRUE(XoMemoryOutputStreamCreate(stream.out()));
    bool written = XoPickleWrite(stream.get(), info, record);
    // The stream is finished whether or not the write succeeded, so the output is collected on
    // both paths and the result is reported apart from it.
    r_bytes = FinishOutput(stream.get());
    return written;
}

// For records that must be writable: a failed write is recorded as a test failure. Tests that
// expect a refusal call Write directly and look at its result.
Bytes Written(const XoPickleInfo* info, const void* record) {
    Bytes bytes;
    EXPECT_TRUE(Write(info, record, bytes));
    return bytes;
}

// Reads into the zero-filled record; the stream must be used up on success.
bool Read(const XoPickleInfo* info, const Bytes& bytes, void* record) {
    Stream stream;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), stream.out()));
    // What is left of the input matters only after success, since a refused read may stop at any
    // byte.
    if (!XoPickleRead(stream.get(), info, record)) return false;
    // Starts at 1 so that the check for 0 cannot pass merely because the call failed to set it.
    uint32_t left = 1;
    EXPECT_TRUE(XoStreamGetAvailableForRead(stream.get(), left));
    EXPECT_EQ(left, 0u);
    return true;
}

// Keeps values made inside a table of cases alive until the end of the test.
class Keeper {
  public:
    // Takes the reference over from the temporary and returns the bare pointer, which stays valid
    // as long as the keeper does. Growth of the vector moves the references but not the values
    // they point to.
    template <typename T> T* operator()(XoAutoRef<T>&& value) {
        T* held = value.get();
        m_values.emplace_back(value.take());
        return held;
    }

  private:
    std::vector<XoAutoRef<XoValueHeader>> m_values;
};

// The record only borrows the value, so the caller keeps its own reference and must hold it during
// the call.
Bytes WrittenValue(XoValueRef value) {
    ValueRecord record = {value};
    return Written(&kValueInfo, &record);
}

// The reference created by the read passes to the returned holder. If the read fails the record
// still holds null, and so does the result.
Value ReadValue(const Bytes& bytes) {
    ValueRecord record = {};
    EXPECT_TRUE(Read(&kValueInfo, bytes, &record));
    return Value(record.value);
}

XoAutoRef<XoNumber> Real(double value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithReal(value, number.out()));
    return number;
}

XoAutoRef<XoNumber> Integer(int32_t value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number.out()));
    return number;
}

// Counts bytes, not characters: "\xC3\xA9" is one character passed as two bytes.
XoAutoRef<XoString> Utf8(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)),
                                        kXoStringEncodingUTF8, false, string.out()));
    return string;
}

TEST(Pickle, VarintsTakeSevenBitsPerByte) {
    struct Case {
        uint32_t number;
        Bytes bytes;
    };
    // Each byte carries seven bits, lowest group first, with the top bit set when more follow. For
    // 300 the low group is 44, written as 0xAC with the top bit, and the rest is 300 >> 7 = 2. The
    // pair 127 and 128 marks the step from one byte to two.
    const Case cases[] = {
        {0, {0x00}},
        {1, {0x01}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16384, {0x80, 0x80, 0x01}},
        {0xFFFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
    };
    for (const Case& c : cases) {
        NumberRecord record = {c.number};
        EXPECT_EQ(Written(&kNumberInfo, &record), c.bytes) << c.number;
        NumberRecord back = {};
        // Reads the literal bytes and not the output of the write, so a mistake shared by writer
        // and reader would still show.
        ASSERT_TRUE(Read(&kNumberInfo, c.bytes, &back));
        EXPECT_EQ(back.number, c.number);
    }
}

TEST(Pickle, VarintsLongerThanFiveBytesOrBeyond32BitsAreRefused) {
    // Four bytes cover bits 0 to 27, which leaves bits 28 to 31 for the fifth. Its largest valid
    // value is therefore 0x0F, and 0x10 would be bit 32.
    const Bytes cases[] = {
        {0x80, 0x80, 0x80, 0x80, 0x10},       // bit 32 set
        {0xFF, 0xFF, 0xFF, 0xFF, 0x8F, 0x00}, // a sixth byte
        {0x80},                               // unfinished
    };
    for (const Bytes& bytes : cases) {
        NumberRecord record = {};
        EXPECT_FALSE(Read(&kNumberInfo, bytes, &record));
    }
    // Five bytes with a value that fits are fine, even with redundant groups.
    NumberRecord record = {};
    // 0x81 supplies the value 1, the three 0x80 bytes add empty groups and 0x00 ends the number,
    // so the result is 1 in five bytes. The writer would use one byte, but the reader does not
    // insist on the shortest form.
    ASSERT_TRUE(Read(&kNumberInfo, {0x81, 0x80, 0x80, 0x80, 0x00}, &record));
    EXPECT_EQ(record.number, 1u);
}

TEST(Pickle, ValuesAreWrittenWithTheirTags) {
    XoAutoRef<XoArray> empty_array;
    ASSERT_TRUE(XoArrayCreateMutable(empty_array.out()));
    XoAutoRef<XoData> data = MakeData({1, 2});
    XoAutoRef<XoProperList> list;
    XoValueRef items[] = {kXoTrue, kXoNull};
    ASSERT_TRUE(XoProperListCreate(items, 2, list.out()));
    // Must live as long as the table below, whose rows hold bare pointers to values created inside
    // the initialiser.
    Keeper keep;
    struct Case {
        const char* what;
        XoValueRef value;
        Bytes bytes;
    };
    // Integers are written as a sign tag and a magnitude, so INT32_MIN needs 2147483648, one more
    // than INT32_MAX: bit 31 lands in the fifth byte as 0x08. Doubles put the high byte first, 2.5
    // being 0x4004 and six zero bytes. Negative zero shares the tag of zero and loses its sign.
    const Case cases[] = {
        {"null", kXoNull, {0x00}},
        {"true", kXoTrue, {0x01}},
        {"false", kXoFalse, {0x02}},
        {"0", kXoZero, {0x03}},
        {"1", kXoOne, {0x04}},
        {"-1", kXoMinusOne, {0x05}},
        {"5", keep(Integer(5)), {0x06, 0x05}},
        {"-5", keep(Integer(-5)), {0x07, 0x05}},
        {"INT32_MIN", keep(Integer(INT32_MIN)), {0x07, 0x80, 0x80, 0x80, 0x80, 0x08}},
        {"INT32_MAX", keep(Integer(INT32_MAX)), {0x06, 0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
        {"0.0", keep(Real(0.0)), {0x08}},
        {"-0.0", keep(Real(-0.0)), {0x08}},
        {"1.0", keep(Real(1.0)), {0x09}},
        {"-1.0", keep(Real(-1.0)), {0x0A}},
        {"2.5", keep(Real(2.5)), {0x0B, 0x40, 0x04, 0, 0, 0, 0, 0, 0}},
        {"abc", keep(MakeString("abc")), {0x0D, 0x03, 'a', 'b', 'c'}},
        {"empty string", kXoEmptyString, {0x0D, 0x00}},
        {"e acute", keep(Utf8("\xC3\xA9")), {0x0D, 0x02, 0xC3, 0xA9}},
        {"name", XoNAME("Ab"), {0x0C, 0x02, 'A', 'b'}},
        {"data", data.get(), {0x0E, 0x02, 1, 2}},
        {"empty array", empty_array.get(), {0x0F, 0x00}},
        {"list", list.get(), {0x10, 0x02, 0x01, 0x00}},
        {"number type", kXoNumberTypeInfo, {0x12, 19,  't', 'a', 'r', 'v', 'i', 's', 'h', '.', 'l',
                                            'a',  'n', 'g', '.', 'n', 'u', 'm', 'b', 'e', 'r'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrittenValue(c.value), c.bytes) << c.what;
}

TEST(Pickle, ConstantTagsReadBackAsTheConstants) {
    // Tag 0x09 is what the real 1.0 is written as, yet it reads back as the constant whose own tag
    // is 0x04. The same holds for 0x08 and 0x0A, so these three values survive a round trip by
    // value only.
    EXPECT_EQ(ReadValue({0x09}).get(), kXoOne);
    EXPECT_EQ(ReadValue({0x08}).get(), kXoZero);
    EXPECT_EQ(ReadValue({0x0A}).get(), kXoMinusOne);
    Value empty = ReadValue({0x0F, 0x00});
    ASSERT_EQ(XoValueGetTypeCode(empty.get()), kXoValueTypeCodeArray);
    // The pickle has no mark for mutability; a count of zero still yields an array that can be
    // changed.
    EXPECT_TRUE(XoArrayIsMutable(static_cast<XoArrayRef>(empty.get())));
    // 0x7FF8 followed by zero bytes is a quiet not-a-number. It is tested with isnan because it
    // would not compare equal even to itself.
    Value real = ReadValue({0x0B, 0x7F, 0xF8, 0, 0, 0, 0, 0, 0});
    EXPECT_TRUE(std::isnan(XoNumberFetchAsReal(static_cast<XoNumberRef>(real.get()))));
    // The magnitude 2147483648 does not fit a signed 32-bit integer before it is negated, so this
    // is the input where a careless conversion would overflow.
    EXPECT_EQ(XoNumberFetchAsInteger(
                  static_cast<XoNumberRef>(ReadValue({0x07, 0x80, 0x80, 0x80, 0x80, 0x08}).get())),
              INT32_MIN);
}

TEST(Pickle, EveryValueKindRoundTrips) {
    XoAutoRef<XoArray> inner, outer;
    ASSERT_TRUE(XoArrayCreateMutable(inner.out()));
    // The two keys differ only in letter case, and the text mixes characters of one, two and three
    // UTF-8 bytes.
    ASSERT_TRUE(XoArrayStoreValue(inner.get(), true, XoNAME("Key"), Utf8("caf\xC3\xA9 \xE2\x82\xAC").get()));
    ASSERT_TRUE(XoArrayStoreValue(inner.get(), true, XoNAME("key"), Real(-2.75).get()));
    XoAutoRef<XoData> data = MakeData({0, 255, 7});
    Keeper keep;
    // The order matters in one place: the name sits at index 5, where it is fetched again after
    // the round trip. The inner array makes this an array inside a list inside an array.
    XoValueRef elements[] = {
        kXoNull,        kXoTrue,    kXoFalse,    keep(Integer(1000)), keep(Integer(-70000)),
        XoNAME("name"), data.get(), inner.get(), kXoEmptyString,      keep(Real(1e300))};
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreate(elements, uint32_t(std::size(elements)), list.out()));
    ASSERT_TRUE(XoArrayCreateMutable(outer.out()));
    ASSERT_TRUE(XoArrayStoreValue(outer.get(), true, XoNAME("list"), list.get()));
    ASSERT_TRUE(XoArrayStoreValue(outer.get(), true, XoNAME("type"), kXoStringTypeInfo));

    Value back = ReadValue(WrittenValue(outer.get()));
    // Equality compares contents and would accept copies, so the name and the type are also
    // checked by pointer below: both must come back as the one shared object.
    EXPECT_TRUE(XoValueIsEqualTo(back.get(), outer.get()));
    XoValueRef read_list;
    ASSERT_TRUE(XoArrayFetchValue(static_cast<XoArrayRef>(back.get()), true, XoNAME("list"), read_list));
    XoValueRef name = XoProperListFetchElementAtIndex(static_cast<XoProperListRef>(read_list), 5);
    EXPECT_EQ(name, XoNAME("name"));
    XoValueRef type;
    ASSERT_TRUE(XoArrayFetchValue(static_cast<XoArrayRef>(back.get()), true, XoNAME("type"), type));
    EXPECT_EQ(type, kXoStringTypeInfo);
}

Type HandlerType(std::vector<XoHandlerTypeFieldInfo> parameters, XoTypeInfoRef return_type) {
    Type type;
    EXPECT_TRUE(
        XoHandlerTypeInfoCreate(parameters.data(), int32_t(parameters.size()), return_type, type.out()));
    return type;
}

// The returned pointer is kept alive only by r_holder. A further call with the same holder
// replaces its content, so a result must be used before the next call. The result is null for a
// type that reads back as nothing.
XoTypeInfoRef RoundTripType(XoTypeInfoRef type, Value& r_holder) {
    TypeRecord record = {type};
    TypeRecord back = {};
    EXPECT_TRUE(Read(&kTypeInfo, Written(&kTypeInfo, &record), &back));
    r_holder.reset(back.type);
    return back.type;
}

TEST(Pickle, TypeInfosRoundTrip) {
    Type builtin_number, optional, alias, named, handler, variadic;
    ASSERT_TRUE(XoBuiltinTypeInfoCreate(kXoTypeInfoKindNumber, builtin_number.out()));
    ASSERT_TRUE(XoOptionalTypeInfoCreate(kXoStringTypeInfo, optional.out()));
    // Wraps the optional type, so the alias covers a compound type inside another; the handler
    // type below then uses it as a parameter.
    ASSERT_TRUE(XoAliasTypeInfoCreate(XoNAME("Text"), optional.get(), alias.out()));
    ASSERT_TRUE(XoNamedTypeInfoCreate(XoNAME("test.pickle.Later"), named.out()));
    // Uses the in, in-out and out modes in one type, so a mode lost or swapped on the way would
    // give a different type and fail the pointer comparison.
    handler = HandlerType({{kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn},
                           {alias.get(), kXoHandlerTypeFieldModeInOut},
                           {kXoAnyTypeInfo, kXoHandlerTypeFieldModeOut}},
                          kXoNullTypeInfo);
    variadic = HandlerType(
        {{kXoDataTypeInfo, kXoHandlerTypeFieldModeIn}, {kXoAnyTypeInfo, kXoHandlerTypeFieldModeVariadic}},
        kXoProperListTypeInfo);
    // Makes sure the fixture really is variadic; otherwise the round trip below could pass without
    // touching that mode.
    ASSERT_TRUE(XoHandlerTypeInfoIsVariadic(variadic.get()));
    for (XoTypeInfoRef type : {kXoAnyTypeInfo, kXoNullTypeInfo, kXoNumberTypeInfo, optional.get(),
                               alias.get(), named.get(), handler.get(), variadic.get()}) {
        Value holder;
        // Type infos are interned: an equal type reads back as the very same one.
        EXPECT_EQ(RoundTripType(type, holder), type);
    }
    // The unnamed builtin of a kind has a tag of its own and reads back as the builtin
    // constant of its kind, the named type that values of the kind report.
    Value holder;
    // Pairs the kind used to create an unnamed builtin with the constant it must read back as and
    // with its one-byte tag. The constant is held by address and fetched when the results are
    // compared.
    struct Raw {
        XoTypeInfoKind kind;
        XoTypeInfoRef* constant;
        uint8_t tag;
    };
    const Raw raws[] = {
        {kXoTypeInfoKindAny, &kXoAnyTypeInfo, 20},
        {kXoTypeInfoKindNull, &kXoNullTypeInfo, 21},
        {kXoTypeInfoKindBoolean, &kXoBooleanTypeInfo, 22},
        {kXoTypeInfoKindNumber, &kXoNumberTypeInfo, 23},
        {kXoTypeInfoKindName, &kXoNameTypeInfo, 24},
        {kXoTypeInfoKindString, &kXoStringTypeInfo, 25},
        {kXoTypeInfoKindData, &kXoDataTypeInfo, 26},
        {kXoTypeInfoKindArray, &kXoArrayTypeInfo, 27},
        {kXoTypeInfoKindProperList, &kXoProperListTypeInfo, 28},
    };
    for (const Raw& raw : raws) {
        Type type;
        ASSERT_TRUE(XoBuiltinTypeInfoCreate(raw.kind, type.out()));
        TypeRecord record = {type.get()};
        // The braces build a vector holding one byte, so the whole encoding must be the tag with
        // neither name nor count after it.
        EXPECT_EQ(Written(&kTypeInfo, &record), Bytes{raw.tag});
        // The comparison is with the constant and not with the type that was written, because the
        // two are different objects for these kinds.
        EXPECT_EQ(RoundTripType(type.get(), holder), *raw.constant) << int(raw.kind);
    }
    EXPECT_EQ(RoundTripType(builtin_number.get(), holder), kXoNumberTypeInfo);
    // A record type is written as its tag alone and reads back as nothing.
    Type record;
    XoRecordTypeFieldInfo fields[] = {{XoNAME("x"), kXoNumberTypeInfo}};
    ASSERT_TRUE(XoRecordTypeInfoCreate(fields, 1, record.out()));
    TypeRecord written = {record.get()};
    EXPECT_EQ(Written(&kTypeInfo, &written), Bytes{29});
    // The read itself succeeds, as RoundTripType checks, and yields null: the fields of the record
    // type are gone. Success alone therefore does not mean that a type came back.
    EXPECT_EQ(RoundTripType(record.get(), holder), nullptr);
    EXPECT_EQ(RoundTripType(kXoGenericErrorTypeInfo, holder), kXoGenericErrorTypeInfo);
}

TEST(Pickle, WhatHasNoPickledFormFailsTheWrite) {
    Type record;
    XoRecordTypeFieldInfo fields[] = {{XoNAME("x"), kXoNumberTypeInfo}};
    ASSERT_TRUE(XoRecordTypeInfoCreate(fields, 1, record.out()));
    XoAutoRef<XoSet> set;
    ASSERT_TRUE(XoSetCreateSingleton(3, set.out()));
    XoAutoRef<XoForeignValue> foreign;
    uint32_t datum = 9;
    ASSERT_TRUE(XoForeignValueCreate(kXoUInt32TypeInfo, &datum, foreign.out()));
    Type set_type, handler_with_record;
    ASSERT_TRUE(XoBuiltinTypeInfoCreate(kXoTypeInfoKindSet, set_type.out()));
    // A record type on its own can be written as a bare tag, but as a parameter that would leave
    // the handler type incomplete, so the whole write has to fail.
    handler_with_record = HandlerType({{record.get(), kXoHandlerTypeFieldModeIn}}, kXoNullTypeInfo);
    struct Case {
        const char* what;
        XoValueRef value;
    };
    // The foreign type is reached through its named type, since a named type would be written by
    // name and succeed. The last row is a null pointer, unlike kXoNull, which is a value with a
    // tag of its own.
    const Case cases[] = {
        {"a set", set.get()},
        {"a foreign value", foreign.get()},
        {"a foreign type", XoNamedTypeInfoGetBoundTypeInfo(kXoUInt32TypeInfo)},
        {"the set type", set_type.get()},
        {"a record type inside a handler type", handler_with_record.get()},
        {"nothing", nullptr},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        ValueRecord value = {c.value};
        EXPECT_FALSE(Write(&kValueInfo, &value, bytes)) << c.what;
        // Checks the reason as well as the refusal, so that a write failing for some other cause
        // does not pass.
        EXPECT_NE(CatchMessage().find("no pickled form"), std::string::npos) << c.what;
    }
}

TEST(Pickle, TheReaderRefusesWhatItCannotTrust) {
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // A handler type is its tag, a count, a mode and a type for each parameter, then the return
    // type: 0x1E, 0x01, 0x04, 0x14, 0x15 has one parameter whose mode 4 does not exist. The counts
    // go far beyond the bytes that follow; 0xFF, 0xFF, 0x03 claims 65535 list elements with one
    // byte left.
    const Case cases[] = {
        {"value tag 32", {32}},
        {"value tag 255", {255}},
        {"positive integer beyond 32 bits signed", {0x06, 0x80, 0x80, 0x80, 0x80, 0x08}},
        {"negative integer beyond 32 bits signed", {0x07, 0x81, 0x80, 0x80, 0x80, 0x08}},
        {"string longer than the input", {0x0D, 0x05, 'a'}},
        {"data count of 4 GiB", {0x0E, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"array count beyond the input", {0x0F, 0x7F, 0x01, 'a', 0x00}},
        {"list count beyond the input", {0x10, 0xFF, 0xFF, 0x03, 0x00}},
        {"handler parameters beyond the input", {0x1E, 0x40, 0x00, 0x14}},
        {"handler parameter mode 4", {0x1E, 0x01, 0x04, 0x14, 0x15}},
        {"variadic first parameter", {0x1E, 0x01, 0x03, 0x14, 0x15}},
        {"handler parameter of a record type", {0x1E, 0x01, 0x00, 0x1D, 0x15}},
        {"alias of a record type", {0x11, 0x01, 'A', 0x1D}},
        {"truncated double", {0x0B, 0x40, 0x04}},
        {"empty input", {}},
    };
    for (const Case& c : cases) {
        ValueRecord record = {};
        EXPECT_FALSE(Read(&kValueInfo, c.bytes, &record)) << c.what;
        // A refused read must leave the record as empty as it was, even where part of the value
        // had already been decoded.
        EXPECT_EQ(record.value, nullptr) << c.what;
        XoErrorReset();
    }
}

// Arrays, lists and compound types nest at most 64 deep, on writing as on reading; deeper input
// is refused without following it down.
TEST(Pickle, NestingIsBoundedOnWritingAndReading) {
    // Arrays and lists by turns, `depth` in all.
    auto nested = [](uint32_t depth) {
        // Builds from the inside out. The innermost null does not count as a level, so a depth of
        // 2 is a list holding an array holding null.
        Value value(XoValueRetain(kXoNull));
        for (uint32_t level = 0; level < depth; ++level) {
            // Borrowed from the holder, which is replaced only after the new container exists and
            // has its own reference to the element.
            XoValueRef element = value.get();
            if (level % 2 == 1) {
                XoAutoRef<XoProperList> list;
                EXPECT_TRUE(XoProperListCreate(&element, 1, list.out()));
                value.reset(list.take());
                continue;
            }
            XoAutoRef<XoName> key;
            EXPECT_TRUE(XoNameCreateWithNativeChars("k", 1, key.out()));
            XoNameRef keys[] = {key.get()};
            XoAutoRef<XoArray> array;
            EXPECT_TRUE(XoArrayCreate(true, keys, &element, 1, array.out()));
            value.reset(array.take());
        }
        return value;
    };
    // Exactly at the limit both directions must work. The structure is built a second time for the
    // comparison, so nothing is shared with the one that was written.
    Bytes at_limit = WrittenValue(nested(kXoArrayNestingLimit).get());
    EXPECT_TRUE(XoValueIsEqualTo(ReadValue(at_limit).get(), nested(kXoArrayNestingLimit).get()));
    Value too_deep = nested(kXoArrayNestingLimit + 1);
    ValueRecord deeper = {too_deep.get()};
    Bytes bytes;
    EXPECT_FALSE(Write(&kValueInfo, &deeper, bytes));
    XoErrorReset();
    // Aliases of aliases, one more than the limit.
    XoAutoRef<XoName> alias_name;
    ASSERT_TRUE(XoNameCreateWithNativeChars("A", 1, alias_name.out()));
    Type alias(XoValueRetainAs(kXoAnyTypeInfo));
    // Runs from 0 up to and including the limit, which makes 65 aliases for a limit of 64.
    for (uint32_t level = 0; level <= kXoArrayNestingLimit; ++level) {
        Type outer;
        ASSERT_TRUE(XoAliasTypeInfoCreate(alias_name.get(), alias.get(), outer.out()));
        alias = outer;
    }
    TypeRecord type_record = {alias.get()};
    EXPECT_FALSE(Write(&kTypeInfo, &type_record, bytes));
    XoErrorReset();
    // The first depth is one past the limit and pins the boundary. The second would exhaust the
    // stack if each level were followed by a nested call.
    for (uint32_t depth : {kXoArrayNestingLimit + 1, 100000u}) {
        Bytes arrays, lists, optionals;
        for (uint32_t level = 0; level < depth; ++level) {
            // One level of an array is its tag, a count of 1, a key of length 1 and the letter k,
            // with the value next. Repeating these four bytes therefore nests arrays in one
            // another.
            arrays.insert(arrays.end(), {0x0F, 0x01, 0x01, 'k'});
            lists.insert(lists.end(), {0x10, 0x01});
            optionals.push_back(0x13);
        }
        // Each input ends in a valid innermost item, null for the values and the any type for the
        // optionals, so nothing but the depth gives a reason to refuse it.
        arrays.push_back(0x00);
        lists.push_back(0x00);
        optionals.push_back(0x14);
        ValueRecord record = {};
        EXPECT_FALSE(Read(&kValueInfo, arrays, &record)) << depth;
        EXPECT_FALSE(Read(&kValueInfo, lists, &record)) << depth;
        TypeRecord type = {};
        EXPECT_FALSE(Read(&kTypeInfo, optionals, &type)) << depth;
        EXPECT_EQ(record.value, nullptr);
        EXPECT_EQ(type.type, nullptr);
        XoErrorReset();
    }
}

TEST(Pickle, AnEmptyTableReadsAndWritesNothing) {
    // A null record is acceptable here because a table without fields never leads to an access.
    EXPECT_EQ(Written(&kEmptyInfo, nullptr), Bytes{});
    EXPECT_TRUE(Read(&kEmptyInfo, {}, nullptr));
}

// --- records of every field kind -------------------------------------------------------------

struct Element {
    uint32_t id;
    XoNameRef label;
};

// An element of the variant array. Its number selects the case and stands at the same offset as in
// Label, because a single offset in kVariant serves every case.
struct Point {
    uint32_t number;
    XoValueRef value;
};

struct Label {
    uint32_t number;
    XoStringRef text;
    uint8_t flag;
};

// Has a member for every field kind the table lists. Each pointer is followed by its own count,
// and the two must agree whenever the record is written or released.
struct Everything {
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
    void** variants;
    uint32_t variant_count;
};

constexpr XoPickleField kElementFields[] = {Field(kXoPickleFieldKindUInt32, offsetof(Element, id)),
                                            Field(kXoPickleFieldKindName, offsetof(Element, label)), End()};
constexpr XoPickleInfo kElementInfo = {sizeof(Element), kElementFields};
// The number is left out on purpose: the variant array already writes it as the case, and listing
// it would write it twice. A point holding 1 is thus 0x01 for the case and 0x04 for the value.
constexpr XoPickleField kPointFields[] = {Field(kXoPickleFieldKindValue, offsetof(Point, value)), End()};
constexpr XoPickleInfo kPointInfo = {sizeof(Point), kPointFields};
constexpr XoPickleField kLabelFields[] = {Field(kXoPickleFieldKindString, offsetof(Label, text)),
                                          Field(kXoPickleFieldKindUInt8, offsetof(Label, flag)), End()};
constexpr XoPickleInfo kLabelInfo = {sizeof(Label), kLabelFields};
// Case 3 is known but has no field table, so it can be neither read nor written. The tests below
// also expect 0x7FFFFFFF to be refused on reading, although it is listed with a table.
constexpr XoPickleVariantCase kCases[] = {{1, &kPointInfo},
                                          {2, &kLabelInfo},
                                          {3, nullptr},
                                          {0x7FFFFFFF, &kPointInfo},
                                          {kXoPickleVariantCaseEnd, nullptr}};
constexpr XoPickleVariant kVariant = {offsetof(Point, number), kCases};

// The count lives in a separate member of the record, so an array field needs two offsets.
// Swapping them would treat a count as a pointer.
constexpr XoPickleField Array(XoPickleFieldKind kind, size_t offset, size_t count_offset) {
    return {.kind = kind, .name = "array", .offset = offset, .count_offset = count_offset, .none = nullptr};
}

// The order of the entries is the order of the bytes. The variants must stay the last field that
// writes anything, since WithVariants cuts off their count at the end; the kind 15 entry after
// them adds no bytes.
constexpr XoPickleField kEverythingFields[] = {
    Field(kXoPickleFieldKindUInt8, offsetof(Everything, byte)),
    Field(kXoPickleFieldKindUInt32, offsetof(Everything, count)),
    {.kind = kXoPickleFieldKindEnum,
     .name = "choice",
     .offset = offsetof(Everything, choice),
     .count_offset = 0,
     .width = 4},
    Field(kXoPickleFieldKindValue, offsetof(Everything, value)),
    Field(kXoPickleFieldKindString, offsetof(Everything, string)),
    Field(kXoPickleFieldKindName, offsetof(Everything, name)),
    Field(kXoPickleFieldKindTypeInfo, offsetof(Everything, type)),
    Array(kXoPickleFieldKindBytes, offsetof(Everything, bytes), offsetof(Everything, byte_count)),
    Array(kXoPickleFieldKindUInt32Array, offsetof(Everything, numbers), offsetof(Everything, number_count)),
    Array(kXoPickleFieldKindValueArray, offsetof(Everything, values), offsetof(Everything, value_count)),
    Array(kXoPickleFieldKindNameArray, offsetof(Everything, names), offsetof(Everything, name_count)),
    Array(kXoPickleFieldKindTypeInfoArray, offsetof(Everything, types), offsetof(Everything, type_count)),
    {.kind = kXoPickleFieldKindRecordArray,
     .name = "elements",
     .offset = offsetof(Everything, elements),
     .count_offset = offsetof(Everything, element_count),
     .element = &kElementInfo},
    {.kind = kXoPickleFieldKindVariantArray,
     .name = "variants",
     .offset = offsetof(Everything, variants),
     .count_offset = offsetof(Everything, variant_count),
     .variant = &kVariant},
    {.kind = XoPickleFieldKind(15), .name = "skipped", .offset = 0, .count_offset = 0, .none = nullptr},
    End(),
};
constexpr XoPickleInfo kEverythingInfo = {sizeof(Everything), kEverythingFields};

// A record built by hand, owning what it points to like a read one; released at the end.
class Sample {
  public:
    // Every reference stored here is either retained or taken from a holder, so the record owns
    // one reference for each pointer. A constant stored without a retain would be released once
    // too often by the destructor.
    Sample() {
        record.byte = 0xAB;
        record.count = 300;
        record.choice = 2;
        record.value = XoValueRetain(kXoTrue);
        record.string = Utf8("\xE2\x82\xAC uro").take();
        record.name = XoValueRetainAs(XoNAME("Sample"));
        record.type = XoValueRetainAs(kXoDataTypeInfo);
        Fill(record.bytes, record.byte_count, Bytes{9, 8, 7});
        Fill(record.numbers, record.number_count, std::vector<uint32_t>{0, 128, 0xFFFFFFFF});
        XoValueRef values[] = {XoValueRetain(kXoNull), Integer(-3).take()};
        Fill(record.values, record.value_count, std::vector<XoValueRef>(values, values + 2));
        Fill(record.names, record.name_count,
             std::vector<XoNameRef>{XoValueRetainAs(XoNAME("a")), XoValueRetainAs(XoNAME("b"))});
        Fill(record.types, record.type_count, std::vector<XoTypeInfoRef>{XoValueRetainAs(kXoAnyTypeInfo)});
        Fill(record.elements, record.element_count,
             std::vector<Element>{{1, XoValueRetainAs(XoNAME("one"))}, {2, XoValueRetainAs(XoNAME("two"))}});
        void* point;
        void* label;
        // The variant array holds pointers, so each element is a block of its own, sized for its
        // case, unlike the record array, whose elements lie side by side in one block.
        EXPECT_TRUE(XoMemoryNew(sizeof(Point), point));
        EXPECT_TRUE(XoMemoryNew(sizeof(Label), label));
        *static_cast<Point*>(point) = {1, MakeString("p").take()};
        *static_cast<Label*>(label) = {2, MakeString("label").take(), 5};
        Fill(record.variants, record.variant_count, std::vector<void*>{point, label});
    }
    // Releases through the same table that reads and writes, so a member missing from the table
    // would not be freed.
    ~Sample() { XoPickleRelease(&kEverythingInfo, &record); }

    // Zero-filled before the constructor body runs, so members not yet set are null with a count
    // of 0.
    Everything record = {};

  private:
    // Copies the items as raw bytes into a block from the library's allocator, which the release
    // needs. Reference counts do not change: ownership passes from the vector's bare pointers to
    // the block.
    template <typename T> static void Fill(T*& r_array, uint32_t& r_count, const std::vector<T>& items) {
        void* block;
        EXPECT_TRUE(XoMemoryNewArray(uint32_t(items.size()), sizeof(T), block));
        std::memcpy(block, items.data(), items.size() * sizeof(T));
        r_array = static_cast<T*>(block);
        r_count = uint32_t(items.size());
    }
};

TEST(PickleRecords, EveryFieldKindRoundTrips) {
    Sample sample;
    Bytes bytes = Written(&kEverythingInfo, &sample.record);
    Everything back = {};
    ASSERT_TRUE(Read(&kEverythingInfo, bytes, &back));
    EXPECT_EQ(back.byte, 0xAB);
    EXPECT_EQ(back.count, 300u);
    EXPECT_EQ(back.choice, 2u);
    EXPECT_EQ(back.value, kXoTrue);
    EXPECT_TRUE(XoStringIsEqualTo(back.string, sample.record.string, kXoStringOptionsExact));
    EXPECT_EQ(back.name, XoNAME("Sample"));
    EXPECT_EQ(back.type, kXoDataTypeInfo);
    EXPECT_EQ(Bytes(back.bytes, back.bytes + back.byte_count), (Bytes{9, 8, 7}));
    EXPECT_EQ(std::vector<uint32_t>(back.numbers, back.numbers + back.number_count),
              (std::vector<uint32_t>{0, 128, 0xFFFFFFFF}));
    ASSERT_EQ(back.value_count, 2u);
    // The later elements of the arrays are the telling ones, because a wrong element size or a
    // missed advance would still get the first right.
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(back.values[1])), -3);
    ASSERT_EQ(back.name_count, 2u);
    EXPECT_EQ(back.names[1], XoNAME("b"));
    ASSERT_EQ(back.type_count, 1u);
    EXPECT_EQ(back.types[0], kXoAnyTypeInfo);
    ASSERT_EQ(back.element_count, 2u);
    EXPECT_EQ(back.elements[1].id, 2u);
    EXPECT_EQ(back.elements[1].label, XoNAME("two"));
    ASSERT_EQ(back.variant_count, 2u);
    // The pointers carry no type, so the casts rely on the order in which Sample stored them: the
    // point first, then the label.
    const Point* point = static_cast<const Point*>(back.variants[0]);
    const Label* label = static_cast<const Label*>(back.variants[1]);
    // The number is not in the field table of the point, so a 1 here shows that the reader stored
    // the case it had decoded into the element.
    EXPECT_EQ(point->number, 1u);
    EXPECT_EQ(TextOf(static_cast<XoStringRef>(point->value)), "p");
    EXPECT_EQ(label->number, 2u);
    EXPECT_EQ(TextOf(label->text), "label");
    EXPECT_EQ(label->flag, 5);
    // Writing what was read gives the same bytes.
    EXPECT_EQ(Written(&kEverythingInfo, &back), bytes);
    XoPickleRelease(&kEverythingInfo, &back);
    // Release clears the pointers and counts as well as freeing the blocks, so the record does not
    // keep dangling references.
    EXPECT_EQ(back.values, nullptr);
    EXPECT_EQ(back.value_count, 0u);
    EXPECT_EQ(back.variants, nullptr);
    EXPECT_EQ(back.string, nullptr);
}

// The bytes of the sample with its variant elements replaced by the given ones.
Bytes WithVariants(const Bytes& variants) {
    Sample sample;
    void** saved = sample.record.variants;
    uint32_t saved_count = sample.record.variant_count;
    // Hides the variants from the writer, which then ends the pickle with a count of 0. Only the
    // count changes, so the elements remain owned by the sample.
    sample.record.variant_count = 0;
    Bytes bytes = Written(&kEverythingInfo, &sample.record);
    // The count must be back before the sample is destroyed, or the release would pass over both
    // elements and leak them.
    sample.record.variant_count = saved_count;
    sample.record.variants = saved;
    bytes.pop_back(); // the empty variant count
    // The replacement brings its own count as its first byte, so it takes the place of the one
    // just removed.
    bytes.insert(bytes.end(), variants.begin(), variants.end());
    return bytes;
}

TEST(PickleRecords, BadVariantCasesFailAndLeaveTheRecordEmpty) {
    // The fourth case holds a complete point before the unfinished label, so the reader must also
    // give back an element it had already built.
    const Bytes cases[] = {
        {0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x07, 0x00}, // case 0x7FFFFFFF
        {0x01, 0x09, 0x00},                         // case absent from the table
        {0x01, 0x03},                               // case without a table
        {0x02, 0x01, 0x00, 0x02, 0x01, 'x'},        // second element short of its flag byte
        {0x01, 0x02, 0x01},                         // label shorter than its text
    };
    for (const Bytes& variants : cases) {
        Everything record = {};
        // All fields ahead of the variants are valid and have been read by the time of the
        // failure. The null checks below show that they were released and cleared, not left half
        // filled.
        EXPECT_FALSE(Read(&kEverythingInfo, WithVariants(variants), &record));
        EXPECT_EQ(record.value, nullptr);
        EXPECT_EQ(record.bytes, nullptr);
        EXPECT_EQ(record.elements, nullptr);
        EXPECT_EQ(record.element_count, 0u);
        EXPECT_EQ(record.variants, nullptr);
    }
    Everything good = {};
    // One element of case 1 holding tag 0x04, the integer 1. Its success shows that the spliced
    // bytes are otherwise sound, so the refusals above come from the variants alone.
    ASSERT_TRUE(Read(&kEverythingInfo, WithVariants({0x01, 0x01, 0x04}), &good));
    EXPECT_EQ(static_cast<Point*>(good.variants[0])->value, kXoOne);
    XoPickleRelease(&kEverythingInfo, &good);
}

TEST(PickleRecords, AVariantWithoutACaseCannotBeWritten) {
    Sample sample;
    // Case 3 has an entry but no field table, so the writer cannot know what the element holds and
    // must fail.
    static_cast<Point*>(sample.record.variants[0])->number = 3;
    Bytes bytes;
    EXPECT_FALSE(Write(&kEverythingInfo, &sample.record, bytes));
    XoErrorReset();
    // Restored before the destructor runs, because the release goes by the same case table and
    // would find no fields to release under case 3.
    static_cast<Point*>(sample.record.variants[0])->number = 1;
}

#ifdef TARVISH_FAULT_INJECTION
TEST(PickleFaults, ReadingAndWritingFailCleanly) {
    Sample sample;
    // Written ahead of the sweep, so the induced failures hit only the reading and rewriting
    // inside the lambda.
    Bytes bytes = Written(&kEverythingInfo, &sample.record);
    // The lambda reports whether one complete pass succeeded. A record refused by the reader has
    // nothing left to release, which is why the early return does no cleanup.
    SweepAllocationFailures([&] {
        Everything back = {};
        Stream input, output;
        if (!XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), input.out()) ||
            !XoPickleRead(input.get(), &kEverythingInfo, &back))
            return false;
        bool written =
            XoMemoryOutputStreamCreate(output.out()) && XoPickleWrite(output.get(), &kEverythingInfo, &back);
        // Runs whether or not the write succeeded, since the record that was read is owned here
        // and a failed write must not leak it.
        XoPickleRelease(&kEverythingInfo, &back);
        return written;
    });
}
#endif

// --- the fuzz target's seeds -----------------------------------------------------------------

TEST(PickleFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    // Passes the stored seed inputs straight to the fuzz entry point, so they are exercised in an
    // ordinary test run as well.
    XoRunSeedCorpus(TARVISH_PICKLE_CORPUS, LLVMFuzzerTestOneInput);
}

} // namespace
