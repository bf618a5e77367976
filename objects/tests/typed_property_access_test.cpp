// Typed property access through rows of plain accessors: how values of each kind of execution
// value convert into a row's native type (and when the setter is not called), the list forms'
// pieces, the mixed answer, and when a custom type's free routine runs.
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

// What the accessors saw.
struct Seen {
    int setter_calls = 0;
    uint32_t unsigned_value = 0;
    std::vector<std::string> strings;
    std::vector<int32_t> integers;
    bool has_optional = false;
    uint8_t optional = 0;
    bool mixed = false;
    int frees = 0;
    int parses = 0;
};
Seen g_seen;

void GetSize(XoExecContext&, uint16_t& r_value) {
    r_value = static_cast<uint16_t>(g_seen.unsigned_value);
}
void SetSize(XoExecContext&, uint16_t value) {
    g_seen.setter_calls++;
    g_seen.unsigned_value = value;
}

void GetNames(XoExecContext&, XoPropertyList<XoStringRef>& r_value) {
    ASSERT_TRUE(XoPropertyListAllocate(static_cast<uint32_t>(g_seen.strings.size()), r_value));
    for (uint32_t i = 0; i < r_value.count; i++)
        r_value.items[i] = MakeNativeString(g_seen.strings[i]).take();
}
void SetNames(XoExecContext&, const XoPropertyList<XoStringRef>& value) {
    g_seen.setter_calls++;
    g_seen.strings.clear();
    for (uint32_t i = 0; i < value.count; i++)
        g_seen.strings.push_back(Utf8(value.items[i]));
}

void GetNumbers(XoExecContext&, XoPropertyList<int32_t>& r_value) {
    ASSERT_TRUE(XoPropertyListAllocate(static_cast<uint32_t>(g_seen.integers.size()), r_value));
    for (uint32_t i = 0; i < r_value.count; i++)
        r_value.items[i] = g_seen.integers[i];
}
void SetNumbers(XoExecContext&, const XoPropertyList<int32_t>& value) {
    g_seen.setter_calls++;
    g_seen.integers.assign(value.items, value.items + value.count);
}

void GetReals(XoExecContext&, XoPropertyList<double>& r_value) {
    ASSERT_TRUE(XoPropertyListAllocate(2, r_value));
    r_value.items[0] = 1.5;
    r_value.items[1] = -2;
}

void GetDepth(XoExecContext&, uint8_t*& x_value) {
    if (g_seen.has_optional)
        *x_value = g_seen.optional;
    else
        x_value = nullptr;
}
void SetDepth(XoExecContext&, const uint8_t* value) {
    g_seen.setter_calls++;
    g_seen.has_optional = value != nullptr;
    g_seen.optional = value != nullptr ? *value : 0;
}

void GetShown(XoExecContext&, bool& r_mixed, bool& r_value) {
    r_mixed = g_seen.mixed;
    r_value = true;
}

// A custom type whose storage is one int32; free counts its calls.
bool ParseCount(XoExecContext& context, XoStringRef text, void* r_storage) {
    g_seen.parses++;
    int32_t value = 0;
    if (!XoStringToInt32Strict(text, value)) {
        context.status = kXoExecStatusError;
        return false;
    }
    *static_cast<int32_t*>(r_storage) = value;
    return true;
}
bool FormatCount(XoExecContext&, const void* storage, XoStringRef& r_text) {
    return XoStringFormat(r_text, "#%d", *static_cast<const int32_t*>(storage));
}
void FreeCount(XoExecContext&, void*) {
    g_seen.frees++;
}
constexpr XoPropertyCustomType kCountType = {"Test.Count", 4, ParseCount, FormatCount, FreeCount};

void GetCount(XoExecContext&, bool& r_mixed, void* r_storage) {
    r_mixed = g_seen.mixed;
    if (!g_seen.mixed) *static_cast<int32_t*>(r_storage) = 7;
}
void SetCount(XoExecContext&, const void* storage) {
    g_seen.setter_calls++;
    g_seen.integers.assign(1, *static_cast<const int32_t*>(storage));
}

