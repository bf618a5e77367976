// The recording context: marks and records from a bump allocator of 4096-byte blocks, the layer
// stack of groups, replay onto any drawing context and the page walk of a device.
#include "services/printing/meta_context.h"

#include "foundation/text/string.h"
#include "graphics/object_geometry.h"
#include "graphics/path.h"
#include "rendering/engine_fonts.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Records drawing calls as a tree of marks and later prints or replays them. Each drawing method
// appends a mark to the group on top of the layer stack, with the clip and the shared stroke and
// fill records in force at that moment. A record that a mark points to is replaced, not changed,
// by the next setter. renderPage() walks the tree, hands a mark to the device when it can draw it,
// and otherwise replays the page up to that mark into a raster. Marks, records and copied data
// live in blocks that are freed only with the context.
constexpr size_t kBlockSize = 4096;

bool IsEmpty(const XoRectangle& rect) {
    return rect.width == 0 || rect.height == 0;
}

bool SameColour(const XoColor& a, const XoColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Two gradients are equal when their geometry and the two ramp words of each stop match. The
// strides may differ, because the recorded copy is packed and the caller's need not be. Null
// equals only null.
bool SameGradient(const XoGradientFill* a, const XoGradientFill* b) {
    if (a == nullptr || b == nullptr) return a == b;
    if (a->bits != b->bits || a->repeat != b->repeat || a->stopCount != b->stopCount) return false;
    if (a->from.x != b->from.x || a->from.y != b->from.y || a->to.x != b->to.x || a->to.y != b->to.y ||
        a->via.x != b->via.x || a->via.y != b->via.y)
        return false;
    for (uint32_t i = 0; i < a->stopCount; ++i)
        if (a->ramp[i * a->rampStride] != b->ramp[i * b->rampStride] ||
            a->ramp[i * a->rampStride + 1] != b->ramp[i * b->rampStride + 1])
            return false;
    return true;
}

} // namespace

// Opens the root group, which end() does not close, and starts with the whole page as the clip.
XoMetaContext::XoMetaContext(const XoRectangle& page) : m_page(page), m_clip(page) {
    beginLayer(true);
}

// Marks are freed as raw memory and no destructor runs for them, so every pattern, image, font and
// path they refer to is held in a list and released from there. A context still locked is released
// too.
XoMetaContext::~XoMetaContext() {
    if (m_locked != nullptr) XoGContextRelease(m_locked);
    for (XoPattern* pattern : m_patterns)
        XoPatternRelease(pattern);
    for (XoGImage* image : m_images)
        XoGImageRelease(image);
    for (XoFont* font : m_fonts)
        XoFontRelease(font);
    for (XoGPath* path : m_paths)
        XoGPathRelease(path);
    for (void* block : m_blocks)
        std::free(block);
}

void* XoMetaContext::allocate(size_t size) {
    // Sizes are rounded up to a multiple of 8 to keep each allocation aligned: 13 becomes 16, and
    // 16 stays 16.
    size = (size + 7) & ~size_t(7);
    if (size > m_left) {
        // A request larger than one block gets a block of its own size in whole multiples: 5000
        // bytes take 8192. What was left of the previous block is not used again, and that block
        // stays valid because marks point into it.
        size_t block_size = (size + kBlockSize - 1) / kBlockSize * kBlockSize;
        void* block = std::calloc(1, block_size);
        if (block == nullptr) return nullptr;
        m_blocks.push_back(block);
        m_free = static_cast<uint8_t*>(block);
        m_left = block_size;
    }
    void* at = m_free;
    m_free += size;
    m_left -= size;
    return at;
}

// Makes sure the current fill record may be changed. One that no mark uses yet is kept; a used one
// is replaced, so that earlier marks keep their look. Setting red, then blue, then filling a
// rectangle takes one record, and setting green after that takes a second.
void XoMetaContext::newFillRecord() {
    if (m_foreground != nullptr && !m_fill_in_use) return;
    auto* record = static_cast<XoMarkFill*>(allocate(sizeof(XoMarkFill)));
    if (record == nullptr) return;
    new (record) XoMarkFill();
    record->colour = getBlack();
    record->next = m_foreground;
    m_foreground = record;
    m_fill_in_use = false;
}

