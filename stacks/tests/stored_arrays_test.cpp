// Arrays in stack files: the legacy flat form and the tagged object-stream form to the byte,
// long values, Mac-charset keys, element types, the nesting cap and hostile counts.
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <bit>
#include <string>

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

class StoredArrays : public testing::Test {
  protected:
    void TearDown() override {
        Xotranslatemac = false;
        XoErrorReset();
    }

    static XoAutoRef<XoArray> Mutable() {
        XoAutoRef<XoArray> array;
        EXPECT_TRUE(XoArrayCreateMutable(array.out()));
        return array;
    }
    static void Store(XoArrayRef array, const char* key, XoValueRef value) {
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name(key).get(), value));
    }
    static XoAutoRef<XoValueHeader> One() {
        XoAutoRef<XoNumber> one;
        EXPECT_TRUE(XoNumberCreateWithInteger(1, one.out()));
        return XoAutoRef<XoValueHeader>(one.take());
    }
    static XoValueRef Fetch(XoArrayRef array, const char* key) {
        XoValueRef value = nullptr;
        EXPECT_TRUE(XoArrayFetchValue(array, true, Name(key).get(), value)) << key;
        return value;
    }
};

// a holds a string, b a nested array whose c holds 1: the two forms split the array between them.
TEST_F(StoredArrays, TheTwoFormsSplitAnArrayWithNestedValues) {
    auto nested = Mutable();
    Store(nested.get(), "c", One().get());
    auto array = Mutable();
    Store(array.get(), "a", Str("x").get());
    Store(array.get(), "b", nested.get());

    Bytes legacy =
        Written([&](XoObjectOutputStream& s) { return XoArraySaveToLegacyStream(array.get(), s); });
    EXPECT_EQ(legacy, B({0, 0, 0, 1, 2, 'a', 0, 0, 1, 'x'}));

    Bytes tagged =
        Written([&](XoObjectOutputStream& s) { return XoArraySaveToObjectStream(array.get(), true, s); });
    Bytes one = Bytes(8);
    double real = 1.0;
    for (int i = 0; i < 8; ++i)
        one[size_t(i)] = uint8_t(std::bit_cast<uint64_t>(real) >> (56 - 8 * i));
    // b: type 5, size 10 + 1 + (1 + 13 + 1), key, count 1, then c: type 3, size 14, key, the real.
    EXPECT_EQ(tagged,
              B({0, 0, 0, 2, 5, 0, 0, 0, 26, 'b', 0, 0, 0, 0, 1, 3, 0, 0, 0, 14, 'c', 0}) + one + B({0, 0}));

    // Each form reads back its share.
    auto back = Mutable();
    Input in_legacy(legacy);
    ASSERT_EQ(XoArrayLoadFromLegacyStream(back.get(), *in_legacy), kXoIOStatusOk);
    Input in_tagged(tagged);
    ASSERT_EQ(XoArrayLoadFromObjectStream(back.get(), *in_tagged), kXoIOStatusOk);
    EXPECT_EQ(XoArrayGetCount(back.get()), 2u);
    auto b = static_cast<XoArrayRef>(Fetch(back.get(), "b"));
    EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(Fetch(b, "c"))), 1.0);
}

TEST_F(StoredArrays, LegacyValuesAreWrittenAsTextAndLongOnesWidenEveryCount) {
    auto array = Mutable();
    Store(array.get(), "t", kXoTrue);
    Store(array.get(), "n", kXoNull);
    Bytes bytes = Written([&](XoObjectOutputStream& s) { return XoArraySaveToLegacyStream(array.get(), s); });
    auto back = Mutable();
    Input in(bytes);
    ASSERT_EQ(XoArrayLoadFromLegacyStream(back.get(), *in), kXoIOStatusOk);
    EXPECT_EQ(UTF8(static_cast<XoStringRef>(Fetch(back.get(), "t"))), "true");
    EXPECT_EQ(UTF8(static_cast<XoStringRef>(Fetch(back.get(), "n"))), "");

    // A value of 70000 characters sets bit 30 and gives every value a 4-byte count.
    auto wide = Mutable();
    Store(wide.get(), "", Str(std::string(70000, 'v').c_str()).get());
    Bytes long_bytes =
        Written([&](XoObjectOutputStream& s) { return XoArraySaveToLegacyStream(wide.get(), s); });
    // An empty key keeps its terminator.
    EXPECT_EQ(Bytes(long_bytes.begin(), long_bytes.begin() + 10), B({0x40, 0, 0, 1, 1, 0, 0, 1, 0x11, 0x70}));
    auto wide_back = Mutable();
    Input wide_in(long_bytes);
    ASSERT_EQ(XoArrayLoadFromLegacyStream(wide_back.get(), *wide_in), kXoIOStatusOk);
    EXPECT_EQ(XoStringGetLength(static_cast<XoStringRef>(Fetch(wide_back.get(), ""))), 70000u);
}

