// The image's record in stack files (kind 14): the object record, whose colours and patterns
// travel in the image's extended block (for a legacy picture the object record's colour table
// is the picture's palette), then the picture (a file name, or the stored bytes with the mask
// and the legacy picture's own size), the hot spot, the angle and the custom property sets.
// Every length read is checked against the bytes left before anything is allocated for it.
#include "images/image.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <cstring>
#include <utility>

namespace {

constexpr uint32_t kVersionCheckByte = 2700;
constexpr uint32_t kVersionLegacyPalette = 1400;
constexpr uint32_t kVersionUTF8 = 7000;

// The kind bits of the extended block's tag.
constexpr uint32_t kExtendedColorsAndPatterns = 4;
constexpr uint32_t kExtendedCenterRect = 8;

// The flag bits whose presence says a stored picture follows.
constexpr uint32_t kStoredPictureBits = 0x8000 | 0x20000 | 0x40000 | 0x400000;

uint32_t ReadBytes(XoObjectInputStream& stream, uint32_t length, uint8_t*& r_bytes) {
    r_bytes = nullptr;
    if (length == 0) return kXoIOStatusOk;
    XO_IO_TRY(stream.checkCount(length));
    if (!XoMemoryNewTyped(length, r_bytes)) return kXoIOStatusError;
    return stream.read(r_bytes, length);
}

uint32_t WriteBytes(XoObjectOutputStream& stream, const uint8_t* bytes, uint32_t length) {
    XO_IO_TRY(XoIOWriteUInt32(length, stream));
    return length == 0 ? kXoIOStatusOk : stream.write(bytes, length);
}

bool IsBlack(const XoColor& colour) {
    return colour.red == 0 && colour.green == 0 && colour.blue == 0;
}

} // namespace

void XoImage::freeSetAside() {
    for (uint16_t i = 0; i < m_set_aside.color_count && m_set_aside.names != nullptr; ++i)
        XoValueRelease(m_set_aside.names[i]);
    XoMemoryDeallocate(m_set_aside.colors);
    XoMemoryDeallocate(m_set_aside.names);
    XoMemoryDeallocate(m_set_aside.patterns);
    m_set_aside = SetAside{};
}

// Writing.

