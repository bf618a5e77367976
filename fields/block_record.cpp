// The run record of stack files (kinds 13 and 27).
#include "fields/block.h"

#include "fields/paragraph.h"
#include "fields/styled_records_internal.h"
#include "foundation/values/name.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/stack_file_io.h"

#include <initializer_list>
#include <new>
#include <utility>

namespace {

// Records up to this version carry the font inline.
constexpr uint32_t kInlineFontVersion = 1300;

} // namespace

// Tells whether the record holds UTF-16 text units. From version 7000 on the answer is yes without
// looking at the paragraph; below that, a run with no paragraph also counts as Unicode, and only a
// paragraph whose text is native gives no. storedFlags puts the answer in the flag word, and save
// scales the range by it.
bool XoBlock::storesUnicode(uint32_t version) const {
    return version >= 7000 || m_paragraph == nullptr || !m_paragraph->isTextNative();
}

// Builds the flag word of the record from m_flags without changing the run. addFontToTable and
// save both start from it, so a field is announced, measured and written under the same bits.
// Metadata is dropped below version 5500, and save then also picks the record kind without an
// attribute block.
uint32_t XoBlock::storedFlags(uint32_t version) const {
    bool with_attributes = version >= 5500 && (m_flags & kXoBlockHasMetadata) != 0;
    // The visited and flagged marks stay in memory. The legacy bits go because they tell load to
    // skip a string that save does not write, and the font bit is worked out again below.
    uint32_t flags =
        m_flags & ~(kXoBlockVisited | kXoBlockFlagged | kXoBlockHasFont | kXoBlockLegacyTextColorName |
                    kXoBlockLegacyBackgroundColorName | kXoBlockLegacyHasTab);
    if (!with_attributes) flags &= ~kXoBlockHasMetadata;
    if (storesUnicode(version))
        flags |= kXoBlockUnicode;
    else
        flags &= ~kXoBlockUnicode;
    // In the record a font bit means inherited, the reverse of its sense in memory. A run with
    // only its own size (name 0, size 1, style 0) is stored as name 1, size 0, style 1, and load
    // flips the bits back. A Unicode run needs a font entry even with no font of its own, so it
    // gets the font bit with the three others set.
    if ((flags & (kXoBlockFontBits | kXoBlockUnicode)) != 0)
        flags = (flags | kXoBlockHasFont) ^ kXoBlockFontBits;
    return flags;
}

// Enters the font under the same name, style, size and Unicode mark that save later looks up. It
// has to run before save and with the same version, since the version decides the Unicode mark.
void XoBlock::addFontToTable(uint32_t version) const {
    uint32_t flags = storedFlags(version);
    if ((flags & kXoBlockHasFont) == 0) return;
    XoBlockFont font = getEffectiveFont(nullptr);
    XoLogicalFontTableFindOrAdd(font.name, font.style, font.size, (flags & kXoBlockUnicode) != 0, true);
}

