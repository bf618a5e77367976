// The intermediate model of an imported card stack (format 1 or 2): what the block walker
// (card_stack_blocks.cpp) reads out of the data fork and the resource fork, and what the
// conversion (card_stack_build.cpp and card_stack_parts.cpp) turns into a new engine stack.
//
// Every byte view here is bounded: ByteView answers zero for any read outside its span, so
// offsets and lengths found in a damaged file can never reach memory the file does not hold.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

class XoStack;

namespace card_stack_import {

// A read-only window onto bytes; reads outside it give 0 (and strings stop at its end).
class ByteView {
  public:
    ByteView() = default;
    ByteView(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ByteView(std::span<const uint8_t> bytes) : m_data(bytes.data()), m_size(bytes.size()) {}

    size_t size() const { return m_size; }
    const uint8_t* data() const { return m_data; }
    bool holds(size_t offset, size_t length) const { return offset <= m_size && length <= m_size - offset; }
    uint8_t u8(size_t at) const { return at < m_size ? m_data[at] : 0; }
    uint16_t u16(size_t at) const { return uint16_t(u8(at) << 8 | u8(at + 1)); }
    int16_t s16(size_t at) const { return int16_t(u16(at)); }
    uint32_t u32(size_t at) const { return uint32_t(u16(at)) << 16 | u16(at + 2); }
    // The bytes from `at` up to the first zero byte (or the end); `r_next` is past the zero.
    std::string cString(size_t at, size_t* r_next = nullptr) const;
    // A sub-view clipped to this one.
    ByteView sub(size_t offset, size_t length) const;

  private:
    const uint8_t* m_data = nullptr;
    size_t m_size = 0;
};

// The import's limits: a damaged or hostile file fails or is cut short within these.
inline constexpr uint32_t kMaxBitmapSide = 4096;            // pixels, after rounding
inline constexpr uint64_t kMaxDecodedPixels = 256ull << 20; // over the whole import
inline constexpr uint64_t kMaxInputSize = 512ull << 20;     // bytes of one file

struct HCPart {
    uint16_t id = 0;
    uint8_t type = 0;  // 1 button, 2 field
    uint8_t flags = 0; // the flags byte
    int16_t top = 0, left = 0, bottom = 0, right = 0;
    uint8_t moreFlags = 0;
    uint8_t style = 0;
    uint16_t titleWidth = 0;
    uint16_t iconId = 0;
    uint8_t alignment = 0; // 0 left, 1 centre, 255 right
    uint16_t fontId = 0;
    uint16_t textSize = 0;
    uint16_t textStyle = 0;
    uint16_t lineHeight = 0;
    std::string name;   // native bytes, untranslated
    std::string script; // converted Mac text
};

struct HCContent {
    int16_t partId = 0;                              // negative: a card part; else a background part
    std::string text;                                // converted Mac text
    std::vector<std::pair<uint16_t, uint16_t>> runs; // (position, style id)
};

// A card or a background.
struct HCLayer {
    uint32_t id = 0;
    uint32_t bitmapId = 0;
    uint8_t flags = 0;
    uint32_t backgroundId = 0; // cards only
    std::vector<HCPart> parts;
    std::vector<HCContent> contents;
    std::string name;
    std::string script;
};

struct HCBitmap {
    uint32_t id = 0;
    std::vector<uint8_t> block; // the whole BMAP block
    bool shown = true;
    bool used = false; // taken by a background (or converted already)
};

// An icon or cursor resource.
struct HCResourceImage {
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> data;
};

struct HCSound {
    int16_t id = 0;
    std::string name;
    std::vector<uint8_t> samples; // signed 8-bit
    uint32_t rate = 0;
};

struct HCStyle {
    uint16_t fontId = 0;
    uint16_t textStyle = 0;
    uint16_t textSize = 0;
};

struct HCPageEntry {
    uint32_t cardId = 0;
    bool marked = false;
};

// The stack block's protection and history (not the card size or the script).
struct HCStackInfo {
    uint16_t userLevel = 0;
    uint16_t flags = 0; // bit 10 cantModify, 11 cantDelete, 13 private access, 14 cantAbort, 15 cantPeek
    uint32_t passwordHash = 0;
    uint32_t versions[4] = {}; // at creation, last compaction, last change since, last change
};

// The state of one import (`XoHCStack`).
class XoHCStack {
  public:
    explicit XoHCStack(std::string name) : m_name(std::move(name)) {}

    // Containers and blocks of the whole file; kXoIOStatusOk (0) or kXoIOStatusError (2).
    uint32_t parse(std::span<const uint8_t> file);
    // The new engine stack, or null when memory ran out.
    XoStack* build();

