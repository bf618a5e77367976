// Finding stacks of a family (by name, number and alternate id) and the cards, controls and
// clips of a stack, its family and all stacks, by id and by name. The search order of a plain
// reference: the stack's id cache, its control ring, its family, every main stack's family. The
// id cache is only a shortcut: whatever it answers, the walk would answer too. Also the clip
// rings' membership and the mapping of points between stacks.
#include "stacks/stack.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/object_geometry.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/undo_list.h"
#include "stacks/card.h"
#include "stacks/group.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

namespace {

// A name that reads as a number: its value rounded to a 16-bit integer (0 for negatives).
bool NameAsNumber(XoNameRef name, uint32_t& r_number) {
    int16_t number = 0;
    if (!XoStringToShortRounded(XoNameGetString(name), number)) return false;
    r_number = number < 0 ? 0 : uint32_t(number);
    return true;
}

// The type test of a control lookup: its own type, or any control (49) for a group or control.
bool IsOfType(const XoObject* object, uint32_t type) {
    uint32_t code = object->getTypeCode();
    return type == kXoObjectTypeAnyControl ? code >= kXoObjectTypeGroup : code == type;
}

// A top-level control's own find-by-id, without the alternate id: a group answers for itself
// and looks among its children only for images.
XoObject* FindOwnById(XoObject* control, uint32_t type, uint32_t id) {
    if (XoControl* real = XoControl::From(control); real != nullptr) return real->findById(type, id, false);
    return control->getId() == id && IsOfType(control, type) ? control : nullptr;
}

// The control, or for a group the group and its children, nested groups included.
XoObject* FindDeepById(XoObject* control, uint32_t type, uint32_t id) {
    if (control->getId() == id && IsOfType(control, type)) return control;
    XoGroup* group = XoGroup::From(control);
    return group != nullptr ? group->findDeep(type, id) : nullptr;
}

XoObject* FindByName(XoObject* control, uint32_t type, XoNameRef name) {
    if (XoControl* real = XoControl::From(control); real != nullptr) return real->findByName(type, name);
    return IsOfType(control, type) && control->hasName(name) ? control : nullptr;
}

bool IsClipType(uint32_t type) {
    return type == kXoObjectTypeAudioClip || type == kXoObjectTypeVideoClip;
}

// The first answer of the search over the ring's members in order.
template <typename Member, typename Search>
auto FirstInRing(Member* ring, const Search& search) -> decltype(search(ring)) {
    if (Member* member = ring) do {
            if (auto* found = search(member)) return found;
            member = static_cast<Member*>(member->next());
        } while (member != ring);
    return nullptr;
}

// The main stack of the family, then its substacks in ring order.
template <typename Search> XoObject* FirstInFamily(XoStack* stack, const Search& search) {
    XoStack* main = stack->getMainStack();
    if (XoObject* found = search(main)) return found;
    return FirstInRing(main->getSubstacks(), search);
}

// Every main stack's family, from the home stack on.
template <typename Search> XoObject* FirstInAllFamilies(const Search& search) {
    if (Xodispatcher == nullptr) return nullptr;
    return FirstInRing(Xodispatcher->getMainStacks(),
                       [&](XoStack* main) { return FirstInFamily(main, search); });
}

// The first steps of the id and name searches in one stack.
XoObject* FindInStackById(XoStack* stack, uint32_t type, uint32_t id) {
    return IsClipType(type) ? stack->findClipById(type, id) : stack->findControlById(type, id, false);
}

XoObject* FindInStackByName(XoStack* stack, uint32_t type, XoNameRef name) {
    return IsClipType(type) ? stack->findClipByName(type, name) : stack->findControlByName(type, name);
}

} // namespace

// Stacks of the family.

XoStack* XoStack::findSubstackByName(XoNameRef name) {
    if (matchesName(kXoObjectTypeStack, name) != nullptr) return this;
    uint32_t number = 0;
    bool numeric = NameAsNumber(name, number);
    if (!numeric && !isMainStack()) {
        XoStack* main = From(getParent());
        if (main != nullptr && main != this) return main->findSubstackByName(name);
    }
    uint32_t index = 0;
    return FirstInRing(m_substacks, [&](XoStack* substack) -> XoStack* {
        index++;
        return (numeric ? index == number : substack->matchesName(kXoObjectTypeStack, name) != nullptr)
                   ? substack
                   : nullptr;
    });
}

XoStack* XoStack::findStackByName(XoNameRef name) {
    if (XoStack* found = findSubstackByName(name)) return found;
    return Xodispatcher != nullptr ? Xodispatcher->findStackByName(name) : nullptr;
}

XoStack* XoStack::findStackByString(XoStringRef text) {
    XoAutoRef<XoName> name;
    if (!XoNameCreate(text, name.out())) return nullptr;
    return findStackByName(name.get());
}

