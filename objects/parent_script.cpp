// The behavior registry: the table of shared records, the uses with their chains and their
// copies of the behavior scripts' script locals, and the users row.
#include "objects/parent_script.h"

#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// An object's own use's index of the links of its chain made so far.
struct XoParentScriptUse::ChainIndex {
    std::unordered_map<const XoParentScript*, XoParentScriptUse*> links;
    XoParentScriptUse* last = nullptr;
    uint32_t length = 0;
};

// The table: a power-of-two array of bucket heads and the number of records in it, and an
// index of the bound records by their object (so that finding them costs no walk of the table).
struct XoParentScriptTable {
    static constexpr uint32_t kInitialSize = 1024;
    XoParentScript** buckets = nullptr;
    uint32_t size = 0;
    uint32_t count = 0;
    std::unordered_multimap<const XoObject*, XoParentScript*> by_object;
    // Set when the index could not take a record: the table is walked from then on.
    bool by_object_failed = false;

    void index(XoParentScript* record, const XoObject* object) {
        unindex(record);
        if (object == nullptr) return;
        try {
            by_object.emplace(object, record);
            record->m_indexed = object;
        } catch (const std::bad_alloc&) {
            by_object_failed = true;
        }
    }
    void unindex(XoParentScript* record) {
        if (record->m_indexed == nullptr) return;
        auto [first, last] = by_object.equal_range(record->m_indexed);
        for (auto entry = first; entry != last; ++entry)
            if (entry->second == record) {
                by_object.erase(entry);
                break;
            }
        record->m_indexed = nullptr;
    }
    // The records bound to the object, in bucket order.
    void boundTo(const XoObject* object, std::vector<XoParentScript*>& r_records) const {
        r_records.clear();
        if (object == nullptr) return;
        if (!by_object_failed) {
            auto [first, last] = by_object.equal_range(object);
            for (auto entry = first; entry != last; ++entry)
                if (entry->second->getObject() == object) r_records.push_back(entry->second);
            if (r_records.size() < 2) return;
            r_records.clear();
        }
        forEach([&](XoParentScript* record) {
            if (record->getObject() == object) r_records.push_back(record);
        });
    }

    bool create() {
        if (buckets != nullptr) return true;
        if (!XoMemoryAllocateTyped(kInitialSize, buckets)) return false;
        for (uint32_t i = 0; i < kInitialSize; i++)
            buckets[i] = nullptr;
        size = kInitialSize;
        return true;
    }
    XoParentScript*& bucketOf(uint32_t hash) const { return buckets[hash & (size - 1)]; }
    // A failed reallocation leaves the table as it was.
    void grow() {
        XoParentScript** grown = nullptr;
        if (!XoMemoryReallocateTyped(buckets, size_t(size) * 2, grown)) return;
        buckets = grown;
        for (uint32_t i = size; i < size * 2; i++)
            buckets[i] = nullptr;
        uint32_t old_size = size;
        size *= 2;
        for (uint32_t i = 0; i < old_size; i++) {
            XoParentScript** link = &buckets[i];
            while (XoParentScript* record = *link) {
                if ((record->m_hash & (size - 1)) == i) {
                    link = &record->m_next;
                    continue;
                }
                *link = record->m_next;
                XoParentScript*& head = bucketOf(record->m_hash);
                record->m_next = head;
                head = record;
            }
        }
    }
    void shrink() {
        uint32_t half = size / 2;
        for (uint32_t i = half; i < size; i++)
            while (XoParentScript* record = buckets[i]) {
                buckets[i] = record->m_next;
                XoParentScript*& head = buckets[record->m_hash & (half - 1)];
                record->m_next = head;
                head = record;
            }
        size = half;
        XoParentScript** shrunk = nullptr;
        if (XoMemoryReallocateTyped(buckets, half, shrunk)) buckets = shrunk;
    }
    // A record joins without a table only when the table cannot be made (or was freed at
    // shutdown): it is then found by nobody and leaves nothing.
    void join(XoParentScript* record) {
        if (!create()) return;
        if (count == size) grow();
        XoParentScript*& head = bucketOf(record->m_hash);
        record->m_next = head;
        head = record;
        count++;
    }
    void leave(XoParentScript* record) {
        if (buckets == nullptr) return;
        for (XoParentScript** link = &bucketOf(record->m_hash); *link != nullptr; link = &(*link)->m_next)
            if (*link == record) {
                *link = record->m_next;
                record->m_next = nullptr;
                count--;
                break;
            }
        if (size > kInitialSize && uint64_t(count) * 16 / size <= 4) shrink();
    }
    template <typename Action> void forEach(const Action& action) const {
        for (uint32_t i = 0; i < size; i++)
            for (XoParentScript* record = buckets[i]; record != nullptr;) {
                XoParentScript* next = record->m_next;
                action(record);
                record = next;
            }
    }
};

