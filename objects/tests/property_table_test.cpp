// Property tables: lookup by class then its parents, the forms a row serves, and the typed
// property access with each code's conversion and every error the object's property operations
// report. A test class with a table of its own stands for the later classes.
#include "foundation/values/proper_list.h"
#include "objects/custom_property_set.h"
#include "objects/property_table.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"

#include <string>

namespace {

constexpr XoPropertyEnumRow kInkRows[] = {{"srcCopy", 3, false}, {"blend", 7, false}, {"legacy", 9, true}};
constexpr XoPropertyEnumType kInkType = {"Test.Ink", 3, kInkRows};
constexpr XoPropertySetRow kStyleRows[] = {{"bold", 0}, {"italic", 2}, {"underline", 5}};
constexpr XoPropertySetType kStyleType = {"Test.Style", 3, kStyleRows};

// Ids of the test class's own properties (outside the base table's).
enum : uint32_t {
    kLevel = 5001,  // int16
    kSize = 5002,   // uint16
    kBounds = 5003, // rectangle as text
    kAnchor = 5004, // point as text
    kInk = 5005,    // enumeration
    kStyle = 5006,  // set
    kStops = 5007,  // integer list by commas
    kPath = 5008,   // point list by lines
    kHeight = 5009, // optional uint16
    kTint = 5010,   // plain and effective forms
    kWriteOnly = 5011,
};

class Gauge : public TestObject {
  public:
    explicit Gauge(XoObject* owner) : TestObject("gauge", kXoObjectTypeButton, 7, owner) {}
    const XoPropertyTable* getPropertyTable() const override;

    void GetName(XoExecContext&, XoStringRef& r_value) {
        XoStringCreateWithCString("gauge's own name", r_value);
    }
    void GetLevel(XoExecContext&, int16_t& r_value) { r_value = level; }
    void SetLevel(XoExecContext&, int16_t value) { level = value; }
    void GetSize(XoExecContext&, uint16_t& r_value) { r_value = size; }
    void SetSize(XoExecContext&, uint16_t value) { size = value; }
    void GetBounds(XoExecContext&, XoPropertyWideRect& r_value) { r_value = bounds; }
    void SetBounds(XoExecContext&, const XoPropertyWideRect& value) { bounds = value; }
    void GetAnchor(XoExecContext&, XoPropertyWidePoint& r_value) { r_value = anchor; }
    void SetAnchor(XoExecContext&, const XoPropertyWidePoint& value) { anchor = value; }
    void GetInk(XoExecContext&, int32_t& r_value) { r_value = ink; }
    void SetInk(XoExecContext&, int32_t value) { ink = value; }
    void GetStyle(XoExecContext&, uint32_t& r_value) { r_value = style; }
    void SetStyle(XoExecContext&, uint32_t value) { style = value; }
    void GetStops(XoExecContext&, XoPropertyList<int32_t>& r_value) {
        ASSERT_TRUE(XoPropertyListAllocate(stops_count, r_value));
        for (uint32_t i = 0; i < stops_count; i++)
            r_value.items[i] = stops[i];
    }
    void SetStops(XoExecContext&, const XoPropertyList<int32_t>& value) {
        stops_count = value.count < 4 ? value.count : 4;
        for (uint32_t i = 0; i < stops_count; i++)
            stops[i] = value.items[i];
    }
    void GetPath(XoExecContext&, XoPropertyList<XoPoint>& r_value) {
        ASSERT_TRUE(XoPropertyListAllocate(path_count, r_value));
        for (uint32_t i = 0; i < path_count; i++)
            r_value.items[i] = path[i];
    }
    void SetPath(XoExecContext&, const XoPropertyList<XoPoint>& value) {
        path_count = value.count < 4 ? value.count : 4;
        for (uint32_t i = 0; i < path_count; i++)
            path[i] = value.items[i];
    }
    void GetHeight(XoExecContext&, uint16_t*& x_value) {
        if (has_height)
            *x_value = height;
        else
            x_value = nullptr;
    }
    void SetHeight(XoExecContext&, const uint16_t* value) {
        has_height = value != nullptr;
        height = value != nullptr ? *value : 0;
    }
    void GetTint(XoExecContext&, uint32_t& r_value) { r_value = 1; }
    void GetEffectiveTint(XoExecContext&, uint32_t& r_value) { r_value = 2; }
    void SetWriteOnly(XoExecContext&, bool value) { flag = value; }

