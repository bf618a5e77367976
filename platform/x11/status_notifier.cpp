// The status icon on the session bus (status_notifier.h): the StatusNotifierItem interface at
// /StatusNotifierItem and the dbusmenu interface at /MenuBar, over libdbus-1's low-level API.
#include "platform/x11/status_notifier.h"

#include "runtime/notify_queue.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <thread>

#include <dbus/dbus.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

// These names and paths belong to the StatusNotifierItem and dbusmenu protocols; trays look for
// exactly these strings, so they cannot be changed freely. kWatcherName serves both as the
// watcher's bus name and as the interface its method is called on.
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuInterface = "com.canonical.dbusmenu";
constexpr const char* kMenuPath = "/MenuBar";
constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";
// Narrowed by arg0 to the watcher's own name, so the bus does not wake this process each time some
// other program gains or loses a name. WatcherFilter handles the signal.
constexpr const char* kWatcherMatch =
    "type='signal',sender='org.freedesktop.DBus',interface='org.freedesktop.DBus',"
    "member='NameOwnerChanged',arg0='org.kde.StatusNotifierWatcher'";

// Written by hand and sent as it stands for both object paths. Nothing derives it from the code,
// so a property row or method handler added below has to be added here too, with the same
// signature.
constexpr const char* kIntrospection =
    "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\" "
    "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n"
    "<node>\n"
    " <interface name=\"org.kde.StatusNotifierItem\">\n"
    "  <property name=\"Category\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Id\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Title\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"WindowId\" type=\"i\" access=\"read\"/>\n"
    "  <property name=\"IconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"OverlayIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"AttentionIconPixmap\" type=\"a(iiay)\" access=\"read\"/>\n"
    "  <property name=\"AttentionMovieName\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"ToolTip\" type=\"(sa(iiay)ss)\" access=\"read\"/>\n"
    "  <property name=\"ItemIsMenu\" type=\"b\" access=\"read\"/>\n"
    "  <property name=\"Menu\" type=\"o\" access=\"read\"/>\n"
    "  <method name=\"Activate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"SecondaryActivate\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"ContextMenu\"><arg name=\"x\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"y\" type=\"i\" direction=\"in\"/></method>\n"
    "  <method name=\"Scroll\"><arg name=\"delta\" type=\"i\" direction=\"in\"/>"
    "<arg name=\"orientation\" type=\"s\" direction=\"in\"/></method>\n"
    "  <signal name=\"NewTitle\"/>\n  <signal name=\"NewIcon\"/>\n  <signal name=\"NewToolTip\"/>\n"
    "  <signal name=\"NewStatus\"><arg name=\"status\" type=\"s\"/></signal>\n"
    " </interface>\n"
    " <interface name=\"com.canonical.dbusmenu\">\n"
    "  <property name=\"Version\" type=\"u\" access=\"read\"/>\n"
    "  <property name=\"TextDirection\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"Status\" type=\"s\" access=\"read\"/>\n"
    "  <property name=\"IconThemePath\" type=\"as\" access=\"read\"/>\n"
    "  <method name=\"GetLayout\"><arg type=\"i\" name=\"parentId\" direction=\"in\"/>"
    "<arg type=\"i\" name=\"recursionDepth\" direction=\"in\"/>"
    "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
    "<arg type=\"u\" name=\"revision\" direction=\"out\"/>"
    "<arg type=\"(ia{sv}av)\" name=\"layout\" direction=\"out\"/></method>\n"
    "  <method name=\"GetGroupProperties\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
    "<arg type=\"as\" name=\"propertyNames\" direction=\"in\"/>"
    "<arg type=\"a(ia{sv})\" name=\"properties\" direction=\"out\"/></method>\n"
    "  <method name=\"GetProperty\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"name\" direction=\"in\"/><arg type=\"v\" name=\"value\" "
    "direction=\"out\"/></method>\n"
    "  <method name=\"Event\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"eventId\" direction=\"in\"/><arg type=\"v\" name=\"data\" direction=\"in\"/>"
    "<arg type=\"u\" name=\"timestamp\" direction=\"in\"/></method>\n"
    "  <method name=\"EventGroup\"><arg type=\"a(isvu)\" name=\"events\" direction=\"in\"/>"
    "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>\n"
    "  <method name=\"AboutToShow\"><arg type=\"i\" name=\"id\" direction=\"in\"/>"
    "<arg type=\"b\" name=\"needUpdate\" direction=\"out\"/></method>\n"
    "  <method name=\"AboutToShowGroup\"><arg type=\"ai\" name=\"ids\" direction=\"in\"/>"
    "<arg type=\"ai\" name=\"updatesNeeded\" direction=\"out\"/>"
    "<arg type=\"ai\" name=\"idErrors\" direction=\"out\"/></method>\n"
    "  <signal name=\"ItemsPropertiesUpdated\"><arg type=\"a(ia{sv})\" name=\"updatedProps\"/>"
    "<arg type=\"a(ias)\" name=\"removedProps\"/></signal>\n"
    "  <signal name=\"LayoutUpdated\"><arg type=\"u\" name=\"revision\"/><arg type=\"i\" "
    "name=\"parent\"/></signal>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Properties\">\n"
    "  <method name=\"Get\"><arg type=\"s\" name=\"interface\" direction=\"in\"/>"
    "<arg type=\"s\" name=\"name\" direction=\"in\"/><arg type=\"v\" name=\"value\" "
    "direction=\"out\"/></method>\n"
    "  <method name=\"GetAll\"><arg type=\"s\" name=\"interface\" direction=\"in\"/>"
    "<arg type=\"a{sv}\" name=\"properties\" direction=\"out\"/></method>\n"
    " </interface>\n"
    " <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
    "  <method name=\"Introspect\"><arg type=\"s\" name=\"data\" direction=\"out\"/></method>\n"
    " </interface>\n"
    "</node>\n";

// What a call from the bus asks of the engine, delivered once the bus has been read.
struct Event {
    // What value holds depends on the kind: the button number for kClick, the menu item's id for
    // kMenuPick, and an unused 0 for kMenuOpening.
    enum Kind { kClick, kMenuOpening, kMenuPick } kind;
    int32_t value;
};

} // namespace

