// The tables and lookups the button's files share: the accelerators of the open stacks, the walk over a
// button's siblings, icon images by id or name, the entry field of combo boxes, and the button's engine font.
#include "controls/button_internal.h"

#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/name.h"
#include "graphics/geometry.h"
#include "images/image.h"
#include "objects/deletion_pool.h"
#include "objects/input_state.h"
#include "objects/template_objects.h"
#include "objects/undo_list.h"
#include "rendering/engine_fonts.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Keeps one process-wide list of menu accelerators and turns key presses into button activations,
// next to helpers for siblings, icons, combo entry text and font measures. Entries hold object
// handles, so one can outlast its button; lookups skip such entries and the next removal drops
// them. Adding and finding both fold the key the same way, and a mask per key decides which
// modifiers are compared. A combo box's text moves between the label and its entry field: creation
// copies the label in, and removal copies the text back before the field is taken apart.
struct Accelerator {
    uint32_t key;
    uint8_t modifiers;
    XoObjectHandle button;
    XoObjectHandle item;
    XoObjectHandle stack;
};

// The table is built on first use, so code that runs during static initialisation can call this
// too. Entries stay in the order they were added, and searches run from the front, so the earlier
// of two equal matches wins.
std::vector<Accelerator>& Accelerators() {
    static std::vector<Accelerator> table;
    return table;
}

// Only ASCII capitals change: 'A' (65) becomes 97, while digits, function keys and Unicode key
// codes pass through. The stored key and the searched key must both go through here, or the
// comparison fails.
uint32_t Folded(uint32_t key) {
    return key >= 'A' && key <= 'Z' ? key + 32 : key;
}

} // namespace

void XoButtonAcceleratorAdd(uint32_t key, uint8_t modifiers, XoButton* button, XoObject* item,
                            XoObject* stack) {
    // Removing first keeps a repeated add from piling up duplicates: the new key and modifiers
    // replace the old ones for the same button, item and stack.
    XoButtonAcceleratorRemove(button, item, stack);
    Accelerator entry{Folded(key), modifiers, {}, {}, {}};
    entry.button.assign(button);
    entry.item.assign(item);
    entry.stack.assign(stack);
    Accelerators().push_back(std::move(entry));
}

// A null item or stack acts as a wildcard, so passing null for both clears everything the button
// registered.
void XoButtonAcceleratorRemove(XoButton* button, XoObject* item, XoObject* stack) {
    auto& table = Accelerators();
    table.erase(std::remove_if(table.begin(), table.end(),
                               [&](const Accelerator& entry) {
                                   // An entry whose button is gone matches whatever the arguments
                                   // are, so each removal also sweeps out stale entries. The test
                                   // comes first so that the handle is not compared after its
                                   // object has gone.
                                   if (!entry.button.isValid()) return true;
                                   return entry.button.get() == button &&
                                          (item == nullptr || entry.item.get() == item) &&
                                          (stack == nullptr || entry.stack.get() == stack);
                               }),
                table.end());
}

void XoButtonAcceleratorRemoveAll(XoButton* button) {
    XoButtonAcceleratorRemove(button, nullptr, nullptr);
}

// Returns the modifier bits that count for a key: 7 keeps all three low bits, 6 leaves out bit 0.
// 'A' folds to 97, a lowercase letter, giving 7; '1' (49) is a character but not a lowercase
// letter, giving 6; key 0x200 has no character, giving 7.
uint8_t XoButtonAcceleratorMask(uint32_t key) {
    key = Folded(key);
    // The key's character: the code below 127, the code point of a Unicode key code, else none.
    uint32_t character = key < 127 ? key : key >= 0x1000000 && key < 0x1110000 ? key - 0x1000000 : 0;
    const bool lower = character != 0 && XoUnicodeIsLowercase(character);
    // Shift matters for letters and keys without a character; other characters are typed with it.
    return character == 0 || lower ? 7 : 6;
}

namespace {

// The first button of the key and modifiers whose parent is the given group (any when none).
XoButton* AcceleratorOf(uint32_t key, uint8_t modifiers, const XoObject* parent, XoObject* stack) {
    const uint8_t mask = XoButtonAcceleratorMask(key);
    key = Folded(key);
    XoButton* any = nullptr;
    for (const Accelerator& entry : Accelerators()) {
        // Both sides are masked before comparing. With mask 6, an entry stored with modifiers 2
        // matches a press with modifiers 3, because 3 & 6 is 2; with mask 7 the same pair does not
        // match.
        if (entry.key != key || (entry.modifiers & mask) != (modifiers & mask) || !entry.button.isValid())
            continue;
        auto* button = static_cast<XoButton*>(entry.button.get());
        if (parent != nullptr && button->getParent() != parent) continue;
        // An entry of the wanted stack ends the search at once. Entries of other stacks are only
        // remembered, the first one being returned if the wanted stack has none.
        if (stack == nullptr || entry.stack.get() == stack) return button;
        if (any == nullptr) any = button;
    }
    return any;
}

} // namespace

