// The X11 screen's state: the connection, its atoms, the resolution and displays, the windows
// of stacks by their X ids with their image surfaces and exposed regions, the keys held down,
// and the close requests waiting for a dispatching wait. Xlib's headers stay behind this one.
#pragma once

#include "graphics/region.h"
#include "objects/object_handle.h"
#include "platform/x11/window_shape.h"
#include "platform/x11/x11_screen_internal.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#include <X11/keysym.h>
#include <sys/ipc.h>
#include <sys/shm.h>

struct XoStackWindow;
struct XoX11InputMethodState;
struct XoX11Preedit;
struct XoTileCache;
struct XoImageBitmap;
class XoPattern;

enum : int {
    kAtomWmProtocols,
    kAtomWmDeleteWindow,
    kAtomNetWmName,
    kAtomUtf8String,
    kAtomNetWmWindowType,
    kAtomNetWmWindowTypeNormal,
    kAtomNetWmWindowTypeDialog,
    kAtomNetWmWindowTypeUtility,
    kAtomNetWmWindowTypePopupMenu,
    kAtomNetWmWindowTypeDropdownMenu,
    kAtomNetWmWindowTypeTooltip,
    kAtomNetWmWindowTypeDesktop,
    kAtomNetWmState,
    kAtomNetWmStateModal,
    kAtomMotifWmHints,
    kAtomNetWorkarea,
    kAtomNetWmPid,
    kAtomNetWmStateSkipTaskbar,
    kAtomNetWmStateFullscreen,
    kAtomXSettingsSettings,
    kAtomManager,
    kAtomWmState,
    kAtomNetWmStateHidden,
    kAtomNetWmWindowTypeDock,
    kAtomNetSupportingWmCheck,
    kAtomNetWmWindowOpacity,
    kAtomNetWmStateAbove,
    kAtomCount,
};

// A stack's window: its X window, the record the stack holds, its input context, its content
// size in device pixels, the image it is painted from and the area exposed since the last paint.
struct XoX11Window {
    XoObjectHandle stack;
    XoStackWindow* record = nullptr;
    Window window = 0;
    XIC ic = nullptr;
    // What its input context composes (x11_input_method.cpp).
    XoX11Preedit* preedit = nullptr;
    int16_t device_x = 0, device_y = 0;
    uint16_t device_width = 0, device_height = 0;
    bool mapped = false;
    bool takes_focus = true;
    XImage* image = nullptr;
    XShmSegmentInfo shm{};
    bool shm_attached = false;
    Region exposed = nullptr;
    // The window's tile cache, the ids its card and background layers had last frame and the
    // card that frame drew (another card redraws the whole window).
    XoTileCache* tiles = nullptr;
    uint32_t card_layer = 0;
    uint32_t background_layer = 0;
    XoObjectHandle card;
    // The stack's view when the window was made or last configured.
    XoStackView view;
    // The title the window has.
    std::string title;
    bool title_set = false;
    // The shape the stack's window-shape image gives (none: a rectangle); a window of an alpha
    // shape has the screen's 32-bit visual, and its pixels are weighted by the alpha.
    XoWindowShapeMask shape;
    bool argb = false;
    // The stack's window is not opaque (a 32-bit window too): its pixels keep the alpha the
    // card's rendering leaves, over nothing.
    bool composed = false;
    uint32_t exposed_rectangles = 0;
    uint64_t exposed_pixels = 0;

    void addExposed(const XoRectangle& rect);
};

// A 32-bit property of the window (its items as longs); empty when it has none.
std::vector<long> XoX11LongProperty(Display* display, Window window, Atom property);

// The runs of a shape (one row high, by rows) as the YX-banded rectangles of an X shape: a row
// whose runs are those of the band above it makes the band's rectangles one row taller.
std::vector<XRectangle> XoX11ShapeBands(const std::vector<XoRectangle>& runs);

