// The image control: a picture on a card. It holds one image representation (the stored
// picture's bytes, a referenced file, or a legacy run-length record) and adds what a card
// needs: its rectangle and how it follows the picture's size, the display rotation, the current
// frame and the animation passes of a picture of several frames, the hot spot of a cursor, the
// nine-slice centre rectangle and the resize quality. Its record in stack files is kind 14.
#pragma once

#include "graphics/geometry.h"
#include "images/image_rep.h"
#include "objects/control.h"

#include <cstdint>
#include <functional>

class XoMutableImageRep;
class XoPattern;

// The image's bits of the object flags word.
enum : uint32_t {
    kXoImageFlagDontDither = 0x4000,
    kXoImageFlagTrueColorRLE = 0x8000,
    kXoImageFlagHasFileName = 0x10000,
    kXoImageFlagCompressionMask = 0x60000,
    kXoImageFlagLegacyNoBlack = 0x80000,
    kXoImageFlagHasRepeatCount = 0x100000,
    kXoImageFlagPalindromeFrames = 0x200000,
    kXoImageFlagDrawingFormat = 0x400000,
    kXoImageFlagHasStoredSize = 0x800000,
    kXoImageFlagAlwaysBuffer = 0x1000000,
    kXoImageFlagConstantMask = 0x2000000,
    kXoImageFlagHasAngle = 0x4000000,
    // Every bit that says what the stored picture is.
    kXoImageFlagPictureBits = 0x8000 | 0x10000 | 0x60000 | 0x80000 | 0x400000,
};
// The state bits of a palindrome animation running backwards and of an animation to start at the
// next draw.
inline constexpr uint32_t kXoImageStateBackwards = 0x1000000;
inline constexpr uint32_t kXoImageStateStartAnimation = 0x2000000;

// The nine-slice centre rectangle; left -32768 (top -32768, right and bottom 65535) is none.
struct XoImageCenterRect {
    int16_t left, top;
    uint16_t right, bottom;
    bool isNone() const { return left == -32768; }
};
inline constexpr XoImageCenterRect kXoImageNoCenterRect = {-32768, -32768, 65535, 65535};

// The resize qualities.
enum : uint8_t {
    kXoImageResizeNormal = 0,
    kXoImageResizeGood = 1,
    kXoImageResizeBest = 2,
};

class XoImage final : public XoControl {
  public:
    XoImage();
    // The copy shares the source's representation; hot spot, angle, repeat count, resize
    // quality, centre rectangle and file name are copied; the current frame is the first.
    XoImage(const XoImage& source);
    ~XoImage() override;
    XoImage& operator=(const XoImage&) = delete;

