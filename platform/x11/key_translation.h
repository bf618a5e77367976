// Key translation: the engine's key codes (X11 keysym numbers for keys without a character, the
// character's code for characters, plus 0x1000000 from 256 on) from the virtual-key codes the
// engine's key tables are indexed by, and from X11 keysyms with the text they typed. The AltGr
// tracker drops Control and Alt from the modifiers of a character typed with AltGr.
#pragma once

#include <cstdint>

// The extended-key bit of a key message's parameter.
inline constexpr uint32_t kXoKeyExtendedBit = 1u << 24;

// The translator's state between keys: the AltGr sequence (0 to 3) and the stored modifiers
// (shift 1, control 2, alt 4, caps lock toggled 0x80).
struct XoKeyTranslator {
    uint8_t altgr = 0;
    uint32_t modifiers = 0;
};

// The engine key code of a virtual key (codes above 222 pass through unchanged). With
// `live_modifiers` the translator takes them as the current state first; the stored state
// then loses Control and Alt when they belong to an AltGr press.
uint32_t XoTranslateKey(XoKeyTranslator& translator, uint32_t virtual_key, uint32_t lparam,
                        bool live_modifiers, uint32_t modifiers);
// One entry of the plain or the shifted table (0 for no key).
uint16_t XoKeyTableEntry(uint32_t virtual_key, bool shifted);

// The engine key code of an X11 key press: a single typed character gives its code (plus
// 0x1000000 from 256 on); otherwise the keysym (a Unicode keysym 0x1000000 + c stays as it is).
uint32_t XoKeyCodeFromKeysym(uint32_t keysym, uint32_t character);