uint32_t XoImage::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    flattenEdits();
    const XoCompressedImage* legacy =
        hasFlag(kXoImageFlagHasFileName) ? nullptr : XoImageRepGetCompressed(m_rep);
    // Reading takes the object's colours from the set-aside block alone, so any colour flag
    // goes there too (a record may claim colours it does not hold).
    bool set_aside = m_color_count != 0 || m_color_flags != 0 || m_pattern_count != 0 || legacy != nullptr;
    if (legacy != nullptr && (legacy->width != m_rect.width || legacy->height != m_rect.height))
        m_flags |= kXoImageFlagHasStoredSize;

    // The object's colours and patterns go into the extended block for the time of writing;
    // a legacy picture's palette takes the colour table's place.
    XoColor* colors = m_colors;
    XoStringRef* names = m_color_names;
    uint16_t color_count = m_color_count, color_flags = m_color_flags;
    XoObjectPattern* patterns = m_patterns;
    uint16_t pattern_count = m_pattern_count;
    uint32_t flags = m_flags;
    XoColor* palette = nullptr;
    if (set_aside) {
        m_colors = nullptr;
        m_color_names = nullptr;
        m_color_count = m_color_flags = 0;
        m_patterns = nullptr;
        m_pattern_count = 0;
        if (legacy != nullptr && legacy->color_count != 0 && legacy->palette != nullptr) {
            uint32_t count = legacy->color_count > 65535 ? 65535 : legacy->color_count;
            if (!XoMemoryNewTyped(count, palette) || !XoMemoryNewTyped(count, m_color_names)) {
                XoMemoryDelete(palette);
                m_colors = colors;
                m_color_names = names;
                m_color_count = color_count;
                m_color_flags = color_flags;
                m_patterns = patterns;
                m_pattern_count = pattern_count;
                return kXoIOStatusError;
            }
            for (uint32_t i = 0; i < count; ++i) {
                palette[i] =
                    XoColor{legacy->palette[i].red, legacy->palette[i].green, legacy->palette[i].blue};
                m_color_names[i] = nullptr;
            }
            m_colors = palette;
            m_color_count = uint16_t(count);
            m_color_flags = uint16_t((1u << (count < 7 ? count : 7)) - 1);
        }
        m_set_aside.colors = colors;
        m_set_aside.names = names;
        m_set_aside.color_count = color_count;
        m_set_aside.color_flags = color_flags;
        m_set_aside.pattern_count = pattern_count;
        m_set_aside.present = true;
    }
    if (hasFlag(kXoImageFlagHasFileName))
        m_flags &= ~uint32_t(kXoImageFlagTrueColorRLE | kXoImageFlagCompressionMask |
                             kXoImageFlagLegacyNoBlack | kXoImageFlagDrawingFormat);

    // The pattern ids written in the extended block.
    uint32_t* ids = nullptr;
    bool ok = pattern_count == 0 || XoMemoryNewTyped(pattern_count, ids);
    for (uint16_t i = 0; ok && i < pattern_count; ++i)
        ids[i] = patterns[i].imageId;
    m_set_aside.patterns = ids;

    bool extended = force_extended || m_resize_quality != 0 || set_aside || !m_center_rect.isNone();
    uint32_t status = ok ? XoIOWriteUInt8(kXoStackFileRecordImage, stream) : kXoIOStatusError;
    if (status == kXoIOStatusOk) status = XoControl::save(stream, part, extended, version);

    // Everything is put back.
    if (set_aside) {
        if (palette != nullptr) {
            XoMemoryDelete(palette);
            XoMemoryDelete(m_color_names);
        }
        m_colors = colors;
        m_color_names = names;
        m_color_count = color_count;
        m_color_flags = color_flags;
        m_patterns = patterns;
        m_pattern_count = pattern_count;
    }
    XoMemoryDelete(ids);
    m_set_aside = SetAside{};
    m_flags = flags;
    if (status != kXoIOStatusOk) return status;
    return saveRecord(stream, part, force_extended, version);
}

uint32_t XoImage::saveRecord(XoObjectOutputStream& stream, uint32_t, bool, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    if (hasFlag(kXoImageFlagHasFileName)) {
        XO_IO_TRY(XoIOWriteStringRef(m_file_name != nullptr ? m_file_name : kXoEmptyString, stream, utf8));
    } else if (m_rep != nullptr) {
        const XoCompressedImage* legacy = XoImageRepGetCompressed(m_rep);
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        XoImageRepGetData(m_rep, bytes, length);
        if (legacy != nullptr && legacy->data == nullptr && legacy->planes != nullptr) {
            for (uint32_t i = 0; i < legacy->color_count; ++i)
                XO_IO_TRY(WriteBytes(stream, legacy->planes[i], legacy->plane_lengths[i]));
        } else {
            if (legacy != nullptr) {
                bytes = legacy->data;
                length = legacy->length;
            }
            if (hasFlag(kXoImageFlagHasRepeatCount)) XO_IO_TRY(XoIOWriteInt16(m_repeat_count, stream));
            XO_IO_TRY(WriteBytes(stream, bytes, length));
        }
        if (legacy != nullptr)
            XO_IO_TRY(WriteBytes(stream, legacy->mask, legacy->mask_length));
        else
            XO_IO_TRY(XoIOWriteUInt32(0, stream));
        if (hasFlag(kXoImageFlagHasStoredSize)) {
            XO_IO_TRY(XoIOWriteUInt16(legacy != nullptr ? uint16_t(legacy->width) : 0, stream));
            XO_IO_TRY(XoIOWriteUInt16(legacy != nullptr ? uint16_t(legacy->height) : 0, stream));
        }
    }
    XO_IO_TRY(XoIOWriteInt16(m_hot_x, stream));
    XO_IO_TRY(XoIOWriteInt16(m_hot_y, stream));
    if (hasFlag(kXoImageFlagHasAngle)) XO_IO_TRY(XoIOWriteUInt16(m_angle, stream));
    return savePropertySets(stream, version);
}

