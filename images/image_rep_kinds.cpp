// The representation kinds: referenced files, resident compressed bytes, drawing-format bytes,
// legacy run-length records, raw pixel data and resampled copies of another representation.
#include "images/image_rep.h"

#include "exec/interface_settings.h"
#include "foundation/io/system_files.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "images/formats/image_budget.h"
#include "images/formats/palette.h"
#include "images/formats/resample.h"
#include "images/formats/rle.h"
#include "platform/windows/colour_management.h"
#include "runtime/colour_parsing.h"
#include "runtime/secure_mode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <new>

// Gives each kind of representation its own way to supply a size and pixels, and builds them
// through creator functions. A creator first copies or retains what the representation needs, then
// hands it out with its first reference; no file is read and no pixel decoded at that point.
// Decoding comes later, when the shared base class calls loadHeader for the size and frame count
// and loadFrames for the bitmaps, or, for file and resident bytes, openStream to feed an image
// loader. A resampled representation has no pixels of its own and locks the frames of its source
// while it loads. The codec options at the end connect colour names, a fallback palette and colour
// conversion to the decoders.
bool XoImageRepFindInCache(XoStringRef name, XoImageRep*& r_rep);

namespace {

// A copy of `length` bytes (none for 0).
bool CopyBytes(const void* bytes, uint32_t length, uint8_t*& r_copy) {
    // A zero length succeeds with a null copy, so whoever keeps the result must test the length
    // before reading through the pointer.
    r_copy = nullptr;
    if (length == 0) return true;
    if (!XoMemoryNewTyped(length, r_copy)) return false;
    std::memcpy(r_copy, bytes, length);
    return true;
}

// Last step of the creators. A representation starts with a count of 0, so the retain here makes
// the caller's first reference. Null is accepted so that the result of a non-throwing new can be
// passed straight in; it becomes an out-of-memory error and r_rep stays untouched.
template <typename Rep> bool Hand(Rep* rep, XoImageRep*& r_rep) {
    if (rep == nullptr) return XoErrorThrowOutOfMemory();
    r_rep = XoImageRepRetain(rep);
    return true;
}

// A file, read whole when secure mode allows disk access; a path of the forms "file:" and
// "binfile:" names a file the same way. No other source is read: a path is never evaluated
// as an expression or fetched from the network.
class ReferencedImageRep final : public XoLoadableImageRep {
  public:
    // Path and key are retained separately because they may be different strings; the cache
    // compares only the key.
    ReferencedImageRep(XoStringRef path, XoStringRef key)
        : m_path(XoValueRetainAs(path)), m_key(XoValueRetainAs(key)) {}
    ~ReferencedImageRep() override {
        // Called here because, once the base destructor runs, a virtual call no longer reaches
        // this class's closeStream and the file's data would stay retained.
        closeStream();
        XoValueRelease(m_path);
        XoValueRelease(m_key);
    }
    uint32_t getType() const override { return kXoImageRepReferenced; }
    XoStringRef getSearchKey() const override { return m_key; }

  protected:
    bool openStream(XoStreamRef& r_stream) override {
        // Tested at each open rather than at creation, so a representation can be created while
        // disk access is barred and fails only when its picture is needed.
        if (!XoSecureModeCanAccessDisk()) return false;
        XoStringRef path = m_path;
        XoStringRef stripped = nullptr;
        static const char* const kPrefixes[] = {"binfile:", "file:"};
        for (const char* prefix : kPrefixes) {
            uint32_t length = uint32_t(std::strlen(prefix));
            // The prefix is matched without regard to case and cut off for the read alone; m_path
            // and the key keep it. For "binfile:a.png" the prefix length is 8, the range is {8, 13
            // - 8}, and the file read is "a.png".
            if (XoStringBeginsWithCString(m_path, prefix, kXoStringOptionsCaseless)) {
                if (!XoStringCopySubstring(m_path, XoRange{length, XoStringGetLength(m_path) - length},
                                           stripped))
                    return false;
                path = stripped;
                break;
            }
        }
        XoDataRef data = nullptr;
        bool read = XoSFileGetContents(path, data);
        // Still null when no prefix matched. From here on path may point to a released string and
        // must not be used again.
        XoValueRelease(stripped);
        // A pending out-of-memory error is the one kind left standing for the caller to see;
        // others are cleared and the failure shows only in the false result.
        if (!read) {
            // A file that cannot be read is no picture, not an error of the caller.
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
            return false;
        }
        if (!XoMemoryInputStreamCreate(XoDataGetBytePtr(data), XoDataGetLength(data), r_stream)) {
            XoValueRelease(data);
            return false;
        }
        // Holds the bytes for as long as the stream made over them is open. The assignment does
        // not release an earlier value, so closeStream has to run between two successful opens.
        m_data = data;
        return true;
    }
    void closeStream() override {
        XoValueRelease(m_data);
        // Clearing the field lets closeStream run again, as the destructor does, without releasing
        // the data twice.
        m_data = nullptr;
    }

