// The button class: construction and copies, open and close, hilite per card and radio
// families, the default button, icons, activation, the lookups of cards and groups, and the
// chunk texts of the command library.
#include "controls/button.h"

#include "controls/button_internal.h"
#include "controls/menu_text.h"
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "objects/object_visitor.h"
#include "objects/undo_list.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "stacks/card.h"
#include "stacks/card_layers.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <new>

// Keeps a button's stored properties in step with what exists only while it is open. The first
// open registers the default button, mnemonic and accelerator and prepares tabs, entry field or
// menu as the mode needs; the last close takes these down again. Hilites are stored in a circular
// list of entries keyed by card id, with id 0 for a hilite shared by all cards, and the state bits
// mirror the entry for the card on show. Setters that affect the menu free it and let findMenu
// make it again. The variables here are shared by all buttons, not held per button.
XoObjectHandle Xobuttonmenuowner;
uint8_t Xobuttonmenudepth = 0;
double Xobuttonmenuopentime = 0;
XoPoint Xobuttonmenuopenpoint = {0, 0};
bool Xobuttonpressedinside = false;
bool Xobuttonpickinprogress = false;
uint16_t Xobuttonpressedtab = 0;
uint16_t Xobuttonhoveredtab = 0xFFFF;

namespace {

// Replaces a held string by a copy of another (null reads as empty).
bool AssignString(XoStringRef& x_held, XoStringRef value) {
    XoStringRef copy = nullptr;
    // The copy is made before the old string is released, so a failure leaves the held value
    // untouched, and passing in the held string itself also works.
    if (!XoStringCopy(value != nullptr ? value : kXoEmptyString, copy)) return false;
    XoValueRelease(x_held);
    x_held = copy;
    return true;
}

// Null and empty count as the same text, so setters do not treat a change from one to the other as
// a change.
bool SameString(XoStringRef a, XoStringRef b) {
    return XoStringIsEqualTo(a != nullptr ? a : kXoEmptyString, b != nullptr ? b : kXoEmptyString,
                             kXoStringOptionsExact);
}

} // namespace

// The texts start as retained empty values, not null, so the destructor has a reference of its own
// to release for each.
XoButton::XoButton() {
    m_flags |= kXoButtonFlagsNew;
    m_label = XoValueRetainAs(kXoEmptyString);
    m_text = XoValueRetainAs(kXoEmptyString);
    m_accel_text = XoValueRetainAs(kXoEmptyString);
    m_menu_name = XoValueRetainAs(kXoEmptyName);
}

// Copies the settings but not the live parts. Strings and the menu name are shared by taking a
// further reference, the icon ids are copied without the image on show, and the card entries are
// duplicated so that the two buttons' hilites can change independently.
XoButton::XoButton(const XoButton& source)
    : XoControl(source), m_accel_key(source.m_accel_key), m_menu_history(source.m_menu_history),
      m_menu_lines(source.m_menu_lines), m_label_width(source.m_label_width), m_family(source.m_family),
      m_menu_mouse_button(source.m_menu_mouse_button), m_menu_mode(source.m_menu_mode),
      m_accel_mods(source.m_accel_mods), m_mnemonic(source.m_mnemonic),
      m_menu_item_kind(source.m_menu_item_kind), m_icon_gravity(source.m_icon_gravity),
      m_pick_uses_name(source.m_pick_uses_name) {
    m_label = XoValueRetainAs(source.m_label != nullptr ? source.m_label : kXoEmptyString);
    m_text = XoValueRetainAs(source.m_text != nullptr ? source.m_text : kXoEmptyString);
    m_accel_text = XoValueRetainAs(source.m_accel_text != nullptr ? source.m_accel_text : kXoEmptyString);
    m_menu_name = XoValueRetainAs(source.m_menu_name != nullptr ? source.m_menu_name : kXoEmptyName);
    if (source.m_icons != nullptr) {
        m_icons = new (std::nothrow) Icons();
        if (m_icons != nullptr)
            for (uint32_t i = 0; i < kXoButtonIconSlotCount; i++)
                m_icons->ids[i] = source.m_icons->ids[i];
    }
    if (XoCardData* entry = source.m_card_data; entry != nullptr) {
        // The list is a ring, so the walk ends on coming back to the first entry, not on null. The
        // test stands at the end because the first entry is also the stopping mark.
        do {
            auto* copy = new (std::nothrow) XoCardData(*entry);
            if (copy != nullptr) copy->appendTo(m_card_data);
            entry = static_cast<XoCardData*>(entry->next());
        } while (entry != source.m_card_data);
    }
    // These bits came over with the base class copy and describe a press, an open menu or a
    // default look of the source, none of which the new button is part of.
    m_state &= ~(kXoButtonStateArmed | kXoButtonStateMenuOpen | kXoButtonStateShownDefault |
                 kXoButtonStatePressOwned | kXoButtonStateCascadePicked | kXoButtonStateClickMode);
}

XoButton::~XoButton() {
    // Opens can be nested, so closing repeats until the count is zero. It comes first because
    // close() still uses the icons, tabs, menu and mnemonic that are torn down below.
    while (m_open_count > 0)
        close();
    releaseIcons();
    freeMenu(true);
    clearTabs();
    XoValueRelease(m_label);
    XoValueRelease(m_text);
    XoValueRelease(m_accel_text);
    XoValueRelease(m_menu_name);
    XoButtonAcceleratorRemoveAll(this);
    while (m_card_data != nullptr) {
        XoCardData* entry = m_card_data;
        // Unlinking through the list head moves the head along, and it becomes null with the last
        // entry, which ends the loop. The entry must be out of the ring before it is deleted.
        entry->removeFrom(m_card_data);
        delete entry;
    }
    m_menu.clear();
}

uint32_t XoButton::getTypeCode() const {
    return kXoObjectTypeButton;
}

const char* XoButton::getTypeName() const {
    return "button";
}

const XoPropertyTable* XoButton::getPropertyTable() const {
    return &kXoButtonPropertyTable;
}

