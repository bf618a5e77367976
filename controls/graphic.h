// The graphic control: a vector shape on a card (rectangle, rounded rectangle, polygon,
// freehand curve, oval or arc, regular polygon, line), with an optional label, arrowheads,
// markers at its vertices, dashes, fill and stroke gradients and the line attributes of a
// drawing program. Polygons, curves and lines keep their points in card coordinates and a copy
// relative to the point rectangle, so that resizing scales from that copy and never drifts; the
// other styles make their outline from the rectangle.
//
// Two rectangles matter: the control rectangle (the object's, stroke included) and the point
// rectangle inside it (getOuterRect and getInnerRect convert).
//
// Its record (kind 18) in stack files, big-endian:
//
//   byte 18, the object base record (the antialiased bit cleared below 2700; the extended block
//   asked for when there is a gradient, a miter limit other than 10 or margins other than the
//   default), u16 angle, u16 lineSize, then by style: roundrect u16 roundRadius; polygon u16
//   markerLineSize, u16 marker count and its points, then as curve and line; polygon, curve and
//   line u16 arrowSize, u16 point count and the points (s16 x, s16 y, moved by the save offset);
//   oval u16 startAngle, u16 arcAngle; regular u16 polySides. Then, with the dashes flag, u16
//   count and the dash bytes; with the label flag the label (a string value from 7000, a legacy
//   string before); then the custom property sets.
//
//   Its extended block starts with a tag whose kind is the set of parts present and whose length
//   is theirs: 1 the miter limit (float), 2 the fill gradient, 4 the stroke gradient
//   (graphic_gradient.h), 8 the margins (u16 left, top, right, bottom).
#pragma once

#include "controls/control_declarations.h"
#include "controls/graphic_gradient.h"

#include <cstdint>

class XoGraphicEditTool;

// The styles as stored (bits 0-2 of the flags) and the two views of stored state.
enum : uint32_t {
    kXoGraphicStyleRectangle = 0,
    kXoGraphicStyleRoundRect = 1,
    kXoGraphicStylePolygon = 2,
    kXoGraphicStyleCurve = 3,
    kXoGraphicStyleOval = 4,
    kXoGraphicStyleRegular = 5,
    kXoGraphicStyleLine = 6,
    kXoGraphicStyleText = 7, // a rectangle showing its name with no stroke
    kXoGraphicStyleArc = 8,  // an oval with an arc angle of 90
};

// The graphic's meanings of the flags word.
enum : uint32_t {
    kXoGraphicFlagStyleMask = 0x7,
    kXoGraphicFlagFilled = 0x40,
    kXoGraphicFlagAlignCentre = 0x200,
    kXoGraphicFlagAlignRight = 0x400,
    kXoGraphicFlagRoundEnds = 0x4000,
    kXoGraphicFlagJoinRound = 0x8000,
    kXoGraphicFlagJoinMiter = 0x10000,
    kXoGraphicFlagJoinBevel = 0x18000,
    kXoGraphicFlagJoinMask = 0x18000,
    kXoGraphicFlagMarkerDrawn = 0x20000,
    kXoGraphicFlagMarkerFilled = 0x40000,
    kXoGraphicFlagDontResize = 0x80000,
    kXoGraphicFlagDashes = 0x100000,
    kXoGraphicFlagStartArrow = 0x200000,
    kXoGraphicFlagEndArrow = 0x400000,
    kXoGraphicFlagShowName = 0x800000,
    kXoGraphicFlagAntialiased = 0x1000000,
    kXoGraphicFlagLabel = 0x2000000,
    kXoGraphicFlagSquareEnds = 0x4000000,
    kXoGraphicFlagFillRuleShift = 28,
    kXoGraphicFlagFillRuleMask = 0x30000000,
    kXoGraphicFlagsNew = kXoObjectFlagVisible | kXoObjectFlagThreeD | kXoGraphicFlagAlignCentre |
                         kXoGraphicFlagRoundEnds | kXoGraphicFlagAntialiased,
};

// The fill rules (none 0, non-zero 1, even-odd 2) and the cap and join codes of the properties
// and of the drawing context's line attributes.
enum : uint32_t {
    kXoGraphicFillRuleNone = 0,
    kXoGraphicFillRuleNonZero = 1,
    kXoGraphicFillRuleEvenOdd = 2,
    kXoGraphicCapButt = 1,
    kXoGraphicCapRound = 2,
    kXoGraphicCapSquare = 3,
    kXoGraphicJoinRound = 0,
    kXoGraphicJoinMiter = 1,
    kXoGraphicJoinBevel = 2,
};

