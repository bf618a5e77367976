// Key translation: the plain and shifted tables (Shift or Caps Lock choose the shifted one),
// keypad Enter from the extended bit, codes above the tables, the AltGr sequence dropping
// Control and Alt, and the engine code of an X11 key with the character it typed.
#include "platform/x11/key_translation.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kShift = 1, kControl = 2, kAlt = 4, kCapsLock = 0x80;

uint32_t Translate(uint32_t key, uint32_t modifiers, uint32_t lparam = 0) {
    XoKeyTranslator translator;
    return XoTranslateKey(translator, key, lparam, true, modifiers);
}

TEST(KeyTranslationTest, TheTablesGiveKeysymsAndCharacters) {
    struct Case {
        uint32_t key, modifiers, expected;
    };
    const Case cases[] = {
        {8, 0, 0xFF08},     {13, 0, 0xFF0D},       {27, 0, 0xFF1B},      {32, 0, ' '},
        {37, 0, 0xFF51},    {40, 0, 0xFF54},       {46, 0, 0xFFFF},      {'1', 0, '1'},
        {'1', kShift, '!'}, {'1', kCapsLock, '!'}, {'0', kShift, ')'},   {'A', 0, 'a'},
        {'Z', kShift, 'Z'}, {96, 0, 0xFFB0},       {96, kShift, 0xFF9E}, {105, kShift, 0xFF9A},
        {111, 0, 0xFFAF},   {112, 0, 0xFFBE},      {135, 0, 0xFFD5},     {145, kShift, 0xFF20},
        {186, 0, ';'},      {186, kShift, ':'},    {192, kShift, '~'},   {220, 0, '\\'},
        {222, kShift, '"'}, {12, kShift, 0xFFB5},  {19, kShift, 0xFF6B}, {200, 0, 0},
        {223, 0, 223},      {300, kShift, 300},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Translate(c.key, c.modifiers), c.expected) << c.key;
}

TEST(KeyTranslationTest, ReturnWithTheExtendedBitIsKeypadEnter) {
    EXPECT_EQ(Translate(13, 0, kXoKeyExtendedBit), 0xFF8Du);
    EXPECT_EQ(Translate(13, 0, 0), 0xFF0Du);
}

TEST(KeyTranslationTest, AltGrDropsControlAndAltFromTheModifiers) {
    XoKeyTranslator translator;
    const uint32_t both = kControl | kAlt;
    XoTranslateKey(translator, 17, 0, true, kControl);             // left Control, not extended
    XoTranslateKey(translator, 18, kXoKeyExtendedBit, true, both); // right Alt, extended
    EXPECT_EQ(translator.altgr, 2);
    EXPECT_EQ(XoTranslateKey(translator, 'E', 0, true, both), 'e');
    EXPECT_EQ(translator.altgr, 3);
    EXPECT_EQ(translator.modifiers, 0u);
    // A plain Control+Alt chord is not AltGr: the modifiers stay.
    XoKeyTranslator chord;
    XoTranslateKey(chord, 18, 0, true, kAlt);
    EXPECT_EQ(XoTranslateKey(chord, 'E', 0, true, both), 'e');
    EXPECT_EQ(chord.modifiers, both);
}

TEST(KeyTranslationTest, AnX11KeyIsItsCharacterOrItsKeysym) {
    EXPECT_EQ(XoKeyCodeFromKeysym(0x61, 'a'), 0x61u);
    EXPECT_EQ(XoKeyCodeFromKeysym(0x20AC, 0x20AC), 0x20AC + 0x1000000u);
    EXPECT_EQ(XoKeyCodeFromKeysym(0xFF0D, '\r'), 0xFF0Du);
    EXPECT_EQ(XoKeyCodeFromKeysym(0xFF51, 0), 0xFF51u);
    EXPECT_EQ(XoKeyCodeFromKeysym(0xFFFF, 0x7F), 0xFFFFu);
}

} // namespace
