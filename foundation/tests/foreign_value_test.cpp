// Foreign values and the builtin foreign types: sizes on this host, the import and export
// range rules, hashing, equality and descriptions, aggregate layouts and their list
// conversions, and native calls through libffi with the types' layouts.
#include "foundation/io/foreign_value.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_layout.h"

#include "foundation/tests/io_test_support.h"

#include <cmath>
#include <ffi.h>

namespace {

using Type = XoAutoRef<XoTypeInfo>;
using Foreign = XoAutoRef<XoForeignValue>;

// The result is dereferenced without a check, so the type must be one that has a foreign
// descriptor.
const XoForeignTypeDescriptor& Descriptor(XoTypeInfoRef type) {
    return *XoForeignTypeInfoGetDescriptor(type);
}

// A failed description turns into the text "<fails>", so a comparison with the expected text
// reports it instead of using an empty reference.
std::string Describe(XoValueRef value) {
    XoAutoRef<XoString> description;
    if (!XoValueCopyDescription(value, description.out())) return "<fails>";
    return TextOf(description.get());
}

// Whole numbers go through the real constructor too: Number(3) passes 3.0. The returned reference
// releases the number when it goes out of scope.
XoAutoRef<XoNumber> Number(double value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithReal(value, number.out()));
    return number;
}

// T must be the native form of the type, since only an address is passed and the callee cannot see
// the size of T. The datum is a parameter of this function, so later reads of the contents depend
// on the value holding its own copy.
template <typename T> Foreign Make(XoTypeInfoRef type, T datum) {
    Foreign value;
    EXPECT_TRUE(XoForeignValueCreate(type, &datum, value.out()));
    return value;
}

template <typename T> T Datum(XoForeignValueRef value) {
    T datum;
    // Copying the bytes out makes no assumption about the alignment of the contents. T must not be
    // larger than the datum, or the copy reads past its end.
    std::memcpy(&datum, XoForeignValueGetContentsPtr(value), sizeof(T));
    return datum;
}

// The type name without the "__builtin__." prefix.
std::string ShortName(XoTypeInfoRef type) {
    // The prefix "__builtin__." is 12 characters long. The type must be named, and substr throws
    // if the name is shorter than the prefix.
    return TextOf(XoNameGetString(XoNamedTypeInfoGetName(type))).substr(12);
}

TEST(ForeignTypes, SizesFollowThisHost) {
    struct Case {
        XoTypeInfoRef (*type)();
        size_t size;
        XoTypeInfoRef* bridge;
    };
    const Case cases[] = {
        {XoForeignBoolTypeInfo, 1, &kXoBooleanTypeInfo},
        {XoForeignCBoolTypeInfo, 1, &kXoBooleanTypeInfo},
        {XoForeignUInt8TypeInfo, 1, &kXoNumberTypeInfo},
        {XoForeignSInt16TypeInfo, 2, &kXoNumberTypeInfo},
        {XoForeignUInt32TypeInfo, 4, &kXoNumberTypeInfo},
        {XoForeignSInt64TypeInfo, 8, &kXoNumberTypeInfo},
        {XoForeignFloatTypeInfo, 4, &kXoNumberTypeInfo},
        {XoForeignDoubleTypeInfo, 8, &kXoNumberTypeInfo},
        {XoForeignPointerTypeInfo, sizeof(void*), &kXoNullTypeInfo},
        {XoForeignUIntSizeTypeInfo, sizeof(size_t), &kXoNumberTypeInfo},
        {XoForeignSIntPtrTypeInfo, sizeof(intptr_t), &kXoNumberTypeInfo},
        {XoForeignNaturalUIntTypeInfo, sizeof(size_t), &kXoNumberTypeInfo},
        {XoForeignNaturalFloatTypeInfo, sizeof(double), &kXoNumberTypeInfo},
        {XoForeignCULongTypeInfo, sizeof(unsigned long), &kXoNumberTypeInfo},
        {XoForeignCSLongLongTypeInfo, sizeof(long long), &kXoNumberTypeInfo},
        {XoForeignUIntTypeInfo, 4, &kXoNumberTypeInfo},
        {XoForeignCSIntTypeInfo, sizeof(int), &kXoNumberTypeInfo},
    };
    for (const Case& c : cases) {
        XoTypeInfoRef type = c.type();
        ASSERT_NE(type, nullptr);
        EXPECT_TRUE(XoTypeInfoIsNamed(type));
        EXPECT_EQ(Descriptor(type).size, c.size) << ShortName(type);
        EXPECT_EQ(Descriptor(type).bridge, *c.bridge) << ShortName(type);
        // The libffi layout has to agree with the descriptor on the size, because native calls
        // read and write the same contents through that layout.
        EXPECT_EQ(XoForeignTypeInfoGetLayoutType(type)->size, c.size) << ShortName(type);
    }
    // The getter for C char yields the signed char type here, while kXoCCharTypeInfo is a type of
    // its own. The two cannot be used interchangeably.
    EXPECT_EQ(XoForeignCCharTypeInfo(), kXoCSCharTypeInfo);
    EXPECT_NE(kXoCCharTypeInfo, kXoCSCharTypeInfo);
    // An 8-bit integer widens to 32 bits and a float to a double. A type that is passed as it is,
    // such as the 32-bit integer, has the null type here.
    EXPECT_EQ(Descriptor(kXoUInt8TypeInfo).promoted_type, kXoUInt32TypeInfo);
    EXPECT_EQ(Descriptor(kXoFloatTypeInfo).promoted_type, kXoDoubleTypeInfo);
    EXPECT_EQ(Descriptor(kXoUInt32TypeInfo).promoted_type, kXoNullTypeInfo);
}