// The point that separates two shapes in a point list.
inline constexpr int16_t kXoGraphicSeparator = -32768;
// The most points a point list holds.
inline constexpr uint32_t kXoGraphicMaxPoints = 65535;

class XoGraphic : public XoControl {
  public:
    XoGraphic();
    // Every field, the arrays and both gradients; no cached outline, reference points or tool.
    XoGraphic(const XoGraphic& source);
    ~XoGraphic() override;

    XO_CONTROL_RECORD_OVERRIDES
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    bool handleMouseMove(int16_t x, int16_t y) override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    // Resizing scales the points from their relative copy; a move moves them.
    void setRect(const XoRectangle& rect) override;
    // A fore colour or pattern drops the stroke gradient, a back one the fill gradient.
    void SetForeColor(XoExecContext& context, const XoColor* colour, XoStringRef name) override;
    void SetBackColor(XoExecContext& context, const XoColor* colour, XoStringRef name) override;
    void SetForePattern(XoExecContext& context, const uint32_t* pattern) override;
    void SetBackPattern(XoExecContext& context, const uint32_t* pattern) override;
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;
    bool hitTest(const XoRectangle& rect) override;
    void flipHorizontal() override;
    void flipVertical() override;
    void drawSelectionHandles(XoContext* context) override;

    static XoGraphic* From(XoObject* object);
    // A new graphic of `owner` read from its record (after the kind byte), or null with the
    // status of the failure.
    static XoGraphic* Read(XoObjectInputStream& stream, uint32_t version, XoObject* owner,
                           uint32_t& r_status);

    // State.
    uint32_t getStyle() const { return m_flags & kXoGraphicFlagStyleMask; }
    void setStyleValue(uint32_t style) { m_flags = (m_flags & ~kXoGraphicFlagStyleMask) | (style & 7); }
    bool hasPoints() const;
    uint16_t getLineSize() const { return m_line_size; }
    uint16_t getAngle() const { return m_angle; }
    uint16_t getStartAngle() const { return m_start_angle; }
    uint16_t getArcAngle() const { return m_arc_angle; }
    uint16_t getRoundRadius() const { return m_round_radius; }
    uint16_t getArrowSize() const { return m_arrow_size; }
    uint16_t getPolySides() const { return m_poly_sides; }
    uint16_t getMarkerLineSize() const { return m_marker_line_size; }
    float getMiterLimit() const { return m_miter_limit; }
    uint32_t getFillRule() const;
    uint32_t getCapStyle() const;
    uint32_t getJoinStyle() const;
    XoStringRef getLabel() const { return m_label; }
    const uint8_t* getDashes() const { return m_dashes; }
    uint16_t getDashCount() const { return m_dash_count; }
    const XoPoint* getPoints() const { return m_points; }
    uint32_t getPointCount() const { return m_point_count; }
    const XoPoint* getMarkerPoints() const { return m_marker_points; }
    uint32_t getMarkerPointCount() const { return m_marker_point_count; }
    XoGradient* getFillGradient() const { return m_fill_gradient; }
    XoGradient* getStrokeGradient() const { return m_stroke_gradient; }
    XoGraphicEditTool* getEditTool() const { return m_edit_tool; }

    // Setters of the property rows (no redraw of their own: the rows call changed).
    void setLineSizeValue(uint16_t size) { m_line_size = size; }
    void setAngleValue(uint16_t angle) { m_angle = angle; }
    void setStartAngleValue(uint16_t angle) { m_start_angle = angle; }
    void setArcAngleValue(uint16_t angle) { m_arc_angle = angle; }
    void setRoundRadiusValue(uint16_t radius) { m_round_radius = radius; }
    void setArrowSizeValue(uint16_t size) { m_arrow_size = size; }
    void setPolySidesValue(uint16_t sides) { m_poly_sides = sides; }
    void setMarkerLineSizeValue(uint16_t size) { m_marker_line_size = size; }
    void setMiterLimitValue(float limit) { m_miter_limit = limit; }
    void setFillRuleValue(uint32_t rule);
    void setCapStyleValue(uint32_t cap);
    void setJoinStyleValue(uint32_t join);
    void setLabelValue(XoStringRef label);
    // Takes the array (memory primitives; null with 0 removes them).
    void takePoints(XoPoint* points, uint32_t count);
    void takeMarkerPoints(XoPoint* points, uint32_t count);
    // Copies the dash bytes; false when memory runs out.
    bool setDashesValue(const uint8_t* dashes, uint16_t count);
    // Takes the gradient (null removes it).
    void setFillGradient(XoGradient* gradient);
    void setStrokeGradient(XoGradient* gradient);
    void setEditTool(XoGraphicEditTool* tool);
    void dropOutline();
    void dropReferencePoints();