  private:
    XoStringRef m_path;
    XoStringRef m_key;
    XoDataRef m_data = nullptr;
};

class ResidentImageRep final : public XoLoadableImageRep {
  public:
    // Takes ownership of bytes, which must come from the XoMemory allocator because the destructor
    // frees them with XoMemoryDelete. The pointer is null when length is 0.
    ResidentImageRep(uint8_t* bytes, uint32_t length) : m_bytes(bytes), m_length(length) {}
    ~ResidentImageRep() override { XoMemoryDelete(m_bytes); }
    uint32_t getType() const override { return kXoImageRepResident; }
    const uint8_t* bytes() const { return m_bytes; }
    uint32_t length() const { return m_length; }

  protected:
    bool openStream(XoStreamRef& r_stream) override {
        // The stream is made over the representation's own bytes, which live until its destructor,
        // so unlike the file kind this one has nothing to release when the stream closes.
        return XoMemoryInputStreamCreate(m_bytes, m_length, r_stream);
    }

  private:
    uint8_t* m_bytes;
    uint32_t m_length;
};

// Drawing-format bytes: "TvD", a zero byte, then the width and height as little-endian 32-bit
// floats. The picture is played back by the graphics layer, never decoded to pixels.
class VectorImageRep final : public XoCachedImageRep {
  public:
    VectorImageRep(uint8_t* bytes, uint32_t length) : m_bytes(bytes), m_length(length) {}
    ~VectorImageRep() override { XoMemoryDelete(m_bytes); }
    uint32_t getType() const override { return kXoImageRepVector; }
    uint32_t getDataCompression() override { return kXoCompressedImageDrawing; }
    uint32_t getFrameCount() override { return 1; }
    const uint8_t* bytes() const { return m_bytes; }
    uint32_t length() const { return m_length; }

  protected:
    bool loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) override {
        // The length test comes first: it covers the 4 leading bytes and two 4-byte floats, and
        // keeps memcmp away from the null pointer of an empty representation.
        if (m_length < 12 || std::memcmp(m_bytes, "TvD", 3) != 0) return false;
        float sides[2];
        for (int i = 0; i < 2; ++i) {
            // The sides lie at offsets 4 and 8. Each word is assembled byte by byte, so neither
            // alignment nor the host's byte order matters: 00 00 28 41 gives 0x41280000, which is
            // 10.5.
            const uint8_t* at = m_bytes + 4 + 4 * i;
            uint32_t word =
                uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
            std::memcpy(&sides[i], &word, 4);
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused too. The upper bound also keeps the later conversion to an integer in range.
            if (!(sides[i] >= 0.0f && sides[i] <= 65535.0f)) return false;
        }
        // Rounded up so that a fractional edge still fits: a width of 10.5 is reported as 11.
        r_width = uint32_t(std::ceil(sides[0]));
        r_height = uint32_t(std::ceil(sides[1]));
        r_frame_count = 1;
        return true;
    }
    // Fails without touching the outputs, since this kind has no pixels to offer as bitmaps.
    bool loadFrames(XoImageBitmapFrame*&, uint32_t&, bool&) override { return false; }

  private:
    uint8_t* m_bytes;
    uint32_t m_length;
};

class CompressedImageRep final : public XoCachedImageRep {
  public:
    // Takes ownership of the record, which the destructor destroys; the creator passes in its own
    // copy, never the caller's record.
    explicit CompressedImageRep(XoCompressedImage* image) : m_image(image) {}
    ~CompressedImageRep() override { XoCompressedImageDestroy(m_image); }
    uint32_t getType() const override { return kXoImageRepCompressed; }
    uint32_t getDataCompression() override { return 0; }
    uint32_t getFrameCount() override { return 1; }
    const XoCompressedImage* image() const { return m_image; }

