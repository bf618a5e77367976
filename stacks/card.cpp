// The card class: construction, copy and destruction, the record, opening and closing, the
// layer list, deletion and the card's stage of the message path.
#include "stacks/card.h"

#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "objects/template_objects.h"
#include "platform/windows/io_handle.h"
#include "rendering/redraw.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/group.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

namespace {

bool IsPassOrNotHandled(uint32_t status) {
    return status == kXoMessageStatusPassed || status == kXoMessageStatusNotHandled;
}

bool IsGroup(const XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeGroup;
}

// A group shown as a background: its background behavior is on.
bool IsBackgroundGroup(const XoObject* object) {
    return IsGroup(object) && !object->hasFlag(kXoGroupFlagNoBackgroundBehavior);
}

// Calls the operation with the control of every layer entry that resolves, bottom first.
template <typename Operation> void ForEachControl(XoObjectReference* layers, Operation operation) {
    // The layer list is a ring and m_layers its bottom entry, so a walk ends on coming back to the
    // start. The operation must leave the list alone, as the next entry is read from the current
    // one after the call.
    XoObjectReference* entry = layers;
    if (entry == nullptr) return;
    do {
        if (XoObject* control = entry->resolve(); control != nullptr) operation(control);
        entry = entry->nextEntry();
    } while (entry != layers);
}

} // namespace

// Construction, copy, destruction.

XoCard::XoCard() {
    m_flags &= ~kXoObjectFlagShowBorder;
}

// Only the ids are copied. The new entries are bound to no control, so until copyControlsTo()
// binds them to clones both cards name the same controls. If memory runs out, the copy keeps the
// lower layers made so far.
XoCard::XoCard(const XoCard& source) : XoObject(source) {
    for (XoObjectReference* entry = source.m_layers; entry != nullptr;) {
        XoObjectReference* copy = new (std::nothrow) XoObjectReference();
        if (copy == nullptr) break;
        copy->setId(entry->getId());
        copy->setCard(this);
        copy->appendTo(m_layers);
        entry = entry->nextEntry();
        if (entry == source.m_layers) break;
    }
}

XoCard::~XoCard() {
    // Closing comes first because close() still walks the layer entries. The controls themselves
    // are not deleted here; del() disposes of those.
    while (m_open_count != 0)
        close();
    while (m_layers != nullptr) {
        XoObjectReference* entry = m_layers;
        entry->removeFrom(m_layers);
        delete entry;
    }
    while (m_saved_card_data != nullptr) {
        XoCardData* record = m_saved_card_data;
        record->removeFrom(m_saved_card_data);
        delete record;
    }
}

uint32_t XoCard::getTypeCode() const {
    return kXoObjectTypeCard;
}

const char* XoCard::getTypeName() const {
    return "card";
}

XoCard* XoCard::From(XoObject* object) {
    // Only the class has its type code: the cast is asked only then.
    if (object == nullptr || object->getTypeCode() != kXoObjectTypeCard) return nullptr;
    return dynamic_cast<XoCard*>(object);
}

// Walks.

bool XoCard::visit(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    // Part 0 asks for any card. A card that is not the one asked for answers true with its
    // children unvisited, as false would stop the whole walk.
    if (part != 0 && part != m_id) return true;
    return XoObject::visit(flags, part, visitor);
}

bool XoCard::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onCard(this);
}

bool XoCard::visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return true;
    do {
        XoObjectReference* next = entry->nextEntry();
        if (!entry->visit(flags, part, visitor)) return false;
        entry = next;
    } while (m_layers != nullptr && entry != m_layers);
    return true;
}

// The record.

uint32_t XoCard::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    return saveObject(stream, part, force_extended, version);
}

uint32_t XoCard::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    return saveExtendedWithHeader(stream, part, version);
}

uint32_t XoCard::load(XoObjectInputStream& stream, uint32_t version) {
    return loadObject(stream, version);
}

uint32_t XoCard::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    return loadExtendedWithHeader(stream, version, length);
}

uint32_t XoCard::saveObject(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                            uint32_t version) {
    // The kind byte, the object part, the property sets, then the layer entries. loadObject()
    // reads the parts in this order but not the kind byte, which must be consumed before load() is
    // called. No count or end mark goes with the entries.
    if (uint32_t status = XoIOWriteUInt8(kXoCardRecordKind, stream); status != kXoIOStatusOk) return status;
    if (uint32_t status = XoObject::save(stream, part, force_extended, version); status != kXoIOStatusOk)
        return status;
    if (uint32_t status = savePropertySets(stream, version); status != kXoIOStatusOk) return status;
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return kXoIOStatusOk;
    do {
        if (uint32_t status = entry->save(stream); status != kXoIOStatusOk) return status;
        entry = entry->nextEntry();
    } while (entry != m_layers);
    return kXoIOStatusOk;
}

