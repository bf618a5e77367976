// Fuzz target of the date and time reader: the bytes are UTF-8 text read in every form (the
// English table and the user's). A text that reads gives a valid time, and that time written
// as seconds (when the count is one the reader takes) and as date items reads back as the same
// moment.
#include "exec/date_time.h"
#include "exec/tests/fuzz/exec_fuzz.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"

#include <cstdlib>
#include <string>

namespace {

std::u16string Units(const uint8_t* data, size_t size) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithBytes(data, uint32_t(size), kXoStringEncodingUTF8, false, text.out())) return {};
    std::u16string units(XoStringGetLength(text.get()), u'\0');
    XoStringGetChars(text.get(), {0, uint32_t(units.size())}, units.data());
    return units;
}

void ReadsBack(const XoDateSettings& settings, const XoDateTime& universal, uint32_t form) {
    std::u16string written;
    if (!XoDateWrite(settings, universal, form, 0, written)) return;
    // Seconds come to the reader as a number, as the callers convert them.
    // (Counts below 0 or past the year 3000 are no dates to the reader.)
    double seconds = 0;
    if (form == kXoDateFormSeconds) {
        seconds = std::stod(std::string(written.begin(), written.end()));
        if (seconds < 0 || seconds > 32535244799.0) return;
    }
    XoDateTime back;
    if (!XoDateParse(settings, written, form == kXoDateFormSeconds ? &seconds : nullptr, form, 0, back) ||
        XoDateToSeconds(back) != XoDateToSeconds(universal))
        std::abort();
}

} // namespace

int XoDateParseFuzzInput(const uint8_t* data, size_t size) {
    if (size > 1024) return 0;
    std::u16string text = Units(data, size);
    XoDateSettings settings;
    for (uint32_t from : {0u, uint32_t(kXoDateFormEnglish), uint32_t(kXoDateFormSystem)}) {
        XoDateTime universal;
        if (!XoDateParse(settings, text, nullptr, from, 0, universal)) continue;
        XoDateTime local;
        if (!XoDateUniversalToLocal(universal, local)) continue;
        if (!XoDateIsValid(local)) std::abort();
        ReadsBack(settings, universal, kXoDateFormSeconds);
        // Date items of a year below 100 read back through the century cutoff.
        if (local.year >= 100) ReadsBack(settings, universal, kXoDateFormItems);
    }
    XoErrorReset();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoDateParseFuzzInput(data, size) : 0;
}
#endif