namespace {

XoParentScriptTable Xoparentscripts;
// The counter of the times uses and chains are made.
uint64_t Xoparentscriptclock = 0;

// Jenkins' one-at-a-time hash over the id's four bytes, then the four bytes of the stack name's
// caseless hash, lowest first, each byte added as a signed value.
uint32_t ReferenceHash(uint32_t object_id, XoNameRef stack_name) {
    uint32_t key = stack_name != nullptr ? XoNameGetHash(stack_name) : 0;
    uint32_t h = 0;
    for (uint32_t word : {object_id, key})
        for (int shift = 0; shift < 32; shift += 8) {
            h += uint32_t(int32_t(int8_t(uint8_t(word >> shift))));
            h += h << 10;
            h ^= h >> 6;
        }
    h += h << 3;
    h ^= h >> 11;
    h += h << 15;
    return h;
}

bool SameName(XoNameRef a, XoNameRef b) {
    if (a == nullptr || b == nullptr) return a == b;
    return XoNameIsEqualToCaseless(a, b);
}

void MarkAsBehavior(XoObject* object, bool used) {
    uint8_t flags = object->getInternalFlags();
    object->setInternalFlags(used ? uint8_t(flags | kXoInternalFlagIsBehavior)
                                  : uint8_t(flags & ~kXoInternalFlagIsBehavior));
}

} // namespace

// Records.

XoParentScript::XoParentScript(uint32_t hash, uint32_t object_id, XoNameRef stack_name)
    : m_hash(hash), m_object_id(object_id),
      m_stack_name(stack_name != nullptr ? XoValueRetainAs(stack_name) : nullptr) {}

XoParentScript::~XoParentScript() {
    Xoparentscripts.unindex(this);
    XoValueRelease(m_stack_name);
}

void XoParentScript::setObject(XoObject* object) {
    if (object == m_object.get()) return;
    m_object.assign(object);
    Xoparentscripts.index(this, object);
    m_blocked = false;
    if (object == nullptr) return;
    MarkAsBehavior(object, true);
    XoObjectHandle held;
    object->getStack(held);
    if (XoStack* stack = XoStack::From(held.get())) {
        stack->changeStackFlags(true, kXoStackFlagsBehaviorsRegistered);
        if (XoStack* main = stack->getMainStack(); main != stack)
            main->changeStackFlags(true, kXoStackFlagsBehaviorsRegistered);
    }
}

void XoParentScript::detach() {
    m_object.clear();
    Xoparentscripts.unindex(this);
    for (XoParentScriptUse* use = m_first_use; use != nullptr; use = use->m_next)
        use->freeVariables();
}

void XoParentScript::addUse(XoParentScriptUse* use) {
    if (m_first_use == nullptr) Xoparentscripts.join(this);
    use->m_prev = nullptr;
    use->m_next = m_first_use;
    if (m_first_use != nullptr) m_first_use->m_prev = use;
    m_first_use = use;
    if (m_last_use == nullptr) m_last_use = use;
}

bool XoParentScript::rebuildChains() {
    // Every use's later links go at once: the users' lists count them all from now.
    for (XoParentScriptUse* use = m_first_use; use != nullptr; use = use->m_next)
        use->releaseChain();
    m_chains_made = ++Xoparentscriptclock;
    return true;
}

