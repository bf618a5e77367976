// The selection list's entries, moves and deletion.
#include "objects/selected_list.h"

#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/object_geometry.h"
#include "objects/control.h"
#include "objects/object.h"
#include "objects/undo_list.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/object_paste.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

XoSelectedList* Xoselected = nullptr;

// A node selects its object when it is made and deselects it when it goes, unless the object is
// gone or the node gave it up.
class XoSelectedList::Node : public XoDLList {
  public:
    explicit Node(XoObject* object) : handle(object) { object->select(); }
    ~Node() override {
        if (XoObject* object = handle.get()) object->deselect();
    }
    Node* nextNode() const { return static_cast<Node*>(next()); }
    // Answers null once the object is deleted or the handle is cleared. purge finds dead entries
    // by this, and the deleting methods clear it so that the destructor leaves a deleted object
    // alone.
    XoObjectHandle handle;
};

namespace {

// Relies on the order of the type codes: those of controls must all lie above the card's.
bool IsControl(const XoObject* object) {
    return object->getTypeCode() > kXoObjectTypeCard;
}

XoObject* StackOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    return stack.get();
}

// The message can run script handlers that change the selection or delete objects, so callers send
// it last or look their entry up again afterwards.
void Notify(XoObject* object) {
    object->sendMessage(XoNAME("selectedObjectChanged"), nullptr);
}

} // namespace

XoSelectedList::~XoSelectedList() {
    // clear returns at once while busy, which would leave the nodes behind.
    m_busy = false;
    clear(false);
}

void XoSelectedList::deleteNode(Node* node) {
    // The node leaves the ring before it is freed, so m_entries never points at a deleted node
    // while the destructor deselects the object.
    node->removeFrom(m_entries);
    delete node;
}

XoSelectedList::Node* XoSelectedList::findNode(const XoObject* object) const {
    if (Node* node = m_entries) do {
            if (node->handle.get() == object) return node;
            node = node->nextNode();
        } while (node != m_entries);
    return nullptr;
}

void XoSelectedList::purge() {
    Node* node = m_entries;
    if (node == nullptr) return;
    // Each node is looked at once: the ring shrinks as the dead ones go.
    uint32_t left = 0;
    do {
        left++;
        node = node->nextNode();
    } while (node != m_entries);
    // Counting first is needed because m_entries changes when the head is removed and cannot mark
    // the end. With one dead entry, left is 1 and following is the node itself, but the loop ends
    // before that freed pointer is used.
    while (left-- > 0) {
        Node* following = node->nextNode();
        if (node->handle.get() == nullptr) deleteNode(node);
        node = following;
    }
}

void XoSelectedList::add(XoObject* object, bool notify) {
    purge();
    if (XoObject* first = getFirst();
        first != nullptr && (StackOf(first) != StackOf(object) || !IsControl(first)))
        clear(false);
    // A control already selected keeps its place and sends no message. A lone card selected again
    // was cleared just above, so it is entered anew.
    if (findNode(object) != nullptr) return;
    auto* node = new (std::nothrow) Node(object);
    if (node == nullptr) return;
    // Appending keeps the first object first; it decides the stack test above and the grid
    // snapping in moveTo.
    node->appendTo(m_entries);
    if (notify) Notify(object);
}

void XoSelectedList::replace(XoObject* object) {
    // While the list is busy this does nothing, and the object then joins the entries already
    // there.
    clear(false);
    add(object, true);
}

void XoSelectedList::remove(XoObject* object, bool notify) {
    Node* node = findNode(object);
    if (node == nullptr) return;
    if (notify) {
        // Sent before the entry goes, so a handler still finds the object selected.
        Notify(object);
        // A handler may have changed the selection meanwhile.
        node = findNode(object);
        if (node == nullptr) return;
    }
    deleteNode(node);
}

