// The parser of date pictures and the reading of a value in any of the supported date forms.
#include "exec/date_time.h"

#include <unicode/uchar.h>

#include <cmath>
#include <limits>

namespace {

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

// A caseless prefix test: does the text at `position` start with `name`? An empty name never
// matches (a table entry the locale did not give).
bool MatchesAt(std::u16string_view text, size_t position, const std::u16string& name) {
    // The subtraction is unsigned, so `position` must not lie past the end of the text. Folding
    // goes one UTF-16 unit at a time, which means a match covers exactly `name.size()` units of
    // the text, and callers step over it by that length.
    if (name.empty() || text.size() - position < name.size()) return false;
    for (size_t i = 0; i < name.size(); i++)
        if (u_foldCase(text[position + i], U_FOLD_CASE_DEFAULT) != u_foldCase(name[i], U_FOLD_CASE_DEFAULT))
            return false;
    return true;
}

// The index of the first name of the list (of `count` entries from `first`) that starts the
// text, or -1; r_length is the length of that name.
int32_t FindName(const XoDateNames& names, uint32_t first, uint32_t count, std::u16string_view text,
                 size_t position, size_t& r_length) {
    // Table order decides: where one name begins another, the earlier entry is returned, not the
    // longer. r_length is written only on a match.
    for (uint32_t i = 0; i < count; i++) {
        if (MatchesAt(text, position, names.entries[first + i])) {
            r_length = names.entries[first + i].size();
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// An optional sign followed by decimal digits. The value saturates far outside every field's
// range, so an overlong number is read but later found invalid.
bool ReadNumber(std::u16string_view text, size_t& x_position, int32_t& r_value, size_t& r_length) {
    // The scan runs on a copy, so a failed read leaves x_position where it was and the caller can
    // go on from the same place.
    size_t i = x_position;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        i++;
    }
    const size_t digits_start = i;
    int64_t value = 0;
    while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
        // Once the value reaches the limit, further digits are consumed but no longer added, so
        // the 64-bit product cannot overflow however long the number is.
        if (value < 100000000000LL) value = value * 10 + (text[i] - u'0');
        i++;
    }
    // A sign with no digit after it is not a number.
    if (i == digits_start) return false;
    if (negative) value = -value;
    if (value > std::numeric_limits<int32_t>::max()) value = std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min()) value = std::numeric_limits<int32_t>::min();
    r_value = static_cast<int32_t>(value);
    // The length counts the sign and leading zeros, which the two-digit year rule depends on: "+5"
    // has length 2, "0005" has length 4.
    r_length = i - x_position;
    x_position = i;
    return true;
}

// True when both fields were found or neither was.
bool Both(uint32_t found, uint32_t a, uint32_t b) {
    return ((found & a) != 0) == ((found & b) != 0);
}

} // namespace

