// The X11 screen's class (private to platform/: the rest of the engine opens it through
// XoX11ScreenOpen and talks to it as a display). The screen over X11, written directly over Xlib: the
// connection (its descriptor joins the wait's poll), the screen's rectangle and working area, one display
// with its resolution (Xft.dpi, else the screen's size) and the scale between logical and device pixels,
// stack windows with the hints of their window mode, their geometry, painting from the engine's own image
// surfaces (XShmPutImage, XPutImage without shared memory), and the input translation of the window procedure
// into the engine's event queue: buttons, moves, enter and leave, the wheel, focus, keys as keysyms (XKB,
// detectable auto-repeat) with their text through an input method (XIM, Xutf8LookupString), cursors, and the
// close request.
#pragma once

#include "platform/x11/x11_screen.h"
#include "runtime/display.h"
#include "stacks/stack_window.h"

#include <cstdint>
#include <functional>

class XoStack;
struct XoTileCache;
struct XoTileCacheStatistics;
struct XoX11ScreenState;

// What the screen counts for tests and benchmarks: window paints and the pixels they put.
struct XoX11PaintCounters {
    uint64_t paints = 0;
    uint64_t rectangles = 0;
    uint64_t pixels = 0;
    // Paints of stacks' update regions pushed by the screen update.
    uint64_t updates = 0;
};

// The card area (stack coordinates) under a window area (device pixels), the window area
// covering a card area, and the card point under a window point: through the stack's view and
// the screen's scale, the outer edges of the rectangles taken, clamped.
XoRectangle XoWindowDeviceToCardRect(const XoGIntegerRectangle& device, double scale,
                                     const XoStackView& view);
XoGIntegerRectangle XoWindowCardToDeviceRect(const XoRectangle& card, double scale, const XoStackView& view);
XoPoint XoWindowDeviceToCardPoint(int32_t x, int32_t y, double scale, const XoStackView& view);

class XoX11Screen : public XoDisplay {
  public:
    // Connects to the display (null or empty: $DISPLAY); null when it cannot be opened.
    static XoX11Screen* open(XoStringRef display_name, bool shared_memory);
    ~XoX11Screen() override;

    bool createStackWindow(XoStack* stack) override;
    void destroyStackWindow(XoStack* stack) override;
    uint32_t getWindowId(XoPlatformWindow* window) override;
    bool pumpNativeEvents(bool dispatch) override;
    // What the server sent so far joins the engine's queue first, then the kind is dropped.
    void flushEvents(uint32_t kind) override;
    int getEventDescriptor() override;
    // The abort key (Control with the period, Cancel or Break): also looked for, now and then,
    // among the events the server sent while no wait read them (a running script reads none).
    bool pollAbortKey() override;
    bool pickScreenColor(XoObject* stack, int16_t x, int16_t y, XoColor& r_colour) override;
    bool getStackWindowRect(XoStack* stack, XoRectangle& r_rect) override;
    void applyStackWindowRect(XoStack* stack) override { applyStackRect(stack); }
    void setStackWindowIconic(XoStack* stack, bool iconic) override;
    void transferStackWindow(XoStack* from, XoStack* to) override;
    // Raises the stack's window above the others; activating maps it too and gives it the focus.
    void raiseStackWindow(XoStack* stack, bool activate) override;
    void showStackWindow(XoStack* stack, bool shown) override;
    void setStackWindowEnabled(XoStack* stack, bool enabled) override;
    void setStackWindowOpacity(XoStack* stack, uint8_t percent) override;
    // A window shaped by an image: its outline and input area follow the image's alpha (clicks
    // on transparent pixels reach what lies below); partial alpha gives it a 32-bit visual. A
    // change between the two kinds of visual makes a new X window in place of the old one: same
    // place, title, stacking and state.
    bool updateStackWindowShape(XoStack* stack) override;
    // The drag image (x11_drag_image.cpp): an override-redirect window of the image's pixels
    // (shaped by their alpha, on the 32-bit visual for partial alpha) whose input area is empty,
    // so the window under the pointer stays the drop target; it follows the pointer's moves.
    bool showDragImage(XoStack* stack, uint32_t image_id, XoPoint offset) override;
    void hideDragImage() override;
    // The drag image's X window (0 while none is shown), for tests.
    uint64_t getDragImageWindow() const;
    // Hiding the task bar takes the dock windows of other clients off the screen (those shown
    // now); showing it puts them back.
    void setTaskbarShown(bool shown) override;
    // The engine's own file, folder and colour dialogs open as windows of this screen.
    bool hasFeature(uint32_t feature) override;

    // The screen in logical pixels, its working area, the displays and the scale factor.
    XoRectangle getScreenRect() const;
    XoRectangle getWorkingArea() const;
    const XoDisplayInfo& getDisplay() const;
    double getScaleFactor() const;
    double getHorizontalDpi() const;
    double getVerticalDpi() const;