namespace {

// A user of a record: the object, when it came to use the record (the order of the list), and
// when its chain behind the record was last made (what the later links' times derive from).
struct UserEntry {
    XoObject* user;
    uint64_t made;
    uint64_t chain_made;
};

// The users of the record, the most recent first: the objects' own uses of it, and through each
// such object that is a behavior itself, its users, whose chains come on to this record. `path`
// holds the records met on the way from the record asked first: a chain ends at the first record
// it meets again, so a user is not counted through a record met before. Each list is in the
// order a record's list of uses would have if every chain were made in full whenever it changes:
// links made in one rebuild of a record's chains join in reverse of that record's list.
void CollectUsers(const XoParentScript* record, std::unordered_set<const XoParentScript*>& path,
                  std::vector<UserEntry>& r_users) {
    r_users.clear();
    std::vector<UserEntry> later;
    std::vector<UserEntry> users;
    std::vector<XoParentScript*> bound;
    for (const XoParentScriptUse* use = record->getFirstUse(); use != nullptr; use = use->getNextUse()) {
        if (use->isLink()) continue;
        XoObject* user = use->getUser();
        // The object's own use, in the record's order (the most recent first).
        r_users.push_back({user, use->getMadeTime(), use->getChainMadeTime()});
        if ((user->getInternalFlags() & kXoInternalFlagIsBehavior) == 0) continue;
        Xoparentscripts.boundTo(user, bound);
        for (const XoParentScript* each : bound) {
            if (!path.insert(each).second) continue;
            CollectUsers(each, path, users);
            path.erase(each);
            uint64_t rebuilt = each->getChainsMadeTime();
            for (auto entry = users.rbegin(); entry != users.rend(); ++entry)
                if (entry->chain_made < rebuilt) later.push_back({entry->user, rebuilt, rebuilt});
            for (const UserEntry& entry : users)
                if (entry.chain_made >= rebuilt)
                    later.push_back({entry.user, entry.chain_made, entry.chain_made});
        }
    }
    later.insert(later.end(), r_users.begin(), r_users.end());
    std::stable_sort(later.begin(), later.end(),
                     [](const UserEntry& a, const UserEntry& b) { return a.made > b.made; });
    r_users = std::move(later);
}

} // namespace

bool XoParentScript::listUsers(XoArrayRef& r_array) const {
    XoAutoRef<XoArray> users;
    if (!XoArrayCreateMutable(users.out())) return false;
    std::vector<UserEntry> entries;
    try {
        std::unordered_set<const XoParentScript*> path{this};
        CollectUsers(this, path, entries);
    } catch (const std::bad_alloc&) {
        return false;
    }
    int32_t key = 1;
    for (const UserEntry& entry : entries) {
        XoAutoRef<XoString> id;
        if (!entry.user->getNameProperty(kXoObjectNameLongId, 0, id.out()) ||
            !XoArrayStoreValueAtIndex(users.get(), key++, id.get()))
            return false;
    }
    r_array = users.take();
    return true;
}

// Acquiring.

XoParentScriptUse* XoParentScriptAcquire(XoObject* object, uint32_t object_id, XoNameRef stack_name) {
    if (!Xoparentscripts.create()) return nullptr;
    uint32_t hash = ReferenceHash(object_id, stack_name);
    XoParentScript* record = Xoparentscripts.bucketOf(hash);
    while (record != nullptr && (record->m_hash != hash || record->m_object_id != object_id ||
                                 !SameName(record->m_stack_name, stack_name)))
        record = record->m_next;
    bool made = record == nullptr;
    if (made) record = new (std::nothrow) XoParentScript(hash, object_id, stack_name);
    if (record == nullptr) return nullptr;
    auto* use = new (std::nothrow) XoParentScriptUse(record, object);
    if (use == nullptr) {
        if (made) delete record;
        return nullptr;
    }
    use->m_made = use->m_chain_made = ++Xoparentscriptclock;
    record->addUse(use);
    return use;
}