uint32_t XoImage::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    XO_IO_TRY(XoIOWriteUInt8(m_resize_quality, stream));
    uint32_t kind = 0;
    XoObjectScratchStream scratch;
    XoObjectOutputStream* out = scratch.get();
    if (out == nullptr) return kXoIOStatusError;
    if (m_set_aside.present) {
        kind |= kExtendedColorsAndPatterns;
        XO_IO_TRY(XoIOWriteUInt16(m_set_aside.color_count, *out));
        XO_IO_TRY(XoIOWriteUInt16(m_set_aside.color_flags, *out));
        for (uint16_t i = 0; i < m_set_aside.color_count; ++i)
            XO_IO_TRY(XoIOWriteColor(m_set_aside.colors[i], *out));
        for (uint16_t i = 0; i < m_set_aside.color_count; ++i) {
            XoStringRef name = m_set_aside.names != nullptr ? m_set_aside.names[i] : nullptr;
            XO_IO_TRY(XoIOWriteStringRef(name != nullptr ? name : kXoEmptyString, *out, utf8));
        }
        XO_IO_TRY(XoIOWriteUInt16(m_set_aside.pattern_count, *out));
        for (uint16_t i = 0; i < m_set_aside.pattern_count; ++i)
            XO_IO_TRY(XoIOWriteUInt32(m_set_aside.patterns[i], *out));
    }
    if (!m_center_rect.isNone()) {
        kind |= kExtendedCenterRect;
        XO_IO_TRY(XoIOWriteInt16(m_center_rect.left, *out));
        XO_IO_TRY(XoIOWriteInt16(m_center_rect.top, *out));
        XO_IO_TRY(XoIOWriteUInt16(m_center_rect.right, *out));
        XO_IO_TRY(XoIOWriteUInt16(m_center_rect.bottom, *out));
    }
    XO_IO_TRY(scratch.finish());
    XO_IO_TRY(stream.writeTag(kind, scratch.length()));
    if (scratch.length() != 0) XO_IO_TRY(stream.write(scratch.bytes(), scratch.length()));
    return XoObject::saveExtended(stream, part, version);
}

// Reading.

