// The image's property rows over the control's: the hot spot, the file reference, the buffering,
// dithering and mask flags, the stored size, the frames and their animation passes, the natural
// size, the stored picture as text, the pixels, mask and alpha as data, the resize quality, the
// stored format, the angle, the centre rectangle and the metadata.
#include "images/image.h"

#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "images/image_import.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <iterator>

namespace {

using Target = XoPropertyTarget;

// Connects script properties to an image. The rows at the end pair property ids with getters and,
// for writable properties, setters; getPropertyTable hands out that table, chained to the
// control's. The functions keep no state between them and work on the target's object, which the
// static cast does not check, so the table fits images alone. Failures that scripts should see set
// the context's status, while getters that merely find no picture answer zero or empty and drop
// the error unless memory ran out. Setters that replace the picture or its file reference finish
// with pictureChanged.
XoImage* ImageOf(const Target& target) {
    return static_cast<XoImage*>(target.object);
}

// Hot spot positions count from 1. With a size of 64, 0 becomes 1 and 100 becomes 64; sizes above
// 32767 are capped because the result is 16 bits wide.
int16_t Clamped(int32_t value, uint32_t size) {
    if (value < 1) return 1;
    if (uint32_t(value) > size) return int16_t(size > 32767 ? 32767 : size);
    return int16_t(value);
}

void GetXHot(XoExecContext&, const Target& target, int16_t& r_value) {
    r_value = ImageOf(target)->getHotSpotX();
}

void SetXHot(XoExecContext&, const Target& target, int16_t value) {
    XoImage* image = ImageOf(target);
    uint32_t width, height;
    // The limit is the source picture's size, not that of the rectangle the image is shown in.
    image->getSourceSize(width, height);
    image->setHotSpot(Clamped(value, width), image->getHotSpotY());
}

void GetYHot(XoExecContext&, const Target& target, int16_t& r_value) {
    r_value = ImageOf(target)->getHotSpotY();
}

void SetYHot(XoExecContext&, const Target& target, int16_t value) {
    XoImage* image = ImageOf(target);
    uint32_t width, height;
    image->getSourceSize(width, height);
    image->setHotSpot(image->getHotSpotX(), Clamped(value, height));
}

void GetHotSpot(XoExecContext&, const Target& target, XoPoint& r_point) {
    r_point = XoPoint{ImageOf(target)->getHotSpotX(), ImageOf(target)->getHotSpotY()};
}

void SetHotSpot(XoExecContext&, const Target& target, const XoPoint& point) {
    XoImage* image = ImageOf(target);
    uint32_t width, height;
    image->getSourceSize(width, height);
    // Both sides are set in one call, where the single-side setters pass the other side back
    // unchanged.
    image->setHotSpot(Clamped(point.x, width), Clamped(point.y, height));
}

void GetFileName(XoExecContext&, const Target& target, XoStringRef& r_name) {
    XoImage* image = ImageOf(target);
    // The name counts only while the flag is set; without it the property reads as empty.
    XoStringRef name = image->hasFlag(kXoImageFlagHasFileName) ? image->getFileName() : nullptr;
    r_name = XoValueRetainAs(name != nullptr ? name : kXoEmptyString);
}

void SetFileName(XoExecContext& context, const Target& target, XoStringRef name) {
    XoImage* image = ImageOf(target);
    XoStringRef current = image->getFileName() != nullptr ? image->getFileName() : kXoEmptyString;
    bool empty = XoStringIsEmpty(name);
    bool referenced = image->hasFlag(kXoImageFlagHasFileName);
    // Setting the same name again does nothing, with one exception: an empty name on an image
    // still flagged as referencing a file goes on, so that the reference is removed.
    if (XoStringIsEqualTo(name, current, kXoStringOptionsExact) && !(empty && referenced)) return;
    bool found = image->setFileName(name);
    // A pending error stops here, before the picture is announced as changed. A file that is
    // merely not found goes on and is reported through the result below.
    if (XoErrorIsPending()) {
        context.status = kXoExecStatusError;
        return;
    }
    // Called even when the file was not found, since the reference has changed and the old picture
    // no longer applies.
    image->pictureChanged();
    if (!empty && !found)
        context.setResultCString("could not open image");
    else
        context.clearResult();
}

template <uint32_t Flag> void GetFlag(XoExecContext&, const Target& target, bool& r_set) {
    r_set = target.object->hasFlag(Flag);
}

template <uint32_t Flag> void SetFlagRedrawing(XoExecContext&, const Target& target, bool set) {
    // A redraw follows only when changeFlag answers true, so setting a flag to the value it has
    // costs no drawing.
    if (target.object->changeFlag(set, Flag)) ImageOf(target)->redrawIfOpen();
}

void SetDontDither(XoExecContext&, const Target& target, bool set) {
    // Unlike the flags set through SetFlagRedrawing, this one asks for no redraw; the new value
    // counts from the next drawing.
    target.object->setFlag(set, kXoImageFlagDontDither);
}

// Both pixmap id rows share this getter and the setter below: they read as zero and ignore writes.
void GetPixmapId(XoExecContext&, const Target&, uint16_t*& r_id) {
    *r_id = 0;
}

void SetPixmapId(XoExecContext&, const Target&, const uint16_t*) {}

void GetMagnify(XoExecContext&, const Target&, bool& r_set) {
    r_set = false;
}

void SetMagnify(XoExecContext& context, const Target&, bool set) {
    // The magnifier is one of the paint tools, which this build does not have.
    if (set) context.raiseNotBuilt("magnify");
}

void GetSize(XoExecContext&, const Target& target, uint16_t& r_size) {
    uint32_t size = ImageOf(target)->getStoredSize();
    // Capped and not wrapped: 70000 bytes read as 65535, where a plain cast would give 4464.
    r_size = uint16_t(size > 65535 ? 65535 : size);
}

void GetCurrentFrame(XoExecContext&, const Target& target, uint16_t& r_frame) {
    // Scripts count frames from 1, the image from 0.
    r_frame = uint16_t(ImageOf(target)->getCurrentFrame() + 1);
}

void SetCurrentFrame(XoExecContext&, const Target& target, uint16_t frame) {
    // Frame 0 arrives as -1, and setCurrentFrame has to deal with it.
    ImageOf(target)->setCurrentFrame(int32_t(frame) - 1);
}

void GetFrameCount(XoExecContext&, const Target& target, int16_t& r_count) {
    XoImageRep* rep = ImageOf(target)->getRep();
    uint32_t count = rep != nullptr ? rep->getFrameCount() : 0;
    // Counting frames may have failed on an unreadable picture; that reads as no frames, and the
    // error must not leak into the script.
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    // A still picture reads as 0 and not 1; the smallest count of an animation is 2.
    r_count = count > 1 ? int16_t(count > 32767 ? 32767 : count) : 0;
}

void GetRepeatCount(XoExecContext&, const Target& target, int16_t& r_count) {
    r_count = ImageOf(target)->getRepeatCount();
}

void SetRepeatCount(XoExecContext&, const Target& target, int16_t count) {
    ImageOf(target)->setRepeatCount(count);
}

template <bool Width> void GetFormatted(XoExecContext&, const Target& target, int16_t& r_value) {
    uint32_t width = 0, height = 0;
    // Without a natural size both properties read 0, even if one side had been filled in.
    if (!ImageOf(target)->getNaturalSize(width, height)) width = height = 0;
    uint32_t value = Width ? width : height;
    r_value = int16_t(value > 32767 ? 32767 : value);
}

void GetText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    const uint8_t* bytes;
    uint32_t length;
    ImageOf(target)->getStoredBytes(bytes, length);
    if (!XoDataCreateWithBytes(bytes, length, r_data)) context.status = kXoExecStatusError;
}

