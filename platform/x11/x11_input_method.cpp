// The X11 screen's input method: the input contexts of stack windows with their preedit
// callbacks (x11_input_method.h), and the screen's input-method operations.
#include "platform/x11/x11_input_method.h"

#include "exec/interface_settings.h"
#include "fields/field.h"
#include "runtime/event_queue.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// What a window's input context composes: the preedit text (code points) and its caret, shown
// while active; the context's style.
struct XoX11Preedit {
    XoX11Window* window = nullptr;
    XIMStyle style = 0;
    std::u32string text;
    int32_t caret = 0;
    bool active = false;
    // Set while the engine resets the context: what the input method reports then is dropped.
    bool resetting = false;
};

struct XoX11InputMethodState {
    XoX11ScreenState* screen = nullptr;
    // The server the environment names (empty for none), and whether the locale's own input
    // method stands in for it.
    std::string server;
    bool local = false;
    XFontSet fontset = nullptr;
};

namespace {

// The preedit text as UTF-16, the caret counted in UTF-16 units.
std::u16string Utf16(const std::u32string& text, int32_t caret, uint32_t& r_caret) {
    std::u16string units;
    r_caret = 0;
    for (size_t i = 0; i < text.size(); i++) {
        if (int32_t(i) == caret) r_caret = uint32_t(units.size());
        char32_t c = text[i];
        if (c >= 0x10000 && c <= 0x10FFFF) {
            c -= 0x10000;
            units.push_back(char16_t(0xD800 + (c >> 10)));
            units.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else if (c < 0xD800 || (c > 0xDFFF && c < 0x10000)) {
            units.push_back(char16_t(c));
        }
    }
    if (caret >= int32_t(text.size())) r_caret = uint32_t(units.size());
    return units;
}

// The characters of a preedit text: wide characters, or the locale's (UTF-8) bytes.
std::u32string TextOf(const XIMText* text) {
    std::u32string out;
    if (text == nullptr) return out;
    if (text->encoding_is_wchar) {
        if (text->string.wide_char != nullptr)
            for (unsigned short i = 0; i < text->length && text->string.wide_char[i] != 0; i++)
                out.push_back(char32_t(text->string.wide_char[i]));
        return out;
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(text->string.multi_byte);
    if (bytes == nullptr) return out;
    while (*bytes != 0 && out.size() < text->length) {
        char32_t c = *bytes++;
        int follow = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (follow > 0) c &= (0x3F >> follow);
        for (; follow > 0 && (*bytes & 0xC0) == 0x80; follow--)
            c = (c << 6) | (*bytes++ & 0x3F);
        if (follow == 0) out.push_back(c);
    }
    return out;
}

void Post(XoX11Preedit& preedit, bool composing) {
    XoObject* stack = preedit.window->stack.get();
    if (stack == nullptr) return;
    uint32_t caret = 0;
    std::u16string units = Utf16(preedit.text, preedit.caret, caret);
    XoEventQueuePostImeCompose(stack, composing, caret, units.data(), uint32_t(units.size()));
}

// The preedit callbacks (the first argument is the input context).
int PreeditStart(XIC, XPointer client, XPointer) {
    auto* preedit = reinterpret_cast<XoX11Preedit*>(client);
    if (preedit->resetting) return -1;
    preedit->text.clear();
    preedit->caret = 0;
    preedit->active = true;
    Post(*preedit, true);
    // No limit on the length of the preedit.
    return -1;
}

void PreeditDone(XIC, XPointer client, XPointer) {
    auto* preedit = reinterpret_cast<XoX11Preedit*>(client);
    bool was_active = preedit->active;
    preedit->active = false;
    preedit->text.clear();
    preedit->caret = 0;
    if (was_active && !preedit->resetting) Post(*preedit, false);
}

void PreeditDraw(XIC, XPointer client, XPointer data) {
    auto* preedit = reinterpret_cast<XoX11Preedit*>(client);
    auto* draw = reinterpret_cast<XIMPreeditDrawCallbackStruct*>(data);
    if (preedit->resetting || draw == nullptr) return;
    std::u32string& text = preedit->text;
    size_t first = std::min<size_t>(size_t(std::max(draw->chg_first, 0)), text.size());
    size_t length = std::min<size_t>(size_t(std::max(draw->chg_length, 0)), text.size() - first);
    text.replace(first, length, TextOf(draw->text));
    preedit->caret = std::clamp(draw->caret, 0, int32_t(text.size()));
    preedit->active = true;
    Post(*preedit, true);
}

void PreeditCaret(XIC, XPointer client, XPointer data) {
    auto* preedit = reinterpret_cast<XoX11Preedit*>(client);
    auto* caret = reinterpret_cast<XIMPreeditCaretCallbackStruct*>(data);
    if (caret == nullptr) return;
    int32_t length = int32_t(preedit->text.size());
    int32_t position = preedit->caret;
    switch (caret->direction) {
    case XIMForwardChar:
        position++;
        break;
    case XIMBackwardChar:
        position--;
        break;
    case XIMLineStart:
        position = 0;
        break;
    case XIMLineEnd:
        position = length;
        break;
    case XIMAbsolutePosition:
        position = caret->position;
        break;
    default:
        break;
    }
    preedit->caret = std::clamp(position, 0, length);
    // The input method learns where the caret went.
    caret->position = preedit->caret;
    if (!preedit->resetting && preedit->active) Post(*preedit, true);
}

template <typename Function> XIMProc Proc(Function function) {
    return reinterpret_cast<XIMProc>(reinterpret_cast<void (*)()>(function));
}

// The style of a new context: the preedit callbacks with inline input, else over the spot,
// else the input method's own window (or no preedit at all), as the input method offers them.
XIMStyle ChooseStyle(XIM im) {
    XIMStyles* styles = nullptr;
    if (XGetIMValues(im, XNQueryInputStyle, &styles, nullptr) != nullptr || styles == nullptr)
        return XIMPreeditNothing | XIMStatusNothing;
    XIMStyle wanted[] = {
        XIMPreeditCallbacks | XIMStatusNothing, XIMPreeditCallbacks | XIMStatusNone,
        XIMPreeditPosition | XIMStatusNothing,  XIMPreeditPosition | XIMStatusNone,
        XIMPreeditNothing | XIMStatusNothing,   XIMPreeditNothing | XIMStatusNone,
        XIMPreeditNone | XIMStatusNone,
    };
    XIMStyle chosen = 0;
    for (XIMStyle style : wanted) {
        if ((style & XIMPreeditCallbacks) != 0 && !Xoallowinlineinput) continue;
        for (unsigned short i = 0; i < styles->count_styles && chosen == 0; i++)
            if (styles->supported_styles[i] == style) chosen = style;
        if (chosen != 0) break;
    }
    XFree(styles);
    return chosen != 0 ? chosen : XIMPreeditNothing | XIMStatusNothing;
}

// The font set an over-the-spot preedit is drawn in (made once; null when none can be made).
XFontSet FontSet(XoX11ScreenState& state) {
    XoX11InputMethodState* im = state.input_method;
    if (im == nullptr) return nullptr;
    if (im->fontset == nullptr) {
        char** missing = nullptr;
        int count = 0;
        char* fallback = nullptr;
        im->fontset = XCreateFontSet(state.display, "-*-*-medium-r-normal--*-120-*-*-*-*-*-*,*", &missing,
                                     &count, &fallback);
        if (missing != nullptr) XFreeStringList(missing);
    }
    return im->fontset;
}

XoX11Window* WindowOf(XoStack* stack) {
    if (stack == nullptr || stack->getWindow() == nullptr) return nullptr;
    return static_cast<XoX11Window*>(stack->getWindow()->screen_data);
}

// Places an over-the-spot preedit at a card point (the caret's bottom-left).
void PlaceSpot(XoX11ScreenState& state, XoX11Window& window, int16_t x, int16_t y, uint16_t height) {
    if (window.ic == nullptr || window.preedit == nullptr ||
        (window.preedit->style & XIMPreeditPosition) == 0)
        return;
    XoGIntegerRectangle device = XoWindowCardToDeviceRect(XoRectangle{x, y, 1, std::max<uint16_t>(height, 1)},
                                                          state.scale, window.view);
    XPoint spot{short(std::clamp<int32_t>(device.x, -32768, 32767)),
                short(std::clamp<int64_t>(int64_t(device.y) + device.height, -32768, 32767))};
    XVaNestedList list = XVaCreateNestedList(0, XNSpotLocation, &spot, nullptr);
    if (list == nullptr) return;
    XSetICValues(window.ic, XNPreeditAttributes, list, nullptr);
    XFree(list);
}

// The caret of the field that shows it in the window's stack, in card coordinates.
bool CaretOf(XoX11Window& window, XoRectangle& r_rect) {
    XoField* field = XoField::From(Xocaretfield.get());
    if (field == nullptr) return false;
    XoObjectHandle stack;
    field->getStack(stack);
    if (!stack.refersTo(window.stack.get())) return false;
    return field->compositionCaretRect(-1, r_rect);
}

void Reset(XoX11Window& window) {
    if (window.ic == nullptr || window.preedit == nullptr) return;
    window.preedit->resetting = true;
    // The context gives back what it was composing: the field has kept its own copy.
    char* left = Xutf8ResetIC(window.ic);
    if (left != nullptr) XFree(left);
    window.preedit->resetting = false;
    window.preedit->active = false;
    window.preedit->text.clear();
    window.preedit->caret = 0;
}

// The input method server the environment asks for ("@im=NAME" in XMODIFIERS), empty for none
// or the locale's own.
std::string WantedServer() {
    const char* modifiers = std::getenv("XMODIFIERS");
    if (modifiers == nullptr) return {};
    const char* at = std::strstr(modifiers, "@im=");
    if (at == nullptr) return {};
    at += 4;
    std::string name(at, std::strcspn(at, "@"));
    if (name == "none" || name == "local" || name == "None") return {};
    return name;
}

// Whether the server has announced itself on the root window (XIM_SERVERS names "@server=NAME").
bool ServerListed(Display* display, const std::string& name) {
    Atom servers = XInternAtom(display, "XIM_SERVERS", True);
    if (servers == None) return false;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(display, DefaultRootWindow(display), servers, 0, 1024, False, XA_ATOM, &type,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        std::string wanted = "@server=" + name;
        for (unsigned long i = 0; i < count && !listed; i++) {
            char* atom_name = XGetAtomName(display, atoms[i]);
            if (atom_name != nullptr) {
                listed = wanted == atom_name;
                XFree(atom_name);
            }
        }
    }
    if (data != nullptr) XFree(data);
    return listed;
}

void CreateContexts(XoX11ScreenState& state) {
    for (auto& [handle, window] : state.windows) {
        XWindowAttributes attributes;
        if (window->ic == nullptr && XGetWindowAttributes(state.display, handle, &attributes) != 0) {
            XoX11InputContextCreate(state, *window, attributes.your_event_mask);
            // A window that has the keyboard gives its new context the focus.
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(state.display, &focus, &revert);
            if (window->ic != nullptr && focus == handle) XSetICFocus(window->ic);
        }
    }
}

// The windows' contexts go (their input method is closing or has gone).
void DropContexts(XoX11ScreenState& state, bool destroy) {
    for (auto& [handle, window] : state.windows) {
        if (window->preedit != nullptr && window->preedit->active) {
            window->preedit->active = false;
            window->preedit->text.clear();
            Post(*window->preedit, false);
        }
        if (destroy) {
            XoX11InputContextDestroy(*window);
        } else {
            window->ic = nullptr;
            delete window->preedit;
            window->preedit = nullptr;
        }
    }
}

void Destroyed(XIM, XPointer client, XPointer);

void WatchDestroy(XoX11InputMethodState& im_state) {
    XIMCallback destroyed{reinterpret_cast<XPointer>(&im_state), Destroyed};
    XSetIMValues(im_state.screen->im, XNDestroyCallback, &destroyed, nullptr);
}

// The locale's own input method (Compose and dead keys), standing in for a missing server.
void OpenLocal(XoX11InputMethodState& im_state) {
    XoX11ScreenState& state = *im_state.screen;
    XSetLocaleModifiers("@im=none");
    state.im = XOpenIM(state.display, nullptr, nullptr, nullptr);
    XSetLocaleModifiers("");
    im_state.local = state.im != nullptr;
}

// The server the environment asks for has announced itself: it takes over from the locale's
// own input method.
void TakeServer(XoX11InputMethodState& im_state) {
    XoX11ScreenState& state = *im_state.screen;
    XSetLocaleModifiers("");
    XIM im = XOpenIM(state.display, nullptr, nullptr, nullptr);
    if (im == nullptr) return;
    if (state.im != nullptr) {
        DropContexts(state, true);
        XCloseIM(state.im);
    }
    state.im = im;
    im_state.local = false;
    WatchDestroy(im_state);
    CreateContexts(state);
}

// A server announces itself in a property of the root window, beside what the screen watches
// there.
void WatchServers(XoX11InputMethodState& im_state) {
    Display* display = im_state.screen->display;
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    long mask = XGetWindowAttributes(display, root, &attributes) != 0 ? attributes.your_event_mask : 0;
    XSelectInput(display, root, mask | PropertyChangeMask);
}

// The input method went away (its server ended): its contexts went with it, and the locale's
// own input method composes until the server comes back.
void Destroyed(XIM, XPointer client, XPointer) {
    auto* im_state = reinterpret_cast<XoX11InputMethodState*>(client);
    XoX11ScreenState& state = *im_state->screen;
    state.im = nullptr;
    DropContexts(state, false);
    OpenLocal(*im_state);
    CreateContexts(state);
}

} // namespace

void XoX11InputMethodOpen(XoX11ScreenState& state) {
    auto* im_state = new (std::nothrow) XoX11InputMethodState;
    if (im_state == nullptr) return;
    im_state->screen = &state;
    state.input_method = im_state;
    std::string server = WantedServer();
    XSetLocaleModifiers("");
    if (!server.empty() && !ServerListed(state.display, server)) {
        // The locale's own input method stands in for the missing server until it comes.
        OpenLocal(*im_state);
    } else {
        state.im = XOpenIM(state.display, nullptr, nullptr, nullptr);
        if (state.im != nullptr && !server.empty()) WatchDestroy(*im_state);
    }
    im_state->server = server;
    if (!server.empty()) WatchServers(*im_state);
}

void XoX11InputMethodClose(XoX11ScreenState& state) {
    XoX11InputMethodState* im_state = state.input_method;
    if (state.im != nullptr) {
        if (im_state != nullptr && !im_state->local) {
            XIMCallback none{nullptr, nullptr};
            XSetIMValues(state.im, XNDestroyCallback, &none, nullptr);
        }
        XCloseIM(state.im);
        state.im = nullptr;
    }
    if (im_state == nullptr) return;
    if (im_state->fontset != nullptr) XFreeFontSet(state.display, im_state->fontset);
    state.input_method = nullptr;
    delete im_state;
}

void XoX11InputContextCreate(XoX11ScreenState& state, XoX11Window& window, long event_mask) {
    if (state.im == nullptr || window.ic != nullptr) return;
    auto* preedit = new (std::nothrow) XoX11Preedit;
    if (preedit == nullptr) return;
    preedit->window = &window;
    preedit->style = ChooseStyle(state.im);
    XPointer client = reinterpret_cast<XPointer>(preedit);
    XIMCallback start{client, Proc(PreeditStart)};
    XIMCallback done{client, Proc(PreeditDone)};
    XIMCallback draw{client, Proc(PreeditDraw)};
    XIMCallback caret{client, Proc(PreeditCaret)};
    XPoint spot{0, 0};
    XVaNestedList attributes = nullptr;
    if ((preedit->style & XIMPreeditCallbacks) != 0) {
        attributes =
            XVaCreateNestedList(0, XNPreeditStartCallback, &start, XNPreeditDoneCallback, &done,
                                XNPreeditDrawCallback, &draw, XNPreeditCaretCallback, &caret, nullptr);
    } else if ((preedit->style & XIMPreeditPosition) != 0) {
        XFontSet fontset = FontSet(state);
        if (fontset != nullptr)
            attributes = XVaCreateNestedList(0, XNSpotLocation, &spot, XNFontSet, fontset, nullptr);
        else
            preedit->style = XIMPreeditNothing | XIMStatusNothing;
    }
    if (attributes != nullptr) {
        window.ic = XCreateIC(state.im, XNInputStyle, preedit->style, XNClientWindow, window.window,
                              XNFocusWindow, window.window, XNPreeditAttributes, attributes, nullptr);
        XFree(attributes);
    }
    if (window.ic == nullptr) {
        // The input method's own window (or none): Compose and dead keys still compose.
        preedit->style = XIMPreeditNothing | XIMStatusNothing;
        window.ic = XCreateIC(state.im, XNInputStyle, preedit->style, XNClientWindow, window.window,
                              XNFocusWindow, window.window, nullptr);
    }
    if (window.ic == nullptr) {
        delete preedit;
        return;
    }
    window.preedit = preedit;
    long filter = 0;
    XGetICValues(window.ic, XNFilterEvents, &filter, nullptr);
    XSelectInput(state.display, window.window, event_mask | filter);
}

void XoX11InputContextDestroy(XoX11Window& window) {
    if (window.ic != nullptr) XDestroyIC(window.ic);
    window.ic = nullptr;
    delete window.preedit;
    window.preedit = nullptr;
}

void XoX11InputMethodEvent(XoX11ScreenState& state, const XEvent& event) {
    XoX11InputMethodState* im_state = state.input_method;
    if (event.type == PropertyNotify && im_state != nullptr && im_state->local && !im_state->server.empty() &&
        event.xproperty.window == state.root && event.xproperty.state == PropertyNewValue &&
        event.xproperty.atom == XInternAtom(state.display, "XIM_SERVERS", True) &&
        ServerListed(state.display, im_state->server)) {
        TakeServer(*im_state);
        return;
    }
    if (event.type != KeyPress) return;
    XoX11Window* window = state.find(event.xkey.window);
    if (window == nullptr || window->preedit == nullptr || (window->preedit->style & XIMPreeditPosition) == 0)
        return;
    XoRectangle caret;
    if (CaretOf(*window, caret)) PlaceSpot(state, *window, caret.x, caret.y, caret.height);
}

void XoX11InputMethodCommitted(XoX11Window& window, XoStack* stack) {
    XoX11Preedit* preedit = window.preedit;
    if (preedit == nullptr || !preedit->active || stack == nullptr) return;
    preedit->active = false;
    preedit->text.clear();
    preedit->caret = 0;
    XoEventQueuePostImeCompose(stack, false, 0, nullptr, 0);
}

// The screen's input-method operations.

void XoX11Screen::setImePosition(XoStack* stack, int16_t x, int16_t y, uint16_t height) {
    if (XoX11Window* window = WindowOf(stack); window != nullptr) PlaceSpot(*m_state, *window, x, y, height);
}

void XoX11Screen::cancelImeComposition(XoStack* stack) {
    if (XoX11Window* window = WindowOf(stack); window != nullptr) Reset(*window);
}

void XoX11Screen::activateIme(XoStack* stack, bool on) {
    XoX11Window* window = WindowOf(stack);
    if (window == nullptr) return;
    if (!on) {
        if (window->preedit != nullptr && window->preedit->active) Reset(*window);
        return;
    }
    // A change of allowInlineInput takes effect when the next field takes the focus.
    if (window->preedit != nullptr && m_state->im != nullptr) {
        bool inline_style = (window->preedit->style & XIMPreeditCallbacks) != 0;
        if (inline_style != Xoallowinlineinput && ChooseStyle(m_state->im) != window->preedit->style) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(m_state->display, window->window, &attributes) != 0) {
                XoX11InputContextDestroy(*window);
                XoX11InputContextCreate(*m_state, *window, attributes.your_event_mask);
                // The field taking the focus is in this window, which has the keyboard.
                if (window->ic != nullptr) XSetICFocus(window->ic);
            }
        }
    }
    XoRectangle caret;
    if (CaretOf(*window, caret)) PlaceSpot(*m_state, *window, caret.x, caret.y, caret.height);
}