uint32_t XoCard::loadObject(XoObjectInputStream& stream, uint32_t version) {
    if (uint32_t status = XoObject::load(stream, version); status != kXoIOStatusOk) return status;
    // Records older than 2700 get these two values over whatever the object part loaded, so this
    // has to come after XoObject::load().
    if (version < 2700) {
        m_flags |= kXoObjectFlagOpaque;
        m_ink = 3;
    }
    m_rect.y = 0;
    if (uint32_t status = loadPropertySets(stream, version); status != kXoIOStatusOk) return status;
    for (;;) {
        uint8_t kind = 0;
        if (uint32_t status = XoIOReadUInt8(kind, stream); status != kXoIOStatusOk) return status;
        // The first byte of another kind ends the layer list. It belongs to whatever follows the
        // card, so it is put back for the next reader, and the result of putting it back is the
        // result of the load.
        if (kind != kXoCardRecordLayerEntry) return stream.unreadByte();
        XoObjectReference* entry = new (std::nothrow) XoObjectReference();
        if (entry == nullptr) return kXoIOStatusError;
        if (uint32_t status = entry->load(stream); status != kXoIOStatusOk) {
            delete entry;
            return status;
        }
        entry->setCard(this);
        entry->appendTo(m_layers);
        // The entry carries only an id, which may be a group's, so null is passed and the kept
        // list of groups is dropped.
        noteLayerChange(nullptr);
    }
}

// Opening and closing.

void XoCard::open() {
    resolveLayers();
    XoObject::open();
    XoObjectReference* entry = m_layers;
    if (entry != nullptr) {
        do {
            XoObject* control = entry->resolve();
            if (control != nullptr) {
                // A shared group can be on several cards but has one parent: the card opened last
                // takes it, which is why del() looks at the parent before moving such a group.
                control->setParent(this);
                control->open();
                // A shared group already open on the card being left takes this card's font.
                if (IsGroup(control) && control->getOpenCount() > 1 && control->recomputeFont(m_font, false))
                    control->textLayoutChanged();
            }
            entry = entry->nextEntry();
        } while (m_layers != nullptr && entry != m_layers);
    }
    m_old_default_button = m_default_button;
    m_mouse_grabbed = 0;
    m_key_focused = nullptr;
    m_old_key_focused = nullptr;
    m_mouse_focused = nullptr;
}

void XoCard::close() {
    if (m_open_count == 0) return;
    XoObject* stack = stackObject();
    // Focus is given up before the object and its controls are closed, and before the entries let
    // go of their controls.
    if (stack == nullptr || static_cast<XoStack*>(stack)->getMode() <= 6) focusOut();
    XoObject::close();
    XoObjectReference* entry = m_layers;
    if (entry != nullptr) {
        do {
            if (XoObject* control = entry->getControl(); control != nullptr) control->close();
            entry = entry->nextEntry();
        } while (m_layers != nullptr && entry != m_layers);
    }
    releaseLayerHandles();
    m_default_button = nullptr;
    m_old_default_button = nullptr;
}

// The layer list.

XoObject* XoCard::stackObject() const {
    // Null also when the parent is something other than a stack, so callers can cast a result that
    // is not null to XoStack without another check.
    XoObject* parent = getParent();
    return parent != nullptr && parent->getTypeCode() == kXoObjectTypeStack ? parent : nullptr;
}

void XoCard::clearFocusPointers(XoObjectReference* entry) {
    if (m_key_focused == entry) m_key_focused = nullptr;
    if (m_old_key_focused == entry) m_old_key_focused = nullptr;
    if (m_mouse_focused == entry) {
        m_mouse_focused = nullptr;
        m_mouse_grabbed = 0;
    }
}

void XoCard::dropEntry(XoObjectReference* entry) {
    // Done first, while the entry can still tell whether it shows a group. After the call the
    // entry is freed and m_layers may have moved or become null, so a walk must fetch its next
    // entry beforehand.
    noteLayerChange(entry->getControl());
    clearFocusPointers(entry);
    entry->removeFrom(m_layers);
    delete entry;
}

void XoCard::linkEntry(XoObjectReference* entry, XoObjectReference* below) {
    noteLayerChange(entry->getControl());
    // Null puts the entry on top. In a ring the place before the bottom entry is also the top, so
    // going below the bottom needs insertAsFirst(), which moves m_layers to the new entry;
    // insertBefore() alone would leave it as the top layer.
    if (below == nullptr) {
        entry->appendTo(m_layers);
    } else if (below == m_layers) {
        entry->insertAsFirst(m_layers);
    } else {
        entry->insertBefore(below);
    }
}

