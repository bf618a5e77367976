// The externals list of an owner.
#include "externals/external_handlers.h"

#include "externals/external.h"

#include "foundation//text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Entries are ordered by their names compared caselessly (so that a listing is the same on
// every run); equal caseless keys mean the same handler.
int32_t CompareNames(XoNameRef a, XoNameRef b) {
    // Equal caseless keys settle a match such as "Foo" and "foo" without comparing text. Both the
    // sorted insertion and the binary search rely on this order, so changing it affects them
    // together.
    if (XoNameGetCaselessSearchKey(a) == XoNameGetCaselessSearchKey(b)) return 0;
    return XoStringCompareTo(XoNameGetString(a), XoNameGetString(b), kXoStringOptionsCaseless);
}

bool AppendLine(XoStringRef& x_list, bool& x_first, const char* text, uint32_t length, bool utf8) {
    XoAutoRef<XoString> line;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text), length,
                                 utf8 ? kXoStringEncodingUTF8 : kXoStringEncodingNative, false, line.out()))
        return false;
    XoStringRef joined = nullptr;
    // The flag, not an empty list, decides whether a separator is needed, so an empty first line
    // survives: "" followed by "b" gives a line break and then "b". The old list is released only
    // once the joined one exists; on failure the caller still owns it unchanged.
    bool made =
        x_first ? XoStringCopy(line.get(), joined) : XoStringFormat(joined, "%@\n%@", x_list, line.get());
    if (!made) return false;
    XoValueRelease(x_list);
    x_list = joined;
    x_first = false;
    return true;
}

} // namespace

XoExternalHandlerList::~XoExternalHandlerList() {
    // Loading the same library twice puts it in m_externals twice, with one reference counted for
    // each, so releasing once per element balances the count.
    for (XoExternal* external : m_externals)
        XoExternalRelease(external);
    for (Entry& entry : m_entries)
        XoValueRelease(entry.name);
}

size_t XoExternalHandlerList::search(XoNameRef name, bool& r_found) const {
    // Finds the first entry not ordered before the name. With entries "apple" and "cat", searching
    // "bat" gives position 1 and not found, and inserting there keeps the order.
    auto at =
        std::lower_bound(m_entries.begin(), m_entries.end(), name, [](const Entry& entry, XoNameRef value) {
            return CompareNames(entry.name, value) < 0;
        });
    r_found = at != m_entries.end() && CompareNames(at->name, name) == 0;
    return size_t(at - m_entries.begin());
}

bool XoExternalHandlerList::AddHandler(void* context, uint32_t, const char* name, uint32_t index) {
    auto* list = static_cast<XoExternalHandlerList*>(context);
    XoAutoRef<XoName> handler;
    // The index must fit the entry's 16-bit field, so 65535 is the highest accepted. Returning
    // false stops the listing, and the flag tells load why.
    if (!XoNameCreateWithNativeChars(name, uint32_t(std::strlen(name)), handler.out()) || index > 0xFFFF) {
        list->m_add_failed = true;
        return false;
    }
    bool found = false;
    size_t at = list->search(handler.get(), found);
    // An earlier external, or an earlier handler of this one, already has the name; it is skipped
    // and the listing goes on.
    if (found) return true;
    try {
        // The external's number is the current size of m_externals, since load appends the
        // external only after the listing: with two already loaded, the new entries get 2.
        list->m_entries.insert(list->m_entries.begin() + ptrdiff_t(at),
                               Entry{handler.get(), uint16_t(list->m_externals.size()), uint16_t(index)});
        list->m_added.push_back(handler.get());
    } catch (const std::bad_alloc&) {
        list->m_add_failed = true;
        return false;
    }
    // The entry now owns the name's reference; m_added only borrows it.
    handler.take();
    return true;
}

