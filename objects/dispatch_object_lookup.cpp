// The dispatcher's search for objects of the main stacks by type and id or name: each main
// stack's family in turn (the main stack, then its substacks), each stack's top-level controls,
// first hit. Images named by a URL come from the image cache, which holds the images made from
// fetched URLs: without an image class none is made, so a URL finds no image.
#include "foundation/text/number_format.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "stacks/stack.h"

namespace {

bool IsOfType(const XoObject* object, uint32_t type) {
    uint32_t code = object->getTypeCode();
    return type == kXoObjectTypeAnyControl ? code >= kXoObjectTypeGroup : code == type;
}

bool IsClipType(uint32_t type) {
    return type == kXoObjectTypeAudioClip || type == kXoObjectTypeVideoClip;
}

// The first object the search answers in a main stack's family.
template <typename Search> XoObject* FindInFamily(XoStack* main_stack, const Search& search) {
    if (XoObject* found = search(main_stack)) return found;
    XoStack* substacks = main_stack->getSubstacks();
    if (XoStack* substack = substacks) do {
            if (XoObject* found = search(substack)) return found;
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != substacks);
    return nullptr;
}

// Audio and video clips come with the media classes; a stack holds none yet.
XoObject* FindInStackById(XoStack* stack, uint32_t type, uint32_t id) {
    if (IsClipType(type)) return nullptr;
    return stack->findControlById(type, id, false);
}

XoObject* FindInStackByName(XoStack* stack, uint32_t type, XoNameRef name) {
    if (IsClipType(type)) return nullptr;
    XoObject* controls = stack->getControls();
    if (XoObject* control = controls) do {
            if (IsOfType(control, type) && control->hasName(name)) return control;
            control = static_cast<XoObject*>(control->next());
        } while (control != controls);
    return nullptr;
}

} // namespace

XoObject* XoDispatch::findObjectById(uint32_t type, uint32_t id) {
    if (id == 0 || m_main_stacks == nullptr) return nullptr;
    XoStack* stack = m_main_stacks;
    do {
        if (XoObject* found = FindInFamily(
                stack, [type, id](XoStack* member) { return FindInStackById(member, type, id); }))
            return found;
        stack = static_cast<XoStack*>(stack->next());
    } while (stack != m_main_stacks);
    return nullptr;
}

XoObject* XoDispatch::findObjectByName(uint32_t type, XoNameRef name) {
    if (name == nullptr || m_main_stacks == nullptr) return nullptr;
    int32_t id = 0;
    bool numeric = XoStringToInt32Strict(XoNameGetString(name), id) && id > 0;
    XoStack* stack = m_main_stacks;
    do {
        if (XoObject* found = FindInFamily(stack, [&](XoStack* member) -> XoObject* {
                if (numeric)
                    if (XoObject* by_id = FindInStackById(member, type, static_cast<uint32_t>(id)))
                        return by_id;
                return FindInStackByName(member, type, name);
            }))
            return found;
        stack = static_cast<XoStack*>(stack->next());
    } while (stack != m_main_stacks);
    return nullptr;
}