TEST_F(StoredArrays, AMacCharsetFileHasItsKeysTranslatedAndItsValuesKept) {
    // The file's charset byte says Mac OS Roman; then one element keyed "\x80" holding "\x80".
    Input in(B({1, 0, 0, 0, 1, 2, 0x80, 0, 0, 1, 0x80}));
    uint8_t charset = 0;
    ASSERT_EQ(XoIOReadUInt8(charset, *in), kXoIOStatusOk);
    Xotranslatemac = charset != 0;
    auto array = Mutable();
    ASSERT_EQ(XoArrayLoadFromLegacyStream(array.get(), *in), kXoIOStatusOk);
    XoAutoRef<XoName> key;
    ASSERT_TRUE(XoNameCreateWithNativeChars("\xC4", 1, key.out()));
    XoValueRef value = nullptr;
    ASSERT_TRUE(XoArrayFetchValue(array.get(), true, key.get(), value));
    EXPECT_EQ(XoStringGetNativeCharAtIndex(static_cast<XoStringRef>(value), 0), '\x80');
}

TEST_F(StoredArrays, ObjectStreamElementTypesAndSizeWords) {
    auto array = Mutable();
    Store(array.get(), "e", kXoEmptyArray);
    Store(array.get(), "f", kXoFalse);
    Store(array.get(), "s", Str("hi").get());
    Store(array.get(), "z", kXoNull);
    struct Element {
        const char* key;
        uint8_t type;
        uint32_t size;
    };
    // The empty array goes as empty text; false as its text.
    const Element expected[] = {{"e", 2, 10}, {"f", 2, 15}, {"s", 2, 12}, {"z", 1, 6}};
    Bytes bytes =
        Written([&](XoObjectOutputStream& s) { return XoArraySaveToObjectStream(array.get(), false, s); });
    Input in(bytes);
    uint32_t count = 0;
    ASSERT_EQ(in->readUInt32(count), kXoIOStatusOk);
    EXPECT_EQ(count, 4u);
    for (size_t i = 0; i < std::size(expected); ++i) {
        uint8_t type = 0;
        uint32_t size = 0;
        ASSERT_EQ(in->readUInt8(type), kXoIOStatusOk);
        ASSERT_EQ(in->readUInt32(size), kXoIOStatusOk);
        uint64_t start = in->getOffset() - 4;
        XoAutoRef<XoString> key;
        ASSERT_EQ(in->readStringRef(key.out(), false), kXoIOStatusOk);
        const Element* element = nullptr;
        for (const Element& e : expected)
            if (UTF8(key.get()) == e.key) element = &e;
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(type, element->type) << element->key;
        EXPECT_EQ(size, element->size) << element->key;
        // The size word counts the element's bytes after its type byte.
        ASSERT_EQ(in->read(nullptr, size - (in->getOffset() - start)), kXoIOStatusOk);
    }
    uint8_t end = 1;
    ASSERT_EQ(in->readUInt8(end), kXoIOStatusOk);
    EXPECT_EQ(end, 0);

    // Type 4 reads as a number; type 6 fails.
    Bytes old_number = B({0, 0, 0, 1, 4, 0, 0, 0, 14, 'k', 0, 0x40, 0, 0, 0, 0, 0, 0, 0, 0});
    auto back = Mutable();
    Input old_in(old_number);
    ASSERT_EQ(XoArrayLoadFromObjectStream(back.get(), *old_in), kXoIOStatusOk);
    EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(Fetch(back.get(), "k"))), 2.0);
    Input bad(B({0, 0, 0, 1, 6, 0, 0, 0, 5, 'k', 0, 0}));
    EXPECT_EQ(XoArrayLoadFromObjectStream(back.get(), *bad), kXoIOStatusError);
}

// An array `levels` deep in the object-stream form, as a file would hold it (the innermost
// holding one empty element).
Bytes NestedElements(uint32_t levels) {
    Bytes bytes;
    for (uint32_t i = 0; i + 1 < levels; ++i)
        bytes = bytes + B({0, 0, 0, 1, 5, 0, 0, 0, 0, 'k', 0});
    bytes = bytes + B({0, 0, 0, 1, 1, 0, 0, 0, 6, 'k', 0, 0});
    for (uint32_t i = 0; i + 1 < levels; ++i)
        bytes.push_back(0);
    return bytes;
}

