// Drag and drop with other programs: the X drag-and-drop protocol's messages turned into the
// dispatcher's drag operations (as a target) and the engine's drag carried on over another
// program's window (as a source). The messages a target receives are handled in the event
// queue's order, as callbacks, so that the scripts they run see them among the other events; a
// source's waits for its peer handle only the peer's messages and the requests for the drag's
// data, leaving every other event queued.
#include "platform/x11/x11_drag_drop.h"

#include "platform/x11/x11_clipboard.h"
#include "platform/x11/x11_drag_image.h"
#include "platform/x11/x11_state_internal.h"

#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "services/clipboard/clipboard.h"
#include "services/clipboard/raw_clipboard.h"
#include "stacks/stack.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace {

// The protocol's version the engine speaks, and the oldest it takes.
constexpr long kVersion = 5;
constexpr long kOldestVersion = 3;
// Limits on what another program sends.
constexpr unsigned long kMostTypes = 64;
constexpr size_t kLongestTypeName = 255;
// How long a source waits for the target's answer to a position, and for the end of a drop.
constexpr double kStatusTimeout = 3.0;
constexpr double kFinishTimeout = 5.0;

enum Atoms : int {
    kAware,
    kEnter,
    kPosition,
    kStatus,
    kLeave,
    kDrop,
    kFinished,
    kTypeList,
    kActionCopy,
    kActionMove,
    kActionLink,
    kActionList,
    kMimeUtf8,
    kUtf8,
    kAtomTotal
};

XoX11ScreenState* s_state = nullptr;
Atom s_atoms[kAtomTotal] = {};

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void SendMessage(Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = s_state->display;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    XSendEvent(s_state->display, to, False, NoEventMask, &event);
    XFlush(s_state->display);
}

Atom ActionAtom(int32_t action) {
    switch (action) {
    case kXoDragActionMove:
        return s_atoms[kActionMove];
    case kXoDragActionCopy:
        return s_atoms[kActionCopy];
    case kXoDragActionLink:
        return s_atoms[kActionLink];
    default:
        return None;
    }
}

int32_t ActionOf(Atom atom) {
    if (atom == s_atoms[kActionMove]) return kXoDragActionMove;
    if (atom == s_atoms[kActionLink]) return kXoDragActionLink;
    // Any other action (ask, private) is taken as the copy every program can do.
    return atom != None ? kXoDragActionCopy : kXoDragActionNone;
}

// A type name another program sent: printable, not too long.
bool TypeName(Atom atom, std::string& r_name) {
    if (atom == None) return false;
    char* name = XGetAtomName(s_state->display, atom);
    if (name == nullptr) return false;
    r_name = name;
    XFree(name);
    if (r_name.empty() || r_name.size() > kLongestTypeName) return false;
    return std::all_of(r_name.begin(), r_name.end(), [](char c) { return uint8_t(c) >= 0x20 && c != 0x7F; });
}

// The atoms of a 32-bit list property of another program's window (at most `most`).
std::vector<Atom> AtomList(Window window, Atom property, unsigned long most) {
    std::vector<Atom> atoms;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(s_state->display, window, property, 0, long(most), False, XA_ATOM, &type, &format,
                           &count, &after, &data) != Success)
        return atoms;
    if (data != nullptr && type == XA_ATOM && format == 32) {
        const long* items = reinterpret_cast<const long*>(data);
        for (unsigned long i = 0; i < count; i++)
            atoms.push_back(Atom(items[i]));
    }
    if (data != nullptr) XFree(data);
    return atoms;
}

// The protocol's version a window takes drops with; 0 when it takes none.
long AwareVersion(Window window) {
    std::vector<Atom> version = AtomList(window, s_atoms[kAware], 1);
    return version.empty() ? 0 : long(version[0]);
}

// --- the engine as the target ------------------------------------------------------------------

// The drag another program runs over a window of the engine (as its messages arrive).
struct Target {
    bool active = false;
    Window source = 0;
    Window window = 0;
    long version = 0;
    bool utf8_by_mime = false;
};
Target s_target;