void SetText(XoExecContext& context, const Target& target, XoDataRef data) {
    XoImage* image = ImageOf(target);
    if (XoDataGetLength(data) == 0) {
        // Empty text clears a stored picture but leaves a referenced file alone; that reference is
        // removed through SetFileName.
        if (image->hasFlag(kXoImageFlagHasFileName)) return;
        image->setRep(nullptr);
        // The flag bits are cleared along with the representation and before pictureChanged, so
        // that whatever it triggers finds them already gone.
        image->setFlag(false, 0x8000 | 0x10000 | 0x20000 | 0x40000 | 0x400000);
        image->pictureChanged();
        return;
    }
    if (!XoImageImportData(image, data, false)) {
        // Bytes that are not a picture change nothing.
        if (XoErrorIsPendingOutOfMemory()) context.status = kXoExecStatusError;
        XoErrorReset();
        return;
    }
    image->pictureChanged();
}

// The current frame at the rectangle's size; an all-zero picture without one.
enum class PixelPart { kColour, kMask, kAlpha };

// The bytes of one part of the pixels: alpha, red, green and blue of each, or its mask or alpha
// byte.
template <PixelPart Part> void PartOfPixels(const XoImageBitmap* bitmap, uint8_t* out) {
    // Rows are fetched one at a time, while the output is packed without gaps between them.
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        const uint32_t* row = XoImageBitmapRow(bitmap, y);
        if (Part == PixelPart::kColour) {
            // The word's bytes from the highest: its big-endian form, four words at a time where
            // the processor has vectors.
            uint32_t x = 0;
#if defined(__SSE2__)
            for (; x + 4 <= bitmap->width; x += 4) {
                // Unaligned loads and stores are needed, as neither the row position nor the
                // output is known to lie on a 16 byte boundary.
                __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
                // Bytes swapped in each half word, then the two halves of each word.
                __m128i halves = _mm_or_si128(_mm_slli_epi16(words, 8), _mm_srli_epi16(words, 8));
                // The pixel 0x11223344 lies in memory as 44 33 22 11. The shifts make it 33 44 11
                // 22, and 0xB1 swaps neighbouring halves to give 11 22 33 44. The low and high
                // shuffles each handle two of the four pixels.
                halves = _mm_shufflehi_epi16(_mm_shufflelo_epi16(halves, 0xB1), 0xB1);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t{x} * 4), halves);
            }