    static XoImage* From(XoObject* object);

    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) override;
    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void setRect(const XoRectangle& rect) override;
    // The first open of an image that is always buffered (alwaysBuffer, or bufferHiddenImages)
    // begins a use of its picture; the last close ends a pending one.
    void open() override;
    void close() override;
    // A use of the picture: the first follows its size (not with lockLocation), decodes it ahead
    // when buffered and arms the animation of a picture of several frames; the last ends the
    // animation.
    void beginRepUse();
    void endRepUse();
    bool recomputeFont(XoFont* parent_font, bool force) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;
    // The part of the picture under the dirty rectangle; with neither flag the image's ink and
    // opacity are set first.
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    // The source part (sx, sy, sw, sh of the rectangle) drawn at (dx, dy) with the size dw by dh.
    void drawImage(XoContext* context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh, int16_t dx,
                   int16_t dy, uint16_t dw, uint16_t dh);
    // The stippled fill of a picture that could not be read.
    void drawPlaceholder(XoContext* context, const XoRectangle& rect);
    // A point hits where the picture's pixel is not transparent; larger rectangles where they
    // meet the image.
    bool hitTest(const XoRectangle& rect) override;
    // Whether the picture shown at (x, y) of the rectangle is not transparent there, visible or
    // not (button icons hit by their mask); true when the picture cannot be read.
    bool isOpaqueAt(int32_t x, int32_t y);
    // The control's delete; a window the image shaped takes its shape again (without it).
    bool del(bool check_cant_delete) override;
    // "internal" advances the frame animation; other messages go to the control.
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    // Presses and releases (image_input.cpp): "mouseDown" and "mouseUp" under the browse tool,
    // the control's editing under the pointer and image tools.
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    // Under the paint tools the mouse paints into an editable picture (image_editing.cpp).
    bool handleMouseMove(int16_t x, int16_t y) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    // A paint step (kind 8) goes to the editable picture, other kinds to the control.
    void undo(XoUndoRecord* record) override;
    void freeUndo(XoUndoRecord* record) override;

    // Editing (image_editing.cpp). A referenced picture cannot be made editable; an editable
    // one is stored again by flattenEdits (on save, clone and the pointer tool's press).
    bool makeEditable();
    void flattenEdits();
    XoMutableImageRep* getEditableRep() const;
    // A rectangle of the card redrawn (and its magnified part).
    void redrawArea(const XoRectangle& rect);
    // The image moved and sized by the editor; the old rectangle is redrawn with the new.
    void setOrigin(int16_t x, int16_t y, uint16_t width, uint16_t height);
    // The whole picture as a floating selection under the select tool.
    void selectAll();
    // The selected pixels (or the whole picture) for the clipboard, as PNG data.
    bool copySelectionData(XoDataRef& r_data);
    void cutSelection();
    void clearSelection();
    bool pasteBitmap(const XoImageBitmap* bitmap);
    bool pasteImage(XoImage* source);
    bool rotateSelection(int32_t degrees);
    bool flipSelection(bool horizontal);
    void dropSelection();
    // The view of a referenced picture mirrored (nothing stored).
    void flipDisplay(bool horizontal);
    // The picture cut to the rectangle (the image moves there); false for a referenced picture.
    bool crop(const XoRectangle& rect);
    // The selection's outline takes its next dash phase and the next step is scheduled (after
    // the global moveSpeed, in milliseconds) while a selection exists.
    void marchSelection();
    void scheduleMarch();
    // A shape in progress is finished (the tool changes).
    void endToolAction();
    // The magnifier (image_magnifier.cpp): the stack "Magnify" opened on an area (the marquee)
    // around the image-relative point, and closed again (with the flag its stack too).
    void openMagnifier(XoPoint point);
    // The image becomes the magnified one, its marquee of the window size / factor centred on
    // the point and kept inside the image (what the open does before it shows the stack).
    void beginMagnifying(XoPoint point, uint16_t width, uint16_t height);
    void closeMagnifier(bool close_stack);
    // The marching frame around the marquee on the image.
    void drawMarquee(XoContext* context);
    // The part of the magnify control showing the image-relative rectangle is redrawn.
    void redrawMagnified(const XoRectangle& rect);
    // The marquee's pixels enlarged by the factor, drawn with their top left at the control's.
    void drawMagnified(XoContext* context, const XoRectangle& dirty, const XoRectangle& control);
    // The mouse in the magnify control, at points relative to the control.
    bool magnifiedMouseMove(int16_t x, int16_t y);
    bool magnifiedMouseDown(uint16_t button);
    bool magnifiedMouseUp(uint16_t button);
    bool magnifiedDoubleDown(uint16_t button);
    bool magnifiedDoubleUp(uint16_t button);

    // The display flips of a referenced picture (bit 0 horizontal, bit 1 vertical).
    uint8_t getDisplayFlip() const { return m_display_flip; }

    // The picture.
    XoImageRep* getRep() const { return m_rep; }
    // Replaces the representation (retained; null drops the picture) and tells the users.
    void setRep(XoImageRep* rep);
    // The representation of a stored picture by its code; false, nothing changed, for an
    // unknown code.
    bool setCompressedImage(const XoCompressedImage* image);
    // Compresses the bitmap by the engine's paint compression and makes it the picture; with
    // `fit` (and without lockLocation) the rectangle takes the picture's size.
    bool setBitmap(const XoImageBitmap* bitmap, bool fit);
    // Refers to a file: true when a picture was found; the name is kept either way. An empty
    // name drops the picture.
    bool setFileName(XoStringRef name);
    XoStringRef getFileName() const { return m_file_name; }
    // A resident representation over a copy of compressed bytes; clears the file name.
    bool setResidentData(const void* bytes, uint32_t length);
    // After any change of picture: the rectangle follows the picture's size about its centre
    // (not with lockLocation), an animation is armed, the image redrawn.
    void pictureChanged();
    // The representation's geometry; false without a readable picture.
    bool getNaturalSize(uint32_t& r_width, uint32_t& r_height) const;
    // The natural size, else the rectangle's.
    void getSourceSize(uint32_t& r_width, uint32_t& r_height) const;
    // The stored picture's bytes (resident or drawing bytes, a legacy record's data or first
    // plane); null and 0 without them.
    void getStoredBytes(const uint8_t*& r_bytes, uint32_t& r_length) const;
    // The picture for the clipboard: its stored GIF, PNG, JPEG or drawing bytes as they are,
    // else its current frame at the rectangle's size as PNG; false without a picture.
    bool getTransferData(XoDataRef& r_data);
    // The stored picture's byte size ("size").
    uint32_t getStoredSize() const;

    // Display settings.
    int16_t getHotSpotX() const { return m_hot_x; }
    int16_t getHotSpotY() const { return m_hot_y; }
    void setHotSpot(int16_t x, int16_t y) {
        m_hot_x = x;
        m_hot_y = y;
    }
    uint16_t getAngle() const { return m_angle; }
    // Reduced to 0..359; the rectangle takes the rotated bounds about its centre.
    void setAngle(int32_t angle);
    int16_t getCurrentFrame() const { return m_current_frame; }
    // Clamped to the picture's frames.
    void setCurrentFrame(int32_t frame);
    int16_t getRepeatCount() const { return m_repeat_count; }
    // Stored (and marked as set when not negative); on an open image of several frames a count
    // other than 0 restarts the animation at once with the next frame.
    void setRepeatCount(int16_t count);
    // The animation's next frame: forwards, or back and forth with palindromeFrames; each pass
    // past the last frame uses up one repeat.
    void advanceFrame();
    uint8_t getResizeQuality() const { return m_resize_quality; }
    void setResizeQuality(uint8_t quality) { m_resize_quality = quality; }
    // The centre rectangle: none when left is -32768.
    const XoImageCenterRect& getCenterRect() const { return m_center_rect; }
    void setCenterRect(const XoImageCenterRect& rect);

    // The current frame at the rectangle's size, turned by the angle, unpremultiplied (a new
    // bitmap), or false.
    bool copyBitmap(XoImageBitmap*& r_bitmap);
    // The same pixels lent to `reader` for the call: the frame itself when it is already at the
    // rectangle's size and not turned, else a copy made for the call. False when there are none.
    bool readBitmap(const std::function<void(const XoImageBitmap*)>& reader);
    // The transform from the picture's natural size onto the rectangle (at 0, 0), turned by the
    // angle about its centre; false when it is the identity.
    bool getDisplayTransform(XoGAffineTransform& r_transform) const;
    // The representation to draw with the display transform: for "best" quality on an
    // axis-aligned scaling without a centre rectangle, a resampled copy at the rectangle's size
    // (kept while it still matches), the transform then becoming the identity; else the rep.
    XoImageRep* getDrawingRep(XoGAffineTransform& r_transform, bool& r_has_transform);
    // The picture as a tiled paint (one reference): over the representation with the display
    // transform, or a cleared picture of the rectangle's size; the filter of the resize quality.
    XoPattern* createPattern();
    // The whole picture at the rectangle's size centred on (x, y), with the image's ink and
    // opacity and without border or selection (button icons, pictures in text).
    void drawCentered(XoContext* context, int16_t x, int16_t y, bool highlight);
    // The whole picture placed in the area by the gravity code (1 left … 9 center, 10-12 resized
    // to the area); other codes draw nothing.
    void drawWithGravity(XoContext* context, const XoRectangle& area, uint32_t gravity);

  private:
    // Draws the whole picture at the destination with the image's ink and opacity, the border
    // and selection states set aside.
    void drawDecorationFree(XoContext* context, const XoRectangle& destination, bool highlight);
    // Schedules "internal" after the current frame's delay.
    void scheduleFrame();
    // The rectangle takes (width, height) keeping its centre; true when it changed.
    bool followSize(uint32_t width, uint32_t height, bool odd_rule);
    void dropPicture();
    // The display transform without the view's flips.
    bool getTurnTransform(XoGAffineTransform& r_transform) const;
    void notifyUsers(bool deleting);
    uint32_t saveRecord(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version);
    uint32_t loadPicture(XoObjectInputStream& stream, uint32_t version);
    void freeSetAside();

    XoImageRep* m_rep = nullptr;
    XoImageRep* m_resampled_rep = nullptr;
    uint32_t m_rep_use_count = 0;
    XoImageCenterRect m_center_rect = kXoImageNoCenterRect;
    int16_t m_hot_x = 1, m_hot_y = 1;
    uint16_t m_angle = 0;
    int16_t m_current_frame = 0;
    int16_t m_repeat_count = 0;
    int16_t m_repeats_left = 0;
    uint8_t m_resize_quality = kXoImageResizeNormal;
    XoStringRef m_file_name = nullptr;
    bool m_animation_pending = false;
    uint8_t m_display_flip = 0;
    bool m_march_pending = false;

    // The object's colours and patterns while they travel in the extended block.
    struct SetAside {
        XoColor* colors = nullptr;
        XoStringRef* names = nullptr;
        uint16_t color_count = 0;
        uint16_t color_flags = 0;
        uint32_t* patterns = nullptr;
        uint16_t pattern_count = 0;
        bool present = false;
    } m_set_aside;
};

// The tool changed: the image being edited finishes its shape, and the image holding a selection
// stamps it unless the new tool is select.
void XoImageEditingToolChanged(uint32_t tool);
// The magnified image, the magnifier's factor (8 at start) and the marquee (image-relative).
XoImage* XoImageMagnified();
uint16_t XoImageMagnifyFactor();
XoRectangle XoImageMagnifyMarquee();

// The image being edited (the last one painted), or null.
XoImage* XoImageBeingEdited();

// The rotated bounds: ceil(w |cos a| + h |sin a|) by ceil(w |sin a| + h |cos a|).
void XoImageRotatedBounds(uint32_t width, uint32_t height, uint32_t degrees, uint32_t& r_width,
                          uint32_t& r_height);
// The stored picture of a bitmap by the engine's paint compression (run-length for "rle" when
// no pixel is partially transparent, else GIF, JPEG or PNG bytes).
bool XoImageCompressBitmap(const XoImageBitmap* bitmap, bool dither, XoCompressedImage*& r_image);