bool XoButton::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onButton(this);
}

XoControl* XoButton::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoButton(*this), attach, placement, invisible);
}

// A checked downcast: null, or an object of another type, gives null, so callers can pass a parent
// or child without testing it first.
XoButton* XoButton::From(XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeButton ? static_cast<XoButton*>(object)
                                                                             : nullptr;
}

// Acts only when the given stack is the one this button holds as its menu. Name and handle are
// dropped together, so the button no longer refers to the stack by either.
void XoButton::forgetMenuStack(XoObject* stack) {
    if (stack == nullptr || m_menu.get() != stack) return;
    if (Xobuttonmenuowner.get() == this) Xobuttonmenuowner.clear();
    XoValueRelease(m_menu_name);
    m_menu_name = XoValueRetainAs(kXoEmptyName);
    m_menu.clear();
}

// An explicitly set class wins. Checkbox and radio shapes are decided next, before any menu mode
// is looked at, and a button that is neither menu style nor a menu item takes the plain class. The
// mode matters only for what remains.
uint32_t XoButton::getThemeClass() const {
    if (m_theme_class != 0) return m_theme_class;
    switch (getShape()) {
    case kXoButtonShapeCheckbox:
        return 2;
    case kXoButtonShapeRadio:
        return 3;
    default:
        break;
    }
    if (!isMenuStyle() && m_menu_item_kind == kXoButtonItemNone) return 1;
    switch (m_menu_mode) {
    case kXoButtonMenuTabbed:
        return 5;
    case kXoButtonMenuPulldown:
        return 12;
    case kXoButtonMenuPopup:
        return 14;
    case kXoButtonMenuOption:
        return 11;
    case kXoButtonMenuComboBox:
        return 13;
    default:
        return 9;
    }
}

uint32_t XoButton::getThemeState() {
    uint32_t state = XoControl::getThemeState();
    if (hasFlag(kXoButtonFlagDefault)) state |= 0x40;
    if (hasState(kXoObjectStateSelected) && (Xobuttonstate & 1) != 0) state |= 0x20;
    return state;
}

// Open and close.

void XoButton::open() {
    // Taken before the base class opens and the card's entry is applied, so that the icon can be
    // chosen again if the hilite turns out different.
    bool was_hilited = hasState(kXoObjectStateHilited);
    XoControl::open();
    bool first = m_open_count == 1;
    // Runs on nested opens too, since the card on show may have changed. A missing entry is
    // created by the lookup, so null here means that memory ran out.
    if (XoCardData* entry = findCardEntry(effectiveCardId(0)); entry != nullptr) {
        entry->moveToFront(m_card_data);
        applyShownHilite(entry->getHilite() ? 1 : 0);
    }
    if (first || was_hilited != hasState(kXoObjectStateHilited)) updateIcon();
    // What follows registers the button with its card and stack and must happen once, however many
    // times it is opened.
    if (!first) return;
    if (hasFlag(kXoButtonFlagDefault)) {
        if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) card->setDefaultButton(this);
        setState(true, kXoButtonStateShownDefault);
    }
    enterMnemonic();
    if (isMenuStyle()) {
        switch (m_menu_mode) {
        case kXoButtonMenuTabbed:
            setTabsFromText();
            break;
        case kXoButtonMenuPopup:
        case kXoButtonMenuOption:
        case kXoButtonMenuCascade:
            break;
        case kXoButtonMenuComboBox:
            XoButtonCreateEntryField(this);
            break;
        default:
            // Accelerators are registered only for a menu held under a name. Popup, option and
            // cascade menus are left until they are needed.
            if (findMenu(true) && !XoNameIsEmpty(m_menu_name)) XoButtonAcceleratorsOfMenu(this, true);
            break;
        }
    }
    installAccelerator(getOwningStack());
}

void XoButton::close() {
    // Guards against a close without an open; the check after the base class call then leaves
    // everything in place while another open is still outstanding.
    if (m_open_count == 0) return;
    XoControl::close();
    if (m_open_count != 0) return;
    if (m_icons != nullptr) m_icons->shown.clear();
    // Tests the state bit and not the Default flag, because the flag may have been changed since
    // the button was registered with its card.
    if (hasState(kXoButtonStateShownDefault)) {
        if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) card->forgetDefaultButton(this);
        setState(false, kXoButtonStateShownDefault);
    }
    removeMnemonic();
    clearTabs();
    // A menu still on show has to be closed before freeMenu below gives it up.
    if (hasState(kXoButtonStateMenuOpen)) closeMenu(true, true);
    freeMenu(false);
    if (XoButtonHasEntryField(this)) {
        // The field's edits cannot be undone once it is gone.
        if (Xoundolist != nullptr) Xoundolist->clear();
        XoButtonRemoveEntryField(this);
    }
    removeAccelerator(getOwningStack());
    m_mouse_within = 0;
}

void XoButton::setRect(const XoRectangle& rect) {
    XoControl::setRect(rect);
    if (m_entry_field != nullptr) m_entry_field->setRect(getEntryFieldRect());
    // A menu without a name is made again for the new rectangle; one held under a name is left
    // alone.
    if (m_menu.get() != nullptr && XoNameIsEmpty(m_menu_name)) {
        freeMenu(false);
        findMenu(true);
    }
}

XoRectangle XoButton::getEntryFieldRect() const {
    // Inside the border, less a square for the arrow at the right (and 5 more in the Macintosh
    // look).
    int32_t bw = int32_t(m_border_width);
    // For a button 120 wide and 24 high with a border of 2, this is 120 - 4 - 24 = 92, or 87 in
    // the Macintosh look.
    int32_t width = int32_t(m_rect.width) - 2 * bw - int32_t(m_rect.height);
    if (Xolookandfeel == kXoLookAndFeelMacintosh) width -= 5;
    // Clamping at 0 matters because the sizes are unsigned 16-bit: on a tiny button a width of -4
    // would turn into 65532.
    return {int16_t(m_rect.x + bw), int16_t(m_rect.y + bw), uint16_t(std::max(width, 0)),
            uint16_t(std::max(int32_t(m_rect.height) - 2 * bw, 0))};
}

