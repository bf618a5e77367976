// The scrollbar: construction and copies, the value model (update, the range, the increments,
// the number format), the geometry of the bar and its thumb, the embedding interface of fields
// and groups, and the record in stack files. Input is in scrollbar_input.cpp, the property rows
// in scrollbar_properties.cpp, the drawing in scrollbar_drawing.cpp.
#include "controls/scrollbar.h"

#include "controls/control_text.h"
#include "exec/interface_settings.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/real_conversion.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/object_drawing.h"
#include "objects/object_visitor.h"
#include "script/parse/property_ids.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

// One mode serves all bars. While it holds a line step, update sends its message even when the
// value has not moved.
uint32_t Xoscrollbartrackmode = kXoScrollbarTrackNone;
double Xoscrollbardragstart = 0;

namespace {

// From this version on the range texts of a record go through the stream with its utf8 argument
// true; saveFields and loadFields must make the same test.
constexpr uint32_t kVersionUTF8 = 7000;
// The test against this is inclusive: a file of exactly this version still has the insets around
// its rectangle.
constexpr uint32_t kVersionLegacyInsets = 2000;
// The inset of a horizontal bar showing its value in files of 2.0 and older.
constexpr int32_t kLegacyValueInset = 4;
// The thumb of a plain bar without proportional thumbs, and its shortest proportional length.
constexpr int32_t kFixedThumbLength = 17;
// Applies with proportional thumbs only, and the Macintosh look uses the breadth of the bar in its
// place.
constexpr int32_t kMinimumThumbLength = 8;
// The same in every look, unlike the thumb of a horizontal scale.
constexpr int32_t kVerticalScaleThumb = 30;

XoRectangle Inset(const XoRectangle& rect, int32_t by) {
    // A rectangle too small for the inset ends at size 0 instead of wrapping to a huge unsigned
    // one, though its corner still moves: 6 wide, inset by 4, gives width 0 at x + 4.
    int32_t width = std::max(0, int32_t(rect.width) - 2 * by);
    int32_t height = std::max(0, int32_t(rect.height) - 2 * by);
    return XoRectangle{int16_t(rect.x + by), int16_t(rect.y + by), uint16_t(width), uint16_t(height)};
}

// The rectangle that Inset by the same amount gives back (the size saturated).
XoRectangle Outset(const XoRectangle& rect, int32_t by) {
    // Without the cap a width of 65535 grown by 1 on each side would wrap to 1 in the 16-bit
    // field.
    int32_t width = std::min(65535, int32_t(rect.width) + 2 * by);
    int32_t height = std::min(65535, int32_t(rect.height) + 2 * by);
    return XoRectangle{int16_t(rect.x - by), int16_t(rect.y - by), uint16_t(width), uint16_t(height)};
}

// The floor of a real product for pixel positions (saturated into 32 bits).
int32_t Floor(double value) {
    // Floor and a plain cast differ below zero: -0.5 becomes -1 here, so positions step evenly on
    // both sides of the start.
    return XoRealToIntegerSaturated<int32_t>(std::floor(value));
}

// A value scaled to the record's 0..65535 words, truncated toward zero and kept to its low 16
// bits. A product within a millionth of a whole number is that number: a value read from a
// record (word x range / 65535) and scaled back lands a hair below its word, and would be
// truncated to the word below, so that every save of a read stack changed its bytes.
uint16_t ScaledWord(double value) {
    // For example 2.9999999 is taken as 3, while 2.9 is left alone and truncated to 2.
    double whole = std::round(value);
    if (std::fabs(value - whole) < 1e-6) value = whole;
    return XoRealToUInt16Wrapped(value);
}

// A copied bar needs references of its own, since each destructor releases both texts.
XoStringRef RetainOrNull(XoStringRef text) {
    return text != nullptr ? XoValueRetainAs(text) : nullptr;
}

// A null text marks the default range; the length and record calls are handed an empty string for
// it.
XoStringRef OrEmpty(XoStringRef text) {
    return text != nullptr ? text : kXoEmptyString;
}

} // namespace