// Everything one icon owns, shared by two threads. The main thread does all the work on the
// connection; the watch thread only polls the descriptor and posts Read. Only in_flight and
// stopping are written by one thread and read by the other, so both are guarded by lock. The
// handlers called during dispatch put what the engine should hear into events, and Read delivers
// it afterwards. The state is created by Start and freed by Close.
struct XoStatusNotifierState {
    // A private connection, owned here: Close both closes it and drops its reference.
    DBusConnection* connection = nullptr;
    // Not owned. It has to outlive the notifier, as Read calls it whenever events are waiting.
    XoStatusIconHandler* handler = nullptr;
    // The bus name this item requested, which is also what Register hands to the watcher.
    std::string name;
    XoStatusIconPixmap icon;
    std::vector<XoMenuTextItem> menu;
    std::string tooltip;
    // The menu's version as sent by GetLayout and LayoutUpdated. A host compares it to tell
    // whether its copy is out of date, so each change of the menu has to raise it.
    uint32_t revision = 1;
    // What Close undoes.
    bool named = false;
    // Set only when both object paths are registered, which lets Close unregister the two without
    // asking further.
    bool exported = false;
    bool filtered = false;
    // Set from the menu's opening until it closes, so that one opening is told once.
    bool menu_open = false;
    // Peers by unique name: whether each runs as the engine's user.
    std::map<std::string, bool> peers;
    // Filled while messages are dispatched and emptied by Read. Handlers must not call the engine
    // directly, because a script may remove the icon and free this state while libdbus is still
    // working on the message.
    std::vector<Event> events;
    // The watch: a thread that polls the connection and posts a read to the main thread, then
    // waits until the main thread has read.
    int descriptor = -1;
    // A pipe whose one purpose is to end the poll in Watch when Close writes to it; -1 marks an
    // end that was not opened.
    int wake[2] = {-1, -1};
    std::thread thread;
    std::mutex lock;
    std::condition_variable read_done;
    // True from just before Watch posts a read until Read has emptied the connection, so the watch
    // has at most one read of its own pending.
    bool in_flight = false;
    bool stopping = false;
};

namespace {

// The notifier whose connection the posted reads are for (main thread only).
XoStatusNotifierState* s_live = nullptr;
// Counts the names made by Start in this process, so that an icon started after another was
// removed gets a bus name of its own.
uint32_t s_serial = 0;

// --- writing values ----------------------------------------------------------------------------

void AppendString(DBusMessageIter* iter, const std::string& text) {
    // libdbus wants the address of the value, which for a string is the address of the char
    // pointer. The text is copied into the message, so it may be a temporary.
    const char* value = text.c_str();
    dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &value);
}

// The signature must be exactly the type that write appends, since the receiver decodes the value
// by it. While the inner iterator is open the outer one must not be written to, and containers are
// closed in the reverse order of their opening; the same holds for each container opened below.
void AppendVariant(DBusMessageIter* iter, const char* signature, void (*write)(DBusMessageIter*, const void*),
                   const void* data) {
    DBusMessageIter variant;
    dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, &variant);
    write(&variant, data);
    dbus_message_iter_close_container(iter, &variant);
}

void WriteString(DBusMessageIter* iter, const void* data) {
    AppendString(iter, *static_cast<const std::string*>(data));
}
void WriteBool(DBusMessageIter* iter, const void* data) {
    // dbus_bool_t is 32 bits wide and libdbus reads that many bytes from the address, so a C++
    // bool has to be widened first rather than passed by its own address.
    dbus_bool_t value = *static_cast<const bool*>(data) ? TRUE : FALSE;
    dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &value);
}
void WriteInt(DBusMessageIter* iter, const void* data) {
    dbus_int32_t value = *static_cast<const int32_t*>(data);
    dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &value);
}
void WriteUint(DBusMessageIter* iter, const void* data) {
    dbus_uint32_t value = *static_cast<const uint32_t*>(data);
    dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &value);
}
void WritePath(DBusMessageIter* iter, const void* data) {
    // Unlike in WriteString, data is the C string itself and not a std::string, which is why the
    // Menu row passes kMenuPath without an address operator.
    const char* value = static_cast<const char*>(data);
    dbus_message_iter_append_basic(iter, DBUS_TYPE_OBJECT_PATH, &value);
}
// Writes an empty list whatever data is. Even an empty array has to be opened and closed, or the
// value would be absent from the message and no longer match its signature.
void WriteStrings(DBusMessageIter* iter, const void*) {
    DBusMessageIter array;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "s", &array);
    dbus_message_iter_close_container(iter, &array);
}
// a(iiay): the picture, or none.
void WritePixmaps(DBusMessageIter* iter, const void* data) {
    const auto* icon = static_cast<const XoStatusIconPixmap*>(data);
    DBusMessageIter array;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "(iiay)", &array);
    // A null pointer or a picture without area leaves the array empty, which says that there is no
    // picture. The overlay and attention rows and the tooltip rely on this by passing null.
    if (icon != nullptr && icon->width > 0 && icon->height > 0) {
        DBusMessageIter entry, bytes;
        dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
        WriteInt(&entry, &icon->width);
        WriteInt(&entry, &icon->height);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "y", &bytes);
        // The bytes go out as they are stored. The protocol expects four bytes a pixel, alpha
        // first and in network byte order, so a picture of 16 by 16 is 1024 bytes. The call takes
        // the address of the pointer, not the pointer.
        const uint8_t* pixels = icon->argb.data();
        dbus_message_iter_append_fixed_array(&bytes, DBUS_TYPE_BYTE, &pixels, int(icon->argb.size()));
        dbus_message_iter_close_container(&entry, &bytes);
        dbus_message_iter_close_container(&array, &entry);
    }
    dbus_message_iter_close_container(iter, &array);
}
// (sa(iiay)ss): no icon of its own, the tooltip as the title.
void WriteToolTip(DBusMessageIter* iter, const void* data) {
    const auto* tooltip = static_cast<const std::string*>(data);
    DBusMessageIter entry;
    dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &entry);
    // The order of the four fields is fixed by the signature: icon name, pictures, title, text.
    AppendString(&entry, "");
    WritePixmaps(&entry, nullptr);
    AppendString(&entry, *tooltip);
    AppendString(&entry, "");
    dbus_message_iter_close_container(iter, &entry);
}

// Writes one {sv} pair. The dictionary iterator must come from an array opened with "{sv}".
void AppendEntry(DBusMessageIter* dict, const char* key, const char* signature,
                 void (*write)(DBusMessageIter*, const void*), const void* data) {
    DBusMessageIter entry;
    dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
    AppendString(&entry, key);
    AppendVariant(&entry, signature, write, data);
    dbus_message_iter_close_container(dict, &entry);
}

// --- the item's properties ---------------------------------------------------------------------

// A property: its name, its signature and how its value is written.
struct PropertyRow {
    // The data pointer has lost its type, so each row must pair a write function with the kind of
    // object it casts to: WriteInt with an int32_t, WriteString with a std::string, and so on. The
    // compiler cannot catch a mismatch here, nor one between signature and write.
    const char* name;
    const char* signature;
    void (*write)(DBusMessageIter*, const void*);
    const void* data;
};