// The stack is a preference and not a filter: when it has no match, a button registered for
// another stack can be returned.
XoButton* XoButtonAcceleratorFind(uint32_t key, uint8_t modifiers, XoObject* stack) {
    return AcceleratorOf(key, modifiers, nullptr, stack);
}

// Registers or withdraws the items on the current card of the button's menu. Each entry names the
// menu's button as the one to activate, with the item and the button's owning stack as its other
// keys. Withdrawal finds the items by the same walk, so the menu must still be attached when it
// runs.
void XoButtonAcceleratorsOfMenu(XoButton* button, bool enter) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoObject* stack = button->getOwningStack();
    if (menu == nullptr || stack == nullptr) return;
    XoCard* card = menu->getCurrentCard();
    if (card == nullptr) return;
    uint32_t count = 0;
    card->count(kXoObjectTypeButton, kXoCardPartAll, nullptr, count, false);
    // Control numbers start at 1, so the loop includes the count itself.
    for (uint32_t i = 1; i <= count; i++) {
        XoButton* item = XoButton::From(card->findByNumber(int32_t(i), kXoObjectTypeButton, kXoCardPartAll));
        if (item == nullptr || item->getAccelKey() == 0) continue;
        if (enter)
            XoButtonAcceleratorAdd(item->getAccelKey(), item->getAccelMods(), button, item, stack);
        else
            XoButtonAcceleratorRemove(button, item, stack);
    }
}

// Returns true only when a button was activated; false leaves the key to the caller.
bool XoButtonHandleAcceleratorKey(XoObject* stack, uint32_t key) {
    const auto modifiers = uint8_t(Xomodifierstate & 7);
    XoButton* button = nullptr;
    // A menu bar's own buttons come first: its group hears "mouseDown" (so that its scripts can
    // bring the menus up to date) before the key is looked for again among its buttons.
    XoObjectHandle menubar(Xocurrentmenubar.isValid() ? Xocurrentmenubar.get() : Xodefaultmenubar.get());
    // The message is sent only if the menu bar already has a match, so ordinary typing does not
    // trigger its scripts.
    if (menubar.isValid() && AcceleratorOf(key, modifiers, menubar.get(), nullptr) != nullptr) {
        XoRedrawLockScreen();
        menubar.get()->sendMessageWithValue(XoNAME("mouseDown"), kXoEmptyString);
        // The handler may have deleted the menu bar or changed its accelerators, so the handle is
        // tested again and the first result is not reused. If nothing matches now, the general
        // search below still runs.
        if (menubar.isValid()) button = AcceleratorOf(key, modifiers, menubar.get(), nullptr);
        XoRedrawUnlockScreen();
    }
    if (button == nullptr) button = XoButtonAcceleratorFind(key, modifiers, stack);
    if (button == nullptr || button->getOpenCount() == 0) return false;
    XoObjectHandle held(button);
    // The button acts with the modifiers that matter for the key (its menu's items compare them).
    const uint32_t state = Xomodifierstate;
    // Clears just the low modifier bits that the mask leaves out and keeps all higher bits. With
    // mask 6, a state of 5 becomes 4; with mask 7 nothing changes.
    Xomodifierstate &= ~uint32_t(7) | XoButtonAcceleratorMask(key);
    button->activate(key);
    // The full state is put back after the activation, so the narrowed modifiers apply to this one
    // call.
    Xomodifierstate = state;
    return true;
}

void XoButtonActivateObject(XoObject* object, uint32_t key) {
    if (XoButton* button = XoButton::From(object); button != nullptr) button->activate(key);
}

// The key counts as handled only if the card has a default button that is open and not disabled.
// Each test guards the next, so a missing card or button ends in false.
bool XoButtonHandleDefaultKey(XoObject* card, uint32_t key) {
    XoCard* real = XoCard::From(card);
    XoButton* button = real != nullptr ? XoButton::From(real->getDefaultButton()) : nullptr;
    if (button == nullptr || button->getOpenCount() == 0 || button->hasFlag(kXoObjectFlagDisabled))
        return false;
    XoObjectHandle held(button);
    button->activate(key);
    return true;
}