uint32_t XoImage::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    if (length == 0) return kXoIOStatusOk;
    bool utf8 = version >= kVersionUTF8;
    XO_IO_TRY(XoIOReadUInt8(m_resize_quality, stream));
    if (m_resize_quality > kXoImageResizeBest) m_resize_quality = kXoImageResizeNormal;
    uint64_t used = 1;
    if (used < length) {
        uint32_t kind = 0, tag_length = 0, header = 0;
        XO_IO_TRY(stream.readTag(kind, tag_length, header));
        stream.mark();
        XO_IO_TRY(stream.checkCount(tag_length));
        if ((kind & kExtendedColorsAndPatterns) != 0) {
            freeSetAside();
            m_set_aside.present = true;
            uint16_t count = 0;
            XO_IO_TRY(XoIOReadUInt16(count, stream));
            XO_IO_TRY(XoIOReadUInt16(m_set_aside.color_flags, stream));
            if (count != 0) {
                // Each entry takes its colour and at least an empty name.
                XO_IO_TRY(stream.checkCount(count, 7));
                if (!XoMemoryAllocateTyped(count, m_set_aside.colors) ||
                    !XoMemoryAllocateTyped(count, m_set_aside.names)) {
                    freeSetAside();
                    return kXoIOStatusError;
                }
                std::memset(static_cast<void*>(m_set_aside.names), 0, sizeof(XoStringRef) * count);
                m_set_aside.color_count = count;
                for (uint16_t i = 0; i < count; ++i)
                    if (uint32_t status = XoIOReadColor(m_set_aside.colors[i], stream);
                        status != kXoIOStatusOk) {
                        freeSetAside();
                        return status;
                    }
                for (uint16_t i = 0; i < count; ++i) {
                    XoStringRef name = nullptr;
                    if (uint32_t status = XoIOReadStringRef(name, stream, utf8); status != kXoIOStatusOk) {
                        freeSetAside();
                        return status;
                    }
                    if (XoStringIsEmpty(name)) {
                        XoValueRelease(name);
                        name = nullptr;
                    }
                    m_set_aside.names[i] = name;
                }
            }
            uint16_t patterns = 0;
            uint32_t status = XoIOReadUInt16(patterns, stream);
            if (status == kXoIOStatusOk && patterns != 0) {
                status = stream.checkCount(patterns, 4);
                if (status == kXoIOStatusOk && !XoMemoryAllocateTyped(patterns, m_set_aside.patterns))
                    status = kXoIOStatusError;
                if (status == kXoIOStatusOk) m_set_aside.pattern_count = patterns;
                for (uint16_t i = 0; status == kXoIOStatusOk && i < patterns; ++i)
                    status = XoIOReadUInt32(m_set_aside.patterns[i], stream);
            }
            if (status != kXoIOStatusOk) {
                freeSetAside();
                return status;
            }
        }
        if ((kind & kExtendedCenterRect) != 0) {
            XO_IO_TRY(XoIOReadInt16(m_center_rect.left, stream));
            XO_IO_TRY(XoIOReadInt16(m_center_rect.top, stream));
            XO_IO_TRY(XoIOReadUInt16(m_center_rect.right, stream));
            XO_IO_TRY(XoIOReadUInt16(m_center_rect.bottom, stream));
        }
        XO_IO_TRY(stream.skipToRecordEnd(tag_length));
        used += uint64_t(header) + tag_length;
        if (used > length) return kXoIOStatusError;
    }
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}

uint32_t XoImage::load(XoObjectInputStream& stream, uint32_t version) {
    m_resize_quality = kXoImageResizeNormal;
    freeSetAside();
    uint32_t status = XoObject::load(stream, version);
    if (status == kXoIOStatusOk) status = loadPicture(stream, version);
    if (status != kXoIOStatusOk) freeSetAside();
    return status;
}