XoStack* XoStack::findStackInStackFiles(XoNameRef name) {
    XoAutoRef<XoString> path;
    if (Xodispatcher == nullptr || !getStackFileFor(XoNameGetString(name), path.out()) ||
        XoStringIsEmpty(path.get()))
        return nullptr;
    XoStack* loaded = nullptr;
    if (Xodispatcher->loadStackFile(path.get(), loaded) != 0 || loaded == nullptr) return nullptr;
    XoStack* found = loaded->findSubstackByName(name);
    return found != nullptr ? found : loaded;
}

XoStack* XoStack::findSubstackByAltId(uint32_t id) {
    if (id == 0) return nullptr;
    if (m_alt_id == id) return this;
    XoStack* main = getMainStack();
    if (main->m_alt_id == id) return main;
    return FirstInRing(main->m_substacks,
                       [id](XoStack* substack) { return substack->m_alt_id == id ? substack : nullptr; });
}

XoStack* XoStack::findStackByAltId(uint32_t id) {
    if (id == 0) return nullptr;
    if (XoStack* found = findSubstackByAltId(id)) return found;
    if (Xodispatcher == nullptr) return nullptr;
    return FirstInRing(Xodispatcher->getMainStacks(),
                       [id](XoStack* main) { return main->findSubstackByAltId(id); });
}

// Cards, controls and clips of this stack.

XoCard* XoStack::findCardById(uint32_t id) const {
    if (XoObject* cached = findCachedObject(id);
        cached != nullptr && cached->getTypeCode() == kXoObjectTypeCard)
        return static_cast<XoCard*>(cached);
    XoCard* card = findCardByIdInRing(id);
    if (card != nullptr) cacheObject(card);
    return card;
}

XoCard* XoStack::findCardByIdInRing(uint32_t id) const {
    return FirstInRing(m_cards, [id](XoCard* card) { return card->getId() == id ? card : nullptr; });
}

XoObject* XoStack::findControlById(uint32_t type, uint32_t id, bool recurse) const {
    if (m_controls == nullptr) return nullptr;
    // A cached control or group counts when it has the type asked, or any control is asked.
    if (XoObject* cached = findCachedObject(id); cached != nullptr) {
        uint32_t code = cached->getTypeCode();
        if (code > kXoObjectTypeCard && (code == type || type == kXoObjectTypeAnyControl)) return cached;
    }
    XoObject* found = FirstInRing(m_controls, [&](XoObject* control) {
        return recurse ? FindDeepById(control, type, id) : FindOwnById(control, type, id);
    });
    if (found != nullptr) cacheObject(found);
    return found;
}

XoObject* XoStack::findControlByName(uint32_t type, XoNameRef name) const {
    return FirstInRing(m_controls, [&](XoObject* control) { return FindByName(control, type, name); });
}

XoObject* XoStack::findClipById(uint32_t type, uint32_t id) const {
    XoObject* ring = type == kXoObjectTypeAudioClip ? m_audio_clips : m_video_clips;
    return FirstInRing(ring, [id](XoObject* clip) { return clip->getId() == id ? clip : nullptr; });
}

XoObject* XoStack::findClipByName(uint32_t type, XoNameRef name) const {
    XoObject* ring = type == kXoObjectTypeAudioClip ? m_audio_clips : m_video_clips;
    uint32_t number = 0;
    bool numeric = NameAsNumber(name, number);
    uint32_t index = 0;
    return FirstInRing(ring, [&](XoObject* clip) -> XoObject* {
        index++;
        if (numeric) return index == number ? clip : nullptr;
        return clip->getTypeCode() == type && clip->hasName(name) ? clip : nullptr;
    });
}

// Objects of the family and of all stacks.

XoObject* XoStack::findObjectById(uint32_t type, uint32_t id) {
    if (id == 0) return nullptr;
    if (XoObject* found = FindInStackById(this, type, id)) return found;
    if (XoObject* found = findObjectByIdInFamily(type, id)) return found;
    return FirstInAllFamilies([&](XoStack* member) { return FindInStackById(member, type, id); });
}

XoObject* XoStack::findObjectByIdInFamily(uint32_t type, uint32_t id) {
    if (id == 0) return nullptr;
    return FirstInFamily(this, [&](XoStack* member) { return FindInStackById(member, type, id); });
}

XoObject* XoStack::findObjectByName(uint32_t type, XoNameRef name) {
    if (name == nullptr) return nullptr;
    if (int32_t id = 0; XoStringToInt32Strict(XoNameGetString(name), id))
        if (XoObject* found = findObjectById(type, uint32_t(id))) return found;
    if (XoObject* found = FindInStackByName(this, type, name)) return found;
    if (XoObject* found = findObjectByNameInFamily(type, name)) return found;
    return FirstInAllFamilies([&](XoStack* member) { return FindInStackByName(member, type, name); });
}