// A message for the dispatcher, handled in the event queue's order.
struct TargetStep {
    Atom kind;
    Window window;
    Window source;
    long version;
    int root_x, root_y;
    Time time;
    Atom action;
    bool utf8_by_mime;
    std::vector<std::string> types;
};

XoStack* StackOfWindow(Window window) {
    XoX11Window* found = s_state != nullptr ? s_state->find(window) : nullptr;
    return found != nullptr ? XoStack::From(found->stack.get()) : nullptr;
}

void SendFinished(const TargetStep& step, int32_t action) {
    long accepted = action != kXoDragActionNone ? 1 : 0;
    SendMessage(step.source, s_atoms[kFinished], long(step.window), accepted, long(ActionAtom(action)), 0, 0);
}

void RunTargetStep(void* data, bool dispatched) {
    auto* step = static_cast<TargetStep*>(data);
    XoStack* stack =
        dispatched && s_state != nullptr && Xodispatcher != nullptr ? StackOfWindow(step->window) : nullptr;
    if (stack == nullptr) {
        if (dispatched && s_state != nullptr && step->kind == s_atoms[kDrop])
            SendFinished(*step, kXoDragActionNone);
        delete step;
        return;
    }
    if (step->kind == s_atoms[kEnter]) {
        // The other program's data: its types now, the bytes when a script or a drop asks.
        if (XoClipboardsCreate() && Xodragboard != nullptr) {
            Xodragboard->clear();
            Xodragboard->getRawClipboard()->setExternalItem(step->types);
        }
        XoX11DragSelectionPrepareRead(step->utf8_by_mime, CurrentTime);
        Xoallowedactions = kXoDragActionCopy;
        Xodragaction = kXoDragActionNone;
        // The pointer is the drag's now: the control under it is left, so that the drag enters
        // whatever control it comes over (its first position is a move wherever it is).
        if (Xomousestack.refersTo(stack)) stack->handleMouseLeave();
        Xomouseloc = {INT16_MIN, INT16_MIN};
        Xodispatcher->windowDragEnter(stack);
    } else if (step->kind == s_atoms[kPosition]) {
        XoX11Window* window = s_state->find(step->window);
        int x = 0, y = 0;
        Window child = 0;
        XTranslateCoordinates(s_state->display, s_state->root, step->window, step->root_x, step->root_y, &x,
                              &y, &child);
        XoPoint point = XoWindowDeviceToCardPoint(x, y, s_state->scale, window->view);
        if (Xoscreen != nullptr) Xomodifierstate = Xoscreen->queryModifiers();
        // A move only where the other program asks for one (it then deletes what it gave).
        Xoallowedactions = kXoDragActionCopy | (step->action == s_atoms[kActionMove] ? kXoDragActionMove : 0);
        int32_t action = Xodispatcher->windowDragMove(stack, point.x, point.y);
        if ((action & int32_t(Xoallowedactions)) == 0 && action != kXoDragActionNone)
            action = kXoDragActionCopy;
        // Accepted or not, with every further position wanted (no rectangle to spare them).
        long flags = (action != kXoDragActionNone ? 1 : 0) | 2;
        SendMessage(step->source, s_atoms[kStatus], long(step->window), flags, 0, 0,
                    long(ActionAtom(action)));
    } else if (step->kind == s_atoms[kLeave]) {
        Xodispatcher->windowDragLeave(stack);
        Xodragaction = kXoDragActionNone;
        Xodragdest.clear();
        if (Xodragboard != nullptr) Xodragboard->clear();
    } else if (step->kind == s_atoms[kDrop]) {
        int32_t action = Xodragaction;
        XoX11DragSelectionPrepareRead(step->utf8_by_mime, step->time);
        if (action != kXoDragActionNone)
            action = Xodispatcher->windowDragDrop(stack);
        else
            Xodispatcher->windowDragLeave(stack);
        XoX11DragSelectionPrepareRead(false, CurrentTime);
        if (s_state != nullptr) SendFinished(*step, action);
        Xodragaction = kXoDragActionNone;
        Xodragdest.clear();
        Xodropfield.clear();
        if (Xodragboard != nullptr) Xodragboard->clear();
    }
    delete step;
}

