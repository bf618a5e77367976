// The resource fork of an imported stack: its map's types and references, the icons, cursors
// and sampled sounds kept for the conversion, every other resource logged as not converted.
#include "stacks/import/card_stack_model_internal.h"

#include <cmath>

namespace card_stack_import {

namespace {

// A sampled sound's samples and rate, or false when it is not one the import can read.
bool ParseSound(ByteView data, HCSound& r_sound) {
    // The sound header's offset comes from the sound's first command. In format 1 only 20 is
    // accepted, the place right behind a single command.
    uint16_t format = data.u16(0);
    size_t header = 0;
    if (format == 2) {
        header = data.u32(10) & 0xFFFF;
    } else if (format == 1) {
        header = data.u32(16) & 0xFFFF;
        if (header != 20) return false;
    } else {
        return false;
    }
    if (!data.holds(header, 22) || data.u8(header + 20) != 0) return false;
    uint32_t count = data.u32(header + 4);
    // The rate is a fixed-point number with 16 fraction bits; only its whole part is read.
    uint32_t rate = data.u16(header + 8);
    int8_t base = int8_t(data.u8(header + 21));
    // Checked before the resize, so a damaged count cannot cause a huge allocation.
    if (!data.holds(header + 22, count)) return false;
    // Base note 60 keeps the rate; twelve semitones higher halves it, so 22254 becomes about
    // 11127. Even the lowest base, -128, stays within 32 bits.
    r_sound.rate = uint32_t(double(rate) / std::pow(1.05946309434, double(base - 60)));
    r_sound.samples.resize(count);
    for (uint32_t i = 0; i < count; ++i)
        r_sound.samples[i] = uint8_t(data.u8(header + 22 + i) - 128);
    return true;
}

} // namespace

void XoHCStack::parseResources(ByteView fork) {
    uint32_t data_offset = fork.u32(0);
    uint32_t map_offset = fork.u32(4);
    if (!fork.holds(map_offset, 30)) {
        XoHCImportReport("Error: the resource map lies outside the resource fork");
        return;
    }
    ByteView map = fork.sub(map_offset, fork.size() - map_offset);
    uint16_t names_offset = map.u16(26);
    uint32_t types = uint32_t(map.u16(28)) + 1;
    // Counts are stored less one, so 0xFFFF stands for an empty type list.
    if (map.u16(28) == 0xFFFF) types = 0;
    // The reference lists follow the type list back to back, in type order.
    size_t reference = 30 + size_t(types) * 8;
    for (uint32_t t = 0; t < types; ++t) {
        size_t entry = 30 + size_t(t) * 8;
        if (!map.holds(entry, 8)) return;
        uint32_t type = map.u32(entry);
        char type_text[5] = {char(type >> 24), char(type >> 16), char(type >> 8), char(type), 0};
        uint32_t count = uint32_t(map.u16(entry + 4)) + 1;
        // `reference` runs on across all types, so it has to advance for skipped resources too;
        // stepping it in the loop header covers the `continue` below.
        for (uint32_t r = 0; r < count; ++r, reference += 12) {
            if (!map.holds(reference, 12)) {
                XoHCImportReport("Error: resource references run outside the resource map");
                return;
            }
            int16_t id = map.s16(reference);
            uint16_t name_at = map.u16(reference + 2);
            std::string name;
            // 0xFFFF marks a resource without a name. Otherwise a length byte precedes the
            // characters.
            if (name_at != 0xFFFF) {
                size_t at = size_t(names_offset) + name_at;
                name.assign(reinterpret_cast<const char*>(map.sub(at + 1, map.u8(at)).data()),
                            map.sub(at + 1, map.u8(at)).size());
            }
            // Only the low 24 bits are the offset; the data there starts with its own 4-byte
            // length.
            size_t at = size_t(data_offset) + (map.u32(reference + 4) & 0xFFFFFF);
            uint32_t length = fork.u32(at);
            ByteView data = fork.sub(at + 4, length);
            if (type == 0x49434F4E /* ICON */ || type == 0x43555253 /* CURS */) {
                // An icon is 32 rows of 4 bytes; a cursor is 32 bytes of picture, 32 of mask and 4
                // of hot spot. ConvertResourceImage depends on these sizes.
                size_t need = type == 0x49434F4E ? 128 : 68;
                if (data.size() < need) {
                    XoHCImportReport("Error: %4.4s id %5d \"%s\" is too short", type_text, id, name.c_str());
                    continue;
                }
                HCResourceImage image{id, name, std::vector<uint8_t>(data.data(), data.data() + need)};
                (type == 0x49434F4E ? m_icons : m_cursors).push_back(std::move(image));
            } else if (type == 0x736E6420 /* "snd " */) {
                HCSound sound;
                sound.id = id;
                sound.name = name;
                // Done even for a sound that is then rejected, so ids handed out later stay above
                // it.
                if (id > 0) RaiseMaxId(uint32_t(id));
                if (ParseSound(data, sound)) {
                    m_sounds.push_back(std::move(sound));
                } else {
                    XoHCImportReport("Not converting %4.4s id %5d \"%s\"", type_text, id, name.c_str());
                }
            } else {
                XoHCImportReport("Not converting %4.4s id %5d \"%s\"", type_text, id, name.c_str());
            }
        }
    }
}

} // namespace card_stack_import