// Works like newFillRecord(), but here only opaque text puts a record in use.
void XoMetaContext::newBackgroundRecord() {
    if (m_background != nullptr && !m_background_in_use) return;
    auto* record = static_cast<XoMarkFill*>(allocate(sizeof(XoMarkFill)));
    if (record == nullptr) return;
    new (record) XoMarkFill();
    record->colour = getWhite();
    record->next = m_background;
    m_background = record;
    m_background_in_use = false;
}

// A new stroke record starts as a copy of the one it replaces, so that changing one attribute
// after a mark keeps the others.
void XoMetaContext::newStrokeRecord() {
    if (m_stroke != nullptr && !m_stroke_in_use) return;
    auto* record = static_cast<XoMarkStroke*>(allocate(sizeof(XoMarkStroke)));
    if (record == nullptr) return;
    new (record) XoMarkStroke();
    if (m_stroke != nullptr) *record = *m_stroke;
    m_stroke = record;
    m_stroke_in_use = false;
}

// Allocates a mark, gives it the current clip and records, and appends it to the open group.
// Returns null when memory runs out, before anything is linked, so callers test the result before
// filling in their own fields.
template <typename T> T* XoMetaContext::newMark(XoMarkKind kind, bool stroked, bool filled) {
    // Drawing before any attribute was set makes default records here, so a stroked mark has both
    // a stroke and a fill, and a filled one has a fill.
    if (stroked && m_stroke == nullptr) newStrokeRecord();
    if ((stroked || filled) && m_foreground == nullptr) newFillRecord();
    if ((stroked && m_stroke == nullptr) || ((stroked || filled) && m_foreground == nullptr)) return nullptr;
    auto* mark = static_cast<T*>(allocate(sizeof(T)));
    if (mark == nullptr) return nullptr;
    std::memset(static_cast<void*>(mark), 0, sizeof(T));
    mark->kind = kind;
    mark->clip = m_clip;
    mark->stroke = stroked ? m_stroke : nullptr;
    // A stroked mark takes the fill record as well, since the line is drawn in the foreground
    // colour. Whether a mark is stroked is therefore told by its stroke pointer and not by its
    // fill.
    mark->fill = stroked || filled ? m_foreground : nullptr;
    // From here on the records belong to this mark too, and the next change of an attribute must
    // go to a new one.
    if (stroked) m_stroke_in_use = true;
    if (stroked || filled) m_fill_in_use = true;
    if (!m_layers.empty()) {
        XoGroupMark* group = m_layers.back().group;
        // Appended at the end, because the order of the list is the painting order, from bottom to
        // top.
        mark->previous = group->last;
        if (group->last != nullptr)
            group->last->next = mark;
        else
            group->first = mark;
        group->last = mark;
    }
    return mark;
}

// Opens a group, or only counts a nesting level when a group would change nothing: full opacity, a
// plain ink and no effects on the group that is open. Two such begin() calls take nesting from 0
// to 2, and two end() calls bring it back to 0.
void XoMetaContext::beginLayer(bool force) {
    if (!force && m_opacity == 255 && (m_ink == kXoInkSrcCopy || m_ink == kXoInkBlendSrcOver) &&
        !m_layers.empty() && m_layers.back().group->effects == nullptr) {
        m_layers.back().nesting++;
        return;
    }
    XoGroupMark* group = newMark<XoGroupMark>(kXoMarkGroup, false, false);
    if (group == nullptr && m_layers.empty()) {
        // The root group, outside the tree.
        group = static_cast<XoGroupMark*>(allocate(sizeof(XoGroupMark)));
        if (group != nullptr) {
            std::memset(static_cast<void*>(group), 0, sizeof(XoGroupMark));
            group->kind = kXoMarkGroup;
            group->clip = m_clip;
        }
    }
    if (group == nullptr) {
        // Without memory for a group the call still counts as a level, so that the matching end()
        // does not close the enclosing group.
        if (!m_layers.empty()) m_layers.back().nesting++;
        return;
    }
    // Opacity and ink are stored on the group and not on the marks in it, so they apply once to
    // the finished layer.
    group->opacity = m_opacity;
    group->ink = m_ink;
    group->parent = m_layers.empty() ? nullptr : m_layers.back().group;
    if (m_layers.empty()) m_root = group;
    m_layers.push_back({0, group});
}