XoObjectReference* XoCard::addControl(XoObject* control) {
    XoObjectReference* entry = new (std::nothrow) XoObjectReference();
    if (entry == nullptr) return nullptr;
    control->setParent(this);
    entry->setCard(this);
    entry->setControl(control);
    entry->appendTo(m_layers);
    noteLayerChange(control);
    if (m_open_count != 0) control->open();
    return entry;
}

bool XoCard::removeControl(XoObject* control, bool) {
    XoObjectReference* entry = findObjectReference(control);
    if (entry == nullptr) return false;
    // The area it leaves is redrawn while it still belongs to the card.
    if (m_open_count != 0) XoRedrawControl(XoControl::From(control));
    // The entry goes, so no focus pointer may keep naming it.
    dropEntry(entry);
    // On an open card the control is closed, to match the open() in addControl(), and given back
    // to the stack; on a closed card its parent is not touched. Either way it is not deleted, and
    // the bool argument is not read.
    if (m_open_count != 0) {
        control->close();
        control->setParent(stackObject());
    }
    return true;
}

void XoCard::resolveLayers() {
    releaseLayerHandles();
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return;
    // The last entry is fixed before the walk, as m_layers moves when the bottom entry is dropped.
    // With layers A, B, C and A's control gone, dropping A makes B both the next entry and the new
    // bottom, and a test against m_layers would end the walk before B and C were checked.
    XoObjectReference* last = m_layers->previousEntry();
    for (;;) {
        XoObjectReference* next = entry->nextEntry();
        bool at_last = entry == last;
        if (entry->resolve() == nullptr) dropEntry(entry);
        if (at_last || m_layers == nullptr) break;
        entry = next;
    }
}

uint32_t XoCard::compactLayers() {
    // Counted before resolveLayers(), so that the result covers unresolved entries as well as
    // duplicates. With ids 5, 9, 5, 7 and no control 9, four entries are counted, 9 is dropped,
    // then the second 5; two remain and the result is 2.
    uint32_t count_before = 0;
    if (XoObjectReference* entry = m_layers) do {
            count_before++;
            entry = entry->nextEntry();
        } while (entry != m_layers);
    resolveLayers();
    // A second entry naming a control the card shows already is dropped; the lower one stays.
    std::vector<uint32_t> seen;
    uint32_t count_after = 0;
    if (XoObjectReference* entry = m_layers) {
        XoObjectReference* last = m_layers->previousEntry();
        for (;;) {
            XoObjectReference* next = entry->nextEntry();
            bool at_last = entry == last;
            if (std::find(seen.begin(), seen.end(), entry->getId()) != seen.end()) {
                dropEntry(entry);
            } else {
                seen.push_back(entry->getId());
                count_after++;
            }
            if (at_last || m_layers == nullptr) break;
            entry = next;
        }
    }
    if (m_open_count == 0) releaseLayerHandles();
    return count_before - count_after;
}

void XoCard::releaseLayerHandles() {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return;
    do {
        entry->releaseControl();
        entry = entry->nextEntry();
    } while (entry != m_layers);
}

XoObjectReference* XoCard::findObjectReference(XoObject* control) const {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr || control == nullptr) return nullptr;
    // One walk from the bottom: the first entry bound to the control, or unbound and naming it
    // by its id, so that finding a low control (deleting "button 1" again and again) does not
    // cost every layer.
    uint32_t id = control->getId();
    do {
        XoObject* bound = entry->getControl();
        if (bound == control) return entry;
        if (bound == nullptr && entry->getId() == id && entry->resolve() == control) return entry;
        entry = entry->nextEntry();
    } while (entry != m_layers);
    return nullptr;
}

bool XoCard::hasObjectId(uint32_t id) const {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return false;
    do {
        // Compares ids without resolving, so it answers for a closed card with no bindings, and
        // also for an entry whose control is gone.
        if (entry->getId() == id) return true;
        entry = entry->nextEntry();
    } while (entry != m_layers);
    return false;
}

bool XoCard::countMe(uint32_t group_id, bool marked_only) const {
    if (marked_only && !isMarked()) return false;
    return group_id == 0 || hasObjectId(group_id);
}

XoCard* XoCard::matchName(uint32_t type, XoNameRef name) {
    return type == kXoObjectTypeCard && hasName(name) ? this : nullptr;
}

XoCard* XoCard::matchId(uint32_t type, uint32_t id, bool also_alt_id) {
    if (type != kXoObjectTypeCard) return nullptr;
    // An alternate id of 0 means none: without the test, a search for id 0 would match a card that
    // has no alternate id.
    return id == m_id || (also_alt_id && m_alt_id != 0 && id == m_alt_id) ? this : nullptr;
}