#endif
            // Takes the pixels left over from the vectors, two for a row of 10, or the whole row
            // where there are none.
            for (; x < bitmap->width; ++x) {
                uint32_t pixel = row[x];
                uint32_t bytes = __builtin_bswap32(pixel);
                // Copied bytewise because the output need not be aligned for a 32-bit store.
                std::memcpy(out + size_t{x} * 4, &bytes, 4);
            }
            // The colour loops index from the start of the row, so the output moves on a whole row
            // at once; the loop below moves it byte by byte.
            out += size_t{bitmap->width} * 4;
            continue;
        }
        for (uint32_t x = 0; x < bitmap->width; ++x) {
            // An alpha of 0x80 gives 255 in the mask and 128 in the alpha data; only a fully
            // transparent pixel is 0 in the mask.
            uint8_t alpha = uint8_t(row[x] >> 24);
            *out++ = Part == PixelPart::kMask ? (alpha != 0 ? 255 : 0) : alpha;
        }
    }
}

template <PixelPart Part> void GetPixels(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoImage* image = ImageOf(target);
    const XoRectangle& rect = image->getRect();
    // Multiplied in 64 bits. A 200 × 100 image has 20000 pixels: 80000 bytes of colour, or 20000
    // of mask or alpha.
    uint64_t count = uint64_t(rect.width) * rect.height;
    if (count == 0) {
        if (!XoDataCreateWithBytes(nullptr, 0, r_data)) context.status = kXoExecStatusError;
        return;
    }
    void* block = nullptr;
    uint64_t size = Part == PixelPart::kColour ? count * 4 : count;
    if (!XoMemoryAllocate(size_t(size), block)) {
        context.status = kXoExecStatusError;
        return;
    }
    uint8_t* bytes = static_cast<uint8_t*>(block);
    // Without a picture every pixel is transparent black.
    bool filled = false;
    if (!image->readBitmap([&](const XoImageBitmap* bitmap) {
            // The block holds exactly this many pixels, so a bitmap with another count is not
            // copied; it would overrun the block or leave part of it unset.
            filled = uint64_t{bitmap->width} * bitmap->height == count;
            if (filled) PartOfPixels<Part>(bitmap, bytes);
        })) {
        // Running out of memory is reported, and the block is freed first. Other failures mean
        // there is no picture to read and fall through to the zeros.
        if (XoErrorIsPendingOutOfMemory()) {
            XoMemoryDeallocate(bytes);
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
    }
    // Also reached when the bitmap was read but had a different pixel count. The block comes
    // uninitialised as far as this code is concerned, so it has to be written in full.
    if (!filled) std::memset(bytes, 0, size_t(size));
    // On success the data value takes over the block; on failure it is still ours to free.
    if (!XoDataCreateWithBytesAndRelease(bytes, uint32_t(size), r_data)) {
        XoMemoryDeallocate(bytes);
        context.status = kXoExecStatusError;
    }
}

template <PixelPart Part> void SetPixels(XoExecContext& context, const Target& target, XoDataRef data) {
    XoImage* image = ImageOf(target);
    const XoRectangle& rect = image->getRect();
    uint32_t length = XoDataGetLength(data);
    // Nothing to do without bytes, or for an empty rectangle (no rows to share them).
    if (length == 0 || rect.width == 0 || rect.height == 0) return;
    XoImageBitmap* bitmap = nullptr;
    // Starts from the present pixels, since each setter replaces one part: colour leaves alpha as
    // it is, and mask and alpha leave the colour.
    if (!image->copyBitmap(bitmap)) {
        // The memory test comes first, so a failure of that kind is not retried with another
        // allocation. Otherwise the image had no picture and gets an opaque black one to write
        // into.
        if (XoErrorIsPendingOutOfMemory() || !XoImageBitmapCreate(rect.width, rect.height, bitmap)) {
            context.status = kXoExecStatusError;
            return;
        }
        XoErrorReset();
        XoImageBitmapFill(bitmap, 0xFF000000u);
    }
    const uint8_t* bytes = XoDataGetBytePtr(data);
    uint32_t unit = Part == PixelPart::kColour ? 4 : 1;
    // The data is shared out evenly over the rows. For a 10 × 10 image 400 bytes of colour give 40
    // a row, and 200 give 20, which sets the first 5 pixels of each row. With fewer bytes than
    // rows the share is 0 and no pixel changes.
    uint32_t per_row = length / bitmap->height;
    // Limits the share to a full row, so surplus data cannot write past its end.
    uint32_t take = per_row < bitmap->width * unit ? per_row : bitmap->width * unit;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        uint32_t* row = XoImageBitmapRow(bitmap, y);
        // Rows follow each other by the bytes taken, not by the even share: 500 bytes for a 10 ×
        // 10 image have a share of 50, but rows start at 0, 40, 80 and so on, and the surplus at
        // the end is unused.
        const uint8_t* in = bytes + uint64_t(y) * take;
        // The division drops an incomplete pixel: 23 bytes a row give 5 colour pixels and leave 3
        // bytes unread.
        for (uint32_t x = 0; x < take / unit; ++x) {
            if (Part == PixelPart::kColour) {
                const uint8_t* p = in + x * 4;
                // Each group is alpha, red, green, blue, and p[0] is skipped: the alpha byte of
                // colour data has no effect here.
                row[x] = (row[x] & 0xFF000000u) | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
            } else {
                // A mask byte of 1 makes the pixel as opaque as 255 does; alpha bytes are taken as
                // they are.
                uint8_t alpha = Part == PixelPart::kMask ? (in[x] != 0 ? 255 : 0) : in[x];
                row[x] = (row[x] & 0x00FFFFFFu) | uint32_t(alpha) << 24;
            }
        }
    }
    // The alpha bytes may have changed, so the bitmap's transparency flags are worked out again
    // before the image takes the pixels.
    XoImageBitmapCheckTransparency(bitmap);
    bool ok = image->setBitmap(bitmap, false);
    // The bitmap stays ours after setBitmap, so it is freed whether or not that worked.
    XoImageBitmapDestroy(bitmap);
    if (!ok) {
        context.status = kXoExecStatusError;
        return;
    }
    image->pictureChanged();
}

