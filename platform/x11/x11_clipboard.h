// The X11 screen's clipboard: the CLIPBOARD selection as the system clipboard's transport. The
// engine owns the selection while its data is on the clipboard and answers other clients'
// requests from it (TARGETS, TIMESTAMP, every type it holds, UTF-8 text also as
// "text/plain;charset=utf-8" and TEXT, large data incrementally with INCR); it reads another
// client's clipboard by converting the selection into a property of a window of its own, with a
// time-out of a few seconds during which it goes on answering requests. Ownership lost
// (SelectionClear) makes the next pull read the new owner. The same transport over the
// XdndSelection carries the data of drags between programs (x11_drag_drop.h): the drag board
// reads a drop's data through it and offers the engine's drag through it; over PRIMARY it is the
// selection clipboard's (the text selected in a field, pasted elsewhere by the middle button).
#pragma once

struct XoX11ScreenState;
union _XEvent;

// Makes the clipboard's window and registers the transport; the screen's opening calls it.
void XoX11ClipboardAttach(XoX11ScreenState& state);
// Unregisters and frees it; the screen's closing calls it (after the engine flushed).
void XoX11ClipboardDetach(XoX11ScreenState& state);
// An event of the clipboard (a request, a lost selection, a property of a transfer); true when
// it was the clipboard's.
bool XoX11ClipboardEvent(XoX11ScreenState& state, union _XEvent& event);
// Whether the event is one the clipboards take (for waits that handle only theirs).
bool XoX11ClipboardIsOwnEvent(const union _XEvent& event);
// The XdndSelection's window (the engine's drag source window; 0 without one), and the form of
// the next reads of a drop's data: UTF-8 text under its MIME name, the drop's time.
unsigned long XoX11DragSelectionWindow();
void XoX11DragSelectionPrepareRead(bool utf8_by_mime, unsigned long time);