void XoCard::changeObjectId(uint32_t old_id, uint32_t new_id) {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return;
    do {
        if (entry->getId() == old_id) {
            // Only the first entry with the old id is changed. The new id may name a group where
            // the old one did not, or the reverse, hence the null.
            noteLayerChange(nullptr);
            entry->setId(new_id);
            return;
        }
        entry = entry->nextEntry();
    } while (entry != m_layers);
}

void XoCard::refreshLayerIds() {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return;
    do {
        // Binding the entry to its own control again makes it take the control's present id.
        // copyControlsTo() needs this, as it binds the clones before they get their new ids.
        // Unbound entries keep the id they have.
        if (XoObject* control = entry->getControl(); control != nullptr) entry->setControl(control);
        entry = entry->nextEntry();
    } while (entry != m_layers);
}

void XoCard::clearFocusOf(XoObject* control) {
    if (XoObjectReference* entry = findObjectReference(control); entry != nullptr) clearFocusPointers(entry);
}

// Groups hand their own focused children down when they arrive; until then the focused entry's
// control is the answer.
XoObject* XoCard::getKeyFocusedControl() const {
    XoObject* control = m_key_focused != nullptr ? m_key_focused->getControl() : nullptr;
    // Steps down through nested groups until it reaches a control that is not a group, or a group
    // with no focused child: for a focused field in group B inside group A the answer is the
    // field, not A.
    for (XoGroup* group = XoGroup::From(control); group != nullptr && group->getKeyFocusedChild() != nullptr;
         group = XoGroup::From(control))
        control = group->getKeyFocusedChild();
    return control;
}

XoObject* XoCard::getMouseFocusedControl() const {
    return m_mouse_focused != nullptr ? m_mouse_focused->getControl() : nullptr;
}

void XoCard::relayerChild(XoObject* child, XoObject* before) {
    XoObjectReference* entry = findObjectReference(child);
    if (entry == nullptr || child == before) return;
    XoObjectReference* target = before != nullptr ? findObjectReference(before) : nullptr;
    // What lies directly above the child now; if that is the target already, nothing moves. With
    // A, B, C, putting A before B finds B above A and returns, while putting A on top compares B
    // with null and gives B, C, A.
    XoObjectReference* above = entry->nextEntry() == m_layers ? nullptr : entry->nextEntry();
    if (above == target) return;
    // The same entry is linked again instead of a new one, so focus pointers that name it stay
    // good.
    entry->removeFrom(m_layers);
    linkEntry(entry, target);
    XoRedrawControl(XoControl::From(child));
    child->layerChanged();
}

void XoCard::removeChild(XoObject* child) {
    XoObjectReference* entry = findObjectReference(child);
    if (entry == nullptr) return;
    // The area it leaves is redrawn while it still belongs to the card.
    XoRedrawControl(XoControl::From(child));
    dropEntry(entry);
    // Unlike removeControl(), this takes the control out of the stack's controls too, whether or
    // not the card is open.
    if (XoObject* stack = stackObject(); stack != nullptr) static_cast<XoStack*>(stack)->removeControl(child);
}

void XoCard::addChild(XoObject* child, XoObject* before) {
    XoObjectReference* entry = new (std::nothrow) XoObjectReference();
    if (entry == nullptr) return;
    entry->setCard(this);
    entry->setControl(child);
    child->setParent(this);
    if (XoObject* stack = stackObject(); stack != nullptr) static_cast<XoStack*>(stack)->appendControl(child);
    linkEntry(entry, before != nullptr ? findObjectReference(before) : nullptr);
    child->layerChanged();
}

// Deletion.

bool XoCard::isDeletable(bool check_cant_delete) {
    XoObject* stack = stackObject();
    // Refused are a card with no owner, a card whose script is running and any card of a stack
    // that is editing a group. The cant-delete flag counts only when the caller asks for it.
    if (getParent() == nullptr || m_script_depth != 0 ||
        (check_cant_delete && hasFlag(kXoCardFlagCantDelete)) ||
        (stack != nullptr && static_cast<XoStack*>(stack)->isEditingGroup())) {
        XoAutoRef<XoString> name;
        if (!getNameProperty(kXoObjectNameLongName, 0, name.out()))
            name.reset(XoValueRetainAs(kXoEmptyString));
        Xoexecerrors.addValue(kXoExecErrorObjectNotDeletable, 0, 0, name.get());
        return false;
    }
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return true;
    do {
        // A shared group has no say, since del() leaves it in the stack. Other controls are asked
        // with their own cant-delete check on, even if the caller waived the card's.
        XoObject* control = entry->resolve();
        if (control != nullptr && !(IsGroup(control) && control->hasFlag(kXoGroupFlagShared)) &&
            !control->isDeletable(true))
            return false;
        entry = entry->nextEntry();
    } while (entry != m_layers);
    return true;
}

