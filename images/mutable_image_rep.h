// The editable picture of an image being painted: one premultiplied bitmap, the paint tools that
// draw into it with the mouse (brush, eraser and spray stamp their shape along the path; pencil;
// bucket fill; line, rectangle, rounded rectangle, oval and regular polygon rubber-banded from a
// saved copy; polygon and curve point by point), the undo bitmap of the last action, and the
// select tool's selection rectangle with its floating bitmap (lifted, moved, dropped back,
// pasted, rotated, flipped). Positions arrive in card coordinates; the origin says where the
// image lies on the card. Every change is reported through the owner's redraw.
#pragma once

#include "graphics/geometry.h"
#include "images/formats/image_bitmap.h"
#include "images/image_rep.h"

#include <cstdint>
#include <vector>

class XoContext;
class XoImage;

// The tools by number (the stack's current tool).
enum : uint32_t {
    kXoPaintToolBrowse = 1,
    kXoPaintToolBrush = 2,
    kXoPaintToolBucket = 3,
    kXoPaintToolCurve = 5,
    kXoPaintToolDropper = 6,
    kXoPaintToolEraser = 7,
    kXoPaintToolHelp = 10,
    kXoPaintToolImage = 11,
    kXoPaintToolLasso = 12,
    kXoPaintToolLine = 13,
    kXoPaintToolOval = 14,
    kXoPaintToolPencil = 15,
    kXoPaintToolPointer = 16,
    kXoPaintToolPolygon = 17,
    kXoPaintToolRectangle = 18,
    kXoPaintToolRegularPolygon = 19,
    kXoPaintToolRoundRectangle = 20,
    kXoPaintToolSelect = 24,
    kXoPaintToolSpray = 25,
    kXoPaintToolText = 26,
};
// Brush, bucket, curve, eraser, pencil, polygon, select and spray.
bool XoToolIsPaintTool(uint32_t tool);
// Every tool that paints into an image or selects in it (the paint tools and the shape tools).
bool XoToolPaintsImages(uint32_t tool);

// The state flags.
enum : uint32_t {
    kXoPaintStateDragging = 0x1,
    kXoPaintStateSelection = 0x2,
    kXoPaintStateFloating = 0x4,
    kXoPaintStateMoving = 0x8,
    kXoPaintStateModified = 0x10,
};

// A stamp shape: a premultiplied picture and its hot spot (counted from 1).
struct XoPaintShape {
    XoImageBitmap* bitmap = nullptr; // owned
    int16_t hot_x = 1, hot_y = 1;
};
// The built-in shapes 1 to 36 (round, square and spray shapes of twelve sizes each), made on
// demand and kept; null outside that range or when memory runs out.
const XoPaintShape* XoPaintBuiltInShape(uint32_t number);

class XoMutableImageRep final : public XoImageRep {
  public:
    // Takes over the premultiplied bitmap.
    XoMutableImageRep(XoImage* owner, XoImageBitmap* bitmap);
    ~XoMutableImageRep() override;

    uint32_t getType() const override;
    uint32_t getDataCompression() override;
    uint32_t getFrameCount() override;
    bool getFrameDuration(uint32_t index, uint32_t& r_duration) override;
    // An unpremultiplied copy, valid until unlocked.
    bool lockBitmapFrame(uint32_t index, float density, XoImageBitmap*& r_bitmap) override;
    void unlockBitmapFrame(uint32_t index, XoImageBitmap* bitmap) override;
    // An image borrowing the premultiplied pixels.
    bool lockFrame(uint32_t index, float density, XoImageFrame& r_frame) override;
    bool getGeometry(uint32_t& r_width, uint32_t& r_height) override;
    bool isBusy() override;

    // The mouse, with card coordinates and the tool in effect. Each answers whether it took the
    // event.
    bool mouseDown(uint32_t tool, uint16_t button);
    bool mouseMove(uint32_t tool, int16_t x, int16_t y);
    bool mouseUp(uint32_t tool, uint16_t button);
    bool doubleDown(uint32_t tool, uint16_t button);
    bool doubleUp(uint32_t tool, uint16_t button);
    // Ends an action in progress (a polygon being drawn, a drag) as it stands.
    void endPaint(uint32_t tool);
    bool isDragging() const { return (m_state & kXoPaintStateDragging) != 0; }