// Writes the kind byte, the block length when there are attributes, the flag word, the fields
// announced by it, and last the range. load reads the fields in this order, so the two must change
// together.
uint32_t XoBlock::save(XoObjectOutputStream& stream, uint32_t version) const {
    uint32_t flags = storedFlags(version);
    bool with_attributes = (flags & kXoBlockHasMetadata) != 0;
    bool utf8 = version >= 7000;
    // The range in the record's units (bytes of UTF-16 text when Unicode), never cut to fit.
    uint64_t scale = (flags & kXoBlockUnicode) != 0 ? 2 : 1;
    // Widened to 64 bits before scaling, so neither doubling nor a negative value can slip under
    // the limit. A Unicode run of 40000 units becomes 80000 and is refused below version 8100. The
    // test stands before the first write, so a refused run puts nothing in the stream.
    uint64_t index = uint64_t(m_index) * scale;
    uint64_t size = uint64_t(m_size) * scale;
    uint64_t limit = version >= 8100 ? 0xFFFFFFFFu : 0xFFFFu;
    if (index > limit || size > limit) return XoStyledFail(kXoStyledErrorTooLongForVersion, false);

    XO_IO_TRY(XoIOWriteUInt8(with_attributes ? kXoBlockRecordWithAttributes : kXoBlockRecord, stream));
    const XoBlockAttributes* a = m_attributes;
    if (with_attributes) {
        // Counts the bytes from the flag word up to the range, which lies outside the block. The
        // flag word takes 4, the font index 2, a colour 6 (three 16-bit components) and the shift
        // 2. A run with font, text colour and shift gives 14 before its strings. A field added to
        // the writes below must be added here too.
        uint32_t length = 4;
        if ((flags & kXoBlockHasFont) != 0) length += 2;
        if ((flags & kXoBlockHasTextColor) != 0) length += 6;
        if ((flags & kXoBlockHasBackgroundColor) != 0) length += 6;
        if ((flags & kXoBlockHasShift) != 0) length += 2;
        for (auto [bit, string] :
             {std::pair{kXoBlockHasLink, a->linkText}, std::pair{kXoBlockHasImage, a->imageSource},
              std::pair{kXoBlockHasMetadata, a->metadata}}) {
            if ((flags & bit) == 0) continue;
            uint32_t stored = 0;
            // Measured in the same encoding as the write further down; a difference would put the
            // end of the block in the wrong place for load.
            if (!XoStyledMeasureString(string, utf8, stored)) return kXoIOStatusError;
            length += stored;
        }
        XO_IO_TRY(XoIOWriteCompactUInt32(length, stream));
    }
    XO_IO_TRY(XoIOWriteUInt32(flags, stream));
    if ((flags & kXoBlockHasFont) != 0) {
        XoBlockFont font = getEffectiveFont(nullptr);
        XO_IO_TRY(XoIOWriteUInt16(
            XoLogicalFontTableLookup(font.name, font.style, font.size, (flags & kXoBlockUnicode) != 0),
            stream));
    }
    if ((flags & kXoBlockHasTextColor) != 0) XO_IO_TRY(XoIOWriteColor(*a->textColor, stream));
    if ((flags & kXoBlockHasBackgroundColor) != 0) XO_IO_TRY(XoIOWriteColor(*a->backgroundColor, stream));
    if ((flags & kXoBlockHasShift) != 0) XO_IO_TRY(XoIOWriteInt16(a->textShift, stream));
    if ((flags & kXoBlockHasLink) != 0) XO_IO_TRY(XoStyledWriteString(a->linkText, stream, utf8));
    if ((flags & kXoBlockHasImage) != 0) XO_IO_TRY(XoStyledWriteString(a->imageSource, stream, utf8));
    if ((flags & kXoBlockHasMetadata) != 0) XO_IO_TRY(XoStyledWriteString(a->metadata, stream, utf8));
    if (version >= 8100) {
        XO_IO_TRY(XoIOWriteUInt32(uint32_t(index), stream));
        return XoIOWriteUInt32(uint32_t(size), stream);
    }
    XO_IO_TRY(XoIOWriteUInt16(uint16_t(index), stream));
    return XoIOWriteUInt16(uint16_t(size), stream);
}

