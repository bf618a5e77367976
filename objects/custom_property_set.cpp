// Custom property sets: the set records, their element operations and the list operations of
// an object's sets.
#include "objects/custom_property_set.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"

#include <new>

namespace {

// Calls `line` with each line of the text (a final line feed adds no empty line).
template <typename Line> bool ForEachLine(XoStringRef text, Line line) {
    // Stops with false when a substring cannot be made or when `line` answers false. An empty line
    // in the middle is passed on: "a", an empty line and "b" with a final line feed make three
    // calls, and none for the end.
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    while (start < length) {
        uint32_t found = 0;
        uint32_t end =
            XoStringFirstIndexOfChar(text, '\n', start, kXoStringOptionsExact, found) ? found : length;
        XoAutoRef<XoString> piece;
        if (!XoStringCopySubstring(text, XoRange{start, end - start}, piece.out())) return false;
        if (!line(piece.get())) return false;
        start = end + 1;
    }
    return true;
}

XoCustomPropertySet* LastOf(XoCustomPropertySet* list) {
    while (list != nullptr && list->getNext() != nullptr)
        list = list->getNext();
    return list;
}

} // namespace

XoCustomPropertySet::XoCustomPropertySet(XoNameRef name) : m_name(XoValueRetainAs(name)) {}

// The block comes from XoMemoryAllocate and not from the global new, which is why the class has
// its own operator delete: a plain delete then returns it to the same allocator. A null name
// becomes the empty name, so m_name is never null.
XoCustomPropertySet* XoCustomPropertySet::Create(XoNameRef name) {
    void* block = nullptr;
    if (!XoMemoryAllocate(sizeof(XoCustomPropertySet), block)) return nullptr;
    return new (block) XoCustomPropertySet(name != nullptr ? name : kXoEmptyName);
}

void XoCustomPropertySet::operator delete(void* block) {
    XoMemoryDeallocate(block);
}

XoCustomPropertySet::~XoCustomPropertySet() {
    XoValueRelease(m_name);
    XoValueRelease(m_properties);
}

// Names match without regard to case, and null stands for the empty name, which is that of the
// default set.
bool XoCustomPropertySet::hasName(XoNameRef name) const {
    return XoNameIsEqualToCaseless(m_name, name != nullptr ? name : kXoEmptyName);
}

// Gives one key to a line in the order of the array's iteration, with no line feed after the last.
// A set that has no array yet gives empty text.
bool XoCustomPropertySet::getKeys(XoStringRef& r_text) const {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    if (m_properties != nullptr) {
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef value = nullptr;
        bool first = true;
        while (XoArrayIterate(m_properties, position, key, value)) {
            if (!first && !XoStringAppendNativeChar(text.get(), '\n')) return false;
            if (!XoStringAppend(text.get(), XoNameGetString(key))) return false;
            first = false;
        }
    }
    return XoStringCopyAndRelease(text.take(), r_text);
}

// Builds a new array beside the old one. Listed keys keep their values, new ones get empty text,
// and keys that are not listed are dropped: with a = 1 and b = 2, the lines "b" and "c" leave b =
// 2 and an empty c.
bool XoCustomPropertySet::setKeys(XoStringRef text) {
    XoAutoRef<XoArray> keys;
    if (!XoArrayCreateMutable(keys.out())) return false;
    bool ok = ForEachLine(text, [&](XoStringRef line) {
        if (XoStringGetLength(line) == 0) return true;
        XoAutoRef<XoName> key;
        if (!XoNameCreate(line, key.out())) return false;
        XoValueRef value = nullptr;
        // The false argument makes the lookup ignore case, whatever the context of the running
        // script says; this method is not given one.
        if (m_properties == nullptr || !XoArrayFetchValue(m_properties, false, key.get(), value))
            value = kXoEmptyString;
        return XoArrayStoreValue(keys.get(), false, key.get(), value);
    });
    // Until here the old array is untouched, so a failure leaves the set as it was.
    if (!ok) return false;
    XoValueRelease(m_properties);
    m_properties = keys.take();
    return true;
}

