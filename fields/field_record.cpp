// The field's stack-file record (kind 10): margins, first indent and tab stops after the object
// base record, the custom property sets, the per-card text records (kind 11) and the embedded
// scrollbars (kind 15); and its extended block (text direction, tab alignments, keyboard and
// return-key types under a presence mask).
#include "fields/field.h"

#include "controls/scrollbar.h"
#include "platform/windows/io_handle.h"
#include "stacks/card_layers.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <new>
#include <vector>

namespace {

// Writes a field to its stack-file record and reads it back, the two sides mirroring each other
// step by step. save puts down the kind byte and the base object record, then saveFieldRecord adds
// the field's own values, text records and scrollbars; load and loadTextAndScrollbars take them in
// that same order. saveExtended and loadExtended do the same for the optional values, each
// announced by a mask bit. While a card's text is shown its paragraphs hang on the field and not
// on the card's record, so code that walks or writes the records has to allow for that.
constexpr uint32_t kVersionShrunkRectangles = 2000;

enum : uint32_t {
    kExtendedTextDirection = 0x1,
    kExtendedTabAligns = 0x2,
    kExtendedKeyboardType = 0x4,
    kExtendedReturnKeyType = 0x8,
};

// Moves each edge outward by `by`, or inward when it is negative: by 2, x 10 and width 100 become
// x 8 and width 104, and by -2 turns them back. The sums are made in 32 bits and clamped before
// narrowing, so a width of 3 shrunk by 2 gives 0 and does not wrap to 65535.
XoRectangle Grown(const XoRectangle& rect, int32_t by) {
    return XoRectangle{int16_t(std::clamp(rect.x - by, -32768, 32767)),
                       int16_t(std::clamp(rect.y - by, -32768, 32767)),
                       uint16_t(std::clamp(int32_t(rect.width) + 2 * by, 0, 65535)),
                       uint16_t(std::clamp(int32_t(rect.height) + 2 * by, 0, 65535))};
}

} // namespace

// The result is the highest version that the control part or a paragraph of any card's text asks
// for, so one demanding paragraph on a card that is not shown raises it for the whole field.
uint32_t XoField::getMinimumStackFileVersion() const {
    uint32_t minimum = XoControl::getMinimumStackFileVersion();
    for (const XoCardData* record = m_card_data; record != nullptr;) {
        // The shown card's paragraphs are looked up in the field, since its record has handed them
        // over.
        const XoParagraph* ring =
            record == m_shown && m_paragraphs != nullptr ? m_paragraphs : record->peekParagraphs();
        if (ring != nullptr) {
            const XoParagraph* paragraph = ring;
            do {
                minimum = std::max(minimum, paragraph->getMinimumStackFileVersion());
                paragraph = paragraph->next();
            } while (paragraph != ring);
        }
        record = static_cast<const XoCardData*>(record->next());
        // The records form a ring, so the walk ends on coming back to the head; an empty list
        // never enters the loop.
        if (record == m_card_data) break;
    }
    return minimum;
}

uint32_t XoField::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordField, stream));
    // This has to be true whenever saveExtended has a value to write, as the base save is told
    // here whether an extended block is wanted. A text direction of -1 means none is set.
    bool extended = m_text_direction != -1 || m_tab_align_count != 0 || m_mobile_types != 0 || force_extended;
    // Old files hold the rectangle with the focus border around it: the reader shrinks it, so
    // the writer grows it back.
    XoRectangle rect = m_rect;
    if (version <= kVersionShrunkRectangles) m_rect = Grown(rect, kXoControlFocusBorderWidth);
    // The status is kept and tested only after m_rect is restored, otherwise a failed write would
    // leave the field with the grown rectangle.
    uint32_t base = XoObject::save(stream, part, extended, version);
    m_rect = rect;
    XO_IO_TRY(base);
    // The shown paragraphs are written with their record; the text is laid out again after.
    bool shown = m_paragraphs != nullptr && m_shown != nullptr;
    // The offsets are remembered because the new layout below starts from 0.
    int32_t h = m_hscroll, v = m_vscroll;
    if (shown) {
        detachParagraphs();
        m_shown->setParagraphs(m_paragraphs);
    }
    // The status is held back here too: the paragraphs must return from the record to the field
    // even when writing fails.
    uint32_t status = saveFieldRecord(stream, part, version);
    if (shown) {
        m_paragraphs = m_shown->takeParagraphs();
        m_saving = true;
        attachParagraphs();
        relayout(true);
        // hscroll and vscroll take a delta, so starting from 0 the remembered offset is itself the
        // delta, and it is clamped again to the text as now laid out.
        m_hscroll = m_vscroll = 0;
        hscroll(h, false);
        vscroll(v, false);
        setScrollbars(false);
        m_saving = false;
    }
    return status;
}

