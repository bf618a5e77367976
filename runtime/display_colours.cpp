// The display's colour operations: script texts through the colour parser, the list of colour
// names and the screen colour picker (no screen without windows).
#include "runtime/colour_parsing.h"
#include "runtime/display.h"

#include "foundation/text/string.h"

#include <string>

namespace {

// The text as single-byte characters; false when it holds a character that no colour text
// can contain.
bool ReadBytes(XoStringRef text, std::string& r_bytes) {
    uint32_t length = XoStringGetLength(text);
    std::u16string units(length, u'\0');
    XoStringGetChars(text, XoRange{0, length}, units.data());
    r_bytes.clear();
    r_bytes.reserve(length);
    for (char16_t unit : units) {
        if (unit > 0x7F) return false;
        r_bytes.push_back(static_cast<char>(unit));
    }
    return true;
}

} // namespace

bool XoDisplay::pickScreenColor(XoObject*, int16_t, int16_t, XoColor& r_colour) {
    r_colour = XoColor{0, 0, 0};
    return false;
}

bool XoDisplay::parseColor(XoStringRef text, XoColor& r_colour) {
    return parseColorString(text, r_colour, nullptr) == 1;
}

int XoDisplay::parseColorString(XoStringRef text, XoColor& r_colour, XoStringRef* r_name) {
    return XoColourParseString(text, r_colour, r_name);
}

int XoColourParseString(XoStringRef text, XoColor& r_colour, XoStringRef* r_name) {
    std::string bytes;
    if (!ReadBytes(text, bytes)) return 0;
    XoColor colour;
    XoColourTextForm form = XoColourParseText(bytes, colour);
    if (form == XoColourTextForm::kNone) return 0;
    if (r_name != nullptr) *r_name = form == XoColourTextForm::kNamed ? XoValueRetainAs(text) : nullptr;
    r_colour = colour;
    return 1;
}

bool XoDisplay::listColorNames(XoStringRef& r_text) {
    return XoNamedColourListCreate(r_text);
}

bool XoNamedColourListCreate(XoStringRef& r_text) {
    std::string text;
    for (const XoNamedColour& row : XoNamedColourTable()) {
        if (!text.empty()) text.push_back('\n');
        text.append(row.name);
    }
    return XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_text);
}