constexpr XoPropertyEnumRow kResizeQualityRows[] = {
    {"normal", kXoImageResizeNormal, false},
    {"good", kXoImageResizeGood, false},
    {"best", kXoImageResizeBest, false},
};
constexpr XoPropertyEnumType kResizeQualityType = {"Interface.ImageResizeQuality",
                                                   std::size(kResizeQualityRows), kResizeQualityRows};

constexpr XoPropertyEnumRow kPaintCompressionRows[] = {
    {"png", int32_t(kXoCompressedImagePNG), false}, {"jpeg", int32_t(kXoCompressedImageJPEG), false},
    {"gif", int32_t(kXoCompressedImageGIF), false}, {"pict", int32_t(kXoCompressedImageDrawing), false},
    {"rle", int32_t(kXoCompressedImageRLE), false},
};
constexpr XoPropertyEnumType kPaintCompressionType = {
    "Interface.ImagePaintCompression", std::size(kPaintCompressionRows), kPaintCompressionRows};

void GetResizeQuality(XoExecContext&, const Target& target, int32_t& r_quality) {
    r_quality = ImageOf(target)->getResizeQuality();
}

void SetResizeQuality(XoExecContext&, const Target& target, int32_t quality) {
    ImageOf(target)->setResizeQuality(uint8_t(quality));
}

