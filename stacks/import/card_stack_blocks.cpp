// The block walker: the data fork's blocks (stack, list and pages, cards, backgrounds, bitmaps,
// style and font tables; the master, print and free blocks passed over) read into the model,
// then the resource fork at the tail block. Every offset a block gives is checked against the
// bytes the block holds.
#include "platform/windows/io_handle.h"
#include "stacks/import/card_stack_model_internal.h"

#include <algorithm>

namespace card_stack_import {

// Turns a card stack file into the lists of an XoHCStack. parse opens the container, parseDataFork
// steps from block to block by their sizes, and parseBlock hands each one to the reader for its
// type. Order matters: the stack block sets m_format, which picks the offsets in list, card and
// background blocks, and the list block gives the entry size that pages need. Once the blocks are
// read, orderedCards joins pages and cards into the stack's order and findBitmap looks up pictures
// by id. This variable keeps the highest layer or bitmap id met, and the code here only ever
// raises it.
uint32_t XoHCImportMaxId = 0;

void RaiseMaxId(uint32_t id) {
    XoHCImportMaxId = std::max(XoHCImportMaxId, id);
}

namespace {

// Packs four letters with the first in the highest byte, as the type word is read from a block:
// "STAK" gives 5354414B hex. Being constexpr, it can serve as a case label. The casts through
// uint8_t keep a negative char from spreading its sign bits.
constexpr uint32_t Tag(const char (&t)[5]) {
    return uint32_t(uint8_t(t[0])) << 24 | uint32_t(uint8_t(t[1])) << 16 | uint32_t(uint8_t(t[2])) << 8 |
           uint8_t(t[3]);
}

// The part records from `at`, `count` of them, each as long as its size word says.
void ParseParts(ByteView block, size_t at, uint32_t count, bool card, std::vector<HCPart>& r_parts) {
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t size = block.u16(at);
        // The fixed fields take 30 bytes. After a bad size the next part cannot be found, so the
        // reading ends, and the parts read before it are kept.
        if (size < 30 || !block.holds(at, size)) {
            XoHCImportReport("Error: part %u of %u runs outside its block", unsigned(i + 1), unsigned(count));
            return;
        }
        ByteView part = block.sub(at, size);
        // Moves on before the type is tested, so an unknown type loses only its own part.
        at += size;
        uint8_t type = part.u8(4);
        if (type != 1 && type != 2) {
            XoHCImportReport(card ? "Error: Unknown object type %x" : "Error: bad object type %x",
                             unsigned(type));
            continue;
        }
        HCPart p;
        p.id = part.u16(2);
        p.type = type;
        p.flags = part.u8(5);
        p.top = part.s16(6);
        p.left = part.s16(8);
        p.bottom = part.s16(10);
        p.right = part.s16(12);
        p.moreFlags = part.u8(14);
        p.style = part.u8(15);
        p.titleWidth = part.u16(16);
        p.iconId = part.u16(18);
        p.alignment = part.u8(21);
        p.fontId = part.u16(22);
        p.textSize = part.u16(24);
        p.textStyle = part.u16(26);
        p.lineHeight = part.u16(28);
        // The name has no stored length; where it ends decides where the script begins.
        size_t next = 30;
        p.name = part.cString(30, &next);
        // Files the old program wrote put one more zero byte between the name and the script.
        if (next < part.size() && part.u8(next) == 0) ++next;
        std::string script = part.cString(next);
        p.script = XoHCConvertMacText(script, true);
        r_parts.push_back(std::move(p));
    }
}

// The part contents from `at`; answers where the name and script begin.
size_t ParseContents(ByteView block, size_t at, uint32_t count, uint32_t format,
                     std::vector<HCContent>& r_contents) {
    for (uint32_t i = 0; i < count; ++i) {
        // The least an entry can take: an id and the text's closing zero in format 1; an id, a
        // length and the first content byte in format 2.
        if (!block.holds(at, format == 1 ? 3 : 5)) {
            XoHCImportReport("Error: part content %u of %u runs outside its block", unsigned(i + 1),
                             unsigned(count));
            // The caller then looks for the name and script at the block's end, not in the middle
            // of a broken entry.
            return block.size();
        }
        HCContent content;
        content.partId = block.s16(at);
        if (format == 1) {
            size_t next = at + 2;
            std::string text = block.cString(at + 2, &next);
            content.text = XoHCConvertMacText(text, false);
            // Two bytes of id and one closing zero besides the text. Format 1 entries are not
            // padded.
            at += text.size() + 3;
        } else {
            uint16_t n = block.u16(at + 2);
            if (!block.holds(at + 4, n)) {
                XoHCImportReport("Error: part content %u of %u runs outside its block", unsigned(i + 1),
                                 unsigned(count));
                return block.size();
            }
            size_t text_at = at + 5;
            // The length n includes the marker byte in front of the text, hence one less. The test
            // keeps an n of 0 from wrapping around.
            size_t text_length = n > 0 ? n - 1u : 0u;
            // A set top bit means that style runs come before the text. The other 15 bits give
            // their length, counting these two bytes.
            if (block.u8(at + 4) & 0x80) {
                uint16_t t = block.u16(at + 4) & 0x7FFF;
                if (t < 2 || t > n) {
                    XoHCImportReport("Error: style runs of part content %u are longer than the content",
                                     unsigned(i + 1));
                    // Brought back to at most n, so that n - t below cannot wrap and the entry
                    // still gives some text.
                    t = uint16_t(std::min<uint32_t>(std::max<uint32_t>(t, 2), n));
                }
                // Each run is two words. With n = 20 and t = 10, runs are read at 6 and 10 bytes
                // into the entry, and the text is the 10 bytes from 14 on.
                for (size_t r = at + 6; r + 4 <= at + 4 + t; r += 4)
                    content.runs.emplace_back(block.u16(r), block.u16(r + 2));
                text_at = at + 4 + t;
                text_length = n - t;
            }
            content.text = XoHCConvertMacText(block.data() + text_at, text_length, false);
            // Entries start at even distances: a content of 7 bytes takes 8, plus 4 for the id and
            // length, so the next entry is 12 bytes further on.
            at += ((size_t(n) + 1) & ~size_t(1)) + 4;
        }
        r_contents.push_back(std::move(content));
    }
    return at;
}

} // namespace