void XoMetaContext::begin(bool force) {
    beginLayer(force);
}

// Bitmap effects only reach their shape here: the layer's area is the shape within the clip.
bool XoMetaContext::beginWithEffects(const XoBitmapEffects* effects, const XoRectangle& shape) {
    XoRectangle area = XoRectIntersect(m_clip, shape);
    // False means that no layer was opened, so the caller must not call end() for it.
    if (IsEmpty(area)) return false;
    size_t depth = m_layers.size();
    beginLayer(true);
    // The effects go on only if a new group was really pushed; otherwise they would land on the
    // enclosing group. The pointer is stored, not the effects, so they must live until the page
    // has been rendered.
    if (m_layers.size() > depth) {
        m_layers.back().group->effects = effects;
        m_layers.back().group->effects_rect = shape;
    }
    // end() does not put the earlier clip back. A caller that needs it brackets the layer with
    // save() and restore().
    m_clip = area;
    return true;
}

void XoMetaContext::end() {
    // An end() without a begin() is ignored, which keeps the root group on the stack.
    if (m_layers.size() <= 1 && (m_layers.empty() || m_layers.back().nesting == 0)) return;
    if (m_layers.back().nesting > 0)
        m_layers.back().nesting--;
    else
        m_layers.pop_back();
}

// Saves the clip alone; colours, strokes, opacity and ink are not part of it.
void XoMetaContext::save() {
    m_saved_clips.push_back(m_clip);
}

void XoMetaContext::restore() {
    // A restore() without a save() leaves the clip as it is.
    if (m_saved_clips.empty()) return;
    m_clip = m_saved_clips.back();
    m_saved_clips.pop_back();
}

void XoMetaContext::clipRect(const XoRectangle& rect) {
    // The clip can only shrink here; restore() is the way back to a larger one.
    m_clip = XoRectIntersect(m_clip, rect);
}

void XoMetaContext::setForeground(const XoColor& colour) {
    // Setting the same colour again keeps the record, so marks in a row share one.
    if (m_foreground != nullptr && SameColour(m_foreground->colour, colour)) return;
    newFillRecord();
    if (m_foreground != nullptr) m_foreground->colour = colour;
}

void XoMetaContext::setBackground(const XoColor& colour) {
    if (m_background != nullptr && SameColour(m_background->colour, colour)) return;
    newBackgroundRecord();
    if (m_background != nullptr) m_background->colour = colour;
}

void XoMetaContext::setDashes(uint16_t offset, const uint8_t* lengths, uint16_t count) {
    newStrokeRecord();
    if (m_stroke == nullptr) return;
    // The lengths are copied, so the caller's array may go away after the call. A count of 0
    // stores no dashes.
    uint8_t* copy = count > 0 ? static_cast<uint8_t*>(allocate(count)) : nullptr;
    if (count > 0 && copy == nullptr) return;
    if (copy != nullptr) std::memcpy(copy, lengths, count);
    m_stroke->dashes = copy;
    m_stroke->dash_length = count;
    m_stroke->dash_offset = offset;
}

