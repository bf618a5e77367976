// The object and control setters the field takes over: each runs the base setter, then lays the
// text out again (fonts, borders, shadows, sizes and margins all change the text area); the
// style, which maps onto the border, opaque, shadow and 3-D bits and the vertical scrollbar.
#include "fields/field.h"

#include "controls/scrollbar.h"

#include <initializer_list>

// Keeps layout and scrollbars in step with the field's properties. The setters let XoControl store
// the value first, because what follows works from the stored one: fonts are recomputed where the
// text's look changed, bars are placed again or given the same flag, and layoutChanged comes last.
// The style is not stored but read out of the flags, and the order of the tests decides: a
// vertical scrollbar outranks everything, a field that is not opaque is transparent whatever its
// border, and a shadow outranks a border.
XoFieldStyle XoField::getStyle() const {
    if (hasFlag(kXoFieldFlagVScrollbar)) return kXoFieldStyleScrolling;
    if (!hasFlag(kXoObjectFlagOpaque)) return kXoFieldStyleTransparent;
    if (hasFlag(kXoObjectFlagShadow)) return kXoFieldStyleShadow;
    if (hasFlag(kXoObjectFlagShowBorder)) return kXoFieldStyleRectangle;
    return kXoFieldStyleOpaque;
}

// Builds the flag combination that getStyle reads back as `style`. A style not named in the switch
// is treated as opaque.
void XoField::setStyle(XoFieldStyle style) {
    uint32_t before = getFlags();
    // These bits are cleared first so that nothing of the previous style shows through; each
    // branch then sets only what it needs.
    setFlag(false, kXoObjectFlagShowBorder | kXoObjectFlagOpaque | kXoObjectFlagShadow);
    if (style == kXoFieldStyleScrolling) {
        // The first argument picks the horizontal bar, so this shows the vertical one.
        if (!hasFlag(kXoFieldFlagVScrollbar)) setShowScrollbar(false, true);
        setFlag(true, kXoObjectFlagShowBorder | kXoObjectFlagOpaque);
    } else {
        if (hasFlag(kXoFieldFlagHScrollbar)) setShowScrollbar(true, false);
        // The vertical bar has to go, as getStyle would otherwise still answer scrolling.
        if (hasFlag(kXoFieldFlagVScrollbar)) setShowScrollbar(false, false);
        switch (style) {
        case kXoFieldStyleRectangle:
            setFlag(true, kXoObjectFlagShowBorder | kXoObjectFlagOpaque);
            break;
        case kXoFieldStyleTransparent:
            // Opaque stays off, which is what makes the style transparent; the 3-D bit is added
            // here and is not cleared by the other styles.
            setFlag(true, kXoObjectFlagThreeD);
            break;
        case kXoFieldStyleShadow:
            setFlag(true, kXoObjectFlagShowBorder | kXoObjectFlagOpaque | kXoObjectFlagShadow);
            break;
        default:
            setFlag(true, kXoObjectFlagOpaque);
            break;
        }
    }
    // Setting the current style again clears bits and sets the same ones, so the flags compare
    // equal and no layout is done.
    if (getFlags() == before) return;
    markLayerAttributesChanged();
    layoutChanged(false);
}

void XoField::setRect(const XoRectangle& rect) {
    // Compared before the base setter overwrites m_rect.
    bool width_changed = rect.width != m_rect.width;
    XoControl::setRect(rect);
    // The bars' rectangles are worked out from m_rect, so they are placed again even when the
    // field only moved. The text depends on the width alone here, so a move or a new height skips
    // the layout.
    resetScrollbars();
    if (width_changed) layoutChanged(false);
}

void XoField::SetTextHeight(XoExecContext& context, const uint16_t* height) {
    XoControl::SetTextHeight(context, height);
    layoutChanged(false);
}

void XoField::SetTextFont(XoExecContext& context, XoStringRef font) {
    XoControl::SetTextFont(context, font);
    // The font must be worked out anew before the layout, which would otherwise measure the lines
    // with the old one. The size and style setters keep the same order.
    recomputeFont(nullptr, true);
    layoutChanged(false);
}

void XoField::SetTextSize(XoExecContext& context, const uint16_t* size) {
    XoControl::SetTextSize(context, size);
    recomputeFont(nullptr, true);
    layoutChanged(false);
}

