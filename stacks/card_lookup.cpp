// Card lookup and counting: the controls of a card by number, ordinal, id and name, their count
// and layers, for chunk expressions and the command library. The walks go over the layer
// entries bottom first and ask each top-level control or group about itself. A closed card
// resolves its layers before a walk and releases the handles after it, so it keeps no handles
// to controls.
//
// A group layer answers for itself and then for its children, nested groups included.
//
// An open card keeps an index of what the walks by number find (card.h), so that `graphic N`
// on a card of thousands of controls does not walk the layers each time.
#include "stacks/card.h"

#include "foundation/text/number_format.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/dl_list.h"
#include "stacks/card_find.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>

namespace {

constexpr uint32_t kTypeMenu = 51;

bool IsGroup(const XoObject* object) {
    return object->getTypeCode() == kXoObjectTypeGroup;
}

// Whether a control is of the lookup's type: any control for 49, a button for 51 ("menu").
bool IsOfType(const XoObject* control, uint32_t type) {
    uint32_t code = control->getTypeCode();
    if (type == kXoObjectTypeAnyControl) return code >= kXoObjectTypeGroup;
    if (type == kTypeMenu) return code == kXoObjectTypeButton;
    return code == type;
}

// The control operations of the walks, for one layer: counting up to a stop, the n-th of a
// type (the counter falls for every control of the type passed), by name and by id. A group
// answers for itself and then for its children; an object of no control class answers for
// itself alone.
bool CountUntil(XoObject* control, uint32_t type, XoObject* stop, uint32_t& x_counter) {
    if (XoControl* real = XoControl::From(control); real != nullptr)
        return real->countUntil(type, stop, x_counter);
    if (IsOfType(control, type)) x_counter++;
    return control == stop;
}

XoObject* FindByNumber(XoObject* control, uint32_t type, uint32_t& x_counter) {
    if (XoControl* real = XoControl::From(control); real != nullptr)
        return real->findByNumber(type, x_counter);
    if (!IsOfType(control, type)) return nullptr;
    if (x_counter == 0) return control;
    x_counter--;
    return nullptr;
}

XoObject* FindByName(XoObject* control, uint32_t type, XoNameRef name) {
    if (XoControl* real = XoControl::From(control); real != nullptr) return real->findByName(type, name);
    return IsOfType(control, type) && control->hasName(name) ? control : nullptr;
}

XoObject* FindById(XoObject* control, uint32_t type, uint32_t id) {
    if (XoControl* real = XoControl::From(control); real != nullptr) return real->findById(type, id, true);
    return IsOfType(control, type) && control->getId() == id ? control : nullptr;
}

// Whether the field lies in a group (at any depth) that is not searched.
bool InUnsearchedGroup(const XoObject* field) {
    for (const XoObject* owner = field->getParent(); owner != nullptr && IsGroup(owner);
         owner = owner->getParent())
        if (owner->hasFlag(kXoGroupFlagDontSearch)) return true;
    return false;
}

} // namespace

// Binds a closed card's layers as a walk reaches them, and lets go of those it bound when it
// ends: a walk that stops early costs what it walked, not the whole card.
class XoCard::LayerWalk {
  public:
    explicit LayerWalk(XoCard* card) : m_card(card), m_closed(card->getOpenCount() == 0) {}
    ~LayerWalk() {
        if (!m_closed || !m_self.isValid() || m_card->m_layers == nullptr) return;
        // The entries walked are the first ones of the ring (a walk goes bottom first), unless
        // the layers changed under the walk: then every handle goes.
        if (m_card->m_layers != m_first) {
            m_card->releaseLayerHandles();
            return;
        }
        XoObjectReference* entry = m_first;
        for (uint32_t i = 0; i < m_walked; i++) {
            entry->releaseControl();
            entry = entry->nextEntry();
            if (entry == m_first) break;
        }
    }
    LayerWalk(const LayerWalk&) = delete;
    LayerWalk& operator=(const LayerWalk&) = delete;

    // Calls visit(control) for each layer's control bottom first until it answers true.
    template <typename Visit> bool each(Visit visit) {
        XoObjectReference* entry = m_card->m_layers;
        if (entry == nullptr) return false;
        m_first = entry;
        uint32_t walked = 0;
        bool answer = false;
        do {
            XoObject* control = entry->resolve();
            walked++;
            if (control != nullptr && visit(control)) {
                answer = true;
                break;
            }
            if (!m_self.isValid() || m_card->m_layers == nullptr) break;
            entry = entry->nextEntry();
        } while (entry != m_card->m_layers);
        m_walked = std::max(m_walked, walked);
        return answer;
    }

  private:
    XoCard* m_card;
    XoObjectHandle m_self{m_card};
    bool m_closed;
    XoObjectReference* m_first = nullptr;
    uint32_t m_walked = 0;
};

