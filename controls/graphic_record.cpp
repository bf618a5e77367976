// The graphic's record in stack files (kind 18) and its extended block, at every format
// version; see graphic.h for the layout.
#include "controls/graphic.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <cmath>
#include <new>

namespace {

// Format versions at which the record changed.
constexpr uint32_t kVersionArrowSize = 1400; // up to it arrows were always of size 3
constexpr uint32_t kVersionAntialiased = 2700;
constexpr uint32_t kVersionUTF8 = 7000;

// The parts of the extended block.
enum : uint32_t {
    kPartMiterLimit = 1,
    kPartFillGradient = 2,
    kPartStrokeGradient = 4,
    kPartMargins = 8,
};

uint32_t WritePoints(const XoPoint* points, uint32_t count, XoObjectOutputStream& stream, bool offset) {
    XO_IO_TRY(XoIOWriteUInt16(uint16_t(count), stream));
    for (uint32_t i = 0; i < count; i++) {
        XoPoint p = points[i];
        // Separators stay what they are; real points are stored at their unscrolled places.
        if (offset && p.x != kXoGraphicSeparator) {
            p.x = int16_t(p.x + Xosaveoffset.x);
            p.y = int16_t(p.y + Xosaveoffset.y);
        }
        XO_IO_TRY(XoIOWriteInt16(p.x, stream));
        XO_IO_TRY(XoIOWriteInt16(p.y, stream));
    }
    return kXoIOStatusOk;
}

// Reads a counted point list into a new array (none for a count of 0).
uint32_t ReadPoints(XoObjectInputStream& stream, XoPoint*& r_points, uint32_t& r_count) {
    uint16_t count = 0;
    XO_IO_TRY(XoIOReadUInt16(count, stream));
    XO_IO_TRY(stream.checkCount(count, 4));
    XoPoint* points = nullptr;
    if (count != 0) {
        void* block = nullptr;
        if (!XoMemoryAllocate(size_t(count) * sizeof(XoPoint), block)) return kXoIOStatusError;
        points = static_cast<XoPoint*>(block);
        for (uint32_t i = 0; i < count; i++) {
            uint32_t status = XoIOReadInt16(points[i].x, stream);
            if (status == kXoIOStatusOk) status = XoIOReadInt16(points[i].y, stream);
            if (status != kXoIOStatusOk) {
                XoMemoryDeallocate(points);
                return status;
            }
        }
    }
    r_points = points;
    r_count = count;
    return kXoIOStatusOk;
}

} // namespace

XoGraphic* XoGraphic::Read(XoObjectInputStream& stream, uint32_t version, XoObject* owner,
                           uint32_t& r_status) {
    auto* graphic = new (std::nothrow) XoGraphic();
    if (graphic == nullptr) {
        r_status = kXoIOStatusError;
        return nullptr;
    }
    graphic->setParent(owner);
    r_status = graphic->load(stream, version);
    if (r_status == kXoIOStatusOk) return graphic;
    delete graphic;
    return nullptr;
}

