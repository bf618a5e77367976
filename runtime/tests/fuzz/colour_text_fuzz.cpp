// Fuzz target of the colour-text parser: any bytes are read without a fault; a failed parse
// leaves the colour alone, a parse is repeatable, and the channels of a numeric or named result
// read back through "r,g,b" of their high bytes when they are whole 8-bit values. Built with
// libFuzzer when TARVISH_FUZZ is on; a test runs its seed corpus through the same entry.
#include "runtime/colour_parsing.h"

#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const XoColor unset = {1, 2, 3};
    XoColor colour = unset;
    XoColourTextForm form = XoColourParseText(text, colour);
    if (form == XoColourTextForm::kNone) {
        if (colour.red != 1 || colour.green != 2 || colour.blue != 3) std::abort();
        return 0;
    }
    XoColor again = unset;
    if (XoColourParseText(text, again) != form || again.red != colour.red || again.green != colour.green ||
        again.blue != colour.blue)
        std::abort();
    if (colour.red % 257 == 0 && colour.green % 257 == 0 && colour.blue % 257 == 0) {
        std::string numbers = std::to_string(colour.red >> 8) + "," + std::to_string(colour.green >> 8) +
                              "," + std::to_string(colour.blue >> 8);
        XoColor back = unset;
        if (XoColourParseText(numbers, back) != XoColourTextForm::kNumbers || back.red != colour.red ||
            back.green != colour.green || back.blue != colour.blue)
            std::abort();
    }
    return 0;
}