// Writes the row of the name as a variant, or every row as dictionary entries when the name is
// empty and `entry` is set; false when no row has the name.
template <size_t N>
bool WriteRows(const PropertyRow (&rows)[N], const std::string& name, DBusMessageIter* iter, bool entry) {
    // Without a name every row matches, and then entry must be true: a run of bare variants would
    // not be a valid reply to a request for one property. When no row matches nothing is written,
    // so the caller can drop its reply and answer an error.
    bool found = false;
    for (const PropertyRow& row : rows) {
        if (!name.empty() && name != row.name) continue;
        found = true;
        if (entry)
            AppendEntry(iter, row.name, row.signature, row.write, row.data);
        else
            AppendVariant(iter, row.signature, row.write, row.data);
    }
    return found;
}

bool WriteItemProperty(XoStatusNotifierState& state, const std::string& name, DBusMessageIter* iter,
                       bool entry) {
    // The fixed values are static because the rows hold only addresses. The table itself is built
    // on each call, as some of its rows point into this state and so give the current tooltip and
    // icon.
    static const std::string kCategory = "ApplicationStatus", kId = "tarvish", kStatus = "Active", kNone;
    static const int32_t kWindow = 0;
    static const bool kNotMenu = false;
    const PropertyRow rows[] = {
        {"Category", "s", WriteString, &kCategory},
        {"Id", "s", WriteString, &kId},
        {"Title", "s", WriteString, &state.tooltip},
        {"Status", "s", WriteString, &kStatus},
        {"WindowId", "i", WriteInt, &kWindow},
        {"IconName", "s", WriteString, &kNone},
        {"IconPixmap", "a(iiay)", WritePixmaps, &state.icon},
        {"OverlayIconName", "s", WriteString, &kNone},
        {"OverlayIconPixmap", "a(iiay)", WritePixmaps, nullptr},
        {"AttentionIconName", "s", WriteString, &kNone},
        {"AttentionIconPixmap", "a(iiay)", WritePixmaps, nullptr},
        {"AttentionMovieName", "s", WriteString, &kNone},
        {"ToolTip", "(sa(iiay)ss)", WriteToolTip, &state.tooltip},
        {"ItemIsMenu", "b", WriteBool, &kNotMenu},
        {"Menu", "o", WritePath, kMenuPath},
    };
    return WriteRows(rows, name, iter, entry);
}

// The same scheme as for the item, but none of these values depends on the icon, so no state is
// passed.
bool WriteMenuProperty(const std::string& name, DBusMessageIter* iter, bool entry) {
    static const uint32_t kVersion = 3;
    static const std::string kDirection = "ltr", kStatus = "normal";
    const PropertyRow rows[] = {
        {"Version", "u", WriteUint, &kVersion},
        {"TextDirection", "s", WriteString, &kDirection},
        {"Status", "s", WriteString, &kStatus},
        {"IconThemePath", "as", WriteStrings, nullptr},
    };
    return WriteRows(rows, name, iter, entry);
}

// --- the menu ------------------------------------------------------------------------------------

// An item's label with its underscores doubled (a single one would mark a mnemonic).
std::string MenuLabel(const std::string& label) {
    // Used only for text sent to the tray: "save_as" travels as "save__as" and is shown with one
    // underscore. The stored label stays as it was, and so does the path reported for a pick.
    std::string out;
    for (char c : label) {
        out += c;
        if (c == '_') out += '_';
    }
    return out;
}

// An empty list of names means every property, as dbusmenu defines it for GetLayout and
// GetGroupProperties.
bool Wanted(const std::vector<std::string>& names, const char* name) {
    return names.empty() || std::find(names.begin(), names.end(), name) != names.end();
}

// a{sv}: the item's properties (the root when null), those named when names are given.
void WriteItemProperties(DBusMessageIter* iter, const XoMenuTextItem* item, bool has_children,
                         const std::vector<std::string>& names) {
    // Values that equal the protocol's defaults are left out, so an enabled item has no "enabled"
    // entry and an ordinary one no "type". A separator gets its type but neither label nor
    // "enabled", and the root, passed as null, can carry only "children-display".
    DBusMessageIter dict;
    dbus_message_iter_open_container(iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
    static const std::string kSubmenu = "submenu", kSeparator = "separator";
    static const bool kDisabled = false;
    if (item != nullptr && item->isSeparator()) {
        if (Wanted(names, "type")) AppendEntry(&dict, "type", "s", WriteString, &kSeparator);
    } else if (item != nullptr) {
        std::string label = MenuLabel(item->label);
        if (Wanted(names, "label")) AppendEntry(&dict, "label", "s", WriteString, &label);
        if (item->disabled && Wanted(names, "enabled"))
            AppendEntry(&dict, "enabled", "b", WriteBool, &kDisabled);
    }
    if (has_children && Wanted(names, "children-display"))
        AppendEntry(&dict, "children-display", "s", WriteString, &kSubmenu);
    dbus_message_iter_close_container(iter, &dict);
}

// (ia{sv}av): the item (0 the root) with its children down to the depth (-1 all).
void WriteLayout(DBusMessageIter* iter, int32_t id, const XoMenuTextItem* item,
                 const std::vector<XoMenuTextItem>& children, int32_t depth,
                 const std::vector<std::string>& names) {
    // Writes the item, then each child wrapped in a variant by calling itself. With depth 1 the
    // children are listed and get depth 0, so their own arrays stay empty; a negative depth is
    // passed on as -1 and never runs out. Items cut off by the depth still carry
    // "children-display", which tells the host that it can ask for more.
    DBusMessageIter entry, array;
    dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &entry);
    WriteInt(&entry, &id);
    WriteItemProperties(&entry, item, !children.empty(), names);
    dbus_message_iter_open_container(&entry, DBUS_TYPE_ARRAY, "v", &array);
    if (depth != 0) {
        for (const XoMenuTextItem& child : children) {
            DBusMessageIter variant;
            dbus_message_iter_open_container(&array, DBUS_TYPE_VARIANT, "(ia{sv}av)", &variant);
            WriteLayout(&variant, child.id, &child, child.children, depth < 0 ? -1 : depth - 1, names);
            dbus_message_iter_close_container(&array, &variant);
        }
    }
    dbus_message_iter_close_container(&entry, &array);
    dbus_message_iter_close_container(iter, &entry);
}

// Parents come before their children, which is the order of the lines in the menu text, so the ids
// come out ascending. The root's 0 is not among them.
void CollectIds(const std::vector<XoMenuTextItem>& items, std::vector<int32_t>& r_ids) {
    for (const XoMenuTextItem& item : items) {
        r_ids.push_back(item.id);
        CollectIds(item.children, r_ids);
    }
}

// --- reading arguments ---------------------------------------------------------------------------