  protected:
    bool loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) override {
        r_width = m_image->width;
        r_height = m_image->height;
        r_frame_count = 1;
        return true;
    }
    bool loadFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count, bool& r_premultiplied) override {
        XoImageBitmap* bitmap;
        if (!XoImageDecompressRLE(m_image, bitmap)) return false;
        // Tells the base class that the colours of the unpacked bitmap are not multiplied by
        // alpha.
        r_premultiplied = false;
        return XoImageSingleFrame(bitmap, r_frames, r_count);
    }

  private:
    XoCompressedImage* m_image;
};

class PixelDataImageRep final : public XoCachedImageRep {
  public:
    // The data is retained, not copied, and its length is not checked against the size here;
    // loadFrames copes with data that is too short.
    PixelDataImageRep(XoDataRef data, uint32_t width, uint32_t height, uint32_t format, bool premultiplied)
        : m_data(XoValueRetainAs(data)), m_width(width), m_height(height), m_format(format),
          m_premultiplied(premultiplied) {}
    ~PixelDataImageRep() override { XoValueRelease(m_data); }
    uint32_t getType() const override { return kXoImageRepPixelData; }
    uint32_t getDataCompression() override { return 0; }
    uint32_t getFrameCount() override { return 1; }

  protected:
    bool loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) override {
        r_width = m_width;
        r_height = m_height;
        r_frame_count = 1;
        return true;
    }
    bool loadFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count, bool& r_premultiplied) override {
        // The size comes straight from the creator's caller, so it is checked before memory for
        // the bitmap is requested.
        if (!XoImageSizeIsWithinBudget(m_width, m_height)) return false;
        XoImageBitmap* bitmap;
        if (!XoImageBitmapCreate(m_width, m_height, bitmap)) return false;
        const uint8_t* bytes = XoDataGetBytePtr(m_data);
        // Whole words only; up to three trailing bytes are ignored. A 3 by 2 picture needs 6
        // words, so with 18 bytes there are 4, and the last two pixels take the filler below.
        uint64_t words = XoDataGetLength(m_data) / 4;
        uint64_t index = 0;
        for (uint32_t y = 0; y < m_height; ++y) {
            uint32_t* row = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < m_width; ++x, ++index) {
                if (index >= words) {
                    // Pixels beyond the end of the data get alpha 1 and colour 0, so every pixel
                    // of the bitmap is written.
                    row[x] = 0x01000000u;
                    continue;
                }
                uint32_t word;
                // Copied rather than read through a cast pointer, because the data need not be
                // aligned for 32-bit access.
                std::memcpy(&word, bytes + index * 4, 4);
                uint8_t red, green, blue, alpha;
                XoImagePixelDecode(m_format, word, red, green, blue, alpha);
                row[x] = uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | blue;
            }
        }
        XoImageBitmapCheckTransparency(bitmap);
        // Passes on what the creator's caller declared; the pixels themselves are not converted.
        r_premultiplied = m_premultiplied;
        return XoImageSingleFrame(bitmap, r_frames, r_count);
    }

  private:
    XoDataRef m_data;
    // Separate from the private fields of the same names in the base class: these hold what the
    // creator was given.
    uint32_t m_width, m_height, m_format;
    bool m_premultiplied;
};

class ResampledImageRep final : public XoCachedImageRep {
  public:
    // Retaining the source keeps it alive for later decoding, and also keeps its address from
    // being reused, which matches relies on when it compares pointers.
    ResampledImageRep(uint32_t width, uint32_t height, bool flip_h, bool flip_v, XoImageRep* source)
        : m_width(width), m_height(height), m_flip_h(flip_h), m_flip_v(flip_v),
          m_source(XoImageRepRetain(source)) {}
    ~ResampledImageRep() override { XoImageRepRelease(m_source); }
    uint32_t getType() const override { return kXoImageRepResampled; }
    uint32_t getDataCompression() override { return m_source->getDataCompression(); }
    uint32_t getFrameCount() override { return m_source->getFrameCount(); }
    bool matches(uint32_t width, uint32_t height, bool flip_h, bool flip_v, XoImageRep* source) const {
        return width == m_width && height == m_height && flip_h == m_flip_h && flip_v == m_flip_v &&
               source == m_source;
    }