bool XoCard::del(bool check_cant_delete) {
    if (!isDeletable(check_cant_delete)) return false;
    resolveLayers();
    if (hasState(kXoObjectStateSelected)) deselect();
    // The close and delete messages run scripts that may delete this card. The handle is tested
    // before each further send, and once it is invalid no member may be touched, so false is
    // returned straight away.
    XoObjectHandle self(this);
    sendCloseControls();
    if (self.isValid()) sendMessage(XoNAME("closeCard"), nullptr);
    if (self.isValid()) sendMessage(XoNAME("deleteCard"), nullptr);
    if (!self.isValid()) return false;
    // Read before takeOutCard() and kept for the loop below, which still needs the stack to give
    // up the controls or to take shared groups back.
    XoStack* stack = static_cast<XoStack*>(stackObject());
    setState(true, kXoCardStateBeingDeleted);
    if (stack != nullptr) stack->takeOutCard(this);
    setState(false, kXoCardStateBeingDeleted);
    while (m_layers != nullptr) {
        XoObjectReference* entry = m_layers;
        XoObject* control = entry->resolve();
        noteLayerChange(nullptr);
        entry->removeFrom(m_layers);
        delete entry;
        if (control == nullptr) continue;
        if (IsGroup(control) && control->hasFlag(kXoGroupFlagShared)) {
            // A shared group stays in the stack, shown still by the card that has it open.
            XoObject* parent = control->getParent();
            if (!(control->getOpenCount() != 0 && parent != nullptr && parent != this &&
                  parent->getTypeCode() == kXoObjectTypeCard))
                control->setParent(stack);
            continue;
        }
        control->removeReferences();
        if (stack != nullptr) stack->removeControl(control);
        control->scheduleDelete(false);
    }
    // The loop freed the entries without dropEntry(), so the focus pointers that may name them are
    // cleared here in one go.
    m_key_focused = m_old_key_focused = m_mouse_focused = nullptr;
    removeReferences();
    return XoObject::del(check_cant_delete);
}

// Cloning.

// The copies of the controls a card shows, for a card copied with them: every control but a
// shared group of the same stack is cloned (a shared group of another stack too), each new entry
// bound to its copy. False, with nothing kept, when a control cannot be copied.
bool XoCard::copyControlsTo(XoCard* copy, XoStack* stack, bool foreign) {
    std::vector<XoControl*> made;
    XoObjectReference* source = m_layers;
    // The copy constructor made the two lists in the same order, so walking them in step pairs
    // each entry with its copy. The copy's list may be shorter if memory ran out, hence both ends
    // are tested.
    XoObjectReference* target = copy->m_layers;
    bool copied = true;
    if (source != nullptr && target != nullptr) do {
            XoObject* shown = source->resolve();
            if (shown != nullptr && (foreign || !(IsGroup(shown) && shown->hasFlag(kXoGroupFlagShared)))) {
                XoControl* control = XoControl::From(shown);
                XoControl* clone =
                    control != nullptr ? control->clone(false, kXoControlPlaceKeep, false) : nullptr;
                if (clone == nullptr) {
                    copied = false;
                    break;
                }
                clone->setParent(copy);
                made.push_back(clone);
                target->setControl(clone);
                copy->noteLayerChange(nullptr);
            }
            source = source->nextEntry();
            target = target->nextEntry();
        } while (source != m_layers && target != copy->m_layers);
    if (!copied) {
        for (XoControl* clone : made)
            delete clone;
        return false;
    }
    for (XoControl* clone : made) {
        // The new ids are drawn after the last clone has been made, so a copy that fails uses up
        // none of them here and adds nothing to the stack's controls.
        clone->setIdValue(stack->newId());
        if (XoGroup* group = XoGroup::From(clone); group != nullptr) group->assignIds();
        stack->appendControl(clone);
    }
    copy->refreshLayerIds();
    return true;
}

