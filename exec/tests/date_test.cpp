// Dates and times: the picture formatter and parser, reading values in every form, and the
// convert operation's output and "the result". The tests run with the time zone fixed to
// universal time, so that local and universal fields agree.
#include "exec/date_time.h"
#include "exec/library_datetime.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// Puts a question mark for each code unit outside ASCII, so an unexpected character shows up as a
// mismatch against the plain char strings of the tables.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// Copies unit by unit without decoding, so it suits ASCII input; a multi-byte character would
// become several wrong code units.
std::u16string Widen(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// Writes six fields without padding and leaves out the record's seventh, the offset from universal
// time: kFriday gives "2021,3,5,13,5,9".
std::string Items(const XoDateTime& d) {
    std::string out;
    for (int32_t v : {d.year, d.month, d.day, d.hour, d.minute, d.second}) {
        // A number's text is never empty, so an empty string here means that the first field is
        // still to come and needs no comma before it.
        if (!out.empty()) out += ',';
        out += std::to_string(v);
    }
    return out;
}

// The framework builds a new object for each test, so a test may change settings without affecting
// the next. The saved zone is static because the suite's set-up and tear-down run without an
// object.
class DateTest : public ScriptErrorsFixture {
  protected:
    static void SetUpTestSuite() {
        const char* zone = std::getenv("TZ");
        // The text is copied at once, since the setenv below may overwrite what getenv pointed to.
        // The optional keeps an unset variable apart from one set to an empty text, so that the
        // tear-down can restore either.
        s_saved_zone = zone != nullptr ? std::optional<std::string>(zone) : std::nullopt;
        setenv("TZ", "UTC", 1);
        // Makes the C library read the variable again; the tear-down repeats it after restoring
        // the old zone.
        tzset();
    }
    static void TearDownTestSuite() {
        if (s_saved_zone)
            setenv("TZ", s_saved_zone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    // The value read with no from form and written as date items ("fails" when it is no date).
    std::string Read(const std::string& text, uint32_t from = 0, uint32_t from_second = 0) {
        XoDateTime universal;
        // The null stands where a number of seconds may be given, so the date has to come from the
        // text. With both forms zero the parser finds the form by itself.
        if (!XoDateParse(settings, Widen(text), nullptr, from, from_second, universal)) return "fails";
        return Items(universal);
    }

    XoDateSettings settings;
    static std::optional<std::string> s_saved_zone;
};

std::optional<std::string> DateTest::s_saved_zone;

// The last field is the offset from universal time in minutes: -300 is five hours behind and
// prints as -0500.
const XoDateTime kFriday{2021, 3, 5, 13, 5, 9, -300};

TEST_F(DateTest, FormatsEveryPictureLetter) {
    struct Case {
        const char16_t* picture;
        XoDateTime record;
        const char* expected;
    };
    const Case cases[] = {
        {u"^%#m/%#d/%y", kFriday, "3/5/21"},
        {u"%A, %B %#d, %#Y", kFriday, "Friday, March 5, 2021"},
        {u"%a, %b %#d, %#Y", kFriday, "Fri, Mar 5, 2021"},
        {u"!%#I:%M %p", kFriday, "1:05 PM"},
        {u"!%H:%M", kFriday, "13:05"},
        {u"!%a, %#d %b %Y %H:%M:%S %z", kFriday, "Fri, 5 Mar 2021 13:05:09 -0500"},
        {u"%d.%m.%Y %I %J %w %%", XoDateTime{987, 1, 4, 0, 0, 0, 0}, "04.01.0987 12 00 5 %"},
        {u"%#I%p %J", XoDateTime{2020, 1, 1, 12, 0, 0, 0}, "12PM 00"},
        {u"%z", XoDateTime{2020, 1, 1, 0, 0, 0, 330}, "+0530"},
        {u"%z", XoDateTime{2020, 1, 1, 0, 0, 0, -570}, "-0930"},
        {u"%y%Q|", XoDateTime{2005, 1, 1, 0, 0, 0, 0}, "05|"}, // an unknown letter writes nothing
        {u"!%#Y,%#m,%#d,%#H,%#M,%#S,%#w", XoDateTime{2024, 2, 29, 23, 59, 58, 0}, "2024,2,29,23,59,58,5"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(XoDateFormat(XoDateEnglishNames(), c.picture, c.record)), c.expected)
            << Narrow(c.picture);
}

// The position tells how far the parser got, and text after the picture is no failure at this
// level. In "  13:05 x" two spaces and five characters are read, so the position is 7 and " x" is
// left for the caller. Fields the text doesn't give stay zero.
TEST_F(DateTest, PictureParserReadsOrRejects) {
    struct Case {
        const char16_t* picture;
        bool lenient;
        const char* text;
        const char* expected; // items, then the characters read; or "fails"
    };
    const Case cases[] = {
        {u"^%#m/%#d/%y", true, "3/5/21", "2021,3,5,0,0,0 6"},
        {u"^%#m/%#d/%y", true, "3/5", "0,3,5,0,0,0 3"}, // the year may be left out
        {u"^%#m/%#d/%y", false, "3/5", "fails"},
        {u"^%#m/%#d/%y", true, "3-5-21", "fails"}, // literals stay strict
        {u"%A, %B %#d, %#Y", true, "friday, MARCH 5, 2021", "2021,3,5,0,0,0 21"},
        {u"%A, %B %#d, %#Y", true, "Fri, Mar 5, 2021", "2021,3,5,0,0,0 16"},
        {u"%A, %B %#d, %#Y", true, "March 5, 2021", "2021,3,5,0,0,0 13"}, // weekday skipped
        {u"%A, %B %#d, %#Y", false, "March 5, 2021", "fails"},
        {u"%A, %B %#d, %#Y", true, "Friday, Smarch 5, 2021", "fails"}, // a month must be read
        {u"!%#I:%M %p", true, "1:05 pm", "0,0,0,13,5,0 7"},
        {u"!%#I:%M %p", true, "12:30 AM", "0,0,0,0,30,0 8"},
        {u"!%#I:%M %p", true, "12:30 PM", "0,0,0,12,30,0 8"},
        {u"!%#I:%M %p", true, "1:05", "fails"}, // a marker is required
        {u"!%H:%M", true, "  13:05 x", "0,0,0,13,5,0 7"},
        {u"!%H", true, "13", "fails"},          // an hour without minutes
        {u"!%#m/%#Y", true, "3/2021", "fails"}, // a month without a day
        {u"!%#S", true, "7", "fails"},          // seconds without minutes
        {u"!%#d %B", true, "5 +", "fails"},
        {u"!%#d", true, "x", "fails"},
    };
    for (const Case& c : cases) {
        XoDateTime record;
        uint32_t found = 0;
        size_t position = 0;
        // Stays in place when the parser refuses the text, so that rejections and readings compare
        // through the same string.
        std::string got = "fails";
        // With 35 as the second argument the two-digit year 21 reads as 2021.
        if (XoDateParsePicture(XoDateEnglishNames(), 35, c.lenient, c.picture, Widen(c.text), position,
                               record, found))
            got = Items(record) + " " + std::to_string(position);
        EXPECT_EQ(got, c.expected) << Narrow(c.picture) << " on " << c.text;
    }
}

TEST_F(DateTest, FailedParseLeavesRecordAndPositionAlone) {
    // Distinct values that the text can't produce, so that a partial write would show.
    XoDateTime record{1, 2, 3, 4, 5, 6, 7};
    uint32_t found = 0;
    size_t position = 0;
    // The hour and minute of "10:20" fit the picture and the parse fails at the missing seconds,
    // even though it is lenient. Fields already read by then must not reach the caller's record.
    EXPECT_FALSE(
        XoDateParsePicture(XoDateEnglishNames(), 35, true, u"!%H:%M:%S", u"10:20", position, record, found));
    EXPECT_EQ(Items(record), "1,2,3,4,5,6");
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(found, 0u);
}

// A two-digit year below the cutoff belongs to the 2000s, and one at or above it to the 1900s:
// with 35, 34 is 2034 and 35 is 1935. A cutoff of 0 therefore sends 00 to 1900, and a cutoff of
// 100 sends 99 to 2099.
TEST_F(DateTest, TwoDigitYearsFollowTheCenturyCutoff) {
    struct Case {
        int32_t cutoff;
        const char* text;
        int32_t year;
    };
    const Case cases[] = {
        {35, "1/2/34", 2034}, {35, "1/2/35", 1935},  {35, "1/2/00", 2000}, {35, "1/2/99", 1999},
        {0, "1/2/00", 1900},  {100, "1/2/99", 2099}, {35, "1/2/034", 34}, // three digits: the year as written
    };
    for (const Case& c : cases) {
        settings.century_cutoff = c.cutoff;
        XoDateTime universal;
        ASSERT_TRUE(XoDateParse(settings, Widen(c.text), nullptr, 0, 0, universal)) << c.text;
        EXPECT_EQ(universal.year, c.year) << c.text << " cutoff " << c.cutoff;
    }
}

// The records come out in universal time, so an offset in the text is taken away: 13:05:09 -0500
// becomes 18:05:09, and 23:30 -0130 becomes 01:00 on the next day. Date items may lie out of range
// and carry over, so month 13 of 2020 is January 2021 and second -1 is the last second of the day
// before.
TEST_F(DateTest, ReadsEveryForm) {
    struct Case {
        const char* text;
        uint32_t from;
        uint32_t from_second;
        const char* expected;
    };
    const Case cases[] = {
        {"1/2/2024", 0, 0, "2024,1,2,0,0,0"},
        {"1/2/2024 1:05 PM", 0, 0, "2024,1,2,13,5,0"},
        {"13:05:09 1/2/2024", 0, 0, "2024,1,2,13,5,9"},
        {"Tuesday, January 2, 2024 13:05:09", 0, 0, "2024,1,2,13,5,9"},
        {"Jan 2, 2024", 0, 0, "2024,1,2,0,0,0"},
        {"2021,2,29,0,0,0,1", 0, 0, "2021,3,1,0,0,0"}, // date items are normalised
        {"2020,13,1,0,0,0,1", 0, 0, "2021,1,1,0,0,0"},
        {"2021,3,1,0,0,-1,1", 0, 0, "2021,2,28,23,59,59"},
        {"Fri, 5 Mar 2021 13:05:09 -0500", 0, 0, "2021,3,5,18,5,9"},
        {"Fri, 5 Mar 2021 23:30:00 -0130", 0, 0, "2021,3,6,1,0,0"},
        {"1/2/2024", kXoDateFormDate + kXoDateFormShort, 0, "2024,1,2,0,0,0"},
        {"1/2/2024 1:05 PM", kXoDateFormDate + 1, kXoDateFormTime + 1, "2024,1,2,13,5,0"},
        {"January 2, 2024", kXoDateFormDate + kXoDateFormLong, 0, "2024,1,2,0,0,0"},
        {"2024,1,2,3,4,5,6 and more", kXoDateFormItems, 0, "2024,1,2,3,4,5"},
        {"Fri, 5 Mar 2021 13:05:09 +0000", kXoDateFormInternet, 0, "2021,3,5,13,5,9"},
        {"Fri, 5 Mar 2021 13:05:09 +0000", kXoDateFormInternetDate + kXoDateFormEnglish, 0,
         "2021,3,5,13,5,9"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.text, c.from, c.from_second), c.expected) << c.text;
}

// Unlike date items, a date written with slashes must exist, so 2/29/2021 is refused and not moved
// to 1 March. A given form is binding too: the short date "1/2/2024" can't be read as a long one.
TEST_F(DateTest, RejectsWhatIsNoDate) {
    const struct {
        const char* text;
        uint32_t from;
    } cases[] = {
        {"", 0},
        {"2/29/2021", 0}, // no such day
        {"2/30/2024", 0},
        {"13/1/2024", 0},
        {"1/2/2024 25:00", 0},
        {"1/2/2024 10:60", 0},
        {"2021,2,29,0,0,0", 0}, // six items are no date items
        {"1/2/2024 junk", 0},
        {"junk", 0},
        {"Fri, 5 Mar 2021 25:05:09 +0000", 0},
        {"1/2/2024 13:05", kXoDateFormDate + 1}, // text left over after the form
        {"1/2/2024", kXoDateFormDate + kXoDateFormLong},
        {"13:05", kXoDateFormSeconds},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Read(c.text, c.from), "fails") << c.text;
}

// The last second accepted is 32535244799, which is 07:59:59 on 1 January 3001; one more is
// refused, as is anything below zero. 86399.6 rounds up to 86400 and so lands on the second day.
TEST_F(DateTest, SecondsMustLieInTheSupportedRange) {
    const struct {
        double number;
        const char* expected;
    } cases[] = {
        {0, "1970,1,1,0,0,0"},       {32535244799.0, "3001,1,1,7,59,59"},
        {86399.6, "1970,1,2,0,0,0"}, // rounded to the nearest second
        {32535244800.0, "fails"},    {-1, "fails"},
    };
    for (const auto& c : cases) {
        XoDateTime universal;
        // The text "x" is no date, so a reading can have come from the number alone.
        std::string got =
            XoDateParse(settings, u"x", &c.number, 0, 0, universal) ? Items(universal) : "fails";
        EXPECT_EQ(got, c.expected) << c.number;
    }
}

// The text gives an hour and a minute. The day is filled in from the current local date, but the
// seconds become zero and aren't taken from the clock. With the zone set to universal time,
// today's local fields can be compared directly with the universal result.
TEST_F(DateTest, MissingFieldsComeFromToday) {
    XoDateTime today;
    ASSERT_TRUE(XoDateCurrentLocal(today));
    XoDateTime universal;
    ASSERT_TRUE(XoDateParse(settings, u"13:05", nullptr, 0, 0, universal));
    EXPECT_EQ(universal.year, today.year);
    EXPECT_EQ(universal.month, today.month);
    EXPECT_EQ(universal.day, today.day);
    EXPECT_EQ(universal.hour, 13);
    EXPECT_EQ(universal.second, 0);
}

TEST_F(DateTest, TodayReadsTheEngineClock) {
    // 2001-09-09 01:46:40 universal time, whatever the machine's clock says.
    XoSystemSetTestClock([] { return 1000000000.5; });
    XoDateTime today;
    bool read = XoDateCurrentLocal(today);
    // The real clock comes back before the first assertion that can leave the test, or later tests
    // would run on the fixed time.
    XoSystemSetTestClock(nullptr);
    ASSERT_TRUE(read);
    XoDateTime universal{};
    universal.year = 2001;
    universal.month = 9;
    universal.day = 9;
    universal.hour = 1;
    universal.minute = 46;
    universal.second = 40;
    XoDateTime expected;
    // Takes the expected value through the conversion to local time, as the function under test
    // returns local fields.
    ASSERT_TRUE(XoDateUniversalToLocal(universal, expected));
    EXPECT_EQ(Items(today), Items(expected));
}

TEST_F(DateTest, WritesEveryOutputForm) {
    // The same wall time as kFriday but with no offset, which is why the internet form ends in
    // +0000 and the seconds count needs no shift.
    const XoDateTime moment{2021, 3, 5, 13, 5, 9, 0};
    struct Case {
        uint32_t to;
        uint32_t to_second;
        bool twelve_hour;
        const char* expected;
    };
    // The last date item is the weekday counted from Sunday as 1, so Friday writes 6. A second
    // form follows the first after a space, in the order asked for: time then date gives "13:05:09
    // 3/5/21". The twelve_hour setting chooses between "1:05 PM" and "13:05" for the same form.
    const Case cases[] = {
        {kXoDateFormSeconds, 0, true, "1614949509"},
        {kXoDateFormItems, 0, true, "2021,3,5,13,5,9,6"},
        {kXoDateFormItems, kXoDateFormTime + 1, true, "2021,3,5,13,5,9,6"}, // takes no second form
        {kXoDateFormInternet, 0, true, "Fri, 5 Mar 2021 13:05:09 +0000"},
        {kXoDateFormDate + 1, 0, true, "3/5/21"},
        {kXoDateFormDate + kXoDateFormAbbreviated, 0, true, "Fri, Mar 5, 2021"},
        {kXoDateFormDate + kXoDateFormLong, kXoDateFormTime + kXoDateFormLong, true,
         "Friday, March 5, 2021 1:05:09 PM"},
        {kXoDateFormTime + 1, 0, true, "1:05 PM"},
        {kXoDateFormTime + 1, 0, false, "13:05"},
        {kXoDateFormTime + kXoDateFormLong, kXoDateFormDate + 1, false, "13:05:09 3/5/21"},
        {kXoDateFormLong, 0, true, "Friday, March 5, 2021"},
    };
    for (const Case& c : cases) {
        settings.twelve_hour_time = c.twelve_hour;
        std::u16string text;
        ASSERT_TRUE(XoDateWrite(settings, moment, c.to, c.to_second, text));
        EXPECT_EQ(Narrow(text), c.expected) << c.to << "/" << c.to_second;
    }
}

// The text is read back without naming its form, so the parser must also recognise what the writer
// produced.
TEST_F(DateTest, FormattedDatesReadBackUnchanged) {
    const uint32_t forms[] = {kXoDateFormDate + 1, kXoDateFormDate + 2, kXoDateFormDate + 3, kXoDateFormItems,
                              kXoDateFormInternet};
    // All the moments lie at midnight, because the date forms write no time and a missing time
    // beside a date reads back as zero.
    const XoDateTime moments[] = {
        {2024, 2, 29, 0, 0, 0, 0}, {1999, 12, 31, 0, 0, 0, 0}, {2035, 1, 1, 0, 0, 0, 0}};
    for (uint32_t form : forms) {
        for (const XoDateTime& moment : moments) {
            std::u16string text;
            ASSERT_TRUE(XoDateWrite(settings, moment, form, 0, text));
            XoDateTime back;
            ASSERT_TRUE(XoDateParse(settings, text, nullptr, 0, 0, back)) << Narrow(text);
            // Two-digit years read back through the cutoff: 2035 in the short form is 1935.
            XoDateTime expected = moment;
            if (form == kXoDateFormDate + 1 && moment.year == 2035) expected.year = 1935;
            EXPECT_EQ(Items(back), Items(expected)) << Narrow(text);
        }
    }
}

// The length of a run chooses the picture: d gives %#d without padding and dd gives %d, while EEE
// and EEEE give the short and the full weekday name. Quoted text is copied, with '' inside it as
// one apostrophe. A percent sign is doubled, or the formatter would take it for the start of a
// letter. The narrow no-break space before the day period becomes a plain space.
TEST_F(DateTest, LocalePatternsBecomePictures) {
    struct Case {
        const char16_t* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {u"M/d/yy", "%#m/%#d/%y"},
        {u"EEEE, MMMM d, y", "%A, %B %#d, %#Y"},
        {u"dd.MM.yyyy", "%d.%m.%Y"},
        {u"EEE d MMM", "%a %#d %b"},
        {u"h:mm\u202Fa", "%#I:%M %p"},
        {u"HH:mm:ss", "%H:%M:%S"},
        {u"d 'de' MMMM 'o''clock' %", "%#d de %B o'clock %%"},
        {u"yyyyy MMMMM", " "}, // runs of no known length write nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(Narrow(XoDateConvertLocalePattern(c.pattern)), c.expected);
}

// The names and pictures depend on the machine's language, so the test checks just that the
// pictures are there and that the short ones start with their markers, ^ for a date and ! for a
// time. The loop counts on the picture entries being numbered without gaps.
TEST_F(DateTest, SystemTableIsComplete) {
    const XoDateNames& names = XoDateSystemNames();
    EXPECT_FALSE(names.english);
    for (uint32_t entry = kXoDateShortDatePicture; entry <= kXoDateLong24HourPicture; entry++)
        EXPECT_NE(names.entries[entry].size(), 0u) << entry;
    EXPECT_EQ(names.entries[kXoDateShortDatePicture][0], u'^');
    EXPECT_EQ(names.entries[kXoDateShort12HourPicture][0], u'!');
}

// A text that is no date isn't an execution error: the status stays normal, the output repeats the
// input and the result says "invalid date". The rows share one context, so the "0" row, which
// comes after two refusals, also shows that a success empties the result. "0" is taken as seconds,
// giving 1 January 1970, a Thursday (5).
TEST_F(DateTest, ConvertSetsTheResult) {
    XoExecContext context;
    struct Case {
        const char* input;
        uint32_t to;
        const char* output;
        const char* result;
    };
    const Case cases[] = {
        {"1/2/2024", kXoDateFormItems, "2024,1,2,0,0,0,3", ""},
        {"1/2/2024", kXoDateFormSeconds, "1704153600", ""},
        {"2/29/2021", kXoDateFormItems, "2/29/2021", "invalid date"},
        {"", kXoDateFormItems, "", "invalid date"},
        {"0", kXoDateFormItems, "1970,1,1,0,0,0,5", ""},
    };
    for (const Case& c : cases) {
        context.status = kXoExecStatusNormal;
        XoAutoRef<XoString> input = MakeNativeString(c.input);
        XoAutoRef<XoString> output;
        XoDateExecConvertIntoChunk(context, input.get(), 0, 0, c.to, 0, output.out());
        // Checked before the output is used, since a failed operation may leave no string to read.
        ASSERT_EQ(context.status, kXoExecStatusNormal) << c.input;
        EXPECT_EQ(Utf8(output.get()), c.output);
        XoAutoRef<XoString> result;
        ASSERT_TRUE(context.convertToString(XoResultFetchValue(), result.out()));
        EXPECT_EQ(Utf8(result.get()), c.result) << c.input;
    }
}

TEST_F(DateTest, IsADateTakesAnyValue) {
    XoExecContext context;
    const struct {
        const char* text;
        bool expected;
    } cases[] = {{"0", true}, {"32535244800", false}, {"1/2/2024", true}, {"x", false}, {"", false}};
    for (const auto& c : cases) {
        XoAutoRef<XoString> value = MakeNativeString(c.text);
        // Both answers start out wrong, so an operation that leaves its output untouched is
        // caught.
        bool is_date = !c.expected;
        bool is_not_date = c.expected;
        XoDateTimeEvalIsADate(context, value.get(), is_date);
        XoDateTimeEvalIsNotADate(context, value.get(), is_not_date);
        EXPECT_EQ(is_date, c.expected) << c.text;
        EXPECT_EQ(is_not_date, !c.expected) << c.text;
    }
}

// Adding 1000 to a format asks for the English names, which lets these rows hold whatever the
// system's language. The month row goes without it because format 1 gives plain numbers. The
// weekday lists start with Sunday, in step with the weekday numbers.
TEST_F(DateTest, NameListsAndPictures) {
    XoExecContext context;
    struct Case {
        void (*operation)(XoExecContext&, uint32_t, XoStringRef&);
        uint32_t format;
        const char* expected;
    };
    const Case cases[] = {
        {XoPropertyEvalMonthNames, 1, "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11\n12"},
        {XoPropertyEvalWeekdayNames, 2 + 1000, "Sun\nMon\nTue\nWed\nThu\nFri\nSat"},
        {XoPropertyEvalWeekdayNames, 3 + 1000,
         "Sunday\nMonday\nTuesday\nWednesday\nThursday\nFriday\nSaturday"},
        {XoPropertyEvalDateFormat, 6 + 1000, "%#m/%#d/%y"}, // "the english dateFormat"
        {XoPropertyEvalDateFormat, 3 + 1000, "%A, %B %#d, %#Y"},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> text;
        c.operation(context, c.format, text.out());
        EXPECT_EQ(Utf8(text.get()), c.expected) << c.format;
    }
}

// Runs on the moving clock, so the readings are compared within five seconds. The whole seconds
// are read first, and thus the later reading with a fraction can't be smaller. Ticks are sixtieths
// of a second.
TEST_F(DateTest, ClockFormsAgree) {
    XoExecContext context;
    double seconds = 0, long_seconds = 0, ticks = 0, milliseconds = 0;
    XoDateTimeEvalSeconds(context, seconds);
    XoPropertyEvalLongSeconds(context, long_seconds);
    XoDateTimeEvalTicks(context, ticks);
    XoDateTimeEvalMilliseconds(context, milliseconds);
    EXPECT_EQ(seconds, std::floor(seconds));
    EXPECT_GE(long_seconds, seconds);
    EXPECT_LT(long_seconds - seconds, 5.0);
    EXPECT_NEAR(ticks / 60, seconds, 5.0);
    EXPECT_NEAR(milliseconds / 1000, seconds, 5.0);
}

double FixedClock() {
    // A quarter is exact in binary and gives whole numbers in the other units, 15 ticks and 250
    // milliseconds, so the test can compare for equality.
    return 1700000000.25;
}

// The clock forms read the engine's clock, the one timed messages and waits run on.
TEST_F(DateTest, ClockFormsReadTheEnginesClock) {
    XoSystemSetTestClock(FixedClock);
    XoExecContext context;
    double seconds = 0, long_seconds = 0, ticks = 0, milliseconds = 0, long_milliseconds = 0;
    XoDateTimeEvalSeconds(context, seconds);
    XoPropertyEvalLongSeconds(context, long_seconds);
    XoDateTimeEvalTicks(context, ticks);
    XoDateTimeEvalMilliseconds(context, milliseconds);
    XoPropertyEvalLongMilliseconds(context, long_milliseconds);
    XoSystemSetTestClock(nullptr);
    // Whole seconds lose the fraction, while the ticks keep it: 1700000000.25 times 60 is
    // 102000000015.
    EXPECT_EQ(seconds, 1700000000);
    EXPECT_EQ(long_seconds, 1700000000.25);
    EXPECT_EQ(ticks, 102000000015);
    EXPECT_EQ(milliseconds, 1700000000250);
    EXPECT_EQ(long_milliseconds, 1700000000250);
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(DateTest, FailingAllocationsFailConvertCleanly) {
    XoExecContext context;
    XoAutoRef<XoString> input = MakeNativeString("1/2/2024");
    // The failure point moves one allocation further on each pass, so each step of the conversion
    // gets its turn to fail, until a pass has enough allocations to finish.
    for (long n = 0; n < 100; n++) {
        context.status = kXoExecStatusNormal;
        XoStringRef output = nullptr;
        XoMemoryFailAfter(n);
        XoDateExecConvertIntoChunk(context, input.get(), 0, 0, kXoDateFormLong + kXoDateFormDate, 0, output);
        // Injection ends before the clean-up and the checks, which may allocate memory themselves.
        XoMemoryFailAfter(-1);
        XoErrorReset();
        XoAutoRef<XoString> owned(output);
        if (context.status == kXoExecStatusError) {
            // A failed conversion must hand nothing back, not a half-built string.
            EXPECT_EQ(output, nullptr);
            continue;
        }
        EXPECT_EQ(Utf8(output), "Tuesday, January 2, 2024");
        return;
    }
    ADD_FAILURE() << "never succeeded";
}
#endif

} // namespace