// Exports of numbers: the range is tested before truncation toward zero.
TEST(ForeignTypes, ExportChecksTheRangeThenTruncates) {
    struct Case {
        XoTypeInfoRef* type;
        double number;
        bool fits;
        double stored;
    };
    // 126.7 lies within -128 to 127 and is cut to 126, but 127.5 is refused although cutting it
    // would give 127. In the same way -0.5 is refused for an unsigned type. The 64-bit types
    // accept magnitudes up to 9007199254740991, which is 2^53 - 1. The literal 9007199254740993.0
    // has no exact double and rounds to 2^53, just over that limit. NaN is outside the range of an
    // integer type.
    const Case cases[] = {
        {&kXoSInt8TypeInfo, 126.7, true, 126},
        {&kXoSInt8TypeInfo, -1.5, true, -1},
        {&kXoSInt8TypeInfo, 127.5, false, 0},
        {&kXoSInt8TypeInfo, -128, true, -128},
        {&kXoSInt8TypeInfo, -129, false, 0},
        {&kXoUInt8TypeInfo, -0.5, false, 0},
        {&kXoUInt8TypeInfo, 255, true, 255},
        {&kXoUInt16TypeInfo, 65536, false, 0},
        {&kXoSInt32TypeInfo, -2147483648.0, true, -2147483648.0},
        {&kXoUInt32TypeInfo, 4294967295.0, true, 4294967295.0},
        {&kXoUInt32TypeInfo, 4294967296.0, false, 0},
        {&kXoUInt64TypeInfo, 9007199254740993.0, false, 0},
        {&kXoUInt64TypeInfo, 9007199254740991.0, true, 9007199254740991.0},
        {&kXoSInt64TypeInfo, -9007199254740991.0, true, -9007199254740991.0},
        {&kXoSInt64TypeInfo, NAN, false, 0},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoNumber> number = Number(c.number);
        Foreign value;
        bool exported = XoForeignValueExport(*c.type, number.get(), value.out());
        EXPECT_EQ(exported, c.fits) << ShortName(*c.type) << " " << c.number;
        if (!exported) {
            // The failed export leaves its error pending. Catching it here checks it and also
            // clears the way for the next case.
            XoAutoRef<XoError> error = CatchError();
            ASSERT_TRUE(error);
            EXPECT_EQ(XoErrorGetType(error.get()), kXoForeignExportErrorTypeInfo);
            EXPECT_EQ(TextOf(static_cast<XoStringRef>(InfoOf(error.get(), "reason"))), "numeric overflow");
            EXPECT_EQ(InfoOf(error.get(), "type"), *c.type);
            continue;
        }
        XoAutoRef<XoValueHeader> back;
        const XoForeignTypeDescriptor& descriptor = Descriptor(*c.type);
        // The stored datum is imported again rather than read directly, so one check serves
        // integer types of different widths and signs.
        ASSERT_TRUE(descriptor.import_value(&descriptor, XoForeignValueGetContentsPtr(value.get()), false,
                                            back.out()));
        EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(back.get())), c.stored) << ShortName(*c.type);
    }
}

