// The two key tables (plain and shifted, indexed by virtual-key code 0 to 222), the AltGr
// tracker and the keysym form the X11 screen uses.
#include "platform/x11/key_translation.h"

#include <array>

namespace {

constexpr uint32_t kVirtualControl = 17;
constexpr uint32_t kVirtualMenu = 18;
constexpr uint32_t kTableSize = 223;

struct KeyTables {
    std::array<uint16_t, kTableSize> plain{};
    std::array<uint16_t, kTableSize> shifted{};
};

constexpr void Set(KeyTables& t, uint32_t key, uint16_t plain, uint16_t shifted) {
    t.plain[key] = plain;
    t.shifted[key] = shifted;
}
constexpr void Set(KeyTables& t, uint32_t key, uint16_t both) {
    Set(t, key, both, both);
}

constexpr KeyTables MakeTables() {
    KeyTables t;
    Set(t, 8, 0xFF08);
    Set(t, 9, 0xFF09);
    Set(t, 12, 0xFFBD, 0xFFB5);
    Set(t, 13, 0xFF0D);
    Set(t, 16, 0xFFE1);
    Set(t, 17, 0xFFE3);
    Set(t, 18, 0xFFE9);
    Set(t, 19, 0xFF13, 0xFF6B);
    Set(t, 20, 0xFFE5);
    Set(t, 27, 0xFF1B);
    Set(t, 32, 0x20);
    constexpr uint16_t kNavigation[8] = {0xFF55, 0xFF56, 0xFF57, 0xFF50, 0xFF51, 0xFF52, 0xFF53, 0xFF54};
    for (uint32_t i = 0; i < 8; i++)
        Set(t, 33 + i, kNavigation[i]);
    Set(t, 41, 0xFF60);
    Set(t, 42, 0xFF61);
    Set(t, 43, 0xFF62);
    Set(t, 44, 0xFF61);
    Set(t, 45, 0xFF63);
    Set(t, 46, 0xFFFF);
    Set(t, 47, 0xFF6A);
    constexpr char kShiftedDigits[] = ")!@#$%^&*(";
    for (uint32_t i = 0; i < 10; i++)
        Set(t, 48 + i, static_cast<uint16_t>('0' + i), static_cast<uint16_t>(kShiftedDigits[i]));
    for (uint32_t i = 0; i < 26; i++)
        Set(t, 65 + i, static_cast<uint16_t>('a' + i), static_cast<uint16_t>('A' + i));
    Set(t, 91, 0xFF6C);
    Set(t, 92, 0xFF6D);
    Set(t, 93, 0xFF67);
    constexpr uint16_t kKeypadShifted[10] = {0xFF9E, 0xFF9C, 0xFF99, 0xFF9B, 0xFF96,
                                             0xFF9D, 0xFF98, 0xFF95, 0xFF97, 0xFF9A};
    for (uint32_t i = 0; i < 10; i++)
        Set(t, 96 + i, static_cast<uint16_t>(0xFFB0 + i), kKeypadShifted[i]);
    for (uint32_t i = 0; i < 6; i++)
        Set(t, 106 + i, static_cast<uint16_t>(0xFFAA + i));
    for (uint32_t i = 0; i < 24; i++)
        Set(t, 112 + i, static_cast<uint16_t>(0xFFBE + i));
    Set(t, 144, 0xFF7F);
    Set(t, 145, 0xFF14, 0xFF20);
    constexpr uint32_t kPunctuationKeys[11] = {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222};
    constexpr char kPunctuationPlain[] = ";=,-./`[\\]'";
    constexpr char kPunctuationShifted[] = ":+<_>?~{|}\"";
    for (uint32_t i = 0; i < 11; i++)
        Set(t, kPunctuationKeys[i], static_cast<uint16_t>(kPunctuationPlain[i]),
            static_cast<uint16_t>(kPunctuationShifted[i]));
    return t;
}

constexpr KeyTables kTables = MakeTables();

constexpr uint32_t kShift = 0x1, kControl = 0x2, kAlt = 0x4, kCapsLock = 0x80;

} // namespace

uint16_t XoKeyTableEntry(uint32_t virtual_key, bool shifted) {
    if (virtual_key >= kTableSize) return 0;
    return shifted ? kTables.shifted[virtual_key] : kTables.plain[virtual_key];
}

uint32_t XoTranslateKey(XoKeyTranslator& translator, uint32_t virtual_key, uint32_t lparam,
                        bool live_modifiers, uint32_t modifiers) {
    bool extended = (lparam & kXoKeyExtendedBit) != 0;
    // AltGr arrives as a Control press without the extended bit followed by a right Alt press.
    uint8_t state = translator.altgr;
    if (state == 0 && virtual_key == kVirtualControl && !extended)
        translator.altgr = 1;
    else if (state == 1 && virtual_key == kVirtualMenu && extended)
        translator.altgr = 2;
    else if (state == 2 || state == 3)
        translator.altgr = 3;
    else
        translator.altgr = 0;
    if (live_modifiers) translator.modifiers = modifiers;
    if (translator.altgr == 3) {
        if ((translator.modifiers & (kControl | kAlt)) == (kControl | kAlt))
            translator.modifiers &= ~(kControl | kAlt);
        else
            translator.altgr = 0;
    }
    if (virtual_key >= kTableSize) return virtual_key;
    bool shifted = (translator.modifiers & (kShift | kCapsLock)) != 0;
    uint32_t code = XoKeyTableEntry(virtual_key, shifted);
    if (code == 0xFF0D && extended) code = 0xFF8D;
    return code;
}

uint32_t XoKeyCodeFromKeysym(uint32_t keysym, uint32_t character) {
    // Keys that type a printable character are that character; control characters (Return,
    // Tab, Backspace, Escape, Delete) keep the keysym of the key.
    if (character >= 0x20 && character != 0x7F) return character < 256 ? character : character + 0x1000000;
    // Shift-Tab is the left tab of the keyboard mapping: the engine's Tab with Shift.
    constexpr uint32_t kIsoLeftTab = 0xFE20, kTab = 0xFF09;
    if (keysym == kIsoLeftTab) return kTab;
    return keysym;
}
