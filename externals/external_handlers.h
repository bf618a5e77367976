// The externals of a stack: the list of external libraries loaded for it and the handlers they
// define. The plug-in interface itself (the libraries' description and initialisation entry
// points and the table of engine callbacks given to them) is not built, so a list loads no
// library: it stays empty and answers every message "not handled".
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoObject;
class XoParameter;

class XoExternalHandlerList {
  public:
    XoExternalHandlerList() = default;
    XoExternalHandlerList(const XoExternalHandlerList&) = delete;
    XoExternalHandlerList& operator=(const XoExternalHandlerList&) = delete;
    // Unloads the libraries of the list.
    ~XoExternalHandlerList();

    // Loads the external library of the file (an absolute path) and merges the names of its
    // handlers into the list; false when nothing was loaded.
    bool load(XoStringRef file);
    // The stack's message to the handler of that name: 10 (not handled) when none has it.
    uint32_t handle(XoObject* stack, XoNameRef message, XoParameter* parameters);
    bool isEmpty() const { return m_count == 0; }

  private:
    uint32_t m_count = 0;
};