    int16_t level = 5;
    uint16_t size = 10;
    XoPropertyWideRect bounds = {10, 20, 30, 40};
    XoPropertyWidePoint anchor = {1, 2};
    int32_t ink = 3;
    uint32_t style = 0;
    int32_t stops[4] = {};
    uint32_t stops_count = 0;
    XoPoint path[4] = {};
    uint32_t path_count = 0;
    uint16_t height = 0;
    bool has_height = false;
    bool flag = false;
};

constexpr XoPropertyInfo kGaugeRows[] = {
    XoPropertyRow<&Gauge::GetName, nullptr>(kXoObjectNameName),
    XoPropertyRow<&Gauge::GetLevel, &Gauge::SetLevel>(kLevel),
    XoPropertyRow<&Gauge::GetSize, &Gauge::SetSize>(kSize),
    XoPropertyRow<&Gauge::GetBounds, &Gauge::SetBounds>(kBounds),
    XoPropertyRow<&Gauge::GetAnchor, &Gauge::SetAnchor>(kAnchor),
    XoPropertyRow<&Gauge::GetInk, &Gauge::SetInk>(kInk, kInkType),
    XoPropertyRow<&Gauge::GetStyle, &Gauge::SetStyle>(kStyle, kStyleType),
    XoPropertyRow<&Gauge::GetStops, &Gauge::SetStops>(kStops).byCommas(),
    XoPropertyRow<&Gauge::GetPath, &Gauge::SetPath>(kPath),
    XoPropertyRow<&Gauge::GetHeight, &Gauge::SetHeight>(kHeight),
    XoPropertyRow<&Gauge::GetTint, nullptr>(kTint).plainForm(),
    XoPropertyRow<&Gauge::GetEffectiveTint, nullptr>(kTint).effectiveForm(),
    XoPropertyRow<nullptr, &Gauge::SetWriteOnly>(kWriteOnly),
};
constexpr XoPropertyTable kGaugeTable = {&kXoObjectPropertyTable, 13, kGaugeRows};
static_assert(std::size(kGaugeRows) == 13);

const XoPropertyTable* Gauge::getPropertyTable() const {
    return &kGaugeTable;
}

// The accessors' C++ types give the codes.
static_assert(kGaugeRows[1].type == kXoPropertyTypeInt16);
static_assert(kGaugeRows[2].type == kXoPropertyTypeUInt16);
static_assert(kGaugeRows[3].type == kXoPropertyTypeRectangleText);
static_assert(kGaugeRows[4].type == kXoPropertyTypePointText);
static_assert(kGaugeRows[5].type == kXoPropertyTypeEnum);
static_assert(kGaugeRows[6].type == kXoPropertyTypeSet);
static_assert(kGaugeRows[7].type == kXoPropertyTypeIntegerListCommas);
static_assert(kGaugeRows[8].type == kXoPropertyTypePointListLines);
static_assert(kGaugeRows[9].type == kXoPropertyTypeOptionalUInt16);
static_assert(kGaugeRows[12].type == kXoPropertyTypeBool);

class PropertyTableTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        gauge = new Gauge(owner);
    }
    void TearDown() override {
        delete gauge;
        ObjectTreeFixture::TearDown();
    }

    // The property's value as text, or "error" when reading failed.
    std::string Get(uint32_t id, bool effective = false, XoNameRef key = nullptr) {
        XoExecContext context;
        XoExecValue value = XoExecValueMakeNull();
        if (!gauge->getProperty(context, 0, id, key, effective, value)) return "error";
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
        XoAutoRef<XoString> text(value.payload.string);
        return Utf8(text.get());
    }
    // Sets the property from text; answers the error lines it left ("" on success).
    std::string Set(uint32_t id, const char* text) {
        XoExecContext context;
        XoExecValue value;
        XoExecValueSetValue(value, MakeNativeString(text).take());
        value.type = kXoExecValueTypeValue;
        bool done = gauge->setProperty(context, 0, id, nullptr, false, value);
        std::string errors = ExecErrors();
        Xoexecerrors.clear();
        if (done != errors.empty()) return "mismatch: " + errors;
        return errors;
    }

    Gauge* gauge = nullptr;
};