TEST(ForeignTypes, ImportGivesIntegersRealsOrTheOverflowError) {
    struct Case {
        XoTypeInfoRef* type;
        uint64_t bits;
        bool imports;
        bool integer;
        double number;
    };
    // Small values such as -5 and 7 come back as integers, while 4294967295 and 4294967296 come
    // back as reals. The unsigned 64-bit import still takes 2^53, but the signed one refuses 2^53
    // + 2. Narrow types read their own width and sign: 0x8000 as 16 signed bits is -32768, and
    // 0xFF as a signed char is -1.
    const Case cases[] = {
        {&kXoSInt64TypeInfo, uint64_t(-5), true, true, -5},
        {&kXoSInt64TypeInfo, 4294967296u, true, false, 4294967296.0},
        {&kXoSInt64TypeInfo, (uint64_t(1) << 53) + 2, false, false, 0},
        {&kXoUInt64TypeInfo, 4294967295u, true, false, 4294967295.0},
        {&kXoUInt64TypeInfo, uint64_t(1) << 53, true, false, 9007199254740992.0},
        {&kXoUInt64TypeInfo, UINT64_MAX, false, false, 0},
        {&kXoUInt32TypeInfo, 4294967295u, true, false, 4294967295.0},
        {&kXoUInt32TypeInfo, 7, true, true, 7},
        {&kXoSInt16TypeInfo, 0x8000, true, true, -32768},
        {&kXoCSCharTypeInfo, 0xFF, true, true, -1},
    };
    for (const Case& c : cases) {
        const XoForeignTypeDescriptor& descriptor = Descriptor(*c.type);
        // The import gets the address of all 64 bits, and a narrower type reads just its first
        // bytes. These are the low bytes on a little-endian host, which the narrow cases count on.
        uint64_t datum = c.bits;
        XoAutoRef<XoValueHeader> value;
        bool imported = descriptor.import_value(&descriptor, &datum, false, value.out());
        EXPECT_EQ(imported, c.imports) << ShortName(*c.type) << " " << c.bits;
        if (!imported) {
            XoAutoRef<XoError> error = CatchError();
            ASSERT_TRUE(error);
            EXPECT_EQ(XoErrorGetType(error.get()), kXoForeignImportErrorTypeInfo);
            continue;
        }
        XoNumberRef number = static_cast<XoNumberRef>(value.get());
        // Whether the number is held as an integer is checked apart from its value, because
        // reading it as a real gives the same result for both forms.
        EXPECT_EQ(XoNumberIsInteger(number), c.integer) << ShortName(*c.type) << " " << c.bits;
        EXPECT_EQ(XoNumberFetchAsReal(number), c.number) << ShortName(*c.type);
    }
}

TEST(ForeignTypes, BoolsConvertWithTheBooleans) {
    const XoForeignTypeDescriptor& descriptor = Descriptor(kXoBoolTypeInfo);
    uint8_t datum = 0;
    ASSERT_TRUE(descriptor.export_value(&descriptor, kXoTrue, false, &datum));
    EXPECT_EQ(datum, 1);
    // Null exports as false. The datum still holds 1 from the export before, so the 0 shows that
    // this call really wrote to it.
    ASSERT_TRUE(descriptor.export_value(&descriptor, kXoNull, false, &datum));
    EXPECT_EQ(datum, 0);
    // The byte 2 is neither 0 nor 1 and still imports as true. The result is compared by address,
    // so it must be the kXoTrue object itself.
    datum = 2;
    XoAutoRef<XoValueHeader> value;
    ASSERT_TRUE(descriptor.import_value(&descriptor, &datum, false, value.out()));
    EXPECT_EQ(value.get(), kXoTrue);
}