// Hilite per card.

uint32_t XoButton::currentCardId() const {
    XoObject* card = const_cast<XoButton*>(this)->getCard(0);
    return card != nullptr ? card->getId() : 0;
}

// Maps a requested card to the id its hilite is stored under. With a shared hilite, card 1005
// gives 0; without one it gives 1005, and a request for 0 means the current card. The result is
// also 0 when there is no current card.
uint32_t XoButton::effectiveCardId(uint32_t card_id) const {
    if (hasFlag(kXoButtonFlagSharedHilite)) return 0;
    return card_id != 0 ? card_id : currentCardId();
}

// Creates the entry when none exists, so merely reading a hilite can lengthen the list. Null is
// returned only when memory runs out. Entries left behind by removed cards are cleared by
// maintainCardData.
XoCardData* XoButton::findCardEntry(uint32_t card_id) {
    if (XoCardData* entry = m_card_data; entry != nullptr) {
        do {
            if (entry->getId() == card_id) return entry;
            entry = static_cast<XoCardData*>(entry->next());
        } while (entry != m_card_data);
    }
    auto* entry = new (std::nothrow) XoCardData(card_id);
    if (entry != nullptr) entry->appendTo(m_card_data);
    return entry;
}

// Turns a hilite value into two state bits: 1 is hilited, 2 is mixed, and 0 clears both. At most
// one of the bits is set afterwards.
void XoButton::applyShownHilite(uint32_t value) {
    setState(value == 1, kXoObjectStateHilited);
    setState(value == 2, kXoButtonStateMixed);
}

bool XoButton::getHilite(uint32_t card_id) {
    XoCardData* entry = findCardEntry(effectiveCardId(card_id));
    if (entry == nullptr) return false;
    // The entry used last goes to the front, where the next search starts; removeCardData also
    // keeps the front entry and discards the others.
    entry->moveToFront(m_card_data);
    return entry->getHilite();
}

// Stores the value for a card and, if that card is on show, updates the state bits. The result
// says whether the look changed, not whether the stored value did: a closed button or another card
// is stored and still gives false.
bool XoButton::setHilite(uint32_t card_id, uint32_t value) {
    uint32_t id = effectiveCardId(card_id);
    XoCardData* entry = findCardEntry(id);
    if (entry == nullptr) return false;
    bool before = entry->getHilite();
    // The entry records only zero or non-zero, so the mixed look of value 2 exists in the state
    // bits alone.
    entry->setHilite(value != 0);
    bool changed = false;
    if (m_open_count != 0 && (id == 0 || id == currentCardId())) {
        uint32_t state = m_state;
        applyShownHilite(value);
        changed = state != m_state;
    }
    // Listeners hear of a flip of the stored value only. Going from 1 to 2 returns true for the
    // redraw but sends no signal.
    if (before != (value != 0)) signalObjectListeners(kXoPropertyIdHighlight);
    return changed;
}

void XoButton::setHiliteAndRedraw(uint32_t card_id, uint32_t value) {
    if (!setHilite(card_id, value)) return;
    updateIcon();
    redraw();
}

// Turns off the other buttons with the same family number and the same parent, on the current
// card. Family 0 means no family, so such a button affects no others. This button's own hilite is
// not touched and is up to the caller.
void XoButton::unhiliteFamily() {
    if (m_family == 0) return;
    XoObject* owner = getParent();
    if (owner == nullptr) return;
    XoButtonForEachSibling(this, [this](XoButton* other) {
        if (other != this && other->m_family == m_family && other->getParent() == getParent())
            other->setHiliteAndRedraw(0, 0);
    });
}

// In a group with radio behaviour, turns off the other radio buttons for the given card. Only
// direct children are visited, so buttons in nested groups keep their hilite. The children form a
// ring, hence the comparison with the first child.
void XoButton::tellGroupOfHilite(uint32_t card_id) {
    XoGroup* group = XoGroup::From(getParent());
    if (group == nullptr || !group->hasFlag(kXoGroupFlagRadioBehavior)) return;
    for (XoControl* child = group->getFirstChild(); child != nullptr;) {
        XoButton* other = XoButton::From(child);
        if (other != nullptr && other != this && other->getShape() == kXoButtonShapeRadio)
            other->setHiliteAndRedraw(card_id, 0);
        child = XoGroup::Next(child);
        if (child == group->getFirstChild()) break;
    }
}

// Changes the default look alone. The Default flag, which open() reads to register the button,
// stays as it is.
void XoButton::setShownAsDefault(bool shown) {
    if (!changeState(shown, kXoButtonStateShownDefault)) return;
    redraw();
}

void XoButton::setDefault(bool is_default) {
    if (!changeFlag(is_default, kXoButtonFlagDefault)) return;
    // The flag is already recorded, which is enough for a closed button: open() acts on it later.
    // An open button that already has the wanted look needs no registration either.
    if (m_open_count == 0 || hasState(kXoButtonStateShownDefault) == is_default) return;
    XoCard* card = XoCard::From(getOwningCard());
    redraw();
    if (is_default) {
        if (card != nullptr) card->setDefaultButton(this);
        setState(true, kXoButtonStateShownDefault);
    } else {
        if (card != nullptr) card->forgetDefaultButton(this);
        setState(false, kXoButtonStateShownDefault);
    }
    redraw();
}

// Card data.

XoCardData* XoButton::getCardData(uint32_t card_id, bool create) {
    // Unlike in effectiveCardId, a card id of 0 is used as it stands and is not replaced by the
    // current card.
    uint32_t id = hasFlag(kXoButtonFlagSharedHilite) ? 0 : card_id;
    XoCardData* found = nullptr;
    if (XoCardData* entry = m_card_data; entry != nullptr) {
        do {
            if (entry->getId() == id) {
                found = entry;
                break;
            }
            entry = static_cast<XoCardData*>(entry->next());
        } while (entry != m_card_data);
    }
    // The caller owns the entry returned here in all cases: a new one, a duplicate, or one taken
    // off the list. Null means that memory ran out.
    if (found == nullptr) return new (std::nothrow) XoCardData(id);
    // The shared entry under id 0 is handed out only as a duplicate, since other cards still read
    // it from this button.
    if (create || id == 0) return new (std::nothrow) XoCardData(*found);
    found->removeFrom(m_card_data);
    return found;
}

