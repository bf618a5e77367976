// Building a button's menu from its text: one menu stack per level, holding an item button per
// line (separators as thin disabled items), laid out as the engine's own menus are, with the
// accelerators of pulldown items entered for the menu button; and the menu stacks' owners.
#include "controls/button_internal.h"
#include "controls/menu_text.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/object_drawing.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// The owner button of each built menu stack.
struct MenuOwner {
    // Handles rather than raw pointers, so an entry whose stack has gone can be recognised with
    // isValid() and dropped.
    XoObjectHandle stack;
    XoObjectHandle owner;
};

// The list is a function-local static, constructed on the first call and shared by the owner
// functions at the end.
std::vector<MenuOwner>& Owners() {
    static std::vector<MenuOwner> owners;
    return owners;
}

constexpr uint32_t kItemFlags = 0x20156947;
constexpr uint32_t kSeparatorFlags = 0x1927;
// Nesting stops once the level at index 30 exists; deeper items are added to that level instead of
// opening another.
constexpr uint32_t kMaxLevel = 30;

// One menu being gathered. It holds its item buttons by plain pointer until finishLevel() hands
// them to a stack, and it keeps running maxima so the width is known before layout.
struct Level {
    XoButton* owner = nullptr;
    std::vector<XoButton*> items;
    int32_t widest_label = 0;
    int32_t widest_accelerator = 0;
    // Group number given to radio items. Each separator raises it, so radio items between the same
    // two separators share a family.
    int16_t family = 1;
};

class XoMenuBuilder : public XoMenuParseCallback {
  public:
    XoMenuBuilder(XoButton* button, uint32_t item_flags)
        : m_button(button), m_item_flags(item_flags), m_font(button),
          m_line_height(button->getEffectiveTextHeight()) {}
    ~XoMenuBuilder() override {
        // Items of levels that never became menus (memory ran out) go with the builder.
        for (Level& level : m_levels)
            for (XoButton* item : level.items)
                delete item;
    }

    // Level 0 belongs to the menu button itself. item() relies on it being there, since it takes
    // the last level without checking for an empty list.
    void begin() override {
        m_levels.assign(1, Level{});
        m_levels[0].owner = m_button;
    }

    // Adds one line to the level its depth calls for. Depths 0, 1, 1, 0 give an item, a submenu
    // owned by that item with two items, then, once the submenu is finished, a second item in
    // level 0.
    bool item(const XoMenuItem& item) override {
        uint32_t current = uint32_t(m_levels.size() - 1);
        // A submenu needs an item to hang from, so an indented line in a still empty level stays
        // in that level. At most one level is opened per line, however far the depth jumps.
        if (item.depth > 0 && item.depth > current && current < kMaxLevel &&
            !m_levels[current].items.empty()) {
            Level next;
            next.owner = m_levels[current].items.back();
            m_levels.push_back(std::move(next));
        }
        // Coming back out finishes the deeper levels innermost first. Depth 0 leaves level 0 open;
        // end() finishes that one.
        while (item.depth < m_levels.size() - 1) {
            if (!finishLevel()) return false;
        }
        Level& level = m_levels.back();
        auto* button = new (std::nothrow) XoButton();
        if (button == nullptr) return false;
        // Stored at once, so a failure further down leaves the button reachable through its level.
        level.items.push_back(button);
        XoAutoRef<XoString> name_text;
        if (!XoMenuStringOf(item.tag, name_text.out())) return false;
        XoAutoRef<XoName> name;
        if (!XoNameCreate(name_text.get(), name.out())) return false;
        button->setNameValue(name.get());
        // The label shows tabs as spaces, while the name above is made from the tag.
        std::u16string shown = item.label;
        std::replace(shown.begin(), shown.end(), u'\t', u' ');
        XoAutoRef<XoString> label;
        if (!XoMenuStringOf(shown, label.out())) return false;
        button->setMenuMouseButton(m_button->getMenuMouseButton());
        button->setMenuItemKind(kXoButtonItemMenu);
        if (!item.tag.empty() && item.tag[0] == u'-') {
            button->setFlagsValue(kSeparatorFlags);
            button->setRectAndGeometry({0, 0, 0, 2});
            button->setMenuItemKind(kXoButtonItemSeparator);
            level.family++;
            return true;
        }
        // This replaces the whole flag word, so it must precede the single flags set below. The
        // width of 0 is provisional; finishLevel() sets the real one.
        button->setFlagsValue(m_item_flags);
        button->setRectAndGeometry({0, 0, 0, uint16_t(m_line_height + 4)});
        if ((item.flags & kXoMenuItemDisabled) != 0) button->setFlag(true, kXoObjectFlagDisabled);
        if ((item.flags & kXoMenuItemMarkOn) != 0) button->setHilite(0, 1);
        // Radio replaces whatever style the shared item flags carry, including check box.
        if ((item.flags & kXoMenuItemRadio) != 0) {
            button->setFamilyValue(level.family);
            button->setFlagsValue((button->getFlags() & ~kXoButtonFlagStyleMask) | kXoButtonShapeRadio);
        }
        if (item.menuMode != kXoButtonMenuOption) button->setMnemonicValue(item.mnemonic);
        if (m_button->getMenuMode() == kXoButtonMenuPulldown && item.key != 0) {
            // Capitals are entered in lower case, 'Q' (81) becoming 'q' (113), while the displayed
            // text is made from the key as given.
            uint32_t key = item.key >= 'A' && item.key <= 'Z' ? item.key + 32 : item.key;
            button->setAcceleratorValue(key, item.modifiers);
            XoAutoRef<XoString> accel;
            if (!XoMenuStringOf(XoMenuAcceleratorText(item.key, item.keyName, item.modifiers), accel.out()))
                return false;
            button->setAccelTextValue(accel.get());
            XoButtonAcceleratorAdd(key, item.modifiers, m_button, button, m_button->getOwningStack());
            level.widest_accelerator = std::max(level.widest_accelerator, m_font.width(accel.get()));
        }
        level.widest_label = std::max(level.widest_label, m_font.width(label.get()));
        button->setLabelValue(label.get());
        return true;
    }

