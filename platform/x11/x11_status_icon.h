// The X11 screen's status icon (x11_status_icon.cpp): the screen's status-icon operation over the
// session bus's StatusNotifierItem (status_notifier.h), and its removal when the screen closes.
#pragma once

// Removes the icon (the screen is closing).
void XoX11StatusIconRemove();
