// The menu text of buttons: one item a line, in a small language. Leading tabs nest an item
// under the one above (a submenu), "(" disables it, "!c"/"!n" give a check mark on or off and
// "!r"/"!u" a radio mark on or off, "&" marks the mnemonic letter, "/" starts the accelerator
// (modifier words, then one key character or a key name) and "|" a pick tag; a backslash, or a
// doubled "(", "!", "&" or "/", stands for the character itself. A name starting with "-" is a
// separator (the builder's rule).
//
// XoMenuParse hands each line, parsed, to a callback; the key-name table maps names such as
// "f5" or "page_up" to key codes and back.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <string>

// The flags of an item.
enum : uint32_t {
    kXoMenuItemDisabled = 0x1,
    kXoMenuItemRadio = 0x2,
    kXoMenuItemMarkOn = 0x4,
    kXoMenuItemTagUsed = 0x8,
};

// The modifier bits of accelerators.
enum : uint8_t {
    kXoMenuModifierShift = 0x1,
    kXoMenuModifierControl = 0x2,
    kXoMenuModifierAlt = 0x4,
};

// One parsed line.
struct XoMenuItem {
    uint32_t depth = 0;
    std::u16string label;
    uint32_t flags = 0;
    uint32_t key = 0;
    std::u16string keyName; // as written, when the key was given by name
    uint8_t modifiers = 0;
    uint8_t mnemonic = 0; // 1-based position in the label (0 none)
    std::u16string tag;   // the label when the line has no tag
    uint8_t menuMode = 0;
    // Whether the line carried a mark ("!" with c, n, r or another letter).
    bool marked = false;
};

class XoMenuParseCallback {
  public:
    virtual ~XoMenuParseCallback() = default;
    virtual void begin() {}
    // False stops the parse.
    virtual bool item(const XoMenuItem& item) = 0;
    virtual void end(bool any_tag) { (void)any_tag; }
};

// Parses the text (lines end at line feeds; a carriage return before one is dropped) in the
// button's menu mode. False when memory ran out or a callback stopped the parse.
bool XoMenuParse(XoStringRef text, XoMenuParseCallback& callback, uint8_t menu_mode);
// The same over UTF-16 text.
bool XoMenuParseChars(const std::u16string& text, XoMenuParseCallback& callback, uint8_t menu_mode);

// The key code of a key name (caseless), 0 when the table has no such name.
uint32_t XoKeyNameToKey(const std::u16string& name);
uint32_t XoKeyNameToKeyString(XoStringRef name);
// The first name of a key code, null when the table has none.
const char* XoKeyToKeyName(uint32_t key);

// The accelerator text a menu shows for a key: "Ctrl+", "Alt+", "Shift+" as the modifiers say,
// then the key name when the key was named, else the key's character.
std::u16string XoMenuAcceleratorText(uint32_t key, const std::u16string& key_name, uint8_t modifiers);

// Finds the item with a 1-based number among all lines (separators and every depth counted):
// the number reached (the last line when there are fewer) and the path of its texts (each
// depth's tag, or label, joined by "|").
class XoMenuHistoryFinder : public XoMenuParseCallback {
  public:
    explicit XoMenuHistoryFinder(uint32_t wanted) : m_wanted(wanted) {}
    bool item(const XoMenuItem& item) override;
    uint32_t getCount() const { return m_count; }
    std::u16string getPath() const;

  private:
    uint32_t m_wanted;
    uint32_t m_count = 0;
    uint32_t m_depth = 0;
    std::u16string m_levels[31];
};

// The lines of a text (split at line feeds), as the tabs of a tabbed button and the items of
// option menus take them.
bool XoMenuTextLines(XoStringRef text, XoStringRef*& r_lines, uint32_t& r_count);
void XoMenuTextLinesFree(XoStringRef* lines, uint32_t count);

// UTF-16 to and from strings.
std::u16string XoMenuCharsOf(XoStringRef text);
bool XoMenuStringOf(const std::u16string& chars, XoStringRef& r_string);
