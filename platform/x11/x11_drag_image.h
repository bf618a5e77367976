// The picture that follows the pointer while the engine's drag runs (the screen shows it, see
// XoX11Screen::showDragImage): moved by the pointer's motions the screen reads, taken off the
// screen when the drag ends.
#pragma once

struct XoX11ScreenState;

// Moves the drag image, when one is shown, so that the pointer at the root point lies on it
// where the drag asked.
void XoX11DragImageFollow(XoX11ScreenState& state, int root_x, int root_y);
// Takes the drag image off the screen (nothing when none is shown).
void XoX11DragImageHide(XoX11ScreenState& state);