TEST(ForeignTypes, DescriptionsUseEachTypesFormat) {
    // The temporary made by Make lives until the end of the full expression, so the raw reference
    // stays valid while Describe uses it.
    EXPECT_EQ(Describe(Make<char>(kXoCCharTypeInfo, 65).get()), "<foreign c char 'A'>");
    EXPECT_EQ(Describe(Make<uint8_t>(kXoCBoolTypeInfo, 1).get()), "<foreign c bool true>");
    EXPECT_EQ(Describe(Make<uint8_t>(kXoBoolTypeInfo, 0).get()), "<foreign bool false>");
    EXPECT_EQ(Describe(Make<int16_t>(kXoSInt16TypeInfo, -7).get()), "<foreign 16-bit signed integer -7>");
    EXPECT_EQ(Describe(Make<uint64_t>(kXoUInt64TypeInfo, UINT64_MAX).get()),
              "<foreign 64-bit unsigned integer 18446744073709551615>");
    EXPECT_EQ(Describe(Make<float>(kXoFloatTypeInfo, 0.5f).get()), "<foreign float 0.5>");
    // 2^40 needs more than 32 bits, so a format that cut the size to 32 bits would print a
    // different number.
    EXPECT_EQ(Describe(Make<size_t>(kXoUIntSizeTypeInfo, size_t(1) << 40).get()),
              "<foreign unsigned size 1099511627776>");
    EXPECT_EQ(Describe(Make<long>(kXoCSLongTypeInfo, -3).get()), "<foreign c signed long -3>");
    // Only the start of the text is checked, since the printed form of an address differs between
    // platforms. Calling rfind with position 0 matches at the beginning or not at all.
    EXPECT_EQ(Describe(Make<void*>(kXoPointerTypeInfo, nullptr).get()).rfind("<foreign pointer ", 0), 0u);
}

TEST(ForeignTypes, EqualityAndHashFollowTheDatum) {
    // The two NaN values have the same bits yet are unequal, while 0.0 and -0.0 below have
    // different bits and are equal. Equality of reals therefore has to compare numbers, not bytes.
    EXPECT_FALSE(XoValueIsEqualTo(Make<double>(kXoDoubleTypeInfo, NAN).get(),
                                  Make<double>(kXoDoubleTypeInfo, NAN).get()));
    EXPECT_TRUE(XoValueIsEqualTo(Make<double>(kXoDoubleTypeInfo, 0.0).get(),
                                 Make<double>(kXoDoubleTypeInfo, -0.0).get()));
    EXPECT_TRUE(XoValueIsEqualTo(Make<int32_t>(kXoSInt32TypeInfo, 9).get(),
                                 Make<int32_t>(kXoSInt32TypeInfo, 9).get()));
    // Same bits, different types: not equal.
    EXPECT_FALSE(XoValueIsEqualTo(Make<int32_t>(kXoSInt32TypeInfo, 9).get(),
                                  Make<int32_t>(kXoCSIntTypeInfo, 9).get()));
    EXPECT_EQ(XoValueHash(Make<uint16_t>(kXoUInt16TypeInfo, 3).get()), 3u * 0x9E3779B1u);
    // Signed integers hash by magnitude, so -128 is hashed as 128. The product is unsigned and
    // wraps at 32 bits, as does the expected value.
    EXPECT_EQ(XoValueHash(Make<int8_t>(kXoSInt8TypeInfo, -128).get()), 128u * 0x9E3779B1u);
    // A 64-bit value is folded to 32 bits first: 0x200000001 has a high half of 2 and a low half
    // of 1, which combine to 3. The negative value in the next check has the same magnitude and so
    // the same hash.
    EXPECT_EQ(XoValueHash(Make<uint64_t>(kXoUInt64TypeInfo, 0x200000001u).get()), 3u * 0x9E3779B1u);
    EXPECT_EQ(XoValueHash(Make<int64_t>(kXoSInt64TypeInfo, -0x200000001).get()), 3u * 0x9E3779B1u);
    // A float is hashed as the double of the same value.
    EXPECT_EQ(XoValueHash(Make<float>(kXoFloatTypeInfo, 1.5f).get()), XoHashDouble(1.5));
}

TEST(ForeignTypes, PromotionWidensSmallIntegersAndFloats) {
    const XoForeignTypeDescriptor& schar = Descriptor(kXoCSCharTypeInfo);
    // Promotion works in place, so the storage must have room for the wider type and not only for
    // the single byte of the datum.
    uint64_t datum = 0xF0; // -16 as a signed char
    schar.promote(&datum);
    // Sign extension turns 0xF0 into 0xFFFFFFF0, which is -16. Only the low 32 bits are looked at,
    // as the promoted type is no wider.
    EXPECT_EQ(int32_t(uint32_t(datum)), -16);
    const XoForeignTypeDescriptor& real = Descriptor(kXoFloatTypeInfo);
    double widened;
    float narrow = 0.25f;
    // The float fills just the first four bytes of the double. The call to promote reads them as a
    // float and then overwrites all eight with 0.25 as a double.
    std::memcpy(&widened, &narrow, sizeof narrow);
    real.promote(&widened);
    EXPECT_EQ(widened, 0.25);
    // A type without promotion has a null function here, so a caller must test the pointer before
    // calling it.
    EXPECT_EQ(Descriptor(kXoSInt64TypeInfo).promote, nullptr);
}

