// The interface value types through their parse, format and free routines: named colours,
// backdrops and stack-file versions with their errors (415, 632); named-colour equality and
// copies; the enumerations; tab stops as positions and as widths.
#include "exec/interface_value_types.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>

namespace {

using InterfaceValueTypesTest = ScriptErrorsFixture;

// Returns an owning reference, so Text(text).get() in a call lends a string that lives until that
// call's full expression ends. A record that keeps the string must hold its own reference.
XoAutoRef<XoString> Text(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithCString(text, string.out()));
    return string;
}

// Parses the text with the type and formats the record again; "error <codes>" on failure.
template <typename Record>
std::string RoundTrip(const XoPropertyCustomType& type, const char* text, Record* r_record = nullptr) {
    // Emptied first, so that the codes returned on failure come from this parse alone and not from
    // an earlier row of a table.
    EXPECT_TRUE(Xoexecerrors.clear());
    XoExecContext context;
    Record record{};
    // A failed parse returns before format and free, and before r_record is written, so the
    // caller's record keeps whatever it held.
    if (!type.parse(context, Text(text).get(), &record)) {
        EXPECT_EQ(context.status, kXoExecStatusError);
        return "error " + ErrorCodes(Xoexecerrors);
    }
    XoAutoRef<XoString> formatted;
    EXPECT_TRUE(type.format(context, &record, formatted.out()));
    std::string out = XoStringGetCString(formatted.get());
    // Ownership is settled here. With r_record the record is copied out as it stands and the
    // caller must free it; without it the record is freed at once. Doing both would leave the
    // caller with a released name.
    if (r_record != nullptr)
        *r_record = record;
    else
        type.free(context, &record);
    return out;
}

TEST_F(InterfaceValueTypesTest, NamedColorTextForms) {
    // The name is given back as it was typed, but a numeric form comes back as components: "7"
    // returns as "255,204,255". For "300,1,2" the first component is 300 * 257 = 77100, which
    // wraps to 11564 in 16 bits, and the high byte of that is 45.
    const struct {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"", ""},
        {"Red", "Red"},
        {"alice blue", "alice blue"},
        {"#FF0000", "#FF0000"},
        {"255,0,0", "255,0,0"},
        {"300,1,2", "45,1,2"}, // 300 times 257 kept in 16 bits
        {"7", "255,204,255"},
        {"nosuchcolour", "error 415"},
        {"1,2", "error 415"},
        {"#12345", "error 415"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoundTrip<XoInterfaceNamedColor>(kXoInterfaceNamedColorType, c.text), c.formatted);
    }
    XoInterfaceNamedColor record{};
    // Passing the record keeps the parsed colour for inspection: the single hex digit f must widen
    // to the full 65535, not to 15 or 255. The ASSERT stops the test before a record that was
    // never filled is read.
    ASSERT_EQ(RoundTrip(kXoInterfaceNamedColorType, "#f00", &record), "#f00");
    EXPECT_EQ(record.colour.red, 65535);
    EXPECT_EQ(record.colour.green, 0);
    XoExecContext context;
    kXoInterfaceNamedColorType.free(context, &record);
    // Free must also clear the pointer, so the record does not go on naming a string it has given
    // up.
    EXPECT_EQ(record.name, nullptr);
}

