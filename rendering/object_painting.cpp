// Borders, bevels and frames through the drawing context.
#include "rendering/object_painting.h"

#include "objects/object.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"

bool XoContextSetObjectColour(XoContext* context, XoObject* object, uint32_t index) {
    XoColor colour;
    uint32_t pattern = 0;
    int16_t origin_x = 0, origin_y = 0;
    if (object->getColorOrPattern(index, false, false, colour, pattern, origin_x, origin_y, object, false)) {
        context->setForeground(colour);
        return true;
    }
    // The foreground is set on this path too, so callers may draw whatever the answer is.
    XoObjectDefaultColour(index, false, object, colour);
    context->setForeground(colour);
    return false;
}

namespace {

// Whether the object or an owner below the root sets a colour or pattern of its own at a slot
// (0-7) of the colour indexes.
bool SetsColourSlot(const XoObject* object, uint32_t slot) {
    // The walk stops before the root, so a colour set only there does not count as the object's
    // own.
    for (; object != nullptr && !object->isRoot(); object = object->getParent()) {
        XoColor colour;
        XoStringRef name = nullptr;
        uint32_t pattern = 0;
        if (object->getOwnColor(slot, colour, name) || object->getOwnPattern(slot, pattern)) return true;
    }
    return false;
}

void Stroke(XoContext* context, XoObject* object, const XoStroke& stroke) {
    // A negative index means the stroke brings its own colour. The object is not touched then,
    // which is what lets the selection frame pass null.
    if (stroke.colourIndex < 0)
        context->setForeground(stroke.fixed);
    else
        XoContextSetObjectColour(context, object, uint32_t(stroke.colourIndex));
    uint16_t style = kXoLineStyleSolid;
    // A dash length of 0 means a solid line, and the dash pattern is left alone.
    if (stroke.dashOn != 0) {
        const uint8_t dashes[2] = {uint8_t(stroke.dashOn), uint8_t(stroke.dashOff)};
        context->setDashes(uint16_t(stroke.dashPhase), dashes, 2);
        style = kXoLineStyleDashed;
    }
    context->setLineAttributes(uint16_t(stroke.lineWidth), style, kXoCapButt, kXoJoinMiter);
    context->setMiterLimit(stroke.miterLimit);
    context->drawRect(stroke.rect, true);
}

} // namespace

void XoContextDrawObjectBorder(XoContext* context, XoObject* object, const XoRectangle& rect,
                               uint32_t width) {
    for (const XoStroke& stroke : XoDrawBorderStrokes(rect, width))
        Stroke(context, object, stroke);
    // The strokes leave their own width, style and join behind, so the line attributes are put
    // back for later drawing. The foreground stays at the last stroke's colour.
    context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
}

void XoContextDrawObject3DBorder(XoContext* context, XoObject* object, const XoRectangle& rect, uint32_t kind,
                                 uint32_t width) {
    for (const XoBevel& bevel :
         XoDraw3DBorderBevels(rect, kind, width, Xolookandfeel, object->hasFlag(kXoObjectFlagOpaque))) {
        XoObject* source = object;
        // Such a bevel on a field takes its colour from the field's owner; other objects, and a
        // field without an owner, use their own.
        if (bevel.ownersBack && object->getTypeCode() == kXoObjectTypeField && object->getParent() != nullptr)
            source = object->getParent();
        // The fixed colour wins when there is no index, or when the bevel allows a fallback and
        // nothing from the source up to below the root sets the slot. The sign is tested first, so
        // a negative index is never cast to a slot number.
        if (bevel.colourIndex < 0 || (bevel.fallback && !SetsColourSlot(source, uint32_t(bevel.colourIndex))))
            context->setForeground(bevel.fixed);
        else
            XoContextSetObjectColour(context, source, uint32_t(bevel.colourIndex));
        // Bevels are filled, not stroked, so there are no line attributes to restore. Each one
        // must supply six points.
        context->fillPolygon(bevel.points, 6);
    }
}

void XoContextDrawSelectionFrame(XoContext* context, const XoRectangle& rect) {
    // With no object to ask, these strokes must all carry fixed colours; an index of 0 or more
    // would make Stroke look up a colour on null.
    for (const XoStroke& stroke : XoDrawSelectionFrameStrokes(rect))
        Stroke(context, nullptr, stroke);
    context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
}
