// The picture data of BMAP blocks: a byte code of row fills, copies and zero runs with a repeat
// count, a pattern of eight bytes and a transform applied to each completed row, decoded into
// one-bit rows.
#include "stacks/import/card_stack_model_internal.h"

#include <algorithm>

namespace card_stack_import {

// Sets up the bit rows of a picture and decodes its byte code into them. XoHCBitmapRect turns the
// stored edges into a size whose rows are whole 32-bit units, and XoHCDecodeBitmap then runs a
// Decoder over that size. In the Decoder every output byte passes through put, which calls
// finishRow at each row end to apply the current transform. Later rows may refer to earlier ones,
// so the rows have to be produced in order. The pattern bytes live in the caller's HCDecodeState
// and outlast a single decode.
bool XoHCBitmapRect(int16_t top, int16_t left, int16_t bottom, int16_t right, HCBitRows& r_rows) {
    int32_t rounded_left = int32_t(left) & ~31; // rounds down for negative edges too
    int32_t width = int32_t(right) - rounded_left;
    int32_t height = int32_t(bottom) - int32_t(top);
    // Tested on the unrounded edges, because rounding would turn an empty rectangle into one 32
    // pixels wide. On a refusal r_rows is left untouched.
    if (right <= left || height <= 0) return false;
    // The left edge is already a multiple of 32, so this moves the right edge out to one too:
    // edges 40 and 100 become 32 and 128, a width of 96.
    width = (width + 31) & ~31;
    if (uint32_t(width) > kMaxBitmapSide || uint32_t(height) > kMaxBitmapSide) {
        XoHCImportReport("Error: bitmap of %d x %d pixels is larger than %u x %u", int(width), int(height),
                         unsigned(kMaxBitmapSide), unsigned(kMaxBitmapSide));
        return false;
    }
    r_rows.left = rounded_left;
    r_rows.top = top;
    r_rows.width = uint32_t(width);
    r_rows.height = uint32_t(height);
    return true;
}

namespace {

// Holds one pass over one picture. The width must be at least 8 and a multiple of 8, since put
// divides by the row's byte count.
class Decoder {
  public:
    Decoder(ByteView data, HCBitRows& rows, HCDecodeState& state)
        : m_data(data), m_rows(rows), m_state(state), m_row_bytes(rows.width / 8),
          m_capacity(size_t(rows.height + 64) * (rows.width / 8)) {
        m_out.assign(m_capacity, 0);
    }

    void run() {
        // The count set by A0 to BF waits for the next opcode from 80 to 8F; runs and copies in
        // between do not use it up. A3 followed by 81 gives three zero rows.
        uint32_t repeat = 1;
        while (m_rows_done < m_rows.height && m_at < m_data.size() && !m_stop) {
            size_t offset = m_at;
            uint8_t op = m_data.u8(m_at++);
            // A zero byte is stepped over and the byte after it is taken as the opcode.
            if (op == 0x00) {
                if (m_at >= m_data.size()) break;
                op = m_data.u8(m_at++);
            }
            // The low four bits count zero bytes and the high bits the data bytes that follow: 32
            // hex writes two zeros, then copies three bytes.
            if (op <= 0x7F) {
                for (uint32_t i = 0; i < (op & 0x0Fu) && !m_stop; ++i)
                    put(0);
                copyData(op >> 4);
                continue;
            }
            if (op >= 0xA0 && op <= 0xBF) {
                repeat = op & 0x1Fu;
                continue;
            }
            // Copies in units of eight bytes: C2 hex copies 16.
            if (op >= 0xC0 && op <= 0xDF) {
                copyData((op & 0x1Fu) * 8);
                continue;
            }
            // Zeros in units of sixteen bytes: E2 hex writes 32. Such a run may cross row ends,
            // and each row it fills is finished on the way.
            if (op >= 0xE0) {
                for (uint32_t i = 0; i < (op & 0x1Fu) * 16 && !m_stop; ++i)
                    put(0);
                continue;
            }
            if (op == 0x87 || (op >= 0x90 && op <= 0x9F)) {
                XoHCImportReport("Unknown BMAP opcode %x at offset %d, line %d", unsigned(op), int(offset),
                                 int(m_rows_done));
                break;
            }
            // 0x80 to 0x8F: the row opcodes and the transform modes; the repeat count ends.
            uint32_t times = repeat;
            repeat = 1;
            switch (op) {
            case 0x80:
                for (uint32_t r = 0; r < times && !m_stop; ++r)
                    copyData(m_row_bytes);
                break;
            case 0x81:
            case 0x82:
                for (uint32_t r = 0; r < times && !m_stop; ++r)
                    fillRow(op == 0x81 ? 0x00 : 0xFF);
                break;
            case 0x83:
            case 0x84:
                // 83 stores a new byte in the current pattern place before filling, while 84 fills
                // from what is there. The place moves on with each row filled by these two
                // opcodes, not with each picture row, and returns to 0 after eight.
                if (op == 0x83) {
                    if (m_at >= m_data.size()) return;
                    m_state.pattern[m_pattern_index] = m_data.u8(m_at++);
                }
                for (uint32_t r = 0; r < times && !m_stop; ++r) {
                    fillRow(m_state.pattern[m_pattern_index]);
                    m_pattern_index = (m_pattern_index + 1) % 8;
                }
                break;
            case 0x85:
            case 0x86: {
                // Reads rows that are already transformed, one or two rows back. Where no such row
                // exists yet, zeros are written.
                size_t back = m_row_bytes * (op == 0x85 ? 1 : 2);
                for (uint32_t r = 0; r < times && !m_stop; ++r)
                    for (size_t i = 0; i < m_row_bytes && !m_stop; ++i)
                        put(m_cursor >= back ? m_out[m_cursor - back] : 0);
                break;
            }
            default:
                // Only 88 to 8F hex arrive here. The mode holds for every row completed from now
                // on, until another mode opcode.
                m_mode = op;
                break;
            }
        }
        // The rows decoded so far make the picture.
        size_t keep = std::min(m_capacity, size_t(m_rows.height) * m_row_bytes);
        m_rows.bits.assign(m_out.begin(), m_out.begin() + long(keep));
    }