// The bar starts square, so the horizontal flag is set by hand here. From the first setRect on,
// updateOrientation derives it from the sides.
XoScrollbar::XoScrollbar() {
    m_flags |= uint32_t(kXoObjectFlagTraversalOn) | uint32_t(kXoScrollbarFlagHorizontal);
    m_rect.width = kXoScrollbarDefaultWidth;
    m_rect.height = kXoScrollbarDefaultWidth;
}

XoScrollbar::XoScrollbar(const XoScrollbar& source)
    : XoControl(source), m_thumb_pos(source.m_thumb_pos), m_thumb_size(source.m_thumb_size),
      m_line_inc(source.m_line_inc), m_page_inc(source.m_page_inc), m_bar_size(source.m_bar_size),
      m_nf_length(source.m_nf_length), m_nf_trailing(source.m_nf_trailing), m_nf_force(source.m_nf_force),
      m_start_text(RetainOrNull(source.m_start_text)), m_end_text(RetainOrNull(source.m_end_text)),
      m_start_value(source.m_start_value), m_end_value(source.m_end_value) {
    // A copy stands on its own: it is not embedded in the source's owner, whose notify target is
    // not copied either, and it is not in the middle of the source's drag.
    m_state &= ~(kXoObjectStateEmbedded | kXoScrollbarStateDragging);
}

XoScrollbar::~XoScrollbar() {
    // The target hears of the deletion first, while the bar still holds its texts.
    if (XoControl* target = XoControl::From(m_notify_target.get()); target != nullptr)
        target->scrollbarDeleted(this);
    XoValueRelease(m_start_text);
    XoValueRelease(m_end_text);
}

uint32_t XoScrollbar::getTypeCode() const {
    return kXoObjectTypeScrollbar;
}

const char* XoScrollbar::getTypeName() const {
    return "scrollbar";
}

const XoPropertyTable* XoScrollbar::getPropertyTable() const {
    return &kXoScrollbarPropertyTable;
}

bool XoScrollbar::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onScrollbar(this);
}

XoControl* XoScrollbar::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoScrollbar(*this), attach, placement, invisible);
}

void XoScrollbar::open() {
    XoControl::open();
    // The count is read after the base class has opened, so 1 means the first open. Only plain
    // bars are adjusted, and only sides of exactly 16 change to the default width.
    if (m_open_count == 1 && isPlain()) {
        m_border_width = 2;
        if (m_rect.width == 16) m_rect.width = kXoScrollbarDefaultWidth;
        if (m_rect.height == 16) m_rect.height = kXoScrollbarDefaultWidth;
    }
    // Needed at each open because valuesChanged skips the computation while the bar is closed.
    computeBarSize();
}

void XoScrollbar::setRect(const XoRectangle& rect) {
    // The new rectangle has to be in place first, as both the orientation and the bar size are
    // computed from it.
    XoControl::setRect(rect);
    updateOrientation();
    computeBarSize();
}

void XoScrollbar::updateOrientation() {
    // A square bar counts as vertical here, as it does in computeBarSize and getThumbRect, which
    // compare the sides themselves.
    m_flags = (m_flags & ~uint32_t(kXoScrollbarFlagOrientationMask)) |
              (m_rect.width > m_rect.height ? uint32_t(kXoScrollbarFlagHorizontal) : 0u);
}

uint32_t XoScrollbar::getThemeClass() const {
    // A class set explicitly wins over the one derived from style and size.
    if (m_theme_class != 0) return m_theme_class;
    switch (getStyle()) {
    case kXoScrollbarStyleScale:
        return 18; // slider
    case kXoScrollbarStyleProgress:
        return 15; // progress bar
    default:
        return getWidgetType() == 19 ? 19 : 17; // spin arrows, scrollbar
    }
}

// The value model.