// --- aggregates ------------------------------------------------------------------------------

Type Aggregate(const char* layout) {
    // If the layout is refused, the failure is recorded and an empty reference comes back, so
    // callers should pass only layouts that are meant to be accepted.
    Type type;
    EXPECT_TRUE(XoAggregateTypeInfo(MakeString(layout).get(), type.out())) << layout;
    return type;
}

TEST(ForeignAggregates, FieldsAlignToTheirSizesWithoutTrailingPadding) {
    struct Case {
        const char* layout;
        size_t size;
    };
    // Each field starts at a multiple of its own size. In "cI" the two-byte field moves to offset
    // 2 and ends at 4, while in "Ic" the single byte follows at offset 2 and ends at 3. "cN" puts
    // eight bytes at offset 8, giving 16. "Nc" stops at 9, where a C structure with the same
    // fields would be padded to 16.
    const Case cases[] = {
        {"cI", 4},
        {"Ic", 3},
        {"a", 1},
        {"cN", 16},
        {"Nc", 9},
        {"jkc", 17},
        {"rc", sizeof(void*) + 1},
        {"cP", 2 * sizeof(intptr_t)},
        {"cL", 8},
        {"nq", 8},
    };
    for (const Case& c : cases) {
        Type type = Aggregate(c.layout);
        EXPECT_EQ(Descriptor(type.get()).size, c.size) << c.layout;
        EXPECT_EQ(Descriptor(type.get()).bridge, kXoProperListTypeInfo);
    }
    // An unknown letter makes the call return false, even after a valid one, and no error is
    // raised. A caller has to look at the result, since nothing is pending to tell of the failure.
    Type bad;
    EXPECT_FALSE(XoAggregateTypeInfo(MakeString("x").get(), bad.out()));
    EXPECT_FALSE(XoAggregateTypeInfo(MakeString("cxI").get(), bad.out()));
    EXPECT_FALSE(XoErrorIsPending());
    // The libffi structure agrees with the layout.
    Type mixed = Aggregate("cIN");
    ffi_type* layout = XoForeignTypeInfoGetLayoutType(mixed.get());
    ASSERT_EQ(layout->type, FFI_TYPE_STRUCT);
}

// This is the native counterpart of the layout "cINr". With 8-byte pointers the fields lie at
// offsets 0, 2, 8 and 16 and end at 24, so the compiler adds no trailing padding and the sizes can
// match. Changing or reordering a field here means changing that layout as well.
struct Mixed {
    uint8_t flag;
    int16_t small;
    double real;
    void* pointer;
};

TEST(ForeignAggregates, ListsConvertFieldByField) {
    Type type = Aggregate("cINr");
    ASSERT_EQ(Descriptor(type.get()).size, sizeof(Mixed));
    // The values show a wrong width or sign: 200 would turn negative if the byte were read as
    // signed, and -300 does not fit in one byte.
    Mixed datum = {200, -300, 2.5, nullptr};
    Foreign value = Make(type.get(), datum);
    XoAutoRef<XoValueHeader> list;
    const XoForeignTypeDescriptor& descriptor = Descriptor(type.get());
    ASSERT_TRUE(
        descriptor.import_value(&descriptor, XoForeignValueGetContentsPtr(value.get()), false, list.out()));
    XoProperListRef elements = static_cast<XoProperListRef>(list.get());
    ASSERT_EQ(XoProperListGetLength(elements), 4u);
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(elements, 0))),
              200);
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(elements, 1))),
              -300);
    EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(elements, 2))),
              2.5);
    // A null pointer field imports as the null value, which is compared by address.
    EXPECT_EQ(XoProperListFetchElementAtIndex(elements, 3), kXoNull);

    // Back again, with the first field given as a foreign value of the same bridge and the
    // pointer as a foreign pointer.
    int target = 0;
    // The foreign value is 16 bits wide and the field it goes into is 8 bits. It is taken because
    // both types bridge to numbers and 17 fits the field.
    Foreign flag = Make<uint16_t>(kXoUInt16TypeInfo, 17);
    Foreign pointer = Make<void*>(kXoPointerTypeInfo, &target);
    XoAutoRef<XoNumber> small = Number(-2), real = Number(0.125);
    XoValueRef items[] = {flag.get(), small.get(), real.get(), pointer.get()};
    XoAutoRef<XoProperList> source;
    ASSERT_TRUE(XoProperListCreate(items, 4, source.out()));
    Foreign exported;
    ASSERT_TRUE(XoForeignValueExport(type.get(), source.get(), exported.out()));
    Mixed back = Datum<Mixed>(exported.get());
    EXPECT_EQ(back.flag, 17);
    EXPECT_EQ(back.small, -2);
    EXPECT_EQ(back.real, 0.125);
    EXPECT_EQ(back.pointer, &target);
}