XoCard* XoCard::clone(bool attach, bool with_controls, XoStack* stack) {
    resolveLayers();
    XoCard* copy = new (std::nothrow) XoCard(*this);
    if (copy == nullptr) return nullptr;
    XoStack* parent = stack != nullptr ? stack : XoStack::From(Xodefaultstack.get());
    copy->setParent(parent);
    if (with_controls && m_layers != nullptr) {
        bool foreign = stackObject() != Xodefaultstack.get();
        if (parent == nullptr || !copyControlsTo(copy, parent, foreign)) {
            delete copy;
            if (m_open_count == 0) releaseLayerHandles();
            return nullptr;
        }
    }
    if (attach && parent != nullptr) {
        // A new card shows the backgrounds of the stack's current card; a copied card shows what
        // its source showed.
        if (XoCard* current = parent->getCurrentCard(); current != nullptr && !with_controls) {
            ForEachControl(current->m_layers, [copy](XoObject* control) {
                // The copy may have the group already from its source's layers; a second entry
                // would show it twice.
                if (!IsBackgroundGroup(control) || copy->hasObjectId(control->getId())) return;
                if (XoObjectReference* entry = new (std::nothrow) XoObjectReference(); entry != nullptr) {
                    entry->setCard(copy);
                    entry->setId(control->getId());
                    entry->appendTo(copy->m_layers);
                    copy->noteLayerChange(nullptr);
                }
            });
            if (current->getOpenCount() == 0) current->releaseLayerHandles();
        }
        copy->setIdValue(parent->newId());
        if (with_controls) copyCardDataTo(copy, stackObject() != Xodefaultstack.get());
        // The new card joins after the current card and the stack goes to it (a closed stack
        // only makes it current); then it is told it is new.
        XoObjectHandle alive(copy);
        parent->insertCard(copy);
        // Joining the stack can run scripts that delete the new card, in which case null is
        // returned instead of a dangling pointer.
        if (!alive.isValid()) copy = nullptr;
    }
    if (m_open_count == 0) releaseLayerHandles();
    return copy;
}

XoCard* XoCard::CloneTemplate(bool attach, XoStack* stack) {
    if (XoObject* held = XoTemplateObjectGet(kXoTemplateCard); held != nullptr)
        return static_cast<XoCard*>(held)->clone(attach, false, stack);
    // With no template object held, a freshly constructed card serves as the source. clone() makes
    // a separate copy, so this local one can go at the return.
    XoCard fresh;
    return fresh.clone(attach, false, stack);
}

// Forwarded notifications.

void XoCard::textLayoutChanged() {
    ForEachControl(m_layers, [](XoObject* control) { control->textLayoutChanged(); });
}

void XoCard::layerToolChanged(uint32_t tool) {
    ForEachControl(m_layers, [tool](XoObject* control) { control->layerToolChanged(tool); });
}

void XoCard::layerScrollChanged() {
    ForEachControl(m_layers, [](XoObject* control) { control->layerScrollChanged(); });
}

void XoCard::layerAttach() {
    ForEachControl(m_layers, [](XoObject* control) { control->layerAttach(); });
}

void XoCard::layerDetach() {
    ForEachControl(m_layers, [](XoObject* control) { control->layerDetach(); });
}

bool XoCard::getShape(XoObjectShape& r_shape) {
    r_shape = XoObjectShape{1, m_rect, {0, 0}, nullptr, 1.0};
    return true;
}

void XoCard::releaseShape(XoObjectShape&) {}

// Messages.

const std::vector<XoObjectHandle>* XoCard::layerGroups() {
    // The groups of the card, bottom first, kept until noteLayerChange() drops them. Call it only
    // with layers present, as the loop reads the first entry untested. Groups without background
    // behavior are listed as well; passToBackgroundGroups() tests that flag at the time of each
    // message.
    if (m_layer_groups_valid) return &m_layer_groups;
    std::vector<XoObjectHandle> groups;
    bool resolved = true;
    XoObjectReference* entry = m_layers;
    try {
        do {
            XoObject* control = entry->resolve();
            // One entry that does not resolve makes the answer null and leaves nothing kept,
            // because it might name a group, which the list would then miss until the next layer
            // change.
            resolved = resolved && control != nullptr;
            if (IsGroup(control)) groups.emplace_back(control);
            entry = entry->nextEntry();
        } while (entry != m_layers);
    } catch (const std::bad_alloc&) {
        resolved = false;
    }
    if (m_open_count == 0) releaseLayerHandles();
    if (!resolved) return nullptr;
    m_layer_groups = std::move(groups);
    m_layer_groups_valid = true;
    return &m_layer_groups;
}

void XoCard::noteLayerChange(const XoObject* control) {
    // Null means the control is not known and may be a group. A button coming or going leaves the
    // list valid.
    if (control == nullptr || IsGroup(control)) {
        m_layer_groups_valid = false;
        m_layer_groups.clear();
    }
}

