// The paragraph record of stack files (kinds 12 and 26) with its runs' records.
#include "fields/paragraph.h"

#include "fields/styled_records_internal.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

namespace {

// The legacy text field counts its bytes and a trailing zero in 16 bits.
constexpr uint32_t kLegacyTextLimit = 65534;

// Null counts as fitting. A string that yields no native characters does not fit, whatever its
// length. The limit leaves room for the trailing zero: 65534 + 1 = 65535, the largest 16-bit
// count.
bool FitsLegacy(XoStringRef string) {
    if (string == nullptr) return true;
    uint32_t length = 0;
    if (XoStringGetNativeCharPtrAndLength(string, length) == nullptr) return false;
    return length <= kLegacyTextLimit;
}

} // namespace

uint32_t XoParagraph::getMinimumStackFileVersion() const {
    uint32_t version = 2400;
    // Held in 64 bits so that doubling cannot wrap. 40000 units of non-native text take 80000
    // bytes, over the limit, and ask for 7000; the same length in native text takes 40000 and
    // stays at 2400.
    uint64_t units = XoStringGetLength(m_text);
    uint64_t bytes = isTextNative() ? units : units * 2;
    if (bytes > kLegacyTextLimit) version = 7000;
    if (m_attributes != nullptr && (m_attributes->flags & kXoParagraphHasMetadata) != 0 &&
        !FitsLegacy(m_attributes->metadata))
        version = 7000;
    // The runs form a ring, so the walk ends on coming back to the first one. The paragraph needs
    // the highest version that any of its runs needs.
    if (m_blocks != nullptr) {
        const XoBlock* block = m_blocks;
        do {
            version = std::max(version, block->getMinimumStackFileVersion());
            block = block->next();
        } while (block != m_blocks);
    }
    return version;
}

void XoParagraph::addFontsToTable(uint32_t version) {
    // The loop below reads the first run before it tests anything, so a paragraph without runs has
    // to leave here.
    if (m_blocks == nullptr) return;
    XoBlock* block = m_blocks;
    do {
        block->addFontToTable(version);
        block = block->next();
    } while (block != m_blocks);
}

uint32_t XoParagraph::save(XoObjectOutputStream& stream, uint32_t version) {
    // Merging comes first because it can change the runs, and both the version check and the
    // records written below must see the final ones.
    mergeBlocks();
    // Text, runs or strings too long for the version's forms are refused before anything is
    // written: they are never cut.
    if (getMinimumStackFileVersion() > version) return XoStyledFail(kXoStyledErrorTooLongForVersion, false);
    // Decides both the kind byte and whether an attribute block follows the text. The two must
    // agree, since the kind byte is what tells a reader to expect the block.
    bool with_attributes = version >= 5500 && m_attributes != nullptr;
    std::vector<uint8_t> legacy;
    // The old form's text bytes are prepared in full before the kind byte goes out, so a failure
    // here leaves the stream untouched.
    if (version < 7000) {
        uint32_t length = XoStringGetLength(m_text);
        if (isTextNative()) {
            if (length > kLegacyTextLimit) return XoStyledFail(kXoStyledErrorTooLongForVersion, false);
            legacy.resize(length);
            XoStringGetNativeChars(m_text, XoRangeMake(0, length), reinterpret_cast<char*>(legacy.data()));
        } else {
            if (uint64_t(length) * 2 > kLegacyTextLimit)
                return XoStyledFail(kXoStyledErrorTooLongForVersion, false);
            legacy.resize(size_t(length) * 2);
            for (uint32_t i = 0; i < length; ++i) {
                XoUnichar unit = XoStringGetCharAtIndex(m_text, i);
                // High byte first, the order loadLegacy puts together again: unit 0x20AC is stored
                // as 20 AC.
                legacy[2 * i] = uint8_t(unit >> 8);
                legacy[2 * i + 1] = uint8_t(unit);
            }
        }
    }
    XO_IO_TRY(
        XoIOWriteUInt8(with_attributes ? kXoParagraphRecordWithAttributes : kXoParagraphRecord, stream));
    if (version >= 7000) {
        XO_IO_TRY(XoIOWriteStringRef(m_text, stream, true));
    } else if (legacy.empty()) {
        // Empty text is a bare zero count with no terminator after it.
        XO_IO_TRY(XoIOWriteUInt16(0, stream));
    } else {
        // The count includes the trailing zero: "abc" is written as 4, the three bytes, then 0.
        XO_IO_TRY(XoIOWriteUInt16(uint16_t(legacy.size() + 1), stream));
        XO_IO_TRY(stream.write(legacy.data(), legacy.size()));
        XO_IO_TRY(XoIOWriteUInt8(0, stream));
    }
    if (with_attributes) XO_IO_TRY(saveAttributes(stream, version));
    if (m_blocks == nullptr) return kXoIOStatusOk;
    const XoBlock* block = m_blocks;
    // No run count is stored. ReadNextRun finds the end of the runs by meeting a byte that is not
    // a run kind, or the end of the stream.
    do {
        XO_IO_TRY(block->save(stream, version));
        block = block->next();
    } while (block != m_blocks);
    return kXoIOStatusOk;
}