bool XoExternalHandlerList::load(XoStringRef name) {
    // The index of an external is kept in 16 bits.
    if (m_externals.size() >= 0xFFFF) return false;
    XoExternal* external = XoExternalLoad(name);
    if (external == nullptr) return false;
    m_added.clear();
    m_add_failed = false;
    // The result is not needed, because a failure while adding is recorded in m_add_failed.
    external->listHandlers(&AddHandler, this);
    bool appended = !m_add_failed;
    if (appended) {
        try {
            m_externals.push_back(external);
        } catch (const std::bad_alloc&) {
            appended = false;
        }
    }
    if (!appended) {
        // Undoing goes by name rather than by stored position, since each insertion or removal
        // shifts the entries after it. Names that were skipped as duplicates are not in m_added,
        // so the entries of earlier externals stay.
        for (XoNameRef added : m_added) {
            bool found = false;
            size_t at = search(added, found);
            if (found) {
                XoValueRelease(m_entries[at].name);
                m_entries.erase(m_entries.begin() + ptrdiff_t(at));
            }
        }
        XoErrorReset();
        // Gives back the reference XoExternalLoad counted, which finalises the external if nothing
        // else holds it.
        XoExternalRelease(external);
    }
    m_added.clear();
    return appended;
}

uint32_t XoExternalHandlerList::handle(XoObject* object, uint32_t kind, XoNameRef message,
                                       XoParameter* parameters) {
    bool found = false;
    size_t at = search(message, found);
    if (!found) return kXoMessageStatusNotHandled;
    // Copied by value, so nothing here points into m_entries while the handler runs. The kind is
    // not checked at this point; callHandler answers not handled when it differs.
    Entry entry = m_entries[at];
    return m_externals[entry.external]->callHandler(object, kind, entry.index, parameters);
}

bool XoExternalHandlerList::hasHandler(XoNameRef name, uint32_t kind) {
    bool found = false;
    size_t at = search(name, found);
    // The position is used only after found is true, as a missing name may give one past the last
    // entry.
    return found && m_externals[m_entries[at].external]->getHandlerKind(m_entries[at].index) == kind;
}

bool XoExternalHandlerList::listHandlers(uint32_t kind, XoStringRef& r_list) {
    XoStringRef list = static_cast<XoStringRef>(XoValueRetain(kXoEmptyString));
    bool first = true;
    for (const Entry& entry : m_entries) {
        if (m_externals[entry.external]->getHandlerKind(entry.index) != kind) continue;
        XoStringRef text = XoNameGetString(entry.name);
        XoAutoRef<XoString> joined;
        bool made =
            first ? XoStringCopy(text, joined.out()) : XoStringFormat(joined.out(), "%@\n%@", list, text);
        if (!made) {
            XoValueRelease(list);
            return false;
        }
        XoValueRelease(list);
        list = joined.take();
        first = false;
    }
    // The caller receives the reference to the list; on the failure path above r_list is left
    // untouched.
    r_list = list;
    return true;
}

bool XoExternalHandlerList::listExternals(XoStringRef& r_list) {
    XoStringRef list = static_cast<XoStringRef>(XoValueRetain(kXoEmptyString));
    bool first = true;
    for (XoExternal* external : m_externals) {
        const char* name = external->getName();
        // An external without a name still takes a line, an empty one, so the lines stay in step
        // with the load order.
        if (name == nullptr) name = "";
        if (!AppendLine(list, first, name, uint32_t(std::strlen(name)), false)) {
            XoValueRelease(list);
            return false;
        }
    }
    r_list = list;
    return true;
}

namespace {
XoExternalHandlerList* s_dispatch_externals = nullptr;
} // namespace

bool XoDispatchLoadExternal(XoStringRef name) {
    if (s_dispatch_externals == nullptr) {
        s_dispatch_externals = new (std::nothrow) XoExternalHandlerList();
        if (s_dispatch_externals == nullptr) return false;
    }
    bool loaded = s_dispatch_externals->load(name);
    // Covers a failed first load as well as a library without handlers. In the latter case the
    // answer is still true, though dropping the list has released the library's reference.
    if (s_dispatch_externals->isEmpty()) XoDispatchReleaseExternals();
    return loaded;
}

uint32_t XoDispatchHandleExternal(XoObject* object, uint32_t kind, XoNameRef message,
                                  XoParameter* parameters) {
    if (s_dispatch_externals == nullptr) return kXoMessageStatusNotHandled;
    return s_dispatch_externals->handle(object, kind, message, parameters);
}

void XoDispatchReleaseExternals() {
    delete s_dispatch_externals;
    // Null lets messages fall through as not handled, and lets a later load build a new list.
    s_dispatch_externals = nullptr;
}