void XoMetaContext::setFillStyle(int16_t style, XoPattern* pattern, int16_t origin_x, int16_t origin_y) {
    // Tiling without a pattern is recorded as a solid fill at origin 0, 0. This comes before the
    // comparison so that repeating such a call finds the record unchanged.
    if (style == kXoFillStyleTiled && pattern == nullptr) {
        style = kXoFillStyleSolid;
        origin_x = origin_y = 0;
    }
    if (m_foreground != nullptr && m_foreground->style == style && m_foreground->pattern == pattern &&
        m_foreground->origin_x == origin_x && m_foreground->origin_y == origin_y)
        return;
    newFillRecord();
    if (m_foreground == nullptr) return;
    if (pattern != nullptr && pattern != m_foreground->pattern)
        m_patterns.push_back(XoPatternRetain(pattern));
    m_foreground->style = style;
    m_foreground->pattern = pattern;
    m_foreground->origin_x = origin_x;
    m_foreground->origin_y = origin_y;
}

void XoMetaContext::getFillStyle(int16_t& r_style, XoPattern*& r_pattern, int16_t& r_origin_x,
                                 int16_t& r_origin_y) const {
    if (m_foreground == nullptr) {
        r_style = 0;
        r_pattern = nullptr;
        r_origin_x = r_origin_y = 0;
        return;
    }
    r_style = m_foreground->style;
    r_pattern = m_foreground->pattern;
    r_origin_x = m_foreground->origin_x;
    r_origin_y = m_foreground->origin_y;
}

void XoMetaContext::setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) {
    if (m_stroke != nullptr && m_stroke->width == width && m_stroke->style == style && m_stroke->cap == cap &&
        m_stroke->join == join)
        return;
    newStrokeRecord();
    if (m_stroke == nullptr) return;
    m_stroke->width = width;
    m_stroke->style = style;
    m_stroke->cap = cap;
    m_stroke->join = join;
}

void XoMetaContext::getLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap,
                                      uint16_t& r_join) const {
    // Before any stroke record exists the answer is width 0, style 0, butt caps and bevel joins.
    if (m_stroke == nullptr) {
        r_width = 0;
        r_style = 0;
        r_cap = kXoCapButt;
        r_join = kXoJoinBevel;
        return;
    }
    r_width = m_stroke->width;
    r_style = m_stroke->style;
    r_cap = m_stroke->cap;
    r_join = m_stroke->join;
}

void XoMetaContext::setMiterLimit(double limit) {
    if (m_stroke != nullptr && m_stroke->miter_limit == limit) return;
    newStrokeRecord();
    if (m_stroke != nullptr) m_stroke->miter_limit = limit;
}

void XoMetaContext::setGradient(const XoGradientFill* gradient) {
    // A gradient with its low four bits clear or without stops counts as none, and is compared and
    // stored as null.
    if (gradient != nullptr && ((gradient->bits & 15) == 0 || gradient->stopCount == 0)) gradient = nullptr;
    if (m_foreground != nullptr && SameGradient(m_foreground->gradient, gradient)) return;
    newFillRecord();
    if (m_foreground == nullptr) return;
    if (gradient == nullptr) {
        m_foreground->gradient = nullptr;
        return;
    }
    auto* copy = static_cast<XoGradientFill*>(allocate(sizeof(XoGradientFill)));
    auto* ramp = static_cast<uint32_t*>(allocate(sizeof(uint32_t) * 2 * gradient->stopCount));
    if (copy == nullptr || ramp == nullptr) return;
    *copy = *gradient;
    // The ramp is copied packed, two words to a stop. With a stride of 3 and two stops, words 0,
    // 1, 3 and 4 become 0, 1, 2 and 3, which is why the copy gets stride 2 and its own ramp
    // pointer.
    for (uint32_t i = 0; i < gradient->stopCount; ++i) {
        ramp[i * 2] = gradient->ramp[i * gradient->rampStride];
        ramp[i * 2 + 1] = gradient->ramp[i * gradient->rampStride + 1];
    }
    copy->ramp = ramp;
    copy->rampStride = 2;
    m_foreground->gradient = copy;
}

void XoMetaContext::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (auto* mark = newMark<XoLineMark>(kXoMarkLine, true, false)) {
        mark->x1 = x1;
        mark->y1 = y1;
        mark->x2 = x2;
        mark->y2 = y2;
    }
}