std::vector<std::string> ReadStrings(DBusMessageIter* iter) {
    // An argument that is absent or not an array reads as an empty list, which Wanted then takes
    // as a wish for all properties. The loop ends by itself, because the type at the end of an
    // array is invalid and so differs from a string. Each text is copied, since the pointer
    // belongs to the message.
    std::vector<std::string> out;
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY) return out;
    DBusMessageIter array;
    dbus_message_iter_recurse(iter, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRING) {
        const char* value = nullptr;
        dbus_message_iter_get_basic(&array, &value);
        out.emplace_back(value != nullptr ? value : "");
        dbus_message_iter_next(&array);
    }
    return out;
}

// As ReadStrings, for an array of 32-bit integers.
std::vector<int32_t> ReadInts(DBusMessageIter* iter) {
    std::vector<int32_t> out;
    if (dbus_message_iter_get_arg_type(iter) != DBUS_TYPE_ARRAY) return out;
    DBusMessageIter array;
    dbus_message_iter_recurse(iter, &array);
    while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_INT32) {
        dbus_int32_t value = 0;
        dbus_message_iter_get_basic(&array, &value);
        out.push_back(value);
        dbus_message_iter_next(&array);
    }
    return out;
}

// --- answering -------------------------------------------------------------------------------------

DBusHandlerResult Reply(DBusConnection* connection, DBusMessage* reply) {
    // Takes over the caller's reference to the reply. A null reply means it could not be
    // allocated, and the result returned then makes libdbus keep the message and dispatch it again
    // later. Sending only queues the message, with a reference of the connection's own, so
    // dropping ours right after is correct; Read flushes the queue once dispatching is done.
    if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
    dbus_connection_send(connection, reply, nullptr);
    dbus_message_unref(reply);
    return DBUS_HANDLER_RESULT_HANDLED;
}

// A failed allocation needs no check here, since Reply accepts null. The same goes for ReplyEmpty.
DBusHandlerResult ReplyError(DBusConnection* connection, DBusMessage* message, const char* name,
                             const char* text) {
    return Reply(connection, dbus_message_new_error(message, name, text));
}

DBusHandlerResult ReplyEmpty(DBusConnection* connection, DBusMessage* message) {
    return Reply(connection, dbus_message_new_method_return(message));
}

// Whether the caller runs as the engine's user: only such peers reach the scripts.
bool SameUser(XoStatusNotifierState& state, DBusMessage* message) {
    // The bus itself fills in the sender, a unique name such as ":1.42" that a caller cannot
    // choose. A bus does not hand out such a name twice while it runs, so a cached answer cannot
    // come to stand for a different peer.
    const char* sender = dbus_message_get_sender(message);
    if (sender == nullptr) return false;
    auto known = state.peers.find(sender);
    if (known != state.peers.end()) return known->second;
    // Stays false unless the bus answers with a matching user id, so a failed or timed-out query
    // counts as another user. The call blocks the main thread for at most two seconds; other
    // messages that arrive in the meantime stay queued on the connection and are dispatched by the
    // loop in Read.
    bool same = false;
    DBusMessage* query = dbus_message_new_method_call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                      "org.freedesktop.DBus", "GetConnectionUnixUser");
    if (query != nullptr && dbus_message_append_args(query, DBUS_TYPE_STRING, &sender, DBUS_TYPE_INVALID)) {
        DBusError error;
        dbus_error_init(&error);
        DBusMessage* answer =
            dbus_connection_send_with_reply_and_block(state.connection, query, 2000, &error);
        dbus_uint32_t uid = 0;
        if (answer != nullptr &&
            dbus_message_get_args(answer, &error, DBUS_TYPE_UINT32, &uid, DBUS_TYPE_INVALID))
            same = uid == getuid();
        if (answer != nullptr) dbus_message_unref(answer);
        dbus_error_free(&error);
    }
    if (query != nullptr) dbus_message_unref(query);
    // A few peers at most call an icon: the cache stays small, but is bounded all the same.
    if (state.peers.size() > 64) state.peers.clear();
    // The size is tested before the insertion, so the map holds 65 entries at most. Clearing it
    // costs no more than asking the bus again.
    state.peers[sender] = same;
    return same;
}

// A menu event: a click on an enabled leaf item picks it; the root's opening and closing.
bool MenuEvent(XoStatusNotifierState& state, int32_t id, const std::string& event) {
    // Hosts differ in whether they send AboutToShow, an "opened" event or both, and both end up
    // here for the root. The first one sets menu_open and queues the opening; a second one before
    // the menu closes adds nothing.
    if (id == 0) {
        if (event == "opened" && !state.menu_open) {
            state.menu_open = true;
            state.events.push_back({Event::kMenuOpening, 0});
        } else if (event == "closed") {
            state.menu_open = false;
        }
        return true;
    }
    // False means only that the menu has no such id. A click on a disabled item, a separator or a
    // submenu, or an event of another kind, is accepted without effect, so the host gets no error
    // for it.
    const XoMenuTextItem* item = XoMenuFindItem(state.menu, id);
    if (item == nullptr) return false;
    if (event == "clicked" && !item->disabled && !item->isSeparator() && item->children.empty()) {
        // A pick also ends the opening, so that the next one is told even if the host sends no
        // "closed" after the click.
        state.menu_open = false;
        state.events.push_back({Event::kMenuPick, id});
    }
    return true;
}

// Serves both objects, with item_path choosing between the item's table and the menu's. Reading is
// open to every peer on the bus; SameUser guards only the calls that can lead to the engine.
DBusHandlerResult HandleProperties(XoStatusNotifierState& state, DBusConnection* connection,
                                   DBusMessage* message, bool item_path) {
    const char* interface = nullptr;
    const char* name = nullptr;
    DBusError error;
    dbus_error_init(&error);
    bool get = dbus_message_is_method_call(message, kPropertiesInterface, "Get");
    bool all = dbus_message_is_method_call(message, kPropertiesInterface, "GetAll");
    if (!get && !all) {
        if (dbus_message_is_method_call(message, kPropertiesInterface, "Set"))
            return ReplyError(connection, message, DBUS_ERROR_PROPERTY_READ_ONLY,
                              "The properties are read-only");
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    // The strings read here point into the message and are valid as long as it is, so they are not
    // freed.
    bool read = get ? dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                            &name, DBUS_TYPE_INVALID)
                    : dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &interface, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!read) return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
    bool ours =
        item_path ? std::strcmp(interface, kItemInterface) == 0 : std::strcmp(interface, kMenuInterface) == 0;
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
    DBusMessageIter iter;
    dbus_message_iter_init_append(reply, &iter);
    bool found = false;
    if (all) {
        DBusMessageIter dict;
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "{sv}", &dict);
        if (ours)
            found =
                item_path ? WriteItemProperty(state, "", &dict, true) : WriteMenuProperty("", &dict, true);
        dbus_message_iter_close_container(&iter, &dict);
        // GetAll succeeds even for an interface this object does not have, and then answers an
        // empty dictionary. Get for the same interface answers an error.
        found = true;
    } else if (ours && name[0] != '\0') {
        found =
            item_path ? WriteItemProperty(state, name, &iter, false) : WriteMenuProperty(name, &iter, false);
    }
    if (!found) {
        // The reply is already allocated but nothing was appended to it, so it is dropped in
        // favour of the error.
        dbus_message_unref(reply);
        return ReplyError(connection, message, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
    }
    return Reply(connection, reply);
}