uint32_t XoCard::scopePart(uint32_t type, uint32_t part) const {
    if (part != kXoCardPartAll || type == kXoObjectTypeAnyControl || type == kTypeMenu) return part;
    XoObject* stack = stackObject();
    if (stack == nullptr || !static_cast<XoStack*>(stack)->getHcAddressing()) return part;
    return type == kXoObjectTypeField ? kXoCardPartBackground : kXoCardPartCard;
}

bool XoCard::passesPart(XoObject* control, uint32_t type, uint32_t part) const {
    if (part == kXoCardPartAll) return true;
    if (type == kXoObjectTypeGroup && IsGroup(control)) return true;
    if (IsGroup(control)) {
        bool background = !control->hasFlag(kXoGroupFlagNoBackgroundBehavior);
        return part == kXoCardPartBackground ? background : !background;
    }
    return part == kXoCardPartCard || control->hasFlag(kXoGroupFlagNoBackgroundBehavior);
}

// A control that is not open is given the card as its parent, so that its owner chain leads
// here; so is a found object whose parent is the stack.
void XoCard::adoptForLookup(XoObject* control) {
    if (control->getOpenCount() == 0 || control->getParent() == stackObject()) control->setParent(this);
}

bool XoCard::count(uint32_t type, uint32_t part, XoObject* stop, uint32_t& r_count, bool use_hc_addressing) {
    r_count = 0;
    if (type <= kXoObjectTypeCard) return false;
    if (use_hc_addressing) part = scopePart(type, part);
    uint32_t counter = 0;
    if (ControlIndex* index = indexFor(type, part); index != nullptr) {
        if (stop == nullptr) {
            try {
                r_count = uint32_t(indexedKind(*index, type).size());
                return false;
            } catch (const std::bad_alloc&) {
                // The scan below counts without the list.
            }
        }
        // The controls of the type below the stop, and the stop itself when it is one.
        for (size_t i = 0; i < index->controls.size(); i++) {
            if (IsOfType(index->controls[i], type)) counter++;
            if (index->controls[i] == stop) {
                adoptForLookup(index->layers[i]);
                r_count = counter;
                return true;
            }
        }
        r_count = counter;
        return false;
    }
    LayerWalk walk(this);
    bool reached = walk.each([&](XoObject* control) {
        if (!passesPart(control, type, part)) return false;
        adoptForLookup(control);
        return CountUntil(control, type, stop, counter);
    });
    r_count = counter;
    return reached;
}

XoObject* XoCard::findByNumber(int32_t n, uint32_t type, uint32_t part) {
    if (n <= 0 || m_layers == nullptr || type <= kXoObjectTypeCard) return nullptr;
    return findNumbered(uint32_t(n - 1), type, scopePart(type, part));
}

XoObject* XoCard::findByOrdinal(uint32_t position, uint32_t type, uint32_t part) {
    if (type <= kXoObjectTypeCard) return nullptr;
    part = scopePart(type, part);
    uint32_t index = 0;
    auto total = [&] {
        uint32_t counted = 0;
        count(type, part, nullptr, counted, false);
        return counted;
    };
    if (!XoCardPositionIndex(position, total, index) || m_layers == nullptr) return nullptr;
    return findNumbered(index, type, part);
}

// The first answer of `ask` over the layers that pass the part filter.
template <typename Ask> XoObject* XoCard::findInLayers(uint32_t type, uint32_t part, Ask ask) {
    XoObject* found = nullptr;
    LayerWalk walk(this);
    walk.each([&](XoObject* control) {
        if (!passesPart(control, type, part)) return false;
        adoptForLookup(control);
        found = ask(control);
        return found != nullptr;
    });
    return found;
}