void XoCustomPropertySet::clear() {
    XoValueRelease(m_properties);
    // Null stands for a set with no properties. The array is created again by the next
    // storeElement or ensureArray.
    m_properties = nullptr;
}

bool XoCustomPropertySet::copyProperties(XoArrayRef& r_array) const {
    if (m_properties == nullptr) {
        // A set without an array answers with the shared empty array. It is retained, so the
        // caller releases the result in the same way in both cases.
        r_array = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    return XoArrayCopy(m_properties, r_array);
}

bool XoCustomPropertySet::setProperties(XoArrayRef array) {
    XoArrayRef copy = nullptr;
    // The copy is made before the old array is released, so a failure keeps the old properties,
    // and passing in the set's own array works too. It has to be mutable because storeElement
    // writes into it.
    if (!XoArrayMutableCopy(array, copy)) return false;
    XoValueRelease(m_properties);
    m_properties = copy;
    return true;
}

// False means that the key was not found, whether or not the set has an array. Case counts only if
// the context says so.
bool XoCustomPropertySet::fetchElement(XoExecContext& context, XoNameRef key, XoValueRef& r_value) const {
    return m_properties != nullptr &&
           XoArrayFetchValue(m_properties, context.getCaseSensitive(), key, r_value);
}

bool XoCustomPropertySet::storeElement(XoExecContext& context, XoNameRef key, XoValueRef value) {
    // The array is created by the first write, so sets that are only looked at never allocate one.
    if (m_properties == nullptr && !XoArrayCreateMutable(m_properties)) return false;
    return XoArrayStoreValue(m_properties, context.getCaseSensitive(), key, value);
}

// Same lookup as above, with a hint that goes to the array by reference, so the caller can keep it
// from one access to the next.
bool XoCustomPropertySet::fetchElement(XoExecContext& context, XoNameRef key, uint32_t& x_hint,
                                       XoValueRef& r_value) const {
    return m_properties != nullptr &&
           XoArrayFetchValueWithHint(m_properties, context.getCaseSensitive(), key, x_hint, r_value);
}

bool XoCustomPropertySet::storeElement(XoExecContext& context, XoNameRef key, uint32_t& x_hint,
                                       XoValueRef value) {
    if (m_properties == nullptr && !XoArrayCreateMutable(m_properties)) return false;
    return XoArrayStoreValueWithHint(m_properties, context.getCaseSensitive(), key, x_hint, value);
}

// Unlike storeElement this never creates the array. On false the value has not been written, and
// the caller has to store it in the ordinary way.
bool XoCustomPropertySet::setRealInPlace(XoExecContext& context, XoNameRef key, uint32_t& x_hint,
                                         double real) {
    return m_properties != nullptr &&
           XoArraySetRealInPlaceWithHint(m_properties, context.getCaseSensitive(), key, x_hint, real);
}

// The pointer handed out is borrowed and not retained. It stays good only until setKeys,
// setProperties, clear or adoptArray replaces the array.
bool XoCustomPropertySet::ensureArray(XoArrayRef& r_array) {
    if (m_properties == nullptr && !XoArrayCreateMutable(m_properties)) return false;
    r_array = m_properties;
    return true;
}

// Takes over the caller's reference without retaining it, so the caller must not release it. The
// array must be mutable for later stores, and must not be the one already held, since that one is
// released first.
void XoCustomPropertySet::adoptArray(XoArrayRef array) {
    XoValueRelease(m_properties);
    m_properties = array;
}

void XoCustomPropertySet::setName(XoNameRef name) {
    // The new name is retained before the old one is released, so passing the set's own name
    // cannot free it in between.
    XoNameRef held = XoValueRetainAs(name != nullptr ? name : kXoEmptyName);
    XoValueRelease(m_name);
    m_name = held;
}

// The list.

XoNameRef XoCustomPropertySetsCurrentName(const XoCustomPropertySet* list) {
    // The head of the list is the current set; there is no separate field for it. An object
    // without sets has the empty name as its current one.
    return list != nullptr ? list->getName() : kXoEmptyName;
}

// With current_when_empty an empty or null name means the head of the list. Without it, the same
// name looks for the default set, which may stand anywhere in the list. If no name matches, r_set
// is not assigned.
bool XoCustomPropertySetsFind(XoCustomPropertySet* list, XoNameRef name, bool current_when_empty,
                              XoCustomPropertySet*& r_set) {
    if (current_when_empty && (name == nullptr || XoNameIsEmpty(name))) {
        r_set = list;
        return list != nullptr;
    }
    for (XoCustomPropertySet* set = list; set != nullptr; set = set->getNext()) {
        if (set->hasName(name)) {
            r_set = set;
            return true;
        }
    }
    return false;
}

bool XoCustomPropertySetsFindOrCreate(XoCustomPropertySet*& x_list, XoNameRef name, bool current_when_empty,
                                      XoCustomPropertySet*& r_set) {
    // A list always starts with a default set, so there is a current set before the first named
    // one is added.
    if (x_list == nullptr && (x_list = XoCustomPropertySet::Create(kXoEmptyName)) == nullptr) return false;
    if (XoCustomPropertySetsFind(x_list, name, current_when_empty, r_set)) return true;
    XoCustomPropertySet* set = XoCustomPropertySet::Create(name);
    if (set == nullptr) return false;
    // The new set goes in second place. Putting it at the head would make it the current set as a
    // side effect.
    set->setNext(x_list->getNext());
    x_list->setNext(set);
    r_set = set;
    return true;
}

// Moves the named set to the head, creating it if needed. The others keep their order: from A, B,
// C, making C current gives C, A, B.
bool XoCustomPropertySetsMakeCurrent(XoCustomPropertySet*& x_list, XoNameRef name) {
    if (x_list == nullptr && (x_list = XoCustomPropertySet::Create(kXoEmptyName)) == nullptr) return false;
    if (x_list->hasName(name)) return true;
    XoCustomPropertySet* previous = x_list;
    // Stops at the set before the match, which is the one whose link must change. The head needs
    // no test, as the line above has ruled it out.
    while (previous->getNext() != nullptr && !previous->getNext()->hasName(name))
        previous = previous->getNext();
    XoCustomPropertySet* set = previous->getNext();
    if (set != nullptr) {
        previous->setNext(set->getNext());
    } else if ((set = XoCustomPropertySet::Create(name)) == nullptr) {
        // The creation failed before a link was changed, so the current set stays what it was.
        return false;
    }
    set->setNext(x_list);
    x_list = set;
    return true;
}

// The first pass counts and the second fills, and both must skip the unnamed set by the same test,
// or the index would not fit the allocated count. Each name is retained for the list that is
// handed out.
bool XoCustomPropertySetsGetNames(const XoCustomPropertySet* list, XoPropertyList<XoStringRef>& r_names) {
    uint32_t count = 0;
    for (const XoCustomPropertySet* set = list; set != nullptr; set = set->getNext())
        if (!XoNameIsEmpty(set->getName())) count++;
    XoPropertyList<XoStringRef> names;
    if (!XoPropertyListAllocate(count, names)) return false;
    uint32_t i = 0;
    for (const XoCustomPropertySet* set = list; set != nullptr; set = set->getNext())
        if (!XoNameIsEmpty(set->getName()))
            names.items[i++] = XoValueRetainAs(XoNameGetString(set->getName()));
    r_names = names;
    return true;
}

// Rebuilds the list in the order of the names, reusing the sets that exist so that their
// properties survive. The default set goes to the head and so becomes current. From default, A, B,
// C, the names C and A give default, C, A, and B is deleted with its properties.
bool XoCustomPropertySetsSetNames(XoCustomPropertySet*& x_list, const XoPropertyList<XoStringRef>& names) {
    XoCustomPropertySet* old = x_list;
    // Unlinks the old set of that name, or answers null.
    auto take = [&old](XoNameRef name) -> XoCustomPropertySet* {
        XoCustomPropertySet* previous = nullptr;
        for (XoCustomPropertySet* set = old; set != nullptr; previous = set, set = set->getNext()) {
            if (!set->hasName(name)) continue;
            if (previous != nullptr)
                previous->setNext(set->getNext());
            else
                old = set->getNext();
            // A set taken out must not keep its old link, since append makes it the tail of the
            // new list.
            set->setNext(nullptr);
            return set;
        }
        return nullptr;
    };
    XoCustomPropertySet* built = nullptr;
    XoCustomPropertySet* tail = nullptr;
    auto append = [&](XoCustomPropertySet* set) {
        if (tail == nullptr)
            built = set;
        else
            tail->setNext(set);
        tail = set;
    };
    // Taken out before the names are handled; otherwise it would remain in `old` and be deleted
    // there, as place skips empty names.
    XoCustomPropertySet* default_set = take(kXoEmptyName);
    auto place = [&](XoStringRef line) {
        if (line == nullptr || XoStringGetLength(line) == 0) return true;
        XoAutoRef<XoName> name;
        if (!XoNameCreate(line, name.out())) return false;
        // The comparison ignores case, so "Prices" and "prices" count as the same name.
        for (XoCustomPropertySet* set = built; set != nullptr; set = set->getNext())
            if (set->hasName(name.get())) return true; // named twice: the first place counts
        XoCustomPropertySet* set = take(name.get());
        if (set == nullptr && (set = XoCustomPropertySet::Create(name.get())) == nullptr) return false;
        append(set);
        return true;
    };
    bool ok = true;
    for (uint32_t i = 0; ok && i < names.count; i++)
        ok = place(names.items[i]);
    bool made_default = false;
    // A default set is made only when there are named sets to go with it. With no names and no
    // default set the list ends up null.
    if (ok && default_set == nullptr && built != nullptr) {
        ok = (default_set = XoCustomPropertySet::Create(kXoEmptyName)) != nullptr;
        made_default = ok;
    }
    if (!ok) {
        // Nothing is lost: every set goes back, the default set first.
        if (made_default) delete default_set;
        // Joins the sets not yet taken to those already placed. The order may differ from before,
        // and empty sets created for new names stay in the list.
        if (tail != nullptr)
            tail->setNext(old);
        else
            built = old;
        if (default_set != nullptr && !made_default) {
            default_set->setNext(built);
            built = default_set;
        }
        x_list = built;
        return false;
    }
    // What is left in `old` was not named. It is deleted only here, when no later step can fail.
    XoCustomPropertySetsDelete(old);
    if (default_set != nullptr) {
        default_set->setNext(built);
        built = default_set;
    }
    x_list = built;
    return true;
}

// Copies the sets in order, so the copy has the same current set. setProperties gives each node a
// mutable array of its own, so changes to the copy do not reach the original.
bool XoCustomPropertySetsCopy(const XoCustomPropertySet* list, XoCustomPropertySet*& r_copy) {
    XoCustomPropertySet* copy = nullptr;
    for (const XoCustomPropertySet* set = list; set != nullptr; set = set->getNext()) {
        XoCustomPropertySet* node = XoCustomPropertySet::Create(set->getName());
        XoAutoRef<XoArray> properties;
        if (node == nullptr || !set->copyProperties(properties.out()) ||
            !node->setProperties(properties.get())) {
            // The failed node is not linked in yet, so it is deleted apart from the list built so
            // far; deleting null is allowed. r_copy is not assigned.
            delete node;
            XoCustomPropertySetsDelete(copy);
            return false;
        }
        if (copy == nullptr)
            copy = node;
        else
            LastOf(copy)->setNext(node);
    }
    r_copy = copy;
    return true;
}

void XoCustomPropertySetsDelete(XoCustomPropertySet* list) {
    while (list != nullptr) {
        // Read before the delete, as the link goes with the set. The destructor releases only the
        // name and the array and does not follow the link, which is why the whole list needs this
        // loop.
        XoCustomPropertySet* next = list->getNext();
        delete list;
        list = next;
    }
}