void XoScrollbar::update(double value, const char* message) {
    // Works for ranges running either way. The thumb is cut to the range first, because the
    // clamping below relies on its size.
    double range = std::fabs(m_end_value - m_start_value);
    if (m_thumb_size > range) m_thumb_size = range;
    // The value of a plain bar is the near edge of its thumb, so it stops one thumb size short of
    // the end. Scales and progress bars reach the end itself.
    double t = isPlain() ? m_thumb_size : 0;
    // In a range of 0 to 100 with a thumb of 20, a value of 95 becomes 80. In 100 to 0 the signs
    // turn round, and 5 becomes 20.
    if (m_end_value > m_start_value) {
        if (value < m_start_value)
            value = m_start_value;
        else if (value + t > m_end_value)
            value = m_end_value - t;
    } else {
        if (value > m_start_value)
            value = m_start_value;
        else if (value - t < m_end_value)
            value = m_end_value + t;
    }
    // Not a number never enters the model: it would compare unequal to itself forever.
    if (std::isnan(value)) value = m_start_value;
    // Compared after clamping, so pushing against an end of the range counts as no change.
    bool changed = value != m_thumb_pos;
    m_thumb_pos = value;
    // Listeners are told before the tests for open and visible, so they also learn of changes to
    // closed or hidden bars.
    if (changed) signalObjectListeners(kXoPropertyIdThumbpos);
    bool repeating =
        Xoscrollbartrackmode == kXoScrollbarTrackLineDec || Xoscrollbartrackmode == kXoScrollbarTrackLineInc;
    // A line step repeated at the end of the range still sends its message, letting a script go on
    // reacting though the value stays put.
    if (!changed && !repeating) return;
    if (m_open_count == 0) return;
    // Invisible objects are never shown in this engine (no showInvisibles setting).
    if (!isVisible(false)) return;
    // A repeat without a change has nothing new to draw.
    if (changed) redraw();
    XoAutoRef<XoString> text;
    if (!formatValue(m_thumb_pos, text.out())) return;
    // The handlers run script that may delete this bar. The handle tells whether it still exists,
    // and no member may be touched after a send until that is checked.
    XoObjectHandle alive(this);
    uint32_t status = sendMessageWithValue(XoNAME(message), text.get());
    if (!alive.isValid()) return;
    // On status 8 or 10 scrollbarDrag is sent in addition, with the same value. The name test
    // keeps a scrollbarDrag from being sent a second time.
    if ((status == 8 || status == 10) && std::strcmp(message, "scrollbarDrag") != 0) {
        sendMessageWithValue(XoNAME("scrollbarDrag"), text.get());
        if (!alive.isValid()) return;
    }
    // The target is fetched only now, after the handlers, which may have changed it. It gets no
    // value passed and reads the bars itself.
    if (XoControl* target = XoControl::From(m_notify_target.get()); target != nullptr)
        target->readScrollbars();
}

bool XoScrollbar::formatValue(double value, XoStringRef& r_text) const {
    return XoRealFormat(value, m_nf_length, m_nf_trailing, m_nf_force, r_text);
}

void XoScrollbar::resetRange() {
    // Leaves the thumb and the increments as they are; only the range and its texts go back to the
    // defaults.
    setFlag(false, kXoScrollbarFlagCustomRange);
    m_start_value = 0;
    m_end_value = kXoScrollbarDefaultEnd;
    XoValueRelease(m_start_text);
    XoValueRelease(m_end_text);
    // Cleared after the release, since the destructor or another reset would otherwise release the
    // same strings again.
    m_start_text = nullptr;
    m_end_text = nullptr;
}

XoScrollbarStyle XoScrollbar::getStyle() const {
    // Progress wins should both style flags be set.
    if (hasFlag(kXoScrollbarFlagProgress)) return kXoScrollbarStyleProgress;
    if (hasFlag(kXoScrollbarFlagScale)) return kXoScrollbarStyleScale;
    return kXoScrollbarStyleScrollbar;
}

