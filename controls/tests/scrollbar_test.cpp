// The scrollbar class: the thumb's geometry in each style and look at known values, the small
// bar without a thumb, the record's scaled words and what reading does with them (the old
// files' insets included), the auto-repeat's schedule, and the reals-to-integers conversions
// the record relies on.
#include "controls/scrollbar.h"
#include "exec/interface_settings.h"
#include "foundation/values/real_conversion.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "platform/windows/io_handle.h"
#include "runtime/display.h"
#include "script/tests/script_test_support.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

// Adds nothing to its base: the class gives these tests their group name, and the base's SetUp and
// TearDown run around each of them.
class ScrollbarTest : public ScriptErrorsFixture {};

// One row of the geometry table. The position is handed to getThumbRect as an argument, so a row
// describes a thumb without moving the bar, and no range is set: the rows count on the default one
// of 0 to 65535.
struct ThumbCase {
    const char* what;
    XoRectangle rect;
    XoScrollbarStyle style;
    bool border;
    uint16_t look;
    // Proportional thumbs take their share of the track: 8192 of 65535 over 165 pixels is 20.6,
    // cut to 20. With this off the thumb size has no say in the length, and the same bar gets a
    // thumb 17 long.
    bool proportional;
    double thumb_size;
    // A plain bar is at its end when value plus thumb size reach 65535, hence 57343 with a thumb
    // of 8192. A scale's thumb marks a point instead, so its rows go up to 65535 itself.
    double value;
    XoRectangle expected;
};

TEST_F(ScrollbarTest, ThumbRectanglesAtKnownValues) {
    constexpr uint16_t kW95 = kXoLookAndFeelWindows95, kMotif = kXoLookAndFeelMotif,
                       kMac = kXoLookAndFeelMacintosh;
    // In the bordered upright bar the lower arrow begins at 2 + 196 - 16 = 182, and the thumbs at
    // the end of the track stop exactly there: 162 + 20, 165 + 17 and 174 + 8. The scale at half
    // its range starts at (200 - 11) / 2 = 94.5, cut to 94.
    const ThumbCase cases[] = {
        // A vertical bar 20 by 200 inset by its border of 2: arrows of 16, a track of 165 from 18.
        {"plain at start",
         {0, 0, 20, 200},
         kXoScrollbarStyleScrollbar,
         true,
         kW95,
         true,
         8192,
         0,
         {2, 18, 16, 20}},
        {"plain at end",
         {0, 0, 20, 200},
         kXoScrollbarStyleScrollbar,
         true,
         kW95,
         true,
         8192,
         57343,
         {2, 162, 16, 20}},
        {"fixed thumb",
         {0, 0, 20, 200},
         kXoScrollbarStyleScrollbar,
         true,
         kW95,
         false,
         8192,
         57343,
         {2, 165, 16, 17}},
        // A thumb of 1 is lengthened to 8 and moved back, never before the track.
        {"shortest thumb",
         {0, 0, 20, 200},
         kXoScrollbarStyleScrollbar,
         true,
         kW95,
         true,
         1,
         65534,
         {2, 174, 16, 8}},
        {"shortest at start",
         {0, 0, 20, 200},
         kXoScrollbarStyleScrollbar,
         true,
         kW95,
         true,
         1,
         0,
         {2, 18, 16, 8}},
        {"whole range",
         {0, 0, 20, 200},
         kXoScrollbarStyleScrollbar,
         true,
         kW95,
         true,
         65535,
         0,
         {2, 18, 16, 164}},
        {"horizontal, no border",
         {0, 0, 200, 20},
         kXoScrollbarStyleScrollbar,
         false,
         kW95,
         true,
         8192,
         0,
         {20, 0, 20, 20}},
        // Not longer than three breadths: no thumb.
        {"too short", {0, 0, 16, 40}, kXoScrollbarStyleScrollbar, false, kW95, true, 8192, 0, {0, 0, 16, 0}},
        {"horizontal scale",
         {0, 0, 200, 26},
         kXoScrollbarStyleScale,
         true,
         kW95,
         true,
         8192,
         32767.5,
         {94, 0, 11, 20}},
        {"low horizontal scale",
         {0, 0, 200, 13},
         kXoScrollbarStyleScale,
         true,
         kW95,
         true,
         8192,
         65535,
         {195, 0, 5, 7}},
        {"motif scale",
         {0, 0, 200, 30},
         kXoScrollbarStyleScale,
         true,
         kMotif,
         true,
         8192,
         65535,
         {168, 2, 30, 26}},
        {"mac scale",
         {0, 0, 200, 30},
         kXoScrollbarStyleScale,
         false,
         kMac,
         true,
         8192,
         65535,
         {181, 0, 15, 16}},
        {"vertical scale",
         {10, 10, 30, 100},
         kXoScrollbarStyleScale,
         true,
         kW95,
         true,
         8192,
         65535,
         {12, 78, 26, 30}},
    };
    // Look and thumb mode are globals shared with the other tests, so both are put back after the
    // loop. The loop uses only EXPECT checks, which do not return from the test; an ASSERT failing
    // inside it would skip the restoring lines.
    uint16_t saved_look = Xolookandfeel;
    bool saved_proportional = Xoproportionalthumbs;
    for (const ThumbCase& c : cases) {
        XoScrollbar bar;
        bar.setRectAndGeometry(c.rect);
        bar.setStyle(c.style);
        bar.setFlag(c.border, kXoObjectFlagShowBorder);
        bar.setThumbSize(c.thumb_size);
        // getThumbRect reads the two globals when it is called, so they may be set after the bar's
        // own properties but must be in place before the next call.
        Xolookandfeel = c.look;
        Xoproportionalthumbs = c.proportional;
        XoRectangle thumb = bar.getThumbRect(c.value);
        EXPECT_EQ(thumb.x, c.expected.x) << c.what;
        EXPECT_EQ(thumb.y, c.expected.y) << c.what;
        EXPECT_EQ(thumb.width, c.expected.width) << c.what;
        EXPECT_EQ(thumb.height, c.expected.height) << c.what;
    }
    Xolookandfeel = saved_look;
    Xoproportionalthumbs = saved_proportional;
}

