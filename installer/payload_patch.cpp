// Applying a patch: the new file is built in memory and written with one write, only when every
// triple fitted.
#include "installer/payload_patch.h"

#include "foundation/values/memory.h"

#include <cstring>

bool XoPatchReader::read(uint32_t count, const uint8_t*& r_bytes) {
    if (count > length - position) return false;
    r_bytes = bytes + position;
    position += count;
    return true;
}

bool XoPatchReader::readU32(uint32_t& r_value) {
    const uint8_t* word = nullptr;
    if (!read(4, word)) return false;
    r_value = uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 | word[3];
    return true;
}

bool XoPatchWriter::write(const uint8_t* bytes, uint32_t count) {
    if (count == 0) return true;
    return XoIOHandleWrite(bytes, 1, count, stream) == kXoIOStatusOk;
}

namespace {

int32_t Signed(const uint8_t* word) {
    return static_cast<int32_t>(uint32_t(word[0]) << 24 | uint32_t(word[1]) << 16 | uint32_t(word[2]) << 8 |
                                word[3]);
}

} // namespace

bool XoPayloadApplyPatch(XoPatchReader& patch, XoPatchReader& base, XoPatchWriter& writer) {
    uint32_t control_length = 0;
    uint32_t diff_length = 0;
    uint32_t extra_length = 0;
    uint32_t new_length = 0;
    if (!patch.readU32(control_length) || !patch.readU32(diff_length) || !patch.readU32(extra_length) ||
        !patch.readU32(new_length))
        return false;
    // Every block must be in the patch, and every byte of the new file comes from the diff or
    // the extra block, so the new file cannot be longer than both together.
    uint64_t blocks = uint64_t(control_length) + diff_length + extra_length;
    if (control_length % 4 != 0 || blocks > patch.length - patch.position ||
        new_length > uint64_t(diff_length) + extra_length)
        return false;
    const uint8_t* old_bytes = base.bytes + base.position;
    uint32_t old_length = base.length - base.position;
    const uint8_t* control = nullptr;
    const uint8_t* diff = nullptr;
    const uint8_t* extra = nullptr;
    if (!patch.read(control_length, control) || !patch.read(diff_length, diff) ||
        !patch.read(extra_length, extra))
        return false;

    uint8_t* output = nullptr;
    if (new_length > 0 && !XoMemoryNewTyped(new_length, output)) return false;
    uint32_t words = control_length / 4;
    uint32_t used = 0;
    uint64_t new_position = 0;
    int64_t old_position = 0;
    uint64_t diff_position = 0;
    uint64_t extra_position = 0;
    bool built = true;
    while (new_position < new_length) {
        if (words - used < 3) {
            built = false;
            break;
        }
        int32_t x = Signed(control + 4 * used);
        int32_t y = Signed(control + 4 * used + 4);
        int32_t z = Signed(control + 4 * used + 8);
        used += 3;
        if (x < 0 || y < 0 || new_position + x > new_length || diff_position + x > diff_length) {
            built = false;
            break;
        }
        std::memcpy(output + new_position, diff + diff_position, uint32_t(x));
        for (int64_t i = 0; i < x; i++) {
            int64_t at = old_position + i;
            if (at >= 0 && at < old_length) output[new_position + i] += old_bytes[at];
        }
        old_position += x;
        new_position += uint32_t(x);
        diff_position += uint32_t(x);
        // An extra copy past the new file or the extra block is a corrupt patch.
        if (new_position + y > new_length || extra_position + y > extra_length) {
            built = false;
            break;
        }
        std::memcpy(output + new_position, extra + extra_position, uint32_t(y));
        new_position += uint32_t(y);
        extra_position += uint32_t(y);
        old_position += z;
    }
    bool written = built && writer.write(output, new_length);
    XoMemoryDelete(output);
    return written;
}