void XoScrollbar::setStyle(XoScrollbarStyle style) {
    // Both flags are cleared first so that at most one remains; a plain bar is the one with
    // neither.
    setFlag(false, kXoScrollbarFlagProgress | kXoScrollbarFlagScale);
    if (style == kXoScrollbarStyleScale)
        setFlag(true, kXoScrollbarFlagScale);
    else if (style == kXoScrollbarStyleProgress)
        setFlag(true, kXoScrollbarFlagProgress);
    // Showing the value belongs to scales alone, so any other style drops it.
    if (style != kXoScrollbarStyleScale) setFlag(false, kXoScrollbarFlagShowValue);
    valuesChanged(true);
}

void XoScrollbar::setThumbSize(double size) {
    if (size != m_thumb_size) {
        m_thumb_size = size;
        // Has to run before the increments are set, as it cuts the size to the range. A size of 50
        // in a range of 0 to 20 ends as 20, giving a page step of 20 and a line step of 1.25.
        update(m_thumb_pos, "scrollbarDrag");
        m_page_inc = m_thumb_size;
        m_line_inc = m_thumb_size * 0.0625;
    }
    valuesChanged(true);
}

void XoScrollbar::setLineInc(double step) {
    // The sign follows the direction of the range, whatever the caller passes: 5 is stored as -5
    // in a range of 100 to 0, so that adding the step moves toward the end.
    m_line_inc = m_end_value > m_start_value ? std::fabs(step) : -std::fabs(step);
    valuesChanged(true);
}

void XoScrollbar::setPageInc(double step) {
    m_page_inc = m_end_value > m_start_value ? std::fabs(step) : -std::fabs(step);
    valuesChanged(true);
}

bool XoScrollbar::setRangeValue(bool end, XoStringRef text) {
    // An empty text for either end resets both ends.
    if (XoStringIsEmpty(text)) {
        resetRange();
        setFlag(true, kXoScrollbarFlagValuesSaved);
        return true;
    }
    double value = 0;
    // A text that is no number is refused before anything has changed.
    if (!XoTypeConvertStringToReal(text, value, false)) return false;
    (end ? m_end_value : m_start_value) = value;
    // Entering the default numbers by hand counts as having no custom range, so the texts are
    // dropped too.
    if (m_start_value == 0 && m_end_value == kXoScrollbarDefaultEnd) {
        resetRange();
    } else {
        setFlag(true, kXoScrollbarFlagCustomRange);
        // The text is kept as the user wrote it beside its number, for the record and for the
        // width of the value display.
        XoStringRef& slot = end ? m_end_text : m_start_text;
        XoValueRelease(slot);
        slot = XoValueRetainAs(text);
    }
    // With the new range in place, this pulls the thumb size and position into it.
    update(m_thumb_pos, "scrollbarDrag");
    valuesChanged(true);
    return true;
}

bool XoScrollbar::setNumberFormat(uint16_t length, uint16_t trailing, uint16_t force) {
    bool changed = length != m_nf_length || trailing != m_nf_trailing || force != m_nf_force;
    if (changed) {
        m_nf_length = length;
        m_nf_trailing = trailing;
        m_nf_force = force;
        // The record holds the number format only together with a custom range, so the flag is set
        // even when the range is still the default one.
        setFlag(true, kXoScrollbarFlagCustomRange);
    }
    valuesChanged(changed);
    return changed;
}

void XoScrollbar::valuesChanged(bool redraw_now) {
    // Set for closed bars too, because without this flag saveFields leaves all the values out of
    // the record.
    setFlag(true, kXoScrollbarFlagValuesSaved);
    if (m_open_count == 0) return;
    computeBarSize();
    if (redraw_now) redraw();
}

void XoScrollbar::redraw() {
    // A bar drawn as part of its owner cannot repaint alone, so the owner redraws instead.
    if (m_redraw_through_owner) {
        if (XoControl* owner = XoControl::From(getParent()); owner != nullptr) owner->redrawIfOpen();
        return;
    }
    redrawIfOpen();
}