uint32_t XoParagraph::load(XoObjectInputStream& stream, uint32_t version, bool has_attributes) {
    // The new empty text is made before the old content is dropped, so running out of memory here
    // leaves the paragraph as it was. A failure later on leaves it partly loaded.
    XoStringRef empty = nullptr;
    if (!XoStringCreateMutable(0, empty)) return kXoIOStatusError;
    deleteBlocks();
    delete m_attributes;
    m_attributes = nullptr;
    XoValueRelease(m_text);
    m_text = empty;
    linesChanged();
    return version >= 7000 ? loadCurrent(stream, version, has_attributes)
                           : loadLegacy(stream, version, has_attributes);
}

namespace {

// The next run record of the paragraph, read; null (and success) when the runs end: at the stream's
// end, or at another kind byte, which is given back.
uint32_t ReadNextRun(XoObjectInputStream& stream, uint32_t version, XoParagraph* paragraph,
                     std::unique_ptr<XoBlock>& r_block) {
    r_block.reset();
    uint8_t kind = 0;
    uint32_t status = XoIOReadUInt8(kind, stream);
    if (status == kXoIOStatusEnd) return kXoIOStatusOk;
    XO_IO_TRY(status);
    // The byte belongs to whatever record follows the paragraph, so it goes back for the caller to
    // read.
    if (kind != kXoBlockRecord && kind != kXoBlockRecordWithAttributes) return stream.unreadByte();
    std::unique_ptr<XoBlock> block(new (std::nothrow) XoBlock);
    if (block == nullptr) return kXoIOStatusError;
    // The run gets its paragraph before its record is read. Until the end of this function the
    // local pointer owns it, so a failed load frees it.
    block->setParagraph(paragraph);
    XO_IO_TRY(block->load(stream, version, kind == kXoBlockRecordWithAttributes));
    r_block = std::move(block);
    return kXoIOStatusOk;
}

} // namespace

uint32_t XoParagraph::loadCurrent(XoObjectInputStream& stream, uint32_t version, bool has_attributes) {
    XoStringRef text = nullptr;
    XO_IO_TRY(XoStyledReadStatus(XoIOReadStringRef(text, stream, true)));
    XoStringRef mutable_text = nullptr;
    // The text that was read is turned into a mutable copy, and the current text is released only
    // once that copy exists.
    if (!XoStringMutableCopyAndRelease(text, mutable_text)) return kXoIOStatusError;
    XoValueRelease(m_text);
    m_text = mutable_text;
    if (has_attributes) XO_IO_TRY(loadAttributes(stream, version));
    int32_t length = int32_t(XoStringGetLength(m_text));
    int32_t covered = 0;
    while (true) {
        std::unique_ptr<XoBlock> block;
        XO_IO_TRY(ReadNextRun(stream, version, this, block));
        if (block == nullptr) break;
        // Stored ranges count bytes of UTF-16 text. The runs must tile the text.
        int32_t index = block->getIndex() / 2;
        int32_t size = block->getSize() / 2;
        // Each run must start where the last one ended. With 11 units of text, a first run stored
        // as bytes 0 and 10 becomes units 0 to 5, and the next must start at unit 5. Comparing
        // with what is left of the text avoids adding two stored numbers.
        if (index != covered || size > length - index)
            return XoStyledFail(kXoStyledErrorRunOutsideText, true);
        block->setRange(index, size);
        covered = index + size;
        // The ring takes the run over from the local pointer, after its range has been checked and
        // set.
        block.release()->appendTo(m_blocks);
    }
    // A paragraph with no runs at all is accepted, but once there are runs the last must reach the
    // end of the text.
    if (m_blocks != nullptr && covered != length) return XoStyledFail(kXoStyledErrorRunOutsideText, true);
    return kXoIOStatusOk;
}

