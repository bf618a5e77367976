// The script library's date and time operations: the date, time, name and picture functions,
// the clock, "is a date", the convert command and the twelveHourTime property. The date engine
// (exec/date_time.h) does the work; this file reads the context's settings and turns the
// engine's text into string values.
#include "exec/date_time.h"
#include "exec/library_datetime.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"

#include <cmath>

namespace {

// Whether the time pictures are the 12-hour ones; a global of the engine.
bool s_twelve_hour_time = true;

// Takes a fresh copy for each operation, so a change to the cutoff, useSystemDate or
// twelveHourTime takes effect at the next call.
XoDateSettings SettingsOf(const XoExecContext& context) {
    XoDateSettings settings;
    settings.century_cutoff = static_cast<int16_t>(context.centuryCutoff);
    settings.use_system_date = context.useSystemDate != 0;
    settings.twelve_hour_time = s_twelve_hour_time;
    return settings;
}

// The only way these operations fail: a string that cannot be made.
bool MakeString(XoExecContext& context, const std::u16string& text, XoStringRef& r_string) {
    // Made in a local variable first, so r_string keeps its old value on failure. On success the
    // caller owns the new reference.
    XoStringRef string = nullptr;
    if (!XoStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), string)) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_string = string;
    return true;
}

// Copies the units out of the string, so the text no longer depends on it. On failure the status
// is error and r_text is untouched.
bool TextOf(XoExecContext& context, XoStringRef string, std::u16string& r_text) {
    const uint32_t length = XoStringGetLength(string);
    // An empty string has its own branch, so a null pointer below can only mean a failure.
    const XoUnichar* units = length == 0 ? u"" : XoStringGetCharPtr(string);
    if (units == nullptr) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_text.assign(units, length);
    return true;
}

// The engine's clock, the one timed messages and waits run on.
double Now() {
    return XoSystemGetCurrentTime();
}

// The form words of the property node come as their property codes plus the locale: "english"
// and "system" alone (6 and 7) ask for no length.
uint32_t FormOfProperty(uint32_t format) {
    const uint32_t base = format % 1000;
    const uint32_t locale = format - base;
    // Any other base is no length that the functions know; only the locale part is kept, and the
    // Eval functions then use their default length.
    if (base != kXoDateFormShort && base != kXoDateFormAbbreviated && base != kXoDateFormLong &&
        base != kXoDateFormInternet)
        return locale;
    return format;
}

// Writes today's date in local time. If the clock cannot be turned into local time, the status
// becomes error and r_string is not written.
void EvalDate(XoExecContext& context, uint32_t form, XoStringRef& r_string) {
    XoDateTime local;
    if (!XoDateCurrentLocal(local)) {
        context.status = kXoExecStatusError;
        return;
    }
    const XoDateSettings settings = SettingsOf(context);
    const XoDateNames& names = XoDateNamesForForm(settings, form);
    std::u16string text;
    switch (form % 1000) {
    case kXoDateFormAbbreviated:
        text = XoDateFormat(names, names.entries[kXoDateAbbreviatedDatePicture], local);
        break;
    case kXoDateFormLong:
        text = XoDateFormat(names, names.entries[kXoDateLongDatePicture], local);
        break;
    case kXoDateFormInternet:
        // English names even under a system form, and the picture holds the time and offset as
        // well, so EvalTime writes the same text for this form.
        text = XoDateFormat(XoDateEnglishNames(), kXoDateInternetPicture, local);
        break;
    default:
        text = XoDateFormat(names, names.entries[kXoDateShortDatePicture], local);
        break;
    }
    MakeString(context, text, r_string);
}

// Works like EvalDate, but the twelveHourTime setting chooses between two pairs of pictures. The
// abbreviated length has no time picture of its own and gives the short one.
void EvalTime(XoExecContext& context, uint32_t form, XoStringRef& r_string) {
    XoDateTime local;
    if (!XoDateCurrentLocal(local)) {
        context.status = kXoExecStatusError;
        return;
    }
    const XoDateSettings settings = SettingsOf(context);
    const XoDateNames& names = XoDateNamesForForm(settings, form);
    std::u16string text;
    if (form % 1000 == kXoDateFormInternet) {
        text = XoDateFormat(XoDateEnglishNames(), kXoDateInternetPicture, local);
    } else {
        const bool is_long = form % 1000 == kXoDateFormLong;
        const uint32_t entry = settings.twelve_hour_time
                                   ? (is_long ? kXoDateLong12HourPicture : kXoDateShort12HourPicture)
                                   : (is_long ? kXoDateLong24HourPicture : kXoDateShort24HourPicture);
        text = XoDateFormat(names, names.entries[entry], local);
    }
    MakeString(context, text, r_string);
}

