// Fuzz target of the text attributes of styled text: the first byte picks the attribute
// (textAlign, textFont, textHeight, textSize, textStyle), the rest is its text as UTF-8. A parse
// either succeeds, leaving no error, and the formatted value parses back to the same values, or
// fails with exactly one error line and leaves the values as they were. A formatted value read
// again formats the same (a font name keeps only what follows its first comma, so a name with a
// comma is not read again).
#include "rendering/tests/fuzz/rendering_fuzz.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/value_record.h"
#include "rendering/text_style.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_errors.h"

#include <cstdlib>

namespace {

constexpr uint32_t kProperties[] = {kXoPropertyIdTextalign, kXoPropertyIdTextfont, kXoPropertyIdTextheight,
                                    kXoPropertyIdTextsize, kXoPropertyIdTextstyle};

bool Same(const XoTextAttributes& a, const XoTextAttributes& b) {
    return a.flags == b.flags && a.font == b.font && a.height == b.height && a.size == b.size &&
           a.style == b.style;
}

} // namespace

int XoTextAttributeFuzzInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 4096) return 0;
    uint32_t property = kProperties[data[0] % 5];
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithBytes(data + 1, uint32_t(size - 1), kXoStringEncodingUTF8, false, text.out()))
        return 0;
    Xoexecerrors.clear();
    XoTextAttributes values;
    values.flags = 0xA5A5;
    values.height = 7;
    values.size = 9;
    values.style = 0x55;
    XoTextAttributes before = values;
    XoExecContext context;
    if (!XoTextAttributeParse(context, property, text.get(), values)) {
        if (Xoexecerrors.getCount() != 1 || !Same(values, before)) std::abort();
        Xoexecerrors.clear();
        return 0;
    }
    if (!Xoexecerrors.isEmpty()) std::abort();
    XoValueRef formatted = nullptr;
    if (!XoTextAttributeFormat(property, values, formatted) || formatted == nullptr) std::abort();
    if (XoValueGetTypeCode(formatted) == kXoValueTypeCodeString) {
        auto first = static_cast<XoStringRef>(formatted);
        uint32_t comma = 0;
        bool read_again = property != kXoPropertyIdTextfont ||
                          !XoStringFirstIndexOfChar(first, ',', 0, kXoStringOptionsExact, comma);
        if (read_again) {
            XoTextAttributes again = values;
            again.font = values.font != nullptr ? XoValueRetainAs(values.font) : nullptr;
            XoExecContext check;
            XoValueRef second = nullptr;
            if (!XoTextAttributeParse(check, property, first, again) ||
                !XoTextAttributeFormat(property, again, second) || second == nullptr ||
                !XoStringIsEqualTo(first, static_cast<XoStringRef>(second), kXoStringOptionsExact))
                std::abort();
            XoValueRelease(second);
            XoValueRelease(again.font);
        }
    }
    XoValueRelease(formatted);
    XoValueRelease(values.font);
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoTextAttributeFuzzInput(data, size) : 0;
}
#endif
