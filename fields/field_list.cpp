// List fields: each paragraph is a line that is hilited whole. Presses hilite the line under
// the pointer (Shift extends from the anchor line with "multiplehilites", Control toggles a line
// with "noncontiguoushilites", "togglehilites" toggles every click), drags move or grow the
// hilite, the arrow, Home, End and page keys move it, and the end of each gesture sends
// "selectionChanged". A locked field's presses go through here too, for its links: a press on a
// link shows it pressed, and its release over the link sends "linkClicked" with the link text.
#include "fields/field.h"

#include "fields/field_ranges.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "stacks/stack.h"

#include <algorithm>
#include <vector>

namespace {

// The same key codes as the Home, End, Page Up and Page Down rows of the binding tables;
// listKeyDown switches on them directly and looks up no table.
enum : uint32_t {
    kKeyHome = 0xFF50,
    kKeyEnd = 0xFF57,
    kKeyPageUp = 0xFF55,
    kKeyPageDown = 0xFF56,
};

// Reads the global modifier state at the moment of the call, so the answer is for the keys held
// now; with a mask of several bits, one of them is enough.
bool Modifier(uint32_t bit) {
    return (Xomodifierstate & bit) != 0;
}

} // namespace

// Null until something installs it, so pointerMouseUp tests it before the call. A true result ends
// the release there, with no link click and no "mouseUp".
XoFieldMenuPickHandler Xofieldmenupickhandler = nullptr;

// All three flags are needed. pointerMouseMove then lets the hilite follow the pointer with no
// button down.
bool XoField::isPopupList() const {
    return hasFlag(kXoFieldFlagAutoArm) && hasFlag(kXoFieldFlagLockText) && hasFlag(kXoFieldFlagListBehavior);
}

// --- hilites ----------------------------------------------------------------------------------

XoParagraph* XoField::lineAt(uint32_t number) const {
    // Line numbers start at 1, and 0 stands for no line. The paragraphs form a ring, so coming
    // back to the head means the number is past the end: with three lines, asking for 4 steps to
    // 2, to 3, then to the head, and gives null.
    if (m_paragraphs == nullptr || number == 0) return nullptr;
    XoParagraph* paragraph = m_paragraphs;
    for (uint32_t n = 1; n < number; ++n) {
        paragraph = paragraph->next();
        if (paragraph == m_paragraphs) return nullptr;
    }
    return paragraph;
}

// The inverse of lineAt. It compares addresses and does not look inside the line it is given, so a
// paragraph that is not in this field's ring gives 0, as null does.
uint32_t XoField::lineNumberOf(const XoParagraph* line) const {
    if (m_paragraphs == nullptr || line == nullptr) return 0;
    uint32_t number = 1;
    for (const XoParagraph* paragraph = m_paragraphs;; paragraph = paragraph->next(), ++number) {
        if (paragraph == line) return number;
        if (paragraph->next() == m_paragraphs) return 0;
    }
}

// The numbers come out in ascending order. The vector is emptied first, so it is also empty for a
// field that is not a list.
void XoField::getHilitedLines(std::vector<uint32_t>& r_lines) const {
    r_lines.clear();
    if (!isListField() || m_paragraphs == nullptr) return;
    uint32_t number = 1;
    for (const XoParagraph* paragraph = m_paragraphs;; paragraph = paragraph->next(), ++number) {
        if (paragraph->hasWholeSelection()) r_lines.push_back(number);
        if (paragraph->next() == m_paragraphs) break;
    }
}

bool XoField::getHilitedRun(int32_t& r_start, int32_t& r_end) const {
    if (!isListField() || m_paragraphs == nullptr) return false;
    const XoParagraph* first = m_paragraphs;
    while (!first->hasWholeSelection()) {
        first = first->next();
        if (first == m_paragraphs) return false;
    }
    const XoParagraph* last = first;
    // The test for the head comes first because the list is a ring; with every line hilited, the
    // walk would otherwise not end.
    while (last->next() != m_paragraphs && last->next()->hasWholeSelection())
        last = last->next();
    r_start = XoFieldIndexOfParagraph(m_paragraphs, first);
    r_end = XoFieldIndexOfParagraph(m_paragraphs, last) + int32_t(last->getLength());
    return true;
}