TEST_F(PropertyTableTest, LookupTriesTheClassThenItsParents) {
    // A class row shadows the base row of the same id; ids the class lacks come from the base.
    const XoPropertyInfo* own = XoPropertyTableLookup(&kGaugeTable, kXoObjectNameName, false, false, 0);
    EXPECT_EQ(own, &kGaugeRows[0]);
    const XoPropertyInfo* base = XoPropertyTableLookup(&kGaugeTable, kXoObjectNameLongId, false, false, 0);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base, XoPropertyTableLookup(&kXoObjectPropertyTable, kXoObjectNameLongId, false, false, 0));
    EXPECT_EQ(Get(kXoObjectNameName), "gauge's own name");
    EXPECT_EQ(Get(kXoObjectNameShortName), "gauge id 7"); // unnamed: the abbreviated id
    EXPECT_EQ(Get(kXoObjectNameLongId), "gauge id 7 of card id 1002 of the templateControl");

    // A row without a plain/effective pair serves both requests; a pair splits them.
    EXPECT_EQ(XoPropertyTableLookup(&kGaugeTable, kLevel, true, false, 0), &kGaugeRows[1]);
    EXPECT_EQ(Get(kTint, false), "1");
    EXPECT_EQ(Get(kTint, true), "2");
    // The array form and the chunk modes are rows of their own.
    EXPECT_EQ(XoPropertyTableLookup(&kGaugeTable, kLevel, false, true, 0), nullptr);
    EXPECT_EQ(XoPropertyTableLookup(&kGaugeTable, kLevel, false, false, 1), nullptr);
    EXPECT_NE(XoPropertyTableLookup(&kGaugeTable, kXoPropertyIdCustomkeys, false, true, 0),
              XoPropertyTableLookup(&kGaugeTable, kXoPropertyIdCustomkeys, false, false, 0));
    // The mode table of this build is empty.
    EXPECT_EQ(gauge->getModePropertyTable()->count, 0u);
}