    // The parsed model, for the conversion and for tests.
    std::string m_name;
    uint16_t m_width = 512, m_height = 342;
    std::string m_script;
    uint32_t m_format = 1;
    uint16_t m_page_entry_size = 0;
    HCStackInfo m_info;
    std::vector<uint32_t> m_list_pages;                                 // page ids in LIST order
    std::vector<std::pair<uint32_t, std::vector<HCPageEntry>>> m_pages; // (page id, entries), file order
    std::map<uint16_t, std::string> m_fonts;
    std::map<uint16_t, HCStyle> m_styles;
    std::vector<HCLayer> m_backgrounds;
    std::vector<HCLayer> m_cards;
    std::vector<HCBitmap> m_bitmaps;
    std::vector<HCResourceImage> m_icons;
    std::vector<HCResourceImage> m_cursors;
    std::vector<HCSound> m_sounds;
    bool m_saw_tail = false;

    // The cards in stack order with their marks: the pages as the LIST names them (then any
    // page it does not name, in file order), else every card in file order.
    std::vector<std::pair<const HCLayer*, bool>> orderedCards() const;
    HCBitmap* findBitmap(uint32_t id);

  private:
    std::map<uint32_t, size_t> m_bitmap_index; // id -> position in m_bitmaps
    size_t m_bitmap_index_size = 0;
    uint32_t parseDataFork(ByteView fork, ByteView resources, bool binhex);
    bool parseBlock(ByteView block, uint32_t type, bool binhex, bool& r_fatal);
    void parseStackBlock(ByteView block);
    void parseListBlock(ByteView block);
    void parsePageBlock(ByteView block);
    void parseFontTable(ByteView block);
    void parseStyleTable(ByteView block);
    void parseLayer(ByteView block, bool card);
    void parseResources(ByteView fork);
};

// The running id maximum (`XoHCImportMaxId`) and the format of the import under way.
extern uint32_t XoHCImportMaxId;
void RaiseMaxId(uint32_t id);

// Scripts: CR to LF, four symbols to their two-character forms, Mac OS Roman to native.
std::string XoHCConvertMacText(const uint8_t* bytes, size_t length, bool symbols);
inline std::string XoHCConvertMacText(const std::string& text, bool symbols) {
    return XoHCConvertMacText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), symbols);
}

// The containers: the data fork and resource fork of a bare data fork, a MacBinary file or a
// BinHex 4.0 text; false when the file is none of them. `r_storage` holds decoded bytes the
// views point into; `r_name` the name the container gives (empty for a bare data fork).
bool XoHCOpenContainer(std::span<const uint8_t> file, std::vector<uint8_t>& r_storage, ByteView& r_data,
                       ByteView& r_resources, std::string& r_name, bool& r_binhex);
// The CRC-16 of the MacBinary header (CCITT polynomial 0x1021, start 0).
uint16_t XoHCMacBinaryCrc(const uint8_t* bytes, size_t length);

// A one-bit picture: rows of `width` / 8 bytes, 1 black.
struct HCBitRows {
    int32_t left = 0, top = 0; // the rectangle's origin (left rounded down to 32)
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bits;
    bool black(int32_t x, int32_t y) const {
        if (x < left || y < top || x >= left + int32_t(width) || y >= top + int32_t(height)) return false;
        uint32_t cx = uint32_t(x - left), cy = uint32_t(y - top);
        return (bits[size_t(cy) * (width / 8) + cx / 8] >> (7 - cx % 8)) & 1;
    }
};
// The pattern state kept from one bitmap to the next within an import.
struct HCDecodeState {
    uint8_t pattern[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
};
// Decodes BMAP data into rows of `r_rows` (whose rectangle and width are set): logs and stops at
// an error opcode or at the end of the image; the rows decoded so far stay.
void XoHCDecodeBitmap(ByteView data, HCBitRows& x_rows, HCDecodeState& x_state);
// Rounds a rectangle to the bitmap grid (left down, width up to 32); false when it is empty or
// larger than the limits allow.
bool XoHCBitmapRect(int16_t top, int16_t left, int16_t bottom, int16_t right, HCBitRows& r_rows);

// Logging: formats one line and appends it to the import log.
void XoHCImportReport(const char* format, ...) __attribute__((format(printf, 1, 2)));
void XoHCImportLogReset();
const std::string& XoHCImportLogText();

// The text style of a style word: 0xFFFF is plain (85).
uint16_t XoHCTextStyleToStyle(uint16_t style);
// An icon id of a button: kept when it is one of the stack's icons, else mapped by the table.
uint32_t XoHCMapIconId(uint32_t id, const XoHCStack& stack);

} // namespace card_stack_import
