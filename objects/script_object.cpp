// Stand-alone script objects and their root.
#include "objects/script_object.h"

#include "objects/root_object.h"

#include <new>

namespace {

XoRootObject* s_root = nullptr;

} // namespace

XoRootObject* XoStandaloneRoot() {
    if (s_root == nullptr) s_root = new (std::nothrow) XoRootObject();
    return s_root;
}

void XoStandaloneRootDelete() {
    delete s_root;
    s_root = nullptr;
}

XoScriptObject::XoScriptObject() {
    setParent(XoStandaloneRoot());
}

XoScriptObject::~XoScriptObject() = default;

bool XoScriptObject::setScript(XoStringRef script) {
    setScriptValue(script);
    return parseScript(false, true);
}
