// The externals of one owner (a stack, or the engine's root dispatcher): the external libraries
// loaded for it and the handlers they define, kept sorted by the caseless key of their names so
// that a message finds its handler whatever its case. The first external that provides a name
// keeps it.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <vector>

class XoExternal;
class XoObject;
class XoParameter;

class XoExternalHandlerList {
  public:
    XoExternalHandlerList() = default;
    XoExternalHandlerList(const XoExternalHandlerList&) = delete;
    XoExternalHandlerList& operator=(const XoExternalHandlerList&) = delete;
    // Drops a reference to each external (finalising those nobody else holds) and the names.
    ~XoExternalHandlerList();

    // Loads the library (see XoExternalLoad) and merges its handlers' names into the list;
    // false, with the list unchanged, when it cannot be loaded.
    bool load(XoStringRef name);
    // The handler of that name run for a message of the kind (1 command, 2 function); 10 (not
    // handled) when the list has none.
    uint32_t handle(XoObject* object, uint32_t kind, XoNameRef message, XoParameter* parameters);
    bool hasHandler(XoNameRef name, uint32_t kind);
    // The names of the handlers of the kind in the list's order, one per line.
    bool listHandlers(uint32_t kind, XoStringRef& r_list);
    // The names of the externals in load order, one per line.
    bool listExternals(XoStringRef& r_list);
    bool isEmpty() const { return m_entries.empty(); }

  private:
    struct Entry {
        XoNameRef name;
        uint16_t external;
        uint16_t index;
    };
    // The position of the name, or where it would go; r_found when it is there.
    size_t search(XoNameRef name, bool& r_found) const;
    static bool AddHandler(void* context, uint32_t kind, const char* name, uint32_t index);

    std::vector<XoExternal*> m_externals;
    std::vector<Entry> m_entries;
    // While loading: the entries added for the external being loaded (to undo on failure).
    std::vector<XoNameRef> m_added;
    bool m_add_failed = false;
};

// The externals of the root dispatcher, asked after the back scripts: load one library into
// it (the list is made on demand and dropped again while it holds no handlers), offer it a
// message, and drop it (at shutdown, before the externals are unloaded).
bool XoDispatchLoadExternal(XoStringRef name);
uint32_t XoDispatchHandleExternal(XoObject* object, uint32_t kind, XoNameRef message,
                                  XoParameter* parameters);
void XoDispatchReleaseExternals();

// The idle functions version-0 externals installed on the stack: called (when the stack is open
// and being browsed) as its "idle" message arrives; true when it has any, the stack then asking
// for its next idle after the idle rate. Dropped at unloading.
bool XoExternalsRunIdleCallbacks(XoObject* stack);
void XoExternalsDropIdleCallbacks();