    // Moves and sizes the window so that its content has the stack's rectangle.
    void applyStackRect(XoStack* stack);
    // Sets the window's title from the stack (its title, else its name).
    void setStackWindowTitle(XoStack* stack);
    // Paints the region of the window now (device pixels, window coordinates); the whole
    // window when `rect` is null.
    void paintStackWindow(XoStack* stack, const XoRectangle* rect);
    // Composes the window from a tile cache's last frame (the rectangle, device pixels, or the
    // whole window) and puts it on the screen; the benchmark drives its own cache through it.
    void compositeStackWindow(XoStack* stack, XoTileCache* cache, const XoRectangle* rect);
    // The statistics of the stack window's own tile cache; false without one.
    bool getWindowTileStatistics(XoStack* stack, XoTileCacheStatistics& r_statistics) const;
    // Sets the keyboard focus to the stack's window.
    void focusStackWindow(XoStack* stack);
    // The cursor of the stack's window: a font cursor by its shape number, 0 the default.
    void setStackCursor(XoStack* stack, uint32_t shape);
    // The backdrop (x11_backdrop.cpp): a window under every stack window covering the first
    // display's working area (the whole screen when the task bar was hidden, which comes back),
    // filled with the pattern tiled at the screen's scale or with the colour; hiding it unmaps it.
    void showBackdrop(const XoColor& colour, XoPattern* pattern) override;
    void hideBackdrop() override;
    bool isBackdropShown() const;
    // Whether one of the engine's windows has the focus (the application is active).
    bool isApplicationActive() const;
    // Area copies (x11_copy_area.cpp), for windows and pixmaps (records of kind 0 and 1, device
    // pixels): onto the same window the contents scroll within the source rectangle and, with
    // the expose-on-copy flag, what the scroll uncovers and what the source could not give is
    // painted again at once; between two drawables the rectangle is combined with the ink as the
    // raster operation (0 clear to 15 set; others copy). Nothing without both records, or when
    // the drawables' depths differ.
    void setExposeOnCopy(bool flag);
    void copyArea(const XoPlatformWindow* source, const XoPlatformWindow* destination, int16_t source_x,
                  int16_t source_y, uint16_t width, uint16_t height, int16_t destination_x,
                  int16_t destination_y, uint8_t ink);
    // The screen's pixels (x11_snapshot.cpp): the capture area is the display's viewport; a
    // rectangle (logical pixels) is taken relative to the screen, or to the content area of the
    // window with the id (its whole content when the rectangle has no size); a rectangle of no
    // size without a window takes the content of the window under its origin; no rectangle and
    // no window lets the user drag one out (Escape cancels, a click takes the window under it).
    // The part inside the capture area is written back (logical pixels) and becomes a new bitmap
    // of the wanted size (else its logical size); false for none.
    bool snapshot(XoRectangle& x_rect, uint32_t window_id, const XoPoint* size,
                  XoImageBitmap*& r_bitmap) override;
    // Called once a snapshot's rubber band holds the pointer and the keyboard, for tests.
    void setSnapshotReadyHook(std::function<void()> hook);
    // Flushes what was asked of the server; waits until the server has done it.
    void flush();
    void sync();

    // The interface's queries and requests (x11_cursors.cpp): the pointer, the buttons and
    // modifiers from the server, the keys held, moving the pointer, the screen's kind, the
    // bell, and cursors (standard ones by font shape, the engine's images as ARGB cursors).
    bool queryMouse(XoPoint& r_screen_loc, uint32_t& r_buttons) override;
    uint32_t queryModifiers() override;
    bool queryKeysDown(std::vector<uint32_t>& r_keys) override;
    bool setMouseLoc(XoPoint screen_loc) override;
    XoStack* getStackAtPoint(XoPoint screen_loc) override;
    bool getScreenRectangle(bool working, XoRectangle& r_rect) override;
    double getScreenPixelScale() override;
    uint32_t getScreenDepth() override;
    bool getScreenName(XoStringRef& r_name) override;
    bool getScreenVendor(XoStringRef& r_vendor) override;
    int32_t getScreenVisualClass() override;
    void beep() override;
    void setStackKeyFocus(XoStack* stack) override;
    void showCursor(XoStack* stack, uint32_t cursor) override;
    uint32_t makeCursor(const uint32_t* argb, uint32_t width, uint32_t height, int32_t hot_x,
                        int32_t hot_y) override;
    void resetCursors() override;
    // The grab of open menus (x11_menu_windows.cpp): the pointer and the keyboard go to the
    // stack's window until released.
    bool grabPointer(XoStack* stack) override;
    void releasePointer() override;
    // Input methods (x11_input_method.cpp): the over-the-spot preedit placed at a card point,
    // the window's composition reset, and the context's style brought up to date as a field
    // takes the focus.
    void setImePosition(XoStack* stack, int16_t x, int16_t y, uint16_t height) override;
    void cancelImeComposition(XoStack* stack) override;
    void activateIme(XoStack* stack, bool on) override;
    // The status icon on the session bus (x11_status_icon.cpp): false, with nothing shown, without
    // a bus or a watcher on it.
    bool setStatusIcon(uint32_t image_id, XoStringRef menu, XoStringRef tooltip) override;
    // The cursor a stack's window shows now (0 the default), for tests.
    uint64_t getWindowCursor(XoStack* stack) const;
    // The X cursor the screen made for a standard cursor (0-28; 0 when not made yet), for tests.
    uint64_t getStandardCursorHandle(uint32_t cursor) const;

    const XoX11PaintCounters& getPaintCounters() const;
    // The native handle of the stack's window (0 without one) and of the backdrop.
    uint64_t getNativeWindow(XoStack* stack) const;
    uint64_t getBackdropWindow() const;

  private:
    XoX11Screen();
    // Makes the stack's window; with `behind` (an X window) it goes right behind that one, shown
    // only when the stack is visible and not iconified, else it is mapped at the front.
    bool makeStackWindow(XoStack* stack, uint64_t behind);
    XoX11ScreenState* m_state = nullptr;
};