// Joins the hilited lines with newlines, with none after the last. No hilite, or a field that is
// not a list, gives an empty string and true; false means a string operation failed, and r_text is
// then left as it was. On success the caller takes over the string's reference.
bool XoField::getHilitedText(XoStringRef& r_text) const {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    if (isListField() && m_paragraphs != nullptr) {
        // A flag is used, not a test for empty text, because the first hilited line may itself be
        // empty and the next one still needs its newline.
        bool any = false;
        for (const XoParagraph* paragraph = m_paragraphs;; paragraph = paragraph->next()) {
            if (paragraph->hasWholeSelection()) {
                int32_t start = XoFieldIndexOfParagraph(m_paragraphs, paragraph);
                XoAutoRef<XoString> line;
                if ((any && !XoStringAppendChar(text.get(), '\n')) ||
                    !XoFieldTextOfRange(m_paragraphs, start, start + int32_t(paragraph->getLength()),
                                        line.out()) ||
                    !XoStringAppend(text.get(), line.get()))
                    return false;
                any = true;
            }
            if (paragraph->next() == m_paragraphs) break;
        }
    }
    r_text = text.take();
    return true;
}

// Every hilite change in this group of methods goes through here, so m_list_changed is set just
// when a line really flips. Null is accepted, which lets callers pass the result of lineAt
// unchecked.
void XoField::setLineHilite(XoParagraph* line, bool hilite) {
    if (line == nullptr || line->hasWholeSelection() == hilite) return;
    line->setWholeSelected(hilite);
    m_list_changed = true;
}

// Does not redraw; the callers do that once, after they have set the new hilites.
void XoField::unhiliteAllLines() {
    if (m_paragraphs == nullptr) return;
    for (XoParagraph* paragraph = m_paragraphs;; paragraph = paragraph->next()) {
        setLineHilite(paragraph, false);
        if (paragraph->next() == m_paragraphs) break;
    }
}

void XoField::hiliteLineRange(XoParagraph* from, XoParagraph* to) {
    uint32_t a = lineNumberOf(from), b = lineNumberOf(to);
    if (a == 0 || b == 0) return;
    if (a > b) std::swap(a, b);
    uint32_t number = 1;
    for (XoParagraph* paragraph = m_paragraphs;; paragraph = paragraph->next(), ++number) {
        if (number >= a && number <= b) setLineHilite(paragraph, true);
        if (paragraph->next() == m_paragraphs) break;
    }
}

void XoField::setHilitedLines(const uint32_t* lines, size_t count, bool scroll) {
    if (!isListField() || m_paragraphs == nullptr) return;
    unhiliteAllLines();
    XoParagraph* first = nullptr;
    for (size_t i = 0; i < count; ++i) {
        XoParagraph* line = lineAt(lines[i]);
        if (line == nullptr) continue;
        setLineHilite(line, true);
        if (first == nullptr) first = line;
    }
    if (first != nullptr) {
        m_focus_paragraph = m_anchor_paragraph = first;
        m_anchor_index = 0;
        first->setFocusedIndex(0);
        if (scroll) scrollLineIntoView(first);
    }
    // The calls above may have set the flag; clearing it keeps a hilite set through this method
    // from counting as a change.
    m_list_changed = false;
    redrawAll();
}

void XoField::scrollLineIntoView(const XoParagraph* line) {
    if (line == nullptr) return;
    XoRectangle area = getTextRect();
    int32_t top = getParagraphTop(line);
    int32_t bottom = top + line->getHeight(m_fixed_height);
    // The smaller distance keeps the line's top in view when the line is taller than the area.
    // With an area from 0 to 100, a line from 90 to 110 scrolls by 10, while one from 20 to 170
    // scrolls by 20, not 70.
    if (top < area.y)
        vscroll(top - area.y, true);
    else if (bottom > area.y + area.height)
        vscroll(std::min(bottom - (area.y + area.height), top - area.y), true);
}

// --- the pointer ------------------------------------------------------------------------------

