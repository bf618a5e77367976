// The image control's presses and releases: under the browse tool a press sends "mouseDown" and
// its release "mouseUp" (or "mouseRelease" when the pointer left the image or the press was
// grabbed); the pointer and image tools select, move and resize it as any control; the help
// tool takes the press. This build edits no pictures, so the paint tools leave the press to the
// card.
#include "images/image.h"

#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "stacks/stack.h"

namespace {

constexpr uint32_t kToolImage = 11;

uint32_t ToolOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    XoStack* owner = XoStack::From(stack.get());
    return owner != nullptr ? owner->getTool(object) : uint32_t(kXoToolBrowse);
}

bool EditTool(uint32_t tool) {
    return tool == kXoToolPointer || tool == kToolImage;
}

} // namespace

bool XoImage::handleMouseDown(uint16_t button) {
    if (hasState(kXoObjectStatePressed)) return false;
    if (hasState(kXoObjectStateMenuPopped)) return XoControl::handleMouseDown(button);
    uint32_t tool = ToolOf(this);
    if (tool != kXoToolBrowse && tool != kXoToolHelp && !EditTool(tool)) return false;
    if (EditTool(tool) && button == 1) return XoControl::handleMouseDown(button);
    setState(true, kXoObjectStatePressed);
    if (tool != kXoToolHelp) sendMessageWithInteger(XoNAME("mouseDown"), button);
    return true;
}

bool XoImage::handleMouseUp(uint16_t button, bool release) {
    if (hasState(kXoObjectStateMenuPopped)) return XoControl::handleMouseUp(button, release);
    uint32_t tool = ToolOf(this);
    if (EditTool(tool) && button == 1) return XoControl::handleMouseUp(button, release);
    if (!hasState(kXoObjectStatePressed)) return false;
    setState(false, kXoObjectStatePressed);
    if (hasState(kXoObjectStateDragging)) {
        setState(false, kXoObjectStateDragging);
        sendMessageWithInteger(XoNAME("mouseRelease"), button);
        return true;
    }
    if (tool == kXoToolHelp) return true;
    bool over = !release && hitTest(XoRectangle{m_mouse_x, m_mouse_y, 1, 1});
    sendMessageWithInteger(XoNAME(over ? "mouseUp" : "mouseRelease"), button);
    return true;
}
