// The objects along an object's message path, in path order and each once: the front scripts,
// the object and each owner up to the root, the back scripts, then the library stacks in use;
// every object followed by its behavior chain. Scripts are parsed as objects are added. The
// development properties that list handlers over the whole path walk it.
#pragma once

#include "objects/message_path.h"
#include "objects/object_handle.h"

#include <cstdint>
#include <vector>

class XoObject;

class XoMessagePathList {
  public:
    struct Node {
        XoObjectHandle object;
        uint8_t excluded;
    };

    // Appends the object once (its script parsed when needed).
    bool add(XoObject* object);
    // The object, then its behavior chain up to a missing behavior.
    bool addWithBehaviors(XoObject* object);
    // Each entry of a front- or back-script list not flagged as removed, with its behaviors.
    bool addScripts(XoScriptListNode* list);
    // The whole path of the object; on failure the list is empty.
    static bool Build(XoObject* object, XoMessagePathList& r_list);

    const std::vector<Node>& getNodes() const { return m_nodes; }

  private:
    bool contains(const XoObject* object) const;
    std::vector<Node> m_nodes;
};
