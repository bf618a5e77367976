// Custom property sets: the values scripts store on an object under names of their own, grouped
// in named sets. An object keeps its sets in a singly linked list whose first node is the
// current set; the set with the empty name is the default set. Set names compare caselessly and
// are unique within an object.
#pragma once

#include "foundation/values/value.h"
#include "objects/property_table.h"

#include <cstdint>

class XoExecContext;
class XoObject;

class XoCustomPropertySet {
  public:
    // A new node holding a reference to the name and no array; null when memory runs out.
    // Nodes come from the engine's allocator (an object read from a file makes one per set);
    // `delete` gives them back.
    static XoCustomPropertySet* Create(XoNameRef name);
    static void operator delete(void* block);
    ~XoCustomPropertySet();
    XoCustomPropertySet(const XoCustomPropertySet&) = delete;
    XoCustomPropertySet& operator=(const XoCustomPropertySet&) = delete;

    XoNameRef getName() const { return m_name; }
    XoCustomPropertySet* getNext() const { return m_next; }
    void setNext(XoCustomPropertySet* next) { m_next = next; }
    bool hasName(XoNameRef name) const;

    // The keys, one a line (line feed), in the array's own order (empty without an array).
    bool getKeys(XoStringRef& r_text) const;
    // The text's lines become the keys: each keeps the value it had, a new one gets the empty
    // string; keys not listed are dropped.
    bool setKeys(XoStringRef text);
    // Releases the array: the set becomes empty.
    void clear();
    // An immutable copy of the array (the empty array without one).
    bool copyProperties(XoArrayRef& r_array) const;
    // A mutable copy of the array replaces the old one.
    bool setProperties(XoArrayRef array);
    // By key, caseless unless the context is case sensitive. The value is lent; false when the
    // key is absent.
    bool fetchElement(XoExecContext& context, XoNameRef key, XoValueRef& r_value) const;
    // Creates the array when absent, then stores by key (the value is retained).
    bool storeElement(XoExecContext& context, XoNameRef key, XoValueRef value);
    // The same for a caller that keeps the key's entry hint (see XoArrayEntryHint).
    bool fetchElement(XoExecContext& context, XoNameRef key, uint32_t& x_hint, XoValueRef& r_value) const;
    bool storeElement(XoExecContext& context, XoNameRef key, uint32_t& x_hint, XoValueRef value);
    // Gives the element the real in place when its number is held by the set's array alone
    // (XoArraySetRealInPlaceWithHint); false, nothing changed, otherwise.
    bool setRealInPlace(XoExecContext& context, XoNameRef key, uint32_t& x_hint, double real);
    // The array itself (lent; null when the set is empty), and the array made when absent: how
    // the stack-file readers and writers reach the elements.
    XoArrayRef getArray() const { return m_properties; }
    bool ensureArray(XoArrayRef& r_array);
    // Takes over the mutable array (null empties the set).
    void adoptArray(XoArrayRef array);
    void setName(XoNameRef name);

  private:
    explicit XoCustomPropertySet(XoNameRef name);

    XoCustomPropertySet* m_next = nullptr;
    XoNameRef m_name;
    XoArrayRef m_properties = nullptr; // mutable; absent reads as empty
};

// Whether a getProp or setProp message of the set (when it has a name) or else of the property
// could reach a handler now: false while messages are locked, or when no script holds a
// handler of that name and nothing reports messages. While it cannot, the stored value is read
// or written without the message.
bool XoCustomPropertyMessageCanBeHandled(XoNameRef set_name, XoNameRef property_name);
// Whether reading or setting the property of the target from the running context sends the
// message: it can be handled, and the running handler is not the target's own getProp or setProp
// handler of that message (which reaches the stored value).
bool XoCustomPropertyMessageIsSent(const XoExecContext& context, const XoObject* target, XoNameRef set_name,
                                   XoNameRef property_name);

// The list of an object's sets (its first node the current set).
// The name of the first set, or the empty name for an empty list (lent).
XoNameRef XoCustomPropertySetsCurrentName(const XoCustomPropertySet* list);
// With `current_when_empty` and an empty name, the first set (none for an empty list);
// otherwise the set of that name. False when there is none.
bool XoCustomPropertySetsFind(XoCustomPropertySet* list, XoNameRef name, bool current_when_empty,
                              XoCustomPropertySet*& r_set);
// An empty list first gets a default set; a missing set is created and linked in second, right
// after the current set. False only when a node cannot be made.
bool XoCustomPropertySetsFindOrCreate(XoCustomPropertySet*& x_list, XoNameRef name, bool current_when_empty,
                                      XoCustomPropertySet*& r_set);
// The set of that name moves to the front (a new empty one is made when missing); an empty list
// first gets a default set.
bool XoCustomPropertySetsMakeCurrent(XoCustomPropertySet*& x_list, XoNameRef name);
// The names of every set but the default one, in list order (the caller frees the list).
bool XoCustomPropertySetsGetNames(const XoCustomPropertySet* list, XoPropertyList<XoStringRef>& r_names);
// A new list in the order of the names, each set reused by name (with its contents) or made
// empty; the default set stays first (one is made when the list had none and the names give
// some set); every other set is freed. Empty names are skipped.
bool XoCustomPropertySetsSetNames(XoCustomPropertySet*& x_list, const XoPropertyList<XoStringRef>& names);
// A new list with one node per set, in order, each with a mutable copy of its array.
bool XoCustomPropertySetsCopy(const XoCustomPropertySet* list, XoCustomPropertySet*& r_copy);
// Frees every node.
void XoCustomPropertySetsDelete(XoCustomPropertySet* list);
