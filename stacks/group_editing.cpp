// Editing a group in place: the group's children become the stack's controls, shown on a
// scratch card that stands in for the current card, until editing stops and they go back into
// the group in the scratch card's layer order (controls made meanwhile included). The real card
// ring, control ring and current card are put aside while the group is edited.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "objects/deletion_pool.h"
#include "objects/input_state.h"
#include "objects/selected_list.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/card_layers.h"
#include "stacks/group.h"

namespace {

constexpr const char* kScratchCardScript = "This is not the card script, and all changes to this script\n"
                                           "will be discarded when you stop editing this background.";

void ClearSelection() {
    if (Xoselected != nullptr) Xoselected->clear(true);
}

} // namespace

bool XoStack::startEditingGroup(XoGroup* group) {
    if (group == nullptr || XoStack::From(group->getOwningStack()) != this) return false;
    if (m_edited_group != nullptr) {
        if (m_edited_group == group) return true;
        stopEditingGroup();
    } else {
        ClearSelection();
        focusOut();
    }
    if (!ensureCard()) return false;
    auto* scratch = new (std::nothrow) XoCard();
    if (scratch == nullptr) return false;
    XoCard* card = m_current_card;
    bool open = isOpen();
    if (open) {
        card->close();
        if (Xoscreen != nullptr) Xoscreen->cancelMessages(card, nullptr);
    }
    m_edited_group = group;
    m_saved_controls = m_controls;
    m_saved_current_card = card;
    m_saved_cards = m_cards;
    uncacheObject(card);
    m_controls = group->takeControls();
    m_cards = nullptr;
    m_current_card = nullptr;
    appendCard(scratch);
    scratch->setIdValue(card->getId());
    XoAutoRef<XoString> script;
    if (XoStringCreateWithCString(kScratchCardScript, script.out())) scratch->setScriptValue(script.get());
    if (XoObject* control = m_controls; control != nullptr) do {
            scratch->addControl(control);
            control = static_cast<XoObject*>(control->next());
        } while (control != m_controls);
    if (open) {
        scratch->open();
        sizeCard(scratch);
        XoRedrawDirtyStackAll(this);
    }
    return true;
}

bool XoStack::stopEditingGroup() {
    return endGroupEditing(false);
}

bool XoStack::endGroupEditing(bool quietly) {
    XoGroup* group = XoGroup::From(m_edited_group);
    if (group == nullptr) return false;
    if (!quietly) ClearSelection();
    XoCard* scratch = m_cards;
    bool open = !quietly && isOpen();
    if (open) scratch->close();
    // The working ring in the order of the scratch card's layers, bottom first; anything the
    // card does not show keeps its place after them.
    XoObject* ring = nullptr;
    if (XoObjectReference* first = scratch->getLayers(); first != nullptr) {
        XoObjectReference* entry = first;
        do {
            XoObject* control = entry->resolve();
            if (control != nullptr && XoDLList::RingContains(m_controls, control)) {
                control->removeFrom(m_controls);
                control->appendTo(ring);
            }
            entry = entry->nextEntry();
        } while (entry != first);
    }
    while (m_controls != nullptr) {
        XoObject* control = m_controls;
        control->removeFrom(m_controls);
        control->appendTo(ring);
    }
    group->setControls(static_cast<XoControl*>(ring));
    group->computeBounds(false);
    m_controls = m_saved_controls;
    m_cards = m_saved_cards;
    m_current_card = m_saved_current_card;
    m_saved_controls = nullptr;
    m_saved_cards = nullptr;
    m_saved_current_card = nullptr;
    m_edited_group = nullptr;
    uncacheObject(scratch);
    m_card_ring_changes++;
    if (open && m_current_card != nullptr) {
        m_current_card->open();
        sizeCard(m_current_card);
        XoRedrawDirtyStackAll(this);
    }
    // The scratch card shows nothing any more; it goes once no script can be running on it.
    scratch->unlink();
    scratch->setParent(nullptr);
    if (XoDeletedObjectPool::isInitialized())
        XoDeletedObjectPool::scheduleDelete(scratch);
    else
        delete scratch;
    if (open) focusIn();
    if (open && getTool(this) == kXoToolPointer && getMode() == 1 && isSelectable(false) &&
        Xoselected != nullptr)
        Xoselected->add(group, true);
    return true;
}