XoParagraph* XoField::lineAtPoint(int16_t y) const {
    if (m_paragraphs == nullptr) return nullptr;
    // The top of the first line after scrolling, in the same coordinates as y. Just the bottoms
    // are compared below, so a point above the text also gives the first line, and null means
    // below the last one.
    int32_t top = getTextOriginY() + m_top_margin - m_vscroll;
    XoParagraph* paragraph = m_paragraphs;
    while (true) {
        int32_t height = paragraph->getHeight(m_fixed_height);
        if (y < top + height) return paragraph;
        top += height;
        paragraph = paragraph->next();
        if (paragraph == m_paragraphs) return nullptr;
    }
}

// A single empty paragraph counts as no lines at all, so a press in an empty list hilites nothing.
bool XoField::isBelowText(int16_t y) const {
    if (m_paragraphs == nullptr) return true;
    if (m_paragraphs->next() == m_paragraphs && m_paragraphs->getLength() == 0) return true;
    return lineAtPoint(y) == nullptr;
}

// The common step of presses, drags and keys, with three cases: toggle one line, rebuild the range
// from the anchor, or hilite this line alone. Asking to extend without "multiplehilites", or with
// no anchor yet, falls into the last case, which is the one that moves the anchor.
void XoField::listSelectLine(XoParagraph* line, bool extend, bool toggle) {
    if (line == nullptr) return;
    bool multiple = hasFlag(kXoFieldFlagMultipleHilites);
    if (toggle) {
        bool was = line->hasWholeSelection();
        // Other lines are cleared just when this one is being turned on and the field allows a
        // single hilite; turning a line off leaves the rest alone.
        if (!was && !multiple && !hasFlag(kXoFieldFlagNoncontiguousHilites)) unhiliteAllLines();
        setLineHilite(line, !was);
        m_list_kept.clear();
        m_list_toggled_off = was;
    } else if (extend && multiple && m_anchor_paragraph != nullptr) {
        unhiliteAllLines();
        for (uint32_t kept : m_list_kept)
            setLineHilite(lineAt(kept), true);
        hiliteLineRange(m_anchor_paragraph, line);
    } else {
        unhiliteAllLines();
        setLineHilite(line, true);
        m_anchor_paragraph = line;
        m_anchor_index = 0;
    }
    m_focus_paragraph = line;
    line->setFocusedIndex(0);
    redrawAll();
}

// Returns true when the press was dealt with. Message handlers and focus changes can delete the
// field, so the handle is checked before members are used after them.
bool XoField::pointerMouseDown(int16_t x, int16_t y, uint16_t button) {
    setMousePosition(x, y);
    XoObjectHandle alive(this);
    bool list = isListField(), locked = hasFlag(kXoFieldFlagLockText);
    bool control = Modifier(kXoEventModifierControl);
    if (button != 1) {
        Xopressfield.assign(this);
        setState(true, kXoFieldStateMouseDown);
        m_pointer_press = true;
        sendMessageWithInteger(XoNAME("mouseDown"), button);
        return true;
    }
    bool link = (locked || control) && pressLinkAt(x, y);
    // Ordinary editable text leaves here for the text editing path; what follows handles lists,
    // locked fields and Control presses on a link.
    if (!list && !locked && !link) return mouseDownAt(x, y, button) || XoControl::handleMouseDown(button);
    Xopressfield.assign(this);
    setState(true, kXoFieldStateMouseDown);
    m_pointer_press = true;
    if (!list) {
        sendMessageWithInteger(XoNAME("mouseDown"), 1);
        return true;
    }
    // Focus is settled before any hilite changes. A false result means the field is gone, so
    // nothing more may be touched.
    if (!hasState(kXoObjectStateFocused) && hasFlag(kXoObjectFlagTraversalOn) && !m_popup_menu) {
        if (!takeFocusByPress()) return true;
    }
    if (isBelowText(y) || hasFlag(kXoFieldFlagNoAutoHilite)) {
        sendMessageWithInteger(XoNAME("mouseDown"), 1);
        return true;
    }
    bool shift = Modifier(kXoEventModifierShift);
    // Shift wins over toggling, so a Shift press extends even in a field with "togglehilites".
    bool toggle = !shift && ((control && hasFlag(kXoFieldFlagNoncontiguousHilites)) ||
                             hasFlag(kXoFieldFlagToggleHilites));
    // Lines kept while a drag or Shift grows the hilite: those of a Control-click's field.
    m_list_kept.clear();
    // This must run before listSelectLine clears the hilites. The list matters when Shift is held
    // with Control, since the toggle case empties it again.
    if (control && hasFlag(kXoFieldFlagNoncontiguousHilites)) getHilitedLines(m_list_kept);
    m_list_toggled_off = false;
    m_list_changed = false;
    listSelectLine(lineAtPoint(y), shift, toggle);
    m_list_toggle = toggle;
    setState(true, kXoFieldStateSelecting);
    if (toggle && m_list_toggled_off) {
        // Unhiliting a line ends the gesture at once.
        setState(false, kXoFieldStateSelecting);
        sendMessage(XoNAME("selectionChanged"), nullptr);
        if (!alive.isValid()) return true;
    }
    sendMessageWithInteger(XoNAME("mouseDown"), 1);
    // A press on a link ends the hilite gesture now, so moving towards or off the link does not
    // drag the hilite. The state test avoids a second "selectionChanged" when the gesture has
    // already ended.
    if (alive.isValid() && link && hasState(kXoFieldStateSelecting)) {
        setState(false, kXoFieldStateSelecting);
        sendMessage(XoNAME("selectionChanged"), nullptr);
    }
    return true;
}