// Copies the points before it makes the mark, so that a failed copy leaves no mark without points
// in the tree. A polygon that is not stroked is a filled one.
void XoMetaContext::recordPolygon(const XoPoint* points, uint16_t count, bool closed, bool stroked) {
    if (count == 0) return;
    auto* copy = static_cast<XoPoint*>(allocate(sizeof(XoPoint) * count));
    if (copy == nullptr) return;
    std::memcpy(copy, points, sizeof(XoPoint) * count);
    if (auto* mark = newMark<XoPolygonMark>(kXoMarkPolygon, stroked, !stroked)) {
        mark->points = copy;
        mark->count = count;
        mark->closed = closed;
    }
}

void XoMetaContext::drawLines(const XoPoint* points, uint16_t count, bool closed) {
    recordPolygon(points, count, closed, true);
}

// The count is in segments, each of four numbers x1, y1, x2, y2: segment 1 is read from indexes 4
// to 7.
void XoMetaContext::drawSegments(const int16_t* segments, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
        drawLine(segments[i * 4], segments[i * 4 + 1], segments[i * 4 + 2], segments[i * 4 + 3]);
}

void XoMetaContext::drawText(float x, int16_t y, XoStringRef text, XoFont* font, bool opaque, uint8_t chunked,
                             uint8_t direction) {
    drawTextSubstring(x, y, text, 0, XoStringGetLength(text), font, opaque, chunked, direction);
}

// Records the units of the range and not the string, so the text may change afterwards. The last
// two arguments are not recorded; replayMark() passes fixed values for them.
void XoMetaContext::drawTextSubstring(float x, int16_t y, XoStringRef text, uint32_t start, uint32_t length,
                                      XoFont* font, bool opaque, uint8_t, uint8_t) {
    if (text == nullptr || font == nullptr) return;
    uint32_t total = XoStringGetLength(text);
    if (start >= total) return;
    // The length is cut to what follows the start: 5 units from 7 in a text of 10 become 3.
    // Subtracting avoids the overflow that start + length could give.
    length = std::min(length, total - start);
    if (length == 0) return;
    auto* units = static_cast<char16_t*>(allocate(sizeof(char16_t) * length));
    if (units == nullptr) return;
    XoStringGetChars(text, XoRange{start, length}, units);
    auto* mark = newMark<XoTextMark>(kXoMarkText, false, true);
    if (mark == nullptr) return;
    mark->x = x;
    mark->y = y;
    mark->font = XoFontRetain(font);
    m_fonts.push_back(font);
    mark->text = units;
    mark->length = length;
    // Text is recorded as opaque only when a background was set; a null background on the mark
    // means transparent text.
    if (opaque && m_background != nullptr) {
        mark->background = m_background;
        m_background_in_use = true;
    }
}

void XoMetaContext::recordShape(XoMarkKind kind, const XoRectangle& rect, bool stroked, bool inside,
                                uint16_t radius, uint16_t start, uint16_t angle, uint8_t segment) {
    auto* mark = newMark<XoShapeMark>(kind, stroked, !stroked);
    if (mark == nullptr) return;
    mark->rect = rect;
    mark->radius = radius;
    mark->start = start;
    mark->angle = angle;
    mark->segment = segment;
    mark->inside = inside;
    // The stroke width is kept as the inset of a shape drawn inside its rectangle, and is 0 for
    // others. m_stroke is not null here, since newMark() would have failed without it.
    mark->inset = stroked && inside ? static_cast<int16_t>(m_stroke->width) : 0;
}