    // Undo swaps the picture with the one before the last action (not while dragging); the
    // freeing of the undo step drops that copy.
    void undo();
    void freeUndo();
    // Starts an undoable action: the undo copy is taken and the image marked modified.
    bool beginUndoableAction();

    // The premultiplied picture (owned by the representation).
    XoImageBitmap* getBitmap() const { return m_bitmap; }
    // Replaces the picture (taken over) and forgets the undo copy.
    void replaceBitmap(XoImageBitmap* bitmap);
    // The image's place on the card.
    void setRect(const XoRectangle& rect);
    XoPoint getOrigin() const { return m_origin; }
    uint32_t getState() const { return m_state; }

    // The selection (image_selection.cpp).
    bool hasSelection() const { return (m_state & kXoPaintStateSelection) != 0; }
    bool isFloating() const { return (m_state & kXoPaintStateFloating) != 0; }
    XoRectangle getSelectionRect() const { return m_selection; }
    const XoImageBitmap* getFloatingBitmap() const { return m_floating; }
    // The whole picture (or the rectangle) as a floating selection.
    bool selectRect(const XoRectangle& rect);
    bool liftSelection(bool clear_source);
    void clearSelection();
    void dropSelection();
    void startMoving(bool copy);
    // A copy of B floats, centred in the selection or in the picture (premultiplied).
    bool paste(const XoImageBitmap* bitmap, uint32_t& x_tool);
    // Rotates the selection (or the whole picture) by whole degrees; with `good` bilinearly.
    bool rotate(int32_t degrees, bool good, bool location_locked);
    void flip(bool horizontal);
    // No selection: the picture; floating: the floating bitmap; else the rectangle's pixels
    // (premultiplied).
    bool copySelectionBitmap(XoImageBitmap*& r_bitmap) const;
    // The floating bitmap over the picture at the selection (card coordinates) is drawn by the
    // image; this answers it as an image borrowing the pixels (one reference), or null.
    XoGImage* createFloatingImage() const;

    // The select tool's share of the mouse (image_selection.cpp).
    void selectDown(int16_t x, int16_t y);
    void selectMove(int16_t x, int16_t y);
    void selectEnd();

  private:
    friend struct XoPaintAccess;
    void redraw(const XoRectangle& image_rect);
    void redrawAll();
    void startAction(uint32_t tool, uint16_t button);
    void continueAction(uint32_t tool);
    void endAction(uint32_t tool);
    void stamp(uint32_t tool);
    void compositeMask(const XoRectangle& rect, bool erase);
    void pencil();
    void floodFill(int32_t x, int32_t y);
    void shapeStart();
    void shapeUpdate(uint32_t tool);
    void drawShape(uint32_t tool);
    void finishPoints(uint32_t tool);
    bool polygonDown(uint16_t button);
    XoPoint relative(XoPoint card_point) const;

    XoImage* m_owner;
    XoImageBitmap* m_locked_copy = nullptr;
    XoImageBitmap* m_bitmap;
    XoImageBitmap* m_floating = nullptr;
    XoImageBitmap* m_undo = nullptr;
    XoImageBitmap* m_rubber_band = nullptr;
    std::vector<uint8_t> m_mask;
    XoPoint m_origin = {0, 0};
    XoRectangle m_selection = {0, 0, 0, 0};
    uint32_t m_state = 0;
    XoPoint m_mouse = {0, 0};
    XoPoint m_previous = {0, 0};
    uint8_t m_busy = 0;
};

// The floating bitmap at the selection and the selection's dashed outline (not during a
// scripted drag), in card coordinates.
void XoPaintDrawOverlay(XoContext* context, XoMutableImageRep* rep);
// The outline's dash phase (0-7), advanced by the selection's timer.
extern uint8_t Xopaintdashphase;

// The image holding the selection, or null.
XoImage* XoPaintSelectionImage();

// The editable representation of a representation, or null.
XoMutableImageRep* XoMutableImageRepFrom(XoImageRep* rep);
