// The X11 screen's side of the interface: cursors (the 29 standard cursors as font cursors, the
// engine's own images as ARGB cursors of up to 128 pixels), the pointer's position and buttons
// and the modifiers read from the server, the keys held down, moving the pointer, the screen's
// rectangles, pixel scale, depth, name, vendor and visual class, the bell, the keyboard focus of a stack's
// window, and the reset that makes the standard cursors again.
#include "foundation/text/string.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "platform/x11/x11_state_internal.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include <X11/Xcursor/Xcursor.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The font shape of each standard cursor (0: the window's default, none shown hides it).
constexpr unsigned int kStandardShapes[kXoCursorStandardCount] = {
    0,                 // 0 none (an empty cursor, made apart)
    XC_left_ptr,       // 1 arrow
    XC_pencil,         // 2 brush
    XC_spraycan,       // 3 spray
    XC_dotbox,         // 4 eraser
    XC_spraycan,       // 5 bucket
    XC_watch,          // 6 busy
    XC_crosshair,      // 7 cross
    XC_hand2,          // 8 browse
    XC_xterm,          // 9 I-beam
    XC_left_ptr,       // 10
    XC_pencil,         // 11 pencil
    XC_target,         // 12 dropper
    XC_plus,           // 13 plus
    XC_watch,          // 14 watch
    XC_question_arrow, // 15 help
    XC_watch,          // 16-23 the busy frames
    XC_watch,
    XC_watch,
    XC_watch,
    XC_watch,
    XC_watch,
    XC_watch,
    XC_watch,
    XC_fleur,             // 24 move
    XC_sb_h_double_arrow, // 25 size left and right
    XC_sb_v_double_arrow, // 26 size up and down
    XC_sizing,            // 27 size diagonally
    XC_hand2,             // 28 hand
};
static_assert(std::size(kStandardShapes) == kXoCursorStandardCount);

// Cursors made from images are kept among the screen's cursors above the font shapes.
constexpr uint32_t kImageCursorBase = 0x10000;
constexpr uint32_t kEmptyCursorKey = 0xFFFF;
constexpr uint32_t kLargestCursor = 128;

Window WindowOf(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return 0;
    return static_cast<Window>(stack->getWindow()->window.handle);
}

int16_t ToLogical(int device, double scale) {
    double value = device / scale;
    return static_cast<int16_t>(std::clamp(value, -32768.0, 32767.0));
}

} // namespace

bool XoX11Screen::queryMouse(XoPoint& r_screen_loc, uint32_t& r_buttons) {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_state->display, m_state->root, &root, &child, &root_x, &root_y, &x, &y, &mask)) {
        r_screen_loc = {0, 0};
        r_buttons = Xobuttonstate;
        return false;
    }
    r_screen_loc = {ToLogical(root_x, m_state->scale), ToLogical(root_y, m_state->scale)};
    // X's buttons are the engine's, numbered alike.
    r_buttons = ((mask & Button1Mask) != 0 ? 1u : 0u) | ((mask & Button2Mask) != 0 ? 2u : 0u) |
                ((mask & Button3Mask) != 0 ? 4u : 0u);
    return true;
}

uint32_t XoX11Screen::queryModifiers() {
    Window root = 0, child = 0;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(m_state->display, m_state->root, &root, &child, &root_x, &root_y, &x, &y, &mask))
        return Xomodifierstate;
    return ((mask & ShiftMask) != 0 ? kXoEventModifierShift : 0u) |
           ((mask & ControlMask) != 0 ? kXoEventModifierControl : 0u) |
           ((mask & Mod1Mask) != 0 ? kXoEventModifierAlt : 0u) |
           ((mask & LockMask) != 0 ? kXoEventModifierCapsLock : 0u);
}

bool XoX11Screen::queryKeysDown(std::vector<uint32_t>& r_keys) {
    r_keys.clear();
    for (const auto& [code, key] : m_state->keys_down)
        r_keys.push_back(key);
    std::sort(r_keys.begin(), r_keys.end());
    r_keys.erase(std::unique(r_keys.begin(), r_keys.end()), r_keys.end());
    return true;
}

bool XoX11Screen::setMouseLoc(XoPoint screen_loc) {
    XoPoint device = XoScaleLogicalToDevicePoint(screen_loc, m_state->scale);
    XWarpPointer(m_state->display, None, m_state->root, 0, 0, 0, 0, device.x, device.y);
    XFlush(m_state->display);
    return true;
}

// Down from the root through the mapped windows that hold the point, topmost first: the first
// that is a stack's window (under a window manager, the client inside its frame).
XoStack* XoX11Screen::getStackAtPoint(XoPoint screen_loc) {
    XoPoint device = XoScaleLogicalToDevicePoint(screen_loc, m_state->scale);
    Window window = m_state->root;
    int x = device.x, y = device.y;
    for (;;) {
        // The child of the window that holds the point, then the point in its coordinates.
        Window child = None, below = None;
        int child_x = 0, child_y = 0;
        if (!XTranslateCoordinates(m_state->display, window, window, x, y, &child_x, &child_y, &child) ||
            child == None)
            return nullptr;
        if (Xodispatcher != nullptr)
            if (XoStack* stack = Xodispatcher->findStackByWindowId(static_cast<uint32_t>(child)))
                return stack;
        if (!XTranslateCoordinates(m_state->display, window, child, x, y, &child_x, &child_y, &below))
            return nullptr;
        window = child;
        x = child_x;
        y = child_y;
    }
}

bool XoX11Screen::getScreenRectangle(bool working, XoRectangle& r_rect) {
    r_rect = working ? getWorkingArea() : getScreenRect();
    return true;
}

double XoX11Screen::getScreenPixelScale() {
    return m_state->info.pixel_scale;
}