void XoHCStack::parseStackBlock(ByteView block) {
    uint8_t format = block.u8(108);
    // Any value but 2 is read as format 1, including values above 2; for those parseBlock ends the
    // import right after this call.
    m_format = format == 2 ? 2 : 1;
    uint16_t height = block.u16(440), width = block.u16(442);
    // In format 1, or when either side is zero, the width and height the stack already has remain.
    if (m_format == 2 && height != 0 && width != 0) {
        m_width = width;
        m_height = height;
    }
    m_info.passwordHash = block.u32(68);
    m_info.userLevel = block.u16(72);
    m_info.flags = block.u16(76);
    for (int i = 0; i < 4; ++i)
        m_info.versions[i] = block.u32(84 + 4 * size_t(i));
    if (block.size() > 1536) m_script = XoHCConvertMacText(block.cString(1536), true);
}

void XoHCStack::parseListBlock(ByteView block) {
    // Kept for the page blocks, which do not carry the size of their own entries.
    m_page_entry_size = block.u16(m_format == 1 ? 24 : 28);
    // The page table: each page's id and its number of cards.
    uint32_t pages = block.u32(m_format == 1 ? 12 : 16);
    size_t at = m_format == 1 ? 44 : 48;
    // The count comes from the file, so the block's end limits the loop too. An entry is a
    // four-byte page id and a two-byte card count, which is not kept.
    for (uint32_t i = 0; i < pages && block.holds(at, 6); ++i, at += 6)
        m_list_pages.push_back(block.u32(at));
}

void XoHCStack::parsePageBlock(ByteView block) {
    std::vector<HCPageEntry> entries;
    // An entry needs four bytes of card id and one of flags. The test also keeps a size of 0 from
    // holding the loop below in one place forever.
    if (m_page_entry_size < 5) {
        XoHCImportReport("Error: page %u comes before the list gives its entry size", unsigned(block.u32(8)));
        return;
    }
    for (size_t at = 24; at + 4 < block.size(); at += m_page_entry_size) {
        uint32_t id = block.u32(at);
        // A zero id ends the list early; the rest of the page is unused room.
        if (id == 0) break;
        entries.push_back({id, (block.u8(at + 4) & 0x10) != 0});
    }
    // Pages are kept in file order, and two with the same id both stay; orderedCards sorts that
    // out.
    m_pages.emplace_back(block.u32(8), std::move(entries));
}

void XoHCStack::parseFontTable(ByteView block) {
    uint16_t count = block.u16(18);
    size_t at = 24;
    for (uint16_t i = 0; i < count && at + 2 < block.size(); ++i) {
        uint16_t id = block.u16(at);
        size_t next = at + 2;
        m_fonts[id] = block.cString(at + 2, &next);
        // The next entry starts at an even offset: a name that ends before 31 is followed by an
        // entry at 32. When an id comes twice, the later name replaces the earlier one.
        at = (next + 1) & ~size_t(1);
    }
}

