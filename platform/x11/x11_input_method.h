// The X11 screen's input method (private to platform/x11): the XIM connection and each stack
// window's input context. The context's style is the best the input method offers: with inline
// input (allowInlineInput) the preedit callbacks, whose composition is drawn by the field (the
// callbacks become the event queue's composition events); otherwise over the spot, the input
// method drawing its preedit at the caret (the spot follows the field's caret); otherwise its
// own window. Without an input method server, Xlib's local one composes Compose and dead keys.
#pragma once

#include "platform/x11/x11_state_internal.h"

// Opens the input method the environment names (XMODIFIERS), after the locale is set. Without
// its server the locale's own input method composes until the server comes; a server that goes
// away leaves the locale's own again until it comes back.
void XoX11InputMethodOpen(XoX11ScreenState& state);
void XoX11InputMethodClose(XoX11ScreenState& state);
// The window's input context (none without an input method); `event_mask` is the window's own,
// to which the context's filter events are added.
void XoX11InputContextCreate(XoX11ScreenState& state, XoX11Window& window, long event_mask);
void XoX11InputContextDestroy(XoX11Window& window);
// An event about to go through XFilterEvent: the server the environment names taking over when it
// announces itself; before a key press, an over-the-spot composition placed at the caret.
void XoX11InputMethodEvent(XoX11ScreenState& state, const XEvent& event);
// Text committed by the input method in a window: a composition shown in the field ends first.
void XoX11InputMethodCommitted(XoX11Window& window, XoStack* stack);
