#!/usr/bin/python3
# A StatusNotifierWatcher of the status-icon test's own, run under dbus-run-session: it writes
# the bus's address into the folder it is given, and when an item registers it reads the item's
# properties and its menu, activates it, opens the menu and clicks items, and writes what it saw
# and what the item answered into the folder's "report" as lines. It stops when the test puts a
# file "stop" into the folder, or after a minute. Usage: status_watcher.py FOLDER [NO-WATCHER]
import os
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

folder = sys.argv[1]
lines = []


def write(line):
    lines.append(line)
    partial = os.path.join(folder, "report.partial")
    with open(partial, "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")
    os.replace(partial, os.path.join(folder, "report"))


def layout_lines(node, depth, out):
    node_id, properties, children = node
    words = [str(int(node_id))]
    for key in sorted(properties):
        value = properties[key]
        words.append("%s=%s" % (key, bool(value) if isinstance(value, dbus.Boolean) else str(value)))
    out.append("  " * depth + " ".join(words))
    for child in children:
        layout_lines(child, depth + 1, out)


def find_label(node, label):
    node_id, properties, children = node
    if str(properties.get("label", "")) == label:
        return int(node_id)
    for child in children:
        found = find_label(child, label)
        if found is not None:
            return found
    return None


def inspect(service, sender):
    bus = dbus.SessionBus()
    write("registered %s by its owner %s" % (service, bus.get_name_owner(service) == sender))
    item = bus.get_object(service, "/StatusNotifierItem")
    properties = item.GetAll("org.kde.StatusNotifierItem", dbus_interface="org.freedesktop.DBus.Properties")
    for key in ("Id", "Category", "Status", "Title", "Menu", "ItemIsMenu"):
        write("%s %s" % (key, properties[key]))
    write("ToolTip %s" % properties["ToolTip"][2])
    for width, height, data in properties["IconPixmap"]:
        write("IconPixmap %dx%d %s" % (width, height, bytes(bytearray(data)).hex()))
    menu = bus.get_object(service, str(properties["Menu"]))
    version = menu.Get("com.canonical.dbusmenu", "Version", dbus_interface="org.freedesktop.DBus.Properties")
    write("Version %d" % version)
    revision, layout = menu.GetLayout(0, -1, dbus.Array([], signature="s"), dbus_interface="com.canonical.dbusmenu")
    shown = []
    layout_lines(layout, 0, shown)
    for line in shown:
        write("layout " + line)
    item.Activate(10, 20, dbus_interface="org.kde.StatusNotifierItem")
    item.SecondaryActivate(10, 20, dbus_interface="org.kde.StatusNotifierItem")
    menu.AboutToShow(0, dbus_interface="com.canonical.dbusmenu")
    menu.Event(0, "opened", dbus.Int32(0, variant_level=1), dbus.UInt32(0), dbus_interface="com.canonical.dbusmenu")
    for label in ("(Off", "Deep"):
        target = find_label(layout, label)
        menu.Event(target, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   dbus_interface="com.canonical.dbusmenu")
        write("clicked %s" % label)
    try:
        menu.Event(9999, "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0),
                   dbus_interface="com.canonical.dbusmenu")
        write("no such item: answered")
    except dbus.DBusException as error:
        write("no such item: %s" % error.get_dbus_name())
    write("done")


class Watcher(dbus.service.Object):
    @dbus.service.method("org.kde.StatusNotifierWatcher", in_signature="s", out_signature="",
                         sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # Answered first: the item is read once the call has returned.
        GLib.idle_add(lambda: inspect(str(service), str(sender)) and False)


def stop_when_asked(loop):
    if os.path.exists(os.path.join(folder, "stop")):
        loop.quit()
        return False
    return True


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    loop = GLib.MainLoop()
    if len(sys.argv) < 3:
        name = dbus.service.BusName("org.kde.StatusNotifierWatcher", bus)
        watcher = Watcher(bus, "/StatusNotifierWatcher")
    partial = os.path.join(folder, "address.partial")
    with open(partial, "w", encoding="utf-8") as out:
        out.write(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    os.replace(partial, os.path.join(folder, "address"))
    GLib.timeout_add(100, stop_when_asked, loop)
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()


main()