TEST_F(ScrollbarTest, InactiveWhenTheThumbCoversTheRange) {
    XoScrollbar bar;
    bar.setRectAndGeometry({0, 0, 20, 200});
    EXPECT_FALSE(bar.isInactive());
    // The default range runs to 65535, so a thumb of that size leaves it nowhere to move.
    bar.setThumbSize(65535);
    EXPECT_TRUE(bar.isInactive());
    // The size is still 65535 here: a scale does not become inactive through its thumb size.
    bar.setStyle(kXoScrollbarStyleScale);
    EXPECT_FALSE(bar.isInactive());
    bar.setStyle(kXoScrollbarStyleScrollbar);
    // A small thumb takes away the first reason for being inactive, so the last check depends on
    // the disabled flag alone.
    bar.setThumbSize(10);
    bar.setFlag(true, kXoObjectFlagDisabled);
    EXPECT_TRUE(bar.isInactive());
}

// Both breadth and proportion count. At a breadth of 15, a length of 30 gives 19 and a length of
// 60 gives 24; a breadth of 9 gives 19 even at a length of 100, lying or upright. The row with
// zero width makes sure an empty rectangle still gets an answer.
TEST_F(ScrollbarTest, WidgetTypesFollowTheShape) {
    struct Case {
        XoRectangle rect;
        uint16_t widget;
    } cases[] = {{{0, 0, 15, 30}, 19}, {{0, 0, 15, 60}, 24},  {{0, 0, 9, 100}, 19},
                 {{0, 0, 100, 9}, 19}, {{0, 0, 100, 20}, 24}, {{0, 0, 0, 40}, 19}};
    for (const Case& c : cases) {
        XoScrollbar bar;
        bar.setRectAndGeometry(c.rect);
        EXPECT_EQ(bar.getWidgetType(), c.widget) << c.rect.width << "x" << c.rect.height;
    }
    // No rectangle is set, since for a progress bar the style settles the type.
    XoScrollbar progress;
    progress.setStyle(kXoScrollbarStyleProgress);
    EXPECT_EQ(progress.getWidgetType(), 44);
}

// The bytes begin with the record's kind byte, which load does not expect; callers that read the
// record back drop it first.
Bytes Record(XoScrollbar& bar, uint32_t version) {
    return Written([&](XoObjectOutputStream& stream) { return bar.save(stream, 0, false, version); });
}

