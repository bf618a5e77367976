// A stack's window on a screen: asked of the display when the stack opens in a window mode,
// given back when it closes, the stack's rectangle kept in step with the window's when the
// user moves or sizes it ("resizeStack" with the new and the old size, "moveStack" with the new
// left and top), the window's title, and iconifying as the screen reports it.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/stack_list.h"
#include "stacks/stack_window.h"

uint32_t Xoiconifiedstacks = 0;

void XoStack::realizeWindow() {
    if (m_window != nullptr || Xoscreen == nullptr || getMode() == 0) return;
    // A window's arrival runs the attachments and the externals as the stack's open does.
    if (Xoscreen->createStackWindow(this) && m_window != nullptr) loadExternals();
    if (Xostacks != nullptr) Xostacks->updateModalState(nullptr);
}

void XoStack::unrealizeWindow() {
    setIconified(false);
    m_is_menu_stack = 0;
    if (m_window == nullptr || Xoscreen == nullptr) return;
    bool locked = Xolockmessages;
    Xolockmessages = true;
    unloadExternals();
    Xolockmessages = locked;
    Xoscreen->destroyStackWindow(this);
    // What the closing card dirtied has no window left to go to.
    XoRegionDestroy(XoRedrawTakeStackRegion(this));
    m_stack_flags &= ~kXoStackFlagsModalBlocked;
    if (Xostacks != nullptr) Xostacks->updateModalState(this);
}

bool XoStack::getWindowTitle(XoStringRef& r_title) const {
    XoStringRef base = m_title;
    bool titled = base != nullptr && !XoStringIsEmpty(base);
    if (!titled) base = getName() != nullptr ? XoNameGetString(getName()) : kXoEmptyString;
    // While a group is edited the title names it.
    if (m_edited_group != nullptr) {
        XoAutoRef<XoString> group;
        if (!m_edited_group->getNameProperty(kXoObjectNameShortName, 0, group.out())) return false;
        return XoStringFormat(r_title, "%@ (%s \"%@\")", base, "background", group.get());
    }
    uint32_t mode = getMode();
    if (titled || (mode != 1 && mode != 2)) return XoStringCopy(base, r_title);
    // A top-level stack's title tells the card it shows, and an editable one bears a mark.
    uint32_t count = countCards(), number = 1;
    if (const XoDLList* node = m_cards)
        for (; node != m_current_card && number <= count; node = node->next())
            number++;
    const char* mark = mode == 1 ? " *" : "";
    if (count <= 1) return XoStringFormat(r_title, "%@%s", base, mark);
    return XoStringFormat(r_title, "%@ (%u)%s", base, unsigned(number), mark);
}

namespace {

// Set while the engine places a stack itself (placeRect).
uint32_t s_placing = 0;

} // namespace

void XoStack::placeRect(const XoRectangle& rect) {
    s_placing++;
    setRect(rect);
    s_placing--;
}

void XoStack::setRect(const XoRectangle& requested) {
    XoRectangle old = m_rect;
    XoRectangle rect = requested;
    if (s_placing == 0) {
        // A rectangle given to a scrolling menu is its natural one: the content goes back to
        // the top, and an open pulldown or option menu keeps its place and takes the new height
        // as its fixed one.
        if (m_menu_scroll != 0) scrollMenu(-m_menu_scroll, isOpen());
        if (isOpen() && m_window != nullptr && isScrollingMenu() && (m_mode == 7 || m_mode == 9)) {
            rect.x = old.x;
            rect.y = old.y;
            m_menu_height = m_min_height = m_max_height = rect.height;
        } else {
            m_menu_height = 0;
        }
        if (rect.x != old.x || rect.y != old.y) setState(true, kXoStackStatePositionSet);
    }
    XoObject::setRect(rect);
    // The card shown takes the new size, with a window or without one; a size a script or the
    // user gave is told to the card ("resizeStack" with the new and the old size).
    if (m_current_card != nullptr && (old.width != rect.width || old.height != rect.height)) {
        const XoRectangle card_was = m_current_card->getRect();
        sizeCard(m_current_card);
        const XoRectangle card_now = m_current_card->getRect();
        if (s_placing == 0 && (card_was.width != card_now.width || card_was.height != card_now.height)) {
            XoObjectHandle self(this);
            XoRedrawLockScreen();
            m_current_card->sendMessageWithFourIntegers(XoNAME("resizeStack"), rect.width,
                                                        rect.height + m_scroll, old.width, old.height);
            XoRedrawUnlockScreen();
            if (!self.isValid()) return;
        }
    }
    if (m_window == nullptr || Xoscreen == nullptr) return;
    if (old.x == rect.x && old.y == rect.y && old.width == rect.width && old.height == rect.height) return;
    // An open window follows the stack; its card takes the new size.
    Xoscreen->applyStackWindowRect(this);
    if (m_current_card != nullptr && (old.width != rect.width || old.height != rect.height)) {
        sizeCard(m_current_card);
        XoRedrawDirtyStackAll(this);
    }
    // Its drawers go with it.
    if (Xostacks == nullptr) return;
    for (uint32_t i = 0; i < Xostacks->getCount(); i++) {
        XoStack* drawer = Xostacks->getStackAt(i);
        if (drawer == nullptr || drawer == this || drawer->getMode() != 13 ||
            drawer->getOwnerStackObject() != this)
            continue;
        XoRectangle placed = drawer->getRect();
        if (XoStackPlaceForMode(13, m_rect, true, drawer->getWindowPosition(), 0, nullptr, placed))
            drawer->placeRect(placed);
    }
}