bool XoScrollbar::isInactive() const {
    if (hasFlag(kXoObjectFlagDisabled)) return true;
    // A thumb as long as the range leaves nothing to scroll. The exact comparison works because
    // update cuts a larger thumb to precisely the range. The Motif look never treats this as
    // inactive.
    return Look() != kXoLookAndFeelMotif && isPlain() &&
           std::fabs(m_end_value - m_start_value) == m_thumb_size;
}

uint16_t XoScrollbar::getWidgetType() const {
    switch (getStyle()) {
    case kXoScrollbarStyleProgress:
        return 44;
    case kXoScrollbarStyleScale:
        return 49;
    default:
        break;
    }
    constexpr uint16_t kMinimumBreadth = 10;
    uint16_t w = m_rect.width;
    uint16_t h = m_rect.height;
    // Bars under 10 pixels broad, and upright ones less than three times as high as wide, get 19.
    // At 16 wide, a height of 40 gives 19 and 48 gives 24. The test for width 0 guards the
    // division.
    if (h < w && h < kMinimumBreadth) return 19;
    if (h > w && (w == 0 || h / w < 3)) return 19;
    if (w < kMinimumBreadth) return 19;
    return 24;
}

uint16_t XoScrollbar::Look() {
    // No native theme loads in this engine: its own looks draw every bar.
    return Xolookandfeel == kXoLookAndFeelAppearanceManager ? uint16_t(kXoLookAndFeelWindows95)
                                                            : Xolookandfeel;
}

// Geometry.

XoRectangle XoScrollbar::getBarRect() const {
    XoRectangle bar = m_rect;
    if (!hasFlag(kXoScrollbarFlagShowValue)) return bar;
    // An upright bar keeps its left edge and leaves room for the value on the right. A horizontal
    // one gives up room only in the Motif look, where the bar sits at the bottom with the value
    // above.
    if (!isHorizontal())
        bar.width = m_bar_size;
    else if (Look() == kXoLookAndFeelMotif) {
        bar.y = int16_t(bar.y + bar.height - m_bar_size);
        bar.height = m_bar_size;
    }
    return bar;
}

void XoScrollbar::computeBarSize() {
    bool vertical = m_rect.width <= m_rect.height;
    if (hasFlag(kXoScrollbarFlagShowValue) && vertical) {
        // The widest value is estimated in characters, from the number format and both range
        // texts; a missing end text counts as the five digits of the default end.
        int32_t n = std::max<int32_t>(m_nf_length, 1);
        n = std::max<int32_t>(n, int32_t(XoStringGetLength(OrEmpty(m_start_text))));
        if (XoStringIsEmpty(OrEmpty(m_end_text)))
            n = std::max(n, 5);
        else
            n = std::max(n, int32_t(XoStringGetLength(m_end_text)));
        n *= XoControlTextWidth(this, "0");
        // Width 0 is taken as 1 because the next step divides by it.
        int32_t w = m_rect.width == 0 ? 1 : m_rect.width;
        // Comes to about (w - n) squared over w: a width of 60 with 30 for the text leaves a bar
        // of 15. The square keeps the result from going negative when the text is wider than the
        // control, as 20 and 30 give 5.
        m_bar_size = uint16_t(w - n - (w - n) * n / w);
        return;
    }
    if (hasFlag(kXoScrollbarFlagShowValue) && Look() == kXoLookAndFeelMotif) {
        m_bar_size = uint16_t(m_rect.height - getEffectiveTextHeight());
        return;
    }
    m_bar_size = vertical ? m_rect.width : m_rect.height;
}

