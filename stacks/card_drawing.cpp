// Card drawing and geometry: the card's background, its controls in layer order, its border and
// the selection of its controls, its size following its stack's, and the invalidation of its
// areas.
#include "stacks/card.h"

#include "graphics/object_geometry.h"
#include "images/image_pattern.h"
#include "objects/control.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "rendering/redraw.h"
#include "stacks/stack.h"

#include <algorithm>

namespace {

// The window modes of menus (pulldown, popup, option and cascade).
bool IsMenuWindowMode(uint32_t mode) {
    return mode >= 7 && mode <= 10;
}

} // namespace

// The card always sits at 0,0 of its stack, so any other origin is dropped here. m_rect is stored
// before layerGeometryChanged runs, so code reached from there reads the new size.
void XoCard::setSize(uint16_t width, uint16_t height) {
    XoRectangle rect = {0, 0, width, height};
    m_rect = rect;
    layerGeometryChanged(rect);
}

void XoCard::syncSizeWithStack() {
    XoStack* stack = XoStack::From(getParent());
    if (stack == nullptr) return;
    const XoRectangle& stack_rect = stack->getRect();
    // The origin is compared too, so a card of the right size at another position is still put
    // back at 0,0. When all four values match, no geometry change is reported, which makes
    // repeated calls cheap.
    if (m_rect.x != 0 || m_rect.y != 0 || m_rect.width != stack_rect.width ||
        m_rect.height != stack_rect.height)
        setSize(stack_rect.width, stack_rect.height);
}

void XoCard::dirtyRect(const XoRectangle& rect) {
    if (rect.width == 0 || rect.height == 0) return;
    XoRedrawDirtyStackRect(getParent(), rect);
}

void XoCard::layerDirtyRect(const XoRectangle& rect) {
    // Half a handle plus one pixel is added on each side, for handles reaching past the edge: a
    // handle size of 8 gives 5, so a 20 by 10 area at 50,40 becomes 30 by 20 at 45,35.
    int32_t grow = Xohandlesize / 2 + 1;
    dirtyRect(XoRectInset(rect, -grow));
}

void XoCard::draw(XoContext* context, const XoRectangle& dirty) {
    drawBackground(context, dirty);
    // The layers form a ring, so the walk ends on coming back to m_layers, not on null; a card
    // without controls has a null head and skips the loop.
    for (XoObjectReference* entry = m_layers; entry != nullptr;) {
        XoControl* control = XoControl::From(entry->resolve());
        if (control != nullptr) control->drawClipped(context, dirty);
        entry = entry->nextEntry();
        if (entry == m_layers) break;
    }
    // A control may leave its own ink and opacity in the context; without this reset the border
    // and handles would be blended with them.
    context->setOpacity(255);
    context->setInk(kXoInkSrcCopy);
    drawBorder(context, dirty);
    drawSelection(context, dirty);
}

void XoCard::drawBackground(XoContext* context, const XoRectangle& dirty) {
    // The card's back colour or pattern, else its stack's, else the engine's default background
    // (the colour lookup walks up to the root's fixed colour). A pattern is its image tiled from
    // the owner's origin; one whose image is missing or empty gives the default background.
    XoColor colour;
    uint32_t stored = 0;
    int16_t origin_x = 0, origin_y = 0;
    XoPattern* pattern = nullptr;
    if (!getColorOrPattern(1, false, false, colour, stored, origin_x, origin_y, this, false)) {
        colour = context->getBackgroundColor();
        // The default colour is already set, so a null pattern simply leaves a solid fill.
        pattern = XoObjectAcquirePattern(this, stored);
    }
    context->setInk(kXoInkSrcCopy);
    context->setOpacity(255);
    context->setForeground(colour);
    if (pattern != nullptr) context->setFillStyle(kXoFillStyleTiled, pattern, origin_x, origin_y);
    context->fillRect(dirty, false);
    if (pattern != nullptr) {
        // The context must stop using the pattern before the reference to it is given up.
        context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
        XoPatternCache::release(pattern);
    }
}

void XoCard::drawBorder(XoContext* context, const XoRectangle& dirty) {
    if (!hasFlag(kXoObjectFlagShowBorder) || context->getType() == kXoContextKindRecording) return;
    XoStack* stack = XoStack::From(getParent());
    uint32_t width = m_border_width;
    if (stack != nullptr && IsMenuWindowMode(stack->getMode()) && Xolookandfeel == kXoLookAndFeelMacintosh)
        width = 3;
    XoRectangle inner = XoRectInset(m_rect, int32_t(width));
    // An area wholly inside the border needs no border drawing: with width 2 on a 400 by 300 card,
    // that is anything within 396 by 296 at 2,2.
    if (XoRectIsWithin(dirty, inner)) return;
    context->save();
    context->clipRect(dirty);
    if (hasFlag(kXoObjectFlagThreeD)) {
        XoContextDrawObject3DBorder(context, this, m_rect, 0, m_border_width);
    } else if (width != 3) {
        XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
    } else {
        XoRectangle rect = m_rect;
        // The subtraction is done in int and held at 0, as a zero width would otherwise wrap to
        // 65535.
        rect.width = uint16_t(std::max(0, rect.width - 1));
        rect.height = uint16_t(std::max(0, rect.height - 1));
        XoContextDrawObjectBorder(context, this, rect, m_border_width);
        const uint32_t colours[3] = {4, 5, 0};
        context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        for (int i = 0; i < 3; ++i) {
            // Each ring lies one pixel further in: a 200 by 100 card starts from 199 by 99, then
            // draws 197 by 97, 195 by 95 and 193 by 93, the last in black.
            rect = XoRectInset(rect, 1);
            if (colours[i] == 0)
                context->setForeground(kXoDisplayBlack);
            else
                XoContextSetObjectColour(context, this, colours[i]);
            context->drawRect(rect, false);
        }
    }
    context->restore();
}

// The press, move and release handlers keep this equal to the pointer tool's band; zero size means
// no band.
XoRectangle Xorubberband = {0, 0, 0, 0};

void XoCard::drawSelection(XoContext* context, const XoRectangle&) {
    XoStack* stack = XoStack::From(getParent());
    bool show_invisibles = stack != nullptr && stack->getShowInvisibles();
    for (XoObjectReference* entry = m_layers; entry != nullptr;) {
        XoControl* control = XoControl::From(entry->getControl());
        if (control != nullptr && control->getOpenCount() != 0 &&
            (show_invisibles || control->isVisible(false)))
            control->drawSelectionHandles(context);
        entry = entry->nextEntry();
        if (entry == m_layers) break;
    }
    // The band is shared by all cards, so the state flag limits it to the card that took the
    // press.
    if (hasState(kXoCardStateRubberBand) && Xorubberband.width != 0 && Xorubberband.height != 0)
        XoContextDrawSelectionFrame(context, Xorubberband);
}
