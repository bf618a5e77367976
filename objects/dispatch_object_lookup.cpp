// The dispatcher's search for objects of the main stacks by type and id or name: each main
// stack's family in turn (the main stack, then its substacks), each stack's top-level controls
// (stacks/stack_lookup.cpp), first hit. Images named by a URL come from the image cache, which
// holds the images made from fetched URLs: without an image class none is made, so a URL finds
// no image.
#include "objects/dispatch.h"
#include "stacks/stack.h"

XoObject* XoDispatch::findObjectById(uint32_t type, uint32_t id) {
    return XoStackFindObjectInAllStacksById(type, id);
}

XoObject* XoDispatch::findObjectByName(uint32_t type, XoNameRef name) {
    return XoStackFindObjectInAllStacksByName(type, name);
}
