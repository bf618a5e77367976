// What the graphic's edit tools draw through the graphic's drawing code: the gradient tool's
// lines and handle dots, and one handle dot of the polygon tool.
#pragma once

#include "graphics/geometry.h"

class XoContext;
class XoGraphic;

void XoGraphicDrawGradientHandles(XoContext* context, XoGraphic* graphic, XoPoint from, XoPoint to,
                                  XoPoint via);
void XoGraphicDrawHandleDot(XoContext* context, XoGraphic* graphic, XoPoint point);
