// The stack's side of menus shown as stacks: a stack built as a menu from a list of controls,
// the item a release or a key chose (an item reports its name when its menu's picks use names,
// else its label; a list field its selected text and hilited line), the item of an accelerator
// through the cascades, the offset that puts an option menu's current item over its button,
// raising a menu's window, and the mouse entering a stack's window.
#include "stacks/stack.h"

#include "controls/button.h"
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/group.h"

#include <vector>

namespace {

// The object colour slots a built menu starts without.
constexpr uint32_t kColourSlots = 8;

bool IsCascadeItem(const XoObject* item) {
    const XoButton* button = item != nullptr && item->getTypeCode() == kXoObjectTypeButton
                                 ? static_cast<const XoButton*>(item)
                                 : nullptr;
    return button != nullptr && button->isMenuStyle() && button->getMenuMode() == kXoButtonMenuCascade;
}

// What an item reports: its name when it carries the use-name mark and has one, else `shown`.
bool ReportedText(XoObject* item, XoStringRef shown, XoStringRef& r_text) {
    XoButton* button = XoButton::From(item);
    if (button != nullptr && button->getPickUsesName() && item->getName() != nullptr &&
        !XoNameIsEmpty(item->getName()))
        return XoStringCopy(XoNameGetString(item->getName()), r_text);
    return XoStringCopy(shown != nullptr ? shown : kXoEmptyString, r_text);
}

// The label of a button, or a field's selected text.
bool ShownText(XoObject* item, XoAutoRef<XoString>& r_text) {
    if (XoField* field = XoField::From(item); field != nullptr) return field->getSelectedText(r_text.out());
    if (XoButton* button = XoButton::From(item); button != nullptr)
        return XoStringCopy(button->getEffectiveLabel(), r_text.out());
    return XoStringCopy(kXoEmptyString, r_text.out());
}

// The number of the control among all the card's controls.
uint16_t NumberOnCard(XoCard* card, XoObject* item) {
    uint32_t count = 0;
    card->count(kXoObjectTypeAnyControl, kXoCardPartAll, item, count, false);
    return uint16_t(count);
}

// The item a menu reports: the control under the mouse, else the card's focused one.
XoObject* ChosenItem(XoCard* card) {
    XoObject* item = card->getMouseFocusedControl();
    if (item == nullptr) item = card->getKeyFocusedControl();
    // Groups are looked through to the innermost control.
    for (uint32_t depth = 0; depth < 64 && item != nullptr && item->getTypeCode() == kXoObjectTypeGroup;
         depth++)
        item = static_cast<XoGroup*>(item)->getMouseFocusedChild();
    return item != nullptr && item->getTypeCode() == kXoObjectTypeGroup ? nullptr : item;
}

} // namespace

void XoStack::createMenu(std::span<XoObject* const> controls, uint16_t width, uint16_t height) {
    // 1-2.
    m_stack_bits = uint8_t(m_stack_bits | kXoStackBitsBuiltMenu);
    setIndependent(false);
    setFlag(false, kXoStackFlagResizable);
    XoRectangle rect = getRect();
    rect.width = width;
    rect.height = height;
    setRectAndGeometry(rect);
    m_min_width = m_max_width = width;
    m_min_height = m_max_height = height;
    // 3.
    for (XoObject* control : controls)
        appendControl(control);
    // 4.
    XoCard* card = XoCard::CloneTemplate(false, this);
    if (card == nullptr) return;
    appendCard(card);
    setCurrentCard(card);
    card->setIndependent(false);
    card->setFlag(true, kXoObjectFlagShowBorder);
    for (uint32_t slot = 0; slot < kColourSlots; slot++) {
        removeOwnColor(slot);
        removeOwnPattern(slot);
    }
    // 5. A list menu outside the Motif look, and any menu in the Macintosh look, has a flat
    // one-pixel border (no native theme loads in this build, so its colours are never asked).
    XoObject* first = controls.empty() ? nullptr : controls.front();
    bool list = first != nullptr && first->getTypeCode() == kXoObjectTypeField;
    if ((list && Xolookandfeel != kXoLookAndFeelMotif) || Xolookandfeel == kXoLookAndFeelMacintosh) {
        XoExecContext context;
        card->SetBorderWidth(context, 1);
        card->setFlag(false, kXoObjectFlagThreeD);
    }
    // 6.
    card->setParent(this);
    sizeCard(card);
    // 7.
    for (XoObject* control : controls) {
        control->setIdValue(newId());
        control->setIndependent(false);
        control->setParent(card);
        card->addControl(control);
    }
}

bool XoStack::isBuiltMenu() const {
    return (m_stack_bits & kXoStackBitsBuiltMenu) != 0;
}