    // Level 0 is finished last, because each submenu alters its owner item in the level above
    // before that level is laid out. The first failure ends the loop.
    void end(bool any_tag) override {
        m_button->setPickUsesNameValue(any_tag);
        while (!m_levels.empty())
            if (!finishLevel()) break;
        m_button->setPickUsesName(any_tag);
    }

  private:
    // The level's items stacked into a new menu stack owned by the level's owner.
    bool finishLevel() {
        // The level is taken off the list first, so that back() further down is the level above.
        Level level = std::move(m_levels.back());
        m_levels.pop_back();
        XoButton* owner = level.owner;
        bool mac = Xolookandfeel == kXoLookAndFeelMacintosh;
        int32_t lm = m_button->getLeftMargin(), rm = m_button->getRightMargin();
        // With a label of 80, an accelerator of 40 and margins of 4 each, the width is 80 + 40 +
        // 12 + 8 = 140, before any room for marks.
        int32_t w = level.widest_label + level.widest_accelerator + 12 + lm + rm;
        bool marked = false;
        for (XoButton* item : level.items)
            marked = marked || item->getShape() == kXoButtonShapeCheckbox ||
                     item->getShape() == kXoButtonShapeRadio;
        if (marked) w += lm + kXoButtonMarkWidth;
        if (mac && m_button->getMenuMode() == kXoButtonMenuOption)
            w = std::max<int32_t>(w, m_button->getRect().width - m_button->getRect().height - 12);
        int32_t b = mac ? 1 : 2;
        // With b = 2 and items 18 high, an item sits at 2, a separator at 22 (2 high, with a gap
        // of 2 on both sides) and the next item at 26; the stack is then 46 high.
        int32_t y = b;
        for (XoButton* item : level.items) {
            int32_t height = item->getRect().height;
            int32_t gap = item->getMenuItemKind() == kXoButtonItemSeparator ? 2 : 0;
            item->setRectAndGeometry(
                {int16_t(b), int16_t(y + gap), uint16_t(std::max(0, w)), uint16_t(height)});
            y += height + 2 * gap;
        }
        XoStack* stack = nullptr;
        if (!XoModeCreateStack(stack)) return false;
        std::vector<XoObject*> controls(level.items.begin(), level.items.end());
        // The stack owns the items from here on, with or without its card.
        stack->createMenu(controls, uint16_t(2 * b + w), uint16_t(y + b));
        level.items.clear();
        // No current card means the menu could not be made; deleting the stack takes the items
        // with it.
        if (stack->getCurrentCard() == nullptr) {
            delete stack;
            return false;
        }
        if (Xodispatcher != nullptr) {
            stack->setParent(Xodispatcher);
            Xodispatcher->addMenuStack(stack);
        }
        XoButtonMenuSetOwner(stack, owner);
        owner->setMenuValue(stack);
        // An item heading a submenu loses its check box or radio style here, so it no longer
        // counts as marked when its own level is laid out.
        if (owner != m_button) {
            owner->setMenuModeValue(kXoButtonMenuCascade);
            owner->setFlagsValue((owner->getFlags() & ~kXoButtonFlagStyleMask) | kXoButtonShapeMenu);
            if (marked)
                owner->setMarginValues(int16_t(owner->getLeftMargin() + lm + kXoButtonMarkWidth),
                                       owner->getRightMargin(), owner->getTopMargin(),
                                       owner->getBottomMargin());
            if (!m_levels.empty()) {
                Level& above = m_levels.back();
                XoNameRef name = owner->getName();
                // The owner item is measured again by its name plus 16, and the level above can
                // only grow from this.
                int32_t width = name != nullptr ? m_font.width(XoNameGetString(name)) + 16 : 16;
                above.widest_label = std::max(above.widest_label, width);
            }
        }
        return true;
    }