void XoButton::takeCardData(XoCardData* list, uint32_t card_id) {
    if (list == nullptr) return;
    uint32_t id = hasFlag(kXoButtonFlagSharedHilite) ? 0 : card_id;
    if (XoCardData* entry = m_card_data; entry != nullptr) {
        do {
            if (entry->getId() == id) {
                // An older entry with the same id must go first, or two entries would answer for
                // one card. The loop is left at once because the deleted entry cannot be used to
                // step on.
                entry->removeFrom(m_card_data);
                delete entry;
                break;
            }
            entry = static_cast<XoCardData*>(entry->next());
        } while (m_card_data != nullptr && entry != m_card_data);
    }
    // The card lists one entry per control: the first is this button's.
    XoCardData* first = list;
    // Moves the entry out of the caller's ring and into this button's, which then owns it. The
    // list pointer was passed by value, so the caller has to find the following entry before
    // calling.
    first->unlink();
    first->setId(id);
    first->appendTo(m_card_data);
    if (m_open_count != 0) {
        applyShownHilite(first->getHilite() ? 1 : 0);
        redraw();
    }
}

// Drops entries for cards that no longer exist or no longer hold this button. Under a shared
// hilite all entries with a card id go, and the entry with id 0 is always kept.
void XoButton::maintainCardData() {
    XoObject* outer = this;
    // A card refers to the outermost group, not to what is nested in it. For a button in group B
    // inside group A, the card is asked about A.
    while (XoGroup::From(outer->getParent()) != nullptr)
        outer = outer->getParent();
    XoStack* stack = XoStack::From(getOwningStack());
    bool shared = hasFlag(kXoButtonFlagSharedHilite);
    XoCardData* entry = m_card_data;
    while (entry != nullptr) {
        XoCardData* next = static_cast<XoCardData*>(entry->next());
        // Both the next entry and the end of the ring are determined before anything is removed,
        // because removal can free this entry and move the head.
        bool last = next == m_card_data;
        bool drop = false;
        if (entry->getId() != 0) {
            if (shared) {
                drop = true;
            } else {
                XoCard* card = stack != nullptr ? stack->findCardById(entry->getId()) : nullptr;
                drop = card == nullptr || card->findObjectReference(outer) == nullptr;
            }
        }
        if (drop) {
            entry->removeFrom(m_card_data);
            delete entry;
        }
        if (last || m_card_data == nullptr) break;
        entry = next;
    }
}

void XoButton::removeCardData(uint32_t card_id) {
    if (m_card_data == nullptr) return;
    while (m_card_data->next() != m_card_data) {
        auto* extra = static_cast<XoCardData*>(m_card_data->next());
        // Entries removed here are never the head, so the head pointer needs no update and plain
        // unlinking is enough.
        extra->unlink();
        delete extra;
    }
    // A shared hilite is read under card 0 only, so its entry keeps that id; otherwise the kept
    // entry belongs to the current card unless showHilite asks to keep it where it was.
    if (!hasFlag(kXoButtonFlagSharedHilite) && !hasFlag(kXoButtonFlagShowHilite)) m_card_data->setId(card_id);
}

// Style.

int32_t XoButton::getStyle() const {
    XoButtonShape shape = getShape();
    if (shape == kXoButtonShapeMenu) {
        XoStack* stack = XoStack::From(getOwningStack());
        return stack != nullptr && stack->getHcAddressing() ? int32_t(kXoButtonStylePopup)
                                                            : int32_t(kXoButtonShapeMenu);
    }
    if (shape != kXoButtonShapeStandard) return int32_t(shape);
    // The order decides when several flags are set: a button that is not opaque is transparent
    // whatever else it has, and a shadow counts before a border.
    if (!hasFlag(kXoObjectFlagOpaque)) return kXoButtonStyleTransparent;
    if (hasFlag(kXoObjectFlagShadow)) return kXoButtonStyleShadow;
    if (hasFlag(kXoObjectFlagShowBorder)) return kXoButtonShapeStandard;
    return kXoButtonStyleOpaque;
}

void XoButton::setStyle(int32_t style) {
    // The old shape has to be cleared before the new one is added. Going from checkbox (3) to
    // radio (4) without this would give 3 | 4 = 7, the low bits of a rectangle. An unknown style
    // stops here, with these bits clear.
    m_flags &= ~uint32_t(0x6E7);
    XoButtonRemoveEntryField(this);
    bool menu_style = style == kXoButtonShapeMenu || style == kXoButtonStylePopup;
    switch (style) {
    case kXoButtonShapeStandard:
        m_flags |= 0xE0000260;
        break;
    case kXoButtonShapeRoundRect:
        m_flags |= 0x40000261;
        break;
    case kXoButtonShapeCheckbox:
        m_flags |= 0x3;
        break;
    case kXoButtonShapeRadio:
        m_flags |= 0x4;
        // Radio buttons store a hilite per card, so the shared setting, which would keep
        // everything under id 0, is switched off.
        m_flags &= ~kXoButtonFlagSharedHilite;
        break;
    case kXoButtonShapeMenu:
    case kXoButtonStylePopup:
        m_flags |= 0x20000265;
        if (m_menu_mode == kXoButtonMenuTabbed && m_open_count != 0) setTabsFromText();
        break;
    case kXoButtonShapeOval:
        m_flags |= 0x40000006;
        break;
    case kXoButtonShapeRectangle:
        m_flags |= 0xE0000267;
        break;
    case kXoButtonStyleTransparent:
        m_flags |= 0x200;
        break;
    case kXoButtonStyleShadow:
        m_flags |= 0xE00002E0;
        break;
    case kXoButtonStyleOpaque:
        m_flags |= 0x60000240;
        break;
    default:
        break;
    }
    if (menu_style) XoButtonCreateEntryField(this);
    layoutChanged();
    redraw();
}

