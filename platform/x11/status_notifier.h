// The status icon on the session bus (libdbus-1): a StatusNotifierItem registered with the
// StatusNotifierWatcher, its menu exported as a dbusmenu. It exists only where a session bus is
// named in the environment (no bus is started for it) and a watcher owns its name. Calls from the
// bus run on the main thread: a thread of its own only watches the connection and wakes the
// main loop through the notification queue, which then reads and answers them. Calls that reach
// the engine's scripts are taken only from peers of the engine's own user, and menu events only
// for enabled items of the menu shown.
#pragma once

#include "platform/x11/status_menu.h"

#include <cstdint>
#include <string>
#include <vector>

// The icon's picture: ARGB32 pixels in network byte order (A, R, G, B bytes), not premultiplied.
struct XoStatusIconPixmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> argb;
};

// What the icon tells the engine (on the main thread, while a wait dispatches).
class XoStatusIconHandler {
  public:
    virtual ~XoStatusIconHandler() = default;
    // A click on the icon: 1 primary, 2 the context click, 3 the secondary (middle) one.
    virtual void statusIconClicked(uint16_t button) = 0;
    virtual void statusIconMenuOpening() = 0;
    // An enabled item of the menu was picked.
    virtual void statusIconMenuPicked(int32_t id) = 0;
};

struct XoStatusNotifierState;

class XoStatusNotifier {
  public:
    // Connects to the session bus, exports the item and its menu and registers it with the
    // watcher; null (nothing left behind) without a bus or a watcher.
    static XoStatusNotifier* Start(XoStatusIconHandler* handler, const XoStatusIconPixmap& icon,
                                   std::vector<XoMenuTextItem> menu, const std::string& tooltip);
    // Unregisters the item (its bus name released) and closes the connection.
    ~XoStatusNotifier();
    XoStatusNotifier(const XoStatusNotifier&) = delete;
    XoStatusNotifier& operator=(const XoStatusNotifier&) = delete;

    // A new picture, menu and tooltip; the watcher's hosts are told what changed.
    void update(const XoStatusIconPixmap& icon, std::vector<XoMenuTextItem> menu, const std::string& tooltip);
    // The item's bus name.
    const std::string& getBusName() const;

  private:
    XoStatusNotifier() = default;
    XoStatusNotifierState* m_state = nullptr;
};
