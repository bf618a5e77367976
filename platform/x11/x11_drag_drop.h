// Drag and drop with other programs over the X drag-and-drop protocol (version 5, older peers
// from version 3). As a target, every stack window is drag-aware: another program's drag over it
// becomes the dispatcher's drag enter, moves, leave and drop (the controls hear "dragEnter",
// "dragMove", "dragLeave" and "dragDrop", a field shows its drop caret), each position answered
// with the action the engine would perform; the drag board then holds the other program's data
// (its types as they are offered, read through the XdndSelection only when asked for). As a
// source, the engine's own drag over another of its windows goes on there (the pointer's
// events, which the pressed window receives, become that window's), and one that leaves its
// windows goes on over the window under the pointer: the engine owns the XdndSelection with the
// drag board's data, tells the other program where the pointer is, drops there on the release
// and waits for its answer (a few seconds at most); the source then hears "dragEnd" with the
// action the other program took. What other programs send is checked: messages of a source
// other than the current one, type lists beyond 64 names and names beyond 255 bytes are ignored.
#pragma once

struct XoX11ScreenState;
union _XEvent;

// Interns the protocol's atoms; the screen's opening calls it (after the clipboards attach).
void XoX11DragDropAttach(XoX11ScreenState& state);
void XoX11DragDropDetach(XoX11ScreenState& state);
// Marks a stack window as a drop target.
void XoX11DragDropMakeAware(XoX11ScreenState& state, unsigned long window);
// The protocol's messages to the engine's windows, and the pointer's moves and release while
// the engine's drag runs over another program's window. True when the event was taken whole
// (the moves and the release still reach the engine: false for them).
bool XoX11DragDropEvent(XoX11ScreenState& state, union _XEvent& event);