uint32_t XoX11Screen::getScreenDepth() {
    return static_cast<uint32_t>(m_state->depth);
}

bool XoX11Screen::getScreenName(XoStringRef& r_name) {
    const char* name = DisplayString(m_state->display);
    return XoStringCreateWithCString(name != nullptr ? name : "", r_name);
}

bool XoX11Screen::getScreenVendor(XoStringRef& r_vendor) {
    const char* vendor = ServerVendor(m_state->display);
    return XoStringCreateWithCString(vendor != nullptr ? vendor : "", r_vendor);
}

int32_t XoX11Screen::getScreenVisualClass() {
    // The X visual classes are numbered as the interface reports them (StaticGray 0 ... DirectColor 5).
    return m_state->visual != nullptr ? static_cast<int32_t>(m_state->visual->c_class) : -1;
}

void XoX11Screen::beep() {
    Display* display = m_state->display;
    XoAutoRef<XoString> sound;
    if (!getBeepSound(sound.out()) ||
        !XoStringIsEqualToCString(sound.get(), "internal", kXoStringOptionsNormalizedCaseless)) {
        // The system's bell as the user set it.
        XBell(display, 0);
        XFlush(display);
        return;
    }
    // The keyboard's bell takes the beep's pitch and duration at full loudness (the beepLoudness
    // is always 100) for this one bell only: the settings it had come back in the next request,
    // so other programs' bells are as they were.
    XKeyboardState before{};
    XGetKeyboardControl(display, &before);
    XKeyboardControl control{};
    control.bell_pitch = std::clamp<int>(getBeepPitch(), 0, 32767);
    control.bell_duration = std::clamp<int>(getBeepDuration(), 0, 32767);
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &control);
    XBell(display, 100);
    control.bell_pitch = int(before.bell_pitch);
    control.bell_duration = int(before.bell_duration);
    XChangeKeyboardControl(display, KBBellPitch | KBBellDuration, &control);
    XFlush(display);
}

void XoX11Screen::setStackKeyFocus(XoStack* stack) {
    focusStackWindow(stack);
}

Cursor XoX11ScreenState::cursorOf(uint32_t cursor) {
    if (cursor == kXoCursorNone) {
        // An empty cursor: a 1 x 1 fully transparent image.
        Cursor& empty = cursors[kEmptyCursorKey];
        if (empty == 0) {
            XcursorImage* image = XcursorImageCreate(1, 1);
            if (image != nullptr) {
                image->pixels[0] = 0;
                empty = XcursorImageLoadCursor(display, image);
                XcursorImageDestroy(image);
            }
        }
        return empty;
    }
    if (cursor < kXoCursorStandardCount) {
        unsigned int shape = kStandardShapes[cursor];
        Cursor& font_cursor = cursors[shape];
        if (font_cursor == 0) font_cursor = XCreateFontCursor(display, shape);
        return font_cursor;
    }
    auto found = cursors.find(cursor);
    return found != cursors.end() ? found->second : 0;
}

void XoX11Screen::showCursor(XoStack* stack, uint32_t cursor) {
    Window window = WindowOf(stack);
    if (window == 0) return;
    Cursor shown = m_state->cursorOf(cursor);
    if (shown == 0)
        XUndefineCursor(m_state->display, window);
    else
        XDefineCursor(m_state->display, window, shown);
    XFlush(m_state->display);
}

uint32_t XoX11Screen::makeCursor(const uint32_t* argb, uint32_t width, uint32_t height, int32_t hot_x,
                                 int32_t hot_y) {
    if (argb == nullptr || width == 0 || height == 0) return 0;
    // Larger images are cut to the largest cursor the engine makes.
    uint32_t cursor_width = std::min(width, kLargestCursor);
    uint32_t cursor_height = std::min(height, kLargestCursor);
    XcursorImage* image = XcursorImageCreate(static_cast<int>(cursor_width), static_cast<int>(cursor_height));
    if (image == nullptr) return 0;
    for (uint32_t row = 0; row < cursor_height; row++)
        std::memcpy(image->pixels + size_t(row) * cursor_width, argb + size_t(row) * width,
                    cursor_width * sizeof(uint32_t));
    image->xhot = static_cast<XcursorDim>(std::clamp<int32_t>(hot_x, 0, int32_t(cursor_width) - 1));
    image->yhot = static_cast<XcursorDim>(std::clamp<int32_t>(hot_y, 0, int32_t(cursor_height) - 1));
    Cursor cursor = XcursorImageLoadCursor(m_state->display, image);
    XcursorImageDestroy(image);
    if (cursor == 0) return 0;
    uint32_t id = kImageCursorBase;
    while (m_state->cursors.count(id) != 0)
        id++;
    m_state->cursors[id] = cursor;
    return id;
}

uint64_t XoX11Screen::getWindowCursor(XoStack* stack) const {
    return stack != nullptr ? stack->getShownCursor() : 0;
}

void XoX11Screen::resetCursors() {
    // A window still showing a freed cursor keeps it until the window is told its cursor again.
    for (auto entry = m_state->cursors.begin(); entry != m_state->cursors.end();) {
        if (entry->first >= kImageCursorBase) {
            ++entry;
            continue;
        }
        XFreeCursor(m_state->display, entry->second);
        entry = m_state->cursors.erase(entry);
    }
    XFlush(m_state->display);
}

uint64_t XoX11Screen::getStandardCursorHandle(uint32_t cursor) const {
    if (cursor >= kXoCursorStandardCount) return 0;
    auto found = m_state->cursors.find(cursor == kXoCursorNone ? kEmptyCursorKey : kStandardShapes[cursor]);
    return found != m_state->cursors.end() ? found->second : 0;
}
