// The objects along an object's message path.
#include "objects/message_path_list.h"

#include "objects/dispatch.h"
#include "objects/object.h"
#include "objects/parent_script.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <new>

// Builds the flat list of objects a message could reach, so callers can walk it without sending
// anything. Build chains addScripts and addWithBehaviors, and both end in add, which parses each
// script and appends its object once. False means memory ran out; it travels up through every step
// to Build.
bool XoMessagePathList::contains(const XoObject* object) const {
    for (const Node& node : m_nodes)
        if (node.object.get() == object) return true;
    return false;
}

bool XoMessagePathList::add(XoObject* object) {
    // Null and duplicates answer true because false is kept for a failed append.
    if (object == nullptr || contains(object)) return true;
    // A script that does not parse lists nothing; the path goes on.
    Xoerrorlock++;
    object->parseScript(false, false);
    Xoerrorlock--;
    try {
        m_nodes.push_back(Node{XoObjectHandle(object), 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool XoMessagePathList::addWithBehaviors(XoObject* object) {
    if (!add(object)) return false;
    for (XoParentScriptUse* use = object->getBehaviorUse(); use != nullptr;) {
        XoObject* behavior = use->getParentObject();
        // A chain that reaches an object already listed ends there, so that it always ends.
        if (behavior == nullptr || contains(behavior)) break;
        if (!add(behavior)) return false;
        use = behavior->getBehaviorUse();
    }
    // An object without a behavior also ends here, with just itself added.
    return true;
}

bool XoMessagePathList::addScripts(XoScriptListNode* list) {
    if (list == nullptr) return true;
    XoScriptListNode* node = list;
    // The list is a ring, so the walk ends on returning to the head; testing at the bottom lets a
    // single node be visited.
    do {
        if (!node->isRemoved() && !addWithBehaviors(node->getObject())) return false;
        node = node->nextNode();
    } while (node != list);
    return true;
}

bool XoMessagePathList::Build(XoObject* object, XoMessagePathList& r_list) {
    r_list.m_nodes.clear();
    bool built = r_list.addScripts(Xofrontscripts);
    for (XoObject* step = object; built && step != nullptr; step = step->getParent())
        built = r_list.addWithBehaviors(step);
    built = built && r_list.addScripts(Xobackscripts);
    for (uint32_t i = 0; built && i < XoUsingCount(); i++) {
        XoObject* library = XoUsingAt(i);
        if (library != object) built = r_list.addWithBehaviors(library);
    }
    // A partial path is dropped, so callers never see one.
    if (!built) r_list.m_nodes.clear();
    return built;
}