    // Geometry.
    // The control rectangle of a point rectangle, and the reverse.
    XoRectangle getOuterRect(const XoRectangle& points_rect) const;
    XoRectangle getInnerRect(const XoRectangle& control_rect) const;
    // For polygon, curve and line without dontResize: the rectangle from the points' bounds.
    void recomputeRect();
    // Redraws after a property change; `old_rect` is the rectangle before it.
    void changed(const XoRectangle& old_rect);
    // After each shape whose last point differs from its first, a copy of the first (polygons
    // of more than one point only); false when the result would pass 65535 points.
    static bool CloseSubpaths(uint32_t style, XoPoint*& x_points, uint32_t& x_count);
    bool closeSubpaths(XoPoint*& x_points, uint32_t& x_count) const {
        return CloseSubpaths(getStyle(), x_points, x_count);
    }
    // The point editing tool's change of one point; `finish` refits and redraws.
    void setPoint(uint32_t index, int16_t x, int16_t y, bool finish);
    // The closed outline of a regular polygon inside the rectangle (polySides + 1 points, in a
    // new array of the memory primitives); false when memory runs out.
    bool makeRegularOutline(const XoRectangle& rect, XoPoint*& r_points, uint32_t& r_count) const;
    // The outline points of the effective points property for the rectangle-made styles.
    bool makeEffectivePoints(XoPoint*& r_points, uint32_t& r_count) const;
    // The stroke's reach beyond the point rectangle (the arrow extent with arrows).
    int32_t getArrowExtent() const;

  private:
    // The extent added on every side of the point rectangle.
    int32_t strokeExtent() const;
    void scalePointsTo(const XoRectangle& new_rect);
    // The copy of the points relative to the inner rectangle, made when missing; false when
    // there is none.
    bool makeReferencePoints();
    // The points from the copy, scaled into the inner rectangle.
    void applyReferencePoints(const XoRectangle& target);
    void flip(bool horizontal);
    void freeArrays();

    uint16_t m_line_size = 1;
    uint16_t m_angle = 0;
    uint16_t m_start_angle = 0;
    uint16_t m_arc_angle = 360;
    uint16_t m_round_radius = 15;
    uint16_t m_arrow_size = 3;
    uint16_t m_poly_sides = 4;
    uint16_t m_dash_count = 0;
    uint16_t m_marker_line_size = 1;
    uint8_t* m_dashes = nullptr;
    XoPoint* m_outline = nullptr;
    uint32_t m_outline_count = 0;
    XoPoint* m_points = nullptr;
    uint32_t m_point_count = 0;
    XoPoint* m_marker_points = nullptr;
    uint32_t m_marker_point_count = 0;
    XoPoint* m_reference_points = nullptr;
    XoRectangle m_reference_rect = {0, 0, 0, 0};
    XoStringRef m_label = nullptr;
    XoGradient* m_fill_gradient = nullptr;
    XoGradient* m_stroke_gradient = nullptr;
    XoGraphicEditTool* m_edit_tool = nullptr;
    float m_miter_limit = 10.0f;

    friend struct XoGraphicDrawing;
};

// The graphic's property rows and enumeration types.
extern const XoPropertyEnumType kXoGraphicStyleType;
extern const XoPropertyEnumType kXoGraphicFillRuleType;
extern const XoPropertyEnumType kXoGraphicEditModeType;
extern const XoPropertyEnumType kXoGraphicCapStyleType;
extern const XoPropertyEnumType kXoGraphicJoinStyleType;
extern const XoPropertyEnumType kXoGradientFillKindType;
extern const XoPropertyEnumType kXoGradientFillQualityType;
extern const XoPropertyTable kXoGraphicPropertyTable;