TEST_F(StoredArrays, NestingIsCappedAtSixtyFourLevelsBothWays) {
    auto at_cap = Mutable();
    Input in(NestedElements(kXoArrayNestingLimit));
    ASSERT_EQ(XoArrayLoadFromObjectStream(at_cap.get(), *in), kXoIOStatusOk);
    // Written back whole, at the cap.
    Bytes written =
        Written([&](XoObjectOutputStream& s) { return XoArraySaveToObjectStream(at_cap.get(), false, s); });
    auto again = Mutable();
    Input again_in(written);
    ASSERT_EQ(XoArrayLoadFromObjectStream(again.get(), *again_in), kXoIOStatusOk);

    auto deeper = Mutable();
    Input hostile(NestedElements(kXoArrayNestingLimit + 1));
    EXPECT_EQ(XoArrayLoadFromObjectStream(deeper.get(), *hostile), kXoIOStatusError);
    // An array one level deeper than the readers take is not written.
    auto top = Mutable();
    Store(top.get(), "k", at_cap.get());
    Written([&](XoObjectOutputStream& s) { return XoArraySaveToObjectStream(top.get(), false, s); },
            kXoIOStatusError);
}

TEST_F(StoredArrays, HostileCountsAreRefused) {
    auto array = Mutable();
    // A legacy count of a billion elements in 8 bytes.
    Input legacy(B({0x3B, 0x9A, 0xCA, 0x00, 1, 0, 0, 0}));
    EXPECT_EQ(XoArrayLoadFromLegacyStream(array.get(), *legacy), kXoIOStatusError);
    // A text element announcing 4 GB.
    Input text(B({0, 0, 0, 1, 2, 0, 0, 0, 9, 'k', 0, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}));
    EXPECT_EQ(XoArrayLoadFromObjectStream(array.get(), *text), kXoIOStatusError);
    // An array without its end byte ends with the block.
    Input open(B({0, 0, 0, 1, 1, 0, 0, 0, 6, 'k', 0}));
    EXPECT_EQ(XoArrayLoadFromObjectStream(array.get(), *open), kXoIOStatusEnd);
    // What was read before the failure stays.
    EXPECT_NE(XoArrayGetCount(array.get()), 0u);
}

// Keys that share hash slots lie in the slots by the order they were added: an array read back
// from a save must write the same bytes again, in every form (the legacy one, the object stream
// and the stored value of later files).
TEST_F(StoredArrays, WhatWasReadWritesTheSameBytesAgain) {
    auto array = Mutable();
    for (int i = 60; i > 0; --i)
        Store(array.get(), ("key" + std::to_string(i * 7 % 61)).c_str(),
              Str(std::to_string(i).c_str()).get());
    Store(array.get(), "", Str("empty key").get());
    // Each form writes the array, and reads its bytes back into an array.
    struct Form {
        const char* name;
        uint32_t (*save)(XoArrayRef, XoObjectOutputStream&);
        uint32_t (*load)(XoAutoRef<XoArray>&, XoObjectInputStream&);
    };
    const Form forms[] = {
        {"legacy", [](XoArrayRef a, XoObjectOutputStream& s) { return XoArraySaveToLegacyStream(a, s); },
         [](XoAutoRef<XoArray>& a, XoObjectInputStream& s) {
             return XoArrayLoadFromLegacyStream(a.get(), s);
         }},
        {"object stream",
         [](XoArrayRef a, XoObjectOutputStream& s) { return XoArraySaveToObjectStream(a, false, s); },
         [](XoAutoRef<XoArray>& a, XoObjectInputStream& s) {
             return XoArrayLoadFromObjectStream(a.get(), s);
         }},
        {"stored value", [](XoArrayRef a, XoObjectOutputStream& s) { return XoIOWriteValueRef(a, s); },
         [](XoAutoRef<XoArray>& a, XoObjectInputStream& s) {
             XoAutoRef<XoValueHeader> value;
             uint32_t status = XoIOReadValueRef(value.out(), s);
             if (status == kXoIOStatusOk && XoValueGetTypeCode(value.get()) == kXoValueTypeCodeArray)
                 a.reset(reinterpret_cast<XoArrayRef>(value.take()));
             return status;
         }},
    };
    for (const Form& form : forms) {
        SCOPED_TRACE(form.name);
        Bytes first = Written([&](XoObjectOutputStream& s) { return form.save(array.get(), s); });
        Bytes previous = first;
        for (int round = 0; round < 3; ++round) {
            auto back = Mutable();
            Input in(previous);
            ASSERT_EQ(form.load(back, *in), kXoIOStatusOk);
            ASSERT_EQ(XoArrayGetCount(back.get()), 61u);
            Bytes again = Written([&](XoObjectOutputStream& s) { return form.save(back.get(), s); });
            EXPECT_EQ(again, first) << "round " << round;
            previous = again;
        }
    }
}

} // namespace
