// The group's property rows over the control's: its flags (cantDelete, dontSearch, radio and
// tab-group behaviour, showName, background and shared behaviour, the unbounded scrolls, lock
// updates, clips to rect), its label, scroll, scrollbar settings, the formatted and bounding
// rectangles, the cards that show it and the lists of its controls; the hilited button of its
// radio family.
#include "stacks/group.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <iterator>
#include <vector>

namespace {

using Target = XoPropertyTarget;

// The cast is unchecked. It relies on these rows being reached through XoGroup::getPropertyTable,
// so that the target is a group.
XoGroup* GroupOf(const Target& target) {
    return static_cast<XoGroup*>(target.object);
}

// The result can be null, and callers test it before walking the cards or asking for the editing
// state.
XoStack* StackOfGroup(XoGroup* group) {
    XoObjectHandle stack;
    group->getStack(stack);
    return XoStack::From(stack.get());
}

// Statuses 10 and 11 count as failure just like the error status. The scroll and scrollbar setters
// use this to leave the children unanchored after a failed step.
bool Failed(const XoExecContext& context) {
    return context.status == kXoExecStatusError || context.status == 10 || context.status == 11;
}

// The flag is a template argument, so each flag yields its own function whose address can stand in
// a constexpr table row.
template <uint32_t Flag> void GetFlag(XoExecContext&, const Target& target, bool& r_set) {
    r_set = target.object->hasFlag(Flag);
}

// Redraws only when the flag really changed, so setting the same value again costs nothing on
// screen.
template <uint32_t Flag> void SetFlag(XoExecContext&, const Target& target, bool set) {
    if (target.object->changeFlag(set, Flag)) GroupOf(target)->redrawIfOpen();
}

// This property is fixed: it reads as true, and its setter accepts a value and ignores it.
void GetShowPict(XoExecContext&, const Target&, bool& r_shown) {
    r_shown = true;
}

void SetShowPict(XoExecContext&, const Target&, bool) {}

// Turning radio behaviour on makes the key-focused and the mouse-focused child's family exclusive.
void SetRadioBehavior(XoExecContext&, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    if (!group->changeFlag(set, kXoGroupFlagRadioBehavior)) return;
    group->redrawIfOpen();
    if (!set) return;
    // Both children are held by handle before either call, so if the first call deletes the second
    // child, the lookup below yields null rather than a stale pointer.
    XoObjectHandle focused(group->getKeyFocusedChild()), under(group->getMouseFocusedChild());
    if (XoControl* child = XoControl::From(focused.get())) group->radioBehavior(target.part, child);
    if (XoControl* child = XoControl::From(under.get())) group->radioBehavior(target.part, child);
}

// Sets every child button's hilite on the card to what `wanted` answers for it (its number
// among the child buttons from 1, and the button). A button's change may run handlers: the
// buttons are gathered first.
template <typename Wanted> void SetHilites(const Target& target, Wanted&& wanted) {
    XoGroup* group = GroupOf(target);
    std::vector<XoObjectHandle> buttons;
    if (XoControl* first = group->getFirstChild(); first != nullptr) {
        XoControl* child = first;
        do {
            if (child->getTypeCode() == kXoObjectTypeButton) buttons.emplace_back(child);
            child = XoGroup::Next(child);
        } while (child != first);
    }
    int16_t number = 0;
    for (XoObjectHandle& handle : buttons) {
        // Counted before the button is looked up, so a button that has gone still uses its number:
        // if the second of three is deleted by a handler, the third is still number 3.
        number++;
        XoControl* button = XoControl::From(handle.get());
        // A button that a handler deleted or moved out of the group is skipped. Each remaining one
        // is set on or off, so buttons that do not match lose their hilite.
        if (button != nullptr && button->getParent() == group)
            button->setHiliteOnCard(target.part, wanted(number, button));
    }
}

void GetHilitedButton(XoExecContext&, const Target& target, int16_t& r_number) {
    GroupOf(target)->getHilitedButton(target.part, &r_number);
}

// Numbers start at 1, so 0, or a number past the last button, matches none and turns every hilite
// off.
void SetHilitedButton(XoExecContext&, const Target& target, int16_t number) {
    SetHilites(target, [&](int16_t at, XoControl*) { return at == number; });
}

// Gives 0 when no button is hilited. The id is cut to 16 bits: 70000 reads as 4464.
void GetHilitedButtonId(XoExecContext&, const Target& target, int16_t& r_id) {
    XoControl* button = GroupOf(target)->getHilitedButton(target.part);
    r_id = button != nullptr ? int16_t(button->getId()) : int16_t(0);
}

// Cuts each button's id to 16 bits as the getter does, so a value that was read finds its button
// again when written back.
void SetHilitedButtonId(XoExecContext&, const Target& target, int16_t id) {
    SetHilites(target, [&](int16_t, XoControl* button) { return int16_t(button->getId()) == id; });
}

// A missing button or name gives the empty string. The result is retained, and the caller releases
// it.
void GetHilitedButtonName(XoExecContext&, const Target& target, XoStringRef& r_name) {
    XoControl* button = GroupOf(target)->getHilitedButton(target.part);
    XoNameRef name = button != nullptr ? button->getName() : nullptr;
    r_name = XoValueRetainAs(name != nullptr ? XoNameGetString(name) : kXoEmptyString);
}

// Case is ignored, and buttons sharing the name are all hilited, not just the first. A button
// without a name never matches.
void SetHilitedButtonName(XoExecContext&, const Target& target, XoStringRef text) {
    SetHilites(target, [&](int16_t, XoControl* button) {
        XoNameRef name = button->getName();
        return name != nullptr && XoStringIsEqualTo(XoNameGetString(name), text, kXoStringOptionsCaseless);
    });
}

void SetShowName(XoExecContext&, const Target& target, bool show) {
    XoGroup* group = GroupOf(target);
    // The flag must change before computeBounds, which reads it to decide whether the rectangle
    // makes room for the label.
    if (!group->changeFlag(show, kXoGroupFlagShowName)) return;
    group->markLayerAttributesChanged();
    if (group->computeBounds(false)) group->redrawIfOpen();
}

void GetLabel(XoExecContext&, const Target& target, XoStringRef& r_label) {
    r_label = XoValueRetainAs(GroupOf(target)->getLabel());
}

void SetLabel(XoExecContext&, const Target& target, XoStringRef label) {
    XoGroup* group = GroupOf(target);
    // Compares the references, not the text, so an equal text held in another string object is
    // stored again. The flag below is set either way, marking the label as given explicitly even
    // if it already read the same.
    if (label != group->getLabel()) group->setLabelValue(label);
    group->setFlag(true, kXoGroupFlagLabelStored);
    group->redrawIfOpen();
}

void GetUnicodeLabel(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoControlEncodeUnicode(context, GroupOf(target)->getLabel(), r_data);
}

// Goes through SetLabel so that the stored flag and the redraw are handled in one place. If
// decoding fails, the label stays as it was.
void SetUnicodeLabel(XoExecContext& context, const Target& target, XoDataRef data) {
    XoAutoRef<XoString> label;
    if (XoControlDecodeUnicode(context, data, label.out())) SetLabel(context, target, label.get());
}

void GetHScroll(XoExecContext&, const Target& target, int32_t& r_scroll) {
    r_scroll = GroupOf(target)->getHScroll();
}

void GetVScroll(XoExecContext&, const Target& target, int32_t& r_scroll) {
    r_scroll = GroupOf(target)->getVScroll();
}

// A closed group keeps its offset; an open one scrolls by the difference.
template <bool Horizontal> void SetScroll(XoExecContext& context, const Target& target, int32_t scroll) {
    XoGroup* group = GroupOf(target);
    if (group->getOpenCount() != 0) {
        // The scroll calls take a difference, not a position: from offset 40 to a wanted 100 the
        // delta is 60. The offset reached may be smaller, since the scroll limits it to the
        // content.
        int32_t delta = scroll - (Horizontal ? group->getHScroll() : group->getVScroll());
        bool scrolled = Horizontal ? group->hscroll(delta, true) : group->vscroll(delta, true);
        // A false result means the scrollbarDrag message ended in an error. The offset has already
        // moved by then, so the scrollbars are still updated, but the anchoring below is skipped.
        if (!scrolled) context.status = kXoExecStatusError;
        group->setScrollbars(true);
    }
    if (!Failed(context)) group->anchorChildren();
}

// Once the limit applies again, an offset beyond the content has to come back. A scroll by 0 does
// that, because the limit is applied before the offset is compared with the old one: an offset of
// 500 with at most 100 allowed becomes 100, and the children move back by 400.
template <uint32_t Flag, bool Horizontal> void SetUnbounded(XoExecContext&, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    if (!group->changeFlag(set, Flag)) return;
    if (group->getOpenCount() != 0 && !set) {
        if (Horizontal)
            group->hscroll(0, true);
        else
            group->vscroll(0, true);
    }
    group->redrawIfOpen();
}

// Does nothing if the scrollbar is already in the wanted state. Anchoring comes after the change
// because anchorChildren looks at the scrollbar flags itself.
template <bool Horizontal> void SetScrollbarFlag(XoExecContext& context, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    if (group->hasFlag(Horizontal ? kXoGroupFlagHScrollbar : kXoGroupFlagVScrollbar) == set) return;
    group->setShowScrollbar(Horizontal, set);
    if (!Failed(context)) group->anchorChildren();
    group->redrawIfOpen();
}

void GetScrollbarWidth(XoExecContext&, const Target& target, int16_t& r_width) {
    r_width = int16_t(GroupOf(target)->getScrollbarWidth());
}

void SetScrollbarWidth(XoExecContext&, const Target& target, int16_t width) {
    XoGroup* group = GroupOf(target);
    if (uint16_t(width) == group->getScrollbarWidth()) return;
    group->setScrollbarWidthValue(uint16_t(width));
    // The scrollbars are laid out again only after the new width is stored, since their places
    // depend on it.
    group->resetScrollbars();
    group->redrawIfOpen();
}

// The formatted rectangle: left 0, top 1, width 2, height 3.
template <uint32_t Part> void GetFormatted(XoExecContext&, const Target& target, int16_t& r_value) {
    // These values come from the bounds, not from the group's own rectangle, so they can exceed
    // the visible size. Left and top shift as the group scrolls, because moveChildren carries the
    // bounds along.
    const XoRectangle& rect = GroupOf(target)->getBoundingRect();
    const int32_t parts[] = {rect.x, rect.y, rect.width, rect.height};
    r_value = int16_t(parts[Part]);
}

void GetFormattedRect(XoExecContext&, const Target& target, XoRectangle& r_rect) {
    r_rect = GroupOf(target)->getBoundingRect();
}

// A group inside another group, or one whose stack is in group editing, may take neither
// background nor shared behaviour; both setters ask here.
bool NestedOrEditing(XoGroup* group) {
    XoStack* stack = StackOfGroup(group);
    return XoGroup::From(group->getParent()) != nullptr || (stack != nullptr && stack->isEditingGroup());
}

// The flag is stored inverted: a group without it has background behaviour.
void GetBackgroundBehavior(XoExecContext&, const Target& target, bool& r_set) {
    r_set = !target.object->hasFlag(kXoGroupFlagNoBackgroundBehavior);
}

// The flag is changed first and set back when the request is refused, so a refused group ends
// without background behaviour and the script gets an error. Success also makes the group shared;
// turning the behaviour off leaves sharing as it is.
void SetBackgroundBehavior(XoExecContext& context, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    group->setFlag(!set, kXoGroupFlagNoBackgroundBehavior);
    if (!set) return;
    if (NestedOrEditing(group)) {
        group->setFlag(true, kXoGroupFlagNoBackgroundBehavior);
        context.raiseError(kXoExecErrorGroupNestedBackground, nullptr);
        return;
    }
    group->setFlag(true, kXoGroupFlagShared);
}

// The flag alone is not enough: a group nested in another group reads as not shared even if the
// flag is set.
void GetSharedBehavior(XoExecContext&, const Target& target, bool& r_set) {
    XoObject* parent = target.object->getParent();
    r_set = target.object->hasFlag(kXoGroupFlagShared) &&
            (parent == nullptr || parent->getTypeCode() == kXoObjectTypeCard ||
             parent->getTypeCode() == kXoObjectTypeStack);
}

// The cards of the group's stack that show it.
uint32_t CardsShowing(XoGroup* group, uint32_t stop_at) {
    XoStack* stack = StackOfGroup(group);
    uint32_t count = 0;
    if (stack == nullptr || stack->getCards() == nullptr) return 0;
    XoCard* card = stack->getCards();
    do {
        // Stops as soon as stop_at cards are found. A limit of 2 is enough to tell one card from
        // several without walking a long stack.
        if (card->hasObjectId(group->getId()) && ++count >= stop_at) break;
        card = card->nextCard();
    } while (card != stack->getCards());
    return count;
}

// Sharing can be turned off only when exactly one card shows the group. With three such cards the
// count stops at 2, with none it is 0; either way the flag is set again and an error is raised.
void SetSharedBehavior(XoExecContext& context, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    group->setFlag(set, kXoGroupFlagShared);
    if (set) {
        if (NestedOrEditing(group)) {
            group->setFlag(false, kXoGroupFlagShared);
            context.raiseError(kXoExecErrorGroupNestedBackground, nullptr);
        }
        return;
    }
    if (CardsShowing(group, 2) != 1) {
        group->setFlag(true, kXoGroupFlagShared);
        context.raiseError(kXoExecErrorGroupSharedCards, nullptr);
    }
}

// The caller passes a pointer to its own storage. Locked bounds are written there; otherwise the
// pointer is set to null, which reads as no value.
void GetBoundingRect(XoExecContext&, const Target& target, XoRectangle*& r_rect) {
    XoGroup* group = GroupOf(target);
    if (group->hasFlag(kXoGroupFlagBoundingRectLocked))
        *r_rect = group->getBoundingRect();
    else
        r_rect = nullptr;
}

// Null unlocks the bounds; a rectangle fixes them.
void SetBoundingRect(XoExecContext&, const Target& target, const XoRectangle* rect) {
    XoGroup* group = GroupOf(target);
    if (rect == nullptr) {
        // The lock goes first, because computeBounds leaves locked bounds untouched; with it off,
        // they are worked out from the children again.
        group->setFlag(false, kXoGroupFlagBoundingRectLocked);
        if (group->computeBounds(false)) group->redrawIfOpen();
        return;
    }
    // A reference to the live bounds, so the comparison has to be finished before setBoundingRect
    // overwrites them.
    const XoRectangle& old = group->getBoundingRect();
    bool changed =
        rect->x != old.x || rect->y != old.y || rect->width != old.width || rect->height != old.height;
    if (changed) {
        group->setBoundingRect(*rect);
        group->setScrollbars(false);
    }
    // Set even when the rectangle is unchanged: giving the present bounds pins them, so later
    // moves of the children no longer alter them.
    group->setFlag(true, kXoGroupFlagBoundingRectLocked);
    if (changed) group->redrawIfOpen();
}

// The point carries a size: x is the width and y the height.
void GetBackSize(XoExecContext&, const Target& target, XoPoint& r_size) {
    const XoRectangle& rect = target.object->getRect();
    r_size = XoPoint{int16_t(rect.width), int16_t(rect.height)};
}

// The top left corner stays, so the group grows or shrinks at its right and bottom edges.
void SetBackSize(XoExecContext&, const Target& target, XoPoint size) {
    XoRectangle rect = target.object->getRect();
    rect.width = uint16_t(size.x);
    rect.height = uint16_t(size.y);
    target.object->setRectAndGeometry(rect);
}

// Stored inverted, like background behaviour: the flag marks a group that cannot be selected as a
// whole, so a clear flag reads as true.
void GetSelectGrouped(XoExecContext&, const Target& target, bool& r_set) {
    r_set = !target.object->hasFlag(kXoGroupFlagGroupedNotSelectable);
}

void SetSelectGrouped(XoExecContext&, const Target& target, bool set) {
    target.object->setFlag(!set, kXoGroupFlagGroupedNotSelectable);
}

// A list of one item per card of the group's stack that shows the group, in card order.
template <typename T, typename Item>
void CardList(XoExecContext& context, const Target& target, XoPropertyList<T>& r_list, Item item) {
    XoGroup* group = GroupOf(target);
    XoStack* stack = StackOfGroup(group);
    // With the largest possible limit the count never stops early, which gives the exact size for
    // the list.
    uint32_t count = CardsShowing(group, UINT32_MAX);
    if (!XoPropertyListAllocate(count, r_list)) {
        context.status = kXoExecStatusError;
        return;
    }
    // Zero also covers a group without a stack and a stack without cards, neither of which may
    // reach the walk below.
    if (count == 0) return;
    uint32_t at = 0;
    XoCard* card = stack->getCards();
    do {
        // The bound on the index keeps writes within the items allocated from the first walk.
        if (card->hasObjectId(group->getId()) && at < count) r_list.items[at++] = item(card);
        card = card->nextCard();
    } while (card != stack->getCards());
}

// A card whose short name cannot be had adds an empty string, so the names stay in step with the
// cards and no item is null.
void GetCardNames(XoExecContext& context, const Target& target, XoPropertyList<XoStringRef>& r_list) {
    CardList(context, target, r_list, [](XoCard* card) {
        XoStringRef name = nullptr;
        if (!card->getNameProperty(kXoObjectNameShortName, 0, name)) name = XoValueRetainAs(kXoEmptyString);
        return name;
    });
}

void GetCardIds(XoExecContext& context, const Target& target, XoPropertyList<int32_t>& r_list) {
    CardList(context, target, r_list, [](XoCard* card) { return int32_t(card->getId()); });
}

// The ids or short names of the children, one per line; with `nested` a group's own list
// follows it.
bool AppendControls(XoGroup* group, bool ids, bool nested, XoStringRef list, uint32_t& x_count) {
    // Walks depth first. For a button A, a group G holding B, and a button C, the nested list is
    // A, G, B, C and the plain one A, G, C. A failure at any depth ends the whole walk with false.
    XoControl* child = group->getFirstChild();
    if (child == nullptr) return true;
    do {
        XoAutoRef<XoString> item;
        bool made = ids ? XoStringFormat(item.out(), "%d", int32_t(child->getId()))
                        : child->getNameProperty(kXoObjectNameShortName, 0, item.out());
        if (!made) return false;
        // The count is shared by all levels of the recursion, so a line break goes before each
        // item except the very first, and none follows the last.
        if (x_count++ > 0 && !XoStringAppendChar(list, '\n')) return false;
        if (!XoStringAppend(list, item.get())) return false;
        if (XoGroup* inner = XoGroup::From(child);
            nested && inner != nullptr && !AppendControls(inner, ids, true, list, x_count))
            return false;
        child = XoGroup::Next(child);
    } while (child != group->getFirstChild());
    return true;
}

template <bool Ids, bool Nested>
void GetControls(XoExecContext& context, const Target& target, XoStringRef& r_list) {
    // The list is built in a mutable string and handed out as a copy. If a step fails, a partial
    // list is never returned: the result is null and the status is set to error.
    XoAutoRef<XoString> list;
    uint32_t count = 0;
    if (!XoStringCreateMutable(0, list.out()) ||
        !AppendControls(GroupOf(target), Ids, Nested, list.get(), count) ||
        !XoStringCopy(list.get(), r_list)) {
        r_list = nullptr;
        context.status = kXoExecStatusError;
    }
}

void GetLockUpdates(XoExecContext&, const Target& target, bool& r_set) {
    r_set = (GroupOf(target)->getOptions() & kXoGroupOptionLockUpdates) != 0;
}

// Changes to the children may have gathered while the lock was on, so releasing it brings the
// bounds up to date at once.
void SetLockUpdates(XoExecContext&, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    group->setOption(set, kXoGroupOptionLockUpdates);
    if (!set) group->computeBounds(true);
}

void GetClipsToRect(XoExecContext&, const Target& target, bool& r_set) {
    r_set = (GroupOf(target)->getOptions() & kXoGroupOptionClipsToRect) != 0;
}

// The option is set before computeBounds, which reads it. Turned on, it makes the group keep its
// rectangle and scroll; turned off, the rectangle fits itself to the bounds again, unless the
// location is locked.
void SetClipsToRect(XoExecContext&, const Target& target, bool set) {
    XoGroup* group = GroupOf(target);
    group->setOption(set, kXoGroupOptionClipsToRect);
    group->computeBounds(true);
}

// Each row ties a property id to its getter and setter. A null setter marks a value that is only
// derived, such as the formatted rectangle or the lists of cards and controls. The arguments of
// GetControls are ids or names first, then nested or direct children.
constexpr XoPropertyInfo kGroupRows[] = {
    XoPropertyRow<&GetFlag<kXoGroupFlagCantDelete>, &SetFlag<kXoGroupFlagCantDelete>>(
        kXoPropertyIdCantdelete),
    XoPropertyRow<&GetFlag<kXoGroupFlagDontSearch>, &SetFlag<kXoGroupFlagDontSearch>>(
        kXoPropertyIdDontsearch),
    XoPropertyRow<&GetShowPict, &SetShowPict>(kXoPropertyIdShowpict),
    XoPropertyRow<&GetFlag<kXoGroupFlagRadioBehavior>, &SetRadioBehavior>(kXoPropertyIdRadiobehavior),
    XoPropertyRow<&GetFlag<kXoGroupFlagTabGroupBehavior>, &SetFlag<kXoGroupFlagTabGroupBehavior>>(
        kXoPropertyIdTabgroupbehavior),
    XoPropertyRow<&GetHilitedButton, &SetHilitedButton>(kXoPropertyIdHilitedbutton),
    XoPropertyRow<&GetHilitedButtonId, &SetHilitedButtonId>(kXoPropertyIdHilitedbuttonid),
    XoPropertyRow<&GetHilitedButtonName, &SetHilitedButtonName>(kXoPropertyIdHilitedbuttonname),
    XoPropertyRow<&GetFlag<kXoGroupFlagShowName>, &SetShowName>(kXoPropertyIdShowname),
    XoPropertyRow<&GetLabel, &SetLabel>(kXoPropertyIdLabel),
    XoPropertyRow<&GetUnicodeLabel, &SetUnicodeLabel>(kXoPropertyIdUnicodelabel),
    XoPropertyRow<&GetHScroll, &SetScroll<true>>(kXoPropertyIdHscroll),
    XoPropertyRow<&GetVScroll, &SetScroll<false>>(kXoPropertyIdScroll),
    XoPropertyRow<&GetFlag<kXoGroupFlagUnboundedHScroll>, &SetUnbounded<kXoGroupFlagUnboundedHScroll, true>>(
        kXoPropertyIdUnboundedhscroll),
    XoPropertyRow<&GetFlag<kXoGroupFlagUnboundedVScroll>, &SetUnbounded<kXoGroupFlagUnboundedVScroll, false>>(
        kXoPropertyIdUnboundedvscroll),
    XoPropertyRow<&GetFlag<kXoGroupFlagHScrollbar>, &SetScrollbarFlag<true>>(kXoPropertyIdHscrollbar),
    XoPropertyRow<&GetFlag<kXoGroupFlagVScrollbar>, &SetScrollbarFlag<false>>(kXoPropertyIdVscrollbar),
    XoPropertyRow<&GetScrollbarWidth, &SetScrollbarWidth>(kXoPropertyIdScrollbarwidth),
    XoPropertyRow<&GetFormatted<0>, nullptr>(kXoPropertyIdFormattedleft),
    XoPropertyRow<&GetFormatted<3>, nullptr>(kXoPropertyIdFormattedheight),
    XoPropertyRow<&GetFormatted<1>, nullptr>(kXoPropertyIdFormattedtop),
    XoPropertyRow<&GetFormatted<2>, nullptr>(kXoPropertyIdFormattedwidth),
    XoPropertyRow<&GetFormattedRect, nullptr>(kXoPropertyIdFormattedrect),
    XoPropertyRow<&GetBackgroundBehavior, &SetBackgroundBehavior>(kXoPropertyIdBackgroundbehavior),
    XoPropertyRow<&GetSharedBehavior, &SetSharedBehavior>(kXoPropertyIdSharedbehavior),
    XoPropertyRow<&GetBoundingRect, &SetBoundingRect>(kXoPropertyIdBoundingbox),
    XoPropertyRow<&GetBackSize, &SetBackSize>(kXoPropertyIdBacksize),
    XoPropertyRow<&GetSelectGrouped, &SetSelectGrouped>(kXoPropertyIdSelectgroupedcontrols),
    XoPropertyRow<&GetCardNames, nullptr>(kXoPropertyIdCardnames),
    XoPropertyRow<&GetCardIds, nullptr>(kXoPropertyIdCardids),
    XoPropertyRow<&GetControls<true, true>, nullptr>(kXoPropertyIdControlids),
    XoPropertyRow<&GetControls<false, true>, nullptr>(kXoPropertyIdControlnames),
    XoPropertyRow<&GetControls<true, false>, nullptr>(kXoPropertyIdChildcontrolids),
    XoPropertyRow<&GetControls<false, false>, nullptr>(kXoPropertyIdChildcontrolnames),
    XoPropertyRow<&GetLockUpdates, &SetLockUpdates>(kXoPropertyIdLockupdates),
    XoPropertyRow<&GetClipsToRect, &SetClipsToRect>(kXoPropertyIdClipstorect),
};
// Adding or removing a row means changing this number as well, so a row lost by accident stops the
// build.
static_assert(std::size(kGroupRows) == 36);
// Linked to the control's table, so the group's rows add to the properties a control already has.
constexpr XoPropertyTable kGroupTable = {&kXoControlPropertyTable, std::size(kGroupRows), kGroupRows};

} // namespace

// One constant table serves every group, and the caller does not own it.
const XoPropertyTable* XoGroup::getPropertyTable() const {
    return &kGroupTable;
}
