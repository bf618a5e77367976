// Text written on Mac OS Roman systems: the fixed byte table to the native set. Characters the
// two sets share map to their native byte; the Mac characters without a native form take the
// native bytes no Mac character uses (most of the control bytes, and the native characters
// missing from Mac OS Roman).
#include "stacks/stack_file_io.h"

#include <array>

namespace {

constexpr uint8_t kMacToNative[256] = {
    0,   138, 154, 166, 173, 178, 179, 185, 8,   9,   10,  188, 189, 13,  190, 208, //
    215, 221, 222, 240, 253, 254, 22,  23,  24,  25,  26,  27,  28,  29,  30,  31,  //
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  //
    48,  49,  50,  51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  62,  63,  //
    64,  65,  66,  67,  68,  69,  70,  71,  72,  73,  74,  75,  76,  77,  78,  79,  //
    80,  81,  82,  83,  84,  85,  86,  87,  88,  89,  90,  91,  92,  93,  94,  95,  //
    96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, //
    112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 127, //
    196, 197, 199, 201, 209, 214, 220, 225, 224, 226, 228, 227, 229, 231, 233, 232, //
    234, 235, 237, 236, 238, 239, 241, 243, 242, 244, 246, 245, 250, 249, 251, 252, //
    134, 176, 162, 163, 167, 149, 182, 223, 174, 169, 153, 180, 168, 14,  198, 216, //
    15,  177, 16,  17,  165, 181, 18,  19,  20,  21,  22,  170, 186, 23,  230, 248, //
    191, 161, 172, 24,  131, 25,  27,  171, 187, 133, 160, 192, 195, 213, 140, 156, //
    150, 151, 147, 148, 145, 146, 247, 28,  255, 159, 29,  164, 139, 155, 30,  31,  //
    135, 183, 130, 132, 137, 194, 202, 193, 203, 200, 205, 206, 207, 204, 211, 212, //
    128, 210, 218, 219, 217, 129, 136, 152, 175, 141, 142, 143, 184, 144, 157, 158, //
};

} // namespace

uint8_t XoMacRomanToNative(uint8_t mac) {
    return kMacToNative[mac];
}

uint8_t XoNativeToMacRoman(uint8_t native) {
    static const auto inverse = [] {
        std::array<uint8_t, 256> table{};
        for (uint32_t i = 0; i < 256; i++)
            table[i] = uint8_t(i);
        std::array<bool, 256> taken{};
        for (uint32_t mac = 0; mac < 256; mac++)
            if (!taken[kMacToNative[mac]]) {
                taken[kMacToNative[mac]] = true;
                table[kMacToNative[mac]] = uint8_t(mac);
            }
        return table;
    }();
    return inverse[native];
}

void XoTranslateMacToNative(char* chars, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        chars[i] = char(kMacToNative[uint8_t(chars[i])]);
}
