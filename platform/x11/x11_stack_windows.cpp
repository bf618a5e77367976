// Stack windows on the X11 screen: making a window with the hints of the stack's window mode
// (its type, transient owner, decorations, title in UTF-8, position and size limits, the close
// protocol), destroying it, its geometry both ways, the cursor and the focus, and painting the
// exposed area from the window's image (shared memory when the server offers it).
#include "platform/x11/x11_screen_internal.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/context.h"
#include "graphics/object_geometry.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "rendering/tile_cache.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"
#include "stacks/stack_window.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "platform/x11/x11_drag_drop.h"
#include "platform/x11/x11_input_method.h"
#include "platform/x11/x11_state_internal.h"

namespace {

// The side of a window's tiles.
constexpr uint32_t kTileSize = 32;
// The bytes of tiles a window keeps when its stack asks for no limit of its own.
constexpr uint32_t kCacheLimit = 4 * 1024 * 1024;

// The decorations of a stack (bits of its "decorations") and the motif hints they give.
enum : uint16_t {
    kDecorationTitle = 0x1,
    kDecorationMenu = 0x2,
    kDecorationMinimize = 0x4,
    kDecorationMaximize = 0x8,
    kDecorationClose = 0x10,
    kDecorationCloseKept = 0x20,
    kDecorationSystem = 0x100,
};
// Three separate bit sets share this enum, which is why values repeat: the first two go into word
// 0 of the hints and say which words count, the Function bits go into word 1 and the Decor bits
// into word 2. setDecorationHints fills them in.
enum : unsigned long {
    kMotifFunctions = 1,
    kMotifDecorations = 2,
    kMotifFunctionResize = 2,
    kMotifFunctionMove = 4,
    kMotifFunctionMinimize = 8,
    kMotifFunctionMaximize = 16,
    kMotifFunctionClose = 32,
    kMotifDecorBorder = 2,
    kMotifDecorResize = 4,
    kMotifDecorTitle = 8,
    kMotifDecorMenu = 16,
    kMotifDecorMinimize = 32,
    kMotifDecorMaximize = 64,
};

// A null string and a failed conversion both give an empty string, so callers cannot tell them
// from an empty text. The conversion hands over an array that this function must free once its
// bytes are copied.
std::string Utf8Of(XoStringRef text) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (text == nullptr || !XoStringConvertToWellFormedUTF8(text, bytes, count)) return std::string();
    std::string result(bytes, count);
    XoMemoryDeleteArray(bytes);
    return result;
}

// The window title the stack asks for.
std::string TitleOf(XoStack* stack) {
    XoAutoRef<XoString> title;
    return stack->getWindowTitle(title.out()) ? Utf8Of(title.get()) : std::string();
}

// These modes get an override-redirect window, which the window manager neither frames nor places,
// and they take no keyboard focus.
bool IsMenuMode(uint32_t mode) {
    return (mode >= 7 && mode <= 11) || mode == 14;
}

// The window of the stack that a palette, modal stack, sheet or drawer belongs to: its owner
// stack's (a sheet's or drawer's parent), else the default stack's, or the top-level stack's
// when this is the default stack.
Window OwnerWindow(const XoX11ScreenState& state, XoStack* stack) {
    // The candidates are tried in order, and the first one that is another stack with a window
    // wins. An owner stack without a window is therefore passed over in favour of the default
    // stack. The result is 0 when none fits, and the caller then sets no transient hint.
    for (XoObject* candidate :
         {stack->getOwnerStackObject(), Xodefaultstack.get(), Xostaticdefaultstack.get()}) {
        XoStack* owner = XoStack::From(candidate);
        if (owner == nullptr || owner == stack || owner->getWindow() == nullptr) continue;
        return static_cast<Window>(owner->getWindow()->window.handle);
    }
    (void)state;
    return 0;
}

// Format 32 makes Xlib read an array of longs, whatever the size of a long. Atom is itself an
// unsigned long, so the values can be passed as they are. The old value of the property is
// replaced.
void SetAtomProperty(Display* display, Window window, Atom property, const Atom* values, int count) {
    XChangeProperty(display, window, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

// The window's image as the surface the tile cache composites into.
class ImageSurface final : public XoStackSurface {
  public:
    // The surface borrows the image: it must not outlive it, and it frees nothing.
    ImageSurface(XImage* image, bool alpha) : m_image(image), m_alpha(alpha) {}
    bool lockPixels(const XoGIntegerRectangle& area, XoGRaster& r_raster,
                    XoGIntegerRectangle& r_locked) override {
        // The request is cut to the image, and the part really locked is reported back in
        // r_locked. No overlap counts as a failed lock.
        r_locked = XoGIntegerRectangleIntersection(
            area, {0, 0, static_cast<uint32_t>(m_image->width), static_cast<uint32_t>(m_image->height)});
        if (r_locked.width == 0 || r_locked.height == 0) return false;
        // The raster points straight into the image's memory, so unlocking has nothing to copy
        // back. With 400 bytes per line, a locked area at x 10, y 2 starts at byte 2 * 400 + 10 *
        // 4 = 840.
        r_raster = {m_alpha ? kXoGRasterFormatPremultiplied : kXoGRasterFormatOpaque, r_locked.width,
                    r_locked.height, static_cast<uint32_t>(m_image->bytes_per_line),
                    m_image->data + static_cast<ptrdiff_t>(r_locked.y) * m_image->bytes_per_line +
                        r_locked.x * 4};
        return true;
    }
    void unlockPixels(const XoGIntegerRectangle&, const XoGRaster&) override {}

  private:
    XImage* m_image;
    // The pixels keep their alpha (a composed window's).
    bool m_alpha;
};

// The card's layer: the current card drawn for the dirty tiles (device pixels) through the
// engine's drawing context, through the stack's view (scale factor, full-screen placement) and
// the screen's scale from logical to device pixels. A full-screen window's borders are black.
struct CardLayer {
    // The pointers are borrowed. The struct lives on the caller's stack while the layer is
    // rendered, so a render callback must not keep it.
    XoStack* stack = nullptr;
    double scale = 1;
    const XoStackView* view = nullptr;
};

// Serves both as the tile cache's render callback and, when there are no tiles, as a direct call
// from paint. The dirty area is in device pixels; the return value tells whether the drawing
// context stayed valid.
bool RenderCard(void* context, XoGContext* graphics, const XoGIntegerRectangle& dirty) {
    const auto* layer = static_cast<const CardLayer*>(context);
    const XoStackView& view = *layer->view;
    XoCard* card = layer->stack->getCurrentCard();
    XoRectangle area = XoWindowDeviceToCardRect(dirty, layer->scale, view);
    XoGContextSave(graphics);
    if (view.fullscreen) {
        // The black goes down before the transforms are set, because the dirty rectangle is still
        // in device pixels. The card is then limited to the view's content, so whatever lies
        // outside it stays black.
        XoGContextSetFillRGBA(graphics, 0, 0, 0, 1);
        XoGContextAddRectangle(graphics, float(dirty.x), float(dirty.y), float(dirty.width),
                               float(dirty.height));
        XoGContextFill(graphics);
        area = XoRectClipTo(area, view.content);
    }
    // Together the transforms map a card coordinate to (card * view scale + translation) * screen
    // scale. With screen scale 2, translation 100 and view scale 1.5, card x 10 lands on device x
    // (15 + 100) * 2 = 230. XoWindowDeviceToCardRect undoes exactly this, so the two must change
    // together.
    if (layer->scale != 1) XoGContextScaleCTM(graphics, float(layer->scale), float(layer->scale));
    XoGContextTranslateCTM(graphics, view.translate_x, view.translate_y);
    XoGContextScaleCTM(graphics, view.scale_x, view.scale_y);
    bool drawn = true;
    // An empty area, such as a tile wholly inside a full-screen border, needs no card drawing and
    // still counts as drawn.
    if (area.width != 0 && area.height != 0) {
        XoRasterContext drawing(graphics);
        drawing.clipRect(area);
        if (card != nullptr) {
            card->syncSizeWithStack();
            layer->stack->render(&drawing, area);
        } else {
            // A stack without a current card shows plain background instead of leaving the tile's
            // pixels undefined.
            drawing.setForeground(drawing.getBackgroundColor());
            drawing.fillRect(area, false);
        }
        drawing.setOpacity(255);
        drawn = drawing.isValid();
    }
    XoGContextRestore(graphics);
    return drawn;
}

} // namespace

// The edges are rounded outwards so that the card area covers every device pixel asked for. At
// view scale 1.5 with no translation and screen scale 1, device x 10 to 20 becomes floor(6.67) = 6
// to ceil(13.33) = 14, a width of 8.
XoRectangle XoWindowDeviceToCardRect(const XoGIntegerRectangle& device, double scale,
                                     const XoStackView& view) {
    if (scale <= 0) scale = 1;
    double sx = double(view.scale_x) * scale, sy = double(view.scale_y) * scale;
    // The view's translation is in logical units, so it is scaled to device pixels before it is
    // subtracted.
    double ox = double(view.translate_x) * scale, oy = double(view.translate_y) * scale;
    double left = std::floor((device.x - ox) / sx), top = std::floor((device.y - oy) / sy);
    double right = std::ceil((double(device.x) + device.width - ox) / sx);
    double bottom = std::ceil((double(device.y) + device.height - oy) / sy);
    auto clamp = [](double v, double low, double high) { return std::min(std::max(v, low), high); };
    // The origin is clamped before the size is taken, so the size counts from the clamped edge and
    // the far edge stays put. A span from -40000 to 100 becomes origin -32768 with width 32868,
    // which still fits 16 bits.
    left = clamp(left, -32768, 32767);
    top = clamp(top, -32768, 32767);
    return {int16_t(left), int16_t(top), uint16_t(clamp(right - left, 0, 65535)),
            uint16_t(clamp(bottom - top, 0, 65535))};
}

// The inverse of XoWindowDeviceToCardRect, also rounded outwards so that a partly covered device
// pixel is repainted.
XoGIntegerRectangle XoWindowCardToDeviceRect(const XoRectangle& card, double scale, const XoStackView& view) {
    if (scale <= 0) scale = 1;
    XoGRectangle area = XoStackViewStackToWindow(view, card);
    double left = std::floor(area.x * scale), top = std::floor(area.y * scale);
    double right = std::ceil((double(area.x) + area.width) * scale);
    double bottom = std::ceil((double(area.y) + area.height) * scale);
    // Only the left and top are cut, at 0; a caller must cut the right and bottom to its window. A
    // card rectangle at x -10 with width 30 gives x 0 and width 20 in an unscaled view, and one
    // wholly to the left gives the empty rectangle.
    left = std::max(left, 0.0);
    top = std::max(top, 0.0);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int32_t(left), int32_t(top), uint32_t(right - left), uint32_t(bottom - top)};
}