void XoMetaContext::drawRect(const XoRectangle& rect, bool inside) {
    recordShape(kXoMarkRectangle, rect, true, inside, 0, 0, 0, 0);
}
void XoMetaContext::fillRect(const XoRectangle& rect, bool inside) {
    recordShape(kXoMarkRectangle, rect, false, inside, 0, 0, 0, 0);
}
void XoMetaContext::fillRects(const XoRectangle* rects, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i)
        fillRect(rects[i], false);
}
void XoMetaContext::fillPolygon(const XoPoint* points, uint16_t count) {
    recordPolygon(points, count, true, false);
}
void XoMetaContext::drawRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) {
    recordShape(kXoMarkRoundRect, rect, true, inside, corner, 0, 0, 0);
}
void XoMetaContext::fillRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) {
    recordShape(kXoMarkRoundRect, rect, false, inside, corner, 0, 0, 0);
}
void XoMetaContext::drawArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) {
    recordShape(kXoMarkArc, rect, true, inside, 0, start, angle, 0);
}
void XoMetaContext::drawSegment(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) {
    recordShape(kXoMarkArc, rect, true, inside, 0, start, angle, 1);
}
void XoMetaContext::fillArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) {
    recordShape(kXoMarkArc, rect, false, inside, 0, start, angle, 1);
}

void XoMetaContext::recordPath(const XoGPath* path, bool stroked, bool even_odd) {
    if (path == nullptr || !XoGPathIsValid(path)) return;
    // The mark gets a copy of its own, so the caller may go on changing the path. The copy is
    // listed before the mark is made and so is released even when there is no mark.
    XoGPath* copy = nullptr;
    if (!XoGPathCopy(const_cast<XoGPath*>(path), copy)) return;
    m_paths.push_back(copy);
    if (auto* mark = newMark<XoPathMark>(kXoMarkPath, stroked, !stroked)) {
        mark->path = copy;
        mark->even_odd = !stroked && even_odd;
    }
}

void XoMetaContext::drawGraphicsPath(const XoGPath* path) {
    recordPath(path, true, false);
}
void XoMetaContext::fillGraphicsPath(const XoGPath* path, bool even_odd) {
    recordPath(path, false, even_odd);
}

void XoMetaContext::drawImage(const XoImageDescriptor& image, int16_t sx, int16_t sy, uint16_t sw,
                              uint16_t sh, int16_t dx, int16_t dy) {
    if (image.image == nullptr) return;
    // An image mark has no opacity or ink of its own. An image that is not opaque, or that is
    // drawn with another ink or opacity, is put in a group that carries them.
    bool grouped = !XoGImageIsOpaque(image.image) || m_ink != kXoInkSrcCopy || m_opacity != 255;
    if (grouped) beginLayer(true);
    // The narrowed clip is for this mark only and is put back below. A 40 by 30 image at 100, 50
    // under a clip of 120 by 60 from the origin gets the clip 100, 50, 20, 10.
    XoRectangle clip = m_clip;
    // Without a transform the image covers its destination; with one the clip stays as it is.
    if ((image.flags & XoImageDescriptor::kHasTransform) == 0)
        m_clip = XoRectIntersect(m_clip, XoRectangle{dx, dy, sw, sh});
    if (auto* mark = newMark<XoImageMark>(kXoMarkImage, false, false)) {
        mark->descriptor = image;
        m_images.push_back(XoGImageRetain(image.image));
        mark->sx = sx;
        mark->sy = sy;
        mark->sw = sw;
        mark->sh = sh;
        mark->dx = dx;
        mark->dy = dy;
    }
    m_clip = clip;
    if (grouped) end();
}

// Direct drawing goes into a raster the size of the clip, put back as an image.
bool XoMetaContext::lockGContext(XoGContext*& r_context) {
    // One lock at a time, and none on an empty clip, which would need a raster without pixels.
    if (m_locked != nullptr || IsEmpty(m_clip)) return false;
    save();
    if (!XoGContextCreate(m_clip.width, m_clip.height, true, m_locked)) {
        restore();
        return false;
    }
    // Moves the origin so that the holder draws in card coordinates: with the clip at 100, 50 that
    // point falls on 0, 0 of the raster.
    XoGContextTranslateCTM(m_locked, -m_clip.x, -m_clip.y);
    // Remembered apart from m_clip, which may be changed before the unlock.
    m_locked_rect = m_clip;
    r_context = m_locked;
    return true;
}

