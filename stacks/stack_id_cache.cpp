// The stack's id cache: made with one slot's worth of room on the first insertion, freed with
// the stack.
#include "objects/object_id_cache.h"
#include "stacks/stack.h"

#include <new>

void XoStack::cacheObject(XoObject* object) const {
    if (m_id_cache == nullptr) {
        m_id_cache = new (std::nothrow) XoObjectIdCache();
        if (m_id_cache == nullptr) return;
        if (!m_id_cache->grow(1)) {
            delete m_id_cache;
            m_id_cache = nullptr;
            return;
        }
    }
    m_id_cache->insert(object->getProxy());
}

void XoStack::uncacheObject(XoObject* object) const {
    if (m_id_cache != nullptr && object->getProxy() != nullptr) m_id_cache->remove(object->getProxy());
}

XoObject* XoStack::findCachedObject(uint32_t id) const {
    return m_id_cache != nullptr ? m_id_cache->find(id) : nullptr;
}

void XoStack::deleteIdCache() const {
    delete m_id_cache;
    m_id_cache = nullptr;
}