XoObject* XoStack::findObjectByNameInFamily(uint32_t type, XoNameRef name) {
    if (name == nullptr) return nullptr;
    return FirstInFamily(this, [&](XoStack* member) { return FindInStackByName(member, type, name); });
}

XoObject* XoStackFindObjectInAllStacksById(uint32_t type, uint32_t id) {
    if (id == 0) return nullptr;
    return FirstInAllFamilies([&](XoStack* member) { return FindInStackById(member, type, id); });
}

XoObject* XoStackFindObjectInAllStacksByName(uint32_t type, XoNameRef name) {
    if (name == nullptr) return nullptr;
    if (int32_t id = 0; XoStringToInt32Strict(XoNameGetString(name), id))
        if (XoObject* found = XoStackFindObjectInAllStacksById(type, uint32_t(id))) return found;
    return FirstInAllFamilies([&](XoStack* member) { return FindInStackByName(member, type, name); });
}

// Ids once the counter is at the largest id.

namespace {

// The ids of the object and, for a group, of its controls at any depth.
void CollectIds(XoObject* object, std::vector<uint32_t>& x_ids) {
    x_ids.push_back(object->getId());
    XoGroup* group = XoGroup::From(object);
    if (group == nullptr) return;
    if (XoControl* first = group->getFirstChild(); first != nullptr) {
        XoControl* child = first;
        do {
            CollectIds(child, x_ids);
            child = XoGroup::Next(child);
        } while (child != first);
    }
}

void CollectRingIds(XoObject* ring, std::vector<uint32_t>& x_ids) {
    if (XoObject* object = ring) do {
            CollectIds(object, x_ids);
            object = static_cast<XoObject*>(object->next());
        } while (object != ring);
}

} // namespace

uint32_t XoStack::freeId(std::span<XoObject* const> pending) {
    // Every id in use: the cards and controls (also those put aside while a group is edited),
    // the clips, the deleted controls that undo would bring back, and the pending objects.
    std::vector<uint32_t> used;
    for (XoObject* object : pending)
        CollectIds(object, used);
    for (XoObject* ring : {static_cast<XoObject*>(m_cards), static_cast<XoObject*>(m_saved_cards), m_controls,
                           m_saved_controls, m_audio_clips, m_video_clips})
        CollectRingIds(ring, used);
    if (Xoundolist != nullptr)
        for (XoObject* deleted : Xoundolist->getDeletedObjects())
            if (XoControl* control = XoControl::From(deleted);
                control != nullptr && control->getOwningStack() == this)
                CollectIds(deleted, used);
    std::sort(used.begin(), used.end());
    // Once around the ids above the first counter, from the one after the last handed out.
    uint32_t candidate = m_last_free_id;
    for (uint32_t tries = UINT32_MAX - kXoStackFirstId; tries != 0; --tries) {
        candidate = candidate == UINT32_MAX ? kXoStackFirstId + 1 : candidate + 1;
        if (!std::binary_search(used.begin(), used.end(), candidate)) {
            m_last_free_id = candidate;
            return candidate;
        }
    }
    return 0;
}

// Clips.

uint32_t XoStack::appendClip(XoObject*& x_ring, XoObject* clip, XoNameRef message) {
    clip->unlink();
    clip->appendTo(x_ring);
    clip->setIdValue(newId());
    clip->setParent(this);
    return clip->sendMessage(message, nullptr);
}

void XoStack::removeClip(XoObject*& x_ring, XoObject* clip, XoNameRef message) {
    clip->sendMessage(message, nullptr);
    if (XoDLList::RingContains(x_ring, clip)) clip->removeFrom(x_ring);
}

uint32_t XoStack::appendAudioClip(XoObject* clip) {
    return appendClip(m_audio_clips, clip, XoNAME("newAudioclip"));
}

void XoStack::removeAudioClip(XoObject* clip) {
    removeClip(m_audio_clips, clip, XoNAME("deleteAudioclip"));
}

uint32_t XoStack::appendVideoClip(XoObject* clip) {
    return appendClip(m_video_clips, clip, XoNAME("newVideoclip"));
}

void XoStack::removeVideoClip(XoObject* clip) {
    removeClip(m_video_clips, clip, XoNAME("deleteVideoclip"));
}

// Points: this stack's coordinates to the screen's, then into the other stack's (16-bit).

void XoStack::mapPointToStack(const XoStack* other, XoPoint& x_point) const {
    XoRectangle point = XoStackRectToGlobal(m_rect, XoRectangle{x_point.x, x_point.y, 0, 0});
    x_point.x = int16_t(point.x - other->m_rect.x);
    x_point.y = int16_t(point.y - other->m_rect.y);
}