DBusHandlerResult HandleItem(XoStatusNotifierState& state, DBusConnection* connection, DBusMessage* message) {
    // Answered so that the host sees no error, but not passed on. As nothing reaches the engine,
    // the caller's user is not checked.
    if (dbus_message_is_method_call(message, kItemInterface, "Scroll"))
        return ReplyEmpty(connection, message);
    // These numbers go to statusIconClicked as they are: Activate gives 1, ContextMenu 2 and
    // SecondaryActivate 3. The 0 stands for no match and leaves the call to libdbus, which answers
    // an unhandled method call with an error.
    uint16_t button = dbus_message_is_method_call(message, kItemInterface, "Activate")            ? 1
                      : dbus_message_is_method_call(message, kItemInterface, "ContextMenu")       ? 2
                      : dbus_message_is_method_call(message, kItemInterface, "SecondaryActivate") ? 3
                                                                                                  : 0;
    if (button == 0) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // The position is read only to check the arguments; the event carries just the button.
    dbus_int32_t x = 0, y = 0;
    DBusError error;
    dbus_error_init(&error);
    bool read =
        dbus_message_get_args(message, &error, DBUS_TYPE_INT32, &x, DBUS_TYPE_INT32, &y, DBUS_TYPE_INVALID);
    dbus_error_free(&error);
    if (!read) return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
    if (!SameUser(state, message))
        return ReplyError(connection, message, DBUS_ERROR_ACCESS_DENIED, "Not the icon's user");
    // The click is queued and the host gets its answer first, so a slow script does not leave the
    // tray waiting.
    state.events.push_back({Event::kClick, button});
    return ReplyEmpty(connection, message);
}