// The four scaled words at an offset of the record.
std::vector<uint16_t> Words(const Bytes& record, size_t at) {
    // Words are stored high byte first, so 0x7F 0xFF reads as 32767. There is no bounds check:
    // eight bytes must follow the offset.
    std::vector<uint16_t> words;
    for (size_t i = 0; i < 4; i++)
        words.push_back(uint16_t(record[at + 2 * i] << 8 | record[at + 2 * i + 1]));
    return words;
}

// Each word is the value's share of the range times 65535, with the fraction cut off. In -50 to 50
// the position 0 is half way, 32767.5, stored as 32767; the thumb size 10 is a tenth, 6553.5,
// stored as 6553. The third word, 409, is what 0.625 gives, a sixteenth of the thumb size.
TEST_F(ScrollbarTest, RecordsScaleTheValuesToSixteenBits) {
    XoScrollbar bar;
    bar.setIdValue(1003);
    bar.setRectAndGeometry({0, 0, 20, 200});
    ASSERT_TRUE(bar.setRangeValue(false, MakeNativeString("-50").get()));
    ASSERT_TRUE(bar.setRangeValue(true, MakeNativeString("50").get()));
    bar.setThumbSize(10);
    bar.update(0, "scrollbarDrag");
    Bytes bytes = Record(bar, 7000);
    ASSERT_GT(bytes.size(), 20u);
    EXPECT_EQ(bytes.front(), kXoStackFileRecordScrollbar);
    // The custom range follows the words: "-50" and "50" (compact length then UTF-8), and the
    // three number-format words (no property sets follow).
    Bytes tail = B({0, 3}) + Text("-50") + B({0, 2}) + Text("50") + B({0, 0, 0, 0, 0, 0});
    // Counting back from the end avoids having to know the length of what comes before the words.
    // The tail is 5 + 4 + 6 = 15 bytes and the four words take 8, so they start 23 bytes from the
    // end.
    size_t words_at = bytes.size() - tail.size() - 8;
    EXPECT_EQ(Words(bytes, words_at), (std::vector<uint16_t>{32767, 6553, 409, 6553}));

    // Read back: the words are scaled by the range again.
    // The record is read up to the next record's kind byte.
    Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({0}));
    XoScrollbar back;
    ASSERT_EQ(back.load(*input, 7000), kXoIOStatusOk);
    EXPECT_EQ(back.getStartValue(), -50);
    EXPECT_EQ(back.getEndValue(), 50);
    // Cutting the fraction costs a little accuracy: 32767 comes back as about -0.0008 and 6553 as
    // about 9.9992, so exact equality would fail here.
    EXPECT_NEAR(back.getThumbPos(), 0, 0.001);
    EXPECT_NEAR(back.getThumbSize(), 10, 0.002);
    // Saving what was loaded has to give the same bytes; if the cut took another unit each time,
    // values would creep down with every load and save.
    EXPECT_EQ(Record(back, 7000), bytes);
}