// Nothing in the record says which parts are present apart from the flags and the kind bytes, so a
// change of order or width here needs the same change in load.
uint32_t XoField::saveFieldRecord(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    XO_IO_TRY(XoIOWriteInt16(m_left_margin, stream));
    XO_IO_TRY(XoIOWriteInt16(m_right_margin, stream));
    XO_IO_TRY(XoIOWriteInt16(m_top_margin, stream));
    XO_IO_TRY(XoIOWriteInt16(m_bottom_margin, stream));
    XO_IO_TRY(XoIOWriteInt16(m_first_indent, stream));
    // The count is written only under the flag, which load tests after the base record has brought
    // the flags back.
    if (hasFlag(kXoFieldFlagTabStops)) {
        XO_IO_TRY(XoIOWriteUInt16(m_tab_count, stream));
        for (uint16_t i = 0; i < m_tab_count; ++i)
            XO_IO_TRY(XoIOWriteUInt16(m_tab_stops[i], stream));
    }
    XO_IO_TRY(savePropertySets(stream, version));
    for (XoCardData* record = m_card_data; record != nullptr;) {
        // A shared text travels in a pickle as it is (under 0).
        if (!hasFlag(kXoFieldFlagSharedText))
            XO_IO_TRY(record->save(stream, kXoCardRecordFieldData, part, version));
        else if (record->getId() == 0)
            XO_IO_TRY(record->save(stream, kXoCardRecordFieldData, 0, version));
        record = static_cast<XoCardData*>(record->next());
        if (record == m_card_data) break;
    }
    // The vertical bar goes first because the reader gives the first scrollbar record to the
    // vertical slot when the field has both flags.
    if (m_vscrollbar != nullptr) XO_IO_TRY(m_vscrollbar->save(stream, part, false, version));
    if (m_hscrollbar != nullptr) XO_IO_TRY(m_hscrollbar->save(stream, part, false, version));
    return kXoIOStatusOk;
}

// The tag carries the payload's length, so the sizes are added up before a byte is written, and
// each branch here must match its write below. A text direction with three tab alignments makes 1
// + 2 + 3 = 6 bytes.
uint32_t XoField::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    uint32_t mask = 0, length = 0;
    if (m_text_direction != -1) {
        mask |= kExtendedTextDirection;
        length += 1;
    }
    if (m_tab_align_count != 0) {
        mask |= kExtendedTabAligns;
        length += 2 + m_tab_align_count;
    }
    // Two types share m_mobile_types, the keyboard in the low four bits and the return key in the
    // next four: 0x25 is written as keyboard 5 and return key 2. Zero counts as not set and is
    // left out.
    if ((m_mobile_types & 0xF) != 0) {
        mask |= kExtendedKeyboardType;
        length += 1;
    }
    if ((m_mobile_types & 0xF0) != 0) {
        mask |= kExtendedReturnKeyType;
        length += 1;
    }
    XO_IO_TRY(stream.writeTag(mask, length));
    if ((mask & kExtendedTextDirection) != 0) XO_IO_TRY(XoIOWriteUInt8(uint8_t(m_text_direction), stream));
    if ((mask & kExtendedTabAligns) != 0) {
        XO_IO_TRY(XoIOWriteUInt16(m_tab_align_count, stream));
        for (uint16_t i = 0; i < m_tab_align_count; ++i)
            XO_IO_TRY(XoIOWriteUInt8(uint8_t(m_tab_aligns[i]), stream));
    }
    if ((mask & kExtendedKeyboardType) != 0) XO_IO_TRY(XoIOWriteUInt8(uint8_t(m_mobile_types & 0xF), stream));
    if ((mask & kExtendedReturnKeyType) != 0)
        XO_IO_TRY(XoIOWriteUInt8(uint8_t((m_mobile_types >> 4) & 0xF), stream));
    // The base class's extended values follow the field's own, and loadExtended passes them on in
    // the same way.
    return XoObject::saveExtended(stream, part, version);
}

// `length` covers this block and those of the base classes after it; 0 means that there is nothing
// to read, not even a tag.
uint32_t XoField::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    if (length == 0) return kXoIOStatusOk;
    uint32_t mask = 0, record_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(mask, record_length, header));
    // The mark stands just after the tag, where the bytes counted by record_length begin.
    stream.mark();
    if ((mask & kExtendedTextDirection) != 0) {
        uint8_t direction = 0;
        XO_IO_TRY(XoIOReadUInt8(direction, stream));
        m_text_direction = int8_t(direction);
    }
    if ((mask & kExtendedTabAligns) != 0) {
        uint16_t count = 0;
        XO_IO_TRY(XoIOReadUInt16(count, stream));
        // The count comes from the file, so it is checked before the vector is sized from it.
        XO_IO_TRY(stream.checkCount(count));
        std::vector<int32_t> aligns(count);
        for (uint16_t i = 0; i < count; ++i) {
            uint8_t align = 0;
            XO_IO_TRY(XoIOReadUInt8(align, stream));
            aligns[i] = align;
        }
        if (!setTabAligns(aligns.data(), count)) return kXoIOStatusError;
    }
    if ((mask & kExtendedKeyboardType) != 0) {
        uint8_t type = 0;
        XO_IO_TRY(XoIOReadUInt8(type, stream));
        // Only the keyboard's four bits are replaced, so the return-key type in the same word
        // survives.
        m_mobile_types = (m_mobile_types & ~0xFu) | (type & 0xFu);
    }
    if ((mask & kExtendedReturnKeyType) != 0) {
        uint8_t type = 0;
        XO_IO_TRY(XoIOReadUInt8(type, stream));
        m_mobile_types = (m_mobile_types & ~0xF0u) | ((type & 0xFu) << 4);
    }
    // Payload left unread, such as values under mask bits not known here, is passed over so that
    // the base class starts at its own block.
    XO_IO_TRY(stream.skipToRecordEnd(record_length));
    // The sum is made in 64 bits so that it cannot wrap, and testing it first keeps the
    // subtraction below from going under 0. With a length of 30, a header of 4 and a payload of 6,
    // the base class gets 20.
    uint64_t used = uint64_t(header) + record_length;
    if (used > length) return kXoIOStatusError;
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}