void PostTargetStep(TargetStep* step) {
    if (!XoEventQueuePostCallback(RunTargetStep, step)) delete step;
}

TargetStep* NewStep(const XClientMessageEvent& message) {
    auto* step = new (std::nothrow) TargetStep{};
    if (step == nullptr) return nullptr;
    step->kind = message.message_type;
    step->window = message.window;
    step->source = Window(message.data.l[0]);
    step->version = s_target.version;
    step->utf8_by_mime = s_target.utf8_by_mime;
    return step;
}

// A drag that ended without its leave (the source went away): the engine leaves it.
void AbandonTarget() {
    if (!s_target.active) return;
    s_target.active = false;
    auto* step = new (std::nothrow) TargetStep{};
    if (step == nullptr) return;
    step->kind = s_atoms[kLeave];
    step->window = s_target.window;
    step->source = s_target.source;
    PostTargetStep(step);
}

void TargetEnter(const XClientMessageEvent& message) {
    long version = (message.data.l[1] >> 24) & 0xFF;
    Window source = Window(message.data.l[0]);
    if (version < kOldestVersion || source == 0) return;
    // The engine's own drag runs over its windows itself.
    if (Xodispatcher != nullptr && Xodispatcher->isEngineDrag()) return;
    if (s_target.active && (s_target.source != source || s_target.window != message.window)) AbandonTarget();
    std::vector<Atom> atoms;
    if ((message.data.l[1] & 1) != 0)
        atoms = AtomList(source, s_atoms[kTypeList], kMostTypes);
    else
        for (int i = 2; i < 5; i++)
            atoms.push_back(Atom(message.data.l[i]));
    std::vector<std::string> types;
    bool utf8 = false, mime = false;
    for (Atom atom : atoms) {
        std::string name;
        if (!TypeName(atom, name) || std::find(types.begin(), types.end(), name) != types.end()) continue;
        utf8 = utf8 || atom == s_atoms[kUtf8];
        mime = mime || atom == s_atoms[kMimeUtf8];
        types.push_back(std::move(name));
    }
    // UTF-8 text offered only under its MIME name is the engine's UTF-8 text.
    bool by_mime = mime && !utf8;
    if (by_mime) types.insert(types.begin(), "UTF8_STRING");
    s_target = {true, source, message.window, std::min(version, kVersion), by_mime};
    TargetStep* step = NewStep(message);
    if (step == nullptr) return;
    step->types = std::move(types);
    PostTargetStep(step);
}

void TargetMessage(const XClientMessageEvent& message) {
    Atom kind = message.message_type;
    if (kind == s_atoms[kEnter]) return TargetEnter(message);
    // Only the source of the drag over this window is heard.
    if (!s_target.active || Window(message.data.l[0]) != s_target.source || message.window != s_target.window)
        return;
    TargetStep* step = NewStep(message);
    if (step == nullptr) return;
    if (kind == s_atoms[kPosition]) {
        step->root_x = int((message.data.l[2] >> 16) & 0xFFFF);
        step->root_y = int(message.data.l[2] & 0xFFFF);
        // Coordinates are 16-bit signed on the wire.
        if (step->root_x >= 0x8000) step->root_x -= 0x10000;
        if (step->root_y >= 0x8000) step->root_y -= 0x10000;
        step->time = Time(message.data.l[3]);
        step->action = Atom(message.data.l[4]);
    } else if (kind == s_atoms[kDrop]) {
        step->time = Time(message.data.l[2]);
        s_target.active = false;
    } else {
        s_target.active = false;
    }
    PostTargetStep(step);
}

// --- the engine as the source ------------------------------------------------------------------

// The engine's drag over another program's window.
struct Source {
    Window target = 0;
    long version = 0;
    bool offered = false;
    bool waiting = false;
    double sent_at = 0;
    bool pending = false;
    int pending_x = 0, pending_y = 0;
    Time pending_time = CurrentTime;
    Atom pending_action = None;
    bool accepted = false;
    Atom status_action = None;
    bool finished = false;
    bool finished_accepted = false;
    Atom finished_action = None;
    std::vector<Atom> types;
};
Source s_source;