DBusHandlerResult HandleMenu(XoStatusNotifierState& state, DBusConnection* connection, DBusMessage* message) {
    DBusMessageIter args;
    // From here on has_args means that the iterator stands on an argument still to be read. It
    // starts as whether there are any, and next_int updates it.
    bool has_args = dbus_message_iter_init(message, &args);
    auto next_int = [&](int32_t& r_value) {
        if (!has_args || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_INT32) return false;
        dbus_int32_t value = 0;
        dbus_message_iter_get_basic(&args, &value);
        r_value = value;
        // dbus_message_iter_next is false when nothing follows. After the two integers of
        // GetLayout has_args thus says whether the list of names is there, while after the single
        // one of AboutToShow it is false, which is no error there.
        has_args = dbus_message_iter_next(&args);
        return true;
    };
    if (dbus_message_is_method_call(message, kMenuInterface, "GetLayout")) {
        int32_t parent = 0, depth = 0;
        if (!next_int(parent) || !next_int(depth) || !has_args)
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
        std::vector<std::string> names = ReadStrings(&args);
        // Id 0 is the root, which has no XoMenuTextItem of its own: it is passed on as null, with
        // the top-level items as its children. Only for other ids does null mean that the item was
        // not found.
        const XoMenuTextItem* item = parent == 0 ? nullptr : XoMenuFindItem(state.menu, parent);
        if (parent != 0 && item == nullptr)
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        DBusMessage* reply = dbus_message_new_method_return(message);
        if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
        DBusMessageIter iter;
        dbus_message_iter_init_append(reply, &iter);
        WriteUint(&iter, &state.revision);
        WriteLayout(&iter, parent, item, item != nullptr ? item->children : state.menu, depth, names);
        return Reply(connection, reply);
    }
    if (dbus_message_is_method_call(message, kMenuInterface, "GetGroupProperties")) {
        if (!has_args) return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
        std::vector<int32_t> ids = ReadInts(&args);
        // If there is no second argument the iterator runs off the end, and ReadStrings then gives
        // an empty list, so all properties are sent.
        dbus_message_iter_next(&args);
        std::vector<std::string> names = ReadStrings(&args);
        // No ids means all items, as the protocol has it. The root is not added, but a host can
        // still ask for it by giving 0.
        if (ids.empty()) CollectIds(state.menu, ids);
        DBusMessage* reply = dbus_message_new_method_return(message);
        if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
        DBusMessageIter iter, array;
        dbus_message_iter_init_append(reply, &iter);
        dbus_message_iter_open_container(&iter, DBUS_TYPE_ARRAY, "(ia{sv})", &array);
        for (int32_t id : ids) {
            const XoMenuTextItem* item = id == 0 ? nullptr : XoMenuFindItem(state.menu, id);
            // An id the menu does not have is passed over, so one outdated id does not cost the
            // host the answers for the rest.
            if (id != 0 && item == nullptr) continue;
            DBusMessageIter entry;
            dbus_message_iter_open_container(&array, DBUS_TYPE_STRUCT, nullptr, &entry);
            WriteInt(&entry, &id);
            WriteItemProperties(&entry, item, item != nullptr ? !item->children.empty() : !state.menu.empty(),
                                names);
            dbus_message_iter_close_container(&array, &entry);
        }
        dbus_message_iter_close_container(&iter, &array);
        return Reply(connection, reply);
    }
    if (dbus_message_is_method_call(message, kMenuInterface, "GetProperty")) {
        int32_t id = 0;
        const char* name = nullptr;
        if (!next_int(id) || !has_args || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
        dbus_message_iter_get_basic(&args, &name);
        const XoMenuTextItem* item = id == 0 ? nullptr : XoMenuFindItem(state.menu, id);
        if (id != 0 && item == nullptr)
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        // The property as the item's properties give it; none answers an error.
        DBusMessage* probe = dbus_message_new_method_return(message);
        if (probe == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
        DBusMessageIter probe_iter;
        dbus_message_iter_init_append(probe, &probe_iter);
        // WriteItemProperties is the one place that decides what an item has, so it writes into a
        // scratch message, limited to the one name, and the value is read back from there. The
        // list is not empty even when the name is, so an empty name matches nothing instead of
        // everything.
        WriteItemProperties(&probe_iter, item,
                            item != nullptr ? !item->children.empty() : !state.menu.empty(), {name});
        DBusMessageIter read, dict;
        dbus_message_iter_init(probe, &read);
        dbus_message_iter_recurse(&read, &dict);
        // An empty dictionary has no entry to stand on. That happens for unknown names and also
        // for values left out as defaults: asking for "enabled" on an item that is enabled ends
        // here.
        if (dbus_message_iter_get_arg_type(&dict) != DBUS_TYPE_DICT_ENTRY) {
            dbus_message_unref(probe);
            return ReplyError(connection, message, DBUS_ERROR_UNKNOWN_PROPERTY, "No such property");
        }
        DBusMessageIter entry, value;
        // Steps into the pair, past its key, and into the variant, so that value stands on the
        // bare value.
        dbus_message_iter_recurse(&dict, &entry);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &value);
        DBusMessage* reply = dbus_message_new_method_return(message);
        if (reply == nullptr) {
            dbus_message_unref(probe);
            return DBUS_HANDLER_RESULT_NEED_MEMORY;
        }
        DBusMessageIter out, variant;
        dbus_message_iter_init_append(reply, &out);
        char* signature = dbus_message_iter_get_signature(&value);
        dbus_message_iter_open_container(&out, DBUS_TYPE_VARIANT, signature, &variant);
        // Strings and booleans are the two types that WriteItemProperties writes. A property of
        // another type added there needs a branch here, or its variant would be closed without a
        // value.
        int type = dbus_message_iter_get_arg_type(&value);
        if (type == DBUS_TYPE_STRING) {
            const char* text = nullptr;
            dbus_message_iter_get_basic(&value, &text);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_STRING, &text);
        } else if (type == DBUS_TYPE_BOOLEAN) {
            dbus_bool_t flag = FALSE;
            dbus_message_iter_get_basic(&value, &flag);
            dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &flag);
        }
        dbus_message_iter_close_container(&out, &variant);
        // The signature was allocated by libdbus and must go back through dbus_free. The scratch
        // message is released only now because text points into it until the append has copied it.
        dbus_free(signature);
        dbus_message_unref(probe);
        return Reply(connection, reply);
    }
    bool event = dbus_message_is_method_call(message, kMenuInterface, "Event");
    bool group = dbus_message_is_method_call(message, kMenuInterface, "EventGroup");
    bool show = dbus_message_is_method_call(message, kMenuInterface, "AboutToShow");
    bool show_group = dbus_message_is_method_call(message, kMenuInterface, "AboutToShowGroup");
    if (!event && !group && !show && !show_group) return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    // The four calls from here on can queue events for the engine, so they share this check; the
    // reading calls above do without it.
    if (!SameUser(state, message))
        return ReplyError(connection, message, DBUS_ERROR_ACCESS_DENIED, "Not the icon's user");
    if (event) {
        int32_t id = 0;
        const char* kind = nullptr;
        if (!next_int(id) || !has_args || dbus_message_iter_get_arg_type(&args) != DBUS_TYPE_STRING)
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
        dbus_message_iter_get_basic(&args, &kind);
        // Event's remaining arguments, the data and the timestamp, are not used and not checked.
        if (!MenuEvent(state, id, kind))
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        return ReplyEmpty(connection, message);
    }
    if (group) {
        std::vector<int32_t> errors;
        if (has_args && dbus_message_iter_get_arg_type(&args) == DBUS_TYPE_ARRAY) {
            DBusMessageIter array;
            dbus_message_iter_recurse(&args, &array);
            while (dbus_message_iter_get_arg_type(&array) == DBUS_TYPE_STRUCT) {
                DBusMessageIter entry;
                dbus_message_iter_recurse(&array, &entry);
                dbus_int32_t id = 0;
                // An entry that does not begin with an integer keeps id 0 and this empty kind,
                // which MenuEvent accepts and ignores. It has no effect and does not end the loop.
                const char* kind = "";
                if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_INT32) {
                    dbus_message_iter_get_basic(&entry, &id);
                    dbus_message_iter_next(&entry);
                    if (dbus_message_iter_get_arg_type(&entry) == DBUS_TYPE_STRING)
                        dbus_message_iter_get_basic(&entry, &kind);
                }
                // Each event stands alone: ids that are unknown are collected for the reply, and
                // the others take effect all the same.
                if (!MenuEvent(state, id, kind)) errors.push_back(id);
                dbus_message_iter_next(&array);
            }
        }
        DBusMessage* reply = dbus_message_new_method_return(message);
        if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
        const int32_t* data = errors.data();
        dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &data, int(errors.size()),
                                 DBUS_TYPE_INVALID);
        return Reply(connection, reply);
    }
    // Before the menu shows: its opening is told (once until it closes); nothing needs an update.
    std::vector<int32_t> ids;
    if (show) {
        int32_t id = 0;
        if (!next_int(id)) return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "Bad arguments");
        ids.push_back(id);
    } else {
        ids = ReadInts(&args);
    }
    std::vector<int32_t> errors;
    for (int32_t id : ids) {
        // Showing the root counts as its opening. For a submenu only the id is checked, so opening
        // submenus tells the engine nothing.
        if (id == 0)
            MenuEvent(state, 0, "opened");
        else if (XoMenuFindItem(state.menu, id) == nullptr)
            errors.push_back(id);
    }
    DBusMessage* reply = dbus_message_new_method_return(message);
    if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
    if (show) {
        // The single call can report an unknown id only as an error, so the prepared reply is
        // dropped. The group call lists such ids in its reply instead.
        if (!errors.empty()) {
            dbus_message_unref(reply);
            return ReplyError(connection, message, DBUS_ERROR_INVALID_ARGS, "No such menu item");
        }
        dbus_bool_t update = FALSE;
        dbus_message_append_args(reply, DBUS_TYPE_BOOLEAN, &update, DBUS_TYPE_INVALID);
    } else {
        // Two arrays are due: the menus that need an update, of which there are none, and the
        // unknown ids. The first is sent with a length of 0, but libdbus still wants the address
        // of a pointer for it.
        const int32_t* none = nullptr;
        const int32_t* data = errors.data();
        dbus_message_append_args(reply, DBUS_TYPE_ARRAY, DBUS_TYPE_INT32, &none, 0, DBUS_TYPE_ARRAY,
                                 DBUS_TYPE_INT32, &data, int(errors.size()), DBUS_TYPE_INVALID);
    }
    return Reply(connection, reply);
}

// Registered for both object paths, so the path in the message tells which object is meant. It
// runs inside dbus_connection_dispatch, thus on the main thread during Read, with the state passed
// at registration as data.
DBusHandlerResult HandleMessage(DBusConnection* connection, DBusMessage* message, void* data) {
    auto& state = *static_cast<XoStatusNotifierState*>(data);
    bool item_path = dbus_message_has_path(message, kItemPath);
    if (dbus_message_is_method_call(message, kIntrospectableInterface, "Introspect")) {
        DBusMessage* reply = dbus_message_new_method_return(message);
        if (reply == nullptr) return DBUS_HANDLER_RESULT_NEED_MEMORY;
        const char* xml = kIntrospection;
        dbus_message_append_args(reply, DBUS_TYPE_STRING, &xml, DBUS_TYPE_INVALID);
        return Reply(connection, reply);
    }
    if (dbus_message_has_interface(message, kPropertiesInterface))
        return HandleProperties(state, connection, message, item_path);
    if (item_path) return HandleItem(state, connection, message);
    return HandleMenu(state, connection, message);
}

