// How a control is drawn as a child of a card or group.
#include "objects/control.h"

#include "graphics/object_geometry.h"
#include "rendering/drawing_context.h"
#include "stacks/stack.h"

void XoControl::drawClipped(XoContext* context, const XoRectangle& dirty) {
    if (m_open_count == 0) return;
    if (!isVisible(false)) {
        XoObjectHandle stack;
        getStack(stack);
        XoStack* owner = XoStack::From(stack.get());
        if (owner == nullptr || !owner->getShowInvisibles()) return;
    }
    XoRectangle effective = getEffectiveRect();
    XoRectangle clip = XoRectClipTo(dirty, effective);
    if (m_layer_clip_set) clip = XoRectClipTo(clip, m_layer_clip_rect);
    if (clip.width == 0 || clip.height == 0) return;
    context->save();
    context->setOpacity(255);
    context->setInk(kXoInkSrcCopy);
    context->clipRect(clip);
    draw(context, clip, false, false);
    context->restore();
}