TEST(ForeignAggregates, ExportFailuresNameTheField) {
    Type type = Aggregate("cIN");
    // Two elements cannot fill three fields. A wrong length only makes the export return false,
    // unlike a bad element, which raises an error.
    XoValueRef two[] = {kXoZero, kXoOne};
    XoAutoRef<XoProperList> short_list;
    ASSERT_TRUE(XoProperListCreate(two, 2, short_list.out()));
    Foreign value;
    EXPECT_FALSE(XoForeignValueExport(type.get(), short_list.get(), value.out()));
    EXPECT_FALSE(XoErrorIsPending());

    // A null message selects the second kind of check, where the number of the field and part of
    // the text are tested instead of the whole message.
    struct Case {
        XoValueRef first, second;
        const char* message;
    };
    // 70000 is too large for the 16-bit second field, so that field's export fails with its own
    // overflow error.
    XoAutoRef<XoNumber> big = Number(70000);
    XoAutoRef<XoString> text = MakeString("a");
    const Case cases[] = {
        {text.get(), kXoZero, "error exporting aggregate field 1: type mismatch"},
        {kXoOne, big.get(), nullptr},
    };
    for (const Case& c : cases) {
        XoValueRef items[] = {c.first, c.second, kXoZero};
        XoAutoRef<XoProperList> list;
        ASSERT_TRUE(XoProperListCreate(items, 3, list.out()));
        EXPECT_FALSE(XoForeignValueExport(type.get(), list.get(), value.out()));
        XoAutoRef<XoError> error = CatchError();
        ASSERT_TRUE(error);
        EXPECT_EQ(XoErrorGetType(error.get()), kXoForeignAggregateExportErrorTypeInfo);
        if (c.message != nullptr) {
            EXPECT_EQ(TextOf(XoErrorGetMessage(error.get())), c.message);
        } else {
            // The field's own error becomes the reason.
            EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(InfoOf(error.get(), "field"))), 2);
            EXPECT_NE(TextOf(XoErrorGetMessage(error.get())).find("numeric overflow"), std::string::npos);
        }
    }
}

// --- proper lists of foreign data ---------------------------------------------------------

TEST(ForeignLists, NativeArraysBecomeListsOfImportsOrForeignValues) {
    // Types with an import give engine values, one per item, the items the type's size apart.
    const int16_t shorts[] = {-3, 0, 32767};
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreateWithForeignValues(kXoSInt16TypeInfo, shorts, 3, list.out()));
    EXPECT_FALSE(XoProperListIsMutable(list.get()));
    EXPECT_EQ(Describe(list.get()), "[-3, 0, 32767]");

    // Pointers have no import: each item is a foreign value of its own.
    int a = 0, b = 0;
    void* pointers[] = {&a, &b};
    ASSERT_TRUE(XoProperListCreateWithForeignValues(kXoPointerTypeInfo, pointers, 2, list.out()));
    ASSERT_EQ(XoProperListGetLength(list.get()), 2u);
    for (uint32_t i = 0; i < 2; i++) {
        XoValueRef element = XoProperListFetchElementAtIndex(list.get(), i);
        // The element's type is the pointer type itself, not its bridge. That makes the cast to a
        // foreign value on the next line valid.
        ASSERT_EQ(XoValueGetTypeInfo(element), kXoPointerTypeInfo);
        EXPECT_EQ(Datum<void*>(static_cast<XoForeignValueRef>(element)), pointers[i]);
    }

    // With a count of zero the data address may be null.
    ASSERT_TRUE(XoProperListCreateWithForeignValues(kXoDoubleTypeInfo, nullptr, 0, list.out()));
    EXPECT_TRUE(XoProperListIsEmpty(list.get()));
}