void XoSelectedList::clear(bool notify) {
    if (m_busy) return;
    XoObjectHandle last;
    while (Node* node = m_entries) {
        // The handle is copied because the node is freed next. With entries a, b and c, last ends
        // as c, and the message goes out once the list is empty.
        last = node->handle;
        deleteNode(node);
    }
    if (notify && last.get() != nullptr) Notify(last.get());
}

void XoSelectedList::bringToFront(XoObject* object) {
    if (Node* node = findNode(object)) node->moveToFront(m_entries);
}

XoObject* XoSelectedList::getFirst() {
    purge();
    return m_entries != nullptr ? m_entries->handle.get() : nullptr;
}

bool XoSelectedList::isSelected(const XoObject* object) const {
    // findNode would match null with an entry whose object is gone, so null is refused first.
    return object != nullptr && findNode(object) != nullptr;
}

uint32_t XoSelectedList::count() {
    purge();
    uint32_t count = 0;
    if (Node* node = m_entries) do {
            count++;
            node = node->nextNode();
        } while (node != m_entries);
    return count;
}

bool XoSelectedList::getLongIds(XoStringRef& r_list) {
    purge();
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) return false;
    if (Node* node = m_entries) do {
            XoAutoRef<XoString> id;
            // The newline goes before each id but the first, so two ids read "a\nb" with no
            // newline at the end. A failure returns before r_list is set.
            if (!node->handle.get()->getNameProperty(kXoObjectNameLongId, 0, id.out()) ||
                (node != m_entries && !XoStringAppendChar(list.get(), '\n')) ||
                !XoStringAppend(list.get(), id.get()))
                return false;
            node = node->nextNode();
        } while (node != m_entries);
    return XoStringCopy(list.get(), r_list);
}

void XoSelectedList::sortByLayer() {
    XoObject* first = getFirst();
    if (first == nullptr) return;
    XoObject* card = first->getCard(0);
    std::vector<std::pair<uint32_t, Node*>> order;
    try {
        Node* node = m_entries;
        do {
            XoObject* object = node->handle.get();
            // Objects that are not controls, or have no card, count as 0 and come first; the
            // stable sort keeps equal numbers in their old order.
            order.emplace_back(card != nullptr && IsControl(object) ? XoCardGetNumberOf(card, object) : 0,
                               node);
            node = node->nextNode();
        } while (node != m_entries);
    } catch (const std::bad_alloc&) {
        // The ring has not been touched yet, so running out of memory leaves the old order whole.
        return;
    }
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // All nodes leave before the first is appended again, so the ring is rebuilt purely in sorted
    // order: numbers 3, 1, 2 become 1, 2, 3. The nodes are not deleted, so the objects stay
    // selected.
    for (auto& entry : order)
        entry.second->removeFrom(m_entries);
    for (auto& entry : order)
        entry.second->appendTo(m_entries);
}

std::vector<XoObject*> XoSelectedList::getObjects() {
    purge();
    // These are plain pointers, good only while the objects live; duplicateSelection turns them
    // into handles before it clones anything.
    std::vector<XoObject*> objects;
    if (Node* node = m_entries) do {
            objects.push_back(node->handle.get());
            node = node->nextNode();
        } while (node != m_entries);
    return objects;
}

bool XoSelectedList::isDeletable() {
    purge();
    if (m_entries == nullptr) return false;
    Node* node = m_entries;
    do {
        if (!node->handle.get()->isDeletable(true)) return false;
        node = node->nextNode();
    } while (node != m_entries);
    return true;
}

// Moving.

void XoSelectedList::startMove(int16_t x, int16_t y, bool duplicate) {
    if (getFirst() == nullptr) return;
    m_duplicate_on_drag = duplicate;
    // Start and current are equal at the press, so the distance moved so far begins at zero.
    m_move_start_x = m_move_current_x = x;
    m_move_start_y = m_move_current_y = y;
}

