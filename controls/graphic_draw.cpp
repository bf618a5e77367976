// The graphic's drawing: its passes (fill, stroke, arrows, markers, label, border) through the
// engine drawing context, its selection handles and the edit tools' handles.
#include "controls/graphic.h"
#include "controls/graphic_drawing.h"
#include "controls/graphic_edit_tool.h"

void XoGraphic::draw(XoContext*, const XoRectangle&, bool, bool) {}

void XoGraphic::drawSelectionHandles(XoContext* context) {
    XoControl::drawSelectionHandles(context);
    if (m_edit_tool != nullptr) m_edit_tool->drawHandles(context);
}

void XoGraphicDrawGradientHandles(XoContext*, XoGraphic*, XoPoint, XoPoint, XoPoint) {}

void XoGraphicDrawHandleDot(XoContext*, XoGraphic*, XoPoint) {}