uint32_t XoImage::loadPicture(XoObjectInputStream& stream, uint32_t version) {
    bool utf8 = version >= kVersionUTF8;
    if (version < kVersionCheckByte && (m_ink & 0x80) != 0) {
        m_opacity = uint8_t(100 - (m_ink & 0x7F));
        m_ink = 29;
    }
    if (hasFlag(kXoImageFlagHasFileName)) {
        XoStringRef name = nullptr;
        XO_IO_TRY(XoIOReadStringRef(name, stream, utf8));
        bool ok = setFileName(name) || !XoErrorIsPendingOutOfMemory();
        XoValueRelease(name);
        if (!ok) return kXoIOStatusError;
        // A file that could not be read is kept as a reference.
        m_flags |= kXoImageFlagHasFileName;
    } else if (m_color_count != 0 || (m_flags & kStoredPictureBits) != 0) {
        XoCompressedImage* image = nullptr;
        if (!XoCompressedImageCreate(m_flags & 0x460000, image)) return kXoIOStatusError;
        uint32_t status = kXoIOStatusOk;
        auto run = [&](uint32_t step) {
            if (status == kXoIOStatusOk) status = step;
        };
        if (m_color_count > 8 || (m_flags & kStoredPictureBits) != 0) {
            m_repeat_count = -1;
            if (hasFlag(kXoImageFlagHasRepeatCount)) run(XoIOReadInt16(m_repeat_count, stream));
            m_repeats_left = m_repeat_count;
            run(XoIOReadUInt32(image->length, stream));
            if (status == kXoIOStatusOk) run(ReadBytes(stream, image->length, image->data));
            if (version == kVersionLegacyPalette && (m_color_count == 16 || m_color_count == 256)) {
                // Such palettes without black relied on black past the table, which indices beyond
                // the palette give anyway.
                bool black = false;
                for (uint16_t i = 0; i < m_color_count; ++i)
                    black = black || IsBlack(m_colors[i]);
                setFlag(!black, kXoImageFlagLegacyNoBlack);
            }
        } else {
            image->color_count = m_color_count;
            if (!XoMemoryNewTyped(image->color_count, image->planes) ||
                !XoMemoryNewTyped(image->color_count, image->plane_lengths)) {
                XoCompressedImageDestroy(image);
                return kXoIOStatusError;
            }
            for (uint32_t i = 0; i < image->color_count; ++i) {
                image->planes[i] = nullptr;
                image->plane_lengths[i] = 0;
            }
            for (uint32_t i = 0; i < image->color_count && status == kXoIOStatusOk; ++i) {
                run(XoIOReadUInt32(image->plane_lengths[i], stream));
                if (status == kXoIOStatusOk)
                    run(ReadBytes(stream, image->plane_lengths[i], image->planes[i]));
            }
        }
        if (status == kXoIOStatusOk && image->code == kXoCompressedImageRLE && m_color_count != 0 &&
            !hasFlag(kXoImageFlagTrueColorRLE)) {
            if (!XoMemoryNewTyped(m_color_count, image->palette)) {
                status = kXoIOStatusError;
            } else {
                for (uint16_t i = 0; i < m_color_count; ++i)
                    image->palette[i] = XoPaletteEntry{m_colors[i].red, m_colors[i].green, m_colors[i].blue};
                image->color_count = m_color_count;
            }
        }
        run(XoIOReadUInt32(image->mask_length, stream));
        if (status == kXoIOStatusOk) run(ReadBytes(stream, image->mask_length, image->mask));
        if (hasFlag(kXoImageFlagHasStoredSize)) {
            uint16_t width = 0, height = 0;
            run(XoIOReadUInt16(width, stream));
            run(XoIOReadUInt16(height, stream));
            image->width = width;
            image->height = height;
        } else {
            image->width = m_rect.width;
            image->height = m_rect.height;
        }
        uint32_t flags = m_flags;
        if (status == kXoIOStatusOk && !setCompressedImage(image)) status = kXoIOStatusError;
        // The record's own flag bits stand as read.
        if (status == kXoIOStatusOk) m_flags = flags | (m_flags & kXoImageFlagTrueColorRLE);
        XoCompressedImageDestroy(image);
        if (status != kXoIOStatusOk) return status;
    }
    XO_IO_TRY(XoIOReadInt16(m_hot_x, stream));
    XO_IO_TRY(XoIOReadInt16(m_hot_y, stream));
    if (hasFlag(kXoImageFlagHasAngle)) XO_IO_TRY(XoIOReadUInt16(m_angle, stream));
    if (m_angle > 359) m_angle = uint16_t(m_angle % 360);

    // The colour table held the palette: the set-aside colours and patterns become the object's.
    for (uint16_t i = 0; i < m_color_count && m_color_names != nullptr; ++i)
        XoValueRelease(m_color_names[i]);
    XoMemoryDeallocate(m_colors);
    XoMemoryDeallocate(m_color_names);
    XoMemoryDeallocate(m_patterns);
    m_colors = nullptr;
    m_color_names = nullptr;
    m_patterns = nullptr;
    m_color_count = m_pattern_count = 0;
    m_color_flags = 0;
    if (m_set_aside.present) {
        m_colors = std::exchange(m_set_aside.colors, nullptr);
        m_color_names = std::exchange(m_set_aside.names, nullptr);
        m_color_count = std::exchange(m_set_aside.color_count, 0);
        m_color_flags = m_set_aside.color_flags;
        if (m_set_aside.pattern_count != 0) {
            if (!XoMemoryAllocateTyped(m_set_aside.pattern_count, m_patterns)) return kXoIOStatusError;
            for (uint16_t i = 0; i < m_set_aside.pattern_count; ++i)
                m_patterns[i] = XoObjectPattern{m_set_aside.patterns[i], nullptr};
            m_pattern_count = m_set_aside.pattern_count;
        }
    }
    freeSetAside();
    return loadPropertySets(stream, version);
}