// Visits the buttons sharing the parent, the given button included, from the top layer down.
// Handles are collected before the first call, so a visitor may delete or reorder controls without
// upsetting the walk. A parent that is neither a group nor a card yields no visits.
void XoButtonForEachSibling(XoButton* button, const std::function<void(XoButton*)>& visit) {
    XoObject* owner = button->getParent();
    if (XoGroup* group = XoGroup::From(owner); group != nullptr) {
        XoControl* first = group->getFirstChild();
        if (first == nullptr) return;
        // From the top (the last child) down.
        XoControl* child = static_cast<XoControl*>(first->previous());
        std::vector<XoObjectHandle> buttons;
        // The children form a ring, so the walk stops on coming back to the last child. With
        // children A, B, C it sees C, B, A and then meets C again.
        do {
            if (XoButton* other = XoButton::From(child); other != nullptr) buttons.emplace_back(other);
            child = static_cast<XoControl*>(child->previous());
        } while (child != static_cast<XoControl*>(first->previous()));
        // Each handle is resolved again just before its call, since an earlier visit may have
        // deleted that sibling.
        for (XoObjectHandle& handle : buttons)
            if (XoButton* other = XoButton::From(handle.get()); other != nullptr) visit(other);
        return;
    }
    XoCard* card = XoCard::From(owner);
    if (card == nullptr) return;
    std::vector<XoObjectHandle> buttons;
    // A card lists its controls through a ring of layer references, so the control is fetched from
    // each entry; a card without layers visits nothing.
    if (XoObjectReference* layers = card->getLayers(); layers != nullptr) {
        XoObjectReference* entry = layers->previousEntry();
        do {
            if (XoButton* other = XoButton::From(entry->getControl()); other != nullptr)
                buttons.emplace_back(other);
            entry = entry->previousEntry();
        } while (entry != layers->previousEntry());
    }
    for (XoObjectHandle& handle : buttons)
        if (XoButton* other = XoButton::From(handle.get()); other != nullptr) visit(other);
}

namespace {

// A non-zero id decides alone and the name is ignored. By name, the current card is asked first,
// then the stack's own control ring is walked once, ignoring case and skipping unnamed controls.
XoImage* FindImageInStack(XoStack* stack, uint32_t id, XoStringRef name) {
    if (stack == nullptr) return nullptr;
    if (id != 0) return static_cast<XoImage*>(stack->findControlById(kXoObjectTypeImage, id, true));
    XoCard* card = stack->getCurrentCard();
    if (card != nullptr)
        if (XoObject* found = card->findByName(name, kXoObjectTypeImage, kXoCardPartAll); found != nullptr)
            return static_cast<XoImage*>(found);
    XoObject* first = stack->getControls();
    if (first == nullptr) return nullptr;
    XoObject* control = first;
    do {
        if (control->getTypeCode() == kXoObjectTypeImage && control->getName() != nullptr &&
            XoStringIsEqualTo(XoNameGetString(control->getName()), name, kXoStringOptionsCaseless))
            return static_cast<XoImage*>(control);
        control = static_cast<XoObject*>(control->next());
    } while (control != first);
    return nullptr;
}

} // namespace

// The given stack takes precedence, then the open stacks in list order, so of two images with the
// same name the one in the given stack is found. Returns null when there is neither an id nor a
// name to look for.
XoImage* XoButtonFindImageInOpenStacks(uint32_t id, XoStringRef name, XoStack* first) {
    if (id == 0 && XoStringIsEmpty(name)) return nullptr;
    if (XoImage* image = FindImageInStack(first, id, name); image != nullptr) return image;
    if (Xostacks == nullptr) return nullptr;
    for (uint32_t i = 0; i < Xostacks->getCount(); i++) {
        XoStack* stack = Xostacks->getStackAt(i);
        // This stack has already been searched above.
        if (stack == first) continue;
        if (XoImage* image = FindImageInStack(stack, id, name); image != nullptr) return image;
    }
    return nullptr;
}

// The combo box's entry field: an editable one-line field embedded in the button (its parent),
// showing the label; its own messages pass on to the button's script.

bool XoButtonHasEntryField(const XoButton* button) {
    return button->getEntryField() != nullptr;
}