void XoHCStack::parseStyleTable(ByteView block) {
    // Records of 24 bytes each; the loop ends at the count or at the last whole record, whichever
    // comes first. A repeated style number takes the later record.
    uint16_t count = block.u16(18);
    for (size_t i = 0, at = 26; i < count && block.holds(at, 24); ++i, at += 24)
        m_styles[block.u16(at)] = {block.u16(at + 10), block.u16(at + 12), block.u16(at + 14)};
}

// Reads cards and backgrounds alike. A card also names its background, so its part count, content
// count and first part lie four bytes further on than a background's.
void XoHCStack::parseLayer(ByteView block, bool card) {
    bool two = m_format == 2;
    HCLayer layer;
    layer.id = block.u32(8);
    layer.bitmapId = block.u32(two ? 16 : 12);
    layer.flags = block.u8(two ? 20 : 18);
    uint32_t parts = 0, contents = 0;
    size_t first = 0;
    if (card) {
        layer.backgroundId = block.u32(two ? 36 : 32);
        parts = block.u16(two ? 40 : 36);
        contents = block.u16(two ? 48 : 44);
        first = two ? 54 : 50;
    } else {
        parts = block.u16(two ? 36 : 32);
        contents = block.u16(two ? 44 : 40);
        first = two ? 50 : 46;
    }
    RaiseMaxId(layer.id);
    // The parts' own sizes say where the contents start.
    size_t at = first;
    // Steps over the parts by size alone, since ParseParts does not tell where it stopped. A part
    // of unknown type is therefore passed over as well. A size of zero would never move on, so it
    // ends the walk.
    for (uint32_t i = 0; i < parts; ++i) {
        uint16_t size = block.u16(at);
        if (size == 0 || !block.holds(at, size)) break;
        at += size;
    }
    ParseParts(block, first, parts, card, layer.parts);
    // The name follows the last content directly and the script follows the name, so both depend
    // on ParseContents counting every entry's length exactly.
    size_t names = ParseContents(block, at, contents, m_format, layer.contents);
    size_t next = names;
    layer.name = block.cString(names, &next);
    layer.script = XoHCConvertMacText(block.cString(next), true);
    (card ? m_cards : m_backgrounds).push_back(std::move(layer));
}

// The answer is true for every type; what ends the import is r_fatal.
bool XoHCStack::parseBlock(ByteView block, uint32_t type, bool binhex, bool& r_fatal) {
    r_fatal = false;
    switch (type) {
    case Tag("STAK"):
        parseStackBlock(block);
        if (block.u8(108) > 2) {
            XoHCImportReport("Error: stack format %u is not supported", unsigned(block.u8(108)));
            r_fatal = true;
        }
        return true;
    case Tag("MAST"):
    case Tag("PRNT"):
    case Tag("PRST"):
    case Tag("PRFT"):
    case Tag("FREE"):
        return true;
    case Tag("LIST"):
        parseListBlock(block);
        return true;
    case Tag("PAGE"):
        parsePageBlock(block);
        return true;
    case Tag("FTBL"):
        parseFontTable(block);
        return true;
    case Tag("STBL"):
        parseStyleTable(block);
        return true;
    case Tag("BKGD"):
        parseLayer(block, false);
        return true;
    case Tag("CARD"):
        parseLayer(block, true);
        return true;
    case Tag("BMAP"): {
        HCBitmap bitmap;
        bitmap.id = block.u32(8);
        // The whole block is copied, still undecoded, so the bitmap does not depend on the file's
        // buffer once the parse is over.
        bitmap.block.assign(block.data(), block.data() + block.size());
        RaiseMaxId(bitmap.id);
        m_bitmaps.push_back(std::move(bitmap));
        return true;
    }
    default:
        XoHCImportReport("Error: unknown section type -> %x", unsigned(type));
        // A block of unknown type is otherwise reported and stepped over by its size; from a
        // BinHex container it ends the import.
        if (binhex) r_fatal = true;
        return true;
    }
}

