// Stand-alone script objects and their root.
#include "objects/script_object.h"

#include "objects/dispatch.h"

#include <new>

XoRootObject* XoStandaloneRoot() {
    // The allocation does not throw: when it fails the pointer stays null, null is returned, and
    // the next call tries again.
    if (Xodispatcher == nullptr) Xodispatcher = new (std::nothrow) XoDispatch();
    return Xodispatcher;
}

void XoStandaloneRootDelete() {
    delete Xodispatcher;
    // Cleared so that a later XoStandaloneRoot makes a new root.
    Xodispatcher = nullptr;
}

XoScriptObject::XoScriptObject() {
    setParent(XoStandaloneRoot());
}

XoScriptObject::~XoScriptObject() = default;

bool XoScriptObject::setScript(XoStringRef script) {
    setScriptValue(script);
    return parseScript(false, true);
}