// Labels and texts.

XoStringRef XoButton::getEffectiveLabel() const {
    if (hasFlag(kXoButtonFlagHasLabel) && m_label != nullptr) return m_label;
    XoNameRef name = getName();
    return name != nullptr ? XoNameGetString(name) : kXoEmptyString;
}

void XoButton::setLabel(XoStringRef label) {
    if (label == nullptr) label = kXoEmptyString;
    // What was typed into the entry field is the label the new one is compared with.
    XoButtonPullEntryFieldText(this);
    if (hasFlag(kXoButtonFlagHasLabel) && SameString(m_label, label)) return;
    // Without a label of its own the button shows its name, so setting an empty label changes
    // nothing.
    if (!hasFlag(kXoButtonFlagHasLabel) && XoStringIsEmpty(label) && XoStringIsEmpty(m_label)) return;
    if (!AssignString(m_label, label)) return;
    // An empty label removes the flag, which makes the name show again.
    setFlag(!XoStringIsEmpty(m_label), kXoButtonFlagHasLabel);
    XoButtonShowInEntryField(this, m_label);
    // The mnemonic is a position in the shown text, so a new label can put another letter there.
    removeMnemonic();
    enterMnemonic();
    redraw();
}

// Stores the label and its flag only. Entry field, mnemonic and screen are not updated, unlike in
// setLabel.
void XoButton::setLabelValue(XoStringRef label) {
    if (!AssignString(m_label, label)) return;
    setFlag(!XoStringIsEmpty(m_label), kXoButtonFlagHasLabel);
}

void XoButton::setAccelTextValue(XoStringRef text) {
    AssignString(m_accel_text, text);
}

void XoButton::setText(XoStringRef text) {
    if (text == nullptr) text = kXoEmptyString;
    if (SameString(m_text, text)) {
        // The same text can still leave the label out of step with the current menu item, so that
        // is checked even when nothing else has to be done.
        if (syncLabel()) redraw();
        return;
    }
    freeMenu(false);
    if (!AssignString(m_text, text)) return;
    bool has_text = !XoStringIsEmpty(m_text);
    setFlag(has_text, kXoButtonFlagHasText);
    // The chosen line belonged to the old text, so the choice goes back to the first line before
    // the label is derived from it.
    m_menu_history = 1;
    if (has_text && m_open_count != 0 && m_menu_mode != kXoButtonMenuTabbed) findMenu(true);
    bool label_changed = syncLabel();
    if (XoGroup* group = XoGroup::From(getParent()); group != nullptr) group->forgetChildrenRect();
    if (label_changed || isTabbed()) redraw();
}

void XoButton::setMenuName(XoNameRef name) {
    freeMenu(true);
    XoValueRelease(m_menu_name);
    m_menu_name = XoValueRetainAs(name != nullptr ? name : kXoEmptyName);
    if (m_open_count != 0 && findMenu(false)) XoButtonAcceleratorsOfMenu(this, true);
}

void XoButton::setAccelText(XoStringRef text) {
    if (SameString(m_accel_text, text)) return;
    if (AssignString(m_accel_text, text)) redraw();
}

void XoButton::setAccelerator(uint32_t key, uint8_t mods) {
    XoObject* stack = getOwningStack();
    // Must come before the key is replaced: removeAccelerator does nothing when the key is 0, so
    // clearing the key first would leave the old entry registered.
    if (m_open_count != 0) removeAccelerator(stack);
    m_accel_key = key;
    m_accel_mods = mods;
    if (m_open_count != 0) installAccelerator(stack);
}

void XoButton::installAccelerator(XoObject* stack) {
    if (m_accel_key != 0 && stack != nullptr)
        XoButtonAcceleratorAdd(m_accel_key, m_accel_mods, this, this, stack);
}

void XoButton::removeAccelerator(XoObject* stack) {
    if (m_accel_key != 0) XoButtonAcceleratorRemove(this, this, stack);
}

void XoButton::setMnemonic(uint8_t mnemonic) {
    removeMnemonic();
    m_mnemonic = mnemonic;
    enterMnemonic();
    redraw();
}

// Registers the letter at the mnemonic's position, counted from 1: with "Save", 1 gives "S", and 5
// is past the end and registers nothing. Closed and disabled buttons register none, and 0 means no
// mnemonic.
void XoButton::enterMnemonic() {
    if (m_mnemonic == 0 || m_open_count == 0 || hasFlag(kXoObjectFlagDisabled)) return;
    XoStringRef label = getEffectiveLabel();
    if (XoStringGetLength(label) < m_mnemonic) return;
    XoUnichar c = XoStringGetCharAtIndex(label, m_mnemonic - 1u);
    // The stack's table lower-cases it; a menu button found there opens its menu with Alt.
    if (XoStack* stack = XoStack::From(getOwningStack()); stack != nullptr) stack->addMnemonic(this, c);
}

void XoButton::removeMnemonic() {
    if (XoStack* stack = XoStack::From(getOwningStack()); stack != nullptr) stack->removeMnemonic(this);
}

void XoButton::SetName(XoExecContext& context, XoStringRef name) {
    XoControl::SetName(context, name);
    if (context.status == kXoExecStatusError) return;
    // A button without a label shows its name, so the letter at the mnemonic's position may now be
    // another one.
    removeMnemonic();
    enterMnemonic();
}

void XoButton::setLabelWidth(uint16_t width) {
    m_label_width = width;
    setFlag(width != 0, kXoButtonFlagHasLabelWidth);
    redraw();
}

// Null means that no count was set: the flag is cleared and 5 lines are used. The menu is freed so
// that it is not kept with the old count.
void XoButton::setMenuLines(const uint16_t* lines) {
    setFlag(lines != nullptr, kXoButtonFlagHasMenuLines);
    m_menu_lines = lines != nullptr ? *lines : 5;
    freeMenu(false);
}