Window SourceWindow() {
    return Window(XoX11DragSelectionWindow());
}

// The drag-aware window under the point of the root window (0 when none).
Window TargetAt(int root_x, int root_y, long& r_version) {
    Display* display = s_state->display;
    Window under = s_state->root;
    for (int depth = 0; depth < 16; depth++) {
        int x = 0, y = 0;
        Window child = 0;
        if (!XTranslateCoordinates(display, s_state->root, under, root_x, root_y, &x, &y, &child) ||
            child == 0)
            return 0;
        under = child;
        r_version = AwareVersion(under);
        if (r_version >= kOldestVersion) return under;
    }
    return 0;
}

// Owns the XdndSelection with the drag board's data and lists its types and actions.
bool OfferBoard() {
    if (s_source.offered) return true;
    XoClipboardTransport* transport = XoClipboardGetDragTransport();
    XoRawClipboardItem* item =
        Xodragboard != nullptr ? Xodragboard->getRawClipboard()->getItemAtIndex(0) : nullptr;
    if (transport == nullptr || item == nullptr || item->isExternal() || SourceWindow() == 0) return false;
    if (!transport->offer(item->representations())) return false;
    std::vector<std::string> names;
    auto add = [&](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    // The text under the names other programs look for first.
    if (item->hasRepresentation("UTF8_STRING")) {
        add("text/plain;charset=utf-8");
        add("UTF8_STRING");
        add("TEXT");
    }
    if (item->hasRepresentation("STRING")) {
        add("STRING");
        add("text/plain");
    }
    for (const XoRawClipboardRep& rep : item->representations())
        add(rep.type);
    s_source.types.clear();
    for (const std::string& name : names)
        if (s_source.types.size() < kMostTypes)
            s_source.types.push_back(XInternAtom(s_state->display, name.c_str(), False));
    Display* display = s_state->display;
    XChangeProperty(display, SourceWindow(), s_atoms[kTypeList], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(s_source.types.data()),
                    int(s_source.types.size()));
    std::vector<Atom> actions = {s_atoms[kActionCopy]};
    if ((Xoallowedactions & kXoDragActionMove) != 0) actions.push_back(s_atoms[kActionMove]);
    XChangeProperty(display, SourceWindow(), s_atoms[kActionList], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(actions.data()), int(actions.size()));
    s_source.offered = true;
    return true;
}

void SourceLeave() {
    if (s_source.target != 0) SendMessage(s_source.target, s_atoms[kLeave], long(SourceWindow()), 0, 0, 0, 0);
    s_source.target = 0;
    s_source.waiting = s_source.pending = s_source.accepted = false;
}

// The drag is over: the XdndSelection goes too.
void EndSource() {
    SourceLeave();
    if (s_source.offered) {
        if (XoClipboardTransport* transport = XoClipboardGetDragTransport()) transport->release();
        s_source.offered = false;
    }
}

void SourceEnter(Window target, long version) {
    long spoken = std::min(version, kVersion);
    const std::vector<Atom>& types = s_source.types;
    long l1 = (spoken << 24) | (types.size() > 3 ? 1 : 0);
    auto type = [&](size_t i) { return i < types.size() ? long(types[i]) : 0L; };
    SendMessage(target, s_atoms[kEnter], long(SourceWindow()), l1, type(0), type(1), type(2));
    s_source.target = target;
    s_source.version = spoken;
    s_source.waiting = s_source.pending = s_source.accepted = false;
    s_source.status_action = None;
}

// The position goes at once, or after the target answered the one before (a target that does
// not answer in time is told again).
void SourcePosition(int root_x, int root_y, Time time, Atom action) {
    if (s_source.waiting && Now() - s_source.sent_at < kStatusTimeout) {
        s_source.pending = true;
        s_source.pending_x = root_x;
        s_source.pending_y = root_y;
        s_source.pending_time = time;
        s_source.pending_action = action;
        return;
    }
    long at = (long(root_x & 0xFFFF) << 16) | long(root_y & 0xFFFF);
    SendMessage(s_source.target, s_atoms[kPosition], long(SourceWindow()), 0, at, long(time), long(action));
    s_source.waiting = true;
    s_source.pending = false;
    s_source.sent_at = Now();
}

void SourceMessage(const XClientMessageEvent& message) {
    if (Window(message.data.l[0]) != s_source.target || s_source.target == 0) return;
    if (message.message_type == s_atoms[kStatus]) {
        s_source.waiting = false;
        s_source.accepted = (message.data.l[1] & 1) != 0;
        s_source.status_action = s_source.accepted ? Atom(message.data.l[4]) : None;
        if (s_source.pending)
            SourcePosition(s_source.pending_x, s_source.pending_y, s_source.pending_time,
                           s_source.pending_action);
    } else if (message.message_type == s_atoms[kFinished]) {
        s_source.finished = true;
        // Before version 5 the finish tells nothing: the last answer stands.
        s_source.finished_accepted = s_source.version >= 5 ? (message.data.l[1] & 1) != 0 : s_source.accepted;
        s_source.finished_action = s_source.version >= 5 ? Atom(message.data.l[2]) : s_source.status_action;
    }
}

Bool IsSourceEvent(Display*, XEvent* event, XPointer) {
    if (event->type == ClientMessage && event->xclient.window == SourceWindow()) return True;
    return XoX11ClipboardIsOwnEvent(*event) ? True : False;
}

// Handles the peer's messages and the requests for the drag's data until the condition holds;
// false after the time-out.
bool SourceWait(const std::function<bool()>& condition, double seconds) {
    Display* display = s_state->display;
    double deadline = Now() + seconds;
    int descriptor = ConnectionNumber(display);
    for (;;) {
        XEventsQueued(display, QueuedAfterFlush);
        XEvent event;
        while (XCheckIfEvent(display, &event, IsSourceEvent, nullptr)) {
            if (event.type == ClientMessage)
                SourceMessage(event.xclient);
            else
                XoX11ClipboardEvent(*s_state, event);
        }
        if (condition()) return true;
        double left = deadline - Now();
        if (left <= 0) return false;
        pollfd ready{descriptor, POLLIN, 0};
        poll(&ready, 1, int(std::min(left, 0.05) * 1000) + 1);
    }
}

Atom RequestedAction(unsigned int state) {
    bool move = (Xoallowedactions & kXoDragActionMove) != 0 && (state & ControlMask) == 0;
    return move ? s_atoms[kActionMove] : s_atoms[kActionCopy];
}

// Over another of the engine's windows the engine's drag goes on there: the pointer's event
// (which the pressed window receives while the button is held) becomes that window's, at its
// point. A window that a modal one blocks takes no drag.
template <class Event> void ToEngineWindow(Event& event, Window target) {
    if (target == 0 || target == event.window) return;
    XoStack* stack = StackOfWindow(target);
    if (stack == nullptr || stack->isModalBlocked()) return;
    int x = 0, y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(s_state->display, s_state->root, target, event.x_root, event.y_root, &x, &y,
                               &child))
        return;
    event.window = target;
    event.x = x;
    event.y = y;
}