  protected:
    bool loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) override {
        r_frame_count = m_source->getFrameCount();
        r_width = m_width;
        r_height = m_height;
        // A source without frames counts as unreadable, so the header fails although the target
        // size is known.
        return r_frame_count > 0;
    }
    bool loadFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count, bool& r_premultiplied) override {
        uint32_t count = m_source->getFrameCount(), width, height;
        if (count == 0 || !m_source->getGeometry(width, height) || width == 0 || height == 0) return false;
        // The larger of the two scales, so a source with several versions can choose by the more
        // demanding side. From 400 by 200 to 100 by 100 the scales are 0.25 and 0.5, and 0.5 is
        // requested.
        float density = std::max(float(m_width) / float(width), float(m_height) / float(height));
        XoImageBitmapFrame* frames;
        if (!XoMemoryNewTyped(count, frames)) return false;
        std::memset(frames, 0, sizeof(XoImageBitmapFrame) * count);
        for (uint32_t i = 0; i < count; ++i) {
            XoImageBitmap* source;
            uint32_t duration = 0;
            if (!m_source->getFrameDuration(i, duration) || !m_source->lockBitmapFrame(i, density, source)) {
                // Only the entries before i hold a bitmap, so i is the count to destroy.
                XoImageBitmapFramesDestroy(frames, i);
                return false;
            }
            XoImageBitmap* scaled = nullptr;
            bool ok = XoImageBitmapResample(source, m_width, m_height, 2, scaled);
            // Unlocked before the result is examined, so the source's lock is balanced on failure
            // as well as on success.
            m_source->unlockBitmapFrame(i, source);
            if (!ok) {
                XoImageBitmapFramesDestroy(frames, i);
                return false;
            }
            XoImageBitmapFlip(scaled, m_flip_h, m_flip_v);
            // Keeps the source frame's duration, so an animation runs at the same pace after
            // resampling.
            frames[i] = XoImageBitmapFrame{scaled, duration, 1.0f, 1.0f};
        }
        r_frames = frames;
        r_count = count;
        r_premultiplied = false;
        return true;
    }

  private:
    uint32_t m_width, m_height;
    bool m_flip_h, m_flip_v;
    XoImageRep* m_source;
};

bool LookupColour(void*, const char* name, uint32_t& r_colour) {
    XoColor colour;
    // A name that cannot be parsed leaves r_colour untouched and returns false.
    if (XoColourParseText(name, colour) == XoColourTextForm::kNone) return false;
    // The shifts keep the high byte of each component and pack them as 0xRRGGBB: 0xFFFF, 0x8000,
    // 0x0000 becomes 0xFF8000.
    r_colour =
        uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 | uint32_t(colour.blue >> 8);
    return true;
}

// The engine's colour management for the codecs: pictures with a colour space of their own are
// converted into the screen's, sRGB.
bool CreateColourTransform(void*, const XoImageColorSpaceInfo& info, void*& r_transform) {
    XoColorSpaceDescription description;
    description.kind = info.kind;
    std::copy(std::begin(info.calibrated), std::end(info.calibrated), description.calibrated);
    // Only the pointer is copied, so the profile bytes must remain valid throughout the create
    // call below.
    description.profile = info.profile;
    description.profile_length = info.profile_length;
    r_transform = XoColorTransformCreate(description);
    return r_transform != nullptr;
}
void ApplyColourTransform(void*, void* transform, XoImageBitmap* bitmap) {
    XoColorTransformApply(static_cast<XoColorTransform*>(transform), bitmap->width, bitmap->height,
                          bitmap->stride, bitmap->pixels);
}
void ReleaseColourTransform(void*, void* transform) {
    XoColorTransformDestroy(static_cast<XoColorTransform*>(transform));
}
// Has static storage because the codec options keep a pointer to it. The callbacks ignore their
// first argument, so no context is supplied.
constexpr XoImageColorTransformer kColourTransformer = {nullptr, CreateColourTransform, ApplyColourTransform,
                                                        ReleaseColourTransform};

} // namespace

bool XoImageRepCreateReferenced(XoStringRef path, XoStringRef search_key, XoImageRep*& r_rep) {
    return Hand(new (std::nothrow) ReferencedImageRep(path, search_key), r_rep);
}

bool XoImageRepCreateWithFileName(XoStringRef name, XoImageRep*& r_rep) {
    if (XoImageRepFindInCache(name, r_rep)) return true;
    // Using the name as key as well lets a later request find this representation. The comparison
    // is exact, so "a.png" and "file:a.png" get one each, though both read the same file.
    return XoImageRepCreateReferenced(name, name, r_rep);
}

bool XoImageRepCreateResident(const void* bytes, uint32_t length, XoImageRep*& r_rep) {
    uint8_t* copy;
    if (!CopyBytes(bytes, length, copy)) return false;
    ResidentImageRep* rep = new (std::nothrow) ResidentImageRep(copy, length);
    // The copy belongs to the representation only once that exists; otherwise it is freed here,
    // before Hand reports the error.
    if (rep == nullptr) XoMemoryDelete(copy);
    return Hand(rep, r_rep);
}

