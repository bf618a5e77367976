// The behavior registry: an object may name another object as its behavior (its parent script),
// whose handlers then run for it before its owner hears the message. A behavior is named by
// reference (a button id, 0 for a stack, and a stack name) and resolved lazily to its object.
//
// One record (XoParentScript) per distinct reference, shared by every object that uses it: the
// records live in one global hash table (Jenkins' one-at-a-time hash of the id and the name's
// caseless hash, 1024 buckets at first, doubling when full and halving when a quarter full) while
// they have uses. Each using object holds its own use (XoParentScriptUse): the record, the
// object's copies of the behavior script's script locals, and the chain of the object's uses of
// the later links (the behavior object's own behavior, and so on), each a use of that link's
// record. A chain is made link by link as messages reach the links (a chain of n behaviors would
// otherwise hold n² uses); the list of a behavior's users counts every object whose chain would
// reach it all the same. Records refer to their behavior object weakly: a deleted behavior
// detaches its records (their uses' locals are freed), and a later resolution may find the object
// again.
#pragma once

#include "foundation/values/value.h"
#include "objects/object_handle.h"

#include <cstdint>
#include <memory>
#include <vector>

class XoExecContext;
class XoParentScriptUse;
class XoVariable;
struct XoPropertyTarget;

class XoParentScript {
  public:
    XoParentScript(const XoParentScript&) = delete;
    XoParentScript& operator=(const XoParentScript&) = delete;

    uint32_t getObjectId() const { return m_object_id; }
    XoNameRef getStackName() const { return m_stack_name; }
    uint32_t getHash() const { return m_hash; }
    // The resolved behavior object, or null (unresolved, or the object went away).
    XoObject* getObject() const { return m_object.get(); }
    // Set when a resolution found nothing: later resolutions skip the record until another
    // object is bound or the mark is lifted (more stacks may have been loaded).
    bool isBlocked() const { return m_blocked; }
    void markBlocked() { m_blocked = true; }
    void unblock() { m_blocked = false; }
    // Binds the object (nothing when it is bound already): clears the blocked mark, marks the
    // object as used as a behavior and its stack (and that stack's main stack) as holding
    // behavior objects.
    void setObject(XoObject* object);
    // Unbinds the object and frees the script locals of every use.
    void detach();
    // Links the use at the head of the uses; a record's first use takes it into the table.
    void addUse(XoParentScriptUse* use);
    // Every use's chain made again from the behavior objects (after the bound object's own
    // behavior changed); false when memory ran out.
    bool rebuildChains();
    // The long ids of the using objects, keyed 1, 2, 3 ... the most recent first: the objects
    // whose behavior it is and those whose chain reaches it through other behaviors (an object
    // counts from the time its chain last came to pass through the record).
    bool listUsers(XoArrayRef& r_array) const;
    XoParentScriptUse* getFirstUse() const { return m_first_use; }
    uint64_t getChainsMadeTime() const { return m_chains_made; }

  private:
    friend class XoParentScriptUse;
    friend struct XoParentScriptTable;
    friend XoParentScriptUse* XoParentScriptAcquire(XoObject* object, uint32_t object_id,
                                                    XoNameRef stack_name);
    XoParentScript(uint32_t hash, uint32_t object_id, XoNameRef stack_name);
    ~XoParentScript();

    XoParentScript* m_next = nullptr;
    uint32_t m_hash;
    uint32_t m_object_id;
    XoNameRef m_stack_name;
    XoObjectHandle m_object;
    // When the uses' chains were last made again (rebuildChains), on the uses' counter.
    uint64_t m_chains_made = 0;
    // The object the record is listed under in the registry's index by object (null when none).
    const XoObject* m_indexed = nullptr;
    bool m_blocked = false;
    XoParentScriptUse* m_first_use = nullptr;
    XoParentScriptUse* m_last_use = nullptr;
};

class XoParentScriptUse {
  public:
    XoParentScriptUse(const XoParentScriptUse&) = delete;
    XoParentScriptUse& operator=(const XoParentScriptUse&) = delete;
    // Releases the use: it leaves its record (a record left without uses leaves the table and is
    // freed, its object no longer marked as a behavior), its locals and its chain are freed.
    ~XoParentScriptUse();

    // A new use of the same record for another object (an object's copy); its chain is made as
    // messages reach it (a chain holds no more than fresh locals until then); null when memory
    // runs out.
    XoParentScriptUse* clone(XoObject* other) const;
    // The chain made again from the current behavior objects: the links made so far are let go
    // (with their locals); each later link becomes a use, for this use's object, of that link's
    // record when a message first reaches it (linkFor). A chain that loops ends at the first
    // record met again. False when memory runs out.
    bool resolveChain();
    // The links made so far (the next link, whose own chain is the rest).
    XoParentScriptUse* getChain() const { return m_chain; }
    XoParentScript* getParentScript() const { return m_record; }
    XoParentScriptUse* getNextUse() const { return m_next; }
    // True for a link of another use's chain (not an object's own use).
    bool isLink() const { return m_head != nullptr; }
    // The order in which uses and chains were made (a counter shared by all uses).
    uint64_t getMadeTime() const { return m_made; }
    uint64_t getChainMadeTime() const { return m_chain_made; }

