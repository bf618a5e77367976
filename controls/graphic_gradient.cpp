// The graphic's gradients: defaults, copies, steps, the ramp's text form, moving and scaling
// with the control, flips, and the stream form.
#include "controls/graphic_gradient.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// Added to an offset before it is printed or converted, so that printing and parsing agree.
constexpr double kOffsetBias = 0.0000049999998736893758;

// The ramp gets room for kXoGradientMaxStops at once, so later code changes stopCount without
// reallocating. On failure r_ramp is left untouched.
bool AllocateRamp(XoGradientStop*& r_ramp) {
    void* block = nullptr;
    if (!XoMemoryNewArray(kXoGradientMaxStops, sizeof(XoGradientStop), block)) return false;
    r_ramp = static_cast<XoGradientStop*>(block);
    return true;
}

// Gives either a gradient with its ramp or null, never one without a ramp. The result is freed
// with XoGradientFree.
XoGradient* Allocate() {
    auto* gradient = new (std::nothrow) XoGradient{};
    if (gradient == nullptr) return nullptr;
    if (!AllocateRamp(gradient->ramp)) {
        delete gradient;
        return nullptr;
    }
    gradient->forgetRelative();
    return gradient;
}

// Each part must lie in 0 to 255, or it spills into its neighbour; Channel sees to that for parsed
// text. 255, 255, 128, 0 gives 0xffff8000.
uint32_t Pack(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
    return a << 24 | r << 16 | g << 8 | b;
}

} // namespace

// From sits in the middle, to towards the right edge and via towards the bottom. A 100 by 80
// rectangle at (0, 0) gives from (50, 40), to (87, 40) and via (50, 70). Returns null when memory
// runs out.
XoGradient* XoGradientCreateDefault(const XoRectangle& rect) {
    XoGradient* gradient = Allocate();
    if (gradient == nullptr) return nullptr;
    gradient->bits = kXoGradientKindLinear;
    gradient->repeat = 1;
    gradient->stopCount = 2;
    gradient->ramp[0] = {0, 0xff000000, 0xff000000, 0};
    gradient->ramp[1] = {65535, 0xffffffff, 0xffffffff, 0};
    XoGradientComputeSteps(*gradient);
    int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    gradient->from = {int16_t(x + w / 2), int16_t(y + h / 2)};
    gradient->to = {int16_t(x + w * 7 / 8), int16_t(y + h / 2)};
    gradient->via = {int16_t(x + w / 2), int16_t(y + h * 7 / 8)};
    return gradient;
}

XoGradient* XoGradientCopy(const XoGradient& source) {
    XoGradient* gradient = Allocate();
    if (gradient == nullptr) return nullptr;
    // The assignment below overwrites the ramp pointer with the source's. Without putting this one
    // back, both gradients would free the same block and the new one would leak.
    XoGradientStop* ramp = gradient->ramp;
    *gradient = source;
    gradient->ramp = ramp;
    std::copy(source.ramp, source.ramp + source.stopCount, ramp);
    // The copy doesn't inherit the source's resize offsets; it captures its own at its first
    // resize.
    gradient->forgetRelative();
    return gradient;
}

void XoGradientFree(XoGradient* gradient) {
    if (gradient == nullptr) return;
    XoMemoryDeleteArray(gradient->ramp);
    delete gradient;
}

// Has to run after any change to the offsets or to stopCount. The differences are unsigned, so the
// offsets should ascend. For stops at 0 and 65535 the first step is 0xff000000 / 65535 = 65280.
void XoGradientComputeSteps(XoGradient& gradient) {
    for (uint32_t i = 0; i < gradient.stopCount; i++) {
        XoGradientStop& stop = gradient.ramp[i];
        stop.step = 0;
        // The last stop has no successor, and two stops at one offset would divide by zero; both
        // keep step 0.
        if (i + 1 < gradient.stopCount && gradient.ramp[i + 1].offset != stop.offset)
            stop.step = 0xff000000u / (gradient.ramp[i + 1].offset - stop.offset);
    }
}