// Takes the value as an argument, so the place of a thumb can be asked for without moving it.
XoRectangle XoScrollbar::getThumbRect(double value) const {
    XoRectangle r = getBarRect();
    uint16_t look = Look();
    bool horizontal = m_rect.width > m_rect.height;
    XoScrollbarStyle style = getStyle();
    // A horizontal scale is left without inset except in the Motif look.
    if (hasFlag(kXoObjectFlagShowBorder) &&
        (style != kXoScrollbarStyleScale || !horizontal || look == kXoLookAndFeelMotif))
        r = Inset(r, look == kXoLookAndFeelMacintosh ? 1 : m_border_width);
    double range = m_end_value - m_start_value;
    // Offset and range share their sign in a reversed range, so the quotient stays a plain
    // fraction: 75 in 100 to 0 gives -25 / -100, a quarter of the way.
    double offset = value - m_start_value;
    int32_t breadth = horizontal ? r.height : r.width;
    int32_t length = horizontal ? r.width : r.height;
    int32_t pos = horizontal ? r.x : r.y;
    XoRectangle thumb = r;
    // Sets the thumb along the bar only; across it the thumb keeps the breadth of the bar.
    auto place = [&](int32_t start, int32_t extent) {
        if (horizontal) {
            thumb.x = int16_t(start);
            thumb.width = uint16_t(std::max(0, extent));
        } else {
            thumb.y = int16_t(start);
            thumb.height = uint16_t(std::max(0, extent));
        }
    };
    if (style == kXoScrollbarStyleScale) {
        if (!horizontal) {
            // The thumb's own length is taken off the travel so that it ends inside the bar: at a
            // height of 130, the middle value lies 50 below the top.
            place(range == 0 ? r.y : r.y + Floor((r.height - kVerticalScaleThumb) * offset / range),
                  kVerticalScaleThumb);
            return thumb;
        }
        int32_t width, height, origin = r.x, span = r.width;
        if (look == kXoLookAndFeelMotif) {
            width = 30;
            height = r.height;
        } else if (look == kXoLookAndFeelMacintosh) {
            width = 15;
            height = 16;
            origin = r.x + 7;
            span = r.width - 11;
        } else {
            // Below a height of 26 the thumb shrinks with the bar: 13 high gives a thumb 5 wide
            // and 7 high.
            width = r.height >= 26 ? 11 : 11 * r.height / 26;
            height = std::min<int32_t>(r.height, 26) - 6;
        }
        // For a very low bar the height computed above is negative, hence the clamp before the
        // unsigned cast.
        thumb.width = uint16_t(std::max(0, width));
        thumb.height = uint16_t(std::max(0, height));
        thumb.x = int16_t(range == 0 ? origin : origin + Floor((span - width) * offset / range));
        return thumb;
    }
    // A plain bar (the progress bar's thumb rectangle follows the same rules; it is never drawn).
    if (m_thumb_size == 0 || length <= 3 * breadth) {
        // One breadth at each end is kept off the track. With no more than one further breadth
        // between them the thumb has no length: a bar 16 broad shows one only when longer than 48.
        place(pos, 0);
        return thumb;
    }
    int32_t track = pos + breadth;
    if (Xoproportionalthumbs) {
        int32_t track_length = length - 2 * breadth + 1;
        double extent = std::fabs(range);
        // Settles the empty range before the divisions below, and lets a thumb as long as the
        // range fill the track.
        if (range == 0 || extent == m_thumb_size) {
            place(track, track_length - 1);
            return thumb;
        }
        // A bar 16 broad and 132 long has a track length of 101. In a range of 0 to 100, value 40
        // with thumb 20 starts 40 pixels into the track and is 20 long.
        int32_t start = track + Floor(offset * track_length / range);
        int32_t size = Floor(m_thumb_size * track_length / extent);
        int32_t minimum = look == kXoLookAndFeelMacintosh ? breadth : kMinimumThumbLength;
        if (size < minimum) {
            // Growing a short thumb must not push it past the end, so the start moves back in
            // proportion to the position. On the same bar, value 98 with thumb 2 starts at 98 with
            // length 2; it moves back by 6 to 92 and, 8 long, still ends at 100.
            start -= Floor((offset + m_thumb_size) * (minimum - size) / extent);
            start = std::max(start, track);
            size = minimum;
        }
        place(start, size);
        return thumb;
    }
    // The value stops one thumb size before the end, so the travel is divided by the range less
    // the thumb, kept in the direction of the range. With 0 to 100, thumb 20 and 80 pixels of
    // travel, value 80 puts the thumb at the far end.
    double d = range >= 0 ? range - m_thumb_size : range + m_thumb_size;
    place(d == 0 ? track : track + Floor((length - 2 * breadth - kFixedThumbLength) * offset / d),
          kFixedThumbLength);
    return thumb;
}