void XoStack::setMenuItemOffset(uint32_t item, int16_t default_offset) {
    XoCard* card = getCurrentCard();
    XoObject* button = card != nullptr && item >= 1
                           ? card->findByNumber(int32_t(item), kXoObjectTypeButton, kXoCardPartAll)
                           : nullptr;
    if (button == nullptr) {
        m_menu_item_offset = default_offset;
        return;
    }
    XoRectangle rect = button->getRect();
    m_menu_item_offset = int16_t(uint16_t(uint16_t(rect.y) + uint16_t(rect.height / 2)));
}

void XoStack::menuMouseUp(uint16_t button, XoStringRef& r_text, uint16_t& x_number) {
    r_text = XoValueRetainAs(kXoEmptyString);
    XoCard* card = getCurrentCard();
    if (card == nullptr) return;
    XoObject* item = ChosenItem(card);
    bool is_field = item != nullptr && item->getTypeCode() == kXoObjectTypeField;
    bool is_item =
        item != nullptr && (is_field || (item->getTypeCode() == kXoObjectTypeButton && !IsCascadeItem(item)));
    if (is_item) {
        XoAutoRef<XoString> shown;
        XoStringRef text = nullptr;
        if (ShownText(item, shown) && ReportedText(item, shown.get(), text)) {
            XoValueRelease(r_text);
            r_text = text;
        }
        if (is_field) {
            std::vector<uint32_t> lines;
            XoField::From(item)->getHilitedLines(lines);
            x_number = lines.empty() ? 0 : uint16_t(lines.front());
        } else {
            x_number = NumberOnCard(card, item);
        }
    }
    // The release reaches the card in every case.
    card->handleMouseUp(button, false);
}

void XoStack::menuKeyDown(XoStringRef text, uint32_t key, XoStringRef& r_text, uint16_t& x_number) {
    r_text = XoValueRetainAs(kXoEmptyString);
    XoCard* card = getCurrentCard();
    if (card == nullptr) return;
    if (!isBuiltMenu()) {
        card->handleKeyDown(text, key);
        return;
    }
    XoObject* item = card->getKeyFocusedControl();
    if (item != nullptr && item->getTypeCode() != kXoObjectTypeGroup) {
        XoAutoRef<XoString> label;
        XoStringRef chosen = nullptr;
        XoButton* button = XoButton::From(item);
        if (button != nullptr && button->getPickUsesName()) {
            if (ReportedText(item, kXoEmptyString, chosen)) {
                XoValueRelease(r_text);
                r_text = chosen;
            }
        } else if (ShownText(item, label) && XoStringCopy(label.get(), chosen)) {
            XoValueRelease(r_text);
            r_text = chosen;
        }
        x_number = NumberOnCard(card, item);
    }
    XoObjectHandle held(card);
    card->handleKeyDown(text, key);
    if (held.isValid()) card->focusOut();
}

bool XoStack::findMenuItemByAccelerator(uint32_t key, XoStringRef& r_path, bool& r_disabled) {
    r_path = XoValueRetainAs(kXoEmptyString);
    r_disabled = false;
    XoObject* ring = getControls();
    if (ring == nullptr) return true;
    // Every item of a built menu carries the mark of the first.
    XoButton* first = XoButton::From(ring);
    bool use_name = first != nullptr && first->getPickUsesName();
    auto text_of = [use_name](XoButton* item) -> XoStringRef {
        if (use_name && item->getName() != nullptr && !XoNameIsEmpty(item->getName()))
            return XoNameGetString(item->getName());
        return item->getEffectiveLabel();
    };
    XoObject* control = ring;
    do {
        if (XoButton* item = XoButton::From(control); item != nullptr) {
            if (item->getAccelKey() == key && key != 0 && item->getAccelMods() == (Xomodifierstate & 0xFF)) {
                XoValueRelease(r_path);
                r_path = XoValueRetainAs(text_of(item));
                r_disabled = item->hasFlag(kXoObjectFlagDisabled);
                return true;
            }
            if (IsCascadeItem(item))
                if (XoStack* sub = XoStack::From(item->getMenu()); sub != nullptr && sub != this) {
                    XoStringRef inner = nullptr;
                    bool disabled = false;
                    if (!sub->findMenuItemByAccelerator(key, inner, disabled)) {
                        XoValueRelease(inner);
                        return false;
                    }
                    XoAutoRef<XoString> found(inner);
                    if (!XoStringIsEmpty(found.get())) {
                        XoStringRef path = nullptr;
                        if (!XoStringFormat(path, "%@|%@", text_of(item), found.get())) return false;
                        XoValueRelease(r_path);
                        r_path = path;
                        r_disabled = disabled;
                        return true;
                    }
                }
        }
        control = static_cast<XoObject*>(control->next());
    } while (control != ring);
    return true;
}

void XoStack::raiseMenuWindow() {
    if (Xoscreen != nullptr && hasWindow()) Xoscreen->raiseStackWindow(this, false);
}

void XoStack::enter() {
    setCursor(getToolCursor(), false);
    if (XoCard* card = getCurrentCard(); card != nullptr) card->sendMessage(XoNAME("mouseEnter"), nullptr);
}