// Succeeds only by reaching the tail block. On an error, whatever was read before stays in the
// model, so the caller has to go by the status.
uint32_t XoHCStack::parseDataFork(ByteView fork, ByteView resources, bool binhex) {
    size_t at = 0;
    while (true) {
        if (!fork.holds(at, 8)) {
            XoHCImportReport("Error: the stack ends before its last block");
            return kXoIOStatusError;
        }
        uint32_t size = fork.u32(at);
        uint32_t type = fork.u32(at + 4);
        // A block with this type word counts as 512 bytes whatever its size field says. The bounds
        // test below still applies to it, and parseBlock then treats its type as unknown.
        if (fork.u16(at + 4) == 0xFFFF && fork.u16(at + 6) == 0x5354) size = 512;
        // The size includes the eight header bytes. A smaller one would make the next step land
        // inside this header or, at 0, repeat it without end.
        if (size < 8 || !fork.holds(at, size)) {
            XoHCImportReport("Error: block at offset %zu claims %u bytes, %zu are left", at, unsigned(size),
                             fork.size() - at);
            return kXoIOStatusError;
        }
        if (type == Tag("TAIL")) {
            m_saw_tail = true;
            // The resources are read last, when the blocks before the tail are already in the
            // model.
            if (resources.size() != 0) parseResources(resources);
            return kXoIOStatusOk;
        }
        bool fatal = false;
        parseBlock(fork.sub(at, size), type, binhex, fatal);
        if (fatal) return kXoIOStatusError;
        at += size;
    }
}

uint32_t XoHCStack::parse(std::span<const uint8_t> file) {
    // Declared here so that it lives through the whole parse: the container may be unpacked into
    // it, with the views pointing at its bytes.
    std::vector<uint8_t> storage;
    ByteView data, resources;
    std::string name;
    bool binhex = false;
    if (file.size() > kMaxInputSize || !XoHCOpenContainer(file, storage, data, resources, name, binhex)) {
        XoHCImportReport("Error: not a stack of cards (no STAK data fork, MacBinary or BinHex container)");
        return kXoIOStatusError;
    }
    // A container without a name leaves the stack's present name alone.
    if (!name.empty()) m_name = name;
    return parseDataFork(data, resources, binhex);
}

// Builds its index on the first call and again whenever the number of bitmaps has changed. The
// index holds positions, which stay right when the vector grows, but the pointer returned does not
// outlast such growth. An unknown id gives null.
HCBitmap* XoHCStack::findBitmap(uint32_t id) {
    if (m_bitmap_index_size != m_bitmaps.size() || m_bitmap_index.empty() != m_bitmaps.empty()) {
        m_bitmap_index.clear();
        // The first bitmap of an id wins, as a walk from the start would find it.
        for (size_t i = m_bitmaps.size(); i-- > 0;)
            m_bitmap_index[m_bitmaps[i].id] = i;
        m_bitmap_index_size = m_bitmaps.size();
    }
    auto found = m_bitmap_index.find(id);
    return found != m_bitmap_index.end() ? &m_bitmaps[found->second] : nullptr;
}

// Answers the cards in stack order, each with its mark. The pointers lead into m_cards, so they
// hold only while that vector is unchanged.
std::vector<std::pair<const HCLayer*, bool>> XoHCStack::orderedCards() const {
    std::vector<std::pair<const HCLayer*, bool>> cards;
    // Without pages there is no order or mark to go by: the cards come in file order, unmarked.
    if (m_pages.empty()) {
        for (const HCLayer& card : m_cards)
            cards.emplace_back(&card, false);
        return cards;
    }
    std::map<uint32_t, const HCLayer*> by_id;
    for (const HCLayer& card : m_cards)
        by_id.emplace(card.id, &card);
    std::vector<bool> walked(m_pages.size(), false);
    auto walk = [&](size_t page) {
        walked[page] = true;
        for (const HCPageEntry& entry : m_pages[page].second)
            if (auto found = by_id.find(entry.cardId); found != by_id.end()) {
                cards.emplace_back(found->second, entry.marked);
                by_id.erase(found); // a card listed twice appears once
            }
    };
    // Each page id names the first of its blocks not walked yet.
    std::map<uint32_t, std::vector<size_t>> pages_by_id;
    // Filled from the back so that the last element is the earliest block, cheap to take off.
    // Blocks with ids 5, 8, 5 and a list of 5, 5 are walked as first, third, then second.
    for (size_t page = m_pages.size(); page-- > 0;)
        pages_by_id[m_pages[page].first].push_back(page);
    for (uint32_t id : m_list_pages)
        if (auto found = pages_by_id.find(id); found != pages_by_id.end() && !found->second.empty()) {
            walk(found->second.back());
            found->second.pop_back();
        }
    // Pages the list does not name come last, in file order, so their cards are not lost. With an
    // empty list this loop walks them all.
    for (size_t page = 0; page < m_pages.size(); ++page)
        if (!walked[page]) walk(page);
    return cards;
}

} // namespace card_stack_import