// The kind byte that save writes first is not read here, so the caller must have consumed it.
uint32_t XoField::load(XoObjectInputStream& stream, uint32_t version) {
    XO_IO_TRY(XoObject::load(stream, version));
    int16_t left = 0, right = 0, top = 0, bottom = 0;
    XO_IO_TRY(XoIOReadInt16(left, stream));
    XO_IO_TRY(XoIOReadInt16(right, stream));
    XO_IO_TRY(XoIOReadInt16(top, stream));
    XO_IO_TRY(XoIOReadInt16(bottom, stream));
    XO_IO_TRY(XoIOReadInt16(m_first_indent, stream));
    setMarginValues(left, right, top, bottom);
    if (hasFlag(kXoFieldFlagTabStops)) {
        uint16_t count = 0;
        XO_IO_TRY(XoIOReadUInt16(count, stream));
        XO_IO_TRY(stream.checkCount(uint64_t(count) * 2));
        std::vector<uint16_t> stops(count);
        for (uint16_t i = 0; i < count; ++i)
            XO_IO_TRY(XoIOReadUInt16(stops[i], stream));
        if (!setTabStops(stops.data(), count)) return kXoIOStatusError;
        // A record that announced stops but held none keeps the flag as read.
        setFlag(true, kXoFieldFlagTabStops);
    }
    // Undoes the growth that save applies for these versions, after the base load has filled in
    // m_rect.
    if (version <= kVersionShrunkRectangles) {
        m_rect = Grown(m_rect, -int32_t(kXoControlFocusBorderWidth));
        if (hasFlag(kXoFieldFlagListBehavior)) setFlag(true, kXoObjectFlagTraversalOn);
    }
    // A field with a vertical grid is forced not to wrap, whatever the file's flag said.
    if (hasFlag(kXoFieldFlagVGrid)) setFlag(true, kXoFieldFlagDontWrap);
    XO_IO_TRY(loadPropertySets(stream, version));
    return loadTextAndScrollbars(stream, version);
}

// Reads records for as long as they belong to the field. The first kind byte that does not is put
// back, so that the caller finds the next record whole.
uint32_t XoField::loadTextAndScrollbars(XoObjectInputStream& stream, uint32_t version) {
    while (true) {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        if (kind == kXoStackFileRecordFieldData) {
            auto* record = new (std::nothrow) XoCardData();
            if (record == nullptr) return kXoIOStatusError;
            if (uint32_t status = record->load(stream, kXoObjectTypeField, version);
                status != kXoIOStatusOk) {
                delete record;
                return status;
            }
            XoParagraph* ring = record->peekParagraphs();
            // Loading the record does not tell its paragraphs which field they are in, so the
            // owner is set on each before the record joins the list.
            for (XoParagraph* paragraph = ring; paragraph != nullptr;) {
                paragraph->setOwner(this);
                paragraph = paragraph->next();
                if (paragraph == ring) break;
            }
            record->appendTo(m_card_data);
            continue;
        }
        if (kind == kXoStackFileRecordScrollbar) {
            // The flags and the free slots decide which bar this is. A scrollbar record that fits
            // neither slot ends the loop like a foreign one.
            bool vertical = hasFlag(kXoFieldFlagVScrollbar) && m_vscrollbar == nullptr;
            bool horizontal = !vertical && hasFlag(kXoFieldFlagHScrollbar) && m_hscrollbar == nullptr;
            if (vertical || horizontal) {
                auto* bar = new (std::nothrow) XoScrollbar();
                if (bar == nullptr) return kXoIOStatusError;
                bar->setParent(this);
                if (uint32_t status = bar->load(stream, version); status != kXoIOStatusOk) {
                    delete bar;
                    return status;
                }
                adoptScrollbar(bar, vertical);
                // The thickness comes from the vertical bar's width when there is one, and
                // otherwise from the horizontal bar's height.
                m_scrollbar_width =
                    m_vscrollbar != nullptr ? m_vscrollbar->getRect().width : m_hscrollbar->getRect().height;
                continue;
            }
        }
        return stream.unreadByte();
    }
}