    XoButton* m_button;
    uint32_t m_item_flags;
    XoButtonFont m_font;
    uint16_t m_line_height;
    std::vector<Level> m_levels;
};

} // namespace

bool XoButtonBuildMenu(XoButton* button) {
    // A disabled menu button passes its disabled flag on to its items.
    uint32_t flags = kItemFlags | (button->getFlags() & kXoObjectFlagDisabled);
    XoStringRef text = button->getText();
    uint32_t length = XoStringGetLength(text);
    // Any line beginning with "!" or "(!" makes check boxes of the items.
    for (uint32_t i = 0, start = 0; i <= length; i++) {
        // The loop runs to i == length so that a last line without a newline is tested too. In
        // "Cut\n!Bold" the second line starts at 4 and is tested at i = 9. One match sets the
        // style for the whole menu, so the scan stops there.
        if (i < length && XoStringGetCharAtIndex(text, i) != u'\n') continue;
        if ((i > start && XoStringGetCharAtIndex(text, start) == u'!') ||
            (i > start + 1 && XoStringGetCharAtIndex(text, start) == u'(' &&
             XoStringGetCharAtIndex(text, start + 1) == u'!')) {
            flags = (flags & ~kXoButtonFlagStyleMask) | kXoButtonShapeCheckbox;
            break;
        }
        start = i + 1;
    }
    XoMenuBuilder builder(button, flags);
    XoMenuParse(text, builder, button->getMenuMode());
    // Success is read from the button, whose menu finishLevel() sets when level 0 is done.
    return button->getMenu() != nullptr;
}

// Keeps at most one entry per stack by removing the old one before adding. Stale entries are swept
// out on the same pass, and a null owner just removes.
void XoButtonMenuSetOwner(XoStack* stack, XoButton* owner) {
    auto& owners = Owners();
    owners.erase(std::remove_if(owners.begin(), owners.end(),
                                [&](const MenuOwner& entry) {
                                    return !entry.stack.isValid() || entry.stack.get() == stack;
                                }),
                 owners.end());
    if (owner == nullptr) return;
    MenuOwner entry;
    entry.stack.assign(stack);
    entry.owner.assign(owner);
    owners.push_back(std::move(entry));
}

XoButton* XoButtonMenuOwnerOf(XoObject* stack) {
    // The null test keeps a null argument from matching an entry whose handle yields null.
    for (const MenuOwner& entry : Owners())
        if (entry.stack.get() == stack && stack != nullptr) return XoButton::From(entry.owner.get());
    return nullptr;
}

// Takes down a menu stack and, by recursion, its submenus. The outermost owner's menu value is not
// cleared here, so the caller has to deal with it.
void XoButtonMenuDestroy(XoStack* stack) {
    if (stack == nullptr) return;
    // The cascades of its items go first.
    if (XoCard* card = stack->getCurrentCard(); card != nullptr) {
        uint32_t count = 0;
        card->count(kXoObjectTypeButton, kXoCardPartAll, nullptr, count, false);
        // Card controls are numbered from 1.
        for (uint32_t i = 1; i <= count; i++)
            if (XoButton* item =
                    XoButton::From(card->findByNumber(int32_t(i), kXoObjectTypeButton, kXoCardPartAll)))
                if (XoStack* sub = XoStack::From(item->getMenu()); sub != nullptr) {
                    // Cleared before the recursion, so the item does not point at a stack already
                    // given up for deletion.
                    item->setMenuValue(nullptr);
                    XoButtonMenuDestroy(sub);
                }
    }
    XoButtonMenuSetOwner(stack, nullptr);
    // A stack may be open more than once, so it is closed until isOpen() says otherwise.
    while (stack->isOpen())
        stack->close();
    // What its items left to repaint goes with it.
    XoRegionDestroy(XoRedrawTakeStackRegion(stack));
    // The dispatcher must drop the stack from its menu list before deletion is scheduled.
    if (Xodispatcher != nullptr) Xodispatcher->removeMenuStack(stack);
    XoDeletedObjectPool::scheduleDelete(stack);
}