// The screen scale is taken off first, since the view works between logical window units and card
// units.
XoPoint XoWindowDeviceToCardPoint(int32_t x, int32_t y, double scale, const XoStackView& view) {
    if (scale <= 0) scale = 1;
    return XoStackViewWindowToStack(view, float(x / scale), float(y / scale));
}

// Exposed areas pile up here until paintExposed takes them. The region merges overlaps, while the
// pixel counter adds up the rectangles as they come, so an area exposed twice is counted twice.
void XoX11Window::addExposed(const XoRectangle& rect) {
    if (exposed == nullptr) exposed = XCreateRegion();
    XRectangle area{rect.x, rect.y, rect.width, rect.height};
    XUnionRectWithRegion(&area, exposed, exposed);
    exposed_pixels += static_cast<uint64_t>(rect.width) * rect.height;
    exposed_rectangles++;
}

// Making and destroying windows.

bool XoX11Screen::createStackWindow(XoStack* stack) {
    // A behind of 0 means there is no window to be placed under.
    return makeStackWindow(stack, 0);
}

// Makes the X window and the two records that tie it to the stack, then sets its properties before
// mapping it, so that the window manager finds them when it first handles the window. The behind
// argument is the native handle of the window to stack under. A stack that already has a window is
// refused.
bool XoX11Screen::makeStackWindow(XoStack* stack, uint64_t behind) {
    if (stack == nullptr || stack->getWindow() != nullptr) return false;
    Display* display = m_state->display;
    uint32_t mode = stack->getMode();
    auto* window = new (std::nothrow) XoX11Window();
    auto* record = new (std::nothrow) XoStackWindow();
    // Either allocation may have failed alone. Deleting a null pointer does nothing, so the other
    // one is freed without a test.
    if (window == nullptr || record == nullptr) {
        delete window;
        delete record;
        return false;
    }
    // The view places the window: the stack's rectangle through its scale factor, or the screen
    // for a full-screen stack (which, without a mode, takes the screen's size).
    XoStackView view = stack->computeView(getScreenRect());
    // The stack is written to only when the view really gives it another rectangle, as a
    // full-screen view can.
    if (view.stack.width != stack->getRect().width || view.stack.height != stack->getRect().height ||
        view.stack.x != stack->getRect().x || view.stack.y != stack->getRect().y)
        stack->setRect(view.stack);
    XoRectangle rect = view.window;
    // X rejects a window with a side of 0. The sides are checked again after scaling, since a
    // scale below 1 can round a small side down to nothing.
    if (rect.width == 0) rect.width = 1;
    if (rect.height == 0) rect.height = 1;
    XoRectangle device = XoScaleLogicalToDeviceRect(rect, m_state->scale);
    device.width = std::max<uint16_t>(device.width, 1);
    device.height = std::max<uint16_t>(device.height, 1);
    bool menu = IsMenuMode(mode);
    // The window-shape image's alpha: an alpha shape takes the 32-bit visual (its own colour
    // map, a border pixel of that visual, a transparent background).
    m_state->readShape(stack, window->shape);
    // The shape has to be read before this point, because its kind helps to choose the visual just
    // below.
    bool composed = !stack->isOpaqueWindow();
    // The 32-bit visual is looked up only when the window needs alpha. Without one the window
    // falls back to the ordinary visual.
    window->argb = (composed || window->shape.kind == kXoWindowShapeAlpha) && m_state->findArgbVisual();
    // A composed window is thereby also an argb one. The painting code relies on this when it
    // clears pixels to transparent.
    window->composed = composed && window->argb;
    XSetWindowAttributes attributes{};
    attributes.background_pixel = 0;
    // The server fills newly exposed areas with this pixel before the client paints, so the card's
    // own background avoids a flash of another colour. A 32-bit window keeps 0, which is fully
    // transparent.
    if (XoCard* card = stack->getCurrentCard(); card != nullptr && !window->argb)
        attributes.background_pixel = card->getEffectivePixel(1) & 0xFFFFFF;
    // On a resize the server keeps the old pixels anchored at the top left instead of discarding
    // them.
    attributes.bit_gravity = NorthWestGravity;
    attributes.override_redirect = menu ? True : False;
    attributes.event_mask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask |
                            ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask |
                            FocusChangeMask | StructureNotifyMask | PropertyChangeMask;
    unsigned long fields = CWBackPixel | CWBitGravity | CWOverrideRedirect | CWEventMask;
    int depth = CopyFromParent;
    Visual* visual = CopyFromParent;
    // A window whose depth differs from its parent's must bring its own colour map and border
    // pixel, or the server refuses it with a BadMatch error.
    if (window->argb) {
        attributes.colormap = m_state->argb_colormap;
        attributes.border_pixel = 0;
        fields |= CWColormap | CWBorderPixel;
        depth = 32;
        visual = m_state->argb_visual;
    }
    Window handle = XCreateWindow(display, m_state->root, device.x, device.y, device.width, device.height, 0,
                                  depth, InputOutput, visual, fields, &attributes);
    // Nothing has been linked to the stack yet, so the two records can simply be deleted.
    if (handle == 0) {
        delete window;
        delete record;
        return false;
    }
    // From here on the window and its record belong to the screen state: destroyWindow deletes
    // both, and the stack only points at the record. Later steps such as setStackWindowTitle find
    // the window through the stack, so setWindow has to come before them.
    window->stack.assign(stack);
    window->view = view;
    window->record = record;
    window->window = handle;
    window->device_x = device.x;
    window->device_y = device.y;
    window->device_width = device.width;
    window->device_height = device.height;
    // Menus and modes 4 and 13 are kept out of the focus: refocusFront and raiseStackWindow pass
    // them over, and the input hint below tells the window manager the same.
    window->takes_focus = !menu && mode != 4 && mode != 13;
    record->window = {0, handle};
    record->id = static_cast<uint32_t>(handle);
    record->screen_data = window;
    m_state->windows[handle] = window;
    stack->setWindow(record);

    // The window's type, owner and state by mode.
    Atom type = m_state->atoms[kAtomNetWmWindowTypeNormal];
    switch (mode) {
    case 3:
    case 5:
    case 6:
        type = m_state->atoms[kAtomNetWmWindowTypeDialog];
        break;
    case 4:
    case 13:
        type = m_state->atoms[kAtomNetWmWindowTypeUtility];
        break;
    case 7:
    case 9:
    case 11:
        type = m_state->atoms[kAtomNetWmWindowTypeDropdownMenu];
        break;
    case 8:
    case 10:
        type = m_state->atoms[kAtomNetWmWindowTypePopupMenu];
        break;
    case 14:
        type = m_state->atoms[kAtomNetWmWindowTypeTooltip];
        break;
    // Any other mode, including the top-level ones, keeps the normal type chosen above.
    default:
        break;
    }
    SetAtomProperty(display, handle, m_state->atoms[kAtomNetWmWindowType], &type, 1);
    // There is one slot for each of the three tests below. A fourth state needs a larger array.
    Atom states[3];
    int state_count = 0;
    if (mode == 5 || mode == 6) states[state_count++] = m_state->atoms[kAtomNetWmStateModal];
    if (view.fullscreen) states[state_count++] = m_state->atoms[kAtomNetWmStateFullscreen];
    // The "system" decoration keeps the window above the others.
    if (stack->hasFlag(kXoStackFlagDecorations) && (stack->getDecorations() & kDecorationSystem) != 0)
        states[state_count++] = m_state->atoms[kAtomNetWmStateAbove];
    // The client may write this property itself only before the window is mapped. After that,
    // state changes have to be asked of the window manager by message.
    if (state_count > 0)
        SetAtomProperty(display, handle, m_state->atoms[kAtomNetWmState], states, state_count);
    // The transient hint lets the window manager keep the window in front of its owner and iconify
    // the two together. It is left out when no owner has a window.
    if (mode == 4 || mode == 5 || mode == 6 || mode == 13)
        if (Window owner = OwnerWindow(*m_state, stack)) XSetTransientForHint(display, handle, owner);

    m_state->setDecorationHints(handle, stack, view);
    m_state->setSizeHints(*window, stack);
    XWMHints* hints = XAllocWMHints();
    // The hints are optional: if the allocation fails, the window is still made, only without
    // them.
    if (hints != nullptr) {
        hints->flags = InputHint | StateHint;
        hints->input = window->takes_focus ? True : False;
        // The conditional binds last, so either the start-up flag or the iconified state is enough
        // to start as an icon.
        hints->initial_state =
            stack->hasFlag(kXoStackFlagStartUpIconic) || stack->isIconified() ? IconicState : NormalState;
        XSetWMHints(display, handle, hints);
        XFree(hints);
    }
    XClassHint* class_hint = XAllocClassHint();
    // Xlib only reads the two names, so casting away const is harmless, and XFree releases the
    // structure but not the literals.
    if (class_hint != nullptr) {
        class_hint->res_name = const_cast<char*>("tarvish");
        class_hint->res_class = const_cast<char*>("Tarvish");
        XSetClassHint(display, handle, class_hint);
        XFree(class_hint);
    }
    // A long, because format 32 data is read as longs even where they are 64 bits wide.
    long pid = static_cast<long>(getpid());
    XChangeProperty(display, handle, m_state->atoms[kAtomNetWmPid], XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    // With this protocol set, the window manager's close button sends a message that the program
    // can answer. Without it, the manager may cut the whole connection.
    XSetWMProtocols(display, handle, &m_state->atoms[kAtomWmDeleteWindow], 1);
    // Other programs' drags may drop on it.
    XoX11DragDropMakeAware(*m_state, handle);
    setStackWindowTitle(stack);

    // Text input through the input method, when there is one.
    XoX11InputContextCreate(*m_state, *window, attributes.event_mask);
    // The shape was read before the window was made, but it can be applied only now that there is
    // a window.
    m_state->applyShape(*window);
    // A fully opaque stack needs no property at all, so nothing is sent for it.
    if (stack->getOpacity() < 100) setStackWindowOpacity(stack, stack->getOpacity());
    // A stack opened invisible keeps its window off the screen until it is made visible. A
    // window made in place of another takes its place in the stacking order.
    if (behind != 0) {
        // The window is stacked first and mapped afterwards, so that it does not show in front of
        // the others for a moment.
        XWindowChanges changes{};
        changes.sibling = static_cast<Window>(behind);
        changes.stack_mode = Below;
        // Under a window manager the two windows may sit in separate frames and no longer be
        // siblings, which makes a plain restack fail. This call then passes the request on to the
        // window manager.
        XReconfigureWMWindow(display, handle, m_state->screen, CWSibling | CWStackMode, &changes);
        if (stack->hasFlag(kXoObjectFlagVisible) && !stack->isIconified()) XMapWindow(display, handle);
    } else if (stack->hasFlag(kXoObjectFlagVisible)) {
        m_state->mapAbove(stack, handle);
    }
    XFlush(display);
    return true;
}

// The hints are taken from the device geometry stored in the window, so a caller that moves or
// resizes it must store the new values first, as applyStackRect does.
void XoX11ScreenState::setSizeHints(const XoX11Window& window, XoStack* stack) {
    XSizeHints* size = XAllocSizeHints();
    if (size == nullptr) return;
    size->flags = PSize | PMinSize | PMaxSize;
    // The position flags ask the window manager to honour x and y. A stack that leaves placing to
    // the manager goes without them.
    if (!stack->hasFlag(kXoStackFlagWindowManagerPlace)) size->flags |= USPosition | PPosition;
    size->x = window.device_x;
    size->y = window.device_y;
    size->width = window.device_width;
    size->height = window.device_height;
    if (stack->hasFlag(kXoStackFlagResizable)) {
        // The stack's limits are logical and the hints are in device pixels. The upper limits are
        // capped at the largest signed 16-bit value: a maximum width of 20000 at scale 2 would be
        // 40000 and becomes 32767.
        size->min_width = static_cast<int>(stack->getMinWidth() * scale);
        size->min_height = static_cast<int>(stack->getMinHeight() * scale);
        size->max_width = static_cast<int>(std::min(stack->getMaxWidth() * scale, 32767.0));
        size->max_height = static_cast<int>(std::min(stack->getMaxHeight() * scale, 32767.0));
    } else {
        // Equal minimum and maximum sizes are how a window says that it cannot be resized.
        size->min_width = size->max_width = window.device_width;
        size->min_height = size->max_height = window.device_height;
    }
    XSetWMNormalHints(display, window.window, size);
    XFree(size);
}

// Decorations and what the window manager may do with the window.
void XoX11ScreenState::setDecorationHints(Window handle, XoStack* stack, const XoStackView& view) {
    bool resizable = stack->hasFlag(kXoStackFlagResizable);
    bool decorations_set = stack->hasFlag(kXoStackFlagDecorations);
    // The default sets the title, menu, minimise, maximise and close bits; its 0x200 bit is not
    // tested here. For a resizable stack of mode 3 or below with a frame it gives functions 2 + 4
    // + 8 + 16 + 32 = 62 and decorations 2 + 4 + 8 + 16 + 32 + 64 = 126.
    uint16_t decorations = decorations_set ? stack->getDecorations() : static_cast<uint16_t>(0x21F);
    // The five words are the flags, the functions, the decorations, the input mode and the status.
    // The last two stay 0 because the flags do not claim them.
    unsigned long motif[5] = {kMotifFunctions | kMotifDecorations, 0, 0, 0, 0};
    if ((decorations & kDecorationTitle) != 0) {
        motif[1] |= kMotifFunctionMove;
        motif[2] |= kMotifDecorTitle | kMotifDecorBorder;
    }
    if ((decorations & kDecorationMenu) != 0) motif[2] |= kMotifDecorMenu;
    if ((decorations & kDecorationMinimize) != 0 && stack->getMode() <= 3) {
        motif[1] |= kMotifFunctionMinimize;
        motif[2] |= kMotifDecorMinimize;
    }
    // Only top-level and modeless windows are minimised or maximised (not modal ones).
    if ((decorations & kDecorationMaximize) != 0 && resizable && stack->getMode() <= 3) {
        motif[1] |= kMotifFunctionMaximize;
        motif[2] |= kMotifDecorMaximize;
    }
    // Closing has a function bit but no decoration bit of its own, so only word 1 changes. Either
    // of the two close decorations allows it.
    if ((decorations & (kDecorationClose | kDecorationCloseKept)) != 0) motif[1] |= kMotifFunctionClose;
    // Resizing follows the stack's resizable flag alone, even when the stack sets its own
    // decorations.
    if (resizable) {
        motif[1] |= kMotifFunctionResize;
        motif[2] |= kMotifDecorResize;
    }
    // A full-screen window, and one shaped by an image, have no frame.
    if (view.fullscreen || stack->getWindowShape() != 0) motif[2] = 0;
    // The property's type is the same atom as its name, as this hint's convention demands.
    XChangeProperty(display, handle, atoms[kAtomMotifWmHints], atoms[kAtomMotifWmHints], 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
}

// Handles both kinds of image and leaves the window without one; ensureImage makes another at the
// next paint. Call it whenever the device size changes, since ensureImage does not compare sizes.
void XoX11ScreenState::releaseImage(XoX11Window& window) {
    if (window.image == nullptr) return;
    if (window.shm_attached) {
        // The larger of this segment and the spare one is kept for the next window.
        size_t bytes =
            static_cast<size_t>(window.image->bytes_per_line) * static_cast<size_t>(window.image->height);
        // Only segments of ordinary windows become the spare, matching the test in ensureImage.
        // The segment moves over still attached to the server, so it can be used again without
        // another attach. An old, smaller spare is freed first.
        if (!window.argb && bytes > spare_bytes) {
            if (spare_bytes != 0) freeSegment(spare_shm);
            spare_shm = window.shm;
            spare_bytes = bytes;
        } else {
            freeSegment(window.shm);
        }
        // The pixels are shared memory and not from the heap, so the image must let go of them
        // before it is destroyed. A plain image keeps its pointer, and XDestroyImage frees its
        // pixels along with it.
        window.shm_attached = false;
        window.image->data = nullptr;
    }
    XDestroyImage(window.image);
    window.image = nullptr;
}

// The sync makes the server finish any earlier put that reads the segment, and the detach itself,
// before our own mapping goes. The segment was marked for removal when it was made, so the system
// frees it with the last detach. Clearing the structure leaves no stale address behind.
void XoX11ScreenState::freeSegment(XShmSegmentInfo& shm) {
    XShmDetach(display, &shm);
    XSync(display, False);
    shmdt(shm.shmaddr);
    shm = {};
}

// Frees all that the window holds and then the window and its record. The caller must already have
// taken the record off the stack, as destroyStackWindow does, or the stack would point at freed
// memory.
void XoX11ScreenState::destroyWindow(XoX11Window* window) {
    losingWindow(window->window);
    releaseImage(*window);
    XoTileCacheDestroy(window->tiles);
    XoX11InputContextDestroy(*window);
    if (window->exposed != nullptr) XDestroyRegion(window->exposed);
    // The server ends a grab whose window goes.
    if (grab == window->window) grab = 0;
    XDestroyWindow(display, window->window);
    // The handle is the map's key and is read from the window, so the entry has to go before the
    // window is deleted.
    windows.erase(window->window);
    delete window->record;
    delete window;
    XFlush(display);
}

void XoX11Screen::destroyStackWindow(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    // The window is reached through the stack's record, so it is fetched before the stack lets go
    // of that record.
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    stack->setWindow(nullptr);
    if (Xomousestack.refersTo(stack)) Xomousestack.clear();
    // Events still queued for the stack would refer to a window that is about to go.
    XoEventQueueCancelForObject(stack);
    if (window != nullptr) m_state->destroyWindow(window);
}

// Expects that the window record has already been moved to the new stack; this only points the
// window back at that stack. The X window itself stays, so nothing flickers or moves in the
// stacking order.
void XoX11Screen::transferStackWindow(XoStack* from, XoStack* to) {
    if (to == nullptr || to->getWindow() == nullptr) return;
    auto* window = static_cast<XoX11Window*>(to->getWindow()->screen_data);
    if (window == nullptr) return;
    if (from != nullptr) XoEventQueueCancelForObject(from);
    window->stack.assign(to);
    // The new stack's card and title are drawn and set afresh.
    window->card.clear();
    // Clearing the mark gets the title past the unchanged test in setStackWindowTitle, even if
    // both stacks have the same title.
    window->title_set = false;
    window->view = to->computeView(getScreenRect());
    setStackWindowTitle(to);
}

// The result is 0, which is no valid X window, when the stack is null or has no window.
uint64_t XoX11Screen::getNativeWindow(XoStack* stack) const {
    return stack != nullptr && stack->getWindow() != nullptr ? stack->getWindow()->window.handle : 0;
}

// Geometry.

bool XoX11Screen::getStackWindowRect(XoStack* stack, XoRectangle& r_rect) {
    if (stack == nullptr || stack->getWindow() == nullptr) return false;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    // A full-screen window covers the screen whatever happens to it: the stack keeps its place.
    if (window->view.fullscreen) {
        r_rect = stack->getRect();
        return true;
    }
    // The last geometry known from configure or applyStackRect is used, so this makes no round
    // trip to the server.
    XoRectangle device = {window->device_x, window->device_y, window->device_width, window->device_height};
    XoRectangle logical = XoScaleDeviceToLogicalRect(device, m_state->scale);
    window->view.window = logical;
    // The window is the stack through its scale factor.
    float f = window->view.scale_x > 0 ? window->view.scale_x : 1;
    // Taking the scale factor off gives the stack's own size: 1200 device pixels at screen scale 2
    // are 600 logical ones, and at a view scale of 1.5 the stack is 400 wide. The horizontal
    // factor serves both directions.
    r_rect = f == 1 ? logical
                    : XoRectangleFromGRectangle(
                          {logical.x / f, logical.y / f, logical.width / f, logical.height / f});
    return true;
}

// Takes in a move or resize reported by the server. The stack's rectangle is not changed here; the
// stack learns of the change through the reshape event that is posted.
void XoX11ScreenState::configure(XoX11Window& window, XoStack* stack, const XConfigureEvent& event) {
    // A window manager's frame reports positions relative to itself: the root's are wanted.
    int x = event.x, y = event.y;
    // An event sent by the window manager already carries root coordinates. One from the server
    // gives the position within the parent, which may be the manager's frame, so it has to be
    // translated.
    if (event.send_event == False) {
        Window child = 0;
        XTranslateCoordinates(display, window.window, root, 0, 0, &x, &y, &child);
    }
    bool changed = x != window.device_x || y != window.device_y || event.width != window.device_width ||
                   event.height != window.device_height;
    // This also swallows the echo of the engine's own moves: applyStackRect stores the new
    // geometry before it asks the server, so the event that comes back finds nothing changed.
    if (!changed) return;
    // A pure move keeps the image, since its size still fits.
    if (event.width != window.device_width || event.height != window.device_height) releaseImage(window);
    window.device_x = static_cast<int16_t>(x);
    window.device_y = static_cast<int16_t>(y);
    window.device_width = static_cast<uint16_t>(event.width);
    window.device_height = static_cast<uint16_t>(event.height);
    XoEventQueuePostWindowReshape(stack, scale);
}

// Pushes the stack's rectangle out to the window, the opposite direction to configure. A stack
// without a window is left alone, as its rectangle is used when the window is made.
void XoX11Screen::applyStackRect(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    window->view = stack->computeView(getScreenRect());
    XoRectangle device = XoScaleLogicalToDeviceRect(window->view.window, m_state->scale);
    if (device.x == window->device_x && device.y == window->device_y &&
        device.width == window->device_width && device.height == window->device_height) {
        // The size limits may have changed.
        m_state->setSizeHints(*window, stack);
        XFlush(m_state->display);
        return;
    }
    // The engine's own move: the window takes it without the stack hearing of it again.
    if (device.width != window->device_width || device.height != window->device_height)
        m_state->releaseImage(*window);
    // Stored before the request is sent, so that the resulting configure event compares equal and
    // posts no reshape.
    window->device_x = device.x;
    window->device_y = device.y;
    window->device_width = std::max<uint16_t>(device.width, 1);
    window->device_height = std::max<uint16_t>(device.height, 1);
    // The hints go out before the resize. A window of fixed size still has its old size as both
    // limits, and the window manager could hold it to that.
    m_state->setSizeHints(*window, stack);
    XMoveResizeWindow(m_state->display, window->window, window->device_x, window->device_y,
                      window->device_width, window->device_height);
    XFlush(m_state->display);
}

void XoX11Screen::setStackWindowTitle(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    Window handle = static_cast<Window>(stack->getWindow()->window.handle);
    std::string title = TitleOf(stack);
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    // An unnamed stack's title is not touched, and one that did not change is not sent again.
    if (window == nullptr || (stack->getName() == nullptr && stack->getTitle() == nullptr) ||
        (window->title_set && window->title == title))
        return;
    // The text is remembered so that the next call can skip an identical title.
    window->title = title;
    window->title_set = true;
    // This property carries the title as UTF-8 for managers that read it. The length is in bytes,
    // without a closing zero.
    XChangeProperty(m_state->display, handle, m_state->atoms[kAtomNetWmName], m_state->atoms[kAtomUtf8String],
                    8, PropModeReplace, reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XTextProperty property{};
    char* list[1] = {title.data()};
    // The older name property is set as well, for window managers that do not read the UTF-8 one.
    // A positive result only counts characters that could not be converted, and the property is
    // usable even so; negative ones are errors.
    if (Xutf8TextListToTextProperty(m_state->display, list, 1, XStdICCTextStyle, &property) >= Success) {
        XSetWMName(m_state->display, handle, &property);
        XFree(property.value);
    }
}

void XoX11Screen::showStackWindow(XoStack* stack, bool shown) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto handle = static_cast<Window>(stack->getWindow()->window.handle);
    if (shown) {
        m_state->mapAbove(stack, handle);
    } else {
        // The focus is given up in our own records before the window disappears, so that another
        // window can be chosen.
        m_state->losingWindow(handle);
        XUnmapWindow(m_state->display, handle);
    }
    XFlush(m_state->display);
}

// Only the loss of the focused window matters. It is just noted here, and refocusFront later does
// the choosing, when the window is really gone.
void XoX11ScreenState::losingWindow(Window handle) {
    if (handle == 0 || focused != handle) return;
    focused = 0;
    refocus = true;
}

// Gives the focus to the first stack in the list that is open, visible, not iconified, not blocked
// by a modal one, and whose window is mapped and takes focus. When none qualifies, no window is
// recorded as focused.
void XoX11ScreenState::refocusFront() {
    refocus = false;
    if (Xostacks == nullptr) return;
    for (uint32_t i = 0; i < Xostacks->getCount(); i++) {
        XoStack* stack = Xostacks->getStackAt(i);
        if (stack == nullptr || stack->getWindow() == nullptr || !stack->isOpen() || stack->isIconified() ||
            stack->isModalBlocked() || !stack->isVisible(false))
            continue;
        auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
        if (window == nullptr || !window->mapped || !window->takes_focus) continue;
        // A window manager chooses the next focus itself, and setting it here as well would
        // compete with that choice.
        if (hasWindowManager()) return;
        // The server answers with an error if the window cannot be seen, which is why the mapped
        // test above comes first. The record is updated at once, without waiting for the focus
        // event.
        XSetInputFocus(display, window->window, RevertToParent, CurrentTime);
        focused = window->window;
        XFlush(display);
        return;
    }
}

void XoX11ScreenState::mapAbove(XoStack* stack, Window handle) {
    // Palettes (and modal windows) stay before the other windows: a window below their modes
    // goes right behind the backmost of them.
    XoStack* palette = Xostacks != nullptr ? Xostacks->floatPalettes(stack) : nullptr;
    // With no palette to stay behind, or when the stack is itself the one found, the window simply
    // goes to the top.
    if (palette == nullptr || palette == stack || palette->getWindow() == nullptr) {
        XMapRaised(display, handle);
        return;
    }
    // A plain map without a raise, followed by a restack right below the palette. The request goes
    // through the window manager's route because framed windows are not siblings.
    XMapWindow(display, handle);
    XWindowChanges changes{};
    changes.sibling = static_cast<Window>(palette->getWindow()->window.handle);
    changes.stack_mode = Below;
    XReconfigureWMWindow(display, handle, screen, CWSibling | CWStackMode, &changes);
}

void XoX11Screen::setStackWindowOpacity(XoStack* stack, uint8_t percent) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto handle = static_cast<Window>(stack->getWindow()->window.handle);
    Atom property = m_state->atoms[kAtomNetWmWindowOpacity];
    // A compositing manager blends the window by this fraction of 0xFFFFFFFF; none means opaque.
    if (percent >= 100) {
        XDeleteProperty(m_state->display, handle, property);
    } else {
        // The product is worked out in 64 bits, since it would overflow 32. At 50 percent the
        // value is 2147483647, or 0x7FFFFFFF.
        unsigned long value = static_cast<unsigned long>(0xFFFFFFFFull * percent / 100);
        XChangeProperty(m_state->display, handle, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&value), 1);
    }
    XFlush(m_state->display);
}

