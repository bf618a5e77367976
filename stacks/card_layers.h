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

#include "foundation/values/value.h"
#include "objects/dl_list.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoObject;
class XoObjectInputStream;
class XoObjectOutputStream;
class XoObjectVisitor;
class XoParagraph;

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
    void releaseControl();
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

// One per-card record of a button or field. The id word holds the card id in bits 0-30 (0 for
// data shared by all cards, and in pickled records); bit 31 marks a field text still held as
// the plain text of an old record.
//
// The record (kinds 9 and 11, written by save, the kind byte read by the owning control): the
// id word, then for a button one hilite byte (any non-zero byte reads as hilited, 1 is
// written); for a field with bit 31 a legacy C string with a one-byte count, in the file's
// character set; for a field without it the paragraph records, each a kind byte 12 or 26 and
// the paragraph's record, up to the first other byte, which is left to the caller.
class XoCardData : public XoDLList {
  public:
    XoCardData() = default;
    explicit XoCardData(uint32_t card_id) : m_id_word(card_id) {}
    // The id word and the hilite or plain text; paragraphs are the field's to copy.
    XoCardData(const XoCardData& source);
    XoCardData& operator=(const XoCardData&) = delete;
    ~XoCardData() override;

    uint32_t getId() const { return m_id_word & ~kPlainTextBit; }
    void setId(uint32_t id) { m_id_word = (m_id_word & kPlainTextBit) | (id & ~kPlainTextBit); }
    uint32_t getIdWord() const { return m_id_word; }
    bool getHilite() const { return m_hilite != 0; }
    void setHilite(bool hilite) { m_hilite = hilite ? 1 : 0; }
    // A field's text kept from an old record (null without one).
    XoStringRef getPlainText() const { return m_plain_text; }
    bool hasPlainText() const { return (m_id_word & kPlainTextBit) != 0; }

    // A field's paragraphs (the record owns the ring): a plain text is split into paragraphs
    // at its line ends on first use, and a record with neither gets one empty paragraph. Null
    // only when memory runs out.
    XoParagraph* getParagraphs();
    // The paragraphs held so far (none made).
    XoParagraph* peekParagraphs() const { return m_paragraphs; }
    // Takes over a paragraph ring (the old one deleted) and drops the plain text.
    void setParagraphs(XoParagraph* paragraphs);
    // Hands the ring over to the caller, leaving the record without paragraphs.
    XoParagraph* takeParagraphs();

    // Reads the record after its kind byte for an owner of the type (a button, 50, or a
    // field). Paragraph records belong to the field text; until it reads them, a record that
    // holds some is refused (2), never passed over.
    uint32_t load(XoObjectInputStream& stream, uint32_t owner_type, uint32_t version);
    // Writes the record of the kind. With a part id (a card pickled with its controls) only the
    // record of that card is written, with the id word 0; others write nothing and succeed.
    uint32_t save(XoObjectOutputStream& stream, uint8_t kind, uint32_t part, uint32_t version) const;

  private:
    static constexpr uint32_t kPlainTextBit = 0x80000000;

    uint32_t m_id_word = 0;
    uint8_t m_hilite = 0;
    XoStringRef m_plain_text = nullptr;
    XoParagraph* m_paragraphs = nullptr;
};
