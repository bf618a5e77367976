// The names tables, the Gregorian calendar, local and universal time, and the formatter of
// date pictures.
#include "exec/date_time.h"
#include "platform/windows/system_interface.h"

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

// Turns dates into text and does the calendar arithmetic behind it. Two tables of names and
// pictures, English and system, are built on first use; the system one gets its pictures by
// translating ICU patterns into the % codes that XoDateFormat reads. XoDateWrite takes a universal
// record, moves it to local time, lets the form code choose table and picture, and hands both to
// XoDateFormat. The arithmetic goes through a count of days from 1970-01-01, so fields out of
// range carry over, while the C library supplies the time zone rules between universal and local
// records.
const std::u16string_view kXoDateInternetPicture = u"!%a, %#d %b %Y %H:%M:%S %z";
// The # on each code drops leading zeros, so Thursday 29 February 2024 at 13:05:00 is written as
// 2024,2,29,13,5,0,5, with the weekday last and Sunday as 1.
const std::u16string_view kXoDateItemsPicture = u"!%#Y,%#m,%#d,%#H,%#M,%#S,%#w";

namespace {

// Entries are found by position through the kXoDate... index constants, so the order here must
// match them: weekdays from Sunday, months from January, then the pictures and the two day-half
// markers. A leading ! or ^ in a picture is a mark that XoDateFormat does not write.
const char16_t* const kEnglishEntries[kXoDateNameCount] = {
    u"Sunday",
    u"Monday",
    u"Tuesday",
    u"Wednesday",
    u"Thursday",
    u"Friday",
    u"Saturday",
    u"Sun",
    u"Mon",
    u"Tue",
    u"Wed",
    u"Thu",
    u"Fri",
    u"Sat",
    u"January",
    u"February",
    u"March",
    u"April",
    u"May",
    u"June",
    u"July",
    u"August",
    u"September",
    u"October",
    u"November",
    u"December",
    u"Jan",
    u"Feb",
    u"Mar",
    u"Apr",
    u"May",
    u"Jun",
    u"Jul",
    u"Aug",
    u"Sep",
    u"Oct",
    u"Nov",
    u"Dec",
    u"^%#m/%#d/%y",
    u"%a, %b %#d, %#Y",
    u"%A, %B %#d, %#Y",
    u"!%#I:%M %p",
    u"!%#I:%M:%S %p",
    u"!%H:%M",
    u"!%H:%M:%S",
    u"AM",
    u"PM",
};

XoDateNames MakeEnglishNames() {
    XoDateNames names;
    for (uint32_t i = 0; i < kXoDateNameCount; i++)
        names.entries[i] = kEnglishEntries[i];
    names.english = true;
    return names;
}

// The length is passed on because an ICU buffer need not end in a zero unit.
std::u16string FromIcu(const icu::UnicodeString& text) {
    return std::u16string(text.getBuffer(), static_cast<size_t>(text.length()));
}

// Takes ownership of the format and deletes it on return. A null format, or one that is not
// pattern based, fails the cast and gives an empty picture.
std::u16string PatternOf(icu::DateFormat* format) {
    std::unique_ptr<icu::DateFormat> owned(format);
    auto* simple = dynamic_cast<icu::SimpleDateFormat*>(owned.get());
    if (simple == nullptr) return std::u16string();
    icu::UnicodeString pattern;
    simple->toPattern(pattern);
    return XoDateConvertLocalePattern(FromIcu(pattern));
}

// The table of the user's locale (ICU's default locale, which follows the environment). An entry
// that the locale cannot give stays empty.
XoDateNames MakeSystemNames() {
    XoDateNames names;
    const icu::Locale& locale = icu::Locale::getDefault();
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(locale, status);
    if (U_SUCCESS(status)) {
        using Symbols = icu::DateFormatSymbols;
        int32_t count = 0;
        const icu::UnicodeString* list = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::WIDE);
        // ICU leaves slot 0 of its weekday list unused and puts Sunday at 1, while the table
        // starts with Sunday at 0; hence the start at 1 and the i - 1. The month lists below start
        // at 0 and need no shift.
        for (int32_t i = 1; i < count && i <= 7; i++)
            names.entries[kXoDateWeekdayNames + i - 1] = FromIcu(list[i]);
        list = symbols.getWeekdays(count, Symbols::FORMAT, Symbols::ABBREVIATED);
        for (int32_t i = 1; i < count && i <= 7; i++)
            names.entries[kXoDateAbbreviatedWeekdayNames + i - 1] = FromIcu(list[i]);
        list = symbols.getMonths(count, Symbols::FORMAT, Symbols::WIDE);
        for (int32_t i = 0; i < count && i < 12; i++)
            names.entries[kXoDateMonthNames + i] = FromIcu(list[i]);
        list = symbols.getMonths(count, Symbols::FORMAT, Symbols::ABBREVIATED);
        for (int32_t i = 0; i < count && i < 12; i++)
            names.entries[kXoDateAbbreviatedMonthNames + i] = FromIcu(list[i]);
        list = symbols.getAmPmStrings(count);
        // Some locales have more than two markers in ICU's data; the first two stand for morning
        // and afternoon.
        if (count >= 2) {
            names.entries[kXoDateMorningMarker] = FromIcu(list[0]);
            names.entries[kXoDateAfternoonMarker] = FromIcu(list[1]);
        }
    }
    names.entries[kXoDateShortDatePicture] =
        u"^" + PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kShort, locale));
    std::u16string long_date = PatternOf(icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
    // The abbreviated picture is the long one with the codes for full names changed into those for
    // short names: "%A, %B %#d, %#Y" becomes "%a, %b %#d, %#Y".
    std::u16string abbreviated = long_date;
    for (char16_t& c : abbreviated) {
        if (c == u'A') c = u'a';
        if (c == u'B') c = u'b';
    }
    names.entries[kXoDateAbbreviatedDatePicture] = abbreviated;
    names.entries[kXoDateLongDatePicture] = long_date;
    std::u16string short_time =
        PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
    std::u16string long_time =
        PatternOf(icu::DateFormat::createTimeInstance(icu::DateFormat::kMedium, locale));
    names.entries[kXoDateShort12HourPicture] = u"!" + short_time;
    names.entries[kXoDateLong12HourPicture] = u"!" + long_time;
    names.entries[kXoDateShort24HourPicture] = u"!" + long_time;
    names.entries[kXoDateLong24HourPicture] = u"!" + long_time;
    return names;
}