void XoX11Screen::setStackWindowEnabled(XoStack* stack, bool enabled) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    // A disabled window is offered no focus (its input is dropped: the stack is modal-blocked).
    if (XWMHints* hints = XAllocWMHints(); hints != nullptr) {
        hints->flags = InputHint;
        // Enabling does not make a window focusable that was not before: a palette's hint stays
        // off either way.
        hints->input = enabled && window != nullptr && window->takes_focus ? True : False;
        XSetWMHints(m_state->display, static_cast<Window>(stack->getWindow()->window.handle), hints);
        XFree(hints);
    }
    XFlush(m_state->display);
}

// Unlike raiseStackWindow this does not look at the mapped state, so the window has to be viewable
// when it is called; X reports an error for focus on a window that is not.
void XoX11Screen::focusStackWindow(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto handle = static_cast<Window>(stack->getWindow()->window.handle);
    XSetInputFocus(m_state->display, handle, RevertToParent, CurrentTime);
    m_state->focused = handle;
    XFlush(m_state->display);
}

void XoX11Screen::raiseStackWindow(XoStack* stack, bool activate) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto handle = static_cast<Window>(stack->getWindow()->window.handle);
    // A raise without activation goes straight to the top, past any palettes, and leaves the focus
    // alone. Activation goes through mapAbove, which keeps palettes in front.
    if (!activate) {
        XRaiseWindow(m_state->display, handle);
        XFlush(m_state->display);
        return;
    }
    m_state->mapAbove(stack, handle);
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    // Focus goes only to a window that is shown and takes it.
    if (window != nullptr && window->mapped && window->takes_focus) {
        XSetInputFocus(m_state->display, handle, RevertToParent, CurrentTime);
        m_state->focused = handle;
    }
    XFlush(m_state->display);
}

