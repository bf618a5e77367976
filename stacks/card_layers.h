// The two small records through which one stack shows the same controls on many cards:
//
// - XoObjectReference, a card's layer entry: it names a top-level control or group of the
//   card's stack by id and finds it lazily, so a shared group (a background) can be named by the
//   layer lists of many cards, and a card can be read from a file before the controls it names.
//   The entry owns its two weak handles and nothing else.
// - XoCardData, one per-card record of a button or field: the hilite of a button, or the text of
//   a field, on one card. Buttons and fields own lists of them, one per card id; a card keeps
//   copies of its controls' records while it is cloned.
#pragma once

#include "objects/dl_list.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoObject;
class XoObjectInputStream;
class XoObjectOutputStream;
class XoObjectVisitor;

// The record kinds of the layer entry and of the per-card data.
enum : uint8_t {
    kXoCardRecordLayerEntry = 7,
    kXoCardRecordButtonData = 9,
    kXoCardRecordFieldData = 11,
};

class XoObjectReference : public XoDLList {
  public:
    XoObjectReference() = default;
    XoObjectReference(const XoObjectReference&) = delete;
    XoObjectReference& operator=(const XoObjectReference&) = delete;
    ~XoObjectReference() override = default;

    void setCard(XoObject* card) { m_card.assign(card); }
    // Binds the entry: the handle takes the control and the id the control's id.
    void setControl(XoObject* control);
    // A new id forgets the control it was bound to.
    void setId(uint32_t id);
    uint32_t getId() const { return m_id; }
    void releaseControl() { m_control.clear(); }
    // Binds the entry to its control when it is not bound yet: the control of any type with
    // the entry's id among the top-level controls of the card's stack (never one inside a
    // group). Nothing while the card is gone; a failed lookup leaves the entry unbound so the
    // next use looks again. The answer is the control, or null.
    XoObject* resolve();
    // The bound control, or null when unbound or deleted.
    XoObject* getControl() const { return m_control.get(); }
    XoObject* getCard() const { return m_card.get(); }
    // True when the control cannot be found; else the control's visit.
    bool visit(uint32_t flags, uint32_t part, XoObjectVisitor* visitor);

    // The record: byte 7 and the id (big-endian); reading takes the id alone (the kind byte is
    // the caller's).
    uint32_t save(XoObjectOutputStream& stream) const;
    uint32_t load(XoObjectInputStream& stream);

    XoObjectReference* nextEntry() const { return static_cast<XoObjectReference*>(next()); }
    XoObjectReference* previousEntry() const { return static_cast<XoObjectReference*>(previous()); }

  private:
    uint32_t m_id = 0;
    XoObjectHandle m_control;
    XoObjectHandle m_card;
};