    // The object that uses the behavior (lent).
    XoObject* getUser() const { return m_user; }
    // The record's behavior object, or null.
    XoObject* getParentObject() const { return m_record->getObject(); }
    // Binds the record to the object (see XoParentScript::setObject).
    void setParentObject(XoObject* behavior) { m_record->setObject(behavior); }
    bool isBlocked() const { return m_record->isBlocked(); }
    void markBlocked() { m_record->markBlocked(); }
    void unblock() { m_record->unblock(); }
    // The next use of the message path's walk: the behavior object's own behavior use, or null.
    XoParentScriptUse* getNext() const;
    // The reference: the bound object's id (0 for a stack) and its stack's name while it lives,
    // so that a renamed stack is saved under its new name; else the record's (lent).
    uint32_t getObjectId() const;
    XoNameRef getStackName() const;
    // The using object's copy of the behavior script's script local of the index: the copies are
    // made on first use from the declarations (with their declared values) and made again once
    // the behavior's script was parsed again or another object became the behavior; null while
    // the behavior is unresolved or has no such local.
    XoVariable* getVariable(uint32_t index);
    // Frees the copies (they are made again on next use).
    void freeVariables();
    // The using object's own use for a later link of its chain (this use for the first link):
    // the use of the chain whose record is the link's, the chain made up to it first when it
    // does not reach it yet. The link itself when the chain never reaches it or memory runs out.
    XoParentScriptUse* linkFor(XoParentScriptUse* link);

  private:
    struct ChainIndex;
    friend class XoParentScript;
    friend XoParentScriptUse* XoParentScriptAcquire(XoObject* object, uint32_t object_id,
                                                    XoNameRef stack_name);
    XoParentScriptUse(XoParentScript* record, XoObject* user);
    void releaseChain();
    // The use that holds the chain this use is a link of (itself for an object's own use).
    XoParentScriptUse* head() { return m_head != nullptr ? m_head : this; }

    XoParentScriptUse* m_next = nullptr;
    XoParentScriptUse* m_prev = nullptr;
    XoParentScriptUse* m_chain = nullptr;
    XoParentScript* m_record;
    XoObject* m_user;
    // For a link of a chain: the object's own use that holds the chain.
    XoParentScriptUse* m_head = nullptr;
    // For an object's own use: the links made so far by record, the last one and their number,
    // kept while the chain is unchanged.
    std::unique_ptr<ChainIndex> m_index;
    // When the use was made and when its chain was last made again (one counter for all uses):
    // the order of the users' list.
    uint64_t m_made = 0;
    uint64_t m_chain_made = 0;
    // The copies of the behavior's script locals, the behavior and the parse generation of its
    // script they were made from.
    std::vector<XoVariable*> m_variables;
    const XoObject* m_variables_of = nullptr;
    uint32_t m_variables_generation = 0;
};

// The object's use of the reference (a button id, 0 for a stack, and a stack name), the table,
// the record and the use made as needed; null when memory runs out.
XoParentScriptUse* XoParentScriptAcquire(XoObject* object, uint32_t object_id, XoNameRef stack_name);
// The object's use of the behavior object itself: the reference made from the behavior (its id,
// 0 for a stack, and its stack's name), the record bound to it and the chain resolved.
XoParentScriptUse* XoParentScriptAcquireFor(XoObject* object, XoObject* behavior);
// The first record, in bucket order, bound to the object; null when none is.
XoParentScript* XoParentScriptFindByObject(XoObject* object);
// Detaches every record bound to the object (it is about to be deleted).
void XoParentScriptDetachObject(XoObject* object);
// The chains of the uses of every record bound to the object made again (its own behavior
// changed); false when memory ran out.
bool XoParentScriptRebuildChainsOf(XoObject* object);
// The table's bucket count (0 before the first use and after it is freed) and record count.
uint32_t XoParentScriptTableGetSize();
uint32_t XoParentScriptTableGetCount();
// Frees the bucket array at shutdown (records still in use stay with their uses).
void XoParentScriptTableFree();

// The row that lists the users of an object used as a behavior: the array of the long ids of the
// objects that use it (empty when none does).
void XoObjectGetBehaviorUses(XoExecContext& context, const XoPropertyTarget& target, XoArrayRef& r_users);