// Pattern letter runs and what they become, by run length 1 to 4 (null: nothing is written).
struct PatternRun {
    // The ICU pattern letter; its repeat count less one is the index into by_length.
    char16_t letter;
    const char16_t* by_length[4];
};

// The run length chooses the width or the kind of name: M gives 3, MM gives 03, MMM the short name
// and MMMM the full one. For y the lengths mean other things: one is the full year, two the last
// two digits.
const PatternRun kPatternRuns[] = {
    {u'M', {u"%#m", u"%m", u"%b", u"%B"}},     {u'L', {u"%#m", u"%m", u"%b", u"%B"}},
    {u'd', {u"%#d", u"%d", nullptr, nullptr}}, {u'E', {u"%a", u"%a", u"%a", u"%A"}},
    {u'c', {u"%a", u"%a", u"%a", u"%A"}},      {u'y', {u"%#Y", u"%y", nullptr, u"%Y"}},
    {u'H', {u"%#H", u"%H", nullptr, nullptr}}, {u'h', {u"%#I", u"%I", nullptr, nullptr}},
    {u'K', {u"%#J", u"%J", nullptr, nullptr}}, {u'm', {u"%#M", u"%M", nullptr, nullptr}},
    {u's', {u"%#S", u"%S", nullptr, nullptr}}, {u'a', {u"%p", u"%p", u"%p", u"%p"}},
};