// The caller owns the returned string. On failure the partial text is released and r_text is not
// set.
bool XoGradientFormatRamp(const XoGradient& gradient, XoStringRef& r_text) {
    XoStringRef text = nullptr;
    if (!XoStringCreateMutable(0, text)) return false;
    for (uint32_t i = 0; i < gradient.stopCount; i++) {
        const XoGradientStop& stop = gradient.ramp[i];
        // Stop offset 2 is about 0.0000305 of the range; with the bias it prints as 0.00004, which
        // XoGradientParseRamp turns into 2.949 and truncates back to 2.
        double offset = double(stop.offset) / 65535.0 + kOffsetBias;
        uint32_t a = stop.colour >> 24, r = (stop.colour >> 16) & 0xff, g = (stop.colour >> 8) & 0xff,
                 b = stop.colour & 0xff;
        // Line breaks go between stops, with none after the last. Alpha is left out at 255, the
        // value the parser assumes when a line has no fifth number.
        bool made = (i == 0 || XoStringAppendNativeChar(text, '\n')) &&
                    (a == 255 ? XoStringAppendFormat(text, "%.5f,%d,%d,%d", offset, int(r), int(g), int(b))
                              : XoStringAppendFormat(text, "%.5f,%d,%d,%d,%d", offset, int(r), int(g), int(b),
                                                     int(a)));
        if (!made) {
            XoValueRelease(text);
            return false;
        }
    }
    r_text = text;
    return true;
}

namespace {

// Reads the ramp text: numbers on a line separated by commas, spaces or tabs.
struct RampReader {
    const char* at;
    const char* end;

    void skipFieldSeparators() {
        while (at < end && (*at == ',' || *at == ' ' || *at == '\t'))
            at++;
    }
    bool atLineEnd() const { return at >= end || *at == '\n' || *at == '\r'; }
    // Reads one field and moves on only when it succeeds. The field is copied because strtod needs
    // a terminated string, and all of it must be a number: "12x" fails, as do infinities and NaN.
    bool number(double& r_value) {
        skipFieldSeparators();
        if (atLineEnd()) return false;
        char buffer[64];
        size_t n = 0;
        while (at + n < end && n + 1 < sizeof(buffer) && at[n] != ',' && at[n] != '\n' && at[n] != '\r' &&
               at[n] != ' ' && at[n] != '\t') {
            buffer[n] = at[n];
            n++;
        }
        buffer[n] = 0;
        char* stop = nullptr;
        double value = std::strtod(buffer, &stop);
        if (stop == buffer || *stop != 0 || !std::isfinite(value)) return false;
        at += n;
        r_value = value;
        return true;
    }
    // Moves to the next digit, "+" or "-".
    void skipToNextNumber() {
        // Crosses line breaks as well, so a trailing newline brings the reader to the end instead
        // of starting an empty stop.
        while (at < end && !(*at >= '0' && *at <= '9') && *at != '+' && *at != '-')
            at++;
    }
};

// Clamps, then drops the fraction: 300 gives 255, -5 gives 0 and 127.9 gives 127.
uint32_t Channel(double value) {
    return uint32_t(std::clamp(value, 0.0, 255.0));
}

} // namespace