// With start and end both 5 the span is zero and there is nothing to divide by, so the words are
// expected to be zero. The range itself is not lost, as its two texts still follow them.
TEST_F(ScrollbarTest, AnEmptyRangeSavesZeroWords) {
    XoScrollbar bar;
    ASSERT_TRUE(bar.setRangeValue(false, MakeNativeString("5").get()));
    ASSERT_TRUE(bar.setRangeValue(true, MakeNativeString("5").get()));
    Bytes bytes = Record(bar, 7000);
    Bytes tail = B({0, 1}) + Text("5") + B({0, 1}) + Text("5") + B({0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Words(bytes, bytes.size() - tail.size() - 8), (std::vector<uint16_t>{0, 0, 0, 0}));
}

TEST_F(ScrollbarTest, OldFilesInsetTraversableAndValueShowingBars) {
    struct Case {
        uint32_t version;
        bool traversal;
        bool show_value;
        // The rectangle after a record written at 2400 is read at the row's version. Traversal
        // takes 2 off each side (10 + 2 = 12, 200 - 4 = 196); showing the value takes 4 more (16
        // and 188). At 2400 nothing is taken off.
        XoRectangle expected;
    } cases[] = {
        {2000, true, false, {12, 12, 196, 16}},
        {2000, true, true, {16, 16, 188, 8}},
        {2000, false, false, {10, 10, 200, 20}},
        {2400, true, true, {10, 10, 200, 20}},
    };
    for (const Case& c : cases) {
        XoScrollbar bar;
        bar.setRectAndGeometry({10, 10, 200, 20});
        bar.setFlag(c.traversal, kXoObjectFlagTraversalOn);
        bar.setStyle(kXoScrollbarStyleScale);
        bar.setFlag(c.show_value, kXoScrollbarFlagShowValue);
        // Records of 2000 and 2400 differ only in the rectangle: one written at 2400 and read
        // as 2000 is what an old file holds, and reading takes the old insets off.
        Bytes bytes = Record(bar, 2400);
        Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({0}), false);
        XoScrollbar back;
        ASSERT_EQ(back.load(*input, c.version), kXoIOStatusOk) << c.version;
        // Written at its own version, the record holds the insets and reads back as it was.
        Bytes own = Record(bar, c.version);
        Input own_input(Bytes(own.begin() + 1, own.end()) + B({0}), false);
        XoScrollbar again;
        ASSERT_EQ(again.load(*own_input, c.version), kXoIOStatusOk) << c.version;
        // Saving at 2000 has to add exactly what loading at 2000 removes. With both flags on, the
        // stored x is 4 and the width 212, which the inset of 6 brings back to 10 and 200.
        EXPECT_EQ(again.getRect().x, 10) << c.version << c.traversal << c.show_value;
        EXPECT_EQ(again.getRect().width, 200) << c.version << c.traversal << c.show_value;
        EXPECT_EQ(again.getRect().height, 20) << c.version << c.traversal << c.show_value;
        XoRectangle rect = back.getRect();
        EXPECT_EQ(rect.x, c.expected.x) << c.version << c.traversal << c.show_value;
        EXPECT_EQ(rect.y, c.expected.y) << c.version << c.traversal << c.show_value;
        EXPECT_EQ(rect.width, c.expected.width) << c.version << c.traversal << c.show_value;
        EXPECT_EQ(rect.height, c.expected.height) << c.version << c.traversal << c.show_value;
    }
}

TEST_F(ScrollbarTest, ATruncatedRecordFailsWithoutTakingHalfTheValues) {
    XoScrollbar bar;
    bar.setThumbSize(100);
    Bytes bytes = Record(bar, 7000);
    // A cut of 1 leaves an empty input, as the kind byte is skipped; the longest cut lacks the
    // record's last two bytes. Every length between must be refused as well, so no field may treat
    // a missing byte as a default.
    for (size_t cut = 1; cut < bytes.size() - 1; cut++) {
        Input input(Bytes(bytes.begin() + 1, bytes.begin() + long(cut)));
        // A new bar for each cut keeps anything a failed load has set out of the next attempt.
        XoScrollbar back;
        EXPECT_NE(back.load(*input, 7000), kXoIOStatusOk) << cut;
    }
}

// The bar's pending repeat messages: their count and the time of the last.
size_t Pending(const XoDisplay& display, const XoScrollbar& bar, double& r_time) {
    // Only messages named internal2 with this bar as target count, so others in the display's list
    // do not disturb the result. With no match r_time keeps its old value; with several it holds
    // the time of the last in list order.
    size_t count = 0;
    for (const XoPendingMessage& message : display.getPendingMessages())
        if (message.target.get() == &bar && XoNameIsEqualToCaseless(message.name, XoNAME("internal2"))) {
            count++;
            r_time = message.time;
        }
    return count;
}