// The engine's drag over the window under the pointer (the drag-aware one found there).
void SourceMotion(const XMotionEvent& motion, Window target, long version) {
    // Over the engine's own windows the engine runs the drag itself.
    if (target == 0 || s_state->find(target) != nullptr) {
        SourceLeave();
        return;
    }
    if (target != s_source.target) {
        SourceLeave();
        if (!OfferBoard()) return;
        SourceEnter(target, version);
    }
    SourcePosition(motion.x_root, motion.y_root, motion.time, RequestedAction(motion.state));
}

void SourceRelease(const XButtonEvent& release) {
    if (release.button != 1 || s_source.target == 0) return;
    if (Xodispatcher == nullptr || !Xodispatcher->isEngineDrag()) {
        EndSource();
        return;
    }
    // The answer to the last position decides whether the target takes the drop.
    SourceWait([] { return !s_source.waiting && !s_source.pending; }, kStatusTimeout);
    int32_t action = kXoDragActionNone;
    if (s_source.accepted && !s_source.waiting) {
        s_source.finished = false;
        SendMessage(s_source.target, s_atoms[kDrop], long(SourceWindow()), 0, long(release.time), 0, 0);
        // A target that never finishes performed nothing the engine knows of.
        if (SourceWait([] { return s_source.finished; }, kFinishTimeout) && s_source.finished_accepted)
            action = ActionOf(s_source.finished_action);
        s_source.target = 0;
    }
    EndSource();
    Xodispatcher->setOutsideDrop(action);
}

} // namespace

