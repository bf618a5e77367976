// The list menu of combo boxes (and of option menus in the Windows 95 look): a menu stack holding
// one list field whose lines are the lines of the button's text, menuLines lines high (scrolling
// when there are more), the line under the pointer hilited while the menu is open (Up and Down
// move it), and a release over a line (or Return) picking it: menuHistory becomes its number, the
// label its text, and the pick goes out as "menuPick".
#include "controls/button_internal.h"

#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <vector>

namespace {

// A line of the list released over in the menu's own window picks it for the menu's button.
bool PickFromList(XoField* list, uint32_t line) {
    // The owner was recorded by XoButtonMenuSetOwner when the list was built, so one handler
    // serves the lists of different buttons. A stack with no owner gives false, and nothing is
    // picked.
    XoButton* button = XoButtonMenuOwnerOf(list->getOwningStack());
    return button != nullptr && XoButtonPickListLine(button, line);
}

// The point of the button's stack in the menu stack's coordinates.
XoPoint InMenu(XoButton* button, XoStack* menu, XoPoint point) {
    // Both stack positions are taken in the same outer coordinates: adding the button's stack and
    // subtracting the menu moves the point across. With the stack at (100, 200), the menu at (110,
    // 240) and a point of (30, 50), the result is (20, 10). A button without a stack counts as
    // lying at the origin.
    XoStack* own = XoStack::From(button->getOwningStack());
    int32_t x = point.x + (own != nullptr ? own->getRect().x : 0) - menu->getRect().x;
    int32_t y = point.y + (own != nullptr ? own->getRect().y : 0) - menu->getRect().y;
    return {int16_t(x), int16_t(y)};
}

} // namespace

// An option button qualifies only while its menuName is empty; with a name set it has a menu of
// its own, not lines from its text.
bool XoButtonUsesListMenu(const XoButton* button) {
    uint8_t mode = button->getMenuMode();
    return mode == kXoButtonMenuComboBox ||
           (mode == kXoButtonMenuOption && Xolookandfeel == kXoLookAndFeelWindows95 &&
            XoNameIsEmpty(button->getMenuName()));
}

// The list is looked up afresh as the first field on the menu's current card, so no pointer to it
// is kept that could outlive the menu. Null means no menu, no card or no field, and the callers
// here check for it.
XoField* XoButtonMenuList(const XoButton* button) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoCard* card = menu != nullptr ? menu->getCurrentCard() : nullptr;
    if (card == nullptr) return nullptr;
    return XoField::From(card->findByNumber(1, kXoObjectTypeField, kXoCardPartAll));
}

bool XoButtonBuildListMenu(XoButton* button) {
    Xofieldmenupickhandler = &PickFromList;
    XoStringRef text = button->getText();
    // Lines are the newlines plus one, so an empty text still makes one line and a trailing
    // newline adds an empty one.
    uint32_t lines = 1;
    for (uint32_t i = 0, n = XoStringGetLength(text); i < n; ++i)
        if (XoStringGetCharAtIndex(text, i) == u'\n') ++lines;
    uint16_t line_height = button->getEffectiveTextHeight();
    bool scrolls = button->getMenuLines() < lines;
    // The state is kept on the button because XoButtonListMenuPress later asks it whether there is
    // a scrollbar to press.
    button->setState(scrolls, kXoButtonStateListScrolls);
    // Eight lines with menuLines 5 scroll and show 5. With menuLines 0 the list scrolls too, and
    // the lower limit of 1 keeps it from having no height.
    int32_t shown = int32_t(scrolls ? std::max<uint16_t>(button->getMenuLines(), 1) : lines);
    // The 4 extra pixels leave room for the frame: 5 lines of 16 pixels make a menu 84 high, and
    // the field inside gets 80 in Motif (inset 2) or 82 elsewhere (inset 1).
    int32_t width = button->getRect().width, height = shown * line_height + 4;
    auto* list = new (std::nothrow) XoField();
    if (list == nullptr) return false;
    XoNameRef font = nullptr;
    uint16_t size = 0, style = 0;
    button->getFontAttributes(font, size, style);
    list->setFontAttributes(1 | 2 | 4, font, size, style);
    // Until the field is added to the stack and card below, this function owns it, so each early
    // return has to delete it, and the stack too once that exists.
    if (!list->makeMenuList(text, line_height, scrolls)) {
        delete list;
        return false;
    }
    int32_t inset = Xolookandfeel == kXoLookAndFeelMotif ? 2 : 1;
    XoStack* stack = nullptr;
    if (!XoModeCreateStack(stack)) {
        delete list;
        return false;
    }
    XoCard* card = XoCard::CloneTemplate(false, stack);
    if (card == nullptr) {
        delete list;
        delete stack;
        return false;
    }
    stack->appendCard(card);
    stack->setCurrentCard(card);
    stack->setRectAndGeometry({0, 0, uint16_t(width), uint16_t(height)});
    card->setSize(uint16_t(width), uint16_t(height));
    list->setRectAndGeometry({int16_t(inset), int16_t(inset), uint16_t(std::max(width - 2 * inset, 0)),
                              uint16_t(std::max(height - 2 * inset, 0))});
    list->setIdValue(stack->newId());
    list->setParent(card);
    stack->appendControl(list);
    card->addControl(list);
    if (Xodispatcher != nullptr) {
        stack->setParent(Xodispatcher);
        Xodispatcher->addMenuStack(stack);
    }
    // The owner is set before the button receives the menu, so a list reached through the button
    // can already lead PickFromList back to it.
    XoButtonMenuSetOwner(stack, button);
    button->setMenuValue(stack);
    return true;
}

