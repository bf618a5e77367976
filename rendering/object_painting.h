// What objects paint through a drawing context beside their own content: the fills of colour
// indexes (a colour, or the context's default background where a pattern is not available),
// plain and 3-D borders, and the dashed selection frame, from the shared geometry of
// objects/object_drawing.h in the object's effective colours.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

class XoContext;
class XoObject;

// Sets the context's foreground to the object's colour of the index (0 fore, 1 back, 2 hilite,
// 3 border, 4 top, 5 bottom, 6 shadow, 7 focus). A pattern there (images are not drawn as
// patterns yet) gives the fixed default colour of the index. False when the index gave a pattern.
bool XoContextSetObjectColour(XoContext* context, XoObject* object, uint32_t index);
// A plain border of the width along the rectangle, in the border colour.
void XoContextDrawObjectBorder(XoContext* context, XoObject* object, const XoRectangle& rect, uint32_t width);
// A 3-D border (kinds 2 and 3 reversed) of the width along the rectangle.
void XoContextDrawObject3DBorder(XoContext* context, XoObject* object, const XoRectangle& rect, uint32_t kind,
                                 uint32_t width);
// The selection frame: a one-pixel black and white dash around the rectangle.
void XoContextDrawSelectionFrame(XoContext* context, const XoRectangle& rect);