uint32_t XoGraphic::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    setFlag(!XoStringIsEmpty(m_label), kXoGraphicFlagLabel);
    // Text that has a native form lossless is stored natively in older files.
    XoStringNativize(m_label);
    if (XoStringIsNative(m_label))
        m_font_flags &= uint8_t(~kXoFontFlagUnicode);
    else
        m_font_flags |= kXoFontFlagUnicode;
    bool extended = force_extended || m_fill_gradient != nullptr || m_stroke_gradient != nullptr ||
                    m_miter_limit != 10.0f || !hasDefaultMargins();
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordGraphic, stream));
    // Older files have no antialiased bit: the written flags go without it.
    uint32_t flags = m_flags;
    if (version < kVersionAntialiased) m_flags &= ~kXoGraphicFlagAntialiased;
    uint32_t status = XoObject::save(stream, part, extended, version);
    m_flags = flags;
    XO_IO_TRY(status);
    XO_IO_TRY(XoIOWriteUInt16(m_angle, stream));
    XO_IO_TRY(XoIOWriteUInt16(m_line_size, stream));
    uint32_t style = getStyle();
    switch (style) {
    case kXoGraphicStyleRoundRect:
        XO_IO_TRY(XoIOWriteUInt16(m_round_radius, stream));
        break;
    case kXoGraphicStylePolygon:
    case kXoGraphicStyleCurve:
    case kXoGraphicStyleLine:
        if (style == kXoGraphicStylePolygon) {
            XO_IO_TRY(XoIOWriteUInt16(m_marker_line_size, stream));
            XO_IO_TRY(WritePoints(m_marker_points, m_marker_point_count, stream, false));
        }
        XO_IO_TRY(XoIOWriteUInt16(m_arrow_size, stream));
        XO_IO_TRY(WritePoints(m_points, m_point_count, stream, true));
        break;
    case kXoGraphicStyleOval:
        XO_IO_TRY(XoIOWriteUInt16(m_start_angle, stream));
        XO_IO_TRY(XoIOWriteUInt16(m_arc_angle, stream));
        break;
    case kXoGraphicStyleRegular:
        XO_IO_TRY(XoIOWriteUInt16(m_poly_sides, stream));
        break;
    default:
        break;
    }
    // Files before 1400 hold the dash block of every shape with points, flag or not.
    if (hasFlag(kXoGraphicFlagDashes) || (version < kVersionArrowSize && hasPoints())) {
        XO_IO_TRY(XoIOWriteUInt16(m_dash_count, stream));
        if (m_dash_count != 0) XO_IO_TRY(stream.write(m_dashes, m_dash_count));
    }
    if (hasFlag(kXoGraphicFlagLabel)) {
        if (version >= kVersionUTF8)
            XO_IO_TRY(XoIOWriteStringRef(m_label, stream, true));
        else
            XO_IO_TRY(XoIOWriteLegacyStringRef(m_label, stream, (m_font_flags & kXoFontFlagUnicode) != 0, 2));
    }
    return savePropertySets(stream, version);
}

uint32_t XoGraphic::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    uint32_t parts = 0, length = 0;
    if (m_miter_limit != 10.0f) {
        parts |= kPartMiterLimit;
        length += 4;
    }
    if (m_fill_gradient != nullptr) {
        parts |= kPartFillGradient;
        length += XoGradientStreamLength(*m_fill_gradient);
    }
    if (m_stroke_gradient != nullptr) {
        parts |= kPartStrokeGradient;
        length += XoGradientStreamLength(*m_stroke_gradient);
    }
    if (!hasDefaultMargins()) {
        parts |= kPartMargins;
        length += 8;
    }
    XO_IO_TRY(stream.writeTag(parts, length));
    if ((parts & kPartMiterLimit) != 0) XO_IO_TRY(stream.writeFloat32(m_miter_limit));
    if ((parts & kPartFillGradient) != 0) XO_IO_TRY(XoGradientWrite(*m_fill_gradient, stream));
    if ((parts & kPartStrokeGradient) != 0) XO_IO_TRY(XoGradientWrite(*m_stroke_gradient, stream));
    if ((parts & kPartMargins) != 0) {
        for (int16_t margin : {m_left_margin, m_top_margin, m_right_margin, m_bottom_margin})
            XO_IO_TRY(XoIOWriteUInt16(uint16_t(margin), stream));
    }
    return XoObject::saveExtended(stream, part, version);
}