void XoButtonShowListMenuHistory(XoButton* button) {
    XoField* list = XoButtonMenuList(button);
    if (list == nullptr) return;
    uint32_t line = button->getMenuHistory();
    list->setHilitedLines(&line, 1, true);
}

void XoButtonTrackListMenu(XoButton* button, XoPoint point) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoField* list = XoButtonMenuList(button);
    if (menu == nullptr || list == nullptr) return;
    XoPoint local = InMenu(button, menu, point);
    list->hiliteLineAtPoint(local.x, local.y);
}

// Gives -1 when the menu is closed or the point lies outside it, 0 when the point is in the menu
// but not on its text (frame or scrollbar), and otherwise the line number counted from 1. Callers
// must keep -1 and 0 apart.
int32_t XoButtonListLineAt(XoButton* button, XoPoint point) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoField* list = XoButtonMenuList(button);
    if (menu == nullptr || list == nullptr || !button->hasState(kXoButtonStateMenuOpen)) return -1;
    XoPoint local = InMenu(button, menu, point);
    XoRectangle area = menu->getRect();
    if (local.x < 0 || local.y < 0 || local.x >= area.width || local.y >= area.height) return -1;
    XoRectangle text = list->getTextRect();
    if (local.x < text.x || local.y < text.y || local.x >= text.x + text.width ||
        local.y >= text.y + text.height)
        return 0;
    return int32_t(list->lineNumberOf(list->lineAtPoint(local.y)));
}

bool XoButtonListMenuKey(XoButton* button, uint32_t key) {
    XoField* list = XoButtonMenuList(button);
    if (list == nullptr) return false;
    std::vector<uint32_t> hilited;
    list->getHilitedLines(hilited);
    uint32_t current = hilited.empty() ? 0 : hilited.front();
    // The paragraphs form a ring, so the one before the first is the last, and its number is the
    // line count.
    uint32_t count =
        list->lineNumberOf(list->getParagraphs() != nullptr ? list->getParagraphs()->previous() : nullptr);
    switch (key) {
    case kXoKeyUp:
    case kXoKeyDown: {
        uint32_t next = current == 0        ? 1
                        : key == kXoKeyDown ? std::min(current + 1, count)
                                            : std::max(current, 2u) - 1;
        if (next != 0) list->setHilitedLines(&next, 1, true);
        return true;
    }
    case ' ':
    case kXoKeyReturn:
    case kXoKeyKeypadEnter:
        // Without a hilited line there is nothing to pick, so the menu closes and the button gets
        // a plain mouseRelease instead.
        if (current != 0) return XoButtonPickListLine(button, current);
        button->closeMenu(true, true);
        button->sendMessageWithInteger(XoNAME("mouseRelease"), button->getMenuMouseButton());
        return true;
    default:
        return false;
    }
}