XoParentScriptUse* XoParentScriptAcquireFor(XoObject* object, XoObject* behavior) {
    uint32_t id = behavior->getTypeCode() == kXoObjectTypeStack ? 0 : behavior->getId();
    XoObjectHandle stack;
    behavior->getStack(stack);
    XoNameRef name = stack.get() != nullptr ? stack.get()->getName() : nullptr;
    XoParentScriptUse* use = XoParentScriptAcquire(object, id, name);
    if (use == nullptr) return nullptr;
    use->setParentObject(behavior);
    if (!use->resolveChain()) {
        delete use;
        return nullptr;
    }
    return use;
}

// Uses.

XoParentScriptUse::XoParentScriptUse(XoParentScript* record, XoObject* user)
    : m_record(record), m_user(user) {}

XoParentScriptUse::~XoParentScriptUse() {
    if (m_prev != nullptr)
        m_prev->m_next = m_next;
    else
        m_record->m_first_use = m_next;
    if (m_next != nullptr)
        m_next->m_prev = m_prev;
    else
        m_record->m_last_use = m_prev;
    if (m_record->m_first_use == nullptr) {
        Xoparentscripts.leave(m_record);
        XoObject* behavior = m_record->getObject();
        m_record->m_object.clear();
        Xoparentscripts.unindex(m_record);
        // Another record may name the same object (its stack was renamed since).
        if (behavior != nullptr && XoParentScriptFindByObject(behavior) == nullptr)
            MarkAsBehavior(behavior, false);
        delete m_record;
    }
    freeVariables();
    releaseChain();
}

void XoParentScriptUse::releaseChain() {
    // The chain is no longer the one indexed.
    head()->m_index.reset();
    // Link by link: a long chain would otherwise go as deep on the stack.
    XoParentScriptUse* link = m_chain;
    m_chain = nullptr;
    while (link != nullptr) {
        XoParentScriptUse* next = link->m_chain;
        link->m_chain = nullptr;
        delete link;
        link = next;
    }
}

XoParentScriptUse* XoParentScriptUse::clone(XoObject* other) const {
    auto* use = new (std::nothrow) XoParentScriptUse(m_record, other);
    if (use == nullptr) return nullptr;
    use->m_made = use->m_chain_made = ++Xoparentscriptclock;
    m_record->addUse(use);
    return use;
}

bool XoParentScriptUse::resolveChain() {
    releaseChain();
    m_chain_made = ++Xoparentscriptclock;
    return true;
}

XoParentScriptUse* XoParentScriptUse::getNext() const {
    XoObject* behavior = getParentObject();
    return behavior != nullptr ? behavior->getBehaviorUse() : nullptr;
}

uint32_t XoParentScriptUse::getObjectId() const {
    XoObject* behavior = getParentObject();
    if (behavior == nullptr) return m_record->getObjectId();
    return behavior->getTypeCode() == kXoObjectTypeStack ? 0 : behavior->getId();
}

XoNameRef XoParentScriptUse::getStackName() const {
    XoObject* behavior = getParentObject();
    if (behavior == nullptr) return m_record->getStackName();
    XoObjectHandle stack;
    behavior->getStack(stack);
    return stack.get() != nullptr ? stack.get()->getName() : m_record->getStackName();
}

void XoParentScriptUse::freeVariables() {
    for (XoVariable* variable : m_variables)
        delete variable;
    m_variables.clear();
    m_variables_of = nullptr;
    m_variables_generation = 0;
}