TEST_F(InterfaceValueTypesTest, BackdropTextForms) {
    // Small pattern numbers are stored with an offset of 136 and formatted without it: 12 is held
    // as 148 and 164 as 300, while 1001 is held unchanged. "0" is no pattern at all but another
    // spelling of none.
    const struct {
        const char* text;
        const char* formatted;
        uint32_t kind;
        uint32_t pattern;
    } cases[] = {
        {"", "none", kXoBackdropNone, 0},        {"None", "none", kXoBackdropNone, 0},
        {"0", "none", kXoBackdropNone, 0},       {"12", "12", kXoBackdropPattern, 148},
        {"164", "164", kXoBackdropPattern, 300}, {"1001", "1001", kXoBackdropPattern, 1001},
        {"red", "red", kXoBackdropColour, 0},    {"255,0,0", "255,0,0", kXoBackdropColour, 0},
        {"nosuchcolour", "error 415", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XoInterfaceBackdrop record{};
        std::string formatted = RoundTrip(kXoInterfaceBackdropType, c.text, &record);
        EXPECT_EQ(formatted, c.formatted);
        // After an error RoundTrip has not written the record, so there is nothing to compare or
        // free, and the zeros in that row are only fillers.
        if (formatted.rfind("error", 0) == 0) continue;
        EXPECT_EQ(record.kind, c.kind);
        EXPECT_EQ(record.pattern, c.pattern);
        XoExecContext context;
        // RoundTrip handed the record over unfreed, so each row that parsed gives it back here.
        kXoInterfaceBackdropType.free(context, &record);
    }
}

TEST_F(InterfaceValueTypesTest, StackFileVersionTextForms) {
    // The version packs its parts as thousands, hundreds and tens: "2.4.1" is 2000 + 400 + 10 =
    // 2410. The rows mark both ends of the accepted range, with 2.4 and 8.1 taken and 2.3 and 8.2
    // refused. A major number alone, as in "7", is refused too.
    const struct {
        const char* text;
        const char* formatted;
        uint32_t version;
    } cases[] = {
        {"7.0", "7.0", 7000},    {"5.5", "5.5", 5500},    {"2.4.1", "2.4.1", 2410}, {"8.1", "8.1", 8100},
        {"2.4", "2.4", 2400},    {"8.2", "error 632", 0}, {"2.3", "error 632", 0},  {"7", "error 632", 0},
        {"x.y", "error 632", 0}, {"", "error 632", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XoInterfaceStackFileVersion record{};
        EXPECT_EQ(RoundTrip(kXoInterfaceStackFileVersionType, c.text, &record), c.formatted);
        // Holds for the error rows as well: the record starts zeroed and a failed parse does not
        // reach it, so the version stays 0.
        EXPECT_EQ(record.version, c.version);
    }
}

TEST_F(InterfaceValueTypesTest, NamedColorEqualityAndCopies) {
    XoAutoRef<XoString> red = Text("Red");
    XoAutoRef<XoString> lower = Text("red");
    XoAutoRef<XoString> blue = Text("blue");
    // These records borrow their names. The three XoAutoRefs above own the strings, so none of the
    // six is freed through its type.
    XoInterfaceNamedColor named{red.get(), {65535, 0, 0}};
    XoInterfaceNamedColor renamed{lower.get(), {1, 2, 3}};
    XoInterfaceNamedColor other{blue.get(), {65535, 0, 0}};
    XoInterfaceNamedColor plain{nullptr, {65535, 0, 0}};
    XoInterfaceNamedColor same{nullptr, {65535, 0, 0}};
    XoInterfaceNamedColor darker{nullptr, {65534, 0, 0}};
    EXPECT_TRUE(XoInterfaceNamedColorIsEqual(named, renamed)); // names decide, caselessly
    EXPECT_FALSE(XoInterfaceNamedColorIsEqual(named, other));
    EXPECT_FALSE(XoInterfaceNamedColorIsEqual(named, plain)); // one named, one not
    EXPECT_TRUE(XoInterfaceNamedColorIsEqual(plain, same));
    // Without names the components are compared exactly: 65534 against 65535 is already a
    // different colour.
    EXPECT_FALSE(XoInterfaceNamedColorIsEqual(plain, darker));

    // Assign swaps the held name for a new reference on the record's.
    XoColor colour{0, 0, 0};
    // Gives name a reference of its own for Assign to release. Without the retain, Assign would
    // drop the one that blue still counts on.
    XoStringRef name = XoValueRetainAs(blue.get());
    // Counted after the retain, so the drop by one below is exactly the reference that name held.
    uint32_t blue_references = XoValueGetRetainCount(blue.get());
    XoInterfaceNamedColorAssign(named, colour, name);
    EXPECT_EQ(name, red.get());
    EXPECT_EQ(colour.red, 65535);
    EXPECT_EQ(XoValueGetRetainCount(blue.get()), blue_references - 1);
    // Copying from a nameless record releases the red reference and leaves null, so name needs no
    // release at the end of the test.
    XoInterfaceNamedColorAssign(plain, colour, name);
    EXPECT_EQ(name, nullptr);

    // Read only after the assignment above has let go of red; taken earlier, the count would
    // include that reference and the last check would be off by one.
    uint32_t red_references = XoValueGetRetainCount(red.get());
    XoInterfaceNamedColor made = XoInterfaceNamedColorMake({1, 2, 3}, red.get());
    EXPECT_EQ(XoValueGetRetainCount(red.get()), red_references + 1);
    XoExecContext context;
    kXoInterfaceNamedColorType.free(context, &made);
    EXPECT_EQ(XoValueGetRetainCount(red.get()), red_references);
}

TEST_F(InterfaceValueTypesTest, Enumerations) {
    // The values are not row indexes: the look and feel rows start at 1, and paint compression
    // starts at 7 and ends at 6. Reordering rows or numbering them by position would break these
    // pairs.
    const struct {
        const XoPropertyEnumType& type;
        const char* name;
        uint32_t count;
        const char* first;
        int32_t first_value;
    } cases[] = {
        {kXoInterfaceLookAndFeelType, "Interface.LookAndFeel", 4, "Appearance Manager", 1},
        {kXoInterfacePaintCompressionType, "Interface.PaintCompression", 4, "png", 7},
        {kXoInterfaceProcessTypeType, "Interface.ProcessType", 2, "background", 0},
        {kXoInterfaceSelectionModeType, "Interface.SelectionMode", 2, "surround", 0},
        {kXoInterfaceSystemAppearanceType, "Interface.SystemAppearance", 2, "light", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.type.name, c.name);
        // An ASSERT, because the rows are indexed afterwards: rows[3] below is reached only if
        // those two types have four rows.
        ASSERT_EQ(c.type.count, c.count);
        EXPECT_STREQ(c.type.rows[0].name, c.first);
        EXPECT_EQ(c.type.rows[0].value, c.first_value);
    }
    EXPECT_STREQ(kXoInterfaceLookAndFeelType.rows[3].name, "Windows 95");
    EXPECT_EQ(kXoInterfaceLookAndFeelType.rows[3].value, 5);
    EXPECT_EQ(kXoInterfacePaintCompressionType.rows[3].value, 6);
}

TEST_F(InterfaceValueTypesTest, TabStops) {
    XoExecContext context;
    // As positions, 5 lies before the previous stop at 10, so it counts as a distance from it: 10,
    // 10 + 5 = 15, then 30 as given. As widths each value adds to the last stop: 10, 15, 45.
    const uint32_t values[] = {10, 5, 30};
    std::vector<uint16_t> stops;
    ASSERT_TRUE(XoInterfaceConvertTabStops(context, values, false, stops));
    EXPECT_EQ(stops, (std::vector<uint16_t>{10, 15, 30}));
    // Reuses the filled vector: three stops afterwards, not six, show that a conversion replaces
    // the old content.
    ASSERT_TRUE(XoInterfaceConvertTabStops(context, values, true, stops));
    EXPECT_EQ(stops, (std::vector<uint16_t>{10, 15, 45}));

    // 65536 is one more than a uint16_t stop can hold. The 10 before it is valid, yet the vector
    // must keep its old content, so no partial result is written.
    const uint32_t too_large[] = {10, 65536};
    std::vector<uint16_t> untouched = {1};
    EXPECT_FALSE(XoInterfaceConvertTabStops(context, too_large, false, untouched));
    EXPECT_EQ(untouched, (std::vector<uint16_t>{1}));
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "453");
}

} // namespace