// All work is done on local copies of the position, the record and the flags, which are stored
// only after the last check. A failed picture therefore leaves no trace, and ParseTime and
// ParseFree can try one picture after another from the same position.
bool XoDateParsePicture(const XoDateNames& names, int32_t century_cutoff, bool lenient,
                        std::u16string_view picture, std::u16string_view text, size_t& x_position,
                        XoDateTime& x_record, uint32_t& x_found) {
    size_t p = 0;
    bool year_may_be_missing = false;
    // A leading "!" makes the picture strict even for a lenient caller. A leading "^" is strict
    // too, but lets a lenient caller's text stop before the year.
    if (!picture.empty() && picture[0] == u'!') {
        lenient = false;
        p = 1;
    } else if (!picture.empty() && picture[0] == u'^') {
        // This must be read before the next line clears `lenient`.
        year_may_be_missing = lenient;
        lenient = false;
        p = 1;
    }
    size_t t = x_position;
    XoDateTime record = x_record;
    // Starts empty rather than from x_found, so the checks after the loop judge this picture alone
    // and not what an earlier one read.
    uint32_t found = 0;
    bool afternoon = false;

    auto skip_text_spaces = [&] {
        while (t < text.size() && IsSpace(text[t]))
            t++;
    };
    // The lenient step over an element that did not match: on to the picture's next "%".
    auto skip_to_next_element = [&] {
        // With no "%" left, p goes to the end of the picture and the loop finishes, so a lenient
        // match may end with trailing literals unread.
        size_t next = picture.find(u'%', p);
        p = next == std::u16string_view::npos ? picture.size() : next;
        skip_text_spaces();
    };

    // The loop ends with the picture, not with the text. Whatever text remains is for the caller
    // to continue with or reject.
    while (p < picture.size()) {
        const char16_t c = picture[p];
        if (c == u' ') {
            // A run of spaces in the picture accepts any amount of white space in the text,
            // including none.
            while (p < picture.size() && picture[p] == u' ')
                p++;
            skip_text_spaces();
            continue;
        }
        if (c != u'%') {
            if (t < text.size() && text[t] == c) {
                t++;
                p++;
                continue;
            }
            if (lenient) {
                skip_to_next_element();
                continue;
            }
            if (year_may_be_missing) {
                // Only the final year element may be left unread.
                size_t next = picture.find(u'%', p);
                // The length of what remains decides: 2 fits "%Y", 3 fits "%#Y", and 0 means no
                // element is left. With "^%m/%d/%Y" and the text "3/5", the second "/" finds no
                // match, the rest is "%Y", and the loop ends with month and day read.
                size_t rest = next == std::u16string_view::npos ? 0 : picture.size() - next;
                if (rest == 0 || rest == 2 || rest == 3) break;
            }
            return false;
        }
        p++;
        // The "#" flag makes no difference to reading, so "%#d" and "%d" accept the same text.
        if (p < picture.size() && picture[p] == u'#') p++;
        if (p >= picture.size()) return false;
        const char16_t letter = picture[p++];
        // Every element allows white space before it, in strict pictures too.
        skip_text_spaces();
        int32_t number = 0;
        size_t length = 0;
        switch (letter) {
        case u'%':
            if (t >= text.size() || text[t] != u'%') return false;
            t++;
            break;
        case u'A':
        case u'a': {
            const bool full = letter == u'A';
            // The weekday is only stepped over: it is neither stored nor compared with the date.
            uint32_t primary = full ? kXoDateWeekdayNames : kXoDateAbbreviatedWeekdayNames;
            uint32_t other = full ? kXoDateAbbreviatedWeekdayNames : kXoDateWeekdayNames;
            if (FindName(names, primary, 7, text, t, length) < 0 &&
                (!lenient || FindName(names, other, 7, text, t, length) < 0)) {
                if (!lenient) return false;
                // A lenient picture may lack its weekday. With "%A, %B %d" and the text "March 5",
                // the picture's ", " is passed over together with the name, and reading resumes at
                // "%B".
                skip_to_next_element();
                continue;
            }
            t += length;
            break;
        }
        case u'B':
        case u'b': {
            const bool full = letter == u'B';
            uint32_t primary = full ? kXoDateMonthNames : kXoDateAbbreviatedMonthNames;
            uint32_t other = full ? kXoDateAbbreviatedMonthNames : kXoDateMonthNames;
            int32_t month = FindName(names, primary, 12, text, t, length);
            // Either width of month name is accepted even in a strict picture, unlike the weekday.
            // The width the picture names is tried first.
            if (month < 0) month = FindName(names, other, 12, text, t, length);
            if (month < 0) return false;
            t += length;
            record.month = month + 1;
            found |= kXoDateFoundMonth;
            break;
        }
        case u'Y':
        case u'y':
            if (!ReadNumber(text, t, number, length)) {
                // ReadNumber has not moved t, so the element is simply passed over. The year flag
                // stays clear, and Complete later puts in the current year.
                if (lenient || year_may_be_missing) continue;
                return false;
            }
            // A year too long for 32 bits is no year: read as the largest one it would name a
            // moment the text does not.
            if (number == std::numeric_limits<int32_t>::max() ||
                number == std::numeric_limits<int32_t>::min())
                return false;
            // Only years written in one or two characters get a century. With a cutoff of 35, "34"
            // becomes 2034 and "35" becomes 1935, while "0034" stays the year 34.
            if (number >= 0 && number < 100 && length <= 2) number += number < century_cutoff ? 2000 : 1900;
            record.year = number;
            found |= kXoDateFoundYear;
            break;
        case u'p': {
            const std::u16string& pm = names.entries[kXoDateAfternoonMarker];
            const std::u16string& am = names.entries[kXoDateMorningMarker];
            if (MatchesAt(text, t, pm)) {
                // Only noted here, since the marker may come before the hour in the picture; the
                // 12 hours are added after the loop.
                afternoon = true;
                t += pm.size();
            } else if (!am.empty()) {
                if (!MatchesAt(text, t, am)) return false;
                t += am.size();
            }
            break;
        }
        case u'd':
        case u'm':
        case u'H':
        case u'J':
        case u'I':
        case u'M':
        case u'S':
        case u'w':
        case u'z': {
            // These elements need a number even in a lenient picture. Ranges are not checked here:
            // FromInternet and Complete refuse a bad record, while FromItems carries the excess
            // over.
            if (!ReadNumber(text, t, number, length)) return false;
            switch (letter) {
            case u'd':
                record.day = number;
                found |= kXoDateFoundDay;
                break;
            case u'm':
                record.month = number;
                found |= kXoDateFoundMonth;
                break;
            case u'I':
                // Twelve counts as zero, so 12 AM gives hour 0 and 12 PM gives 0 + 12 = 12.
                record.hour = number == 12 ? 0 : number;
                found |= kXoDateFoundHour;
                break;
            case u'H':
            case u'J':
                record.hour = number;
                found |= kXoDateFoundHour;
                break;
            case u'M':
                record.minute = number;
                found |= kXoDateFoundMinute;
                break;
            case u'S':
                record.second = number;
                found |= kXoDateFoundSecond;
                break;
            case u'z':
                // Turns hours and minutes written as one number into minutes, 40 less for each
                // hour: +0530 gives 530 - 5 * 40 = 330. Division truncates toward zero, so
                // negative offsets work alike: -0330 gives -330 + 120 = -210.
                record.bias = number - (number / 100) * 40;
                found |= kXoDateFoundBias;
                break;
            default:
                break; // the weekday number is read but not used
            }
            break;
        }
        default:
            return false;
        }
    }
    // Together these checks allow a date of month and day with or without a year, and a time of
    // hour and minute with or without seconds. Complete relies on this when it fills the gaps.
    if ((found & kXoDateFoundYear) != 0 && (found & kXoDateFoundMonth) == 0) return false;
    if (!Both(found, kXoDateFoundMonth, kXoDateFoundDay)) return false;
    if ((found & kXoDateFoundSecond) != 0 && (found & kXoDateFoundMinute) == 0) return false;
    if (!Both(found, kXoDateFoundHour, kXoDateFoundMinute)) return false;
    // An overlong hour stays saturated (and so invalid) in the afternoon too.
    if (afternoon)
        record.hour = record.hour > std::numeric_limits<int32_t>::max() - 12
                          ? std::numeric_limits<int32_t>::max()
                          : record.hour + 12;
    x_record = record;
    x_position = t;
    // Flags are added, not replaced, so a date and a time read by separate calls end up in one
    // set.
    x_found |= found;
    return true;
}