// Does nothing unless the button is open, is a menu-style combo box and has no entry field yet, so
// repeated calls are harmless.
void XoButtonCreateEntryField(XoButton* button) {
    if (button->getOpenCount() == 0 || XoButtonHasEntryField(button) ||
        button->getMenuMode() != kXoButtonMenuComboBox || !button->isMenuStyle())
        return;
    // The field template, if there is one, supplies the starting properties; otherwise a default
    // field is built.
    auto* model = static_cast<XoField*>(XoTemplateObjectGet(kXoTemplateField));
    XoField* field = model != nullptr ? new (std::nothrow) XoField(*model) : new (std::nothrow) XoField();
    if (field == nullptr) return;
    XoStringRef label = button->hasFlag(kXoButtonFlagHasLabel) ? button->getLabel() : kXoEmptyString;
    // On failure the field is not yet linked to the button, so it can be deleted directly.
    if (!field->makeComboEntry(button, label != nullptr ? label : kXoEmptyString)) {
        delete field;
        return;
    }
    // The link is set before opening, so code reached from open() already finds the field through
    // the button.
    button->setEntryFieldValue(field);
    field->open();
    button->setRect(button->getRect());
}

// Copies the typed text into the label. If the text can't be read the label keeps its old value; a
// null text becomes the empty string.
void XoButtonPullEntryFieldText(XoButton* button) {
    XoField* field = button->getEntryField();
    if (field == nullptr) return;
    XoAutoRef<XoString> text;
    if (!field->getText(0, text.out())) return;
    button->setLabelValue(text.get() != nullptr ? text.get() : kXoEmptyString);
    // Creation reads the label only when this flag is set, so without it the text would be lost
    // when the field is next rebuilt.
    button->setFlag(true, kXoButtonFlagHasLabel);
}

// Returns false if there was no field. The order matters: the text is saved while the field is
// still linked, focus and undo entries are given up while it is intact, and only then is it
// unlinked, closed and freed.
bool XoButtonRemoveEntryField(XoButton* button) {
    XoField* field = button->getEntryField();
    if (field == nullptr) return false;
    XoButtonPullEntryFieldText(button);
    if (field->hasState(kXoObjectStateFocused)) field->focusOut();
    if (Xoundolist != nullptr) Xoundolist->remove(field);
    button->setEntryFieldValue(nullptr);
    // A field can be open more than once, so it is closed until its count reaches zero.
    while (field->getOpenCount() > 0)
        field->close();
    // A handler of the field may still be running: it is freed once that is done, and no longer
    // passes its messages to the button.
    field->setParent(nullptr);
    if (field->getPoolNode() != nullptr)
        XoDeletedObjectPool::scheduleDelete(field);
    else
        delete field;
    return true;
}

// A null text stands for the empty string. Equal text is left alone, which avoids resetting and
// redrawing the field; the comparison is exact, so "ok" does replace "OK".
void XoButtonShowInEntryField(XoButton* button, XoStringRef text) {
    XoField* field = button->getEntryField();
    if (field == nullptr) return;
    XoAutoRef<XoString> shown;
    if (field->getText(0, shown.out()) && shown.get() != nullptr &&
        XoStringIsEqualTo(shown.get(), text != nullptr ? text : kXoEmptyString, kXoStringOptionsExact))
        return;
    field->setText(0, text != nullptr ? text : kXoEmptyString, false);
    field->redrawAll();
}

// The font.

XoButtonFont::XoButtonFont(const XoObject* object) {
    XoNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    object->getFontAttributes(name, size, style);
    if (!XoFontCreate(name, XoFontStyleFromTextStyle(style), size, m_font)) m_font = nullptr;
}

XoButtonFont::~XoButtonFont() {
    XoFontRelease(m_font);
}

float XoButtonFont::ascent() const {
    return m_font != nullptr ? XoFontGetAscent(m_font) : 0;
}

float XoButtonFont::descent() const {
    return m_font != nullptr ? XoFontGetDescent(m_font) : 0;
}

float XoButtonFont::leading() const {
    return m_font != nullptr ? XoFontGetLeading(m_font) : 0;
}

int32_t XoButtonFont::width(XoStringRef text) const {
    if (m_font == nullptr || XoStringIsEmpty(text)) return 0;
    return XoFontMeasureText(m_font, text, XoGAffineTransformMakeIdentity());
}

int32_t XoButtonFont::widthOf(XoStringRef text, uint32_t start, uint32_t length) const {
    if (m_font == nullptr || length == 0) return 0;
    return XoFontMeasureTextSubstring(m_font, text, start, length, XoGAffineTransformMakeIdentity());
}

// The font exists only during this call; the three measures are returned by value and outlive it.
XoButtonFontMetrics XoButtonMetricsOf(const XoObject* object) {
    XoButtonFont font(object);
    return {font.ascent(), font.descent(), font.leading()};
}
