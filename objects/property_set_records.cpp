// Custom property sets in stack files. From format 7000 every set is a record of kind 24 holding
// its name and its array as a stored value. Older files keep the default set's array in the base
// record in the flat legacy form, the named sets as kind-24 records in that form, and the
// elements holding arrays (which the flat form cannot carry) in the base record's extended block,
// numbered by the set's place in the list.
//
// The extended block comes before the records of the named sets, so the nested elements of a set
// that is not read yet wait until the sets are read; a set number that no set read answers marks
// the file as damaged (a number is never taken as a reason to make sets).
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/custom_property_set.h"
#include "objects/object.h"
#include "objects/object_handle.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace {

constexpr uint8_t kPropertySetRecord = 24;
constexpr uint32_t kVersionUTF8 = 7000;

bool HasNestedArray(XoArrayRef array) {
    if (array == nullptr) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterate(array, position, key, value))
        if (XoValueGetTypeCode(value) == kXoValueTypeCodeArray) return true;
    return false;
}

// Adds every element of `from` to `into`.
bool MergeElements(XoArrayRef into, XoArrayRef from) {
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterate(from, position, key, value))
        if (!XoArrayStoreValue(into, true, key, value)) return false;
    return true;
}

// Gives the set the elements read for it (taking the reference): a set without elements takes
// the array itself, otherwise each element is added to the set's own.
bool GiveElements(XoCustomPropertySet* set, XoArrayRef elements) {
    if (set->getArray() == nullptr || XoArrayIsEmpty(set->getArray())) {
        set->adoptArray(elements);
        return true;
    }
    XoArrayRef array = set->getArray();
    bool merged = MergeElements(array, elements);
    XoValueRelease(elements);
    return merged;
}

XoCustomPropertySet* SetAt(XoCustomPropertySet* list, uint32_t number) {
    for (uint32_t i = 1; list != nullptr && i < number; i++)
        list = list->getNext();
    return list;
}

uint32_t CountOf(const XoCustomPropertySet* list) {
    uint32_t count = 0;
    for (; list != nullptr; list = list->getNext())
        count++;
    return count;
}

// Nested elements read for sets the object does not have yet: one object is read at a time, so
// they belong to the object whose record is being read.
struct PendingNested {
    uint32_t number;
    XoArrayRef elements; // owned
};

struct PendingNestedList {
    XoObjectHandle object;
    std::vector<PendingNested> entries;

    void clear() {
        for (PendingNested& entry : entries)
            XoValueRelease(entry.elements);
        entries.clear();
        object.clear();
    }
    ~PendingNestedList() { clear(); }
};

PendingNestedList& Pending() {
    static PendingNestedList pending;
    return pending;
}

// Gives the waiting elements to the sets read; a number beyond them is a damaged file.
uint32_t ApplyPendingNested(XoObject& object) {
    PendingNestedList& pending = Pending();
    if (!pending.object.refersTo(&object)) return kXoIOStatusOk;
    uint32_t status = kXoIOStatusOk;
    for (PendingNested& entry : pending.entries) {
        XoCustomPropertySet* set = SetAt(object.getPropertySets(), entry.number);
        if (set == nullptr || !GiveElements(set, std::exchange(entry.elements, nullptr))) {
            status = kXoIOStatusError;
            break;
        }
    }
    pending.clear();
    return status;
}

// Reads a set's elements in the legacy form: into the set's array, or into a new one made at
// their count.
uint32_t LoadLegacyElements(XoCustomPropertySet& set, XoObjectInputStream& stream) {
    if (XoArrayRef array = set.getArray()) return XoArrayLoadFromLegacyStream(array, stream);
    XoArrayRef array = nullptr;
    uint32_t status = XoArrayLoadNewFromLegacyStream(array, stream);
    if (array != nullptr) set.adoptArray(array);
    return status;
}

bool NameIsTaken(const XoCustomPropertySet* list, const XoCustomPropertySet* stop, XoNameRef name) {
    for (; list != nullptr && list != stop; list = list->getNext())
        if (list->hasName(name)) return true;
    return false;
}

} // namespace

bool XoObject::propertySetsHaveNestedArrays() const {
    for (const XoCustomPropertySet* set = m_property_sets; set != nullptr; set = set->getNext())
        if (HasNestedArray(set->getArray())) return true;
    return false;
}

uint32_t XoObject::savePropertySets(XoObjectOutputStream& stream, uint32_t version) const {
    bool utf8 = version >= kVersionUTF8;
    for (const XoCustomPropertySet* set = m_property_sets; set != nullptr; set = set->getNext()) {
        if (!utf8 && XoNameIsEmpty(set->getName())) continue; // in the base record
        XO_IO_TRY(XoIOWriteUInt8(kPropertySetRecord, stream));
        XoArrayRef array = set->getArray() != nullptr ? set->getArray() : kXoEmptyArray;
        if (utf8) {
            XO_IO_TRY(XoIOWriteNameRef(set->getName(), stream, true));
            XO_IO_TRY(XoIOWriteValueRef(array, stream));
        } else {
            XO_IO_TRY(XoIOWriteNameRef(set->getName(), stream, false));
            XO_IO_TRY(XoArraySaveToLegacyStream(array, stream));
        }
    }
    return kXoIOStatusOk;
}