namespace {

constexpr uint32_t kDateFields = kXoDateFoundYear | kXoDateFoundMonth | kXoDateFoundDay;
// Seconds are left out because a time is complete without them.
constexpr uint32_t kTimeFields = kXoDateFoundHour | kXoDateFoundMinute;
constexpr double kLastSecond = 32535244799.0; // the largest count of seconds read as a date

bool FromNumber(double number, XoDateTime& r_universal) {
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(number >= 0 && number <= kLastSecond)) return false;
    r_universal = XoDateFromSeconds(static_cast<int64_t>(std::llround(number)));
    return true;
}

bool FromItems(const XoDateNames& names, const XoDateSettings& settings, std::u16string_view text,
               XoDateTime& r_universal) {
    size_t position = 0;
    uint32_t found = 0;
    XoDateTime record;
    if (!XoDateParsePicture(names, settings.century_cutoff, false, kXoDateItemsPicture, text, position,
                            record, found))
        return false;
    // Normalizing comes first, so items may lie outside their ranges: month 13 of 2024 becomes
    // January 2025.
    return XoDateNormalize(record) && XoDateLocalToUniversal(record, r_universal);
}

bool FromInternet(const XoDateSettings& settings, std::u16string_view text, XoDateTime& r_universal) {
    size_t position = 0;
    uint32_t found = 0;
    XoDateTime record;
    if (!XoDateParsePicture(XoDateEnglishNames(), settings.century_cutoff, false, kXoDateInternetPicture,
                            text, position, record, found) ||
        !XoDateIsValid(record))
        return false;
    // Universal time is local time less the bias. The record is validated before this, because the
    // minute may now be far out of range: 4:15 at +0530 gives minute -315, which normalizing turns
    // into 22:45 of the day before.
    record.minute -= record.bias;
    if (!XoDateNormalize(record)) return false;
    r_universal = record;
    return true;
}