TEST(ForeignLists, ListsConvertToNativeArrays) {
    // Bridge values are exported and foreign values of the type give their datum.
    Foreign seven = Make<int32_t>(kXoSInt32TypeInfo, 7);
    XoAutoRef<XoNumber> minus = Number(-40000), real = Number(2.75);
    XoValueRef items[] = {minus.get(), seven.get(), real.get()};
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreate(items, 3, list.out()));
    // On success the call stores a newly allocated array and its length here. The caller owns the
    // array and frees it with XoMemoryDeleteArray.
    void* buffer = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(XoProperListConvertToForeignValues(list.get(), kXoSInt32TypeInfo, buffer, count));
    ASSERT_EQ(count, 3u);
    // The real 2.75 goes through the same export as a single value and is cut to 2. -40000 needs
    // more than 16 bits, so a narrower element size would show.
    const int32_t expected[] = {-40000, 7, 2};
    EXPECT_EQ(std::memcmp(buffer, expected, sizeof expected), 0);
    XoMemoryDeleteArray(buffer);

    // An empty list gives an empty array.
    ASSERT_TRUE(XoProperListConvertToForeignValues(kXoEmptyProperList, kXoDoubleTypeInfo, buffer, count));
    EXPECT_EQ(count, 0u);
    // The empty result is given back in the same way as a full one, so callers need no special
    // case for it.
    XoMemoryDeleteArray(buffer);

    // An element of another type fails without an error; a foreign value of another type with
    // the same bridge is not taken either; a failing export leaves its own error.
    Foreign other = Make<int16_t>(kXoSInt16TypeInfo, 1);
    XoAutoRef<XoString> text = MakeString("1");
    XoAutoRef<XoNumber> big = Number(70000);
    struct Case {
        XoValueRef element;
        XoTypeInfoRef type;
        bool error;
    };
    const Case cases[] = {
        {text.get(), kXoSInt32TypeInfo, false},
        {other.get(), kXoSInt32TypeInfo, false},
        {kXoNull, kXoPointerTypeInfo, false},
        {big.get(), kXoSInt16TypeInfo, true},
    };
    for (const Case& c : cases) {
        // The first element is one the type accepts in the integer cases, so the failure comes at
        // the second, after one item has already been converted.
        XoValueRef two[] = {kXoOne, c.element};
        // kXoOne would be a mismatch of its own for pointers. With null in both places the case
        // tests that null itself is refused, although it is the pointer type's bridge.
        if (c.type == kXoPointerTypeInfo) two[0] = kXoNull;
        ASSERT_TRUE(XoProperListCreate(two, 2, list.out()));
        // The null and the 99 are markers. They must survive the call, because a failed conversion
        // leaves its outputs alone and the caller has no array to free.
        void* untouched = nullptr;
        uint32_t untouched_count = 99;
        EXPECT_FALSE(XoProperListConvertToForeignValues(list.get(), c.type, untouched, untouched_count));
        EXPECT_EQ(untouched, nullptr);
        EXPECT_EQ(untouched_count, 99u);
        XoAutoRef<XoError> error = CatchError();
        // CatchError gives an empty reference when nothing is pending, so this tells a plain
        // refusal from an export that raised an error.
        EXPECT_EQ(bool(error), c.error) << Describe(c.element);
        if (error) {
            EXPECT_EQ(XoErrorGetType(error.get()), kXoForeignExportErrorTypeInfo);
        }
    }
}

// --- native calls ----------------------------------------------------------------------------

extern "C" double ScaleAndOffset(int32_t factor, double value, const double* offset) {
    // An integer, a real and a pointer are all needed for the result, so an argument passed with
    // the wrong layout would change it.
    return factor * value + *offset;
}

// The structure is both taken and returned by value. Two fields change and two stay as they were,
// so the caller can check the copying in both directions as well as the computation.
extern "C" Mixed Reflect(Mixed in) {
    in.small = int16_t(-in.small);
    in.real *= 2;
    return in;
}