void GetPaintCompression(XoExecContext&, const Target& target, int32_t& r_code) {
    XoImageRep* rep = ImageOf(target)->getRep();
    // Without a representation the code is 0. The row has no setter, so scripts can read the
    // format but not change it here.
    r_code = rep != nullptr ? int32_t(rep->getDataCompression()) : 0;
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
}

void GetAngle(XoExecContext&, const Target& target, int16_t& r_angle) {
    r_angle = int16_t(ImageOf(target)->getAngle());
}

void SetAngle(XoExecContext&, const Target& target, int16_t angle) {
    ImageOf(target)->setAngle(angle);
}

// As a rectangle value: left, top, right, bottom.
void GetCenterRect(XoExecContext&, const Target& target, XoRectangle*& r_rect) {
    const XoImageCenterRect& rect = ImageOf(target)->getCenterRect();
    // A null pointer stands for no rectangle and must be set before returning; otherwise the
    // caller's storage is filled below.
    if (rect.isNone()) {
        r_rect = nullptr;
        return;
    }
    // The image keeps edges, the property a position with a size: left 10 and right 40 become a
    // width of 30. Edges in the wrong order give 0 and not a wrapped size.
    auto side = [](int32_t from, int32_t to) { return uint16_t(to > from ? to - from : 0); };
    *r_rect = XoRectangle{rect.left, rect.top, side(rect.left, rect.right), side(rect.top, rect.bottom)};
}

void SetCenterRect(XoExecContext&, const Target& target, const XoRectangle* rect) {
    // Null, the value GetCenterRect gives for no rectangle, removes the centre rectangle, so the
    // two agree.
    if (rect == nullptr) {
        ImageOf(target)->setCenterRect(kXoImageNoCenterRect);
        return;
    }
    // The reverse of the getter: x = 10 with width 30 ends at 40. The sum is made in 32 bits and
    // then limited, so x = -20 with width 5 gives -15 and is stored as 0.
    auto end = [](int32_t from, uint16_t size) {
        int32_t value = from + size;
        return uint16_t(value < 0 ? 0 : value > 65535 ? 65535 : value);
    };
    ImageOf(target)->setCenterRect(
        XoImageCenterRect{rect->x, rect->y, end(rect->x, rect->width), end(rect->y, rect->height)});
}