  private:
    // Running out of data stops the whole decoding; the bytes copied up to then stay in the
    // unfinished row, which gets no transform.
    void copyData(size_t count) {
        for (size_t i = 0; i < count && !m_stop; ++i) {
            if (m_at >= m_data.size()) {
                m_stop = true;
                return;
            }
            put(m_data.u8(m_at++));
        }
    }

    void fillRow(uint8_t byte) {
        for (size_t i = 0; i < m_row_bytes && !m_stop; ++i)
            put(byte);
    }

    void put(uint8_t byte) {
        if (m_cursor >= m_capacity) {
            XoHCImportReport("Error: ran off end of image at offset %d line %d", int(m_at), int(m_rows_done));
            m_stop = true;
            return;
        }
        m_out[m_cursor++] = byte;
        if (m_cursor % m_row_bytes == 0) finishRow();
    }

    // The transform mode over the row just completed.
    void finishRow() {
        // The cursor already stands behind the row: with 4 bytes a row and the cursor at 12, the
        // row starts at 8 and its index is 2.
        uint8_t* row = &m_out[m_cursor - m_row_bytes];
        size_t index = m_cursor / m_row_bytes - 1;
        const uint8_t* above = index >= 1 ? row - m_row_bytes : nullptr;
        const uint8_t* above2 = index >= 2 ? row - 2 * m_row_bytes : nullptr;
        switch (m_mode) {
        case 0x88:
            if (index > 0)
                for (size_t i = 2; i < m_row_bytes; ++i)
                    row[i] ^= row[i - 2];
            break;
        case 0x8F:
            // Going left to right makes each byte use its decoded neighbour: 01 02 03 04 becomes
            // 01 03 00 04. The reverse order would use undecoded bytes.
            if (index > 0)
                for (size_t i = 1; i < m_row_bytes; ++i)
                    row[i] ^= row[i - 1];
            break;
        case 0x8C:
        case 0x8D:
            xorPixels(row, 1);
            // The row above comes in after the pixel step; mixed in earlier, its bits would be
            // carried along the row as well.
            if (m_mode == 0x8D && above != nullptr) xorRow(row, above);
            break;
        case 0x8E:
            xorPixels(row, 2);
            if (above2 != nullptr) xorRow(row, above2);
            break;
        case 0x8A:
            if (above != nullptr) xorRow(row, above);
            break;
        case 0x8B:
            if (above2 != nullptr) xorRow(row, above2);
            break;
        default:
            break;
        }
        ++m_rows_done;
    }

    // Each pixel XORed with the decoded pixel `distance` to its left (0 past the left edge).
    void xorPixels(uint8_t* row, uint32_t distance) {
        uint32_t width = m_rows.width;
        auto bit = [&](uint32_t x) { return (row[x / 8] >> (7 - x % 8)) & 1; };
        for (uint32_t x = distance; x < width; ++x)
            if (bit(x - distance)) row[x / 8] ^= uint8_t(0x80 >> (x % 8));
    }

    void xorRow(uint8_t* row, const uint8_t* other) {
        for (size_t i = 0; i < m_row_bytes; ++i)
            row[i] ^= other[i];
    }

    ByteView m_data;
    HCBitRows& m_rows;
    HCDecodeState& m_state;
    size_t m_row_bytes;
    size_t m_capacity;
    std::vector<uint8_t> m_out;
    size_t m_at = 0;
    size_t m_cursor = 0;
    // Counts spare rows too, so it can pass the picture's height.
    uint32_t m_rows_done = 0;
    uint32_t m_pattern_index = 0;
    // A mode that finishRow has no case for, so rows stay as written until a mode opcode comes.
    uint8_t m_mode = 0x89;
    bool m_stop = false;
};

} // namespace

// Pass the same state to successive calls to keep the pattern bytes between pictures; the place in
// the pattern starts at 0 each time. An empty size returns with the bits untouched.
void XoHCDecodeBitmap(ByteView data, HCBitRows& x_rows, HCDecodeState& x_state) {
    if (x_rows.width == 0 || x_rows.height == 0) return;
    Decoder(data, x_rows, x_state).run();
}

} // namespace card_stack_import