void XoButton::setMenuMode(uint8_t mode) {
    // When there was no entry field to remove, the old mode's menu is freed here. This comes
    // before the new mode is stored, as the parts to be removed belong to the old one.
    if (!XoButtonRemoveEntryField(this)) freeMenu(false);
    m_menu_mode = mode;
    if (mode == kXoButtonMenuComboBox) XoButtonCreateEntryField(this);
    if (isTabbed() && m_open_count != 0) setTabsFromText();
    if (mode != kXoButtonMenuTabbed) clearTabs();
    redraw();
}

void XoButton::setIconGravity(uint8_t gravity) {
    // Keeps the low five bits, so the stored value is always 0 to 31; 0x25 becomes 5.
    m_icon_gravity = gravity & 0x1F;
    redraw();
}

void XoButton::refreshMenu() {
    updateIcon();
    freeMenu(false);
    findMenu(false);
    if (XoGroup* group = XoGroup::From(getParent()); group != nullptr) group->forgetChildrenRect();
}

// The base class applies the value, then the entry field gets the same one so that both look
// alike. An error from either step skips the menu refresh. The four setters for font, size, style
// and enabling that follow, and the one for disabling, work the same way.
void XoButton::SetTextHeight(XoExecContext& context, const uint16_t* height) {
    XoControl::SetTextHeight(context, height);
    if (context.status != kXoExecStatusError && m_entry_field != nullptr)
        m_entry_field->SetTextHeight(context, height);
    if (context.status != kXoExecStatusError) refreshMenu();
}

void XoButton::SetTextFont(XoExecContext& context, XoStringRef font) {
    XoControl::SetTextFont(context, font);
    if (context.status != kXoExecStatusError && m_entry_field != nullptr)
        m_entry_field->SetTextFont(context, font);
    if (context.status != kXoExecStatusError) refreshMenu();
}

void XoButton::SetTextSize(XoExecContext& context, const uint16_t* size) {
    XoControl::SetTextSize(context, size);
    if (context.status != kXoExecStatusError && m_entry_field != nullptr)
        m_entry_field->SetTextSize(context, size);
    if (context.status != kXoExecStatusError) refreshMenu();
}

void XoButton::SetTextStyle(XoExecContext& context, uint16_t style) {
    XoControl::SetTextStyle(context, style);
    if (context.status != kXoExecStatusError && m_entry_field != nullptr)
        m_entry_field->SetTextStyle(context, style);
    if (context.status != kXoExecStatusError) refreshMenu();
}

void XoButton::SetEnabled(XoExecContext& context, uint32_t part, bool enabled) {
    XoControl::SetEnabled(context, part, enabled);
    if (context.status != kXoExecStatusError && m_entry_field != nullptr)
        m_entry_field->SetEnabled(context, part, enabled);
    if (context.status != kXoExecStatusError) refreshMenu();
}

void XoButton::SetDisabled(XoExecContext& context, uint32_t part, bool disabled) {
    XoControl::SetDisabled(context, part, disabled);
    if (context.status != kXoExecStatusError && m_entry_field != nullptr)
        m_entry_field->SetDisabled(context, part, disabled);
    if (context.status != kXoExecStatusError) refreshMenu();
}

void XoButton::SetShowBorder(XoExecContext& context, bool show) {
    XoControl::SetShowBorder(context, show);
    redraw();
}

void XoButton::redraw() {
    redrawIfOpen();
}

void XoButton::layoutChanged() {
    if (XoGroup* group = XoGroup::From(getParent()); group != nullptr) group->forgetChildrenRect();
}

// Icons.

uint32_t XoButton::getIconId(XoButtonIconSlot slot) const {
    return m_icons != nullptr && slot < kXoButtonIconSlotCount ? m_icons->ids[slot] : 0;
}

void XoButton::releaseIcons() {
    delete m_icons;
    m_icons = nullptr;
}

// The icon table exists only while it is needed: the first use creates it, and it is deleted with
// both icon flags cleared once the last id becomes 0. With one icon set, giving that slot 0
// therefore frees the whole table.
void XoButton::setIconId(XoButtonIconSlot slot, uint32_t id) {
    if (slot >= kXoButtonIconSlotCount) return;
    if (m_icons == nullptr) {
        m_icons = new (std::nothrow) Icons();
        if (m_icons == nullptr) return;
    }
    if (m_icons->ids[slot] != id) {
        m_icons->ids[slot] = id;
        bool any = false;
        for (uint32_t value : m_icons->ids)
            any = any || value != 0;
        if (any) {
            setFlag(true, kXoButtonFlagShowIcon | kXoButtonFlagHasIcons);
            updateIcon();
        } else {
            setFlag(false, kXoButtonFlagShowIcon | kXoButtonFlagHasIcons);
            releaseIcons();
        }
    }
    redraw();
}

XoImage* XoButton::resolveImage(uint32_t id) const {
    if (id == 0) return nullptr;
    // The button's own stack first, then its main stack and the other open stacks.
    XoStack* own = XoStack::From(getOwningStack());
    for (XoStack* stack = own; stack != nullptr; stack = XoStack::From(stack->getParent())) {
        if (auto* image = static_cast<XoImage*>(stack->findControlById(kXoObjectTypeImage, id, true)))
            return image;
    }
    return XoButtonFindImageInOpenStacks(id, nullptr);
}

uint32_t XoButton::resolveImageName(XoStringRef name) const {
    XoImage* image = XoButtonFindImageInOpenStacks(0, name, XoStack::From(getOwningStack()));
    return image != nullptr ? image->getId() : 0;
}

XoImage* XoButton::getShownIcon() const {
    return m_icons != nullptr ? static_cast<XoImage*>(m_icons->shown.get()) : nullptr;
}