XoStackView XoStack::computeView(const XoRectangle& screen) const {
    XoStackViewRequest request;
    request.requested = m_rect;
    request.resizable = hasFlag(kXoStackFlagResizable);
    request.max_width = getMaxWidth();
    request.max_height = getMaxHeight();
    request.scale_factor = m_scale_factor;
    request.fullscreen = isFullscreen();
    request.fullscreen_mode = m_fullscreen_mode;
    request.screen = screen;
    XoStackView view;
    XoStackViewCompute(request, view);
    return view;
}

void XoStack::recreateWindow() {
    if (m_window == nullptr || Xoscreen == nullptr) return;
    unrealizeWindow();
    realizeWindow();
    if (m_current_card != nullptr) XoRedrawDirtyStackAll(this);
}

void XoStack::applyWindowShape() {
    if (m_window == nullptr || Xoscreen == nullptr) return;
    if (!Xoscreen->updateStackWindowShape(this)) recreateWindow();
    if (m_current_card != nullptr) XoRedrawDirtyStackAll(this);
}

void XoStack::syncFromWindow(const XoRectangle& window_rect) {
    if (XoRedrawIsScreenLocked() || m_window == nullptr || !isOpen()) return;
    XoObjectHandle self(this);
    XoRectangle old = getRect();
    XoRectangle now = old;
    bool resized = window_rect.width != 0 && window_rect.height != 0 &&
                   (window_rect.width != old.width || window_rect.height != old.height);
    bool moved = window_rect.x != old.x || window_rect.y != old.y;
    if (resized) {
        now.width = window_rect.width;
        now.height = window_rect.height;
    }
    if (moved) {
        now.x = window_rect.x;
        now.y = window_rect.y;
    }
    if (!resized && !moved) return;
    placeRect(now);
    if (moved) setState(true, kXoStackStatePositionSet);
    if (resized && m_current_card != nullptr) {
        sizeCard(m_current_card);
        m_current_card->sendMessageWithFourIntegers(XoNAME("resizeStack"), now.width, now.height + m_scroll,
                                                    old.width, old.height + m_scroll);
    }
    if (moved && self.isValid() && m_current_card != nullptr)
        m_current_card->sendMessageWithTwoIntegers(XoNAME("moveStack"), now.x, now.y);
}

// Iconifying.

void XoStack::setIconified(bool iconified) {
    if (iconified == hasState(kXoStackStateIconified)) return;
    setState(iconified, kXoStackStateIconified);
    if (iconified)
        Xoiconifiedstacks++;
    else if (Xoiconifiedstacks > 0)
        Xoiconifiedstacks--;
}

void XoStack::iconify() {
    if (isIconified() || !isOpen()) return;
    setIconified(true);
    if (Xostacks != nullptr) Xostacks->top(nullptr);
    if (m_current_card != nullptr)
        m_current_card->sendMessage(XoNAME("iconifyStack"), nullptr, true, false, false);
}

void XoStack::uniconify() {
    if (!isIconified()) return;
    setIconified(false);
    if (Xostacks != nullptr && Xostacks->contains(this)) {
        Xostacks->remove(this);
        Xostacks->add(this);
    }
    XoObjectHandle self(this);
    if (m_current_card != nullptr)
        m_current_card->sendMessage(XoNAME("uniconifyStack"), nullptr, true, false, false);
    if (self.isValid() && m_current_card != nullptr) XoRedrawDirtyStackAll(this);
}

