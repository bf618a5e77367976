// The scrollbar's drawing in the engine's own looks.
#include "controls/scrollbar.h"

void XoScrollbar::draw(XoContext*, const XoRectangle&, bool, bool) {
    updateOrientation();
}
