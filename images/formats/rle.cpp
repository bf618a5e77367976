// The legacy run-length encoding of stored pictures.
#include "images/formats/rle.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/image_budget.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// Packs bytes, rows and 32-bit pixels into runs, and builds or opens whole compressed pictures on
// top of that. A picture with few enough colours is compressed from its indexed form: up to 8
// opaque colours give one bit plane per colour, more give a stream of indices. Others are coded as
// raw pixels, and a picture with transparency carries a bit mask as well. XoImageDecompressRLE
// tells the three layouts apart by color_count and rebuilds the bitmap. Every decoder passes
// through DecodeRuns, which checks the code against the room for its output.
constexpr uint32_t kMaxRun = 127;

// Copies the finished code into a block the caller owns. The stored length is 32 bits, so a longer
// code is refused as out of memory.
bool Emit(const std::vector<uint8_t>& code, uint8_t*& r_code, uint32_t& r_length) {
    if (code.size() > UINT32_MAX) return XoErrorThrowOutOfMemory();
    void* block;
    if (!XoMemoryAllocateCopy(code.empty() ? nullptr : code.data(), code.size(), block)) return false;
    r_code = static_cast<uint8_t*>(block);
    r_length = uint32_t(code.size());
    return true;
}

// The high byte goes first whatever the machine's byte order; ReadPixel reassembles it the same
// way.
void PushPixel(std::vector<uint8_t>& code, uint32_t pixel) {
    code.push_back(uint8_t(pixel >> 24));
    code.push_back(uint8_t(pixel >> 16));
    code.push_back(uint8_t(pixel >> 8));
    code.push_back(uint8_t(pixel));
}

// Runs the decoder loop over `length` bytes of code into `room` units; `unit` bytes per unit.
template <typename Put>
bool DecodeRuns(const uint8_t* code, size_t length, size_t room, size_t unit, Put put) {
    // A header's low seven bits count units. With the top bit set one unit follows and is
    // repeated, otherwise that many units follow: 0x83 0x41 gives three bytes of 0x41, and 0x02
    // 0x41 0x42 gives those two bytes once.
    size_t at = 0, written = 0;
    while (at < length) {
        uint8_t header = code[at++];
        size_t n = header & 0x7F;
        // `written` is at most `room` throughout, so the subtraction cannot wrap and no unit is
        // put beyond the output.
        if (n > room - written) return false;
        if (header & 0x80) {
            // A repeat of zero is the header alone; no unit follows it, so none may be skipped.
            if (n == 0) continue;
            if (length - at < unit) return false;
            for (size_t k = 0; k < n; ++k)
                put(written + k, code + at);
            at += unit;
        } else {
            // Dividing what is left avoids an overflow and also refuses a unit that is cut off at
            // the end.
            if ((length - at) / unit < n) return false;
            for (size_t k = 0; k < n; ++k)
                put(written + k, code + at + k * unit);
            at += n * unit;
        }
        written += n;
    }
    // Code that ends early is accepted and leaves the rest of the output as it was, which is why
    // the callers here clear their buffers first.
    return true;
}