// The time pictures in the order they are tried: the English ones first when the table is
// another one, then the table's own.
bool ParseTime(const XoDateNames& names, const XoDateSettings& settings, std::u16string_view text,
               size_t& x_position, XoDateTime& x_record, uint32_t& x_found) {
    // A picture can match without using up the text, so a short one tried first could succeed and
    // leave the seconds unread.
    static const uint32_t kOrder[] = {kXoDateLong12HourPicture, kXoDateShort12HourPicture,
                                      kXoDateLong24HourPicture, kXoDateShort24HourPicture};
    if (!names.english) {
        for (uint32_t entry : kOrder)
            if (XoDateParsePicture(XoDateEnglishNames(), settings.century_cutoff, true,
                                   XoDateEnglishNames().entries[entry], text, x_position, x_record, x_found))
                return true;
    }
    // An empty picture would match at once without reading anything, so entries the table lacks
    // must be skipped.
    for (uint32_t entry : kOrder)
        if (!names.entries[entry].empty() &&
            XoDateParsePicture(names, settings.century_cutoff, true, names.entries[entry], text, x_position,
                               x_record, x_found))
            return true;
    return false;
}

bool ParseDate(const XoDateNames& names, const XoDateSettings& settings, uint32_t entry,
               std::u16string_view text, size_t& x_position, XoDateTime& x_record, uint32_t& x_found) {
    return !names.entries[entry].empty() &&
           XoDateParsePicture(names, settings.century_cutoff, true, names.entries[entry], text, x_position,
                              x_record, x_found);
}

// The free scan: dates and times in any order, until the text is used up.
bool ParseFree(const XoDateNames& names, const XoDateSettings& settings, std::u16string_view text,
               XoDateTime& x_record, uint32_t& x_found) {
    static const uint32_t kDateOrder[] = {kXoDateLongDatePicture, kXoDateAbbreviatedDatePicture,
                                          kXoDateShortDatePicture};
    size_t position = 0;
    for (;;) {
        const size_t before = position;
        bool matched = false;
        // Each kind is sought only until one of its fields is found, so a second date or time is
        // left unread and makes the scan fail. For "3/5/2024 10:30" one round reads the date, the
        // next the time, and the third finds nothing to seek and sees the text used up.
        if ((x_found & kDateFields) == 0)
            for (uint32_t entry : kDateOrder)
                if ((matched = ParseDate(names, settings, entry, text, position, x_record, x_found))) break;
        if (!matched && (x_found & kTimeFields) == 0)
            matched = ParseTime(names, settings, text, position, x_record, x_found);
        // A match that reads nothing cannot end the scan; it counts as no match.
        if (!matched || position == before) return position >= text.size();
    }
}