void XoMetaContext::unlockGContext(XoGContext* context) {
    if (context == nullptr || context != m_locked) return;
    // The clip of the lock comes back before drawImage(), which records the image under it.
    restore();
    XoGImage* image = nullptr;
    bool copied = XoGContextCopyImage(m_locked, image);
    XoGContextRelease(m_locked);
    // Cleared before the copy is checked, so that a failed copy does not block the next lock.
    m_locked = nullptr;
    if (!copied) return;
    XoImageDescriptor descriptor;
    descriptor.image = image;
    drawImage(descriptor, 0, 0, m_locked_rect.width, m_locked_rect.height, m_locked_rect.x, m_locked_rect.y);
    // The image mark holds its own reference, so the one from the copy is given up here.
    XoGImageRelease(image);
}

void XoMetaContext::drawLink(const char* destination, const XoRectangle& area) {
    size_t length = std::strlen(destination);
    // One byte more than the length, for the terminating zero that the copy takes along.
    auto* copy = static_cast<char*>(allocate(length + 1));
    if (copy == nullptr) return;
    std::memcpy(copy, destination, length + 1);
    if (auto* mark = newMark<XoLinkMark>(kXoMarkLink, false, false)) {
        mark->destination = copy;
        mark->area = area;
    }
}

// --- replay ------------------------------------------------------------------------------------

void XoMetaContext::replayAttributes(XoContext* target, const XoMark* mark) {
    if (const XoMarkStroke* stroke = mark->stroke) {
        if (stroke->dash_length != 0)
            target->setDashes(stroke->dash_offset, stroke->dashes, stroke->dash_length);
        target->setLineAttributes(stroke->width, stroke->style, stroke->cap, stroke->join);
        target->setMiterLimit(stroke->miter_limit);
    }
    if (const XoMarkFill* fill = mark->fill) {
        target->setForeground(fill->colour);
        target->setFillStyle(fill->style, fill->pattern, fill->origin_x, fill->origin_y);
        target->setGradient(fill->gradient);
    }
    // Set for each mark because the target keeps its state from one mark to the next; only a
    // gradient asks for quality 1.
    target->setQuality(mark->fill != nullptr && mark->fill->gradient != nullptr ? 1 : 0);
}

