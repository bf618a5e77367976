// What the button's files share: the accelerator and mnemonic tables, the walk over a button's
// siblings, the lookups of icon images, the combo box's entry field, the button's font and the
// menu operations of controls/button_menu.cpp.
#pragma once

#include "controls/button.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <functional>

struct XoFont;

// The icon record: the image shown (while open) and the six ids.
struct XoButton::Icons {
    XoObjectHandle shown;
    uint32_t ids[kXoButtonIconSlotCount] = {};
};

// The lookup type of a button as a menu (the pulldown buttons of a card).
inline constexpr uint32_t kXoButtonLookupMenu = 51;

// The accelerator table of the open stacks: {key, modifiers, button, item, stack}. The button
// is activated; the item is the entry's origin (the button itself, or a menu item it carries).
void XoButtonAcceleratorAdd(uint32_t key, uint8_t modifiers, XoButton* button, XoObject* item,
                            XoObject* stack);
// Removes the entries of the button whose item is `item` (every item when null) and whose
// stack is `stack` (every stack when null).
void XoButtonAcceleratorRemove(XoButton* button, XoObject* item, XoObject* stack);
void XoButtonAcceleratorRemoveAll(XoButton* button);
// The button of the key and modifiers (a lower-case key matches its upper-case form), the stack
// given first, then any; null when none.
XoButton* XoButtonAcceleratorFind(uint32_t key, uint8_t modifiers, XoObject* stack);
// The modifiers that must match for the key: all three for letters (lowered) and keys without a
// character, only Control and Alt for other characters (Shift is how they are typed).
uint8_t XoButtonAcceleratorMask(uint32_t key);
// Enters (or removes) the accelerators of the controls of a named menu's current card for the
// button's stack.
void XoButtonAcceleratorsOfMenu(XoButton* button, bool enter);

// The mnemonic table: {lower-case character, button, stack, menu flag}.

// The buttons beside the button on its card of the same kind (its group's children, or the
// card's own buttons), from the top down.
void XoButtonForEachSibling(XoButton* button, const std::function<void(XoButton*)>& visit);

// The list menu of combo boxes and of option menus in the Windows 95 look (button_combo.cpp):
// whether the button's menu is a list field,
// building it, the list field of the built menu, the line of menuHistory hilited as it opens,
// the line under a point of the button's stack hilited while it is open, the line under such a
// point (-1 outside the menu, 0 over it but not over a line), and picking a line.
class XoField;
bool XoButtonUsesListMenu(const XoButton* button);
bool XoButtonBuildListMenu(XoButton* button);
XoField* XoButtonMenuList(const XoButton* button);
void XoButtonShowListMenuHistory(XoButton* button);
void XoButtonTrackListMenu(XoButton* button, XoPoint point);
int32_t XoButtonListLineAt(XoButton* button, XoPoint point);
bool XoButtonPickListLine(XoButton* button, uint32_t line);
// A key of the open list menu: Up and Down move the hilited line, Space and Return pick it (or
// close the menu with "mouseRelease" when none is hilited); false for other keys.
bool XoButtonListMenuKey(XoButton* button, uint32_t key);
// A press of the open list menu's button at a point of its stack over the list's scrollbar goes
// to the menu stack (the press is then the menu's, 0x20000: its moves and its release follow
// it); false for any other point or a list that does not scroll.
bool XoButtonListMenuPress(XoButton* button, uint16_t which, XoPoint point);
void XoButtonListMenuPressMove(XoButton* button, XoPoint point);
void XoButtonListMenuRelease(XoButton* button, uint16_t which);
// The button held down with the pointer beyond its open list scrolls the list a line toward the
// pointer (up above the button's middle, else down); false when the pointer is over the list.
bool XoButtonListMenuDragScroll(XoButton* button, XoPoint point);

// The combo box's entry field (controls/button_support.cpp): made when an open combo box needs
// it (a copy of the template field showing the label, placed by the button's setRect), its text
// taken into the label, and removed (its text becoming the label; true when there was one).
// Showing a text puts it into the field when it differs.
bool XoButtonHasEntryField(const XoButton* button);
void XoButtonCreateEntryField(XoButton* button);
bool XoButtonRemoveEntryField(XoButton* button);
void XoButtonPullEntryFieldText(XoButton* button);
void XoButtonShowInEntryField(XoButton* button, XoStringRef text);

// The button's effective font (its attributes and its owners', with the engine defaults) as an
// engine font, released with the holder.
class XoButtonFont {
  public:
    explicit XoButtonFont(const XoObject* object);
    XoButtonFont(const XoButtonFont&) = delete;
    XoButtonFont& operator=(const XoButtonFont&) = delete;
    ~XoButtonFont();
    XoFont* get() const { return m_font; }
    float ascent() const;
    float descent() const;
    float leading() const;
    // Width of the text (floored, as the measure does).
    int32_t width(XoStringRef text) const;
    int32_t widthOf(XoStringRef text, uint32_t start, uint32_t length) const;

  private:
    XoFont* m_font = nullptr;
};

struct XoButtonFontMetrics {
    float ascent;
    float descent;
    float leading;
};
XoButtonFontMetrics XoButtonMetricsOf(const XoObject* object);

// Menus (controls/button_menu.cpp).
// An accelerator or key reached a button with a menu: the item with the key is picked, or the
// menu opens with Alt down.
void XoButtonActivateMenu(XoButton* button, uint32_t key);
// Closes every open menu of the chain.
void XoButtonCloseAllMenus();
// Builds the menu stacks of the button's text (controls/button_menu_build.cpp); true when the
// button has a menu afterwards.
bool XoButtonBuildMenu(XoButton* button);
// The owner button of a built menu stack (null for none), and setting or forgetting it.
void XoButtonMenuSetOwner(XoStack* stack, XoButton* owner);
XoButton* XoButtonMenuOwnerOf(XoObject* stack);
// Closes a built menu stack (and those of its cascades) and schedules it for deletion.
void XoButtonMenuDestroy(XoStack* stack);