// Stops are stored as they are read, so after a malformed one the result is false but the gradient
// holds the stops before it. Empty text gives no stops and true, and stops beyond
// kXoGradientMaxStops are ignored.
bool XoGradientParseRamp(XoGradient& gradient, XoStringRef text) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
    if (chars == nullptr) return false;
    RampReader reader{chars, chars + length};
    bool valid = true, ordered = true;
    uint32_t count = 0;
    // Text that starts with anything but a number does not read.
    while (reader.at < reader.end &&
           (*reader.at == ' ' || *reader.at == '\t' || *reader.at == '\n' || *reader.at == '\r'))
        reader.at++;
    while (reader.at < reader.end && count < kXoGradientMaxStops) {
        double offset = 0, r = 0, g = 0, b = 0, a = 255;
        if (!reader.number(offset) || !reader.number(r) || !reader.number(g) || !reader.number(b)) {
            valid = false;
            break;
        }
        reader.skipFieldSeparators();
        // Alpha is optional: when the line ends after blue it stays 255, but a fifth field that
        // isn't a number makes the text invalid.
        if (!reader.atLineEnd() && !reader.number(a)) {
            valid = false;
            break;
        }
        reader.skipToNextNumber();
        offset = std::clamp(offset, 0.0, 1.0);
        // Clamping first keeps the result within 0 to 65535, which the 16-bit stream field needs.
        // 0.5 becomes 32767.83 and is stored as 32767.
        auto stored = uint32_t(std::trunc((offset + kOffsetBias) * 65535.0));
        uint32_t colour = Pack(Channel(a), Channel(r), Channel(g), Channel(b));
        if (count > 0 && stored < gradient.ramp[count - 1].offset) ordered = false;
        gradient.ramp[count++] = {stored, colour, colour, 0};
    }
    gradient.stopCount = uint8_t(count);
    // Stops may come in any order; the steps need them ascending. The stable sort keeps stops at
    // equal offsets in text order, which preserves a hard colour edge.
    if (!ordered)
        std::stable_sort(
            gradient.ramp, gradient.ramp + count,
            [](const XoGradientStop& x, const XoGradientStop& y) { return x.offset < y.offset; });
    XoGradientComputeSteps(gradient);
    return valid;
}

void XoGradientMoveOrScale(XoGradient& gradient, const XoRectangle& old_rect, const XoRectangle& new_rect,
                           const XoRectangle& old_inner, const XoRectangle& new_inner) {
    XoPoint* points[3] = {&gradient.from, &gradient.to, &gradient.via};
    // With the size unchanged, the points just shift. Remembered offsets stay usable, as they
    // count from the inner rectangle's corner and only the base's size is used with them.
    if (old_rect.width == new_rect.width && old_rect.height == new_rect.height) {
        int32_t dx = new_rect.x - old_rect.x, dy = new_rect.y - old_rect.y;
        for (XoPoint* p : points)
            *p = {int16_t(p->x + dx), int16_t(p->y + dy)};
        return;
    }
    // Captured once, at the first resize, and reused for later ones so that rounding doesn't add
    // up. An offset of 33 in a width of 100 becomes 3 at width 10, and 33 again, not 30, back at
    // 100.
    if (!gradient.hasRelative()) {
        gradient.base = old_inner;
        for (uint32_t i = 0; i < 3; i++)
            gradient.relative[i] = {int16_t(points[i]->x - old_inner.x), int16_t(points[i]->y - old_inner.y)};
    }
    XoGradientApplyRelative(gradient, new_inner);
}

void XoGradientApplyRelative(XoGradient& gradient, const XoRectangle& new_inner) {
    XoPoint* points[3] = {&gradient.from, &gradient.to, &gradient.via};
    for (uint32_t i = 0; i < 3; i++) {
        // An offset of 87 in a base width of 100 lands at 20 + 87 * 200 / 100 = 194 for a new x of
        // 20 and width of 200. A base without width gives no ratio, so x is left as it is; height
        // works the same way.
        if (gradient.base.width != 0)
            points[i]->x = int16_t(new_inner.x +
                                   int32_t(gradient.relative[i].x) * new_inner.width / gradient.base.width);
        if (gradient.base.height != 0)
            points[i]->y = int16_t(new_inner.y +
                                   int32_t(gradient.relative[i].y) * new_inner.height / gradient.base.height);
    }
}