// The embedding interface.

void XoScrollbar::setScrollParams(double position, double thumb_size, double line_inc, double end_value) {
    // The owner's numbers are taken as they come, with no clamping, message or redraw, and the
    // range always starts at 0.
    m_thumb_pos = position;
    m_thumb_size = thumb_size;
    m_line_inc = line_inc;
    m_end_value = end_value;
    m_page_inc = thumb_size;
    m_start_value = 0;
}

void XoScrollbar::moveThumb(double position) {
    // Unlike update this sends no message and does not call the notify target, so an owner can
    // move its bar without being called back.
    if (position == m_thumb_pos) return;
    m_thumb_pos = position;
    redraw();
}

void XoScrollbar::setNotifyTarget(XoControl* target) {
    if (target == nullptr)
        m_notify_target.clear();
    else
        m_notify_target.assign(target);
}

void XoScrollbar::setBorderWidthKeepingInside(uint8_t width) {
    // The border grows outward across the bar only: going from 2 to 4 on a horizontal bar moves y
    // up by 2 and adds 4 to the height, leaving the inside where it was.
    int32_t d = int32_t(width) - int32_t(m_border_width);
    m_border_width = width;
    if (m_rect.width > m_rect.height) {
        m_rect.y = int16_t(m_rect.y - d);
        m_rect.height = uint16_t(std::max(0, m_rect.height + 2 * d));
    } else {
        m_rect.x = int16_t(m_rect.x - d);
        m_rect.width = uint16_t(std::max(0, m_rect.width + 2 * d));
    }
}

// The record.

uint32_t XoScrollbar::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                           uint32_t version) {
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordScrollbar, stream));
    // Files of 2000 and before hold the rectangle with the old insets around it, which reading
    // takes off again: written so, the record reads back as it was.
    XoRectangle rect = m_rect;
    // The value inset goes on first and the focus border around it; loadFields takes them off in
    // the opposite order.
    if (version <= kVersionLegacyInsets) {
        if (m_rect.width > m_rect.height && hasFlag(kXoScrollbarFlagShowValue))
            m_rect = Outset(m_rect, kLegacyValueInset);
        if (hasFlag(kXoObjectFlagTraversalOn)) m_rect = Outset(m_rect, kXoControlFocusBorderWidth);
    }
    uint32_t status = XoObject::save(stream, part, force_extended, version);
    // Put back before the status is looked at, so that a failed write does not leave the bar with
    // the enlarged rectangle.
    m_rect = rect;
    XO_IO_TRY(status);
    return saveFields(stream, version);
}

uint32_t XoScrollbar::saveFields(XoObjectOutputStream& stream, uint32_t version) {
    if (hasFlag(kXoScrollbarFlagValuesSaved)) {
        double range = m_end_value - m_start_value;
        // Scales the range onto the record's words, with 0 for an empty range to avoid dividing by
        // it. In 0 to 100, position 25 gives 16383.75 and is written as 16383.
        double f = range == 0 ? 0 : kXoScrollbarDefaultEnd / range;
        XO_IO_TRY(XoIOWriteUInt16(ScaledWord((m_thumb_pos - m_start_value) * f), stream));
        XO_IO_TRY(XoIOWriteUInt16(ScaledWord(m_thumb_size * f), stream));
        XO_IO_TRY(XoIOWriteUInt16(ScaledWord(m_line_inc * f), stream));
        XO_IO_TRY(XoIOWriteUInt16(ScaledWord(m_page_inc * f), stream));
        if (hasFlag(kXoScrollbarFlagCustomRange)) {
            bool utf8 = version >= kVersionUTF8;
            // The order and the conditions of these fields have to match loadFields exactly, as
            // nothing in the record marks them.
            XO_IO_TRY(XoIOWriteStringRef(OrEmpty(m_start_text), stream, utf8));
            XO_IO_TRY(XoIOWriteStringRef(OrEmpty(m_end_text), stream, utf8));
            XO_IO_TRY(XoIOWriteUInt16(m_nf_length, stream));
            XO_IO_TRY(XoIOWriteUInt16(m_nf_trailing, stream));
            XO_IO_TRY(XoIOWriteUInt16(m_nf_force, stream));
        }
    }
    return savePropertySets(stream, version);
}

