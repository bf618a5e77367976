// The externals list of a stack.
#include "externals/external_handlers.h"

XoExternalHandlerList::~XoExternalHandlerList() = default;

bool XoExternalHandlerList::load(XoStringRef) {
    // External libraries need the plug-in interface, which this build does not have.
    return false;
}

uint32_t XoExternalHandlerList::handle(XoObject*, XoNameRef, XoParameter*) {
    return 10;
}