// Mirrors just the remembered offsets, and does nothing without them; from, to and via follow when
// XoGradientApplyRelative next runs. In a base width of 100, an offset of 87 becomes 13, and a
// second flip restores it.
void XoGradientFlip(XoGradient& gradient, bool horizontal) {
    if (!gradient.hasRelative()) return;
    for (XoPoint& p : gradient.relative) {
        if (horizontal)
            p.x = int16_t(gradient.base.width - p.x);
        else
            p.y = int16_t(gradient.base.height - p.y);
    }
}

// Must match what XoGradientWrite puts out: three single bytes and six 16-bit coordinates make 15,
// and each stop adds two bytes of offset and four of colour. Two stops take 27.
uint32_t XoGradientStreamLength(const XoGradient& gradient) {
    return 15 + 6 * uint32_t(gradient.stopCount);
}

uint32_t XoGradientWrite(const XoGradient& gradient, XoObjectOutputStream& stream) {
    uint32_t quality = (gradient.bits & kXoGradientQualityMask) >> kXoGradientQualityShift;
    // Kind goes in the upper four bits, quality in bits 2 and 3, mirror in bit 1 and wrap in bit
    // 0. Kind 3 with quality 1 and mirror gives 0x36.
    uint8_t flags =
        uint8_t(gradient.getKind() << 4 | quality << 2 | ((gradient.bits & kXoGradientMirror) ? 2 : 0) |
                ((gradient.bits & kXoGradientWrap) ? 1 : 0));
    XO_IO_TRY(XoIOWriteUInt8(flags, stream));
    XO_IO_TRY(XoIOWriteUInt8(gradient.repeat, stream));
    XO_IO_TRY(XoIOWriteUInt8(gradient.stopCount, stream));
    for (const XoPoint& p : {gradient.from, gradient.to, gradient.via}) {
        XO_IO_TRY(XoIOWriteInt16(p.x, stream));
        XO_IO_TRY(XoIOWriteInt16(p.y, stream));
    }
    // Steps aren't written, since XoGradientRead works them out again from the offsets.
    for (uint32_t i = 0; i < gradient.stopCount; i++) {
        XO_IO_TRY(XoIOWriteUInt16(uint16_t(gradient.ramp[i].offset), stream));
        XO_IO_TRY(XoIOWriteUInt32(gradient.ramp[i].colour, stream));
    }
    return kXoIOStatusOk;
}

// The gradient must already have its ramp, because the stops are stored straight into it. The
// fields come in the order in which XoGradientWrite puts them.
uint32_t XoGradientRead(XoGradient& gradient, XoObjectInputStream& stream) {
    uint8_t flags = 0, repeat = 0, count = 0;
    XO_IO_TRY(XoIOReadUInt8(flags, stream));
    XO_IO_TRY(XoIOReadUInt8(repeat, stream));
    XO_IO_TRY(XoIOReadUInt8(count, stream));
    XoPoint points[3] = {};
    for (XoPoint& p : points) {
        XO_IO_TRY(XoIOReadInt16(p.x, stream));
        XO_IO_TRY(XoIOReadInt16(p.y, stream));
    }
    XO_IO_TRY(stream.checkCount(count, 6));
    for (uint32_t i = 0; i < count; i++) {
        uint16_t offset = 0;
        uint32_t colour = 0;
        XO_IO_TRY(XoIOReadUInt16(offset, stream));
        XO_IO_TRY(XoIOReadUInt32(colour, stream));
        gradient.ramp[i] = {offset, colour, colour, 0};
    }
    // Undoes the packing of the flags byte and replaces all of bits, so nothing of the earlier
    // value remains.
    gradient.bits = uint32_t(flags >> 4) | uint32_t((flags >> 2) & 3) << kXoGradientQualityShift |
                    ((flags & 2) ? kXoGradientMirror : 0u) | ((flags & 1) ? kXoGradientWrap : 0u);
    gradient.repeat = repeat;
    gradient.stopCount = count;
    gradient.from = points[0];
    gradient.to = points[1];
    gradient.via = points[2];
    // Comes after stopCount is set, as that decides how many steps are computed.
    XoGradientComputeSteps(gradient);
    return kXoIOStatusOk;
}