struct XoX11ScreenState {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    GC gc = nullptr;
    XIM im = nullptr;
    XoX11InputMethodState* input_method = nullptr;
    bool shared_memory = false;
    bool direct_pixels = true;
    // The shared-memory segment of the last window image let go, still attached to the server,
    // kept for the next window of the screen's visual (0 bytes: none): a window opened after
    // another closed needs no new segment, attachment or round trip.
    XShmSegmentInfo spare_shm{};
    size_t spare_bytes = 0;
    // The shape extension (windows shaped by an image, input shapes), and the 32-bit visual with
    // alpha of windows with an alpha shape: its colour map and the GC of its depth (made when
    // the first such window needs them; no visual, and such windows have the screen's).
    bool shape_extension = false;
    bool argb_checked = false;
    Visual* argb_visual = nullptr;
    Colormap argb_colormap = 0;
    GC argb_gc = nullptr;
    Atom atoms[kAtomCount] = {};
    double horizontal_dpi = 96, vertical_dpi = 96, scale = 1.0;
    XoDisplayInfo info;
    std::unordered_map<Window, XoX11Window*> windows;
    std::map<uint32_t, Cursor> cursors;
    // The backdrop's window, its colour and pattern (retained, null for none), whether it is
    // shown and whether the application's deactivation took it off (hideBackdrop).
    Window backdrop = 0;
    XoColor backdrop_colour = {0, 0, 0};
    XoPattern* backdrop_pattern = nullptr;
    bool backdrop_shown = false;
    bool backdrop_away = false;
    // The window holding the grab of an open menu (0 none): its releases count as inside it.
    Window grab = 0;
    // Whether a window's copy onto itself paints what it uncovers.
    bool expose_on_copy = false;
    // Called once the rubber band of a snapshot holds the pointer and the keyboard (for tests,
    // which drive it from outside).
    std::function<void()> snapshot_ready;
    // The dock windows (panels, task bars) of other clients that hiding the task bar unmapped;
    // whether the engine hides the task bar, and whether it gave the docks back while the
    // application is inactive.
    std::vector<Window> hidden_docks;
    bool taskbar_hidden = false;
    bool docks_lent = false;
    // Whether the application is active (one of its windows has the focus), and a window of the
    // engine lost the focus: whether the application is still active is asked.
    bool active = true;
    bool focus_check = false;
    // The engine's window that has the keyboard focus as the server last told (0 none), and
    // whether it closed or hid while it had it: without a window manager nothing else gives the
    // focus back, so the front window of the engine takes it at the end of the pump.
    Window focused = 0;
    bool refocus = false;
    XoX11PaintCounters counters;
    std::vector<XoObjectHandle> close_requests;
    // The keys held down: each key's engine code as it was pressed.
    std::map<unsigned int, uint32_t> keys_down;
    uint32_t last_key = 0;
    uint32_t last_character = 0;
    // The keys that with Control interrupt a running script (the period, Cancel, Break) as
    // key codes of the keyboard mapping, read again when it changes; and the polls of the abort
    // key since the last look at the events the server sent, and when that look was.
    std::vector<KeyCode> abort_keys;
    bool abort_pressed = false;
    uint32_t abort_polls = 0;
    std::chrono::steady_clock::time_point abort_scan;
    // The settings manager: its selection, the window that owns it (0 without one) and the
    // resolution it publishes.
    Atom settings_selection = 0;
    Window settings_owner = 0;
    double settings_dpi = 0;
    bool resolution_from_resources = false;

    // The screen whose windows the screen update paints (one screen at a time).
    static XoX11ScreenState* painting;
    static void PaintStackRegion(XoObject* stack, XoGRegion* region);