void GetItems(XoExecContext&, XoProperListRef& r_value) {
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreateMutable(list.out()));
    for (const char* item : {"a", "b c"})
        ASSERT_TRUE(XoProperListPushElementOntoBack(list.get(), MakeNativeString(item).get()));
    r_value = list.take();
}

constexpr XoPropertyInfo kSizeRow = XoPropertyRow<&GetSize, &SetSize>(1);
constexpr XoPropertyInfo kNamesRow = XoPropertyRow<&GetNames, &SetNames>(2);
constexpr XoPropertyInfo kNumbersRow = XoPropertyRow<&GetNumbers, &SetNumbers>(3);
constexpr XoPropertyInfo kRealsRow = XoPropertyRow<&GetReals>(4);
constexpr XoPropertyInfo kDepthRow = XoPropertyRow<&GetDepth, &SetDepth>(5);
constexpr XoPropertyInfo kShownRow = XoPropertyRow<&GetShown>(6);
constexpr XoPropertyInfo kCountRow = XoPropertyRow<&GetCount, &SetCount>(7, kCountType);
constexpr XoPropertyInfo kItemsRow = XoPropertyRow<&GetItems>(8);
constexpr XoPropertyInfo kItemsByCommasRow = XoPropertyRow<&GetItems>(9).byCommas();

static_assert(kSizeRow.type == kXoPropertyTypeUInt16);
static_assert(kNamesRow.type == kXoPropertyTypeStringListLines);
static_assert(kNumbersRow.type == kXoPropertyTypeIntegerListLines);
static_assert(kRealsRow.type == kXoPropertyTypeRealListLines);
static_assert(kDepthRow.type == kXoPropertyTypeOptionalUInt8);
static_assert(kShownRow.type == kXoPropertyTypeMixedBool);
static_assert(kCountRow.type == kXoPropertyTypeMixedCustom);
static_assert(kItemsRow.type == kXoPropertyTypeProperListLines);
static_assert(kItemsByCommasRow.type == kXoPropertyTypeProperListCommas);

class TypedPropertyAccessTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        g_seen = Seen{};
    }

    static XoExecValue Text(const char* text) {
        XoExecValue value;
        XoExecValueSetValue(value, MakeNativeString(text).take());
        return value;
    }
    static XoExecValue Integer(int32_t number) {
        XoExecValue value;
        value.type = kXoExecValueTypeInteger;
        value.payload.integer = number;
        return value;
    }
    static XoExecValue Number(int32_t number) {
        XoNumberRef handle = nullptr;
        EXPECT_TRUE(XoNumberCreateWithInteger(number, handle));
        XoExecValue value;
        XoExecValueSetValue(value, handle);
        return value;
    }
    // The empty value handle: what `empty` evaluates to.
    static XoExecValue Unset() {
        XoExecValue value;
        value.type = kXoExecValueTypeValue;
        value.payload.value = XoValueRetainAs(kXoEmptyString);
        return value;
    }

    // Sets through the row; answers the error lines ("" when none) and checks the answer.
    static std::string Set(const XoPropertyInfo& row, XoExecValue value) {
        XoExecContext context;
        bool done = XoPropertyInvokeSetter(context, row, XoPropertyTarget{}, value);
        std::string errors = ExecErrors();
        Xoexecerrors.clear();
        EXPECT_EQ(done, context.status == kXoExecStatusNormal) << errors;
        return done ? errors : "failed " + errors;
    }
    // The row's value as text.
    static std::string Get(const XoPropertyInfo& row) {
        XoExecContext context;
        XoExecValue value = XoExecValueMakeNull();
        if (!XoPropertyInvokeGetter(context, row, XoPropertyTarget{}, value)) return "error";
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
        XoAutoRef<XoString> text(value.payload.string);
        return Utf8(text.get());
    }
};

