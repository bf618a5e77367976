// The graphic's editing modes (its editMode property): "polygon" puts a handle on every vertex
// and drags vertices; "fillgradient" and "strokegradient" put handles on the gradient's from,
// to and via points and drag them. The graphic offers the mouse to its tool first, asks it for
// hits and lets it draw its handles after the selection handles. Handles are squares of the
// selection handle size centred on their point.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

class XoContext;
class XoGraphic;
struct XoGradient;

enum : uint32_t {
    kXoGraphicEditModeNone = 0,
    kXoGraphicEditModeFillGradient = 1,
    kXoGraphicEditModeStrokeGradient = 2,
    kXoGraphicEditModePolygon = 3,
};

inline constexpr int32_t kXoGraphicHandleSize = 8;

class XoGraphicEditTool {
  public:
    explicit XoGraphicEditTool(XoGraphic* graphic) : m_graphic(graphic) {}
    XoGraphicEditTool(const XoGraphicEditTool&) = delete;
    XoGraphicEditTool& operator=(const XoGraphicEditTool&) = delete;
    virtual ~XoGraphicEditTool();

    // True when the press starts a drag.
    virtual bool mouseDown(int16_t x, int16_t y, uint16_t button) = 0;
    // True when the move was taken (a drag, or the pointer over a handle).
    virtual bool mouseMove(int16_t x, int16_t y) = 0;
    // True when a drag ended.
    virtual bool mouseUp(int16_t x, int16_t y, uint16_t button) = 0;
    virtual void drawHandles(XoContext* context) = 0;
    // The index of the handle under the point, or −1.
    virtual int32_t handleAt(int16_t x, int16_t y) = 0;
    // The union of the handle rectangles (empty without handles).
    virtual XoRectangle getHandlesRect() = 0;
    virtual uint32_t getMode() const = 0;

    // The handle square of a point.
    static XoRectangle HandleRect(XoPoint p);

    // Whether Shift is held (the modifiers of the current event).
    static bool ShiftDown();

  protected:
    XoGraphic* m_graphic;
};

class XoGradientEditTool : public XoGraphicEditTool {
  public:
    XoGradientEditTool(XoGraphic* graphic, uint32_t mode) : XoGraphicEditTool(graphic), m_mode(mode) {}

    bool mouseDown(int16_t x, int16_t y, uint16_t button) override;
    bool mouseMove(int16_t x, int16_t y) override;
    bool mouseUp(int16_t x, int16_t y, uint16_t button) override;
    void drawHandles(XoContext* context) override;
    // Via, then to, then from: the via handle wins where handles overlap.
    int32_t handleAt(int16_t x, int16_t y) override;
    XoRectangle getHandlesRect() override;
    uint32_t getMode() const override { return m_mode; }

  private:
    // The graphic's gradient of the mode, fetched at each use (null without one).
    XoGradient* gradient() const;

    uint32_t m_mode;
    int32_t m_dragged = -1;
    int32_t m_grab_x = 0, m_grab_y = 0;
    XoPoint m_start_to = {0, 0};
    XoPoint m_start_via = {0, 0};
};

class XoPolygonEditTool : public XoGraphicEditTool {
  public:
    explicit XoPolygonEditTool(XoGraphic* graphic) : XoGraphicEditTool(graphic) {}

    // The first handle in point order; the first point of a closed shape drags its closing
    // point with it.
    bool mouseDown(int16_t x, int16_t y, uint16_t button) override;
    bool mouseMove(int16_t x, int16_t y) override;
    bool mouseUp(int16_t x, int16_t y, uint16_t button) override;
    void drawHandles(XoContext* context) override;
    int32_t handleAt(int16_t x, int16_t y) override;
    XoRectangle getHandlesRect() override;
    uint32_t getMode() const override { return kXoGraphicEditModePolygon; }

  private:
    int32_t m_primary = -1;
    int32_t m_second = -1;
    int32_t m_grab_x = 0, m_grab_y = 0;
};