// Reads what follows the kind byte, which the caller has already consumed and passes on as
// has_attributes. A failing read returns at once and leaves the fields read so far in the run.
uint32_t XoBlock::load(XoObjectInputStream& stream, uint32_t version, bool has_attributes) {
    // Whatever the run held is replaced.
    clearAttributes();
    uint64_t end = 0;
    if (has_attributes) {
        uint32_t length = 0;
        XO_IO_TRY(XoStyledReadStatus(XoIOReadCompactUInt32(length, stream)));
        XO_IO_TRY(XoStyledBeginBlock(stream, length, end));
    }
    // Every read of the attribute block is bounded by its end.
    auto read = [&](uint32_t status) {
        status = XoStyledReadStatus(status);
        // The position is compared with the end only after a read that succeeded, so a stream
        // error is reported as itself and not as an overrun.
        if (status == kXoIOStatusOk && has_attributes) status = XoStyledCheckBlock(stream, end);
        return status;
    };
    uint32_t flags = 0;
    XO_IO_TRY(read(XoIOReadUInt32(flags, stream)));
    // Only the record kind with a block carries metadata. Clearing the bit keeps the string loop
    // from taking the range bytes for a string.
    if (!has_attributes) flags &= ~kXoBlockHasMetadata;
    flags &= ~(kXoBlockFlagged | kXoBlockVisited);
    // The fields are read straight into the attribute record, so it must exist first. If none of
    // them turns up, freeAttributesIfEmpty at the end drops it again.
    if (!ensureAttributes()) return kXoIOStatusError;
    // The attribute bits are kept in the in-memory sense as the fields arrive, so that a
    // failure part way leaves a run whose bits and record agree.
    m_flags = flags & ~(kXoBlockAttributeBits | kXoBlockHasFont | kXoBlockLegacyTextColorName |
                        kXoBlockLegacyBackgroundColorName | kXoBlockLegacyHasTab);
    XoBlockAttributes* a = m_attributes;
    if ((flags & kXoBlockHasFont) != 0) {
        if (version <= kInlineFontVersion) {
            XoNameRef name = nullptr;
            XO_IO_TRY(read(XoIOReadLegacyNameRef(name, stream)));
            a->fontName = name;
            XO_IO_TRY(read(XoIOReadUInt16(a->textSize, stream)));
            XO_IO_TRY(read(XoIOReadUInt16(a->textStyle, stream)));
            // All three stored as the run's own.
            flags &= ~kXoBlockFontBits;
        } else {
            uint16_t index = 0;
            XO_IO_TRY(read(XoIOReadUInt16(index, stream)));
            XoLogicalFont entry = XoLogicalFontTableGetEntry(index);
            // A clear bit here marks a value of the run's own, so only those are copied from the
            // table entry. The name is retained because the run keeps a reference of its own.
            if ((flags & kXoBlockHasFontName) == 0) a->fontName = XoValueRetainAs(entry.name);
            if ((flags & kXoBlockHasTextSize) == 0) a->textSize = entry.size;
            if ((flags & kXoBlockHasTextStyle) == 0) a->textStyle = entry.style;
        }
        // Turns the stored sense back into the one used in memory: name 1, size 0, style 1 leaves
        // just the size bit. After an inline font the three bits were cleared, so all of them come
        // out set.
        m_flags |= (flags & kXoBlockFontBits) ^ kXoBlockFontBits;
        if ((m_flags & kXoBlockHasFontName) == 0) {
            XoValueRelease(a->fontName);
            a->fontName = nullptr;
        }
    }
    bool utf8 = version >= 7000;
    if ((flags & kXoBlockHasTextColor) != 0) {
        a->textColor = new (std::nothrow) XoColor{};
        if (a->textColor == nullptr) return kXoIOStatusError;
        // The bit is set as soon as the colour object exists and before it is filled, so a failed
        // read leaves the two in agreement.
        m_flags |= kXoBlockHasTextColor;
        XO_IO_TRY(read(XoIOReadColor(*a->textColor, stream)));
        if ((flags & kXoBlockLegacyTextColorName) != 0) XO_IO_TRY(read(XoIOSkipLegacyString(stream)));
    }
    if ((flags & kXoBlockHasBackgroundColor) != 0) {
        a->backgroundColor = new (std::nothrow) XoColor{};
        if (a->backgroundColor == nullptr) return kXoIOStatusError;
        m_flags |= kXoBlockHasBackgroundColor;
        XO_IO_TRY(read(XoIOReadColor(*a->backgroundColor, stream)));
        // Before version 2000 a name string follows the background colour whatever the bits say;
        // later it is there only when the legacy bit is set.
        if (version < 2000 || (flags & kXoBlockLegacyBackgroundColorName) != 0)
            XO_IO_TRY(read(XoIOSkipLegacyString(stream)));
    }
    if ((flags & kXoBlockHasShift) != 0) {
        m_flags |= kXoBlockHasShift;
        XO_IO_TRY(read(XoIOReadInt16(a->textShift, stream)));
    }
    for (auto [bit, member] : {std::pair{kXoBlockHasLink, &XoBlockAttributes::linkText},
                               std::pair{kXoBlockHasImage, &XoBlockAttributes::imageSource},
                               std::pair{kXoBlockHasMetadata, &XoBlockAttributes::metadata}}) {
        if ((flags & bit) == 0) continue;
        XoStringRef string = nullptr;
        uint32_t status = XoStyledReadInternedString(string, stream, utf8);
        if (status == kXoIOStatusOk) {
            // The run takes the string before the bounds check below, so a string that overruns
            // the block is still owned by the run when load returns.
            a->*member = string;
            m_flags |= bit;
        }
        XO_IO_TRY(read(status));
    }
    if (has_attributes) XO_IO_TRY(XoStyledEndBlock(stream, end));
    if (version >= 8100) {
        uint32_t index = 0, size = 0;
        XO_IO_TRY(XoStyledReadStatus(XoIOReadUInt32(index, stream)));
        XO_IO_TRY(XoStyledReadStatus(XoIOReadUInt32(size, stream)));
        // Values above 0x7FFFFFFE are refused, which keeps both casts to int32_t from turning
        // negative. The numbers are taken as stored, without halving the byte counts of a Unicode
        // run.
        if (index > 0x7FFFFFFEu || size > 0x7FFFFFFEu)
            return XoStyledFail(kXoStyledErrorRunOutsideText, true);
        m_index = int32_t(index);
        m_size = int32_t(size);
    } else {
        uint16_t index = 0, size = 0;
        XO_IO_TRY(XoStyledReadStatus(XoIOReadUInt16(index, stream)));
        XO_IO_TRY(XoStyledReadStatus(XoIOReadUInt16(size, stream)));
        m_index = index;
        m_size = size;
    }
    // The width is not part of the record, so whatever was held for the old content is reset.
    m_width = 0;
    freeAttributesIfEmpty();
    return kXoIOStatusOk;
}