void XoSelectedList::moveTo(int16_t x, int16_t y) {
    XoObject* first = getFirst();
    if (first == nullptr) return;
    int32_t moved_x = m_move_current_x - m_move_start_x;
    int32_t moved_y = m_move_current_y - m_move_start_y;
    // The first object's new place snapped to the grid sets how far every object moves.
    const XoRectangle& rect = first->getRect();
    // Taking off the distance already moved gives the place at the press, to which the whole mouse
    // distance is added. Pressed at 100 with rect.x 50, a mouse at 107 wants 57.
    int32_t wanted_x = rect.x - moved_x + (x - m_move_start_x);
    int32_t wanted_y = rect.y - moved_y + (y - m_move_start_y);
    int32_t snapped_x = XoGridSnap(wanted_x, Xogrid, Xogridsize);
    int32_t snapped_y = XoGridSnap(wanted_y, Xogrid, Xogridsize);
    if (m_duplicate_on_drag && (snapped_x != rect.x || snapped_y != rect.y)) {
        // The first move that changes the place leaves the originals and moves copies.
        m_duplicate_on_drag = false;
        XoControl* source = XoControl::From(first);
        XoControl* copy = XoControl::From(duplicateSelection(first));
        if (copy != nullptr && source != nullptr) {
            // The copy under the mouse is unlocked, so it follows the drag even when its original
            // was locked.
            copy->setFlag(false, kXoObjectFlagLockLocation);
            source->setState(false, kXoControlStateMovingSelection | kXoObjectStatePressed);
            if (XoCard* card = XoCard::From(copy->getOwningCard()); card != nullptr)
                card->moveMouseFocusTo(copy);
            copy->setState(true, kXoControlStateMovingSelection | kXoObjectStatePressed);
            // The copies start where the originals were at the press.
            m_move_current_x = m_move_start_x;
            m_move_current_y = m_move_start_y;
            Node* node = m_entries;
            do {
                XoObject* object = node->handle.get();
                XoRectangle back = object->getRect();
                back.x = int16_t(back.x - moved_x);
                back.y = int16_t(back.y - moved_y);
                object->setRect(back);
                node = node->nextNode();
            } while (node != m_entries);
            // The duplicate flag is already false, so this goes one level deep, and the copies now
            // cover the full distance from the press.
            return moveTo(x, y);
        }
    }
    // The mouse position is shifted by the snap correction. If 57 snaps to 60, x goes from 107 to
    // 110 and an object at 50 moves to 60; with the mouse next at 112, moved_x is 10 and the
    // wanted place is 60 - 10 + 12 = 62.
    x = int16_t(x + snapped_x - wanted_x);
    y = int16_t(y + snapped_y - wanted_y);
    Node* node = m_entries;
    do {
        XoObject* object = node->handle.get();
        if (!object->hasFlag(kXoObjectFlagLockLocation)) {
            XoRectangle moved = object->getRect();
            moved.x = int16_t(moved.x - moved_x + (x - m_move_start_x));
            moved.y = int16_t(moved.y - moved_y + (y - m_move_start_y));
            object->setRect(moved);
            // A group's bounds depend on its members, so they are computed again after each member
            // moves.
            if (XoGroup* group = XoGroup::From(object->getParent())) group->computeBounds(true);
        }
        node = node->nextNode();
    } while (node != m_entries);
    // The corrected position is kept, not the mouse's, since the next move must know how far the
    // objects really went.
    m_move_current_x = x;
    m_move_current_y = y;
}

bool XoSelectedList::recordMove() {
    if (getFirst() == nullptr || (m_move_current_x == m_move_start_x && m_move_current_y == m_move_start_y))
        return false;
    Xoundolist->clear();
    Node* node = m_entries;
    do {
        auto* record = new (std::nothrow) XoUndoRecord();
        // Still true, because the objects did move; the records added so far stay.
        if (record == nullptr) return true;
        record->kind = kXoUndoMove;
        // The distance of the whole drag, not of its last step: from (100, 50) to (110, 50) it is
        // (10, 0).
        record->data.offset = {int16_t(m_move_current_x - m_move_start_x),
                               int16_t(m_move_current_y - m_move_start_y)};
        Xoundolist->add(node->handle.get(), record);
        node = node->nextNode();
    } while (node != m_entries);
    return true;
}