TEST_F(ScrollbarTest, ArrowsRepeatWhileTheButtonIsHeldAndPagesStopAtThePointer) {
    XoDisplay display;
    XoDisplay* saved_screen = Xoscreen;
    // The bar schedules its repeats on the global screen, so a display local to the test stands in
    // for it and its list can be inspected.
    Xoscreen = &display;
    uint32_t saved_buttons = Xobuttonstate;
    {
        // The inner scope destroys the bar while the display is alive and still installed as the
        // screen.
        XoScrollbar bar;
        bar.setRectAndGeometry({0, 0, 20, 200});
        Xobuttonstate = 1;
        // The increment arrow: one step at once, the next after the repeat delay.
        bar.setMousePosition(10, 195);
        ASSERT_TRUE(bar.handleMouseDown(1));
        EXPECT_EQ(Xoscrollbartrackmode, kXoScrollbarTrackLineInc);
        EXPECT_EQ(bar.getThumbPos(), 512);
        double first = 0, next = 0;
        EXPECT_EQ(Pending(display, bar, first), 1u);
        // Calling the handler directly replaces waiting for the display, so the test does not
        // depend on real time passing.
        bar.handleTimer(XoNAME("internal2"), nullptr);
        EXPECT_EQ(bar.getThumbPos(), 1024);
        // The display did not deliver the first message, so it was still queued when the handler
        // ran. A count of one shows that the handler replaces the pending repeat instead of adding
        // a second.
        EXPECT_EQ(Pending(display, bar, next), 1u);
        // The rate is shorter than the delay.
        EXPECT_LT(next, first);
        // The button went up: the repeat ends and the press with it.
        Xobuttonstate = 0;
        bar.handleTimer(XoNAME("internal2"), nullptr);
        EXPECT_EQ(bar.getThumbPos(), 1024);
        EXPECT_EQ(Xoscrollbartrackmode, kXoScrollbarTrackNone);
        EXPECT_FALSE(bar.hasState(kXoObjectStatePressed));
        EXPECT_EQ(Pending(display, bar, next), 0u);

        // A page area repeats until the thumb has passed the pointer.
        Xobuttonstate = 1;
        bar.setMousePosition(10, 100);
        // At position 1024 the thumb is still near the top of the track, so y 100 lies beyond it
        // and the press counts as a page step forward, not a drag.
        ASSERT_TRUE(bar.handleMouseDown(1));
        EXPECT_EQ(Xoscrollbartrackmode, kXoScrollbarTrackPageInc);
        int steps = 0;
        // The button stays down throughout, so only the thumb passing the pointer can end the
        // repeat. The limit of 20 turns a repeat that never ends into a failed check instead of a
        // hang.
        while (Xoscrollbartrackmode != kXoScrollbarTrackNone && steps < 20) {
            bar.handleTimer(XoNAME("internal2"), nullptr);
            steps++;
        }
        EXPECT_LT(steps, 20);
        EXPECT_GT(bar.getThumbRect(bar.getThumbPos()).y, 100);
        Xobuttonstate = 0;
        bar.handleMouseUp(1, false);
        // Takes the bar's messages off the display before the bar is destroyed, so none is left
        // with it as target.
        display.cancelMessages(&bar, nullptr);
    }
    Xobuttonstate = saved_buttons;
    Xoscreen = saved_screen;
}

// A plain C++ cast of a NaN or of a value outside the target's range is undefined, so each
// function fixes the result. Fractions are cut towards zero. The wrapped forms keep the low bits:
// 65536.5 becomes 65536 and then 0, and 40000 - 65536 = -25536. The saturated forms stop at the
// nearest limit, so -3 becomes 0 when unsigned. NaN gives 0 in all the forms tried with it.
TEST(RealConversion, NotANumberInfinitiesAndWrapping) {
    constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(XoRealToInt64(kNan), 0);
    EXPECT_EQ(XoRealToInt64(kInf), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(XoRealToInt64(-kInf), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(XoRealToInt64(-2.9), -2);
    // The largest 64-bit integer is about 9.22e18, so this finite value is already too large and
    // is held at the limit just as infinity is.
    EXPECT_EQ(XoRealToInt64(9.3e18), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(XoRealToUInt16Wrapped(65536.5), 0);
    EXPECT_EQ(XoRealToUInt16Wrapped(-1), 65535);
    EXPECT_EQ(XoRealToUInt16Wrapped(kNan), 0);
    EXPECT_EQ(XoRealToInt16Wrapped(40000), -25536);
    EXPECT_EQ(XoRealToUInt32Wrapped(4294967297.0), 1u);
    EXPECT_EQ(XoRealToIntegerSaturated<int16_t>(1e9), 32767);
    EXPECT_EQ(XoRealToIntegerSaturated<int16_t>(-1e9), -32768);
    EXPECT_EQ(XoRealToIntegerSaturated<uint16_t>(-3), 0);
    EXPECT_EQ(XoRealToIntegerSaturated<uint32_t>(kInf), 4294967295u);
    EXPECT_EQ(XoRealToIntegerSaturated<int32_t>(kNan), 0);
}

} // namespace