// Chooses the image for the present state, in the order disabled, armed, hilited, visited, then
// hover or plain. A closed button holds no image, as close() clears it and this returns early.
void XoButton::updateIcon() {
    if (m_icons == nullptr || m_open_count == 0) return;
    uint32_t* ids = m_icons->ids;
    bool hover = m_mouse_within != 0 && ids[kXoButtonIconHover] != 0;
    uint32_t wanted;
    if (hasFlag(kXoObjectFlagDisabled))
        wanted = ids[kXoButtonIconDisabled];
    else if (hasState(kXoButtonStateArmed))
        wanted = (Xobuttonstate & 1) != 0 ? ids[kXoButtonIconHilited]
                 : hover                  ? ids[kXoButtonIconHover]
                                          : ids[kXoButtonIconArmed];
    else if (hasState(kXoObjectStateHilited))
        wanted = ids[kXoButtonIconHilited];
    else if (hasState(kXoButtonStateVisited) && ids[kXoButtonIconVisited] != 0)
        wanted = ids[kXoButtonIconVisited];
    else
        wanted = hover ? ids[kXoButtonIconHover] : ids[kXoButtonIconPlain];
    // A state without an icon of its own shows the plain one: with plain 200 and hilited 0, a
    // hilited button shows 200.
    if (wanted == 0) wanted = ids[kXoButtonIconPlain];
    XoObject* shown = m_icons->shown.get();
    if (shown != nullptr && shown->getId() == wanted) return;
    // Cleared before the lookup, so when no image has the wanted id the button shows none and not
    // the previous one.
    m_icons->shown.clear();
    if (XoImage* image = resolveImage(wanted); image != nullptr) m_icons->shown.assign(image);
}

bool XoButton::imageChanged(XoObject* image, bool deleted) {
    if (m_icons != nullptr && image != nullptr && m_icons->shown.get() == image) {
        // The handle is dropped before the redraw so that drawing does not reach for an image that
        // is going away.
        if (deleted) m_icons->shown.clear();
        redraw();
    }
    return true;
}

// True when the icon is all the button draws. A border, background, shadow or name, a hilite or
// arm border, a visible focus border or an entry field rules it out. Hit testing and the button's
// shape both rely on this to follow the icon's outline.
bool XoButton::isIconOnly() const {
    if (!hasFlag(kXoButtonFlagShowIcon)) return false;
    if (hasFlag(kXoObjectFlagShowBorder | kXoObjectFlagOpaque | kXoObjectFlagShadow | kXoButtonFlagShowName))
        return false;
    if (hasState(kXoObjectStateHilited) && hasFlag(kXoButtonFlagHiliteBorder)) return false;
    if (hasState(kXoButtonStateArmed) && hasFlag(kXoButtonFlagArmBorder)) return false;
    if (hasState(kXoObjectStateFocused) && (m_extra_flags & kXoExtraFlagFocusBorderHidden) == 0) return false;
    return !XoButtonHasEntryField(this);
}

void XoButton::redrawUnlessIconOnly() {
    // Even an icon-only button has to be redrawn if it has a hover icon, or a hilited icon
    // together with automatic hiliting.
    bool special = getIconId(kXoButtonIconHover) != 0 ||
                   (getIconId(kXoButtonIconHilited) != 0 && hasFlag(kXoButtonFlagAutoHilite));
    if (!isIconOnly() || special) redraw();
}

// Activation.

void XoButton::activate(uint32_t key) {
    if (hasFlag(kXoObjectFlagDisabled)) return;
    // Hiliting signals listeners and the wait below can let other work run, so the button is
    // watched through a handle and checked before it is used again.
    XoObjectHandle self(this);
    if (findMenu(true)) {
        XoButtonActivateMenu(this, key);
        return;
    }
    if (hasFlag(kXoButtonFlagAutoHilite)) {
        if (getShape() == kXoButtonShapeRadio) {
            setHilite(0, 1);
            // This button is hilited first, then the others of its group and its family are turned
            // off; both calls skip the button itself.
            tellGroupOfHilite(0);
            updateIcon();
            unhiliteFamily();
        } else {
            bool before = hasState(kXoObjectStateHilited);
            applyShownHilite(before ? 0 : 1);
            uint32_t buttons = Xobuttonstate;
            // updateIcon reads this bit to choose the hilited icon for an armed button. It is
            // raised for that one call and the real value is put back straight away.
            Xobuttonstate |= 1;
            updateIcon();
            Xobuttonstate = buttons;
            redraw();
            if (getShape() == kXoButtonShapeCheckbox) {
                // The look was already flipped above; this stores the new value under the card and
                // tells the listeners.
                setHilite(0, before ? 0 : 1);
            } else {
                // The flash would not be seen without bringing the screen up to date before the
                // wait. Buttons other than checkboxes then return to their earlier look, and
                // nothing is stored.
                XoRedrawUpdateScreen();
                if (Xoscreen != nullptr) Xoscreen->waitFor(0.2, false, false);
                applyShownHilite(before ? 1 : 0);
            }
        }
        if (!self.isValid()) return;
        setState(true, kXoButtonStateVisited);
        updateIcon();
        redraw();
    }
    // Nothing after this message uses the button, whose handler may have deleted it.
    sendMessageWithInteger(XoNAME("mouseUp"), 1);
    XoButtonCloseAllMenus();
}

// Lookups.

XoControl* XoButton::findByNumber(uint32_t type, uint32_t& x_counter) {
    if (type == kXoObjectTypeAnyControl || type == kXoObjectTypeButton ||
        (type == kXoButtonLookupMenu && isMenuStyle() && m_menu_mode == kXoButtonMenuPulldown)) {
        // Counts down from a zero-based number: with 2 the third matching control is returned. On
        // a match the unsigned counter wraps round, so its value means nothing afterwards.
        if (x_counter-- == 0) return this;
    }
    return nullptr;
}

XoControl* XoButton::findByName(uint32_t type, XoNameRef name) {
    bool kind = type == kXoObjectTypeAnyControl || type == kXoObjectTypeButton ||
                (type == kXoButtonLookupMenu && isMenuStyle() && m_menu_mode == kXoButtonMenuPulldown);
    return kind && hasName(name) ? this : nullptr;
}