uint32_t ReadPixel(const uint8_t* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

// Takes the high byte of each 16-bit channel and sets full alpha; transparency is added later from
// the mask.
uint32_t PaletteWord(const XoPaletteEntry& entry) {
    return 0xFF000000u | uint32_t(entry.red >> 8) << 16 | uint32_t(entry.green >> 8) << 8 | (entry.blue >> 8);
}

// A record being built; destroyed unless handed out.
struct Building {
    XoCompressedImage* image = nullptr;
    ~Building() { XoCompressedImageDestroy(image); }
    // Clears the pointer while returning it, so the destructor no longer holds the record.
    XoCompressedImage* take() { return std::exchange(image, nullptr); }
};

// Each array is stored in the record as soon as it exists, so a later failure leaves it to the
// record's owner to free. The extra byte keeps the request above zero for a count of 0.
bool AllocatePlanes(XoCompressedImage* image, uint32_t count) {
    void *planes, *lengths;
    if (!XoMemoryNew(size_t{count} * sizeof(uint8_t*) + 1, planes)) return false;
    image->planes = static_cast<uint8_t**>(planes);
    if (!XoMemoryNew(size_t{count} * sizeof(uint32_t) + 1, lengths)) return false;
    image->plane_lengths = static_cast<uint32_t*>(lengths);
    image->color_count = count;
    return true;
}

bool CopyPalette(XoCompressedImage* image, const XoPaletteEntry* palette, uint32_t count) {
    void* block;
    // One entry is copied even for a count of 0, so `palette` must have at least one to read.
    if (!XoMemoryAllocateCopy(palette, size_t{std::max(count, 1u)} * sizeof(XoPaletteEntry), block))
        return false;
    image->palette = static_cast<XoPaletteEntry*>(block);
    return true;
}

bool EncodeIndexed(const XoIndexedImageBitmap* bitmap, XoCompressedImage* image) {
    uint32_t n = bitmap->palette_count, width = bitmap->width, height = bitmap->height;
    bool transparent = XoIndexedImageBitmapHasTransparency(bitmap);
    uint32_t t = bitmap->transparent_index;
    // The transparent colour is taken out of the count and its palette entry moved to the end, so
    // the entries below `opaque` are the colours in use. The index stream and the planes have to
    // follow the same exchange.
    uint32_t opaque = transparent ? n - 1 : n;
    image->width = width;
    image->height = height;
    uint32_t row_size = XoRLEBitRowSize(width);
    if (!CopyPalette(image, bitmap->palette, n)) return false;
    if (transparent && t < n - 1) std::swap(image->palette[t], image->palette[n - 1]);

    // The one colour is transparent. A color_count of 0 would be read back as raw pixels, so the
    // picture is stored as one colour with an empty plane and an empty mask, which share the same
    // code.
    if (transparent && opaque == 0) {
        std::vector<uint8_t> zeros(size_t{row_size} * height, 0);
        if (!XoRLEEncodeRows(zeros.data(), row_size, height, image->mask, image->mask_length)) return false;
        if (!AllocatePlanes(image, 1)) return false;
        void* plane;
        if (!XoMemoryAllocateCopy(image->mask, std::max(image->mask_length, 1u), plane)) return false;
        image->planes[0] = static_cast<uint8_t*>(plane);
        image->plane_lengths[0] = image->mask_length;
        return true;
    }
    if (opaque > 8) {
        bool packed = opaque <= 16;
        // Up to 16 colours fit two pixels to a byte, with a spare half byte at the end of an odd
        // row.
        uint32_t stream_row = packed ? (width + 1) / 2 : width;
        std::vector<uint8_t> stream(size_t{stream_row} * height, 0);
        for (uint32_t y = 0; y < height; ++y) {
            const uint8_t* row = bitmap->indices + size_t{y} * bitmap->stride;
            uint8_t* out = stream.data() + size_t{y} * stream_row;
            for (uint32_t x = 0; x < width; ++x) {
                uint32_t index = row[x];
                // Follows the palette exchange. With 20 colours and transparent index 5, index 19
                // becomes 5; pixels that were 5 stay so and are hidden by the mask. If the
                // transparent index is itself the last one, it becomes 0. The result is below
                // `opaque`, so with 16 opaque colours it still fits in four bits.
                if (transparent && index == opaque) index = t == opaque ? 0 : t;
                if (packed)
                    out[x / 2] |= uint8_t((index & 0x0F) << ((x & 1) * 4));
                else
                    out[x] = uint8_t(index);
            }
        }
        if (!XoRLEEncodeBytes(stream.data(), stream.size(), image->data, image->length)) return false;
        image->color_count = opaque;
        if (transparent) {
            uint8_t* plane;
            uint32_t plane_row;
            // The plane marks the transparent pixels, while the mask must mark the opaque ones.
            // The loops below flip exactly `width` bits in each row, so the padding bits stay
            // zero.
            if (!XoIndexedImageBitmapGetPlanes(bitmap, t, 1, plane, plane_row)) return false;
            std::vector<uint8_t> mask(plane, plane + size_t{plane_row} * height);
            XoMemoryDeallocate(plane);
            for (uint32_t y = 0; y < height; ++y)
                for (uint32_t x = 0; x < width; ++x)
                    mask[size_t{y} * plane_row + x / 8] ^= uint8_t(0x80u >> (x & 7));
            if (!XoRLEEncodeRows(mask.data(), plane_row, height, image->mask, image->mask_length))
                return false;
        }
        return true;
    }
    uint8_t* planes;
    uint32_t plane_row;
    // All colours get a plane here, the transparent one included; its plane is flipped into the
    // mask below.
    if (!XoIndexedImageBitmapGetPlanes(bitmap, 0, n, planes, plane_row)) return false;
    std::vector<uint8_t> all(planes, planes + size_t{plane_row} * height * n);
    XoMemoryDeallocate(planes);
    size_t plane_size = size_t{plane_row} * height;
    if (transparent)
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x)
                all[t * plane_size + size_t{y} * plane_row + x / 8] ^= uint8_t(0x80u >> (x & 7));
    if (!AllocatePlanes(image, n)) return false;
    for (uint32_t k = 0; k < n; ++k)
        if (!XoRLEEncodeRows(all.data() + k * plane_size, plane_row, height, image->planes[k],
                             image->plane_lengths[k]))
            return false;
    if (transparent) {
        // The transparent plane becomes the mask, and the last plane takes its slot to match the
        // palette exchange. With 4 colours and transparent index 1, plane 1 turns into the mask
        // and plane 3 moves to slot 1.
        image->mask = std::exchange(image->planes[t], nullptr);
        image->mask_length = std::exchange(image->plane_lengths[t], 0);
        if (t != opaque) {
            image->planes[t] = std::exchange(image->planes[opaque], nullptr);
            image->plane_lengths[t] = std::exchange(image->plane_lengths[opaque], 0);
        }
    }
    // The plane array keeps n slots, but a slot past `opaque` has been emptied above, so the lower
    // count loses nothing.
    image->color_count = opaque;
    return true;
}

} // namespace