TEST_F(PropertyTableTest, EveryRefusalReportsItsCodeAndLeavesTheValue) {
    struct Case {
        uint32_t id;
        const char* text;
        const char* errors;
        const char* reads;
    };
    const Case cases[] = {
        // Ranges.
        {kLevel, "40000", "453,0,0,40000", "5"},
        {kLevel, "-32769", "453,0,0,-32769", "5"},
        {kLevel, "32767", "", "32767"},
        {kSize, "65536", "453,0,0,65536", "10"},
        // Text forms.
        {kBounds, "1,2", "854,0,0,1,2", "10,20,40,60"},
        {kBounds, "1,2,11,22", "", "1,2,11,22"},
        {kAnchor, "x", "853,0,0,x", "1,2"},
        {kAnchor, "3,4", "", "3,4"},
        {kInk, "purple", "855,0,0,purple", "srcCopy"},
        {kInk, "legacy", "855,0,0,legacy", "srcCopy"},
        {kInk, "BLEND", "", "blend"},
        {kStops, "1,x", "453,0,0,1,x", ""},
        {kStops, "4,,6,", "", "4,0,6"},
        {kPath, "1,2\nx", "849,0,0,1,2", ""}, // the hint keeps the first line
        {kPath, "1,2\n\n3,4", "", "1,2\n\n3,4"},
        // No row, or a row without the accessor asked for.
        {9999, "1", "361,0,0", "error"},
        {kXoObjectNameLongId, "1", "361,0,0", "gauge id 7 of card id 1002 of the templateControl"},
        {kWriteOnly, "true", "", "error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " = " + c.text);
        EXPECT_EQ(Set(c.id, c.text), c.errors);
        EXPECT_EQ(Get(c.id), c.reads);
        if (std::string(c.reads) == "error") {
            EXPECT_EQ(ExecErrors(), "348,0,0");
        }
        Xoexecerrors.clear();
    }
    EXPECT_TRUE(gauge->flag);
}

TEST_F(PropertyTableTest, SetsOptionalValuesAndEnumerationsConvertByTheirRows) {
    // Names of set bits in row order; unknown names and names in other case are ignored.
    EXPECT_EQ(Set(kStyle, "underline,Bold,bold,shadow"), "");
    EXPECT_EQ(gauge->style, (1u << 0) | (1u << 5));
    EXPECT_EQ(Get(kStyle), "bold,underline");
    // An output-only name is given on get.
    gauge->ink = 9;
    EXPECT_EQ(Get(kInk), "legacy");
    // An optional value: empty unsets it, 0 is a value.
    EXPECT_EQ(Get(kHeight), "");
    EXPECT_EQ(Set(kHeight, "0"), "");
    EXPECT_TRUE(gauge->has_height);
    EXPECT_EQ(Get(kHeight), "0");
    EXPECT_EQ(Set(kHeight, ""), "");
    EXPECT_FALSE(gauge->has_height);
}

TEST_F(PropertyTableTest, CustomPropertiesReadEmptyFromAMissingSetAndStoreWithoutAHandler) {
    XoExecContext context;
    XoAutoRef<XoValueHeader> value;
    ASSERT_TRUE(gauge->getCustomProperty(context, XoNAME("nowhere"), XoNAME("cFoo"), nullptr, value.out()));
    EXPECT_EQ(Utf8(reinterpret_cast<XoStringRef>(value.get())), "");
    ASSERT_TRUE(gauge->setCustomProperty(context, kXoEmptyName, XoNAME("cFoo"), nullptr,
                                         MakeNativeString("one").get()));
    ASSERT_TRUE(gauge->setCustomProperty(context, XoNAME("extra"), XoNAME("cFoo"), nullptr,
                                         MakeNativeString("two").get()));
    // The default set is current; the new set went second.
    EXPECT_TRUE(XoNameIsEmpty(gauge->getCurrentPropertySetName()));
    ASSERT_TRUE(gauge->getCustomProperty(context, kXoEmptyName, XoNAME("CFOO"), nullptr, value.out()));
    EXPECT_EQ(Utf8(reinterpret_cast<XoStringRef>(value.get())), "one");
    EXPECT_EQ(Get(kXoPropertyIdCustompropertysets), "extra");
    // An index path inside a custom property is not served.
    XoAutoRef<XoProperList> path;
    ASSERT_TRUE(XoProperListCreateMutable(path.out()));
    EXPECT_FALSE(gauge->getCustomProperty(context, kXoEmptyName, XoNAME("cFoo"), path.get(), value.out()));
}

TEST_F(PropertyTableTest, NoTableServesOneFormTwice) {
    // Two rows for the same property, form and mode would leave the second unreachable.
    for (const XoPropertyTable* table : {&kXoObjectPropertyTable, &kGaugeTable}) {
        for (uint32_t i = 0; i < table->count; i++) {
            const XoPropertyInfo& row = table->rows[i];
            EXPECT_EQ(XoPropertyTableLookup(table, row.property, row.effective, row.isArray, row.mode), &row)
                << "row " << i << " of property " << row.property;
        }
    }
}

} // namespace