void XoX11DragDropAttach(XoX11ScreenState& state) {
    s_state = &state;
    const char* names[kAtomTotal] = {"XdndAware",
                                     "XdndEnter",
                                     "XdndPosition",
                                     "XdndStatus",
                                     "XdndLeave",
                                     "XdndDrop",
                                     "XdndFinished",
                                     "XdndTypeList",
                                     "XdndActionCopy",
                                     "XdndActionMove",
                                     "XdndActionLink",
                                     "XdndActionList",
                                     "text/plain;charset=utf-8",
                                     "UTF8_STRING"};
    XInternAtoms(state.display, const_cast<char**>(names), kAtomTotal, False, s_atoms);
    s_target = Target{};
    s_source = Source{};
}

void XoX11DragDropDetach(XoX11ScreenState& state) {
    XoX11DragImageHide(state);
    if (s_state != &state) return;
    s_target = Target{};
    s_source = Source{};
    s_state = nullptr;
}

void XoX11DragDropMakeAware(XoX11ScreenState& state, unsigned long window) {
    if (s_state != &state) return;
    Atom version = kVersion;
    XChangeProperty(state.display, Window(window), s_atoms[kAware], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
}

bool XoX11DragDropEvent(XoX11ScreenState& state, XEvent& event) {
    if (s_state != &state) return false;
    switch (event.type) {
    case ClientMessage: {
        const XClientMessageEvent& message = event.xclient;
        if (message.format != 32) return false;
        Atom kind = message.message_type;
        if (message.window == SourceWindow() && SourceWindow() != 0) {
            SourceMessage(message);
            return true;
        }
        bool protocol = kind == s_atoms[kEnter] || kind == s_atoms[kPosition] || kind == s_atoms[kLeave] ||
                        kind == s_atoms[kDrop];
        if (!protocol || state.find(message.window) == nullptr) return false;
        TargetMessage(message);
        return true;
    }
    case MotionNotify:
        // The pointer is the engine's again: another program's drag over it ended unheard.
        AbandonTarget();
        if (state.find(event.xmotion.window) == nullptr) return false;
        if (Xodispatcher == nullptr || !Xodispatcher->isEngineDrag()) {
            EndSource();
            return false;
        }
        XoX11DragImageFollow(state, event.xmotion.x_root, event.xmotion.y_root);
        {
            long version = 0;
            Window target = TargetAt(event.xmotion.x_root, event.xmotion.y_root, version);
            ToEngineWindow(event.xmotion, target);
            SourceMotion(event.xmotion, target, version);
        }
        return false;
    case ButtonPress:
        AbandonTarget();
        return false;
    case ButtonRelease:
        if (state.find(event.xbutton.window) != nullptr) {
            // The picture goes with the release, before a drop on another program is waited for.
            if (event.xbutton.button == 1) XoX11DragImageHide(state);
            // Released over another of the engine's windows: the drop is that window's.
            if (event.xbutton.button == 1 && s_source.target == 0 && Xodispatcher != nullptr &&
                Xodispatcher->isEngineDrag()) {
                long version = 0;
                ToEngineWindow(event.xbutton, TargetAt(event.xbutton.x_root, event.xbutton.y_root, version));
            }
            SourceRelease(event.xbutton);
        }
        return false;
    default:
        return false;
    }
}