uint32_t XoParagraph::loadLegacy(XoObjectInputStream& stream, uint32_t version, bool has_attributes) {
    XoStringRef buffer_string = nullptr;
    XO_IO_TRY(XoStyledReadStatus(XoIOReadLegacyString(buffer_string, stream, 2, true, false)));
    XoAutoRef<XoString> buffer(buffer_string);
    uint32_t buffer_length = XoStringGetLength(buffer.get());
    // The text is kept as raw bytes for now, because each run decides by its own flag whether its
    // bytes are native or UTF-16.
    std::vector<uint8_t> bytes(buffer_length);
    if (buffer_length > 0)
        XoStringGetNativeChars(buffer.get(), XoRangeMake(0, buffer_length),
                               reinterpret_cast<char*>(bytes.data()));
    if (has_attributes) XO_IO_TRY(loadAttributes(stream, version));
    bool any = false;
    while (true) {
        std::unique_ptr<XoBlock> block;
        XO_IO_TRY(ReadNextRun(stream, version, this, block));
        if (block == nullptr) break;
        uint32_t start = uint32_t(block->getIndex());
        uint32_t count = uint32_t(block->getSize());
        if (start > buffer_length) return XoStyledFail(kXoStyledErrorRunOutsideText, true);
        // A run that reaches past the buffer is shortened, not refused as in loadCurrent: with 10
        // bytes, a run at 8 of 6 bytes keeps 2.
        if (start + count > buffer_length && count != 0) count = buffer_length - start;
        // Stored ranges count bytes of the buffer, while the new ones count units of m_text, so
        // each range is taken from how far the text grew. A native run of 4 bytes followed by a
        // Unicode run of 6 bytes gives the ranges (0, 4) and (4, 3).
        uint32_t before = XoStringGetLength(m_text);
        bool appended = true;
        if ((block->getFlags() & kXoBlockUnicode) != 0) {
            // An odd count gets one extra unit holding the last byte alone: 5 bytes make 3 units.
            std::vector<XoUnichar> units(count / 2 + (count & 1));
            for (uint32_t i = 0; i < count / 2; ++i)
                units[i] = XoUnichar(bytes[start + 2 * i] << 8 | bytes[start + 2 * i + 1]);
            if ((count & 1) != 0) units.back() = bytes[start + count - 1];
            appended = units.empty() || XoStringAppendChars(m_text, units.data(), uint32_t(units.size()));
        } else if (count > 0) {
            std::vector<char> chars(bytes.begin() + start, bytes.begin() + start + count);
            if (Xotranslatemac) XoTranslateMacToNative(chars.data(), count);
            appended = XoStringAppendNativeChars(m_text, chars.data(), count);
        }
        if (!appended) return kXoIOStatusError;
        block->setRange(int32_t(before), int32_t(XoStringGetLength(m_text) - before));
        block.release()->appendTo(m_blocks);
        any = true;
    }
    // With no run to say otherwise, the whole buffer is taken as native text. When there are runs,
    // only bytes they cover reach the text.
    if (!any && buffer_length > 0) {
        std::vector<char> chars(bytes.begin(), bytes.end());
        if (Xotranslatemac) XoTranslateMacToNative(chars.data(), buffer_length);
        if (!XoStringAppendNativeChars(m_text, chars.data(), buffer_length)) return kXoIOStatusError;
    }
    return kXoIOStatusOk;
}