    void internAtoms();
    void readDisplays();
    // Reads the displays again: when they changed, the backdrop covers the new working area and,
    // when asked, the default stack's card hears "desktopChanged".
    void displaysChanged(bool notify);
    // Finds the settings manager and takes its settings (watching its window for changes).
    void readSettings();
    // Settings events: a manager arriving, its settings changing, its window going.
    bool settingsEvent(const XEvent& event);
    XoX11Window* find(Window window) const;
    void handleEvent(XEvent& event);
    void button(XoX11Window& window, XoStack* stack, const XButtonEvent& event);
    void keyPress(XoX11Window& window, XoStack* stack, XKeyEvent& event);
    void keyRelease(XoStack* stack, XKeyEvent& event);
    void readAbortKeys();
    bool isAbortKey(const XKeyEvent& event) const;
    void configure(XoX11Window& window, XoStack* stack, const XConfigureEvent& event);
    // The window's iconified state as a window manager tells it (WM_STATE, _NET_WM_STATE_HIDDEN),
    // handed to the stack through the event queue.
    void windowStateChanged(XoX11Window& window, XoStack* stack);
    // A press or release on the backdrop: the top stack's window comes forward, and the default
    // stack's card hears of it.
    void backdropButton(const XButtonEvent& event);
    // The backdrop's background made again from its pattern or colour at its size.
    void paintBackdrop();
    // The pattern tiled over the size (device pixels) as a pixmap; 0 without a pattern, when the
    // pattern has no picture, or when the visual does not take the engine's pixels.
    Pixmap backdropPicture(uint32_t width, uint32_t height);
    // The application became active or inactive (ignored when it already was).
    void activeChanged(bool now_active);
    // Maps the stack's window at the front, behind the palettes that float before it.
    void mapAbove(XoStack* stack, Window handle);
    // The window is going off the screen: when it has the focus, another is to take it.
    void losingWindow(Window handle);
    // Gives the focus to the frontmost shown window of the engine that takes it and is not
    // blocked by a modal one (none without a window manager taking care of it).
    void refocusFront();
    // Whether a window manager runs (one that announces itself on the root window).
    bool hasWindowManager() const;
    // The dock windows of the screen (top-level windows of the dock type of other clients).
    std::vector<Window> dockWindows() const;
    // Takes the docks shown now off the screen (remembering them), or puts those back.
    void takeDocks(bool off);
    void paintExposed(XoX11Window& window);
    void paint(XoX11Window& window, Region region);
    // The stack's update region (card coordinates, logical pixels): its tiles rendered again and
    // the area put on the window.
    void paintDirty(XoX11Window& window, XoGRegion* region);
    bool frameWindow(XoX11Window& window, XoStack* stack);
    void compose(XoX11Window& window, XoTileCache* cache, const XRectangle& bounds);
    // A composed window's area cleared to transparent, before it is drawn.
    void clearComposed(XoX11Window& window, const XRectangle& bounds);
    void put(XoX11Window& window, const XRectangle& bounds);
    bool ensureImage(XoX11Window& window);
    // Detaches and frees a shared-memory segment of the screen's.
    void freeSegment(XShmSegmentInfo& shm);
    // The GC for drawing into the window (of its depth).
    GC gcOf(XoX11Window& window);
    // The 32-bit visual with alpha; false when the screen has none.
    bool findArgbVisual();
    // The shape of the stack's window-shape image at the window's scale (kind none without one).
    void readShape(XoStack* stack, XoWindowShapeMask& r_mask);
    // Gives the window the outline and input area of its shape, or takes them away.
    void applyShape(XoX11Window& window);
    // The decorations and functions a window manager gives the window (_MOTIF_WM_HINTS).
    void setDecorationHints(Window handle, XoStack* stack, const XoStackView& view);
    // WM_NORMAL_HINTS: the window's place and size and the stack's size limits (one size for a
    // stack that cannot be resized).
    void setSizeHints(const XoX11Window& window, XoStack* stack);
    void releaseImage(XoX11Window& window);
    void destroyWindow(XoX11Window* window);
    // The X cursor of one of the engine's cursors (standard ones made on first use; 0 the
    // window's default).
    Cursor cursorOf(uint32_t cursor);

    // Snapshots (x11_snapshot.cpp), in device pixels of the root window. The windows' paints and
    // exposes done now; the content area of a window (false when it is none); the content area
    // of the topmost window shown under a point (false over no window); the rubber band the user
    // drags out over the capture area (false when cancelled); the root's pixels of an area
    // stretched into a new bitmap of the size, alpha 255.
    void paintPending();
    bool contentArea(Window window, XoGIntegerRectangle& r_area);
    bool windowAreaAt(int32_t x, int32_t y, XoGIntegerRectangle& r_area);
    bool chooseArea(const XoGIntegerRectangle& capture, XoGIntegerRectangle& r_area);
    bool captureArea(const XoGIntegerRectangle& area, uint32_t width, uint32_t height,
                     XoImageBitmap*& r_bitmap);
};