void XoField::SetTextStyle(XoExecContext& context, uint16_t style) {
    XoControl::SetTextStyle(context, style);
    recomputeFont(nullptr, true);
    layoutChanged(false);
}

void XoField::SetShowBorder(XoExecContext& context, bool show) {
    XoControl::SetShowBorder(context, show);
    layoutChanged(false);
}

void XoField::SetBorderWidth(XoExecContext& context, uint16_t width) {
    XoControl::SetBorderWidth(context, width);
    // The bars lie inside the border: in a field 200 wide, a border going from 2 to 4 narrows
    // their area from 196 to 192.
    resetScrollbars();
    layoutChanged(false);
}

void XoField::SetOpaque(XoExecContext& context, bool opaque) {
    XoControl::SetOpaque(context, opaque);
    // The bars hold their own copy of the flag, and either may be missing.
    for (XoScrollbar* bar : {m_hscrollbar, m_vscrollbar})
        if (bar != nullptr) bar->setFlag(opaque, kXoObjectFlagOpaque);
    layoutChanged(false);
}

void XoField::SetShadow(XoExecContext& context, bool is_boolean, int16_t value) {
    XoControl::SetShadow(context, is_boolean, value);
    // A shadow takes its offset off the area in which the bars are placed, so they move when it is
    // switched.
    resetScrollbars();
    layoutChanged(false);
}

void XoField::SetThreeD(XoExecContext& context, bool three_d) {
    XoControl::SetThreeD(context, three_d);
    for (XoScrollbar* bar : {m_hscrollbar, m_vscrollbar})
        if (bar != nullptr) bar->setFlag(three_d, kXoObjectFlagThreeD);
    layoutChanged(false);
}

void XoField::SetEnabled(XoExecContext& context, uint32_t part, bool enabled) {
    XoControl::SetEnabled(context, part, enabled);
    // The bars know only a disabled flag, hence the negation; SetDisabled passes its value
    // straight on.
    for (XoScrollbar* bar : {m_hscrollbar, m_vscrollbar})
        if (bar != nullptr) bar->setFlag(!enabled, kXoObjectFlagDisabled);
    layoutChanged(false);
}

void XoField::SetDisabled(XoExecContext& context, uint32_t part, bool disabled) {
    XoControl::SetDisabled(context, part, disabled);
    for (XoScrollbar* bar : {m_hscrollbar, m_vscrollbar})
        if (bar != nullptr) bar->setFlag(disabled, kXoObjectFlagDisabled);
    layoutChanged(false);
}

// The layout is redone even if the width is the same as before, unlike in setRect.
void XoField::SetWidth(XoExecContext& context, uint16_t width) {
    XoControl::SetWidth(context, width);
    layoutChanged(false);
}

void XoField::SetEffectiveWidth(XoExecContext& context, uint16_t width) {
    XoControl::SetEffectiveWidth(context, width);
    layoutChanged(false);
}

void XoField::SetHeight(XoExecContext& context, uint16_t height) {
    XoControl::SetHeight(context, height);
    layoutChanged(false);
}

void XoField::SetEffectiveHeight(XoExecContext& context, uint16_t height) {
    XoControl::SetEffectiveHeight(context, height);
    layoutChanged(false);
}

void XoField::SetRect(XoExecContext& context, const XoRectangle& rect) {
    XoControl::SetRect(context, rect);
    layoutChanged(false);
}

void XoField::SetEffectiveRect(XoExecContext& context, const XoRectangle& rect) {
    XoControl::SetEffectiveRect(context, rect);
    layoutChanged(false);
}

void XoField::SetLeftMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetLeftMargin(context, margin);
    layoutChanged(false);
}

void XoField::SetRightMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetRightMargin(context, margin);
    layoutChanged(false);
}

// The vertical margins also count in the scroll limit of vscroll: a top margin going from 8 to 20
// lets a long text scroll 12 further.
void XoField::SetTopMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetTopMargin(context, margin);
    layoutChanged(false);
}

void XoField::SetBottomMargin(XoExecContext& context, int16_t margin) {
    XoControl::SetBottomMargin(context, margin);
    layoutChanged(false);
}

// All four margins are stored before the one layout, where four single setters would do it four
// times.
void XoField::SetMargins(XoExecContext& context, const XoMargins& margins) {
    XoControl::SetMargins(context, margins);
    layoutChanged(false);
}