// Numbers 1 to count, or the full or abbreviated names, one per line.
void EvalNames(XoExecContext& context, uint32_t form, uint32_t full, uint32_t abbreviated, uint32_t count,
               XoStringRef& r_string) {
    // The settings are a temporary, but the reference stays good: it points to one of the two
    // static tables.
    const XoDateNames& names = XoDateNamesForForm(SettingsOf(context), form);
    std::u16string text;
    for (uint32_t i = 0; i < count; i++) {
        // The break goes before every line but the first, so the text does not end in one.
        if (i > 0) text.push_back(u'\n');
        switch (form % 1000) {
        case kXoDateFormShort:
            // Writes the number digit by digit, with a tens digit of 1 from 10 on: 9 gives 9, 10
            // gives 10 and 12 gives 12. This holds up to 19, enough for months and weekdays.
            if (i + 1 >= 10) text.push_back(u'1');
            text.push_back(static_cast<char16_t>(u'0' + (i + 1) % 10));
            break;
        case kXoDateFormAbbreviated:
            text += names.entries[abbreviated + i];
            break;
        default:
            text += names.entries[full + i];
            break;
        }
    }
    MakeString(context, text, r_string);
}

void EvalDateFormat(XoExecContext& context, uint32_t form, XoStringRef& r_string) {
    // Unlike EvalDate, this does not look at useSystemDate: without an explicit English form the
    // answer is the system's picture.
    const bool english = form >= kXoDateFormEnglish && form < kXoDateFormSystem;
    const XoDateNames& names = english ? XoDateEnglishNames() : XoDateSystemNames();
    uint32_t entry = kXoDateShortDatePicture;
    if (form % 1000 == kXoDateFormAbbreviated) entry = kXoDateAbbreviatedDatePicture;
    if (form % 1000 == kXoDateFormLong) entry = kXoDateLongDatePicture;
    std::u16string picture = names.entries[entry];
    // The leading mark is not part of the picture shown to scripts: "^%#m/%#d/%y" is returned as
    // "%#m/%#d/%y".
    if (!picture.empty() && (picture[0] == u'!' || picture[0] == u'^')) picture.erase(0, 1);
    MakeString(context, picture, r_string);
}

// The value read as a date and written in the to forms; false when it is no date. The context's
// status is error only when memory ran out.
bool Convert(XoExecContext& context, XoValueRef value, XoStringRef text, uint32_t from_primary,
             uint32_t from_secondary, uint32_t to_primary, uint32_t to_secondary, std::u16string& r_output) {
    std::u16string input;
    if (!TextOf(context, text, input)) return false;
    double number = 0;
    // Empty text is never tried as a number. The number goes to the parser beside the text, and a
    // null pointer there tells it that the value has no numeric reading.
    const bool numeric = !input.empty() && context.convertToReal(value, number);
    const XoDateSettings settings = SettingsOf(context);
    XoDateTime universal;
    if (!XoDateParse(settings, input, numeric ? &number : nullptr, from_primary, from_secondary, universal))
        return false;
    return XoDateWrite(settings, universal, to_primary, to_secondary, r_output);
}

// The output of convert: the new text on success (the result emptied), the input unchanged
// and "invalid date" in the result otherwise.
bool ConvertOutput(XoExecContext& context, XoStringRef text, uint32_t from_primary, uint32_t from_secondary,
                   uint32_t to_primary, uint32_t to_secondary, XoStringRef& r_text) {
    std::u16string output;
    // The string serves both as the value and as its text. The result is emptied only after the
    // new string exists, so a failure to make it leaves the result as it was.
    if (Convert(context, text, text, from_primary, from_secondary, to_primary, to_secondary, output)) {
        if (!MakeString(context, output, r_text)) return false;
        context.clearResult();
        return true;
    }
    // Convert answers false both for a failure and for text that is no date; the status tells them
    // apart. This relies on the status not being error on entry.
    if (context.status == kXoExecStatusError) return false;
    if (!context.setResultCString("invalid date")) {
        context.status = kXoExecStatusError;
        return false;
    }
    // The input gets an extra reference, so the caller owns r_text in the same way whether it is
    // new or the old text.
    r_text = XoValueRetainAs(text);
    return true;
}

} // namespace

void XoDateExecConvert(XoExecContext& context, XoStringRef text, uint32_t from_primary,
                       uint32_t from_secondary, uint32_t to_primary, uint32_t to_secondary) {
    XoStringRef output = nullptr;
    // After an error "it" keeps its value. Text that is no date is not an error: "it" then
    // receives the input unchanged.
    if (!ConvertOutput(context, text, from_primary, from_secondary, to_primary, to_secondary, output)) return;
    context.setIt(output);
    // Gives back the reference that ConvertOutput handed over.
    XoValueRelease(output);
}

void XoDateExecConvertIntoChunk(XoExecContext& context, XoStringRef text, uint32_t from_primary,
                                uint32_t from_secondary, uint32_t to_primary, uint32_t to_secondary,
                                XoStringRef& r_text) {
    // The answer can be ignored because a failure is already in the context's status; on success
    // the caller owns r_text.
    ConvertOutput(context, text, from_primary, from_secondary, to_primary, to_secondary, r_text);
}