void GetMetadata(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    XoImageRep* rep = ImageOf(target)->getRep();
    // Made before the metadata is judged, so a picture without a known density still yields an
    // array, an empty one.
    if (!XoArrayCreateMutable(r_array)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoImageMetadata metadata;
    // The density counts only when its flag is set; reading metadata can succeed without it.
    bool known =
        rep != nullptr && rep->getMetadata(metadata) && (metadata.flags & kXoImageMetadataDensity) != 0;
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
    if (!known) return;
    XoNumberRef density;
    if (!XoNumberCreateWithReal(metadata.density, density) ||
        !XoArrayStoreValue(r_array, false, XoNAME("density"), density)) {
        context.status = kXoExecStatusError;
    }
    XoValueRelease(density);
}

// One key of the metadata (caseless); the empty array when it is absent.
void GetMetadataKey(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    // Stays null on the failure paths, so the caller has no stale value to release.
    r_value = nullptr;
    XoArrayRef array = nullptr;
    GetMetadata(context, target, array);
    // The array could not be created; GetMetadata has already set the error status.
    if (array == nullptr) return;
    XoValueRef element = nullptr;
    // Without an index, or with a key the array lacks, control falls through to the empty array.
    if (target.index != nullptr && XoArrayFetchValue(array, false, target.index, element)) {
        // The element belongs to the array, so it is retained before the array is released; the
        // other order could free it.
        r_value = XoValueRetain(element);
        XoValueRelease(array);
        return;
    }
    XoValueRelease(array);
    XoArrayRef empty = nullptr;
    if (!XoArrayCreateMutable(empty)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = empty;
}

// A null setter makes a property read-only. The metadata id has two rows: the keyed one answers a
// single key, the plain one the whole array. Templates serve the rows that differ in a flag, a
// side or a pixel part.
constexpr XoPropertyInfo kImageRows[] = {
    XoPropertyRow<&GetXHot, &SetXHot>(kXoPropertyIdXhot),
    XoPropertyRow<&GetYHot, &SetYHot>(kXoPropertyIdYhot),
    XoPropertyRow<&GetHotSpot, &SetHotSpot>(kXoPropertyIdHotspot),
    XoPropertyRow<&GetFileName, &SetFileName>(kXoPropertyIdFilename).optional(),
    XoPropertyRow<&GetFlag<kXoImageFlagAlwaysBuffer>, &SetFlagRedrawing<kXoImageFlagAlwaysBuffer>>(
        kXoPropertyIdAlwaysbuffer),
    XoPropertyRow<&GetPixmapId, &SetPixmapId>(kXoPropertyIdImagepixmapid),
    XoPropertyRow<&GetPixmapId, &SetPixmapId>(kXoPropertyIdMaskpixmapid),
    XoPropertyRow<&GetFlag<kXoImageFlagDontDither>, &SetDontDither>(kXoPropertyIdDontdither),
    XoPropertyRow<&GetMagnify, &SetMagnify>(kXoPropertyIdMagnify),
    XoPropertyRow<&GetSize, nullptr>(kXoPropertyIdSize),
    XoPropertyRow<&GetCurrentFrame, &SetCurrentFrame>(kXoPropertyIdCurrentframe),
    XoPropertyRow<&GetFrameCount, nullptr>(kXoPropertyIdFramecount),
    XoPropertyRow<&GetFlag<kXoImageFlagPalindromeFrames>, &SetFlagRedrawing<kXoImageFlagPalindromeFrames>>(
        kXoPropertyIdPalindromeframes),
    XoPropertyRow<&GetFlag<kXoImageFlagConstantMask>, &SetFlagRedrawing<kXoImageFlagConstantMask>>(
        kXoPropertyIdConstantmask),
    XoPropertyRow<&GetRepeatCount, &SetRepeatCount>(kXoPropertyIdRepeatcount),
    XoPropertyRow<&GetFormatted<false>, nullptr>(kXoPropertyIdFormattedheight),
    XoPropertyRow<&GetFormatted<true>, nullptr>(kXoPropertyIdFormattedwidth),
    XoPropertyRow<&GetText, &SetText>(kXoPropertyIdText),
    XoPropertyRow<&GetPixels<PixelPart::kColour>, &SetPixels<PixelPart::kColour>>(kXoPropertyIdImagedata),
    XoPropertyRow<&GetPixels<PixelPart::kMask>, &SetPixels<PixelPart::kMask>>(kXoPropertyIdMaskdata),
    XoPropertyRow<&GetPixels<PixelPart::kAlpha>, &SetPixels<PixelPart::kAlpha>>(kXoPropertyIdAlphadata),
    XoPropertyRow<&GetResizeQuality, &SetResizeQuality>(kXoPropertyIdResizequality, kResizeQualityType),
    XoPropertyRow<&GetPaintCompression, nullptr>(kXoPropertyIdPaintcompression, kPaintCompressionType),
    XoPropertyRow<&GetAngle, &SetAngle>(kXoPropertyIdAngle),
    XoPropertyRow<&GetCenterRect, &SetCenterRect>(kXoPropertyIdCenterrect),
    XoPropertyRow<&GetMetadataKey, nullptr>(kXoPropertyIdMetadata).keyed(),
    XoPropertyRow<&GetMetadata, nullptr>(kXoPropertyIdMetadata),
};
// The first member leads to the control's table, so the image's rows need not repeat the
// control's. The count comes from the array and follows it when rows are added.
constexpr XoPropertyTable kImageTable = {&kXoControlPropertyTable, std::size(kImageRows), kImageRows};

} // namespace

const XoPropertyTable* XoImage::getPropertyTable() const {
    // One constant table serves all images and lives as long as the program, so callers may keep
    // the pointer.
    return &kImageTable;
}