uint32_t XoGraphic::load(XoObjectInputStream& stream, uint32_t version) {
    XO_IO_TRY(XoObject::load(stream, version));
    if (version < kVersionAntialiased) m_flags &= ~kXoGraphicFlagAntialiased;
    XO_IO_TRY(XoIOReadUInt16(m_angle, stream));
    XO_IO_TRY(XoIOReadUInt16(m_line_size, stream));
    uint32_t style = getStyle();
    switch (style) {
    case kXoGraphicStyleRoundRect:
        XO_IO_TRY(XoIOReadUInt16(m_round_radius, stream));
        break;
    case kXoGraphicStylePolygon:
    case kXoGraphicStyleCurve:
    case kXoGraphicStyleLine: {
        if (style == kXoGraphicStylePolygon) {
            XO_IO_TRY(XoIOReadUInt16(m_marker_line_size, stream));
            XoPoint* markers = nullptr;
            uint32_t count = 0;
            XO_IO_TRY(ReadPoints(stream, markers, count));
            takeMarkerPoints(markers, count);
        }
        XO_IO_TRY(XoIOReadUInt16(m_arrow_size, stream));
        if (version <= kVersionArrowSize) m_arrow_size = 3;
        XoPoint* points = nullptr;
        uint32_t count = 0;
        XO_IO_TRY(ReadPoints(stream, points, count));
        takePoints(points, count);
        break;
    }
    case kXoGraphicStyleOval:
        XO_IO_TRY(XoIOReadUInt16(m_start_angle, stream));
        XO_IO_TRY(XoIOReadUInt16(m_arc_angle, stream));
        break;
    case kXoGraphicStyleRegular:
        XO_IO_TRY(XoIOReadUInt16(m_poly_sides, stream));
        break;
    default:
        break;
    }
    if (hasFlag(kXoGraphicFlagDashes) || (version < kVersionArrowSize && hasPoints())) {
        uint16_t count = 0;
        XO_IO_TRY(XoIOReadUInt16(count, stream));
        XO_IO_TRY(stream.checkCount(count));
        void* block = nullptr;
        if (!XoMemoryAllocate(count, block)) return kXoIOStatusError;
        auto* dashes = static_cast<uint8_t*>(block);
        if (uint32_t status = stream.read(dashes, count); status != kXoIOStatusOk) {
            XoMemoryDeallocate(block);
            return status;
        }
        bool any = false;
        for (uint32_t i = 0; i < count; i++)
            any = any || dashes[i] != 0;
        // Dashes of nothing but zeros draw a solid line: none are kept.
        bool stored = setDashesValue(dashes, any ? count : 0);
        XoMemoryDeallocate(block);
        if (!stored) return kXoIOStatusError;
    }
    if (hasFlag(kXoGraphicFlagLabel)) {
        if ((m_font_flags & kXoFontFlagUnicodeInherited) != 0) m_font_flags |= kXoFontFlagUnicode;
        XoStringRef label = nullptr;
        if (version >= kVersionUTF8)
            XO_IO_TRY(XoIOReadStringRef(label, stream, true));
        else
            XO_IO_TRY(XoIOReadLegacyStringRef(label, stream, (m_font_flags & kXoFontFlagUnicode) != 0, 2));
        setLabelValue(label);
        XoValueRelease(label);
    }
    return loadPropertySets(stream, version);
}

uint32_t XoGraphic::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    if (length == 0) return kXoIOStatusOk;
    uint32_t parts = 0, record_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(parts, record_length, header));
    stream.mark();
    if ((parts & kPartMiterLimit) != 0) {
        float limit = 10.0f;
        XO_IO_TRY(stream.readFloat32(limit));
        // A limit below 1 (or not a number) joins as a limit of 1 would.
        m_miter_limit = limit >= 1.0f && std::isfinite(limit) ? limit : 1.0f;
    }
    for (uint32_t part : {uint32_t(kPartFillGradient), uint32_t(kPartStrokeGradient)}) {
        if ((parts & part) == 0) continue;
        XoGradient* gradient = XoGradientCreateDefault(m_rect);
        if (gradient == nullptr) return kXoIOStatusError;
        if (uint32_t status = XoGradientRead(*gradient, stream); status != kXoIOStatusOk) {
            XoGradientFree(gradient);
            return status;
        }
        if (part == kPartFillGradient)
            setFillGradient(gradient);
        else
            setStrokeGradient(gradient);
    }
    if ((parts & kPartMargins) != 0) {
        uint16_t margins[4] = {};
        for (uint16_t& margin : margins)
            XO_IO_TRY(XoIOReadUInt16(margin, stream));
        setMarginValues(int16_t(margins[0]), int16_t(margins[2]), int16_t(margins[1]), int16_t(margins[3]));
    }
    XO_IO_TRY(stream.skipToRecordEnd(record_length));
    uint64_t used = uint64_t(header) + record_length;
    if (used > length) return kXoIOStatusError;
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}