void XoX11Screen::setStackCursor(XoStack* stack, uint32_t shape) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    Window handle = static_cast<Window>(stack->getWindow()->window.handle);
    // Shapes are glyph numbers of the X cursor font. Shape 0 and numbers past the font's end mean
    // no cursor of its own, and the window then shows its parent's.
    if (shape == 0 || shape >= XC_num_glyphs) {
        XUndefineCursor(m_state->display, handle);
        return;
    }
    // Cursors are shared by all stack windows and made on first use; 0 marks one not made yet.
    Cursor& cursor = m_state->cursors[shape];
    if (cursor == 0) cursor = XCreateFontCursor(m_state->display, shape);
    XDefineCursor(m_state->display, handle, cursor);
}

// Painting.

bool XoX11ScreenState::ensureImage(XoX11Window& window) {
    // An existing image is taken to fit, because configure and applyStackRect release it when the
    // size changes.
    if (window.image != nullptr) return true;
    unsigned int width = window.device_width, height = window.device_height;
    Visual* image_visual = window.argb ? argb_visual : visual;
    int image_depth = window.argb ? 32 : depth;
    if (shared_memory) {
        XImage* image =
            XShmCreateImage(display, image_visual, image_depth, ZPixmap, nullptr, &window.shm, width, height);
        size_t bytes = image != nullptr ? static_cast<size_t>(image->bytes_per_line) * height : 0;
        // The spare may be larger than needed, and only the first bytes are then used and cleared.
        // It is still attached to the server, so no system call or attach is needed. A 32-bit
        // window does not take it.
        if (image != nullptr && !window.argb && spare_bytes >= bytes) {
            // The spare segment, cleared as a new one would be.
            window.shm = spare_shm;
            // The spare's ownership moves to the window. The emptied record keeps a second window
            // from taking the same segment.
            spare_shm = {};
            spare_bytes = 0;
            image->data = window.shm.shmaddr;
            std::memset(image->data, 0, bytes);
            window.shm_attached = true;
            window.image = image;
            return true;
        }
        if (image != nullptr) {
            window.shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
            if (window.shm.shmid >= 0) {
                // A failed shmat returns -1 and not null, so that is the value tested before the
                // segment is used or detached.
                window.shm.shmaddr = image->data = static_cast<char*>(shmat(window.shm.shmid, nullptr, 0));
                window.shm.readOnly = False;
                if (image->data != reinterpret_cast<char*>(-1) && XShmAttach(display, &window.shm) == True) {
                    // The server must have attached the segment before it is marked for removal
                    // below, otherwise its attach could come too late and fail.
                    XSync(display, False);
                    // The segment goes with its last user: the server's attachment or ours.
                    shmctl(window.shm.shmid, IPC_RMID, nullptr);
                    window.shm_attached = true;
                    window.image = image;
                    return true;
                }
                // Undo in reverse order: our own mapping goes if there was one, then the segment
                // itself. The image's data pointer is cleared after that, so that destroying the
                // image does not touch the memory.
                if (image->data != reinterpret_cast<char*>(-1)) shmdt(image->data);
                shmctl(window.shm.shmid, IPC_RMID, nullptr);
            }
            image->data = nullptr;
            XDestroyImage(image);
        }
        // Shared memory refused (a remote server): plain images from now on.
        shared_memory = false;
    }
    // Four bytes per pixel, zeroed like a fresh shared segment, so the image starts out the same
    // on either path.
    auto* pixels = static_cast<char*>(std::calloc(static_cast<size_t>(width) * height, 4));
    if (pixels == nullptr) return false;
    window.image = XCreateImage(display, image_visual, image_depth, ZPixmap, 0, pixels, width, height, 32, 0);
    // Until the image exists, the buffer is ours to free. Afterwards it belongs to the image, and
    // XDestroyImage frees it.
    if (window.image == nullptr) {
        std::free(pixels);
        return false;
    }
    return true;
}

