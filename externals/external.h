// A loaded external library and the process-wide list of them. An external is found by its
// library's entry points ("XoExternalDescribe": version 1, "getXtable": version 0), prepared
// once, initialised on its first reference and finalised when its last reference goes; it
// stays in the list, with its library loaded, until XoExternalsUnloadAll.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoObject;
class XoParameter;

class XoExternal {
  public:
    // Answers false to stop the listing.
    using ListCallback = bool (*)(void* context, uint32_t kind, const char* name, uint32_t index);

    // Takes over the library value.
    explicit XoExternal(XoCustomValueRef library);
    XoExternal(const XoExternal&) = delete;
    XoExternal& operator=(const XoExternal&) = delete;
    // Releases the library, which unloads it.
    virtual ~XoExternal();

    virtual const char* getName() = 0;
    // 1 for a command, 2 for a function.
    virtual uint32_t getHandlerKind(uint32_t index) = 0;
    // Calls back for each handler in table order; false when the callback stopped it.
    virtual bool listHandlers(ListCallback callback, void* context) = 0;
    // Runs one handler: an execution status (1 normal, 0 error, 8 passed, 10 not handled when
    // the handler is not of the kind).
    virtual uint32_t callHandler(XoObject* object, uint32_t kind, uint32_t index,
                                 XoParameter* parameters) = 0;
    virtual bool prepare() = 0;
    virtual bool initialize() = 0;
    virtual void finalize() = 0;

    // A symbol of the library, or null.
    void* lookupSymbol(const char* name) const;
    XoCustomValueRef getLibrary() const { return m_library; }

    XoExternal* next = nullptr;
    uint32_t references = 0;
    // False while prepare has not succeeded: such an external is never initialised or used.
    bool prepared = false;

  private:
    XoCustomValueRef m_library;
};

// The library value of a name as externals load it (released with XoLibraryRelease), or null:
// an absolute path, or "./name" (the library mapping's path, else the engine's folder), as it
// is; any other name as "./name", never from the current folder.
XoCustomValueRef XoExternalLoadLibrary(XoStringRef name);
// Loads (or finds loaded) the library and counts a reference; null when it cannot be loaded,
// has neither entry point, or its prepare or initialise fails.
XoExternal* XoExternalLoad(XoStringRef name);
// Drops a reference; the last one finalises the external (which stays loaded).
void XoExternalRelease(XoExternal* external);
// Destroys every external, unloading their libraries (at shutdown, once no list holds one).
void XoExternalsUnloadAll();
// The newest external of the process-wide list (the others follow through `next`).
XoExternal* XoExternalsFirst();
