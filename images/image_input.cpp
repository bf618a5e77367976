// The image control's presses and releases: under the browse tool a press sends "mouseDown" and
// its release "mouseUp" (or "mouseRelease" when the pointer left the image or the press was
// grabbed); the pointer and image tools select, move and resize it as any control; the help
// tool takes the press. Under the paint tools the press goes to the editable picture (made
// editable first), and so do the release and the moves between.
#include "images/image.h"

#include "images/mutable_image_rep.h"

#include "foundation/values/name.h"
#include "objects/input_state.h"

namespace {

constexpr uint32_t kToolImage = 11;

bool EditTool(uint32_t tool) {
    return tool == kXoToolPointer || tool == kToolImage;
}

} // namespace

bool XoImage::handleMouseDown(uint16_t button) {
    if (hasState(kXoObjectStatePressed)) return false;
    if (hasState(kXoObjectStateMenuPopped)) return XoControl::handleMouseDown(button);
    uint32_t tool = getActingTool();
    if (XoToolPaintsImages(tool) && button != 2) {
        // Control-click with a drawing tool opens the magnifier there, or closes it.
        bool drawing = tool == 2 || tool == 7 || tool == 15 || tool == 25;
        if (drawing && (Xomodifierstate & kXoEventModifierControl) != 0) {
            if (XoImageMagnified() == this)
                closeMagnifier(true);
            else
                openMagnifier(XoPoint{int16_t(m_mouse_x - m_rect.x), int16_t(m_mouse_y - m_rect.y)});
            return true;
        }
        XoMutableImageRep* rep = getEditableRep();
        if (rep == nullptr || !rep->mouseDown(tool, button)) {
            if (!makeEditable()) return false;
            rep = getEditableRep();
            rep->mouseMove(tool, m_mouse_x, m_mouse_y);
            if (!rep->mouseDown(tool, button)) return false;
        }
        setState(true, kXoObjectStatePressed);
        return true;
    }
    if (tool != kXoToolBrowse && tool != kXoToolHelp && !EditTool(tool)) return false;
    if (EditTool(tool) && button == 1) {
        flattenEdits();
        return XoControl::handleMouseDown(button);
    }
    setState(true, kXoObjectStatePressed);
    if (tool != kXoToolHelp) sendMessageWithInteger(XoNAME("mouseDown"), button);
    return true;
}

bool XoImage::handleMouseUp(uint16_t button, bool release) {
    if (hasState(kXoObjectStateMenuPopped)) return XoControl::handleMouseUp(button, release);
    uint32_t tool = getActingTool();
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && XoToolPaintsImages(tool)) {
        setState(false, kXoObjectStatePressed);
        return rep->mouseUp(tool, button);
    }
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