// The region is taken off the window before painting, so an area exposed in the meantime starts a
// new region and is not lost when this one is destroyed. The counts move to the screen's totals at
// the same time.
void XoX11ScreenState::paintExposed(XoX11Window& window) {
    if (window.exposed == nullptr) return;
    Region region = window.exposed;
    window.exposed = nullptr;
    counters.rectangles += window.exposed_rectangles;
    counters.pixels += window.exposed_pixels;
    window.exposed_rectangles = 0;
    window.exposed_pixels = 0;
    paint(window, region);
    XDestroyRegion(region);
}

// Brings the window's tiles up to date with the current card and leaves them ready to be
// composited. A false result makes paint draw the card without tiles.
bool XoX11ScreenState::frameWindow(XoX11Window& window, XoStack* stack) {
    if (window.tiles == nullptr) {
        if (!XoTileCacheCreate(kTileSize, kCacheLimit, window.tiles)) return false;
        XoTileCacheSetCompositor(window.tiles, kXoTileCacheCompositorSoftware);
    }
    XoTileCache* cache = window.tiles;
    // The tile size and limit the stack asks for (its compositor rows), else the window's own.
    uint32_t tile_size = kTileSize, limit = kCacheLimit;
    // The stack's own figures are used only when it names both a compositor type and a tile size;
    // the cache limit then comes from the stack too.
    if (stack->getCompositorType() != 0 && stack->getCompositorTileSize() != 0) {
        tile_size = stack->getCompositorTileSize();
        limit = stack->getCompositorCacheLimit();
    }
    if (XoTileCacheGetTileSize(cache) != tile_size) XoTileCacheSetTileSize(cache, tile_size);
    if (XoTileCacheGetCacheLimit(cache) != limit) XoTileCacheSetCacheLimit(cache, limit);
    // The old viewport is read before the new one is set, because comparing the two below is how a
    // change of size is noticed.
    XoRectangle viewport = XoTileCacheGetViewport(cache);
    XoTileCacheSetViewport(cache, {0, 0, window.device_width, window.device_height});
    // A cache left invalid by an earlier frame is emptied and tried again, so one failure does not
    // turn tiles off for good.
    if (!XoTileCacheIsValid(cache)) XoTileCacheFlush(cache);
    XoGIntegerRectangle whole = {0, 0, window.device_width, window.device_height};
    // Another card, or a window of another size (the card follows it), draws everything again.
    XoCard* current = stack->getCurrentCard();
    if (!window.card.refersTo(current) || viewport.width != window.device_width ||
        viewport.height != window.device_height) {
        XoTileCacheUpdateScenery(cache, window.card_layer, whole);
        // Remembered so that the next frame redraws only the dirty tiles. transferStackWindow
        // clears it to force a full redraw.
        window.card.assign(current);
    }
    XoTileCacheBeginFrame(cache);
    CardLayer context{stack, scale, &window.view};
    XoTileCacheLayer card;
    // The layer's number is handed in and read back after rendering, so the cache can match this
    // frame's card with the tiles it kept from the last one. The layer behind is handled in the
    // same way.
    card.id = window.card_layer;
    card.region = whole;
    card.clip = whole;
    card.opaque = !window.composed;
    card.render = RenderCard;
    card.context = &context;
    XoTileCacheRenderScenery(cache, card);
    window.card_layer = card.id;
    if (!window.composed) {
        XoTileCacheRenderBackground(cache, window.background_layer);
    } else {
        // Nothing lies behind a composed window's card: a transparent layer closes every cell.
        XoTileCacheLayer clear;
        clear.id = window.background_layer;
        // The area is rounded up to whole tiles, so that the partly used ones at the right and
        // bottom are closed too: a width of 100 becomes (100 + 31) / 32 * 32 = 128.
        clear.region = {0, 0, (window.device_width + kTileSize - 1) / kTileSize * kTileSize,
                        (window.device_height + kTileSize - 1) / kTileSize * kTileSize};
        clear.clip = clear.region;
        clear.opaque = true;
        // Draws nothing and reports success, which leaves the tile as it was handed over.
        clear.render = [](void*, XoGContext*, const XoGIntegerRectangle&) { return true; };
        XoTileCacheRenderScenery(cache, clear);
        window.background_layer = clear.id;
    }
    XoTileCacheEndFrame(cache);
    return XoTileCacheIsValid(cache);
}