XoVariable* XoParentScriptUse::getVariable(uint32_t index) {
    XoObject* behavior = getParentObject();
    XoHandlerList* list = behavior != nullptr ? behavior->getHandlerList() : nullptr;
    if (list == nullptr) return nullptr;
    if (m_variables_of != behavior || m_variables_generation != list->getGeneration() ||
        m_variables.size() != list->getScriptLocalCount()) {
        freeVariables();
        uint32_t count = list->getScriptLocalCount();
        try {
            m_variables.reserve(count);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        for (uint32_t i = 0; i < count; i++) {
            XoVariable* variable = XoVariable::Create(list->getScriptLocalName(i));
            if (variable == nullptr) {
                freeVariables();
                return nullptr;
            }
            if (XoValueRef initial = list->getScriptLocalInitial(i); initial != nullptr)
                variable->setValue(initial);
            m_variables.push_back(variable);
        }
        m_variables_of = behavior;
        m_variables_generation = list->getGeneration();
    }
    return index < m_variables.size() ? m_variables[index] : nullptr;
}

XoParentScriptUse* XoParentScriptUse::linkFor(XoParentScriptUse* link) {
    if (link == this || link->m_record == m_record) return this;
    try {
        if (m_index == nullptr) {
            auto index = std::make_unique<ChainIndex>();
            for (XoParentScriptUse* own = m_chain; own != nullptr; own = own->m_chain) {
                index->links.emplace(own->m_record, own);
                index->last = own;
                index->length++;
            }
            m_index = std::move(index);
        }
        ChainIndex& index = *m_index;
        if (auto found = index.links.find(link->m_record); found != index.links.end()) return found->second;
        // Made on from its last link along the behavior objects as they are now, until the
        // link's record; it ends at a record met again (a loop stored in a file) or where the
        // behaviors end. No chain without repeats is longer than the table's records.
        while (index.length < Xoparentscripts.count) {
            XoObject* behavior = (index.last != nullptr ? index.last->m_record : m_record)->getObject();
            XoParentScriptUse* next = behavior != nullptr ? behavior->getBehaviorUse() : nullptr;
            if (next == nullptr || next->m_record == m_record || index.links.count(next->m_record) != 0)
                break;
            auto* use = new (std::nothrow) XoParentScriptUse(next->m_record, m_user);
            if (use == nullptr) break;
            use->m_head = this;
            use->m_made = use->m_chain_made = ++Xoparentscriptclock;
            next->m_record->addUse(use);
            (index.last != nullptr ? index.last->m_chain : m_chain) = use;
            index.last = use;
            index.length++;
            index.links.emplace(use->m_record, use);
            if (use->m_record == link->m_record) return use;
        }
    } catch (const std::bad_alloc&) {
        m_index.reset();
    }
    return link;
}

// The registry.

XoParentScript* XoParentScriptFindByObject(XoObject* object) {
    std::vector<XoParentScript*> bound;
    try {
        Xoparentscripts.boundTo(object, bound);
    } catch (const std::bad_alloc&) {
        XoParentScript* found = nullptr;
        Xoparentscripts.forEach([&](XoParentScript* record) {
            if (found == nullptr && record->getObject() == object) found = record;
        });
        return found;
    }
    return bound.empty() ? nullptr : bound.front();
}

void XoParentScriptDetachObject(XoObject* object) {
    std::vector<XoParentScript*> bound;
    try {
        Xoparentscripts.boundTo(object, bound);
    } catch (const std::bad_alloc&) {
        Xoparentscripts.forEach([object](XoParentScript* record) {
            if (record->getObject() == object) record->detach();
        });
        return;
    }
    for (XoParentScript* record : bound)
        record->detach();
}

bool XoParentScriptRebuildChainsOf(XoObject* object) {
    // Collected first: releasing old chains may take records out of the table.
    std::vector<XoParentScript*> bound;
    try {
        Xoparentscripts.boundTo(object, bound);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (XoParentScript* record : bound)
        if (!record->rebuildChains()) return false;
    return true;
}

uint32_t XoParentScriptTableGetSize() {
    return Xoparentscripts.size;
}

uint32_t XoParentScriptTableGetCount() {
    return Xoparentscripts.count;
}

void XoParentScriptTableFree() {
    XoMemoryDeallocate(Xoparentscripts.buckets);
    Xoparentscripts.buckets = nullptr;
    Xoparentscripts.size = 0;
    Xoparentscripts.count = 0;
}

void XoObjectGetBehaviorUses(XoExecContext& context, const XoPropertyTarget& target, XoArrayRef& r_users) {
    XoObject* object = target.object;
    XoParentScript* record = (object->getInternalFlags() & kXoInternalFlagIsBehavior) != 0
                                 ? XoParentScriptFindByObject(object)
                                 : nullptr;
    bool made = record != nullptr ? record->listUsers(r_users) : XoArrayCreateMutable(r_users);
    if (!made) context.status = kXoExecStatusError;
}