XoCard::ControlIndex* XoCard::indexFor(uint32_t type, uint32_t part) {
    if (part != kXoCardPartAll || type == kTypeMenu || type <= kXoObjectTypeCard || getOpenCount() == 0 ||
        m_layers == nullptr)
        return nullptr;
    uint64_t changes = XoRingsChangeCount();
    if (m_index != nullptr && m_index->changes == changes) return m_index.get();
    m_index.reset();
    if (m_index_missed_at != changes) {
        m_index_missed_at = changes;
        return nullptr;
    }
    try {
        auto index = std::make_unique<ControlIndex>();
        LayerWalk walk(this);
        walk.each([&](XoObject* control) {
            adoptForLookup(control);
            if (XoControl* real = XoControl::From(control); real != nullptr)
                real->listInLayerOrder(index->controls);
            else
                index->controls.push_back(control);
            index->layers.resize(index->controls.size(), control);
            return false;
        });
        // A walk that bound an entry changed the count: the index is of the layers as they are now.
        index->changes = XoRingsChangeCount();
        m_index = std::move(index);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_index.get();
}

const std::vector<uint32_t>& XoCard::indexedKind(ControlIndex& index, uint32_t type) {
    for (const auto& [kind, positions] : index.kinds)
        if (kind == type) return positions;
    std::vector<uint32_t> positions;
    for (size_t i = 0; i < index.controls.size(); i++)
        if (IsOfType(index.controls[i], type)) positions.push_back(uint32_t(i));
    index.kinds.emplace_back(type, std::move(positions));
    return index.kinds.back().second;
}

XoObject* XoCard::findNumbered(uint32_t index, uint32_t type, uint32_t part) {
    try {
        if (ControlIndex* known = indexFor(type, part); known != nullptr) {
            const std::vector<uint32_t>& kind = indexedKind(*known, type);
            if (index >= kind.size()) return nullptr;
            uint32_t position = kind[index];
            adoptForLookup(known->layers[position]);
            return known->controls[position];
        }
    } catch (const std::bad_alloc&) {
        // Without memory for the index the walk answers.
    }
    uint32_t counter = index;
    return findInLayers(type, part, [&](XoObject* control) { return FindByNumber(control, type, counter); });
}

XoObject* XoCard::findById(uint32_t id, uint32_t type, uint32_t part) {
    if (type <= kXoObjectTypeCard) return nullptr;
    part = scopePart(type, part);
    auto* stack = static_cast<XoStack*>(stackObject());
    // The stack's id cache first: an object it knows answers when it lies on this card.
    if (XoObject* cached = stack != nullptr ? stack->findCachedObject(id) : nullptr;
        cached != nullptr && IsOfType(cached, type)) {
        XoObject* layer = cached;
        while (layer->getParent() != nullptr && layer->getParent()->getTypeCode() != kXoObjectTypeCard &&
               layer->getParent()->getTypeCode() != kXoObjectTypeStack)
            layer = layer->getParent();
        // A control of this card is on it; only a shared group has to be looked for in the layers.
        bool on_card = layer->getParent() == this || findObjectReference(layer) != nullptr;
        if (on_card && passesPart(layer, type, part)) return cached;
    }
    XoObject* found =
        findInLayers(type, part, [&](XoObject* control) { return FindById(control, type, id); });
    if (found != nullptr && stack != nullptr) stack->cacheObject(found);
    return found;
}

XoObject* XoCard::findByName(XoStringRef name, uint32_t type, uint32_t part) {
    if (type <= kXoObjectTypeCard) return nullptr;
    XoAutoRef<XoName> key;
    if (!XoNameCreate(name, key.out())) return nullptr;
    return findInLayers(type, scopePart(type, part),
                        [&](XoObject* control) { return FindByName(control, type, key.get()); });
}

XoObject* XoCard::findChild(uint32_t position, XoStringRef expression, uint32_t type, uint32_t part) {
    if (type <= kXoObjectTypeCard) return nullptr;
    if (position == kXoCardPositionId) {
        int32_t id = 0;
        if (expression == nullptr || !XoStringToInt32Strict(expression, id)) return nullptr;
        return findById(uint32_t(id), type, part);
    }
    if (position == kXoCardPositionExpression) {
        if (expression == nullptr) return nullptr;
        int16_t number = 0;
        if (XoStringToShortRounded(expression, number))
            return number == 0 ? nullptr : findByNumber(number, type, part);
        return findByName(expression, type, part);
    }
    return findByOrdinal(position, type, part);
}

XoObject* XoCard::getControlAtLayer(int32_t layer) {
    if (layer < 1 || layer > 65535 || m_layers == nullptr) return nullptr;
    return findNumbered(uint32_t(layer - 1), kXoObjectTypeAnyControl, kXoCardPartAll);
}

// The find command on one card: its fields in number order, each searched through the field's
// find; while resuming, fields before the previous hit's field are passed over, and a field in a
// group marked dontSearch is skipped.
bool XoCard::find(uint32_t mode, XoStringRef word, bool resume) {
    if (hasFlag(kXoCardFlagDontSearch) || XoFieldFind.find == nullptr || m_layers == nullptr) return false;
    uint32_t fields = 0;
    count(kXoObjectTypeField, kXoCardPartAll, nullptr, fields, false);
    XoObject* resumed = Xofoundfield.get();
    for (uint32_t i = 1; i <= fields; i++) {
        XoObject* field = findByNumber(int32_t(i), kXoObjectTypeField, kXoCardPartAll);
        if (field == nullptr || (resume && field != resumed) || InUnsearchedGroup(field)) continue;
        if (XoFieldFind.find(field, mode, word, getId(), resume)) return true;
        resume = false;
    }
    return false;
}