// Run once by Start and again by WatcherFilter for each new watcher. It only queues the call, so
// the caller or a later step has to flush the connection: Start does so at once, and Read does
// after dispatching.
void Register(XoStatusNotifierState& state) {
    DBusMessage* call =
        dbus_message_new_method_call(kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem");
    if (call == nullptr) return;
    const char* name = state.name.c_str();
    // Not waited for: the watcher reads the item's properties before it answers.
    if (dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID)) {
        dbus_message_set_no_reply(call, TRUE);
        dbus_connection_send(state.connection, call, nullptr);
    }
    dbus_message_unref(call);
}

// A new watcher (one that started after the item, or again): the item registers with it.
DBusHandlerResult WatcherFilter(DBusConnection*, DBusMessage* message, void* data) {
    auto& state = *static_cast<XoStatusNotifierState*>(data);
    if (dbus_message_is_signal(message, "org.freedesktop.DBus", "NameOwnerChanged")) {
        const char *name = nullptr, *old_owner = nullptr, *new_owner = nullptr;
        DBusError error;
        dbus_error_init(&error);
        // The three strings are set only if the arguments could be read, so the order of these
        // tests matters. An empty new owner means that the watcher has gone, which leaves nobody
        // to register with.
        if (dbus_message_get_args(message, &error, DBUS_TYPE_STRING, &name, DBUS_TYPE_STRING, &old_owner,
                                  DBUS_TYPE_STRING, &new_owner, DBUS_TYPE_INVALID) &&
            std::strcmp(name, kWatcherName) == 0 && new_owner[0] != '\0')
            Register(state);
        dbus_error_free(&error);
    }
    // Returned even for the signal just used. A filter sees each message on the connection first,
    // and claiming one would keep it from the object handlers.
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

void Signal(XoStatusNotifierState& state, const char* path, const char* interface, const char* name) {
    DBusMessage* signal = dbus_message_new_signal(path, interface, name);
    if (signal == nullptr) return;
    // The only signal sent here that has arguments: the new revision and the item below which the
    // layout changed. The parent is 0, the root, because update replaces the whole menu.
    if (std::strcmp(name, "LayoutUpdated") == 0) {
        dbus_int32_t parent = 0;
        dbus_message_append_args(signal, DBUS_TYPE_UINT32, &state.revision, DBUS_TYPE_INT32, &parent,
                                 DBUS_TYPE_INVALID);
    }
    dbus_connection_send(state.connection, signal, nullptr);
    dbus_message_unref(signal);
}

// The main thread reads what came (posted by the watch thread), answers it, then tells the
// engine what the calls asked for.
void Read(void*, bool cancelled) {
    // The state is not passed with the posted call but looked up here, so a read still queued when
    // Close frees the state finds null and returns instead of touching freed memory.
    XoStatusNotifierState* state = s_live;
    if (state == nullptr) return;
    if (!cancelled) {
        // The time-out of 0 takes in what has arrived without waiting. One read can bring several
        // messages while each dispatch handles one, hence the loop; the replies queued by it leave
        // with the flush.
        dbus_connection_read_write(state->connection, 0);
        while (dbus_connection_dispatch(state->connection) == DBUS_DISPATCH_DATA_REMAINS) {
        }
        dbus_connection_flush(state->connection);
    }
    // Taken into a local list, and the handler copied too, because a handler below may remove the
    // icon and with it the state. It also keeps the events of a later read apart from these.
    std::vector<Event> events = std::move(state->events);
    state->events.clear();
    XoStatusIconHandler* handler = state->handler;
    {
        // Done even for a cancelled read, as Watch would otherwise wait on. It comes before the
        // handlers, so the watch can go on while a script runs, and because the state may be gone
        // after the first of them.
        std::lock_guard<std::mutex> hold(state->lock);
        state->in_flight = false;
    }
    state->read_done.notify_all();
    // A script may remove the icon: what is left is not told.
    for (const Event& event : events) {
        // The comparison with s_live has to come before each call and uses only the pointer's
        // value: after a removal neither the state nor the handler may be used any more.
        if (s_live != state || cancelled) break;
        switch (event.kind) {
        case Event::kClick:
            handler->statusIconClicked(uint16_t(event.value));
            break;
        case Event::kMenuOpening:
            handler->statusIconMenuOpening();
            break;
        case Event::kMenuPick:
            handler->statusIconMenuPicked(event.value);
            break;
        }
    }
}

void Watch(XoStatusNotifierState* state) {
    for (;;) {
        // No time-out is needed, since either the bus or the pipe ends the wait. The pipe is
        // tested first, so a request to stop wins over data that arrived at the same moment.
        pollfd ready[2] = {{state->descriptor, POLLIN, 0}, {state->wake[0], POLLIN, 0}};
        if (poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents != 0) return;
        if (ready[0].revents == 0) continue;
        {
            std::lock_guard<std::mutex> hold(state->lock);
            if (state->stopping) return;
            // Set before the read is posted. Afterwards would be too late: the main thread might
            // already have run Read and cleared the flag, and the wait below would then have
            // nobody to end it.
            state->in_flight = true;
        }
        // If the queue does not take the read nobody will clear in_flight, so it is taken back
        // here and the watch ends.
        if (!XoNotifyPush(Read, nullptr, false, true, true)) {
            std::lock_guard<std::mutex> hold(state->lock);
            state->in_flight = false;
            return;
        }
        std::unique_lock<std::mutex> hold(state->lock);
        // The data stays on the descriptor until the main thread reads it, so polling again at
        // once would return at once and fill the queue with reads. Testing stopping as well lets
        // Close end the wait.
        state->read_done.wait(hold, [&] { return !state->in_flight || state->stopping; });
        if (state->stopping) return;
        // A closed connection stays readable: the main thread has seen it; stop watching.
        if ((ready[0].revents & (POLLHUP | POLLERR)) != 0) return;
    }
}

// Also clears up after a Start that failed half-way: each step is undone only if its flag,
// descriptor or pointer shows that it was done.
void Close(XoStatusNotifierState* state) {
    if (state->thread.joinable()) {
        {
            std::lock_guard<std::mutex> hold(state->lock);
            // The thread may be in either of two waits, and each needs its own signal: stopping
            // with the notification ends the wait for a read, and the byte in the pipe ends the
            // poll. Without the first, a Close on the main thread would wait for a thread that is
            // itself waiting for the main thread to run Read.
            state->stopping = true;
        }
        state->read_done.notify_all();
        char byte = 1;
        ssize_t written = write(state->wake[1], &byte, 1);
        (void)written;
        // The thread polls the pipe and the connection's descriptor, so it has to be gone before
        // either is closed below.
        state->thread.join();
    }
    for (int& descriptor : state->wake)
        if (descriptor >= 0) close(descriptor);
    if (state->connection != nullptr) {
        DBusError error;
        dbus_error_init(&error);
        // Given up while the connection still works. The tray learns from the name's loss of its
        // owner that the icon is gone.
        if (state->named) dbus_bus_release_name(state->connection, state->name.c_str(), &error);
        dbus_error_free(&error);
        if (state->exported) {
            dbus_connection_unregister_object_path(state->connection, kItemPath);
            dbus_connection_unregister_object_path(state->connection, kMenuPath);
        }
        if (state->filtered) dbus_connection_remove_filter(state->connection, WatcherFilter, state);
        dbus_connection_flush(state->connection);
        // libdbus requires a private connection to be closed before its last reference is dropped.
        // The flush comes first, as closing discards what is still queued.
        dbus_connection_close(state->connection);
        dbus_connection_unref(state->connection);
    }
    // Turns reads that are still posted into no-ops, and tells a Read that is in the middle of its
    // events to stop.
    if (s_live == state) s_live = nullptr;
    delete state;
}

} // namespace