// Bits are rounded up to bytes and then to a multiple of four: a width of 32 gives 4 and a width
// of 33 gives 8.
uint32_t XoRLEBitRowSize(uint32_t width) {
    return ((width + 7) / 8 + 3) & ~3u;
}

bool XoRLEEncodeBytes(const uint8_t* d, size_t n, uint8_t*& r_code, uint32_t& r_length) {
    try {
        std::vector<uint8_t> code;
        // Room for literal runs of full length. Short mixed runs can need more, in which case the
        // vector grows: one byte followed by an equal pair takes 4 bytes for 3.
        code.reserve(n + n / kMaxRun + 1);
        for (size_t i = 0; i < n;) {
            if (i + 1 < n && d[i] == d[i + 1]) {
                size_t k = 1;
                // A longer repeat is split, so 300 equal bytes become runs of 127, 127 and 46.
                while (i + k < n && d[i + k] == d[i] && k < kMaxRun)
                    ++k;
                code.push_back(uint8_t(k | 0x80));
                code.push_back(d[i]);
                i += k;
                continue;
            }
            size_t k = 1;
            // A literal run stops before two equal bytes so that they can start a repeat: A B B B
            // C is coded as 1 A, three times B, 1 C.
            for (size_t j = i + 1; j < n && !(j + 1 < n && d[j] == d[j + 1]) && k < kMaxRun; ++j)
                ++k;
            code.push_back(uint8_t(k));
            code.insert(code.end(), d + i, d + i + k);
            i += k;
        }
        return Emit(code, r_code, r_length);
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
}

// Codes rows as if each were padded with zeros to a multiple of four bytes; rows of 5 bytes are
// coded as 8. XoRLEDecodeRows must be given the same row size to drop the padding again.
bool XoRLEEncodeRows(const uint8_t* bytes, uint32_t row_size, uint32_t row_count, uint8_t*& r_code,
                     uint32_t& r_length) {
    uint32_t padded = (row_size + 3) & ~3u;
    if (padded == row_size) return XoRLEEncodeBytes(bytes, size_t{row_size} * row_count, r_code, r_length);
    try {
        std::vector<uint8_t> rows(size_t{padded} * row_count, 0);
        for (uint32_t y = 0; y < row_count; ++y)
            std::memcpy(rows.data() + size_t{y} * padded, bytes + size_t{y} * row_size, row_size);
        return XoRLEEncodeBytes(rows.data(), rows.size(), r_code, r_length);
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
}

bool XoRLEEncodePixels(const uint32_t* p, size_t byte_length, uint8_t*& r_code, uint32_t& r_length) {
    // The length is in bytes, and a remainder of less than one pixel is left out.
    size_t count = byte_length / 4;
    try {
        std::vector<uint8_t> code;
        code.reserve(byte_length + count / kMaxRun + 1);
        for (size_t i = 0; i < count;) {
            if (i + 1 < count && p[i] == p[i + 1]) {
                size_t k = 1;
                while (i + k < count && p[i + k] == p[i] && k < kMaxRun)
                    ++k;
                code.push_back(uint8_t(k | 0x80));
                PushPixel(code, p[i]);
                i += k;
                continue;
            }
            size_t k = 1;
            // Unlike the byte version, the last pixel does not join a literal run: A B C becomes a
            // run of two and a run of one. The decoder reads either form.
            for (size_t j = i + 1; j + 1 < count && p[j] != p[j + 1] && k < kMaxRun; ++j)
                ++k;
            code.push_back(uint8_t(k));
            for (size_t m = 0; m < k; ++m)
                PushPixel(code, p[i + m]);
            i += k;
        }
        return Emit(code, r_code, r_length);
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
}

// False when the code is cut short or holds more than `output_size`. The runs before the fault
// have been written by then.
bool XoRLEDecodeBytes(const uint8_t* code, size_t length, uint8_t* output, size_t output_size) {
    return DecodeRuns(code, length, output_size, 1,
                      [output](size_t at, const uint8_t* from) { output[at] = *from; });
}

bool XoRLEDecodeRows(const uint8_t* code, size_t length, uint32_t row_size, uint32_t row_count,
                     uint8_t* output, size_t output_size) {
    uint32_t padded = (row_size + 3) & ~3u;
    if (output_size < size_t{row_size} * row_count) return false;
    // Rows that need no padding are decoded straight into the output, limited to the rows asked
    // for even if the buffer is larger.
    if (padded == row_size) return XoRLEDecodeBytes(code, length, output, size_t{row_size} * row_count);
    try {
        std::vector<uint8_t> rows(size_t{padded} * row_count, 0);
        if (!XoRLEDecodeBytes(code, length, rows.data(), rows.size())) return false;
        for (uint32_t y = 0; y < row_count; ++y)
            std::memcpy(output + size_t{y} * row_size, rows.data() + size_t{y} * padded, row_size);
        return true;
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
}

// `output_size` is in bytes, while the room handed to the run loop is in whole pixels.
bool XoRLEDecodePixels(const uint8_t* code, size_t length, uint32_t* output, size_t output_size) {
    return DecodeRuns(code, length, output_size / 4, 4,
                      [output](size_t at, const uint8_t* from) { output[at] = ReadPixel(from); });
}

// Builds one bit plane for each of `count` indices from `first` on, with a bit set where a pixel
// has that index. The leftmost pixel is the top bit, so x = 10 is 0x20 in the second byte. The
// caller frees the block with XoMemoryDeallocate.
bool XoIndexedImageBitmapGetPlanes(const XoIndexedImageBitmap* bitmap, uint32_t first, uint32_t count,
                                   uint8_t*& r_planes, uint32_t& r_row_size) {
    uint32_t row_size = XoRLEBitRowSize(bitmap->width);
    size_t plane_size = size_t{row_size} * bitmap->height;
    void* block;
    // The bits are ORed in below, so this relies on the block starting out zeroed.
    if (!XoMemoryNew(std::max<size_t>(plane_size * count, 1), block)) return false;
    uint8_t* planes = static_cast<uint8_t*>(block);
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        const uint8_t* row = bitmap->indices + size_t{y} * bitmap->stride;
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            uint32_t index = row[x];
            // Testing `index < first` beforehand keeps the subtraction from wrapping; pixels of
            // other indices set no bit.
            if (index < first || index - first >= count) continue;
            planes[(index - first) * plane_size + size_t{y} * row_size + x / 8] |= uint8_t(0x80u >> (x & 7));
        }
    }
    r_planes = planes;
    r_row_size = row_size;
    return true;
}

bool XoImageCompressRLE(const XoImageBitmap* bitmap, XoCompressedImage*& r_image) {
    XoIndexedImageBitmap* indexed;
    if (XoImageBitmapToIndexedExact(bitmap, indexed)) {
        bool ok = XoIndexedImageCompressRLE(indexed, r_image);
        XoIndexedImageBitmapDestroy(indexed);
        return ok;
    }
    // The exact conversion fails for too many colours as well as for lack of memory; the pending
    // error decides whether to go on with raw pixels.
    if (XoErrorIsPendingOutOfMemory()) return false;
    Building building;
    if (!XoCompressedImageCreate(kXoCompressedImageRLE, building.image)) return false;
    XoCompressedImage* image = building.image;
    image->width = bitmap->width;
    image->height = bitmap->height;
    try {
        // The rows are gathered without gaps, so the stride stays out of the code and a run may
        // cross from one row into the next.
        std::vector<uint32_t> pixels(size_t{bitmap->width} * bitmap->height);
        for (uint32_t y = 0; y < bitmap->height; ++y)
            std::memcpy(pixels.data() + size_t{y} * bitmap->width, XoImageBitmapRow(bitmap, y),
                        size_t{bitmap->width} * 4);
        if (!XoRLEEncodePixels(pixels.data(), pixels.size() * 4, image->data, image->length)) return false;
        if (bitmap->has_transparency) {
            uint32_t mask_row = (bitmap->width + 7) / 8;
            std::vector<uint8_t> mask(size_t{mask_row} * bitmap->height);
            XoImageBitmapCreateMask(bitmap, mask.data(), mask_row, 0);
            if (!XoRLEEncodeRows(mask.data(), mask_row, bitmap->height, image->mask, image->mask_length))
                return false;
        }
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    r_image = building.take();
    return true;
}

bool XoIndexedImageCompressRLE(const XoIndexedImageBitmap* bitmap, XoCompressedImage*& r_image) {
    Building building;
    if (!XoCompressedImageCreate(kXoCompressedImageRLE, building.image)) return false;
    // The vectors in EncodeIndexed may throw; this turns that into an error, and `building`
    // destroys the half-made record.
    try {
        if (!EncodeIndexed(bitmap, building.image)) return false;
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    r_image = building.take();
    return true;
}

bool XoImageDecompressRLE(const XoCompressedImage* image, XoImageBitmap*& r_bitmap) {
    uint32_t width = image->width, height = image->height, colours = image->color_count;
    // The record's kind and size are checked before anything is allocated from them.
    if (image->code != kXoCompressedImageRLE || !XoImageSizeIsWithinBudget(width, height)) return false;
    XoImageBitmap* bitmap;
    if (!XoImageBitmapCreate(width, height, bitmap)) return false;
    // Pixels that the code or the planes do not reach must read as zero.
    std::memset(bitmap->pixels, 0, size_t{bitmap->stride} * height);
    size_t pixel_count = size_t{width} * height;
    bool ok = true;
    try {
        if (colours == 0) {
            // Null data counts as empty code. The pixels are written as one run, so the bitmap's
            // rows must follow each other without gaps.
            ok = XoRLEDecodePixels(image->data, image->data != nullptr ? image->length : 0, bitmap->pixels,
                                   pixel_count * 4);
        } else if (colours > 8) {
            bool packed = colours <= 16;
            uint32_t stream_row = packed ? (width + 1) / 2 : width;
            std::vector<uint8_t> stream(size_t{stream_row} * height, 0);
            ok = image->palette != nullptr &&
                 XoRLEDecodeBytes(image->data, image->data != nullptr ? image->length : 0, stream.data(),
                                  stream.size());
            for (uint32_t y = 0; ok && y < height; ++y) {
                uint32_t* row = XoImageBitmapRow(bitmap, y);
                const uint8_t* from = stream.data() + size_t{y} * stream_row;
                for (uint32_t x = 0; x < width; ++x) {
                    uint32_t index = packed ? (from[x / 2] >> ((x & 1) * 4)) & 0x0F : from[x];
                    // An index beyond the colours becomes a zero pixel, so damaged code cannot
                    // read past the palette entries in use.
                    row[x] = index < colours ? PaletteWord(image->palette[index]) : 0;
                }
            }
        } else {
            uint32_t row_size = (width + 7) / 8;
            std::vector<uint8_t> plane(size_t{row_size} * height);
            ok = image->palette != nullptr && image->planes != nullptr && image->plane_lengths != nullptr;
            for (uint32_t k = 0; ok && k < colours; ++k) {
                // The buffer is shared by the planes, and short code leaves its tail unwritten, so
                // bits of the previous colour would otherwise show through.
                std::fill(plane.begin(), plane.end(), 0);
                // A missing plane means that no pixel has this colour.
                if (image->planes[k] == nullptr) continue;
                ok = XoRLEDecodeRows(image->planes[k], image->plane_lengths[k], row_size, height,
                                     plane.data(), plane.size());
                uint32_t word = PaletteWord(image->palette[k]);
                for (uint32_t y = 0; ok && y < height; ++y) {
                    uint32_t* row = XoImageBitmapRow(bitmap, y);
                    const uint8_t* bits = plane.data() + size_t{y} * row_size;
                    for (uint32_t x = 0; x < width; ++x)
                        if (bits[x / 8] & (0x80u >> (x & 7))) row[x] = word;
                }
            }
        }
        if (ok && image->mask != nullptr) {
            // The unpadded row size suffices, since the row decoder pads it as the encoder did: a
            // width of 20 gives 3 here and 4 in the code.
            uint32_t row_size = (width + 7) / 8;
            std::vector<uint8_t> mask(size_t{row_size} * height, 0);
            ok = XoRLEDecodeRows(image->mask, image->mask_length, row_size, height, mask.data(), mask.size());
            if (ok) {
                XoMaskBitsToAlpha(bitmap->pixels, bitmap->stride, mask.data(), row_size, 0, width, height);
                XoImageBitmapCheckTransparency(bitmap);
            }
        } else if (ok) {
            // Without a mask the picture is opaque, whatever alpha the stored pixels carried.
            for (size_t i = 0; i < pixel_count; ++i)
                bitmap->pixels[i] |= 0xFF000000u;
            bitmap->has_transparency = bitmap->has_partial_alpha = false;
        }
    } catch (const std::bad_alloc&) {
        ok = XoErrorThrowOutOfMemory();
    }
    // Each failure above ends here with the bitmap destroyed and r_bitmap left unset.
    if (!ok) {
        XoImageBitmapDestroy(bitmap);
        return false;
    }
    r_bitmap = bitmap;
    return true;
}