// Returns false only when the field was deleted on the way. The state bit is set around the focus
// change so that code run by it can tell a press caused it.
bool XoField::takeFocusByPress() {
    XoObjectHandle alive(this);
    setState(true, kXoFieldStateFocusByPress);
    if (XoStack* stack = XoStack::From(getOwningStack()); stack != nullptr && stack->isOpen())
        stack->setKeyFocus(this);
    if (!alive.isValid()) return false;
    // Covers a field whose stack is absent or not open, or did not give it the focus.
    if (!hasState(kXoObjectStateFocused)) focusIn();
    if (!alive.isValid()) return false;
    setState(false, kXoFieldStateFocusByPress);
    return true;
}

bool XoField::pointerMouseMove(int16_t x, int16_t y) {
    setMousePosition(x, y);
    if (isPopupList()) {
        hiliteLineAtPoint(x, y);
        return true;
    }
    trackLinkTo(x, y);
    // A toggling press affects just the line it began on, so drags are ignored until release.
    if (!hasState(kXoFieldStateSelecting) || !isListField() || m_list_toggle) return true;
    XoParagraph* line = lineAtPoint(y);
    // Below the text, the drag goes to the last line, which is the one before the head in the
    // ring.
    if (line == nullptr && m_paragraphs != nullptr && y >= getTextOriginY()) line = m_paragraphs->previous();
    if (line == nullptr) line = m_paragraphs;
    // Moves within one line stop here, which saves rebuilding the hilite and redrawing.
    if (line == m_focus_paragraph) return true;
    bool multiple = hasFlag(kXoFieldFlagMultipleHilites);
    listSelectLine(line, multiple, false);
    scrollLineIntoView(line);
    return true;
}