TEST_F(TypedPropertyAccessTest, RangesCheckTheNativeNumberOfEachKindOfValue) {
    // An integer -1 keeps its bits as an unsigned number, which is out of range.
    EXPECT_EQ(Set(kSizeRow, Integer(-1)), "failed 453,0,0,4294967295");
    EXPECT_EQ(g_seen.setter_calls, 0);
    // The number -1 converts to the unsigned 0.
    EXPECT_EQ(Set(kSizeRow, Number(-1)), "");
    EXPECT_EQ(g_seen.setter_calls, 1);
    EXPECT_EQ(g_seen.unsigned_value, 0u);
    EXPECT_EQ(Set(kSizeRow, Text("65535")), "");
    EXPECT_EQ(Get(kSizeRow), "65535");
    // Optional: empty unsets, 0 is a value, 256 is out of range.
    EXPECT_EQ(Set(kDepthRow, Unset()), "");
    EXPECT_FALSE(g_seen.has_optional);
    EXPECT_EQ(Get(kDepthRow), "");
    EXPECT_EQ(Set(kDepthRow, Integer(0)), "");
    EXPECT_TRUE(g_seen.has_optional);
    EXPECT_EQ(Get(kDepthRow), "0");
    EXPECT_EQ(Set(kDepthRow, Text("256")), "failed 453,0,0,256");
    EXPECT_EQ(Set(kDepthRow, Text("255")), "");
    EXPECT_EQ(g_seen.setter_calls, 5);
    EXPECT_EQ(g_seen.optional, 255);
}

TEST_F(TypedPropertyAccessTest, ListsKeepOrDropTheirLastEmptyPiece) {
    // Strings keep a trailing empty piece; numbers drop it.
    EXPECT_EQ(Set(kNamesRow, Text("a\nb\n")), "");
    EXPECT_EQ(g_seen.strings, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(Get(kNamesRow), "a\nb\n");
    EXPECT_EQ(Set(kNumbersRow, Text("1\n2\n")), "");
    EXPECT_EQ(g_seen.integers, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Set(kNumbersRow, Text("\n-3")), "");
    EXPECT_EQ(g_seen.integers, (std::vector<int32_t>{0, -3}));
    EXPECT_EQ(Get(kNumbersRow), "0\n-3");
    // The empty text gives no items; a piece that is not a whole integer fails the list.
    EXPECT_EQ(Set(kNumbersRow, Text("")), "");
    EXPECT_TRUE(g_seen.integers.empty());
    EXPECT_EQ(Get(kNumbersRow), "");
    EXPECT_EQ(Set(kNumbersRow, Text("1\n2x")), "failed 453,0,0,1");
    EXPECT_EQ(g_seen.setter_calls, 4);
    // Reals are written with six decimals; proper lists by their row's delimiter.
    EXPECT_EQ(Get(kRealsRow), "1.5\n-2");
    EXPECT_EQ(Get(kItemsRow), "a\nb c");
    EXPECT_EQ(Get(kItemsByCommasRow), "a,b c");
}

TEST_F(TypedPropertyAccessTest, MixedGettersAnswerMixedAndCustomStorageIsFreedOncePerValue) {
    EXPECT_EQ(Get(kShownRow), "true");
    g_seen.mixed = true;
    EXPECT_EQ(Get(kShownRow), "mixed");

    // A mixed custom value is neither formatted nor freed.
    EXPECT_EQ(Get(kCountRow), "mixed");
    EXPECT_EQ(g_seen.frees, 0);
    g_seen.mixed = false;
    EXPECT_EQ(Get(kCountRow), "#7");
    EXPECT_EQ(g_seen.frees, 1);
    // Set: parsed, handed to the setter, then freed; a failed parse ends the set without a free.
    EXPECT_EQ(Set(kCountRow, Text("12")), "");
    EXPECT_EQ(g_seen.integers, (std::vector<int32_t>{12}));
    EXPECT_EQ(g_seen.frees, 2);
    EXPECT_EQ(Set(kCountRow, Text("twelve")), "failed ");
    EXPECT_EQ(g_seen.parses, 2);
    EXPECT_EQ(g_seen.frees, 2);
    EXPECT_EQ(g_seen.setter_calls, 1);
}

} // namespace