void XoStack::setWindowEnabled(bool enabled) {
    bool blocked = !enabled;
    if (blocked == isModalBlocked()) return;
    m_stack_flags =
        blocked ? (m_stack_flags | kXoStackFlagsModalBlocked) : (m_stack_flags & ~kXoStackFlagsModalBlocked);
    if (m_window != nullptr && Xoscreen != nullptr) Xoscreen->setStackWindowEnabled(this, enabled);
}

void XoStack::SetBlendLevel(XoExecContext& context, uint16_t level) {
    m_window_blend_level = getOpacity();
    XoObject::SetBlendLevel(context, level);
    if (m_window != nullptr && Xoscreen != nullptr) Xoscreen->setStackWindowOpacity(this, getOpacity());
}

void XoStack::SetVisible(XoExecContext& context, uint32_t part, bool visible) {
    bool was = hasFlag(kXoObjectFlagVisible);
    XoObject::SetVisible(context, part, visible);
    if (was == visible || m_window == nullptr || Xoscreen == nullptr) return;
    Xoscreen->showStackWindow(this, visible);
    if (Xostacks != nullptr) Xostacks->updateModalState(nullptr);
    // A shaped window shown again is drawn whole.
    if (visible && m_window_shape != 0 && m_current_card != nullptr) XoRedrawDirtyStackAll(this);
}

void XoStack::setIconic(bool iconic) {
    if (iconic == isIconified()) return;
    setIconified(iconic);
    if (isOpen() && m_window != nullptr && Xoscreen != nullptr) Xoscreen->setStackWindowIconic(this, iconic);
}

// Taking over another stack's window.

bool XoStack::takeWindow(XoStack* other) {
    if (other == nullptr || other == this || other->m_window == nullptr || Xoscreen == nullptr) return false;
    XoObjectHandle self(this), held(other);
    // 1. The other stack's card closes; a failing message leaves everything as it was.
    if (XoCard* card = other->m_current_card) {
        XoObjectHandle card_held(card);
        card->sendCloseControls();
        if (card_held.isValid() &&
            card->sendMessage(XoNAME("closeCard"), nullptr, true, false, false) == kXoMessageStatusError)
            return false;
        if (card_held.isValid()) card->sendCloseBackgrounds(nullptr);
        if (card_held.isValid() &&
            card->sendMessage(XoNAME("closeStack"), nullptr, true, false, false) == kXoMessageStatusError)
            return false;
    }
    if (!self.isValid() || !held.isValid() || other->m_window == nullptr) return false;
    // 2. This stack's own window goes.
    unrealizeWindow();
    // 3. The window changes hands; its externals go with the stack that loaded them.
    bool locked = Xolockmessages;
    Xolockmessages = true;
    other->unloadExternals();
    Xolockmessages = locked;
    XoStackWindow* window = other->m_window;
    other->m_window = nullptr;
    m_window = window;
    m_icon = other->m_icon;
    Xoscreen->transferStackWindow(other, this);
    // 5. The other stack's look.
    const uint32_t taken_flags = uint32_t(kXoStackFlagStyleMask) | uint32_t(kXoObjectFlagVisible) |
                                 uint32_t(kXoStackFlagAlwaysBuffer) | uint32_t(kXoStackFlagCantModify) |
                                 uint32_t(kXoStackFlagDecorations) | uint32_t(kXoStackFlagResizable);
    setFlag(false, taken_flags);
    setFlag(true, other->getFlags() & taken_flags);
    const uint32_t kept_states =
        uint32_t(kXoStackStateOpening) | uint32_t(kXoStackStateClosing) | uint32_t(kXoStackStateBeingDeleted);
    uint32_t states = (other->getState() & ~kept_states) | (getState() & kept_states);
    setState(false, ~uint32_t(0));
    setState(true, states);
    m_decorations = other->m_decorations;
    m_min_width = other->m_min_width;
    m_min_height = other->m_min_height;
    m_max_width = other->m_max_width;
    m_max_height = other->m_max_height;
    m_mode = other->m_mode;
    other->m_mode = 0;
    m_fullscreen_mode = other->m_fullscreen_mode;
    m_scale_factor = other->m_scale_factor;
    m_view_requested_rect = other->m_view_requested_rect;
    m_stack_flags =
        (m_stack_flags & ~kXoStackFlagsFullscreen) | (other->m_stack_flags & kXoStackFlagsFullscreen);
    m_scroll = 0;
    placeRect(other->getRect());
    // 6.
    if (Xomousestack.refersTo(other)) Xomousestack.assign(this);
    // 7. The window's arrival for this stack.
    loadExternals();
    return true;
}
