// The styled-text carrier: a plain object (the object base only, type code 0) that makes a
// paragraph list picklable, so that styled text travels as a pickled object (the private
// clipboard format, drags, undo records). A writer makes one around a paragraph list, pickles it
// and destroys it; a reader gets one back from the unpickler and takes its paragraphs over.
//
// Its record: the kind byte 25, then each paragraph's record (kind 12 or 26, with its runs) in
// list order; a reader stops at the first other kind byte and leaves it in the stream.
#pragma once

#include "fields/paragraph.h"
#include "objects/object.h"

#include <cstdint>

class XoStyledText : public XoObject {
  public:
    XoStyledText() = default;
    XoStyledText(const XoStyledText&) = delete;
    XoStyledText& operator=(const XoStyledText&) = delete;
    // Deletes every paragraph still held.
    ~XoStyledText() override;

    // Takes the list over (deleting any held before).
    void setParagraphs(XoParagraph* paragraphs);
    // The list, still held.
    XoParagraph* getParagraphs() const { return m_paragraphs; }
    // Hands the list over with every paragraph owned by `owner`, leaving the carrier empty; null
    // when it holds none.
    XoParagraph* takeParagraphs(XoParagraphOwner* owner);

    bool visitSelf(XoObjectVisitor* visitor) override;
    bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override;
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) override;
    // After the kind byte 25: the paragraph records that follow, owned by the field the parent
    // handle names (none when it names no field).
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    uint32_t getMinimumStackFileVersion() const override;

  private:
    XoParagraph* m_paragraphs = nullptr;
};