// Set while a screen state is painting. PaintStackRegion is a plain callback with no argument for
// the state, so it finds it here.
XoX11ScreenState* XoX11ScreenState::painting = nullptr;

// Takes ownership of the region and destroys it even when there is nothing to paint, so the caller
// must not use it afterwards.
void XoX11ScreenState::PaintStackRegion(XoObject* object, XoGRegion* region) {
    XoStack* stack = XoStack::From(object);
    if (painting != nullptr && stack != nullptr && stack->getWindow() != nullptr)
        if (auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data))
            painting->paintDirty(*window, region);
    XoRegionDestroy(region);
}

void XoX11ScreenState::paintDirty(XoX11Window& window, XoGRegion* dirty) {
    // The window's tiles under each rectangle are rendered again, whole; the window gets the
    // cells of the grid those rectangles touch, one X rectangle per run of cells in a row, so
    // that a region of thousands of small rectangles costs the X region no more than the grid
    // has cells.
    struct Gather {
        // The callback below is a plain function pointer and cannot capture, so all it needs
        // travels in this struct.
        XoX11ScreenState* state;
        XoX11Window* window;
        uint32_t tile, columns, rows;
        std::vector<bool> cells;
    } gather{this, &window, 0, 0, 0, {}};
    // The grid uses the cache's real tile size, which a stack may have changed. Before the first
    // frame there is no cache, and the default stands in.
    gather.tile = window.tiles != nullptr ? XoTileCacheGetTileSize(window.tiles) : kTileSize;
    if (gather.tile == 0) gather.tile = kTileSize;
    // Rounded up so that a partial tile at the edge has its own cell: a width of 100 with tiles of
    // 32 gives 131 / 32 = 4 columns.
    gather.columns = (uint32_t(window.device_width) + gather.tile - 1) / gather.tile;
    gather.rows = (uint32_t(window.device_height) + gather.tile - 1) / gather.tile;
    gather.cells.assign(size_t(gather.columns) * gather.rows, false);
    XoRegionForEachRect(
        dirty,
        [](void* data, const XoRectangle& rect) {
            auto* g = static_cast<Gather*>(data);
            XoGIntegerRectangle device = XoWindowCardToDeviceRect(rect, g->state->scale, g->window->view);
            device = XoGIntegerRectangleIntersection(
                device, {0, 0, g->window->device_width, g->window->device_height});
            // A shaped window shows nothing beyond its mask.
            if (g->window->shape.kind != kXoWindowShapeNone)
                device = XoGIntegerRectangleIntersection(
                    device, {0, 0, g->window->shape.width, g->window->shape.height});
            // A true result goes on with the next rectangle; one that lies outside the window or
            // its mask is only skipped.
            if (device.width == 0 || device.height == 0) return true;
            // Only the part really dirty is reported to the cache, not the whole cells marked
            // below.
            if (g->window->tiles != nullptr)
                XoTileCacheUpdateScenery(g->window->tiles, g->window->card_layer, device);
            // One past the last cell touched. A rectangle at x 30 with width 10 and tiles of 32
            // covers columns 0 up to, but not including, 71 / 32 = 2, so columns 0 and 1.
            uint32_t right = (uint32_t(device.x) + device.width + g->tile - 1) / g->tile;
            uint32_t bottom = (uint32_t(device.y) + device.height + g->tile - 1) / g->tile;
            for (uint32_t row = uint32_t(device.y) / g->tile; row < bottom && row < g->rows; row++)
                for (uint32_t column = uint32_t(device.x) / g->tile; column < right && column < g->columns;
                     column++)
                    g->cells[size_t(row) * g->columns + column] = true;
            return true;
        },
        &gather);
    // The cells are whole tiles and can reach past the window or its mask, so the runs below are
    // cut to these limits.
    int32_t width = window.device_width, height = window.device_height;
    if (window.shape.kind != kXoWindowShapeNone) {
        width = std::min<int32_t>(width, int32_t(window.shape.width));
        height = std::min<int32_t>(height, int32_t(window.shape.height));
    }
    Region region = XCreateRegion();
    int32_t s = int32_t(gather.tile);
    for (uint32_t row = 0; row < gather.rows; row++)
        for (uint32_t column = 0; column < gather.columns;) {
            if (!gather.cells[size_t(row) * gather.columns + column]) {
                column++;
                continue;
            }
            // Neighbouring marked cells merge into one rectangle. In a window 100 wide, marked
            // columns 2 and 3 give x 64 and width min(128, 100) - 64 = 36.
            uint32_t start = column;
            while (column < gather.columns && gather.cells[size_t(row) * gather.columns + column])
                column++;
            int32_t x = int32_t(start) * s, y = int32_t(row) * s;
            int32_t run_width = std::min(int32_t(column) * s, width) - x;
            int32_t run_height = std::min(y + s, height) - y;
            if (run_width <= 0 || run_height <= 0) continue;
            XRectangle box{int16_t(x), int16_t(y), uint16_t(run_width), uint16_t(run_height)};
            XUnionRectWithRegion(&box, region, region);
        }
    // A window still waiting for its first expose paints then.
    if (window.mapped || window.image != nullptr) {
        // When this is skipped, nothing is lost: the tiles marked above stay out of date, and the
        // first paint renders them.
        counters.updates++;
        paint(window, region);
    }
    XDestroyRegion(region);
}