// Counts this button before comparing it with the stop object, so the total includes the object
// itself and serves as its number starting from 1.
bool XoButton::countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) {
    if (type == kXoObjectTypeAnyControl || type == kXoObjectTypeButton ||
        (type == kXoButtonLookupMenu && isMenuStyle() && m_menu_mode == kXoButtonMenuPulldown))
        x_counter++;
    return stop == this;
}

bool XoButton::hitTest(const XoRectangle& rect) {
    if (!hasFlag(kXoObjectFlagVisible)) {
        XoStack* stack = XoStack::From(getOwningStack());
        if (stack == nullptr || !stack->getShowInvisibles()) return false;
    }
    XoRectangle area = m_rect;
    if (isTabbed() && m_open_count != 0 && Xocurrenttool != kXoToolPointer) {
        XoButtonFontMetrics metrics = XoButtonMetricsOf(this);
        // While a tabbed button is in use only the strip of tabs can be hit, so clicks below it
        // reach what lies there. With an ascent of 12 the strip is 20 high. The pointer tool still
        // gets the whole rectangle.
        area.height = uint16_t(std::min<int32_t>(area.height, int32_t(metrics.ascent) + 8));
    }
    // Edges that only touch do not meet: an area from 10 with width 20 ends before 30, so a
    // rectangle starting at 30 misses it.
    bool meets = rect.x < area.x + area.width && area.x < rect.x + rect.width &&
                 rect.y < area.y + area.height && area.y < rect.y + rect.height;
    // A transparent icon-only button is hit only where its icon is not transparent.
    if (!meets || rect.width != 1 || rect.height != 1 || hasState(kXoObjectStateSelected) || !isIconOnly())
        return meets;
    XoImage* icon = shapeIcon();
    if (icon == nullptr) return false;
    XoPoint at = iconOrigin(icon);
    return icon->isOpaqueAt(rect.x - at.x, rect.y - at.y);
}

XoImage* XoButton::shapeIcon() {
    // The icon shown while open; a closed button (a card looked at without a window) has the
    // plain icon.
    if (XoImage* shown = getShownIcon(); shown != nullptr) return shown;
    return m_icons != nullptr ? resolveImage(m_icons->ids[kXoButtonIconPlain]) : nullptr;
}

// Centres the icon between the margins. With x 10, width 48, margins of 4 and an icon 32 wide, x
// is 4 + 10 + 20 - 16 = 18. Hit testing and getShape share this, so the clickable pixels and the
// mask line up.
XoPoint XoButton::iconOrigin(XoImage* icon) const {
    const XoRectangle& size = icon->getRect();
    int32_t x =
        m_left_margin + m_rect.x + (m_rect.width - m_right_margin - m_left_margin) / 2 - size.width / 2;
    int32_t y =
        m_top_margin + m_rect.y + (m_rect.height - m_bottom_margin - m_top_margin) / 2 - size.height / 2;
    return {int16_t(x), int16_t(y)};
}

bool XoButton::getShape(XoObjectShape& r_shape) {
    if (!isIconOnly()) return XoControl::getShape(r_shape);
    XoImage* icon = shapeIcon();
    XoImageBitmap* mask = nullptr;
    if (icon == nullptr || !icon->copyBitmap(mask)) {
        // A missing icon is no failure here, so an error from copying is cleared, except running
        // out of memory, which stays pending for the caller.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        r_shape = XoObjectShape{0, m_rect, {0, 0}, nullptr, 1.0};
        return true;
    }
    // The mask is a copy that passes to the caller with the shape, and it has to be given back
    // through releaseShape.
    r_shape = XoObjectShape{2, m_rect, iconOrigin(icon), mask, 1.0};
    return true;
}

void XoButton::releaseShape(XoObjectShape& x_shape) {
    if (x_shape.kind == 2) XoImageBitmapDestroy(static_cast<XoImageBitmap*>(x_shape.bitmap));
    x_shape.bitmap = nullptr;
}

// Chunk texts.

uint32_t XoButton::numberOnCard() {
    XoCard* card = XoCard::From(getOwningCard());
    uint32_t count = 0;
    if (card != nullptr && card->count(kXoObjectTypeButton, kXoCardPartAll, this, count, false)) return count;
    return 0;
}

void XoButton::getCurrentItemRange(uint32_t& r_offset, uint32_t& r_length) const {
    r_offset = 0;
    r_length = 0;
    uint32_t length = XoStringGetLength(m_text);
    uint32_t line = 1, start = 0;
    // Runs one step past the last character so that a final line without a newline is closed as
    // well.
    for (uint32_t i = 0; i <= length; i++) {
        if (i < length && XoStringGetCharAtIndex(m_text, i) != u'\n') continue;
        if (line == m_menu_history) {
            if (length == 0) return;
            r_offset = start;
            r_length = i - start;
            return;
        }
        line++;
        start = i + 1;
    }
}

bool XoButton::getSelectedChunk(XoStringRef& r_text) {
    uint32_t offset = 0, length = 0;
    getCurrentItemRange(offset, length);
    return XoStringFormat(r_text, "char %u to %u of button %u", unsigned(offset), unsigned(offset + length),
                          unsigned(numberOnCard()));
}

bool XoButton::getSelectedLine(XoStringRef& r_text) {
    return XoStringFormat(r_text, "line %u of button %u", unsigned(m_menu_history), unsigned(numberOnCard()));
}

bool XoButton::getSelectedText(XoStringRef& r_text) {
    if (XoButtonHasEntryField(this)) {
        // What the user typed may still be in the entry field only, so it is brought into the
        // label before the label is read.
        XoButtonPullEntryFieldText(this);
        return XoStringCopy(getEffectiveLabel(), r_text);
    }
    uint32_t offset = 0, length = 0;
    getCurrentItemRange(offset, length);
    return XoStringCopySubstring(m_text, XoRangeMake(offset, length), r_text);
}
