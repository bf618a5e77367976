// The per-card data of a card copied with its controls: the copies of its controls show on the
// new card what the originals show on the source card, and the backgrounds both cards share show
// it there too.
#include "controls/button.h"
#include "fields/field.h"
#include "fields/paragraph.h"
#include "objects/object_visitor.h"
#include "stacks/card.h"

#include <vector>

namespace {

XoCardData* RecordOf(XoCardData* ring, uint32_t card_id) {
    for (XoCardData* record = ring; record != nullptr;) {
        if (record->getId() == card_id) return record;
        record = static_cast<XoCardData*>(record->next());
        if (record == ring) break;
    }
    return nullptr;
}

// The ids of the records other than the source card's and the shared one (0).
std::vector<uint32_t> OtherRecords(XoCardData* ring, uint32_t keep) {
    std::vector<uint32_t> others;
    for (XoCardData* record = ring; record != nullptr;) {
        if (record->getId() != keep && record->getId() != 0) others.push_back(record->getId());
        record = static_cast<XoCardData*>(record->next());
        if (record == ring) break;
    }
    return others;
}

// The copies of the controls: the record of the source card becomes the new card's; a card
// copied from another stack keeps no record of the other stack's cards (their ids mean other
// cards here), and they go before the source card's record is re-keyed, so that one of them
// that happens to carry the new card's id does not hide it.
class CopiedControls : public XoObjectVisitor {
  public:
    CopiedControls(uint32_t from, uint32_t to, bool foreign) : m_from(from), m_to(to), m_foreign(foreign) {}
    bool onButton(XoObject* object) override {
        XoButton* button = XoButton::From(object);
        if (button == nullptr || button->hasFlag(kXoButtonFlagSharedHilite)) return true;
        if (m_foreign)
            for (uint32_t id : OtherRecords(button->getCardDataList(), m_from))
                delete button->getCardData(id, false); // taken out of the button's list
        rekey(button->getCardDataList());
        return true;
    }
    bool onField(XoObject* object) override {
        XoField* field = XoField::From(object);
        if (field == nullptr || field->hasFlag(kXoFieldFlagSharedText)) return true;
        if (m_foreign)
            for (uint32_t id : OtherRecords(field->getCardDataList(), m_from))
                field->removeCardData(id);
        rekey(field->getCardDataList());
        return true;
    }

  private:
    void rekey(XoCardData* ring) const {
        if (RecordOf(ring, m_to) == nullptr)
            if (XoCardData* record = RecordOf(ring, m_from); record != nullptr) record->setId(m_to);
    }

    uint32_t m_from;
    uint32_t m_to;
    bool m_foreign;
};

// A background both cards show: its buttons and fields show on the new card what they show on
// the source card.
class SharedControls : public XoObjectVisitor {
  public:
    SharedControls(uint32_t from, uint32_t to) : m_from(from), m_to(to) {}
    bool onButton(XoObject* object) override {
        XoButton* button = XoButton::From(object);
        if (button != nullptr && !button->hasFlag(kXoButtonFlagSharedHilite))
            button->setHilite(m_to, button->getHilite(m_from) ? 1 : 0);
        return true;
    }
    bool onField(XoObject* object) override {
        XoField* field = XoField::From(object);
        if (field == nullptr || field->hasFlag(kXoFieldFlagSharedText)) return true;
        if (XoParagraph* copy = XoParagraphCopyRing(field->paragraphsForCard(m_from)); copy != nullptr)
            field->installParagraphs(m_to, copy);
        return true;
    }

  private:
    uint32_t m_from;
    uint32_t m_to;
};

} // namespace

void XoCard::copyCardDataTo(XoCard* copy, bool foreign) {
    XoObjectReference* source = m_layers;
    XoObjectReference* target = copy->m_layers;
    if (source == nullptr || target == nullptr) return;
    do {
        XoObject* original = source->resolve();
        XoObject* shown = target->resolve();
        if (shown != nullptr && shown == original) {
            SharedControls visitor(getId(), copy->getId());
            shown->visit(kXoVisitRecursive, 0, &visitor);
        } else if (shown != nullptr) {
            CopiedControls visitor(getId(), copy->getId(), foreign);
            shown->visit(kXoVisitRecursive, 0, &visitor);
        }
        source = source->nextEntry();
        target = target->nextEntry();
    } while (source != m_layers && target != copy->m_layers);
}