// Sets the part of the bounds that lies inside the image to transparent. It does nothing for an
// ordinary window, whose pixels are opaque and simply drawn over.
void XoX11ScreenState::clearComposed(XoX11Window& window, const XRectangle& bounds) {
    XImage* image = window.image;
    if (!window.composed || image == nullptr) return;
    int right = std::min<int>(bounds.x + bounds.width, image->width);
    for (int y = std::max<int>(bounds.y, 0); y < std::min<int>(bounds.y + bounds.height, image->height);
         y++) {
        char* row = image->data + static_cast<size_t>(y) * image->bytes_per_line;
        int left = std::max<int>(bounds.x, 0);
        if (right > left) std::memset(row + left * 4, 0, static_cast<size_t>(right - left) * 4);
    }
}

// Combines the cache's tiles into the window's image within the bounds. The image must exist, so
// callers run ensureImage first. Nothing reaches the screen until put.
void XoX11ScreenState::compose(XoX11Window& window, XoTileCache* cache, const XRectangle& bounds) {
    // What lies behind a composed window's card is transparent.
    clearComposed(window, bounds);
    XoGRegionRef area = nullptr;
    if (!XoGRegionCreate(area)) return;
    XoGRegionSetRect(area, {bounds.x, bounds.y, bounds.width, bounds.height});
    // The alpha flag follows composed and not argb: a window that is 32-bit only for its shape has
    // an opaque card, and the mask's alpha comes later, in put.
    ImageSurface surface(window.image, window.composed);
    XoTileCacheComposite(cache, &surface, area);
    XoGRegionDestroy(area);
}

