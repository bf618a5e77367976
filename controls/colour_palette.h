// The colour palette control (object type 58, "colorPalette"): the engine's built-in 256-colour
// table as a grid of cells, as many as the display's colour depth can tell apart (16 by 16 on a
// deep display), tiling the control exactly. A click in the browse tool picks the cell under the
// pointer: its colour becomes the selected one, outlined in the grid, and "mouseDown" is sent.
//
// Its record (kind 17) in stack files: byte 17, the object base record, the custom property
// sets. The selected colour is not saved.
#pragma once

#include "controls/control_declarations.h"

#include <cstdint>

// The display's colour depth the grid follows (bits per pixel; the engine's own surfaces are
// 32-bit).
extern uint16_t Xocolourpalettedepth;

class XoColourPalette : public XoControl {
  public:
    XoColourPalette() = default;
    // The copy has no selected colour.
    XoColourPalette(const XoColourPalette& source);

    XO_CONTROL_RECORD_OVERRIDES
    const char* getTypeName() const override;
    bool handleMouseMove(int16_t x, int16_t y) override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;
    // Counted both as a colour palette and as any control.
    bool countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) override;

    // The grid: columns and rows for the display's depth.
    static void GridSize(uint16_t depth, uint32_t& r_columns, uint32_t& r_rows);
    // The cell of a grid position within the rectangle shrunk by the border (the cells tile it).
    XoRectangle getCellRect(uint32_t row, uint32_t column) const;
    // The table entry under a point of the control's rectangle.
    uint32_t getIndexAt(int16_t x, int16_t y) const;
    // 0xffRRGGBB, 0 for none.
    uint32_t getSelectedColour() const { return m_selected; }

  private:
    uint32_t m_selected = 0;
};