// Null means that the letter has no counterpart among the picture codes; the converter then drops
// the whole run.
const PatternRun* RunFor(char16_t letter) {
    for (const PatternRun& run : kPatternRuns)
        if (run.letter == letter) return &run;
    return nullptr;
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

void AppendAscii(std::u16string& out, const char* text) {
    for (; *text != 0; text++)
        out.push_back(static_cast<char16_t>(*text));
}

// Without plain the number is filled with zeros up to width, so 5 at width 2 gives 05. Width is a
// minimum: longer numbers are written whole, and a minus sign counts towards it.
void AppendNumber(std::u16string& out, bool plain, int width, int32_t value) {
    char buffer[32];
    if (plain)
        std::snprintf(buffer, sizeof buffer, "%d", value);
    else
        std::snprintf(buffer, sizeof buffer, "%0*d", width, value);
    AppendAscii(out, buffer);
}

// Days since 1970-01-01 of a Gregorian date (month 1-12).
int64_t DaysFromCivil(int64_t year, int64_t month, int64_t day) {
    // The year is taken to start in March, so the leap day falls at its end and the month lengths
    // before it follow one formula. January and February therefore belong to the year before.
    year -= month <= 2 ? 1 : 0;
    // Division truncates towards zero, so negative years are moved down by 399 first to land in
    // the right 400-year era; year_of_era is then 0 to 399.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t year_of_era = year - era * 400;
    // (153 * m + 2) / 5 gives the days before month m counted from March: 0, 31, 61 and so on. The
    // day is simply added, so a day outside the month still gives the right count, which
    // XoDateNormalize relies on.
    const int64_t day_of_year = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // An era has 146097 days, and 719468 is the count from 1 March of year 0 to 1970-01-01. For
    // that date the parts are 4 * 146097 + 135080 = 719468, which gives 0.
    return era * 146097 + day_of_era - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March. For 59 days the era is 4,
// the year of the era 370 and the day of the year 0, which gives 1 March 1970.
void CivilFromDays(int64_t days, int64_t& r_year, int64_t& r_month, int64_t& r_day) {
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t day_of_era = days - era * 146097;
    // Takes out the leap days passed so far before dividing by 365; otherwise the last days of a
    // leap cycle would count as the next year.
    const int64_t year_of_era =
        (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const int64_t mp = (5 * day_of_year + 2) / 153;
    r_day = day_of_year - (153 * mp + 2) / 5 + 1;
    // Months counted from March go back to calendar numbers: 0 to 9 are March to December, 10 and
    // 11 are January and February, which the next line moves into the following year.
    r_month = mp < 10 ? mp + 3 : mp - 9;
    r_year = year_of_era + era * 400 + (r_month <= 2 ? 1 : 0);
}

// Rounds down where C++ rounds towards zero. Times before 1970 need it: -1 second divided by 86400
// must be day -1 with 86399 seconds left, not day 0 with -1 left.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

XoDateTime FromTm(const std::tm& t) {
    XoDateTime record;
    // The C library counts years from 1900 and months from 0; the record holds the plain numbers.
    record.year = t.tm_year + 1900;
    record.month = t.tm_mon + 1;
    record.day = t.tm_mday;
    record.hour = t.tm_hour;
    record.minute = t.tm_min;
    record.second = t.tm_sec;
    // tm_gmtoff is in seconds east of universal time; the record's bias is in minutes.
    record.bias = static_cast<int32_t>(t.tm_gmtoff / 60);
    return record;
}

// A weekday or month name of the table, or nothing for an index out of range.
const std::u16string& Name(const XoDateNames& names, uint32_t first, int32_t index, int32_t count) {
    // The function returns a reference, so the empty answer has to outlive the call.
    static const std::u16string empty;
    if (index < 0 || index >= count) return empty;
    return names.entries[first + static_cast<uint32_t>(index)];
}

} // namespace

const XoDateNames& XoDateEnglishNames() {
    static const XoDateNames names = MakeEnglishNames();
    return names;
}

// Built on the first call and kept, so a later change of ICU's default locale does not reach the
// table. The reference stays valid for the rest of the run.
const XoDateNames& XoDateSystemNames() {
    static const XoDateNames names = MakeSystemNames();
    return names;
}

// Rewrites an ICU pattern as a picture of % codes: "h:mm a" becomes "%#I:%M %p", and "d 'de' MMMM"
// becomes "%#d de %B". A quote that is never closed makes the rest of the pattern literal.
std::u16string XoDateConvertLocalePattern(std::u16string_view pattern) {
    std::u16string out;
    size_t i = 0;
    while (i < pattern.size()) {
        char16_t c = pattern[i];
        if (c == u'\'') {
            // Quoted text is copied without its quotes; two quotes are one quote.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                out.push_back(u'\'');
                i += 2;
                continue;
            }
            i++;
            while (i < pattern.size()) {
                if (pattern[i] == u'\'') {
                    if (i + 1 < pattern.size() && pattern[i + 1] == u'\'') {
                        out.push_back(u'\'');
                        i += 2;
                        continue;
                    }
                    i++;
                    break;
                }
                // A literal percent sign is doubled, since XoDateFormat would otherwise read it
                // and the next character as a code.
                if (pattern[i] == u'%') out.push_back(u'%');
                out.push_back(pattern[i]);
                i++;
            }
            continue;
        }
        if (IsAsciiLetter(c)) {
            size_t run = 1;
            while (i + run < pattern.size() && pattern[i + run] == c)
                run++;
            const PatternRun* row = RunFor(c);
            // A run without a matching entry writes nothing, but the literals around it stay. The
            // run is skipped as a whole below in either case.
            if (row != nullptr && run <= 4 && row->by_length[run - 1] != nullptr)
                out += row->by_length[run - 1];
            i += run;
            continue;
        }
        // Locale patterns put no-break spaces between a time and its marker; the parser skips
        // only plain spaces, so they become spaces here.
        if (c == u'\u00A0' || c == u'\u202F')
            out.push_back(u' ');
        else if (c == u'%')
            out += u"%%";
        else
            out.push_back(c);
        i++;
    }
    return out;
}

int32_t XoDateWeekday(int32_t year, int32_t month, int32_t day) {
    const int64_t days = DaysFromCivil(year, month, day); // 1970-01-01 was a Thursday
    // The remainder is -6 to 6 and adding 11 makes it positive before the second remainder, so
    // earlier dates work too. Sunday is 1: day 0 gives 11 % 7 + 1 = 5, Thursday, and day -1 gives
    // 4, Wednesday.
    return static_cast<int32_t>(((days % 7) + 11) % 7) + 1;
}

// Gives 0 for a month outside 1 to 12. By the Gregorian rule February has 29 days in 2000 but 28
// in 1900.
int32_t XoDateMonthLength(int32_t year, int32_t month) {
    static const int32_t kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 0;
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kLengths[month - 1];
}

// The month is tested before its length is asked for. Neither the year nor the bias is checked,
// and a leap second (60) is refused.
bool XoDateIsValid(const XoDateTime& record) {
    return record.month >= 1 && record.month <= 12 && record.day >= 1 &&
           record.day <= XoDateMonthLength(record.year, record.month) && record.hour >= 0 &&
           record.hour <= 23 && record.minute >= 0 && record.minute <= 59 && record.second >= 0 &&
           record.second <= 59;
}

// Carries fields out of range into the larger ones, so callers can add to a field and normalize
// afterwards: 31 January plus one day, held as day 32, becomes 1 February. The bias is left alone,
// and on false the record is unchanged.
bool XoDateNormalize(XoDateTime& x_record) {
    const int64_t months = static_cast<int64_t>(x_record.month) - 1;
    // Months are carried first because their lengths differ; the other fields are plain sums of
    // seconds. Month 14 of 2023 becomes month 2 of 2024, and month 0 becomes December of the year
    // before.
    const int64_t year = x_record.year + FloorDiv(months, 12);
    const int64_t month = months - FloorDiv(months, 12) * 12 + 1;
    const int64_t seconds = (DaysFromCivil(year, month, 1) + x_record.day - 1) * 86400 +
                            static_cast<int64_t>(x_record.hour) * 3600 +
                            static_cast<int64_t>(x_record.minute) * 60 + x_record.second;
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t rest = seconds - days * 86400;
    int64_t y = 0;
    int64_t m = 0;
    int64_t d = 0;
    CivilFromDays(days, y, m, d);
    if (y < INT32_MIN || y > INT32_MAX) return false;
    x_record.year = static_cast<int32_t>(y);
    x_record.month = static_cast<int32_t>(m);
    x_record.day = static_cast<int32_t>(d);
    x_record.hour = static_cast<int32_t>(rest / 3600);
    x_record.minute = static_cast<int32_t>(rest / 60 % 60);
    x_record.second = static_cast<int32_t>(rest % 60);
    return true;
}

// Ignores the bias: the fields must already be in universal time.
int64_t XoDateToSeconds(const XoDateTime& universal) {
    return DaysFromCivil(universal.year, universal.month, universal.day) * 86400 +
           static_cast<int64_t>(universal.hour) * 3600 + static_cast<int64_t>(universal.minute) * 60 +
           universal.second;
}

// Rounding down keeps the time of day at 0 to 86399 seconds, so -1 gives 1969-12-31 23:59:59.
XoDateTime XoDateFromSeconds(int64_t seconds) {
    XoDateTime record;
    const int64_t days = FloorDiv(seconds, 86400);
    const int64_t rest = seconds - days * 86400;
    int64_t y = 0;
    int64_t m = 0;
    int64_t d = 0;
    CivilFromDays(days, y, m, d);
    record.year = static_cast<int32_t>(y);
    record.month = static_cast<int32_t>(m);
    record.day = static_cast<int32_t>(d);
    record.hour = static_cast<int32_t>(rest / 3600);
    record.minute = static_cast<int32_t>(rest / 60 % 60);
    record.second = static_cast<int32_t>(rest % 60);
    return record;
}

bool XoDateLocalToUniversal(const XoDateTime& local, XoDateTime& r_universal) {
    std::tm t{};
    t.tm_year = local.year - 1900;
    t.tm_mon = local.month - 1;
    t.tm_mday = local.day;
    t.tm_hour = local.hour;
    t.tm_min = local.minute;
    t.tm_sec = local.second;
    // Leaves it to mktime to find out whether daylight saving time applies on that date.
    t.tm_isdst = -1;
    if (local.year < INT32_MIN + 1900) return false;
    // mktime rewrites the fields of t, so the request is kept for the comparison below.
    const std::tm wanted = t;
    const std::time_t seconds = std::mktime(&t);
    if (seconds == static_cast<std::time_t>(-1)) {
        // -1 is also one second before 1970: accept it only when it gives back the fields asked for.
        if (t.tm_year != wanted.tm_year || t.tm_mon != wanted.tm_mon || t.tm_mday != wanted.tm_mday ||
            t.tm_hour != wanted.tm_hour || t.tm_min != wanted.tm_min || t.tm_sec != wanted.tm_sec)
            return false;
    }
    XoDateTime universal = XoDateFromSeconds(static_cast<int64_t>(seconds));
    // The fields are universal, but the bias still tells the local offset that was in force at
    // that moment.
    universal.bias = static_cast<int32_t>(t.tm_gmtoff / 60);
    r_universal = universal;
    return true;
}

// The bias of the result comes from the zone rules for that moment, not from the universal record.
// On false, r_local is not written.
bool XoDateUniversalToLocal(const XoDateTime& universal, XoDateTime& r_local) {
    const std::time_t seconds = static_cast<std::time_t>(XoDateToSeconds(universal));
    std::tm t{};
    if (localtime_r(&seconds, &t) == nullptr) return false;
    r_local = FromTm(t);
    return true;
}

// Today reads the engine's clock, the one the seconds and timed messages read.
bool XoDateCurrentLocal(XoDateTime& r_local) {
    // Rounds down to the whole second that has begun.
    const std::time_t now = static_cast<std::time_t>(std::floor(XoSystemGetCurrentTime()));
    std::tm t{};
    if (localtime_r(&now, &t) == nullptr) return false;
    r_local = FromTm(t);
    return true;
}

// Copies the picture and replaces each % code with a field of the record: "!%#I:%M %p" at 15:05
// gives "3:05 PM" with the English names. An unknown code writes nothing, and a % or %# at the
// very end is dropped.
std::u16string XoDateFormat(const XoDateNames& names, std::u16string_view picture, const XoDateTime& record) {
    std::u16string out;
    size_t i = 0;
    if (!picture.empty() && (picture[0] == u'!' || picture[0] == u'^')) i = 1;
    // The weekday is worked out from the date, as the record's date fields alone decide it.
    const int32_t weekday = XoDateWeekday(record.year, record.month, record.day);
    for (; i < picture.size(); i++) {
        if (picture[i] != u'%') {
            out.push_back(picture[i]);
            continue;
        }
        if (++i >= picture.size()) break;
        bool plain = false;
        if (picture[i] == u'#') {
            plain = true;
            if (++i >= picture.size()) break;
        }
        switch (picture[i]) {
        case u'%':
            out.push_back(u'%');
            break;
        case u'A':
            out += Name(names, kXoDateWeekdayNames, weekday - 1, 7);
            break;
        case u'a':
            out += Name(names, kXoDateAbbreviatedWeekdayNames, weekday - 1, 7);
            break;
        case u'B':
            out += Name(names, kXoDateMonthNames, record.month - 1, 12);
            break;
        case u'b':
            out += Name(names, kXoDateAbbreviatedMonthNames, record.month - 1, 12);
            break;
        case u'd':
            AppendNumber(out, plain, 2, record.day);
            break;
        case u'm':
            AppendNumber(out, plain, 2, record.month);
            break;
        case u'Y':
            AppendNumber(out, plain, 4, record.year);
            break;
        case u'y':
            AppendNumber(out, plain, 2, record.year % 100);
            break;
        case u'H':
            AppendNumber(out, plain, 2, record.hour);
            break;
        case u'I':
            // On the 12-hour clock midnight and noon are both 12: hours 0 and 12 give 12, and 13
            // gives 1. The J code below writes 0 for them instead.
            AppendNumber(out, plain, 2, record.hour % 12 == 0 ? 12 : record.hour % 12);
            break;
        case u'J':
            AppendNumber(out, plain, 2, record.hour % 12);
            break;
        case u'M':
            AppendNumber(out, plain, 2, record.minute);
            break;
        case u'S':
            AppendNumber(out, plain, 2, record.second);
            break;
        case u'p':
            out += names.entries[record.hour > 11 ? kXoDateAfternoonMarker : kXoDateMorningMarker];
            break;
        case u'w':
            AppendNumber(out, plain, 1, weekday);
            break;
        case u'z': {
            char buffer[32];
            // Turns minutes into the hhmm form by adding 40 for each whole hour: 330 + 5 * 40 =
            // 530 is written +0530, and -330 gives -0530. The width of 5 includes the sign.
            std::snprintf(buffer, sizeof buffer, "%+05d", record.bias + (record.bias / 60) * 40);
            AppendAscii(out, buffer);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

// The thousands of the form choose the table. The system test must come first, since system forms
// also lie above the English limit; a form below both follows the useSystemDate setting.
const XoDateNames& XoDateNamesForForm(const XoDateSettings& settings, uint32_t form) {
    if (form >= kXoDateFormSystem) return XoDateSystemNames();
    if (form >= kXoDateFormEnglish) return XoDateEnglishNames();
    return settings.use_system_date ? XoDateSystemNames() : XoDateEnglishNames();
}

namespace {

// One output form of a local time.
void WriteForm(const XoDateSettings& settings, const XoDateTime& local, uint32_t form,
               std::u16string& x_out) {
    // Strips the locale part, which has already chosen the table above.
    const uint32_t base = form % 1000;
    const XoDateNames& names = XoDateNamesForForm(settings, form);
    if (base == kXoDateFormInternet || base == kXoDateFormInternetDate) {
        // The internet form is meant for machines, so it uses English names whatever locale the
        // form asks for.
        x_out += XoDateFormat(XoDateEnglishNames(), kXoDateInternetPicture, local);
        return;
    }
    if (base == kXoDateFormItems) {
        x_out += XoDateFormat(names, kXoDateItemsPicture, local);
        return;
    }
    if (base >= kXoDateFormTime && base < kXoDateFormDate) {
        // Times come in two lengths only, so any length other than long gives the short picture.
        const bool is_long = base - kXoDateFormTime == kXoDateFormLong;
        uint32_t entry = settings.twelve_hour_time
                             ? (is_long ? kXoDateLong12HourPicture : kXoDateShort12HourPicture)
                             : (is_long ? kXoDateLong24HourPicture : kXoDateShort24HourPicture);
        x_out += XoDateFormat(names, names.entries[entry], local);
        return;
    }
    // A length given without "date" or "time" counts as a date length.
    const uint32_t length = base >= kXoDateFormDate ? base - kXoDateFormDate : base;
    uint32_t entry = length == kXoDateFormLong          ? kXoDateLongDatePicture
                     : length == kXoDateFormAbbreviated ? kXoDateAbbreviatedDatePicture
                                                        : kXoDateShortDatePicture;
    x_out += XoDateFormat(names, names.entries[entry], local);
}

} // namespace

bool XoDateWrite(const XoDateSettings& settings, const XoDateTime& universal, uint32_t to_primary,
                 uint32_t to_secondary, std::u16string& r_text) {
    const uint32_t base = to_primary % 1000;
    // Seconds need no local time, so this form works without the zone conversion; a second form is
    // ignored here.
    if (base == kXoDateFormSeconds) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(XoDateToSeconds(universal)));
        std::u16string out;
        AppendAscii(out, buffer);
        r_text = out;
        return true;
    }
    XoDateTime local;
    if (!XoDateUniversalToLocal(universal, local)) return false;
    std::u16string out;
    WriteForm(settings, local, to_primary, out);
    // These three forms already hold both date and time, so a second form would only repeat part
    // of them.
    const bool takes_second =
        base != kXoDateFormInternet && base != kXoDateFormInternetDate && base != kXoDateFormItems;
    if (to_secondary != 0 && takes_second) {
        out.push_back(u' ');
        if (to_secondary % 1000 == kXoDateFormSeconds) {
            char buffer[32];
            std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(XoDateToSeconds(universal)));
            AppendAscii(out, buffer);
        } else {
            WriteForm(settings, local, to_secondary, out);
        }
    }
    // Stored only at the end, so r_text keeps its old content when the conversion to local time
    // fails.
    r_text = out;
    return true;
}