uint32_t XoObject::loadPropertySets(XoObjectInputStream& stream, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    // Older files: the sets follow the default set, reusing the nodes after it.
    XoCustomPropertySet* previous = nullptr;
    if (!utf8) {
        previous = m_property_sets;
    } else {
        for (previous = m_property_sets; previous != nullptr && previous->getNext() != nullptr;)
            previous = previous->getNext();
    }
    for (;;) {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        if (kind != kPropertySetRecord) break;
        XoAutoRef<XoName> name;
        XO_IO_TRY(XoIOReadNameRef(name.out(), stream, utf8));
        // Older files number the sets from the default set: one stands first.
        if (!utf8 && previous == nullptr) {
            if ((m_property_sets = XoCustomPropertySet::Create(kXoEmptyName)) == nullptr)
                return kXoIOStatusError;
            previous = m_property_sets;
        }
        XoCustomPropertySet* set = nullptr;
        if (!utf8 && previous->getNext() != nullptr) {
            set = previous->getNext();
            set->setName(name.get());
        } else if ((set = XoCustomPropertySet::Create(name.get())) == nullptr) {
            return kXoIOStatusError;
        } else if (previous != nullptr) {
            set->setNext(previous->getNext());
            previous->setNext(set);
        } else {
            m_property_sets = set;
        }
        previous = set;
        // Names are unique within an object: a file naming a set twice is damaged.
        if (NameIsTaken(m_property_sets, set, name.get())) return kXoIOStatusError;
        if (utf8) {
            XoArrayRef array = nullptr;
            XO_IO_TRY(XoIOReadMutableArray(array, stream));
            set->adoptArray(array);
        } else {
            XO_IO_TRY(LoadLegacyElements(*set, stream));
        }
    }
    // The byte that ended the run belongs to the enclosing record.
    XO_IO_TRY(stream.unreadByte());
    return utf8 ? kXoIOStatusOk : ApplyPendingNested(*this);
}

uint32_t XoObject::saveDefaultPropertySetLegacy(XoObjectOutputStream& stream) const {
    XoCustomPropertySet* set = nullptr;
    XoArrayRef array = nullptr;
    if (XoCustomPropertySetsFind(m_property_sets, kXoEmptyName, false, set)) array = set->getArray();
    return XoArraySaveToLegacyStream(array != nullptr ? array : kXoEmptyArray, stream);
}

uint32_t XoObject::loadDefaultPropertySetLegacy(XoObjectInputStream& stream) {
    if (m_property_sets == nullptr &&
        (m_property_sets = XoCustomPropertySet::Create(kXoEmptyName)) == nullptr)
        return kXoIOStatusError;
    return LoadLegacyElements(*m_property_sets, stream);
}

uint32_t XoObject::saveNestedArrays(XoObjectOutputStream& stream) const {
    // The default set is number 1 wherever it stands; the named sets follow from 2.
    uint32_t number = 2;
    for (const XoCustomPropertySet* set = m_property_sets; set != nullptr; set = set->getNext()) {
        bool is_default = XoNameIsEmpty(set->getName());
        uint32_t this_number = is_default ? 1 : number++;
        if (!HasNestedArray(set->getArray())) continue;
        XO_IO_TRY(stream.writeUInt32(this_number));
        XO_IO_TRY(XoArraySaveToObjectStream(set->getArray(), true, stream));
    }
    return stream.writeUInt32(0);
}

uint32_t XoObject::loadNestedArrays(XoObjectInputStream& stream) {
    PendingNestedList& pending = Pending();
    if (!pending.object.refersTo(this)) {
        pending.clear();
        pending.object.assign(this);
    }
    for (;;) {
        uint32_t number = 0;
        XO_IO_TRY(stream.readUInt32(number));
        if (number == 0) return kXoIOStatusOk;
        XoAutoRef<XoArray> elements;
        XO_IO_TRY(XoArrayLoadNewFromObjectStream(elements.out(), stream));
        // The sets after the default set are read later, with the class record.
        XoCustomPropertySet* set = nullptr;
        if (number == 1) {
            if (m_property_sets == nullptr &&
                (m_property_sets = XoCustomPropertySet::Create(kXoEmptyName)) == nullptr)
                return kXoIOStatusError;
            set = m_property_sets;
        } else if (number <= CountOf(m_property_sets)) {
            set = SetAt(m_property_sets, number);
        }
        if (set != nullptr) {
            if (!GiveElements(set, elements.take())) return kXoIOStatusError;
            continue;
        }
        pending.entries.push_back(PendingNested{number, elements.take()});
    }
}