TEST(ForeignCalls, LibffiCallsNativeFunctionsThroughTheTypesLayouts) {
    // libffi keeps the address of this array in the call description instead of copying it, so the
    // array has to live as long as cif is used.
    ffi_type* arguments[] = {XoForeignTypeInfoGetLayoutType(kXoSInt32TypeInfo),
                             XoForeignTypeInfoGetLayoutType(kXoDoubleTypeInfo),
                             XoForeignTypeInfoGetLayoutType(kXoPointerTypeInfo)};
    ffi_cif cif;
    ASSERT_EQ(
        ffi_prep_cif(&cif, FFI_DEFAULT_ABI, 3, XoForeignTypeInfoGetLayoutType(kXoDoubleTypeInfo), arguments),
        FFI_OK);
    // The arguments are the contents of foreign values exported from engine numbers.
    Foreign factor, value;
    XoAutoRef<XoNumber> three = Number(3), one_and_a_half = Number(1.5);
    ASSERT_TRUE(XoForeignValueExport(kXoSInt32TypeInfo, three.get(), factor.out()));
    ASSERT_TRUE(XoForeignValueExport(kXoDoubleTypeInfo, one_and_a_half.get(), value.out()));
    double offset = 0.25;
    Foreign pointer = Make<const double*>(kXoPointerTypeInfo, &offset);
    // libffi expects the address of each argument. For the pointer argument this is the address of
    // the stored pointer, not the address of offset.
    void* values[] = {XoForeignValueGetContentsPtr(factor.get()), XoForeignValueGetContentsPtr(value.get()),
                      XoForeignValueGetContentsPtr(pointer.get())};
    double result = 0;
    // The cast drops the signature because ffi_call takes a plain function pointer. The types come
    // from cif alone, which must therefore match the function. The result is 3 * 1.5 + 0.25 =
    // 4.75.
    ffi_call(&cif, reinterpret_cast<void (*)()>(ScaleAndOffset), &result, values);
    EXPECT_EQ(result, 4.75);

    Type mixed = Aggregate("cINr");
    ffi_type* structure = XoForeignTypeInfoGetLayoutType(mixed.get());
    ffi_cif by_value;
    // One layout describes both the result and the single argument, and its address serves as an
    // argument array of one element.
    ASSERT_EQ(ffi_prep_cif(&by_value, FFI_DEFAULT_ABI, 1, structure, &structure), FFI_OK);
    // The call copies this many bytes out of in and into out, so a size that differs from the
    // native structure would make it read or write wrongly.
    EXPECT_EQ(structure->size, sizeof(Mixed));
    Mixed in = {1, 40, 0.75, &offset}, out = {};
    void* in_address = &in;
    ffi_call(&by_value, reinterpret_cast<void (*)()>(Reflect), &out, &in_address);
    EXPECT_EQ(out.flag, 1);
    EXPECT_EQ(out.small, -40);
    EXPECT_EQ(out.real, 1.5);
    EXPECT_EQ(out.pointer, &offset);
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ForeignFaults, CreationConversionAndAggregatesFailCleanly) {
    Type type = Aggregate("cINr");
    XoValueRef items[] = {kXoOne, kXoZero, kXoMinusOne, kXoNull};
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreate(items, 4, list.out()));
    // The type, the list and this string are made outside the lambda, so the sweep fails only the
    // allocations of the operations under test.
    XoAutoRef<XoString> layout = MakeString("jr");
    // The lambda returns false as soon as a step fails and true when all steps succeed. Its
    // references are locals, so what was built before a failure is released on each way out.
    SweepAllocationFailures([&] {
        Foreign value;
        XoAutoRef<XoValueHeader> back;
        Type again;
        XoAutoRef<XoProperList> imported;
        const uint32_t numbers[] = {1, 0x80000000u};
        void* buffer = nullptr;
        uint32_t count = 0;
        if (!XoProperListCreateWithForeignValues(kXoUInt32TypeInfo, numbers, 2, imported.out()) ||
            !XoProperListConvertToForeignValues(imported.get(), kXoUInt32TypeInfo, buffer, count))
            return false;
        // The buffer is freed only after a successful conversion. A failed one leaves it null, so
        // the early return above has nothing to give back.
        XoMemoryDeleteArray(buffer);
        // The chain stops at the first step that fails, so no later step runs while an allocation
        // error from an earlier one is pending.
        return XoAggregateTypeInfo(layout.get(), again.out()) &&
               XoForeignValueExport(type.get(), list.get(), value.out()) &&
               Descriptor(type.get())
                   .import_value(&Descriptor(type.get()), XoForeignValueGetContentsPtr(value.get()), false,
                                 back.out());
    });
}
#endif

} // namespace