bool XoField::pointerMouseUp(int16_t x, int16_t y, uint16_t button) {
    setMousePosition(x, y);
    m_pointer_press = false;
    if (!hasState(kXoFieldStateMouseDown)) return false;
    // The press states are cleared before any message goes out, so handlers already see the button
    // as released.
    setState(false, kXoFieldStateMouseDown | kXoFieldStateFocusByPress);
    XoObjectHandle alive(this);
    if (hasState(kXoFieldStateSelecting)) {
        setState(false, kXoFieldStateSelecting);
        m_list_toggle = false;
        sendMessage(XoNAME("selectionChanged"), nullptr);
        if (!alive.isValid()) return true;
    }
    XoRectangle r = m_rect;
    bool inside = x >= r.x && y >= r.y && x < r.x + r.width && y < r.y + r.height;
    // The list of a popup menu picks the line released over for its menu's button.
    if (m_popup_menu && button == 1 && inside && Xofieldmenupickhandler != nullptr)
        if (uint32_t line = lineNumberOf(lineAtPoint(y)); line != 0 && Xofieldmenupickhandler(this, line))
            return true;
    if (button != 1) {
        sendMessageWithInteger(XoNAME(inside ? "mouseUp" : "mouseRelease"), button);
        return true;
    }
    // The link is let go without a click, and the release is reported as "mouseRelease" instead of
    // "mouseUp".
    if (!inside || (isListField() && isBelowText(y))) {
        releaseLink(false);
        sendMessageWithInteger(XoNAME("mouseRelease"), 1);
        return true;
    }
    // Brings the pressed look up to date for the release point, because releaseLink counts a click
    // only if a run is still marked pressed.
    trackLinkTo(x, y);
    // True also covers a field deleted by its "linkClicked" handler. When the message is not
    // taken, "mouseUp" still follows.
    if (releaseLink(true)) return true;
    if (alive.isValid()) sendMessageWithInteger(XoNAME("mouseUp"), 1);
    return true;
}

// Returns true only when the hilite moved. The bounds test is needed because lineAtPoint ignores x
// and gives the first line for points above the text.
bool XoField::hiliteLineAtPoint(int16_t x, int16_t y) {
    XoRectangle area = getTextRect();
    if (x < area.x || y < area.y || x >= area.x + area.width || y >= area.y + area.height) return false;
    XoParagraph* line = lineAtPoint(y);
    if (line == nullptr || line->hasWholeSelection()) return false;
    unhiliteAllLines();
    setLineHilite(line, true);
    m_focus_paragraph = m_anchor_paragraph = line;
    m_anchor_index = 0;
    redrawAll();
    return true;
}

// --- keys -------------------------------------------------------------------------------------

bool XoField::listKeyDown(uint32_t key) {
    // False tells the caller that the key is not one for lists, or that there are no lines.
    if (m_paragraphs == nullptr) return false;
    XoParagraph* focus = m_focus_paragraph != nullptr ? m_focus_paragraph : nullptr;
    XoParagraph* last = m_paragraphs->previous();
    // A page is one line less than fits, judged by the first line's height: 200 high with lines of
    // 20 gives 9. The inner maximum prevents division by zero, the outer one makes a very low
    // field still move by one line.
    int32_t page = std::max<int32_t>(
        getVisibleHeight() / std::max<int32_t>(m_paragraphs->getHeight(m_fixed_height), 1) - 1, 1);
    XoParagraph* target = nullptr;
    switch (key) {
    case kXoKeyUp:
    case kXoKeyLeft:
        // Movement stops at the first and last lines although the ring would wrap; with no focus
        // line yet, it starts at the first.
        target = focus == nullptr ? m_paragraphs : focus == m_paragraphs ? focus : focus->previous();
        break;
    case kXoKeyDown:
    case kXoKeyRight:
        target = focus == nullptr ? m_paragraphs : focus == last ? focus : focus->next();
        break;
    case kKeyHome:
        target = m_paragraphs;
        break;
    case kKeyEnd:
        target = last;
        break;
    case kKeyPageUp:
    case kKeyPageDown: {
        target = focus == nullptr ? m_paragraphs : focus;
        for (int32_t i = 0; i < page; ++i) {
            if (key == kKeyPageUp && target != m_paragraphs) target = target->previous();
            if (key == kKeyPageDown && target != last) target = target->next();
        }
        break;
    }
    default:
        return false;
    }
    // The key still counts as handled, but the hilite stays put and no message is sent.
    if (hasFlag(kXoFieldFlagNoAutoHilite)) return true;
    bool extend = Modifier(kXoEventModifierShift) && hasFlag(kXoFieldFlagMultipleHilites);
    // Lines kept from an earlier Control press must not come back when Shift extends by key.
    m_list_kept.clear();
    listSelectLine(target, extend, false);
    scrollLineIntoView(target);
    XoObjectHandle alive(this);
    sendMessage(XoNAME("selectionChanged"), nullptr);
    return true;
}
