// The magnifier control (object type 57): the enlarged view of an image being edited, on the
// card of the stack "Magnify", passing the mouse (relative to the control) to that image's
// paint tool. With no magnified image it draws nothing and takes no mouse events. Its record
// (kind 16) is the object base record, nothing of its own.
#pragma once

#include "controls/control_declarations.h"

#include <cstdint>

class XoMagnify : public XoControl {
  public:
    XoMagnify() = default;
    XoMagnify(const XoMagnify& source) = default;

    XO_CONTROL_RECORD_OVERRIDES
    // Opening makes it the engine's magnifier (closing forgets it).
    void open() override;
    void close() override;
    bool focusNext() override;
    bool focusPrevious() override;
    // With no magnified image every mouse event is left to others; the first move takes the
    // cursor of the image's stack.
    bool handleMouseMove(int16_t x, int16_t y) override;
    void handleMouseLeave() override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;

  private:
    uint16_t m_cursor_taken = 0;
};

// The open magnifier, if any.
XoMagnify* XoMagnifierGet();
