// Old card stacks made byte by byte for the import tests, the fuzz seeds and the benchmark: the
// blocks of format 1 and 2 data forks, their parts and contents, and the MacBinary and BinHex
// containers around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace card_stack_bytes {

using Bytes = std::vector<uint8_t>;

// Out of line: inlined at -O3, the compiler's bounds warnings misread the growth.
[[gnu::noinline]] inline void Grow(Bytes& b, size_t size) {
    // Never shrinks, and fills with zeros, so fields that are skipped over read as 0.
    if (b.size() < size) b.resize(size, 0);
}
// Writes the low 16 bits of `v`, high byte first: 0x1234 gives 12 34. The buffer grows as needed,
// so passing b.size() as `at` appends.
inline void Put16(Bytes& b, size_t at, uint32_t v) {
    Grow(b, at + 2);
    b[at] = uint8_t(v >> 8);
    b[at + 1] = uint8_t(v);
}
inline void Put32(Bytes& b, size_t at, uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v);
}
// The text is closed by a zero byte, so an empty text still takes one byte.
inline void PutText(Bytes& b, size_t at, const std::string& text) {
    Grow(b, at + text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i)
        b[at + i] = uint8_t(text[i]);
    b[at + text.size()] = 0;
}
// `more` must be another vector than `b`: inserting a vector's own range into itself is undefined.
inline void Append(Bytes& b, const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// A block: the size word and the type, then the body from byte 8 (`body` holds the whole block
// with its first 8 bytes left for the header).
inline Bytes Block(const char* type, Bytes body) {
    if (body.size() < 8) body.resize(8);
    // The size counts the 8 header bytes too. It is written over the body's first 8 bytes, so
    // builders must start their own fields at byte 8 or later.
    Put32(body, 0, uint32_t(body.size()));
    for (int i = 0; i < 4; ++i)
        body[4 + size_t(i)] = uint8_t(type[i]);
    return body;
}

struct Part {
    uint16_t id = 1;
    uint8_t type = 1;
    uint8_t flags = 0;
    int16_t top = 10, left = 20, bottom = 40, right = 120;
    uint8_t moreFlags = 0;
    uint8_t style = 0;
    uint16_t titleWidth = 0;
    uint16_t iconId = 0;
    uint8_t alignment = 0;
    uint16_t fontId = 0;
    uint16_t textSize = 12;
    uint16_t textStyle = 0;
    uint16_t lineHeight = 16;
    std::string name;
    std::string script;
    bool extraZero = true; // the zero byte the old program wrote after the name
};

// A fixed head of 30 bytes, then the name, the optional zero byte and the script. With the default
// part that is 30 + 1 + 1 + 1 = 33 bytes, padded to 34.
inline Bytes PartRecord(const Part& p) {
    Bytes b(30, 0);
    Put16(b, 2, p.id);
    b[4] = p.type;
    b[5] = p.flags;
    Put16(b, 6, uint16_t(p.top));
    Put16(b, 8, uint16_t(p.left));
    Put16(b, 10, uint16_t(p.bottom));
    Put16(b, 12, uint16_t(p.right));
    b[14] = p.moreFlags;
    b[15] = p.style;
    Put16(b, 16, p.titleWidth);
    Put16(b, 18, p.iconId);
    b[21] = p.alignment;
    Put16(b, 22, p.fontId);
    Put16(b, 24, p.textSize);
    Put16(b, 26, p.textStyle);
    Put16(b, 28, p.lineHeight);
    PutText(b, 30, p.name);
    if (p.extraZero) b.push_back(0);
    PutText(b, b.size(), p.script);
    if (b.size() % 2) b.push_back(0);
    // Written last, when the length with its padding is known.
    Put16(b, 0, uint16_t(b.size()));
    return b;
}

struct Content {
    int16_t partId = 1;
    std::string text;
    std::vector<std::pair<uint16_t, uint16_t>> runs;
};

// Format 1 has the id and a zero-ended text, with neither size nor padding. The other form has the
// id, a size word and a body that starts with its style runs.
inline Bytes ContentRecord(const Content& c, uint32_t format) {
    Bytes b;
    Put16(b, 0, uint16_t(c.partId));
    if (format == 1) {
        PutText(b, 2, c.text);
        return b;
    }
    Bytes body;
    // The first byte of the body tells the two cases apart: 0 when there are no runs, top bit set
    // when a run table follows.
    if (c.runs.empty()) {
        body.push_back(0);
    } else {
        // The table's length counts its own word: two runs give 2 + 4 * 2 = 10, written as 0x800A,
        // and the text starts at byte 10 of the body. Up to 8191 runs fit below the top bit.
        uint16_t t = uint16_t(2 + 4 * c.runs.size());
        Put16(body, 0, 0x8000 | t);
        for (size_t i = 0; i < c.runs.size(); ++i) {
            Put16(body, 2 + 4 * i, c.runs[i].first);
            Put16(body, 4 + 4 * i, c.runs[i].second);
        }
    }
    for (char ch : c.text)
        body.push_back(uint8_t(ch));
    // The size leaves out the id, itself and the pad byte: "ab" without runs has size 3 in a
    // record of 8 bytes.
    Put16(b, 2, uint16_t(body.size()));
    Append(b, body);
    if (body.size() % 2) b.push_back(0);
    return b;
}

struct Layer {
    uint32_t id = 0;
    uint32_t bitmapId = 0;
    uint8_t flags = 0;
    uint32_t backgroundId = 0;
    std::vector<Part> parts;
    std::vector<Content> contents;
    std::string name;
    std::string script;
};

// Builds a card or a background. The head is 46 bytes for a format 1 background, 4 more for format
// 2 and 4 more for a card. The flags move by only 2 between the formats, so each offset is spelled
// out instead of being shifted by one amount.
inline Bytes LayerBlock(const Layer& l, bool card, uint32_t format) {
    bool two = format == 2;
    size_t first = card ? (two ? 54 : 50) : (two ? 50 : 46);
    Bytes b(first, 0);
    Put32(b, 8, l.id);
    Put32(b, two ? 16 : 12, l.bitmapId);
    b[two ? 20 : 18] = l.flags;
    if (card) Put32(b, two ? 36 : 32, l.backgroundId);
    Put16(b, card ? (two ? 40 : 36) : (two ? 36 : 32), uint16_t(l.parts.size()));
    Put16(b, card ? (two ? 48 : 44) : (two ? 44 : 40), uint16_t(l.contents.size()));
    // The parts, the contents, the name and the script follow each other without offsets, so a
    // reader finds each only by walking over those before it; the order must stay.
    for (const Part& p : l.parts)
        Append(b, PartRecord(p));
    for (const Content& c : l.contents)
        Append(b, ContentRecord(c, format));
    PutText(b, b.size(), l.name);
    PutText(b, b.size(), l.script);
    return Block(card ? "CARD" : "BKGD", b);
}

// The head fills 1536 bytes and the script starts right after it. The height is stored before the
// width, the reverse of the parameters.
[[gnu::noinline]] inline Bytes StackBlock(uint32_t format, uint16_t width, uint16_t height,
                                          const std::string& script, uint16_t protection = 0) {
    Bytes b(1536, 0);
    b[108] = uint8_t(format);
    Put16(b, 72, 5);
    Put16(b, 76, protection);
    Put16(b, 440, height);
    Put16(b, 442, width);
    PutText(b, 1536, script);
    return Block("STAK", b);
}

// `entry_size` is only recorded in the head: the entries here take 6 bytes whatever it is.
// PageBlock has a parameter of the same name for its own entries, so the two calls should be given
// one value.
inline Bytes ListBlock(uint32_t format, const std::vector<uint32_t>& pages, uint16_t entry_size = 8) {
    bool two = format == 2;
    Bytes b(two ? 48 : 44, 0);
    Put32(b, two ? 16 : 12, uint32_t(pages.size()));
    Put16(b, two ? 28 : 24, entry_size);
    for (uint32_t page : pages) {
        size_t at = b.size();
        Put32(b, at, page);
        Put16(b, at + 4, 0);
    }
    return Block("LIST", b);
}

// No count of the cards is written. Each entry holds the card's id and, in its byte 4, the mark
// bit, so `entry_size` must be at least 5. `zero_end` adds an entry with id 0 after the last card.
inline Bytes PageBlock(uint32_t id, const std::vector<std::pair<uint32_t, bool>>& cards, bool zero_end,
                       uint16_t entry_size = 8) {
    Bytes b(24, 0);
    Put32(b, 8, id);
    for (const auto& [card, marked] : cards) {
        size_t at = b.size();
        b.resize(at + entry_size, 0);
        Put32(b, at, card);
        b[at + 4] = marked ? 0x10 : 0;
    }
    if (zero_end) b.resize(b.size() + entry_size, 0);
    return Block("PAGE", b);
}

// Each entry is the id and the zero-ended name, padded to an even length: a name of 4 letters
// takes 2 + 5 + 1 = 8 bytes.
inline Bytes FontTable(const std::vector<std::pair<uint16_t, std::string>>& fonts) {
    Bytes b(24, 0);
    Put16(b, 18, uint16_t(fonts.size()));
    for (const auto& [id, name] : fonts) {
        Put16(b, b.size(), id);
        PutText(b, b.size(), name);
        if (b.size() % 2) b.push_back(0);
    }
    return Block("FTBL", b);
}

struct Style {
    uint16_t id, fontId, textStyle, textSize;
};
// Entries of a fixed 24 bytes start at byte 26, not at 24 as in FontTable; the bytes between the
// fields stay 0.
inline Bytes StyleTable(const std::vector<Style>& styles) {
    Bytes b(26, 0);
    Put16(b, 18, uint16_t(styles.size()));
    for (const Style& s : styles) {
        size_t at = b.size();
        b.resize(at + 24, 0);
        Put16(b, at, s.id);
        Put16(b, at + 10, s.fontId);
        Put16(b, at + 12, s.textStyle);
        Put16(b, at + 14, s.textSize);
    }
    return Block("STBL", b);
}

// A format 2 bitmap: the mask rectangle (empty: none), the picture rectangle, the codes.
inline Bytes BitmapBlock(uint32_t id, const int16_t mask_rect[4], const int16_t picture_rect[4],
                         const Bytes& mask, const Bytes& picture, uint32_t format = 2) {
    bool two = format == 2;
    Bytes b(two ? 64 : 60, 0);
    Put32(b, 8, id);
    for (int i = 0; i < 4; ++i) {
        Put16(b, (two ? 32 : 28) + 2 * size_t(i), uint16_t(mask_rect[i]));
        Put16(b, (two ? 40 : 36) + 2 * size_t(i), uint16_t(picture_rect[i]));
    }
    // The mask and the picture codes follow the head without a gap, so these two lengths are what
    // separates them.
    Put32(b, two ? 56 : 52, uint32_t(mask.size()));
    Put32(b, two ? 60 : 56, uint32_t(picture.size()));
    Append(b, mask);
    Append(b, picture);
    return Block("BMAP", b);
}

// A block of nothing but its header, with a size word of 8.
inline Bytes Tail() {
    return Block("TAIL", Bytes(8, 0));
}

// A resource fork with the resources of each type: (type, [(id, name, data)]).
struct Resource {
    int16_t id;
    std::string name;
    Bytes data;
};
// Collects the resource data, the map and the names apart, then joins them behind a 16-byte
// header. The type count and the resource count of each type are stored less one, so `types` and
// each of its lists must hold at least one entry.
inline Bytes ResourceFork(const std::vector<std::pair<std::string, std::vector<Resource>>>& types) {
    Bytes data, names;
    Bytes map(30, 0);
    Put16(map, 28, uint16_t(types.size() - 1));
    size_t references = 0;
    for (const auto& t : types)
        references += t.second.size();
    // Types take 8 bytes each and references 12: two types with three resources in all put the
    // references at 46 and end the map, before the names, at 82.
    size_t type_list = 30, reference_at = 30 + 8 * types.size();
    map.resize(reference_at + 12 * references, 0);
    size_t ref = reference_at;
    for (size_t i = 0; i < types.size(); ++i) {
        for (int c = 0; c < 4; ++c)
            map[type_list + 8 * i + size_t(c)] = uint8_t(types[i].first[size_t(c)]);
        Put16(map, type_list + 8 * i + 4, uint16_t(types[i].second.size() - 1));
        for (const Resource& r : types[i].second) {
            Put16(map, ref, uint16_t(r.id));
            if (r.name.empty()) {
                Put16(map, ref + 2, 0xFFFF);
            } else {
                // The name's offset is taken before the name is added, so it points at its length
                // byte. That byte limits a name to 255 characters.
                Put16(map, ref + 2, uint16_t(names.size()));
                names.push_back(uint8_t(r.name.size()));
                for (char ch : r.name)
                    names.push_back(uint8_t(ch));
            }
            // The offset is where the resource's length word will go, so it must be taken before
            // the next line appends it. After a first resource of 5 bytes at 0, the second is at
            // 9.
            Put32(map, ref + 4, uint32_t(data.size()));
            Put32(data, data.size(), uint32_t(r.data.size()));
            Append(data, r.data);
            ref += 12;
        }
    }
    // The names start where the map ends now; measured after the append below, this would point
    // past them.
    Put16(map, 26, uint16_t(map.size()));
    Append(map, names);
    Bytes fork(16, 0);
    Put32(fork, 0, 16);
    Put32(fork, 4, uint32_t(16 + data.size()));
    Append(fork, data);
    Append(fork, map);
    return fork;
}

// Works bit by bit from the top bit, with a start value of 0 and the polynomial 0x1021. The single
// byte 0x01 gives 0x1021.
inline uint16_t Crc16(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint16_t(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// A 128-byte header, then the two forks, each filled with zeros to a multiple of 128. The name may
// have at most 63 characters, as the type bytes start at 65.
inline Bytes MacBinary(const std::string& name, const Bytes& data, const Bytes& resources,
                       bool good_crc = true) {
    Bytes b(128, 0);
    b[1] = uint8_t(name.size());
    for (size_t i = 0; i < name.size(); ++i)
        b[2 + i] = uint8_t(name[i]);
    const char* type = "STAKWILD";
    for (int i = 0; i < 8; ++i)
        b[65 + size_t(i)] = uint8_t(type[i]);
    // The lengths are those before the filling, so that a reader can tell a fork's bytes from the
    // zeros after them.
    Put32(b, 83, uint32_t(data.size()));
    Put32(b, 87, uint32_t(resources.size()));
    b[122] = 129;
    b[123] = 129;
    // Covers bytes 0 to 123, so it must come after all the fields above. For a bad CRC the lowest
    // bit is flipped, which makes it differ whatever the contents.
    Put16(b, 124, uint16_t(Crc16(b.data(), 124) ^ (good_crc ? 0 : 1)));
    Append(b, data);
    // Rounds up to a multiple of 128: 130 becomes 256, while 128 stays as it is.
    b.resize((b.size() + 127) & ~size_t(127), 0);
    Append(b, resources);
    b.resize((b.size() + 127) & ~size_t(127), 0);
    return b;
}

// BinHex 4.0 text of the two forks (runs of a byte compressed with 0x90), lines of `width`
// characters (0: one line).
inline std::string BinHex(const std::string& name, const Bytes& data, const Bytes& resources, size_t width) {
    Bytes plain;
    plain.push_back(uint8_t(name.size()));
    for (char ch : name)
        plain.push_back(uint8_t(ch));
    plain.push_back(0);
    const char* type = "STAKWILD";
    for (int i = 0; i < 8; ++i)
        plain.push_back(uint8_t(type[i]));
    plain.push_back(0);
    plain.push_back(0);
    // Fixed before the first Put32 grows the buffer, so that the second length lands right behind
    // the first.
    size_t at = plain.size();
    Put32(plain, at, uint32_t(data.size()));
    Put32(plain, at + 4, uint32_t(resources.size()));
    plain.push_back(0);
    plain.push_back(0);
    Append(plain, data);
    plain.push_back(0);
    plain.push_back(0);
    Append(plain, resources);
    plain.push_back(0);
    plain.push_back(0);
    Bytes packed;
    for (size_t i = 0; i < plain.size();) {
        uint8_t c = plain[i];
        size_t run = 1;
        // A run's length has to fit one byte: 300 equal bytes go out as a run of 255 and a run of
        // 45.
        while (i + run < plain.size() && plain[i + run] == c && run < 255)
            ++run;
        packed.push_back(c);
        // 0x90 announces a run, so a real 0x90 is followed by a zero. Four of them become 90 00 90
        // 04.
        if (c == 0x90) packed.push_back(0);
        // Five bytes 0x41 become 41 90 05. A pair would grow to three bytes, so its bytes are
        // written one at a time.
        if (run >= 3) {
            packed.push_back(0x90);
            packed.push_back(uint8_t(run));
            i += run;
        } else {
            ++i;
        }
    }
    static const char digits[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
    std::string encoded;
    uint32_t accumulator = 0;
    int bits = 0;
    for (uint8_t c : packed) {
        // Bits are taken from the top in groups of six, so three bytes give four characters. Bits
        // already used are shifted out or masked off.
        accumulator = (accumulator << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            encoded += digits[(accumulator >> bits) & 0x3F];
        }
    }
    // The 2 or 4 bits left over become the high bits of a last character, with zeros below them.
    if (bits > 0) encoded += digits[(accumulator << (6 - bits)) & 0x3F];
    std::string text = "(This file must be converted with BinHex 4.0)\r\n:";
    for (size_t i = 0; i < encoded.size(); ++i) {
        // The opening colon counts as the first character of its line: with a width of 64 the
        // first line has 63 digits and the following ones 64.
        if (width != 0 && i != 0 && (i + 1) % width == 0) text += "\r\n";
        text += encoded[i];
    }
    text += ":\r\n";
    return text;
}

} // namespace card_stack_bytes