// One from form over the text at the position.
bool ParseForm(const XoDateNames& names, const XoDateSettings& settings, uint32_t form,
               std::u16string_view text, size_t& x_position, XoDateTime& x_record, uint32_t& x_found) {
    // Drops the locale part of the code: 2014 becomes 14, the long date.
    const uint32_t base = form % 1000;
    // All the time forms are read alike, since ParseTime tries every length itself.
    if (base >= kXoDateFormTime && base < kXoDateFormDate)
        return ParseTime(names, settings, text, x_position, x_record, x_found);
    // Maps the date forms onto the plain lengths: 14 - 11 = 3, long. The bare date form gives 0
    // and so falls to the short picture.
    const uint32_t length = base >= kXoDateFormDate ? base - kXoDateFormDate : base;
    uint32_t entry = length == kXoDateFormLong          ? kXoDateLongDatePicture
                     : length == kXoDateFormAbbreviated ? kXoDateAbbreviatedDatePicture
                                                        : kXoDateShortDatePicture;
    return ParseDate(names, settings, entry, text, x_position, x_record, x_found);
}

// Fills the fields the text did not give, checks the record and turns it into universal time.
bool Complete(XoDateTime record, uint32_t found, XoDateTime& r_universal) {
    // The clock is consulted only when part of the date is missing. A text with only a time thus
    // means today, and "3/5" means that day of the current year.
    if ((found & kDateFields) != kDateFields) {
        XoDateTime today;
        if (!XoDateCurrentLocal(today)) return false;
        if ((found & kXoDateFoundYear) == 0) record.year = today.year;
        if ((found & kXoDateFoundMonth) == 0) record.month = today.month;
        if ((found & kXoDateFoundDay) == 0) record.day = today.day;
    }
    if ((found & kTimeFields) != 0) {
        if ((found & kXoDateFoundSecond) == 0) record.second = 0;
    } else {
        record.hour = 0;
        record.minute = 0;
        record.second = 0;
        record.bias = 0;
    }
    // A record that fails the validity check is refused here, not carried into the next field as
    // FromItems does.
    return XoDateIsValid(record) && XoDateLocalToUniversal(record, r_universal);
}

} // namespace

bool XoDateParse(const XoDateSettings& settings, std::u16string_view text, const double* number,
                 uint32_t from_primary, uint32_t from_secondary, XoDateTime& r_universal) {
    const XoDateNames& names = XoDateNamesForForm(settings, from_primary);
    const uint32_t base = from_primary % 1000;
    if (from_primary == 0) {
        // ParseFree would count an empty text as used up, and Complete would then make it today at
        // midnight.
        if (text.empty()) return false;
        // A numeric value is settled here: one outside the range of seconds fails and is not tried
        // as any other form.
        if (number != nullptr) return FromNumber(*number, r_universal);
        if (FromItems(names, settings, text, r_universal)) return true;
        if (FromInternet(settings, text, r_universal)) return true;
        XoDateTime record;
        uint32_t found = 0;
        if (!ParseFree(names, settings, text, record, found)) return false;
        return Complete(record, found, r_universal);
    }
    if (base == kXoDateFormSeconds) return number != nullptr && FromNumber(*number, r_universal);
    if (base == kXoDateFormItems) return FromItems(names, settings, text, r_universal);
    if (base == kXoDateFormInternet || base == kXoDateFormInternetDate)
        return FromInternet(settings, text, r_universal);
    XoDateTime record;
    uint32_t found = 0;
    // Both forms share the position, the record and the flags, so the second form reads on from
    // where the first stopped and the two must be given in the order of the text.
    size_t position = 0;
    if (!ParseForm(names, settings, from_primary, text, position, record, found)) return false;
    if (from_secondary != 0 && !ParseForm(XoDateNamesForForm(settings, from_secondary), settings,
                                          from_secondary, text, position, record, found))
        return false;
    // Unlike the free scan's pictures, the given forms get no further round, so any text left
    // after them is an error.
    if (position < text.size()) return false;
    return Complete(record, found, r_universal);
}