void XoDateTimeEvalDate(XoExecContext& context, XoStringRef& r_string) {
    // Form 0 names no locale, so the useSystemDate setting chooses the names table.
    EvalDate(context, 0, r_string);
}
void XoDateTimeEvalTime(XoExecContext& context, XoStringRef& r_string) {
    EvalTime(context, 0, r_string);
}
void XoDateTimeEvalDateFormat(XoExecContext& context, XoStringRef& r_string) {
    EvalDateFormat(context, 0, r_string);
}
void XoDateTimeEvalMonthNames(XoExecContext& context, XoStringRef& r_string) {
    EvalNames(context, 0, kXoDateMonthNames, kXoDateAbbreviatedMonthNames, 12, r_string);
}
void XoDateTimeEvalWeekdayNames(XoExecContext& context, XoStringRef& r_string) {
    EvalNames(context, 0, kXoDateWeekdayNames, kXoDateAbbreviatedWeekdayNames, 7, r_string);
}

void XoPropertyEvalDate(XoExecContext& context, uint32_t format, XoStringRef& r_string) {
    // Property codes go through FormOfProperty first, which drops a base that is no length; the
    // other property functions below do the same.
    EvalDate(context, FormOfProperty(format), r_string);
}
void XoPropertyEvalTime(XoExecContext& context, uint32_t format, XoStringRef& r_string) {
    EvalTime(context, FormOfProperty(format), r_string);
}
void XoPropertyEvalDateFormat(XoExecContext& context, uint32_t format, XoStringRef& r_string) {
    EvalDateFormat(context, FormOfProperty(format), r_string);
}
void XoPropertyEvalMonthNames(XoExecContext& context, uint32_t format, XoStringRef& r_string) {
    EvalNames(context, FormOfProperty(format), kXoDateMonthNames, kXoDateAbbreviatedMonthNames, 12, r_string);
}
void XoPropertyEvalWeekdayNames(XoExecContext& context, uint32_t format, XoStringRef& r_string) {
    EvalNames(context, FormOfProperty(format), kXoDateWeekdayNames, kXoDateAbbreviatedWeekdayNames, 7,
              r_string);
}

void XoDateTimeEvalIsADate(XoExecContext& context, XoValueRef value, bool& r_result) {
    XoAutoRef<XoString> text;
    // A value that has no text form is simply no date.
    if (!context.convertToString(value, text.out())) {
        r_result = false;
        return;
    }
    std::u16string output;
    // Only success counts and the text is thrown away. Seconds are the cheapest target and need no
    // local time, so a zone conversion cannot turn a readable date into false.
    bool result = Convert(context, value, text.get(), 0, 0, kXoDateFormSeconds, 0, output);
    // On an error r_result is left unwritten, so callers must look at the status before using it.
    if (context.status == kXoExecStatusError) return;
    r_result = result;
}

void XoDateTimeEvalIsNotADate(XoExecContext& context, XoValueRef value, bool& r_result) {
    bool is_date = false;
    XoDateTimeEvalIsADate(context, value, is_date);
    // Without this test a failure would be reported as true, since is_date starts as false.
    if (context.status == kXoExecStatusError) return;
    r_result = !is_date;
}

void XoDateTimeEvalSeconds(XoExecContext&, double& r_number) {
    r_number = std::floor(Now());
}
void XoDateTimeEvalMilliseconds(XoExecContext&, double& r_number) {
    // Multiplies before rounding down, so the fraction counts: 12.3456 seconds give 12345
    // milliseconds. Ticks below are sixtieths of a second, so 2.5 seconds give 150.
    r_number = std::floor(Now() * 1000);
}
void XoDateTimeEvalTicks(XoExecContext&, double& r_number) {
    r_number = std::floor(Now() * 60);
}
void XoPropertyEvalSeconds(XoExecContext& context, double& r_number) {
    XoDateTimeEvalSeconds(context, r_number);
}
void XoPropertyEvalMilliseconds(XoExecContext& context, double& r_number) {
    XoDateTimeEvalMilliseconds(context, r_number);
}
void XoPropertyEvalTicks(XoExecContext& context, double& r_number) {
    XoDateTimeEvalTicks(context, r_number);
}
void XoPropertyEvalLongSeconds(XoExecContext&, double& r_number) {
    // The long forms leave out the rounding and keep the clock's fraction.
    r_number = Now();
}
void XoPropertyEvalLongMilliseconds(XoExecContext&, double& r_number) {
    r_number = Now() * 1000;
}
void XoPropertyEvalLongTicks(XoExecContext&, double& r_number) {
    r_number = Now() * 60;
}

void XoDateGetTwelveHourTime(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_twelve_hour_time;
}
void XoDateSetTwelveHourTime(XoExecContext&, XoNameRef, bool value) {
    // The flag is shared by the whole engine, not held per context, so every later time text
    // follows it.
    s_twelve_hour_time = value;
}