uint32_t XoCard::passToBackgroundGroups(uint32_t kind, XoNameRef message, XoParameter* parameters,
                                        XoObject* passed_from, uint32_t status) {
    XoObjectHandle self(this);
    // The background groups, from the top layer down; once one passes, the card passes.
    bool passed = false;
    // True means go on to the next group down. The group the message came from has had it already,
    // so it is skipped. The status is replaced only by an answer that stops the walk.
    auto ask = [&](XoObject* group) {
        if (group == nullptr || group == passed_from || !IsBackgroundGroup(group)) return true;
        uint32_t answer = group->handleMessage(kind, message, parameters, nullptr);
        if (answer == kXoMessageStatusPassed) passed = true;
        if (IsPassOrNotHandled(answer)) return true;
        status = answer;
        return false;
    };
    // A copy of the groups, as a handler may change the layers; once it does, the walk goes on
    // over the layers as they are from the group that was asked last.
    const std::vector<XoObjectHandle>* known = layerGroups();
    XoObjectReference* entry = nullptr;
    bool walk = known == nullptr;
    if (known != nullptr && !known->empty()) {
        std::vector<XoObjectHandle> groups;
        try {
            groups = *known;
        } catch (const std::bad_alloc&) {
            walk = true;
        }
        // Counts down from the top: with three groups, i is 2, 1, 0 in the body. The loop also
        // ends as soon as walk is set.
        for (size_t i = groups.size(); !walk && i-- > 0;) {
            XoObject* group = groups[i].get();
            bool go_on = ask(group);
            if (!self.isValid() || m_layers == nullptr) return passed ? kXoMessageStatusPassed : status;
            if (!go_on) break;
            // An invalid list means the handler changed the group layers. With G1, B, G2 and G2
            // just asked, its entry is found again and the walk below goes on with B, which is no
            // group and is passed over, then G1. If G2 is gone or now at the bottom, the asking
            // ends.
            if (!m_layer_groups_valid && group != nullptr) {
                entry = findObjectReference(group);
                if (entry == nullptr || entry == m_layers) break;
                entry = entry->previousEntry();
                walk = true;
            }
        }
        if (!walk) entry = nullptr;
    }
    if (walk) {
        // The entry before the bottom one is the top. This start is for a list that could not be
        // built or copied, when no group has been asked yet.
        if (entry == nullptr) entry = m_layers->previousEntry();
        for (;;) {
            if (!ask(entry->resolve())) break;
            if (!self.isValid() || m_layers == nullptr || entry == m_layers) break;
            entry = entry->previousEntry();
        }
        if (self.isValid() && m_open_count == 0) releaseLayerHandles();
    }
    if (passed) status = kXoMessageStatusPassed;
    return status;
}

uint32_t XoCard::handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                               XoObject* passed_from) {
    XoObjectHandle self(this);
    // The message goes to the card itself, then the background groups, then the parent, moving on
    // only while the answer is pass or not handled. A null passed_from keeps it to the card. The
    // handle is tested at each step, as the handler before may have deleted the card.
    uint32_t status = handleInSelf(kind, message, parameters);
    if (passed_from != nullptr && self.isValid() && IsPassOrNotHandled(status) && m_layers != nullptr)
        status = passToBackgroundGroups(kind, message, parameters, passed_from, status);
    if (passed_from != nullptr && self.isValid() && IsPassOrNotHandled(status)) {
        XoObject* parent = getParent();
        if (parent != nullptr) {
            uint32_t upper = parent->handleMessage(kind, message, parameters, this);
            // A pass must not be lost when nothing above handles the message: passed here and not
            // handled above gives passed. In the other cases the upper answer counts.
            status = status == kXoMessageStatusPassed && upper == kXoMessageStatusNotHandled ? status : upper;
        }
    }
    // The object is set only if none is yet, so an error raised further along the path keeps the
    // object that was named first.
    if (status == kXoMessageStatusError && !Xoerrorobject.isValid() && self.isValid())
        Xoerrorobject.assign(this);
    return status;
}

// Open and close messages of groups.