// Draws a mark and its children onto the target, and answers true once the stop mark has been
// drawn, so that callers leave out everything above it. The stop mark itself is drawn.
bool XoMetaContext::replayMark(XoContext* target, const XoMark* mark, const XoMark* stop,
                               const XoRectangle& clip) {
    // Clips narrow on the way down, as each child is cut by what is left of its group: 0, 0, 100,
    // 100 within 50, 50, 100, 100 leaves 50, 50, 50, 50.
    XoRectangle c = XoRectIntersect(mark->clip, clip);
    if (IsEmpty(c)) return false;
    bool stopped = mark == stop;
    if (mark->kind == kXoMarkGroup) {
        const auto* group = static_cast<const XoGroupMark*>(mark);
        target->setOpacity(group->opacity);
        target->setInk(group->ink);
        target->setClip(c);
        if (group->effects != nullptr) {
            // When the effects area is empty no layer was opened, so the children and end() are
            // left out.
            if (!target->beginWithEffects(group->effects, group->effects_rect)) return stopped;
        } else {
            target->begin(true);
        }
        // The layer has taken the opacity and ink. Resetting them keeps the children from being
        // blended with them a second time.
        target->setOpacity(255);
        target->setInk(kXoInkSrcCopy);
        for (const XoMark* child = group->first; child != nullptr; child = child->next)
            if (replayMark(target, child, stop, c)) {
                stopped = true;
                break;
            }
        // Reached after an early stop as well, so that the layers of the target stay balanced.
        target->end();
        return stopped;
    }
    replayAttributes(target, mark);
    target->setClip(c);
    switch (mark->kind) {
    case kXoMarkLine: {
        const auto* line = static_cast<const XoLineMark*>(mark);
        target->drawLine(line->x1, line->y1, line->x2, line->y2);
        break;
    }
    case kXoMarkPolygon: {
        const auto* polygon = static_cast<const XoPolygonMark*>(mark);
        if (mark->stroke != nullptr)
            target->drawLines(polygon->points, polygon->count, polygon->closed);
        else
            target->fillPolygon(polygon->points, polygon->count);
        break;
    }
    case kXoMarkText: {
        const auto* text = static_cast<const XoTextMark*>(mark);
        if (text->background != nullptr) target->setBackground(text->background->colour);
        XoStringRef string = nullptr;
        // The target takes a string, so one is made from the recorded units for this call and
        // released after it.
        if (XoStringCreateWithChars(text->text, text->length, string)) {
            target->drawText(text->x, text->y, string, text->font, text->background != nullptr, 1, 0);
            XoValueRelease(string);
        }
        break;
    }
    case kXoMarkRectangle: {
        const auto* shape = static_cast<const XoShapeMark*>(mark);
        if (mark->stroke != nullptr)
            target->drawRect(shape->rect, shape->inside);
        else
            target->fillRect(shape->rect, shape->inside);
        break;
    }
    case kXoMarkRoundRect: {
        const auto* shape = static_cast<const XoShapeMark*>(mark);
        if (mark->stroke != nullptr)
            target->drawRoundRect(shape->rect, shape->radius, shape->inside);
        else
            target->fillRoundRect(shape->rect, shape->radius, shape->inside);
        break;
    }
    case kXoMarkArc: {
        const auto* shape = static_cast<const XoShapeMark*>(mark);
        // The fill is tested first, because segment only tells the two stroked forms apart.
        if (mark->stroke == nullptr)
            target->fillArc(shape->rect, shape->start, shape->angle, shape->inside);
        else if (shape->segment != 0)
            target->drawSegment(shape->rect, shape->start, shape->angle, shape->inside);
        else
            target->drawArc(shape->rect, shape->start, shape->angle, shape->inside);
        break;
    }
    case kXoMarkImage: {
        const auto* image = static_cast<const XoImageMark*>(mark);
        target->drawImage(image->descriptor, image->sx, image->sy, image->sw, image->sh, image->dx,
                          image->dy);
        break;
    }
    case kXoMarkPath: {
        const auto* path = static_cast<const XoPathMark*>(mark);
        if (mark->stroke != nullptr)
            target->drawGraphicsPath(path->path);
        else
            target->fillGraphicsPath(path->path, path->even_odd);
        break;
    }
    // Links have no appearance, so they draw nothing in a replay.
    default:
        break;
    }
    return stopped;
}

// Prints a list of marks in order, each one either by the device itself or as a raster of its
// area.
void XoMetaContext::renderMarks(const XoMark* first) {
    for (const XoMark* mark = first; mark != nullptr; mark = mark->next) {
        if (canRenderNatively(mark)) {
            renderNatively(mark);
            continue;
        }
        XoRectangle area = mark->clip;
        if (mark->kind == kXoMarkGroup) {
            const auto* group = static_cast<const XoGroupMark*>(mark);
            // Effects are limited to their shape, so the raster need not cover the rest of the
            // clip.
            if (group->effects != nullptr) area = XoRectIntersect(mark->clip, group->effects_rect);
        }
        if (IsEmpty(area)) continue;
        XoGContext* raster = nullptr;
        if (beginRaster(area, raster)) {
            XoRasterContext context(raster);
            // The page under the mark first, then the mark over it, so that the raster shows
            // what the mark composites with.
            context.setInk(kXoInkSrcCopy);
            context.setOpacity(255);
            // Starts again from the bottom of the page for each raster: if the third mark needs
            // one, marks one to three are replayed within its area and the fourth is left out.
            for (const XoMark* under = m_root->first; under != nullptr; under = under->next)
                if (replayMark(&context, under, mark, area)) break;
        }
        // Runs after the raster context has gone out of scope, and also when beginRaster()
        // answered false, so an override has to accept both cases.
        endRaster();
    }
}

void XoMetaContext::renderPage() {
    // Without a root group, which happens when its allocation failed, there is nothing to print.
    if (m_root != nullptr) renderMarks(m_root->first);
}
