// The date and time engine behind the date functions and the convert command: the tables of
// names and format pictures (English, and one made from the user's locale), a formatter and a
// parser of those pictures, and conversions between local time, universal time and seconds.
// Everything here works on plain UTF-16 text and is independent of the execution context, so
// that it can be tested on its own; exec/date_functions.cpp joins it to the script library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// A broken-down time. The bias is the offset of the local time from universal time in minutes
// east (local = universal + bias).
struct XoDateTime {
    int32_t year = 0;
    int32_t month = 0; // 1-12
    int32_t day = 0;   // 1-31
    int32_t hour = 0;  // 0-23
    int32_t minute = 0;
    int32_t second = 0;
    int32_t bias = 0;
};

// The entries of a names table.
enum : uint32_t {
    kXoDateWeekdayNames = 0,            // 7 full weekday names, Sunday first
    kXoDateAbbreviatedWeekdayNames = 7, // 7 abbreviated weekday names
    kXoDateMonthNames = 14,             // 12 full month names
    kXoDateAbbreviatedMonthNames = 26,  // 12 abbreviated month names
    kXoDateShortDatePicture = 38,
    kXoDateAbbreviatedDatePicture = 39,
    kXoDateLongDatePicture = 40,
    kXoDateShort12HourPicture = 41,
    kXoDateLong12HourPicture = 42,
    kXoDateShort24HourPicture = 43,
    kXoDateLong24HourPicture = 44,
    kXoDateMorningMarker = 45,
    kXoDateAfternoonMarker = 46,
    kXoDateNameCount = 47,
};

struct XoDateNames {
    std::u16string entries[kXoDateNameCount];
    bool english = false;
};

// The English table, and the one made from the user's locale on first use.
const XoDateNames& XoDateEnglishNames();
const XoDateNames& XoDateSystemNames();

// Turns a locale's date or time pattern (quoted text, runs of M, d, E, y, H, h, K, m, s, a)
// into this engine's picture letters; exposed for tests.
std::u16string XoDateConvertLocalePattern(std::u16string_view pattern);

// The fixed pictures.
extern const std::u16string_view kXoDateInternetPicture;
extern const std::u16string_view kXoDateItemsPicture;

// Found-fields flags of the picture parser.
enum : uint32_t {
    kXoDateFoundYear = 1,
    kXoDateFoundMonth = 2,
    kXoDateFoundDay = 4,
    kXoDateFoundHour = 8,
    kXoDateFoundMinute = 16,
    kXoDateFoundSecond = 32,
    kXoDateFoundBias = 64,
};

// Form codes: short 1, abbreviated 2, long 3, internet 4, seconds 5, date items 6, time 7
// (8-10 short, abbreviated and long time), date 11 (12-15 short, abbreviated, long and internet
// date); plus 1000 for the English table, plus 2000 for the system one.
enum : uint32_t {
    kXoDateFormShort = 1,
    kXoDateFormAbbreviated = 2,
    kXoDateFormLong = 3,
    kXoDateFormInternet = 4,
    kXoDateFormSeconds = 5,
    kXoDateFormItems = 6,
    kXoDateFormTime = 7,
    kXoDateFormDate = 11,
    kXoDateFormInternetDate = 15,
    kXoDateFormEnglish = 1000,
    kXoDateFormSystem = 2000,
};

// What the context decides for a conversion.
struct XoDateSettings {
    int32_t century_cutoff = 35;
    bool use_system_date = false;
    bool twelve_hour_time = true;
};

// The Gregorian calendar.
int32_t XoDateWeekday(int32_t year, int32_t month, int32_t day); // 1 Sunday to 7 Saturday
int32_t XoDateMonthLength(int32_t year, int32_t month);
bool XoDateIsValid(const XoDateTime& record);
// Carries every field outside its range into the next larger one, in both directions. False
// when the year leaves the 32-bit range.
bool XoDateNormalize(XoDateTime& x_record);

// Universal time and seconds since 1970 (the bias is not used).
int64_t XoDateToSeconds(const XoDateTime& universal);
XoDateTime XoDateFromSeconds(int64_t seconds);
// Conversions by the runtime library's local-time rules; false when the runtime cannot
// represent the time. The universal record carries the local bias.
bool XoDateLocalToUniversal(const XoDateTime& local, XoDateTime& r_universal);
bool XoDateUniversalToLocal(const XoDateTime& universal, XoDateTime& r_local);
bool XoDateCurrentLocal(XoDateTime& r_local);

// Writes the record through the picture (a leading "!" or "^" is skipped).
std::u16string XoDateFormat(const XoDateNames& names, std::u16string_view picture, const XoDateTime& record);

// Reads the text from x_position through the picture. On a match the fields read are stored
// into x_record, x_position moves past them, their flags are added to x_found and the answer is
// true; otherwise nothing changes.
bool XoDateParsePicture(const XoDateNames& names, int32_t century_cutoff, bool lenient,
                        std::u16string_view picture, std::u16string_view text, size_t& x_position,
                        XoDateTime& x_record, uint32_t& x_found);

// Reads a value into universal time. `number` is the value as a number when it converts to
// one (else null); a from form of 0 accepts any of the supported forms.
bool XoDateParse(const XoDateSettings& settings, std::u16string_view text, const double* number,
                 uint32_t from_primary, uint32_t from_secondary, XoDateTime& r_universal);

// Writes a universal time in the to forms (the second one, when not 0, after one space).
// False only when the local time cannot be had.
bool XoDateWrite(const XoDateSettings& settings, const XoDateTime& universal, uint32_t to_primary,
                 uint32_t to_secondary, std::u16string& r_text);

// The table a form asks for: English or system by the form's locale, else by the settings.
const XoDateNames& XoDateNamesForForm(const XoDateSettings& settings, uint32_t form);