XoStatusNotifier* XoStatusNotifier::Start(XoStatusIconHandler* handler, const XoStatusIconPixmap& icon,
                                          std::vector<XoMenuTextItem> menu, const std::string& tooltip) {
    // Only a bus the environment names: none is started (autolaunched) for the icon.
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // Only one icon can exist at a time, since s_live has room for one. Null is the answer to
    // every failure in this method, with nothing left behind.
    if (address == nullptr || address[0] == '\0' || handler == nullptr || s_live != nullptr) return nullptr;
    auto* state = new (std::nothrow) XoStatusNotifierState;
    auto* notifier = new (std::nothrow) XoStatusNotifier;
    if (state == nullptr || notifier == nullptr) {
        delete state;
        delete notifier;
        return nullptr;
    }
    state->handler = handler;
    state->icon = icon;
    state->menu = std::move(menu);
    state->tooltip = tooltip;
    DBusError error;
    dbus_error_init(&error);
    // A private connection, because one from dbus_bus_get would be shared with other users of
    // libdbus in the process, and Close could not close it.
    state->connection = dbus_bus_get_private(DBUS_BUS_SESSION, &error);
    bool ready = state->connection != nullptr;
    if (ready) {
        // Connections made through dbus_bus_get_private end the whole process when the bus goes
        // away unless this is switched off.
        dbus_connection_set_exit_on_disconnect(state->connection, FALSE);
        // Without a watcher there is no tray to show the icon, so the start fails. Only a watcher
        // that appears after a successful start is picked up, by WatcherFilter. From here on each
        // step depends on ready, which also keeps an error that is already set from being passed
        // to another libdbus call.
        ready = dbus_bus_name_has_owner(state->connection, kWatcherName, &error) == TRUE;
    }
    if (ready) {
        // The process id and a running number, as the protocol suggests: the second icon of
        // process 4321 is "org.kde.StatusNotifierItem-4321-2".
        state->name =
            "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++s_serial);
        // Without queueing, the request either makes this connection the owner now or fails. named
        // records it for Close.
        ready = state->named =
            dbus_bus_request_name(state->connection, state->name.c_str(), DBUS_NAME_FLAG_DO_NOT_QUEUE,
                                  &error) == DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER;
    }
    static const DBusObjectPathVTable kVTable = {nullptr, HandleMessage, nullptr, nullptr, nullptr, nullptr};
    if (ready &&
        dbus_connection_try_register_object_path(state->connection, kItemPath, &kVTable, state, &error)) {
        // Both paths or none: if the menu's cannot be registered the item's is taken back at once,
        // because Close looks only at exported.
        if (dbus_connection_try_register_object_path(state->connection, kMenuPath, &kVTable, state, &error))
            state->exported = true;
        else
            dbus_connection_unregister_object_path(state->connection, kItemPath);
    }
    ready = ready && state->exported &&
            (state->filtered =
                 dbus_connection_add_filter(state->connection, WatcherFilter, state, nullptr) == TRUE);
    // The result is not tested. If the rule cannot be added the icon still works with the present
    // watcher, and only a later one would go unnoticed.
    if (ready) dbus_bus_add_match(state->connection, kWatcherMatch, &error);
    int descriptor = -1;
    // The descriptor stays the connection's property, so Close does not close it separately. Both
    // pipe ends are closed on exec, so programs started by the engine do not inherit them.
    ready = ready && dbus_connection_get_unix_fd(state->connection, &descriptor) &&
            pipe2(state->wake, O_CLOEXEC) == 0;
    dbus_error_free(&error);
    if (!ready) {
        Close(state);
        delete notifier;
        return nullptr;
    }
    state->descriptor = descriptor;
    // Has to be set before the thread starts, since the first Read it posts finds the state
    // through this pointer.
    s_live = state;
    Register(*state);
    dbus_connection_flush(state->connection);
    try {
        // std::thread throws when the system cannot give it a thread. The icon could then not hear
        // any calls, so the start is undone as a whole; Close also resets s_live.
        state->thread = std::thread(Watch, state);
    } catch (...) {
        Close(state);
        delete notifier;
        return nullptr;
    }
    // Set only on success. On the ways out above Close has already freed the state, and a notifier
    // that held it would close it a second time when deleted.
    notifier->m_state = state;
    // What came while the item was being set up has been read off the connection already.
    XoNotifyPush(Read, nullptr, false, true, true);
    return notifier;
}

XoStatusNotifier::~XoStatusNotifier() {
    if (m_state != nullptr) Close(m_state);
}

// The new values are in place before the signals go out, since the signals only say that something
// changed and the host then asks for the properties and the layout. It must run on the main
// thread, which also answers those calls from the same fields.
void XoStatusNotifier::update(const XoStatusIconPixmap& icon, std::vector<XoMenuTextItem> menu,
                              const std::string& tooltip) {
    XoStatusNotifierState& state = *m_state;
    state.icon = icon;
    state.menu = std::move(menu);
    state.tooltip = tooltip;
    // Raised even if the menu is the same as before; the first update announces revision 2.
    state.revision++;
    Signal(state, kItemPath, kItemInterface, "NewIcon");
    Signal(state, kItemPath, kItemInterface, "NewToolTip");
    // The title is sent from the tooltip's text, so it changes along with it.
    Signal(state, kItemPath, kItemInterface, "NewTitle");
    Signal(state, kMenuPath, kMenuInterface, "LayoutUpdated");
    dbus_connection_flush(state.connection);
}

// The reference points into the state and is valid only as long as the notifier.
const std::string& XoStatusNotifier::getBusName() const {
    return m_state->name;
}