namespace {

// "preOpenControl" or "openControl" to the group when its script or a behavior handles it.
bool SendOpenControl(XoObject* group, bool pre_open) {
    uint32_t status = pre_open
                          ? group->sendIfScriptHandles(kXoScriptFlagPreOpenControl, XoNAME("preOpenControl"))
                          : group->sendIfScriptHandles(kXoScriptFlagOpenControl, XoNAME("openControl"));
    return status != kXoMessageStatusError;
}

bool SendCloseControl(XoObject* group) {
    return group->sendIfScriptHandles(kXoScriptFlagCloseControl, XoNAME("closeControl")) !=
           kXoMessageStatusError;
}

// The groups nested in the group, in child order, each before its own nested groups (parents
// first) or after them (innermost first).
void CollectNestedGroups(XoObject* group, bool parents_first, std::vector<XoObjectHandle>& r_groups) {
    XoGroup* owner = XoGroup::From(group);
    XoControl* first = owner != nullptr ? owner->getFirstChild() : nullptr;
    for (XoControl* child = first; child != nullptr;) {
        if (IsGroup(child)) {
            if (parents_first) r_groups.emplace_back(child);
            CollectNestedGroups(child, parents_first, r_groups);
            if (!parents_first) r_groups.emplace_back(child);
        }
        child = XoGroup::Next(child);
        // The children form a ring, so coming back to the first ends the loop. An empty group
        // gives null and does not enter it.
        if (child == first) break;
    }
}

// The open message to the group, then to its nested groups (parents first); the close message to
// its nested groups (innermost first), then to the group. The nested groups are listed before
// anything is sent, and one that a handler deleted is passed over.
bool SendToGroupAndNested(XoObject* group, bool opening, bool pre_open) {
    std::vector<XoObjectHandle> groups;
    try {
        // With G holding A and C, and A holding B, opening lists G, A, B, C and closing lists B,
        // A, C, G.
        if (opening) groups.emplace_back(group);
        CollectNestedGroups(group, opening, groups);
        if (!opening) groups.emplace_back(group);
    } catch (const std::bad_alloc&) {
        // No message has been sent at this point, so running out of memory does not leave the
        // groups half told.
        return false;
    }
    for (XoObjectHandle& held : groups) {
        XoObject* target = held.get();
        if (target == nullptr) continue;
        if (!(opening ? SendOpenControl(target, pre_open) : SendCloseControl(target))) return false;
    }
    return true;
}

// Calls send with the control of each layer entry that resolves, bottom first. False at the
// first send that fails, or when a handler took the card or its layers away.
template <typename Send> bool SendToLayers(XoCard* card, const XoCardSendGuard* guard, Send send) {
    // Having no layers at the start is success, unlike losing them during the walk.
    if (card->getLayers() == nullptr) return true;
    XoObjectHandle self(card);
    XoObjectReference* entry = card->getLayers();
    for (;;) {
        XoObject* control = entry->resolve();
        if (control != nullptr && !send(control)) return false;
        if (!self.isValid() || card->getLayers() == nullptr) return false;
        // The caller's own condition is asked after each entry, whether or not a message went out
        // for it.
        if (guard != nullptr && !guard->holds(guard->data)) return false;
        if (entry->nextEntry() == card->getLayers()) return true;
        entry = entry->nextEntry();
    }
}

} // namespace

bool XoCard::sendOpenBackgrounds(bool pre_open, XoCard* other, const XoCardSendGuard* guard) {
    return SendToLayers(this, guard, [&](XoObject* group) {
        // A group that the other card shows too stays in place across the change of cards, so it
        // gets no open message; sendCloseBackgrounds() skips it likewise. With no other card, no
        // group is skipped for this reason.
        if (!IsBackgroundGroup(group) || (other != nullptr && other->hasObjectId(group->getId())))
            return true;
        // The card hears first, with the group's id, then the group and its nested groups. Closing
        // runs the other way round, and in both an error in the first part keeps the second from
        // being sent.
        return sendMessageWithInteger(XoNAME(pre_open ? "preOpenBackground" : "openBackground"),
                                      int32_t(group->getId())) != kXoMessageStatusError &&
               SendToGroupAndNested(group, true, pre_open);
    });
}

bool XoCard::sendCloseBackgrounds(XoCard* other, const XoCardSendGuard* guard) {
    return SendToLayers(this, guard, [&](XoObject* group) {
        if (!IsBackgroundGroup(group) || (other != nullptr && other->hasObjectId(group->getId())))
            return true;
        return SendToGroupAndNested(group, false, false) &&
               sendMessageWithInteger(XoNAME("closeBackground"), int32_t(group->getId())) !=
                   kXoMessageStatusError;
    });
}

bool XoCard::sendOpenControls(bool pre_open, const XoCardSendGuard* guard) {
    return SendToLayers(this, guard, [&](XoObject* group) {
        // Background groups answer true unsent here because sendOpenBackgrounds() covers them, so
        // one opening does not give a group the same message twice.
        return !IsGroup(group) || IsBackgroundGroup(group) || SendToGroupAndNested(group, true, pre_open);
    });
}

bool XoCard::sendCloseControls(const XoCardSendGuard* guard) {
    // In layer order too: each group's nested groups innermost first, then the group.
    return SendToLayers(this, guard, [](XoObject* group) {
        return !IsGroup(group) || IsBackgroundGroup(group) || SendToGroupAndNested(group, false, false);
    });
}