// Deleting.

bool XoSelectedList::deleteSelection() {
    if (!isDeletable()) return false;
    Xoundolist->clear();
    // Taken before the loop, since the first object may no longer lead to its stack once deleted.
    // isDeletable has purged the list and found it not empty, so m_entries can be read here.
    XoObjectHandle stack(StackOf(m_entries->handle.get()));
    while (Node* node = m_entries) {
        // Out of the ring before del runs, so the loop ends even when an object refuses to go.
        node->removeFrom(m_entries);
        XoObject* object = node->handle.get();
        if (object != nullptr && IsControl(object)) {
            XoObject* card = object->getCard(0);
            // The number has to be read while the control is still on its card.
            uint32_t number = card != nullptr ? XoCardGetNumberOf(card, object) : 0;
            if (object->del(true)) {
                // The undo list keeps the deleted control; it stays out of the deletion pool.
                node->handle.clear();
                auto* record = new (std::nothrow) XoUndoRecord();
                if (record == nullptr) {
                    // Without a record the undo list cannot keep the control, so it goes to the
                    // deletion pool.
                    object->scheduleDelete(false);
                } else {
                    record->kind = kXoUndoDelete;
                    record->data.layer = uint16_t(number);
                    Xoundolist->add(object, record);
                }
            }
        }
        delete node;
    }
    if (stack.get() != nullptr) Notify(stack.get());
    return true;
}

// Copying and cutting.

bool XoSelectedList::pickleSelection(XoDataRef& r_data) {
    // Set first, so an empty selection leaves the caller with null.
    r_data = nullptr;
    std::vector<XoObject*> objects = getObjects();
    if (objects.empty()) return false;
    return XoPickleObjectsToData(objects, r_data);
}

void XoSelectedList::deleteCutSelection() {
    purge();
    if (m_entries == nullptr) return;
    XoObjectHandle stack(StackOf(m_entries->handle.get()));
    while (Node* node = m_entries) {
        node->removeFrom(m_entries);
        XoObject* object = node->handle.get();
        if (object != nullptr && object->del(true)) {
            // A stack is taken out of Xotodestroy before it is scheduled for deletion, so that
            // only one of them holds it.
            if (XoStack* deleted = XoStack::From(object); deleted != nullptr && Xotodestroy != nullptr)
                Xotodestroy->remove(deleted);
            node->handle.clear();
            object->scheduleDelete(false);
        }
        delete node;
    }
    if (stack.get() != nullptr) Notify(stack.get());
}

// Duplicating.

XoObject* XoSelectedList::duplicateSelection(XoObject* object) {
    // Copies are made in the order of the list, so sorting first keeps their layers in the order
    // of the originals.
    sortByLayer();
    std::vector<XoObjectHandle> sources;
    for (XoObject* selected : getObjects())
        sources.emplace_back(selected);
    // The originals must go before the first add, or the copies would join them in one selection.
    clear(false);
    XoObjectHandle answer;
    for (XoObjectHandle& source : sources) {
        XoControl* control = XoControl::From(source.get());
        if (control == nullptr) continue;
        XoControl* copy = control->clone(true, kXoControlPlaceKeep, false);
        if (copy == nullptr) continue;
        XoObjectHandle made(copy);
        if (source.get() != nullptr && source.get()->hasState(kXoObjectStateSelected))
            source.get()->deselect();
        if (!made.isValid()) continue;
        add(copy, false);
        if (source.get() == object) answer = made;
    }
    // Sent only when all copies are selected. The handle is read again for the result, so a copy
    // deleted by the handler is answered as null.
    if (answer.get() != nullptr) Notify(answer.get());
    return answer.get();
}