// Sends the image's pixels to the window, converting them in place first where the visual needs
// it. The bounds therefore have to be composed afresh before each call, since a second put of the
// same pixels would apply the shape or the colour map twice.
void XoX11ScreenState::put(XoX11Window& window, const XRectangle& bounds) {
    XImage* image = window.image;
    if (window.argb) {
        // Premultiplied 0xAARRGGBB, the 32-bit visual's own pixels, weighted by the shape.
        XoGIntegerRectangle area = XoGIntegerRectangleIntersection(
            {bounds.x, bounds.y, bounds.width, bounds.height},
            {0, 0, static_cast<uint32_t>(image->width), static_cast<uint32_t>(image->height)});
        XoWindowShapeApplyAlpha(reinterpret_cast<uint8_t*>(image->data),
                                static_cast<uint32_t>(image->bytes_per_line), area, window.shape);
    } else if (!direct_pixels) {
        // A visual that does not take 0xRRGGBB words: each pixel through the colour map.
        for (int y = std::max<int>(bounds.y, 0); y < std::min<int>(bounds.y + bounds.height, image->height);
             y++)
            for (int x = std::max<int>(bounds.x, 0); x < std::min<int>(bounds.x + bounds.width, image->width);
                 x++) {
                uint32_t argb = reinterpret_cast<uint32_t*>(image->data + static_cast<size_t>(y) *
                                                                              image->bytes_per_line)[x];
                XColor exact{};
                // Colours in X have 16 bits per channel, and multiplying by 257 repeats the byte:
                // 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF, so full intensity stays full.
                exact.red = static_cast<unsigned short>(((argb >> 16) & 0xFF) * 257);
                exact.green = static_cast<unsigned short>(((argb >> 8) & 0xFF) * 257);
                exact.blue = static_cast<unsigned short>((argb & 0xFF) * 257);
                XAllocColor(display, colormap, &exact);
                XPutPixel(image, x, y, exact.pixel);
            }
    }
    // Source and destination positions are the same, since the image mirrors the window pixel for
    // pixel. The server reads a shared segment directly, while a plain image is sent over the
    // connection.
    if (window.shm_attached)
        XShmPutImage(display, window.window, gcOf(window), image, bounds.x, bounds.y, bounds.x, bounds.y,
                     bounds.width, bounds.height, False);
    else
        XPutImage(display, window.window, gcOf(window), image, bounds.x, bounds.y, bounds.x, bounds.y,
                  bounds.width, bounds.height);
}

// The centre of painting: ensure an image, refresh the tiles, compose them into the image and put
// the result on the window. The region is in device pixels and stays the caller's to destroy. An
// empty region or a window without a stack paints nothing.
void XoX11ScreenState::paint(XoX11Window& window, Region region) {
    XoStack* stack = XoStack::From(window.stack.get());
    if (stack == nullptr || XEmptyRegion(region) || !ensureImage(window)) return;
    XRectangle bounds;
    XClipBox(region, &bounds);
    // The frame brings the window's tiles up to date; only missing tiles are rendered.
    if (frameWindow(window, stack)) {
        compose(window, window.tiles, bounds);
    } else {
        // Without tiles the card draws straight into the window's image.
        XoGContext* graphics = nullptr;
        XImage* image = window.image;
        // The card is drawn over what the image holds, so a composed window's old pixels have to
        // be cleared first, as compose does on the other path.
        clearComposed(window, bounds);
        if (XoGContextCreateWithPixels(uint32_t(image->width), uint32_t(image->height),
                                       uint32_t(image->bytes_per_line), image->data, window.composed,
                                       graphics)) {
            // The clip keeps the card from touching pixels outside the bounds, which are not being
            // refreshed.
            XoGContextClipToRect(graphics, float(bounds.x), float(bounds.y), float(bounds.width),
                                 float(bounds.height));
            CardLayer context{stack, scale, &window.view};
            RenderCard(&context, graphics, {bounds.x, bounds.y, bounds.width, bounds.height});
            XoGContextRelease(graphics);
        }
    }
    // Only the exposed rectangles go to the window, not their bounding box.
    GC window_gc = gcOf(window);
    // The put below covers the whole bounding box, and this clip lets only the region's own
    // rectangles through. Two small areas in opposite corners thus leave the middle of the window
    // untouched.
    XSetRegion(display, window_gc, region);
    counters.paints++;
    put(window, bounds);
    // The clip has to come off again: compositeStackWindow puts through the same graphics context
    // and would otherwise be cut to this old region.
    XSetClipMask(display, window_gc, 0);
    XFlush(display);
}

// Shows a cache supplied by the caller in place of the window's own tiles, so no card is rendered
// here. The rectangle is in device pixels, and null means the whole window.
void XoX11Screen::compositeStackWindow(XoStack* stack, XoTileCache* cache, const XoRectangle* rect) {
    if (stack == nullptr || stack->getWindow() == nullptr || cache == nullptr) return;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    if (!m_state->ensureImage(*window)) return;
    XRectangle bounds = rect != nullptr ? XRectangle{rect->x, rect->y, rect->width, rect->height}
                                        : XRectangle{0, 0, window->device_width, window->device_height};
    m_state->compose(*window, cache, bounds);
    m_state->put(*window, bounds);
    m_state->counters.paints++;
    // Waiting for the server means that it has finished reading the image by the time this
    // returns, so the caller may composite the next frame at once.
    XSync(m_state->display, False);
}

bool XoX11Screen::getWindowTileStatistics(XoStack* stack, XoTileCacheStatistics& r_statistics) const {
    if (stack == nullptr || stack->getWindow() == nullptr) return false;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    // Tiles are made with the first frame, so a window not yet painted has no statistics.
    if (window->tiles == nullptr) return false;
    r_statistics = XoTileCacheGetStatistics(window->tiles);
    return true;
}

// Paints at once instead of waiting for an expose, and counts the area as one exposed rectangle.
// The rectangle is in device pixels, and null means the whole window.
void XoX11Screen::paintStackWindow(XoStack* stack, const XoRectangle* rect) {
    if (stack == nullptr || stack->getWindow() == nullptr) return;
    auto* window = static_cast<XoX11Window*>(stack->getWindow()->screen_data);
    XoRectangle area =
        rect != nullptr ? *rect : XoRectangle{0, 0, window->device_width, window->device_height};
    Region region = XCreateRegion();
    XRectangle box{area.x, area.y, area.width, area.height};
    XUnionRectWithRegion(&box, region, region);
    m_state->counters.rectangles++;
    m_state->counters.pixels += static_cast<uint64_t>(area.width) * area.height;
    m_state->paint(*window, region);
    XDestroyRegion(region);
}

// A null display gives false, because dynamic_cast of a null pointer is null.
bool XoX11ScreenIsShown(const XoDisplay* display) {
    return dynamic_cast<const XoX11Screen*>(display) != nullptr;
}

// True means only that the request was passed to an X11 screen. A null cache or an image that
// cannot be made still gives true with nothing shown.
bool XoX11ScreenCompositeStackWindow(XoDisplay* display, XoStack* stack, XoTileCache* cache,
                                     const XoRectangle* rect) {
    auto* screen = dynamic_cast<XoX11Screen*>(display);
    if (screen == nullptr || stack == nullptr || !stack->hasWindow()) return false;
    screen->compositeStackWindow(stack, cache, rect);
    return true;
}

// Does nothing for a display of another kind, so callers need not check first.
void XoX11ScreenSync(XoDisplay* display) {
    auto* screen = dynamic_cast<XoX11Screen*>(display);
    if (screen == nullptr) return;
    screen->sync();
    screen->pumpNativeEvents(false);
}