bool XoImageRepCreateVector(const void* bytes, uint32_t length, XoImageRep*& r_rep) {
    uint8_t* copy;
    if (!CopyBytes(bytes, length, copy)) return false;
    VectorImageRep* rep = new (std::nothrow) VectorImageRep(copy, length);
    if (rep == nullptr) XoMemoryDelete(copy);
    return Hand(rep, r_rep);
}

bool XoImageRepCreateWithData(XoDataRef data, XoImageRep*& r_rep) {
    const uint8_t* bytes = XoDataGetBytePtr(data);
    uint32_t length = XoDataGetLength(data);
    // Only the three leading bytes are examined, so a 5-byte block starting with them still
    // becomes a vector representation, and loadHeader then refuses it as shorter than 12 bytes.
    if (length > 2 && std::memcmp(bytes, "TvD", 3) == 0) return XoImageRepCreateVector(bytes, length, r_rep);
    return XoImageRepCreateResident(bytes, length, r_rep);
}

bool XoImageRepCreateCompressed(const XoCompressedImage* image, XoImageRep*& r_rep) {
    XoCompressedImage* copy;
    if (!XoCompressedImageCopy(image, copy)) return false;
    CompressedImageRep* rep = new (std::nothrow) CompressedImageRep(copy);
    if (rep == nullptr) XoCompressedImageDestroy(copy);
    return Hand(rep, r_rep);
}

bool XoImageRepCreatePixelData(XoDataRef data, uint32_t width, uint32_t height, uint32_t format,
                               bool premultiplied, XoImageRep*& r_rep) {
    return Hand(new (std::nothrow) PixelDataImageRep(data, width, height, format, premultiplied), r_rep);
}

bool XoImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_horizontal, bool flip_vertical,
                               XoImageRep* source, XoImageRep*& r_rep) {
    return Hand(new (std::nothrow) ResampledImageRep(width, height, flip_horizontal, flip_vertical, source),
                r_rep);
}

bool XoImageRepResampledMatches(XoImageRep* rep, uint32_t width, uint32_t height, bool flip_horizontal,
                                bool flip_vertical, XoImageRep* source) {
    // Any kind may be passed: the cast gives null for a null pointer or another kind, and the
    // answer is then false.
    auto* resampled = dynamic_cast<ResampledImageRep*>(rep);
    return resampled != nullptr && resampled->matches(width, height, flip_horizontal, flip_vertical, source);
}

void XoImageRepGetData(XoImageRep* rep, const uint8_t*& r_bytes, uint32_t& r_length) {
    // Set first, so other kinds and a null rep leave null and 0. An empty resident representation
    // answers the same. The pointer is borrowed and lasts only as long as the representation.
    r_bytes = nullptr;
    r_length = 0;
    if (auto* resident = dynamic_cast<ResidentImageRep*>(rep)) {
        r_bytes = resident->bytes();
        r_length = resident->length();
    } else if (auto* vector = dynamic_cast<VectorImageRep*>(rep)) {
        r_bytes = vector->bytes();
        r_length = vector->length();
    }
}

const XoCompressedImage* XoImageRepGetCompressed(XoImageRep* rep) {
    auto* compressed = dynamic_cast<CompressedImageRep*>(rep);
    return compressed != nullptr ? compressed->image() : nullptr;
}

const XoImageCodecOptions* XoImageEngineCodecOptions() {
    static XoImageCodecOptions options;
    static XoPaletteEntry fallback[255];
    static bool made = false;
    // The palette and callbacks are filled in on the first call only, so later changes to the
    // palette colours are not picked up.
    if (!made) {
        for (uint32_t i = 0; i < 255; ++i) {
            XoColor colour;
            XoColorFromPaletteIndex(i, colour);
            fallback[i] = XoPaletteEntry{colour.red, colour.green, colour.blue};
        }
        options.fallback_palette = fallback;
        options.fallback_count = 255;
        options.lookup_color = LookupColour;
        options.transformer = &kColourTransformer;
        made = true;
    }
    // Refreshed on every call, unlike the palette. Callers share one static record, so a pointer
    // kept from an earlier call sees the new values too.
    options.screen_gamma = Xoscreengamma;
    options.jpeg_quality = Xojpegquality;
    return &options;
}