uint32_t XoScrollbar::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    return saveExtendedWithHeader(stream, part, version);
}

uint32_t XoScrollbar::load(XoObjectInputStream& stream, uint32_t version) {
    // The flags and the rectangle have to be read first: loadFields decides by the flags which
    // fields follow.
    XO_IO_TRY(XoObject::load(stream, version));
    return loadFields(stream, version);
}

uint32_t XoScrollbar::loadFields(XoObjectInputStream& stream, uint32_t version) {
    if (hasFlag(kXoScrollbarFlagValuesSaved)) {
        uint16_t position = 0, size = 0, line = 0, page = 0;
        XO_IO_TRY(XoIOReadUInt16(position, stream));
        XO_IO_TRY(XoIOReadUInt16(size, stream));
        XO_IO_TRY(XoIOReadUInt16(line, stream));
        XO_IO_TRY(XoIOReadUInt16(page, stream));
        if (hasFlag(kXoScrollbarFlagCustomRange)) {
            bool utf8 = version >= kVersionUTF8;
            XoAutoRef<XoString> start, end;
            XO_IO_TRY(XoIOReadStringRef(start.out(), stream, utf8));
            XO_IO_TRY(XoIOReadStringRef(end.out(), stream, utf8));
            // A text that is no number reads as 0. An empty text is the default end of the range:
            // a bar that only changed its number format saves the custom range with both texts
            // empty, and reading them as 0 would collapse its range to nothing.
            m_start_value = 0;
            // Set before parsing, so that an empty end text keeps the default.
            m_end_value = kXoScrollbarDefaultEnd;
            if (!XoStringIsEmpty(start.get()) && !XoStringParseRealStrict(start.get(), m_start_value))
                m_start_value = 0;
            if (!XoStringIsEmpty(end.get()) && !XoStringParseRealStrict(end.get(), m_end_value))
                m_end_value = 0;
            XoValueRelease(m_start_text);
            XoValueRelease(m_end_text);
            // Empty texts are stored as null, the mark of a default end; take hands the reference
            // over to the bar, which releases it later.
            m_start_text = XoStringIsEmpty(start.get()) ? nullptr : start.take();
            m_end_text = XoStringIsEmpty(end.get()) ? nullptr : end.take();
            XO_IO_TRY(XoIOReadUInt16(m_nf_length, stream));
            XO_IO_TRY(XoIOReadUInt16(m_nf_trailing, stream));
            XO_IO_TRY(XoIOReadUInt16(m_nf_force, stream));
        }
        // Computed only after the range has been read, since the words are fractions of it. In 0
        // to 100 the word 16383 reads back as about 24.9989.
        double g = (m_end_value - m_start_value) / kXoScrollbarDefaultEnd;
        m_thumb_pos = position * g + m_start_value;
        m_thumb_size = size * g;
        m_line_inc = line * g;
        m_page_inc = page * g;
    }
    if (version <= kVersionLegacyInsets) {
        // The focus border comes off before the sides are compared, so the value inset is decided
        // on the same shape as when saving.
        if (hasFlag(kXoObjectFlagTraversalOn)) m_rect = Inset(m_rect, kXoControlFocusBorderWidth);
        if (m_rect.width > m_rect.height && hasFlag(kXoScrollbarFlagShowValue))
            m_rect = Inset(m_rect, kLegacyValueInset);
    }
    return loadPropertySets(stream, version);
}

uint32_t XoScrollbar::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    return loadExtendedWithHeader(stream, version, length);
}