bool XoButtonPickListLine(XoButton* button, uint32_t line) {
    XoField* list = XoButtonMenuList(button);
    XoParagraph* paragraph = list != nullptr ? list->lineAt(line) : nullptr;
    if (paragraph == nullptr) return false;
    // The text is retained before the menu closes, so the label and the message don't depend on
    // the list still being there.
    XoAutoRef<XoString> picked(XoValueRetainAs(paragraph->getTextRef()));
    XoObjectHandle self(button);
    // The history is 16 bits wide; a line number such as 70000 is held at 65535 instead of
    // wrapping round to a small one.
    button->storeMenuHistory(uint16_t(std::min<uint32_t>(line, 0xFFFF)));
    button->closeMenu(true, true);
    // Closing the menu can end with the button gone, so the handle is checked before the button is
    // touched again. The pick still counts as handled.
    if (!self.isValid()) return true;
    button->setLabel(picked.get());
    button->redraw();
    // Sent last, when history and label already hold the new choice, so a handler that reads them
    // sees the pick.
    button->menuPicked(picked.get());
    return true;
}

bool XoButtonListMenuPress(XoButton* button, uint16_t which, XoPoint point) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoField* list = XoButtonMenuList(button);
    if (menu == nullptr || list == nullptr || !button->hasState(kXoButtonStateListScrolls)) return false;
    // A press on the list's scrollbar (the rightmost scrollbar width of the menu) is the menu's.
    XoPoint local = InMenu(button, menu, point);
    XoRectangle area = menu->getRect();
    // With a menu 120 wide and a scrollbar of 16, x from 104 to 119 belongs to the scrollbar;
    // presses elsewhere are left to the caller.
    if (local.x < int32_t(area.width) - int32_t(list->getScrollbarWidth()) || local.x >= area.width ||
        local.y < 0 || local.y >= area.height)
        return false;
    button->setState(true, kXoButtonStatePressOwned);
    XoObjectHandle held(menu);
    // The move goes first so that the menu knows where the pointer is when the press arrives. The
    // handle guards against the menu vanishing during the move.
    menu->handleMouseMove(local.x, local.y);
    if (held.isValid()) menu->handleMouseDown(which);
    return true;
}

void XoButtonListMenuPressMove(XoButton* button, XoPoint point) {
    XoStack* menu = XoStack::From(button->getMenu());
    if (menu == nullptr) return;
    // The point is not checked against the menu's area, so a scrollbar drag goes on when the
    // pointer strays outside.
    XoPoint local = InMenu(button, menu, point);
    menu->handleMouseMove(local.x, local.y);
}

void XoButtonListMenuRelease(XoButton* button, uint16_t which) {
    // Cleared before the menu is looked up, so the press ends even if the menu has gone meanwhile.
    button->setState(false, kXoButtonStatePressOwned);
    if (XoStack* menu = XoStack::From(button->getMenu()); menu != nullptr) menu->handleMouseUp(which, false);
}

bool XoButtonListMenuDragScroll(XoButton* button, XoPoint point) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoField* list = XoButtonMenuList(button);
    if (menu == nullptr || list == nullptr || !button->hasState(kXoObjectStatePressed) ||
        !XoNameIsEmpty(button->getMenuName()))
        return false;
    XoPoint local = InMenu(button, menu, point);
    XoRectangle area = menu->getRect();
    if (local.x >= 0 && local.y >= 0 && local.x < area.width && local.y < area.height) return false;
    // Held beyond the list, the pointer above the button's middle scrolls it up a line, any
    // other place down a line.
    XoRectangle rect = button->getRect();
    int32_t line = std::max<int32_t>(1, button->getEffectiveTextHeight());
    // For a button at y 100 and 20 high the middle is 110: a pointer at 105 scrolls up and one at
    // 300 scrolls down. The step is at least one pixel, so a zero text height still scrolls.
    list->vscroll(point.y < rect.y + int32_t(rect.height) / 2 ? -line : line, true);
    return true;
}
