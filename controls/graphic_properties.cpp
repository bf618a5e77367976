// The graphic's property rows over the control's: line attributes, angles and sizes, arrows
// and markers, style, label, fill, the point lists, dashes, the fill and stroke gradients with
// their keys, and the edit mode.
#include "controls/graphic.h"

#include "controls/graphic_edit_tool.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

using Target = XoPropertyTarget;

// The cast is unchecked, so the rows of this table must be used with a graphic as the target
// object.
XoGraphic* GraphicOf(const Target& target) {
    return static_cast<XoGraphic*>(target.object);
}

// Runs a change: with `refit` the rectangle is refitted first, with `drop` the cached outline
// goes; the graphic is redrawn against the rectangle it had before.
template <typename Change> void Changing(XoGraphic* graphic, bool refit, bool drop, Change&& change) {
    // Taken before the change runs, because a refit may alter the rectangle and changed() is given
    // the one from before.
    XoRectangle old_rect = graphic->getRect();
    change();
    // The refit has to follow the change so that recomputeRect works from the new value, and it
    // has to precede changed(), which compares against the old rectangle.
    if (refit) graphic->recomputeRect();
    if (drop) graphic->dropOutline();
    graphic->changed(old_rect);
}

// Flags.

template <uint32_t Flag> void GetFlag(XoExecContext&, const Target& target, bool& r_set) {
    r_set = target.object->hasFlag(Flag);
}

// A flag that redraws when it changes, refitting with `Refit`.
template <uint32_t Flag, bool Refit> void SetFlag(XoExecContext&, const Target& target, bool set) {
    XoGraphic* graphic = GraphicOf(target);
    XoRectangle old_rect = graphic->getRect();
    // changeFlag reports whether the flag really differed, and only then is the graphic redrawn.
    // With `Refit` the rectangle is recomputed either way, even when the flag already had the
    // wanted value.
    bool differs = graphic->changeFlag(set, Flag);
    if (Refit) graphic->recomputeRect();
    if (differs) graphic->changed(old_rect);
}

// Enumerations.

void GetFillRule(XoExecContext&, const Target& target, int32_t& r_rule) {
    r_rule = int32_t(GraphicOf(target)->getFillRule());
}

void SetFillRule(XoExecContext&, const Target& target, int32_t rule) {
    XoGraphic* graphic = GraphicOf(target);
    // Setting the rule it already has ends here without a redraw. A real change redraws only: the
    // rectangle and the cached outline are kept.
    if (graphic->getFillRule() == uint32_t(rule)) return;
    Changing(graphic, false, false, [&] { graphic->setFillRuleValue(uint32_t(rule)); });
}

void GetCapStyle(XoExecContext&, const Target& target, int32_t& r_cap) {
    r_cap = int32_t(GraphicOf(target)->getCapStyle());
}

// There is no comparison with the current cap, so setting the same cap again still refits and
// redraws, unlike SetJoinStyle and SetMiterLimit.
void SetCapStyle(XoExecContext&, const Target& target, int32_t cap) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, true, false, [&] { graphic->setCapStyleValue(uint32_t(cap)); });
}

void GetJoinStyle(XoExecContext&, const Target& target, int32_t& r_join) {
    r_join = int32_t(GraphicOf(target)->getJoinStyle());
}

void SetJoinStyle(XoExecContext&, const Target& target, int32_t join) {
    XoGraphic* graphic = GraphicOf(target);
    if (graphic->getJoinStyle() == uint32_t(join)) return;
    Changing(graphic, true, false, [&] { graphic->setJoinStyleValue(uint32_t(join)); });
}

// The mode is not stored as a property of its own: it is read from the tool the graphic holds, and
// no tool reads as the mode for none.
void GetEditMode(XoExecContext&, const Target& target, int32_t& r_mode) {
    XoGraphicEditTool* tool = GraphicOf(target)->getEditTool();
    r_mode = tool != nullptr ? int32_t(tool->getMode()) : int32_t(kXoGraphicEditModeNone);
}

// Switches the mode by replacing the graphic's tool. Asking for a gradient mode while the graphic
// lacks that gradient leaves it without a tool, so the mode then reads as none and no error is
// raised.
void SetEditMode(XoExecContext& context, const Target& target, int32_t mode) {
    XoGraphic* graphic = GraphicOf(target);
    int32_t current = 0;
    GetEditMode(context, target, current);
    if (current == mode) return;
    // The old tool goes before the new one is built, so the two are not attached to the graphic at
    // the same time.
    graphic->setEditTool(nullptr);
    XoGraphicEditTool* tool = nullptr;
    if (mode == kXoGraphicEditModeFillGradient && graphic->getFillGradient() != nullptr)
        tool = new (std::nothrow) XoGradientEditTool(graphic, kXoGraphicEditModeFillGradient);
    else if (mode == kXoGraphicEditModeStrokeGradient && graphic->getStrokeGradient() != nullptr)
        tool = new (std::nothrow) XoGradientEditTool(graphic, kXoGraphicEditModeStrokeGradient);
    else if (mode == kXoGraphicEditModePolygon)
        tool = new (std::nothrow) XoPolygonEditTool(graphic);
    // `tool` is still null here for the mode none, for a missing gradient and when the nothrow
    // allocation failed. In each of these cases the graphic simply stays without a tool.
    graphic->setEditTool(tool);
    graphic->redrawIfOpen();
}

// Numbers.

void GetMiterLimit(XoExecContext&, const Target& target, double& r_limit) {
    r_limit = GraphicOf(target)->getMiterLimit();
}

void SetMiterLimit(XoExecContext&, const Target& target, double limit) {
    XoGraphic* graphic = GraphicOf(target);
    // Limits below 1 are raised to 1. The value is narrowed to float before the comparison, so a
    // double that rounds to the stored float counts as unchanged.
    auto value = float(std::max(limit, 1.0));
    if (value == graphic->getMiterLimit()) return;
    Changing(graphic, true, false, [&] { graphic->setMiterLimitValue(value); });
}

// One getter serves the 16-bit sizes: the member function to call is a template argument, so a new
// size row needs only its accessor and a setter.
template <uint16_t (XoGraphic::*Get)() const>
void GetSize(XoExecContext&, const Target& target, uint16_t& r_size) {
    r_size = (GraphicOf(target)->*Get)();
}

// The line size affects both the rectangle and the cached outline, so this setter refits and
// drops. The round radius below drops only the outline, while the arrow and marker line sizes only
// refit.
void SetLineSize(XoExecContext&, const Target& target, uint16_t size) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, true, true, [&] { graphic->setLineSizeValue(size); });
}

void SetRoundRadius(XoExecContext&, const Target& target, uint16_t radius) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, false, true, [&] { graphic->setRoundRadiusValue(radius); });
}

void SetArrowSize(XoExecContext&, const Target& target, uint16_t size) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, true, false, [&] { graphic->setArrowSizeValue(size); });
}

void SetMarkerLineSize(XoExecContext&, const Target& target, uint16_t size) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, true, false, [&] { graphic->setMarkerLineSizeValue(size); });
}

void GetPolySides(XoExecContext&, const Target& target, int32_t& r_sides) {
    r_sides = GraphicOf(target)->getPolySides();
}

void SetPolySides(XoExecContext&, const Target& target, int32_t sides) {
    XoGraphic* graphic = GraphicOf(target);
    // Brings the count into the range 3 to 65535 before it is narrowed to 16 bits: -2 and 3 both
    // become 3, and 70000 becomes 65535 instead of wrapping round.
    auto value = uint16_t(sides < 4 ? 3 : std::min(sides, 65535));
    Changing(graphic, false, true, [&] { graphic->setPolySidesValue(value); });
}

// Reduces an angle to 0..359. In C++ the remainder takes the sign of the dividend, so negative
// results need 360 added: -90 gives -90 and then 270, 725 gives 5, and -720 gives 0.
uint16_t Degrees(int32_t angle) {
    int32_t reduced = angle % 360;
    return uint16_t(reduced < 0 ? reduced + 360 : reduced);
}

// The angle property has two stores: for an oval it is the start angle, for the other styles the
// graphic's own angle. SetAngle makes the same choice, so the two must be changed together.
void GetAngle(XoExecContext&, const Target& target, int32_t& r_angle) {
    XoGraphic* graphic = GraphicOf(target);
    r_angle = graphic->getStyle() == kXoGraphicStyleOval ? graphic->getStartAngle() : graphic->getAngle();
}

void SetAngle(XoExecContext&, const Target& target, int32_t angle) {
    XoGraphic* graphic = GraphicOf(target);
    // The style is looked at inside the change, and the outline is dropped for either store,
    // although SetStartAngle writes the same start angle without dropping it.
    Changing(graphic, false, true, [&] {
        if (graphic->getStyle() == kXoGraphicStyleOval)
            graphic->setStartAngleValue(Degrees(angle));
        else
            graphic->setAngleValue(Degrees(angle));
    });
}

void GetStartAngle(XoExecContext&, const Target& target, int32_t& r_angle) {
    r_angle = GraphicOf(target)->getStartAngle();
}

void SetStartAngle(XoExecContext&, const Target& target, int32_t angle) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, false, false, [&] { graphic->setStartAngleValue(Degrees(angle)); });
}

void GetArcAngle(XoExecContext&, const Target& target, int32_t& r_angle) {
    r_angle = GraphicOf(target)->getArcAngle();
}

void SetArcAngle(XoExecContext&, const Target& target, int32_t angle) {
    XoGraphic* graphic = GraphicOf(target);
    // The arc angle is clamped, not reduced with Degrees, because 360 has to stay a full sweep and
    // would otherwise turn into 0. So 400 gives 360 and -90 gives 0.
    Changing(graphic, false, false, [&] { graphic->setArcAngleValue(uint16_t(std::clamp(angle, 0, 360))); });
}

// Style.

void GetStyle(XoExecContext&, const Target& target, int32_t& r_style) {
    XoGraphic* graphic = GraphicOf(target);
    uint32_t style = graphic->getStyle();
    // Text is not a stored style. A rectangle that shows its name and has line size 0 is reported
    // as text, the same combination that SetStyle writes for it. Giving such a graphic a line size
    // makes it read as a rectangle again.
    if (style == kXoGraphicStyleRectangle && graphic->hasFlag(kXoGraphicFlagShowName) &&
        graphic->getLineSize() == 0)
        style = kXoGraphicStyleText;
    r_style = int32_t(style);
}

void SetStyle(XoExecContext&, const Target& target, int32_t style) {
    XoGraphic* graphic = GraphicOf(target);
    Changing(graphic, false, true, [&] {
        // Text and arc are shorthands for a stored style plus other values. Text becomes a
        // rectangle with its name shown and line size 0, which GetStyle recognises.
        if (style == kXoGraphicStyleText) {
            graphic->setStyleValue(kXoGraphicStyleRectangle);
            graphic->setFlag(true, kXoGraphicFlagShowName);
            graphic->setLineSizeValue(0);
        } else if (style == kXoGraphicStyleArc) {
            // An arc is stored as an oval with an arc angle of 90, so it reads back as oval, not
            // arc.
            graphic->setStyleValue(kXoGraphicStyleOval);
            graphic->setArcAngleValue(90);
        } else {
            graphic->setStyleValue(uint32_t(style));
            // The refit sits inside the change since only the directly stored styles need it here.
            // The two shorthands above leave the rectangle as it is, which is why Changing is
            // called without `refit`.
            graphic->recomputeRect();
        }
    });
}

// Label.

XoStringRef EffectiveLabel(XoGraphic* graphic) {
    // Falls back from a label that is null or empty to the graphic's name, and to the empty string
    // without a name. The reference is borrowed: a caller that hands it out must retain it first,
    // as GetLabel does.
    XoStringRef label = graphic->getLabel();
    if (label != nullptr && !XoStringIsEmpty(label)) return label;
    XoNameRef name = graphic->getName();
    return name != nullptr ? XoNameGetString(name) : kXoEmptyString;
}

template <bool Effective> void GetLabel(XoExecContext&, const Target& target, XoStringRef& r_label) {
    XoGraphic* graphic = GraphicOf(target);
    XoStringRef label = Effective ? EffectiveLabel(graphic) : graphic->getLabel();
    // The caller gets a reference of its own, and a null label is delivered as the empty string.
    r_label = XoValueRetainAs(label != nullptr ? label : kXoEmptyString);
}

void SetLabel(XoExecContext&, const Target& target, XoStringRef label) {
    XoGraphic* graphic = GraphicOf(target);
    XoStringRef current = graphic->getLabel();
    // Compared exactly, so a change of case alone counts as a new label. A null label matches
    // nothing, so the first label set is stored even when it is empty.
    if (current != nullptr && XoStringIsEqualTo(current, label, kXoStringOptionsExact)) return;
    Changing(graphic, false, false, [&] { graphic->setLabelValue(label); });
}

template <bool Effective>
void GetUnicodeLabel(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoGraphic* graphic = GraphicOf(target);
    XoStringRef label = Effective ? EffectiveLabel(graphic) : graphic->getLabel();
    XoControlEncodeUnicode(context, label != nullptr ? label : kXoEmptyString, r_data);
}

void SetUnicodeLabel(XoExecContext& context, const Target& target, XoDataRef data) {
    XoAutoRef<XoString> label;
    // The decoded text goes through SetLabel, which brings the same comparison and redraw. When
    // decoding fails, the label stays as it was.
    if (XoControlDecodeUnicode(context, data, label.out())) SetLabel(context, target, label.get());
}

// Filling: turning it on closes the shapes.

void SetFilled(XoExecContext& context, const Target& target, bool filled) {
    XoGraphic* graphic = GraphicOf(target);
    // Only the step from unfilled to filled closes the subpaths, and only with at least two
    // points. Turning filling off later does not remove points that closing has added.
    if (filled && !graphic->hasFlag(kXoGraphicFlagFilled) && graphic->getPointCount() > 1) {
        XoPoint* points = nullptr;
        uint32_t count = graphic->getPointCount();
        void* block = nullptr;
        // The closing works on a copy. If it fails, the copy is freed and the graphic keeps both
        // its old points and its unfilled state.
        if (!XoMemoryAllocateCopy(graphic->getPoints(), size_t(count) * sizeof(XoPoint), block)) {
            context.status = kXoExecStatusError;
            return;
        }
        points = static_cast<XoPoint*>(block);
        if (!graphic->closeSubpaths(points, count)) {
            XoMemoryDeallocate(points);
            context.raiseError(kXoExecErrorGraphicPointCount, nullptr);
            return;
        }
        // From here the graphic owns the array, so it must not be freed here. `count` was passed
        // to closeSubpaths along with the points, and the value after that call is the one handed
        // on.
        graphic->takePoints(points, count);
    }
    Changing(graphic, false, false, [&] { graphic->setFlag(filled, kXoGraphicFlagFilled); });
}

void SetMarkerFilled(XoExecContext& context, const Target& target, bool filled) {
    XoGraphic* graphic = GraphicOf(target);
    if (filled && !graphic->hasFlag(kXoGraphicFlagMarkerFilled) && graphic->getMarkerPointCount() > 1) {
        uint32_t count = graphic->getMarkerPointCount();
        void* block = nullptr;
        if (!XoMemoryAllocateCopy(graphic->getMarkerPoints(), size_t(count) * sizeof(XoPoint), block)) {
            context.status = kXoExecStatusError;
            return;
        }
        auto* points = static_cast<XoPoint*>(block);
        // The static form is used with the polygon style spelled out, because marker points are
        // closed as a polygon whatever the style of the graphic itself.
        if (!XoGraphic::CloseSubpaths(kXoGraphicStylePolygon, points, count)) {
            XoMemoryDeallocate(points);
            context.raiseError(kXoExecErrorGraphicPointCount, nullptr);
            return;
        }
        graphic->takeMarkerPoints(points, count);
    }
    XoRectangle old_rect = graphic->getRect();
    // Redraws only when the flag changed. The closed points were taken above only if the flag was
    // off, so new points come with a change of the flag.
    if (graphic->changeFlag(filled, kXoGraphicFlagMarkerFilled)) graphic->changed(old_rect);
}

// Point lists.

void DeliverPoints(XoExecContext& context, const XoPoint* points, uint32_t count, int32_t dx, int32_t dy,
                   XoPropertyList<XoPoint>& r_list) {
    // The list must be allocated before any item is written. A count of zero is a valid request:
    // the loop then does not run, so `points` may be null.
    if (!XoPropertyListAllocate(count, r_list)) {
        context.status = kXoExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++) {
        r_list.items[i] = points[i];
        // Separators are copied unmoved. Adding the offset would alter the x that marks them, and
        // two subpaths would be read as one.
        if (points[i].x != kXoGraphicSeparator)
            r_list.items[i] = {int16_t(points[i].x + dx), int16_t(points[i].y + dy)};
    }
}

// `Relative` gives coordinates from the origin of the inner rectangle: with that origin at (20,
// 30), the point (25, 40) is delivered as (5, 10). `Effective` decides what a graphic without
// points of its own delivers.
template <bool Relative, bool Effective>
void GetPoints(XoExecContext& context, const Target& target, XoPropertyList<XoPoint>& r_list) {
    XoGraphic* graphic = GraphicOf(target);
    XoRectangle inner = graphic->getInnerRect(graphic->getRect());
    int32_t dx = Relative ? -inner.x : 0, dy = Relative ? -inner.y : 0;
    // Own points win in both forms. Without them the plain form delivers an empty list, and only
    // the effective form goes on to build an outline.
    if (graphic->hasPoints() || !Effective) {
        if (!graphic->hasPoints())
            DeliverPoints(context, nullptr, 0, 0, 0, r_list);
        else
            DeliverPoints(context, graphic->getPoints(), graphic->getPointCount(), dx, dy, r_list);
        return;
    }
    XoPoint* outline = nullptr;
    uint32_t count = 0;
    if (!graphic->makeEffectivePoints(outline, count)) {
        context.status = kXoExecStatusError;
        return;
    }
    DeliverPoints(context, outline, count, dx, dy, r_list);
    // DeliverPoints copied the items into the list, so the built outline belongs to this function
    // and is released here, also when the delivery failed.
    XoMemoryDeallocate(outline);
}

// A copy of the list in an array of the memory primitives, moved by (dx, dy); false with the
// error raised.
bool TakeList(XoExecContext& context, const XoPropertyList<XoPoint>& list, int32_t dx, int32_t dy,
              XoPoint*& r_points) {
    r_points = nullptr;
    // The limit is checked before the allocation and before any points of the graphic are touched,
    // so too long a list changes nothing.
    if (list.count > kXoGraphicMaxPoints) {
        context.raiseError(kXoExecErrorGraphicPointCount, nullptr);
        return false;
    }
    // An empty list succeeds with a null array, so callers must go by the count and the return
    // value and not take null for a failure.
    if (list.count == 0) return true;
    void* block = nullptr;
    if (!XoMemoryAllocate(size_t(list.count) * sizeof(XoPoint), block)) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_points = static_cast<XoPoint*>(block);
    for (uint32_t i = 0; i < list.count; i++) {
        r_points[i] = list.items[i];
        if (list.items[i].x != kXoGraphicSeparator)
            r_points[i] = {int16_t(list.items[i].x + dx), int16_t(list.items[i].y + dy)};
    }
    return true;
}

template <bool Relative>
void SetPoints(XoExecContext& context, const Target& target, const XoPropertyList<XoPoint>& list) {
    XoGraphic* graphic = GraphicOf(target);
    XoRectangle inner = graphic->getInnerRect(graphic->getRect());
    XoPoint* points = nullptr;
    // The inverse of the offset in GetPoints: with the inner origin at (20, 30), a relative (5,
    // 10) is stored as (25, 40). The inner rectangle has to be read before the change, as taking
    // the points refits the rectangle.
    if (!TakeList(context, list, Relative ? inner.x : 0, Relative ? inner.y : 0, points)) return;
    graphic->dropReferencePoints();
    uint32_t count = list.count;
    if (graphic->hasFlag(kXoGraphicFlagFilled) && !graphic->closeSubpaths(points, count)) {
        XoMemoryDeallocate(points);
        context.raiseError(kXoExecErrorGraphicPointCount, nullptr);
        return;
    }
    // The graphic takes over the array. The rectangle is refitted to the new points, and the
    // outline cached for the old ones is dropped.
    Changing(graphic, true, true, [&] { graphic->takePoints(points, count); });
}

void GetMarkerPoints(XoExecContext& context, const Target& target, XoPropertyList<XoPoint>& r_list) {
    XoGraphic* graphic = GraphicOf(target);
    DeliverPoints(context, graphic->getMarkerPoints(), graphic->getMarkerPointCount(), 0, 0, r_list);
}

void SetMarkerPoints(XoExecContext& context, const Target& target, const XoPropertyList<XoPoint>& list) {
    XoGraphic* graphic = GraphicOf(target);
    XoPoint* points = nullptr;
    if (!TakeList(context, list, 0, 0, points)) return;
    uint32_t count = list.count;
    // While markers are filled, new points must be closed too, or they would break the state that
    // SetMarkerFilled sets up. An empty list has nothing to close and skips the call.
    if (count != 0 && graphic->hasFlag(kXoGraphicFlagMarkerFilled) &&
        !XoGraphic::CloseSubpaths(kXoGraphicStylePolygon, points, count)) {
        XoMemoryDeallocate(points);
        context.raiseError(kXoExecErrorGraphicPointCount, nullptr);
        return;
    }
    // The drawn flag follows the list: points switch the marker on and an empty list switches it
    // off. Both happen in one change, so there is a single refit and redraw.
    Changing(graphic, true, false, [&] {
        graphic->takeMarkerPoints(points, count);
        graphic->setFlag(count != 0, kXoGraphicFlagMarkerDrawn);
    });
}

// Dashes.

void GetDashes(XoExecContext& context, const Target& target, XoPropertyList<int32_t>& r_list) {
    XoGraphic* graphic = GraphicOf(target);
    // Dashes count only while their flag is set; otherwise the list is empty whatever dash count
    // the graphic holds.
    uint32_t count = graphic->hasFlag(kXoGraphicFlagDashes) ? graphic->getDashCount() : 0;
    if (!XoPropertyListAllocate(count, r_list)) {
        context.status = kXoExecStatusError;
        return;
    }
    for (uint32_t i = 0; i < count; i++)
        r_list.items[i] = graphic->getDashes()[i];
}

void SetDashes(XoExecContext& context, const Target& target, const XoPropertyList<int32_t>& list) {
    XoGraphic* graphic = GraphicOf(target);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < list.count; i++) {
        // Each dash is later stored in one byte, so values outside 0..255 are refused here.
        // Nothing has been changed yet, so a bad value anywhere in the list leaves the old dashes
        // in place.
        if (list.items[i] > 255 || list.items[i] < 0) {
            context.raiseError(kXoExecErrorDashValue, nullptr);
            return;
        }
        sum += uint32_t(list.items[i]);
    }
    if (list.count > 65535) {
        context.raiseError(kXoExecErrorDashValue, nullptr);
        return;
    }
    uint8_t* bytes = nullptr;
    void* block = nullptr;
    // The sum decides between dashed and solid. The list 10,0,5 sums to 15 and is stored as three
    // bytes, while 0,0 sums to 0 and is passed on as null with count 0, which also clears the flag
    // below.
    if (sum != 0) {
        if (!XoMemoryAllocate(list.count, block)) {
            context.status = kXoExecStatusError;
            return;
        }
        bytes = static_cast<uint8_t*>(block);
        for (uint32_t i = 0; i < list.count; i++)
            bytes[i] = uint8_t(list.items[i]);
    }
    bool stored = graphic->setDashesValue(bytes, uint16_t(sum != 0 ? list.count : 0));
    // The block is released here whether or not the dashes were stored, so it stays the property
    // of this function and does not pass to the graphic.
    XoMemoryDeallocate(block);
    if (!stored) {
        context.status = kXoExecStatusError;
        return;
    }
    // Runs only after the store succeeded, so the flag is not switched on for dashes that could
    // not be kept.
    Changing(graphic, false, false, [&] { graphic->setFlag(sum != 0, kXoGraphicFlagDashes); });
}

// Gradients.

constexpr const char* kGradientKeys[] = {"type",    "ramp",   "from",   "to",  "via",
                                         "quality", "mirror", "repeat", "wrap"};
// The values index kGradientKeys, so both must keep the same order. kKeyCount must stay last,
// since it bounds the loops over the keys.
enum GradientKey : uint32_t { kType, kRamp, kFrom, kTo, kVia, kQuality, kMirror, kRepeat, kWrap, kKeyCount };
// The order in which setting the whole array applies its keys.
constexpr GradientKey kApplyOrder[] = {kWrap, kRepeat, kMirror, kQuality, kVia, kTo, kFrom, kRamp, kType};

// Finds the key by a caseless comparison with each name in turn, so "Ramp" gives kRamp. False
// means an unknown name, but also a candidate string that could not be created; `r_key` is
// untouched then.
bool KeyOf(XoNameRef name, uint32_t& r_key) {
    XoStringRef text = XoNameGetString(name);
    for (uint32_t key = 0; key < kKeyCount; key++) {
        XoAutoRef<XoString> candidate;
        if (!XoStringCreateWithNativeChars(kGradientKeys[key], uint32_t(strlen(kGradientKeys[key])),
                                           candidate.out()))
            return false;
        if (XoStringIsEqualTo(text, candidate.get(), kXoStringOptionsCaseless)) {
            r_key = key;
            return true;
        }
    }
    return false;
}

template <bool Fill> XoGradient* GradientOf(XoGraphic* graphic) {
    return Fill ? graphic->getFillGradient() : graphic->getStrokeGradient();
}

bool FormatPoint(XoPoint p, XoStringRef& r_text) {
    return XoStringFormat(r_text, "%d,%d", int(p.x), int(p.y));
}

// The key's text form; false when memory runs out.
bool FormatKey(const XoGradient& gradient, uint32_t key, XoStringRef& r_text) {
    // The first row with the value gives the name, so the order of rows matters: kind 0 is written
    // as "none" because that row stands before "0". A value without a row is written as a number.
    auto EnumName = [&](const XoPropertyEnumType& type, int32_t value) {
        for (uint32_t i = 0; i < type.count; i++)
            if (type.rows[i].value == value)
                return XoStringCreateWithNativeChars(type.rows[i].name, uint32_t(strlen(type.rows[i].name)),
                                                     r_text);
        return XoStringFormat(r_text, "%d", int(value));
    };
    switch (key) {
    case kType:
        return EnumName(kXoGradientFillKindType, int32_t(gradient.getKind()));
    case kRamp:
        return XoGradientFormatRamp(gradient, r_text);
    case kFrom:
        return FormatPoint(gradient.from, r_text);
    case kTo:
        return FormatPoint(gradient.to, r_text);
    case kVia:
        return FormatPoint(gradient.via, r_text);
    case kQuality:
        // The quality is cut out of the kind word before the lookup: bits 0x13 masked with 0x30
        // give 0x10, shifted right by 4 give 1, which is "good".
        return EnumName(kXoGradientFillQualityType,
                        int32_t((gradient.bits & kXoGradientQualityMask) >> kXoGradientQualityShift));
    case kMirror:
        // These strings are shared constants, so they are retained: the caller releases the result
        // as it does a newly formatted one.
        r_text = XoValueRetainAs((gradient.bits & kXoGradientMirror) != 0 ? kXoTrueString : kXoFalseString);
        return true;
    case kWrap:
        r_text = XoValueRetainAs((gradient.bits & kXoGradientWrap) != 0 ? kXoTrueString : kXoFalseString);
        return true;
    // kRepeat is the one key left for this branch. A key added to the enumeration needs its own
    // case, or it would be written as the repeat count.
    default:
        return XoStringFormat(r_text, "%d", int(gradient.repeat));
    }
}

// Applies one key to the gradient; false (with the error raised) when the value does not fit.
bool ApplyKey(XoExecContext& context, XoGradient& gradient, uint32_t key, XoValueRef value) {
    switch (key) {
    case kType:
    case kQuality: {
        int32_t parsed = 0;
        const XoPropertyEnumType& type = key == kType ? kXoGradientFillKindType : kXoGradientFillQualityType;
        if (!XoExecValueParseEnum(context, type, value, parsed)) return false;
        // Only the bits of the field being set are replaced, so a new kind leaves quality, mirror
        // and wrap alone. Setting quality 1 on bits 0x43 gives 0x53.
        if (key == kType)
            gradient.bits = (gradient.bits & ~kXoGradientKindMask) | (uint32_t(parsed) & kXoGradientKindMask);
        else
            gradient.bits = (gradient.bits & ~kXoGradientQualityMask) |
                            ((uint32_t(parsed) << kXoGradientQualityShift) & kXoGradientQualityMask);
        return true;
    }
    case kRamp: {
        XoAutoRef<XoString> text;
        // A value that is not text and a ramp that cannot be read raise the same error. Stops read
        // before a bad number stay in the gradient, so a failed ramp may still have altered it.
        if (!context.convertToString(value, text.out()) || !XoGradientParseRamp(gradient, text.get())) {
            context.raiseError(kXoExecErrorGradientRamp, nullptr);
            return false;
        }
        return true;
    }
    case kMirror:
    case kWrap: {
        bool set = false;
        if (!context.convertToBool(value, set)) {
            context.status = kXoExecStatusError;
            return false;
        }
        uint32_t bit = key == kMirror ? kXoGradientMirror : kXoGradientWrap;
        gradient.bits = set ? gradient.bits | bit : gradient.bits & ~bit;
        return true;
    }
    case kRepeat: {
        int32_t repeat = 0;
        if (!context.convertToInteger(value, repeat)) {
            context.status = kXoExecStatusError;
            return false;
        }
        // Clamped before narrowing to a byte: 0 becomes 1 and 300 becomes 255, with no error for
        // either.
        gradient.repeat = uint8_t(std::clamp(repeat, 1, 255));
        return true;
    }
    // The three points end up here. The value is converted into a local first, so a bad one leaves
    // the gradient's point as it was.
    default: {
        XoPoint point = {0, 0};
        if (!context.convertToPoint(value, point)) {
            context.raiseError(kXoExecErrorPropertyPoint, value);
            return false;
        }
        (key == kFrom ? gradient.from : key == kTo ? gradient.to : gradient.via) = point;
        // The relative copy was taken from the old points. If it stayed, the next resize would
        // scale from it and lose the point just set; once forgotten, it is taken anew from the
        // current points.
        gradient.forgetRelative();
        return true;
    }
    }
}

// After a gradient change: the own colour and pattern of its role go, and the graphic redraws.
template <bool Fill> void GradientChanged(XoGraphic* graphic) {
    // Slot 1 stands for the fill and slot 0 for the stroke. The gradient replaces the colour and
    // pattern of its own role and leaves those of the other role alone.
    uint32_t slot = Fill ? 1 : 0;
    graphic->removeOwnColor(slot);
    graphic->removeOwnPattern(slot);
    graphic->redrawIfOpen();
}

template <bool Fill> void SetGradient(XoGraphic* graphic, XoGradient* gradient) {
    if (Fill)
        graphic->setFillGradient(gradient);
    else
        graphic->setStrokeGradient(gradient);
}

template <bool Fill> void GetGradient(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    XoGradient* gradient = GradientOf<Fill>(GraphicOf(target));
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    // Without a gradient the loop does not run and the array stays empty. SetWholeGradient takes
    // an empty array as removal, so the value read can be set on another graphic with the same
    // meaning.
    for (uint32_t key = 0; gradient != nullptr && key < kKeyCount; key++) {
        XoAutoRef<XoString> text;
        if (!FormatKey(*gradient, key, text.out()) ||
            !XoArrayStoreValueWithNativeChars(array.get(), false, kGradientKeys[key],
                                              uint32_t(strlen(kGradientKeys[key])), text.get())) {
            context.status = kXoExecStatusError;
            return;
        }
    }
    r_value = array.take();
}

// Sets the gradient from an array of keys. Keys that are absent keep their present value on an
// existing gradient, and the default value on one that is created here.
template <bool Fill> void SetWholeGradient(XoExecContext& context, const Target& target, XoValueRef value) {
    XoGraphic* graphic = GraphicOf(target);
    // Anything but an array with elements removes the gradient. If there is none, the function
    // returns before GradientChanged, so the graphic's own colour and pattern are kept.
    if (value == nullptr || XoValueGetTypeCode(value) != kXoValueTypeCodeArray ||
        XoArrayIsEmpty(reinterpret_cast<XoArrayRef>(value))) {
        if (GradientOf<Fill>(graphic) == nullptr) return;
        SetGradient<Fill>(graphic, nullptr);
        GradientChanged<Fill>(graphic);
        return;
    }
    auto array = reinterpret_cast<XoArrayRef>(value);
    XoGradient* gradient = GradientOf<Fill>(graphic);
    bool made = gradient == nullptr;
    if (made && (gradient = XoGradientCreateDefault(graphic->getRect())) == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    for (GradientKey key : kApplyOrder) {
        XoValueRef element = nullptr;
        if (!XoArrayFetchValueWithNativeChars(array, false, kGradientKeys[key],
                                              uint32_t(strlen(kGradientKeys[key])), element))
            continue;
        // A key that fails is skipped, leaving no error line; the next one is applied.
        XoExecContext scratch(context.object, nullptr, nullptr);
        XoErrorLockGuard lock;
        ApplyKey(scratch, *gradient, key, element);
    }
    // An existing gradient was edited in place, so only a new one has to be handed to the graphic,
    // and that after its keys were applied. The graphic is updated even if some keys failed.
    if (made) SetGradient<Fill>(graphic, gradient);
    GradientChanged<Fill>(graphic);
}

template <bool Fill> void GetGradientKey(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    XoGradient* gradient = GradientOf<Fill>(GraphicOf(target));
    uint32_t key = 0;
    r_value = nullptr;
    // The key is checked before the gradient, so an unknown key is an error even on a graphic
    // without a gradient. A known key then gives the empty string.
    if (!KeyOf(target.index, key)) {
        context.raiseError(kXoExecErrorGradientKey, target.index);
        return;
    }
    if (gradient == nullptr) {
        r_value = XoValueRetainAs(kXoEmptyString);
        return;
    }
    XoStringRef text = nullptr;
    if (!FormatKey(*gradient, key, text)) {
        context.status = kXoExecStatusError;
        return;
    }
    // The reference made by FormatKey passes to the caller, so no further retain is needed.
    r_value = text;
}

template <bool Fill> void SetGradientKey(XoExecContext& context, const Target& target, XoValueRef value) {
    XoGraphic* graphic = GraphicOf(target);
    uint32_t key = 0;
    if (!KeyOf(target.index, key)) {
        context.raiseError(kXoExecErrorGradientKey, target.index);
        return;
    }
    XoGradient* gradient = GradientOf<Fill>(graphic);
    bool made = gradient == nullptr;
    // Setting a single key on a graphic without a gradient creates the default one for its
    // rectangle, so setting just the type gives a complete gradient.
    if (made && (gradient = XoGradientCreateDefault(graphic->getRect())) == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    if (!ApplyKey(context, *gradient, key, value)) {
        // A new gradient is not yet attached and has to be freed here. An existing one belongs to
        // the graphic and must stay. Unlike in SetWholeGradient, the error reaches the caller and
        // there is no redraw.
        if (made) XoGradientFree(gradient);
        return;
    }
    if (made) SetGradient<Fill>(graphic, gradient);
    GradientChanged<Fill>(graphic);
}

// Enumeration types.

constexpr XoPropertyEnumRow kStyleRows[] = {
    {"rectangle", 0, false}, {"roundrect", 1, false}, {"polygon", 2, false},
    {"curve", 3, false},     {"oval", 4, false},      {"regular", 5, false},
    {"line", 6, false},      {"text", 7, false},      {"arc", 8, false},
};
constexpr XoPropertyEnumRow kFillRuleRows[] = {
    {"none", 0, false}, {"nonzero", 1, false}, {"evenodd", 2, false}};
// SetEditMode compares the parsed number with the kXoGraphicEditMode constants, so these values
// must agree with them.
constexpr XoPropertyEnumRow kEditModeRows[] = {
    {"none", 0, false}, {"fillgradient", 1, false}, {"strokegradient", 2, false}, {"polygon", 3, false}};
// The numbers are the stored cap values and do not follow the order of the rows, so a row can be
// moved but not renumbered.
constexpr XoPropertyEnumRow kCapRows[] = {{"round", 2, false}, {"square", 3, false}, {"butt", 1, false}};
constexpr XoPropertyEnumRow kJoinRows[] = {{"round", 0, false}, {"bevel", 2, false}, {"miter", 1, false}};
// The values are the kXoGradientKind constants, which the stream form also writes. "none" must
// stay before "0": both mean kind 0, and FormatKey writes the first match.
constexpr XoPropertyEnumRow kKindRows[] = {
    {"linear", 3, false},  {"radial", 4, false}, {"conical", 5, false},
    {"diamond", 6, false}, {"spiral", 7, false}, {"xy", 8, false},
    {"sqrtxy", 9, false},  {"none", 0, false},   {"0", 0, false},
};
// The value has to fit the two quality bits of the kind word, so a further row can use at most 3.
constexpr XoPropertyEnumRow kQualityRows[] = {{"normal", 0, false}, {"good", 1, false}};

} // namespace

const XoPropertyEnumType kXoGraphicStyleType = {"Interface.GraphicStyle", std::size(kStyleRows), kStyleRows};
const XoPropertyEnumType kXoGraphicFillRuleType = {"Interface.GraphicFillRule", std::size(kFillRuleRows),
                                                   kFillRuleRows};
const XoPropertyEnumType kXoGraphicEditModeType = {"Interface.GraphicEditMode", std::size(kEditModeRows),
                                                   kEditModeRows};
const XoPropertyEnumType kXoGraphicCapStyleType = {"Interface.GraphicCapStyle", std::size(kCapRows),
                                                   kCapRows};
const XoPropertyEnumType kXoGraphicJoinStyleType = {"Interface.GraphicJoinStyle", std::size(kJoinRows),
                                                    kJoinRows};
// Used in both directions: ApplyKey parses a kind with it and FormatKey turns the kind back into a
// name.
const XoPropertyEnumType kXoGradientFillKindType = {"Interface.GradientFillKind", std::size(kKindRows),
                                                    kKindRows};
const XoPropertyEnumType kXoGradientFillQualityType = {"Interface.GradientFillQuality",
                                                       std::size(kQualityRows), kQualityRows};

namespace {

constexpr auto kAntialiased = kXoGraphicFlagAntialiased;

// linesize, penwidth and penheight are built from this one row form, so they share a single value:
// setting penheight to 4 also makes linesize read 4.
constexpr XoPropertyInfo LineSizeRow(uint32_t id) {
    return XoPropertyRow<&GetSize<&XoGraphic::getLineSize>, &SetLineSize>(id);
}

// The two forms differ only in reading, where the effective one may give the graphic's name. Both
// write the label through the same setter, so label and text, which use these rows, share one
// store.
constexpr XoPropertyInfo LabelRows(uint32_t id, bool effective) {
    return effective ? XoPropertyRow<&GetLabel<true>, &SetLabel>(id).effectiveForm()
                     : XoPropertyRow<&GetLabel<false>, &SetLabel>(id).plainForm();
}

constexpr XoPropertyInfo UnicodeLabelRows(uint32_t id, bool effective) {
    return effective ? XoPropertyRow<&GetUnicodeLabel<true>, &SetUnicodeLabel>(id).effectiveForm()
                     : XoPropertyRow<&GetUnicodeLabel<false>, &SetUnicodeLabel>(id).plainForm();
}

// Names with the same getter and setter are aliases, as filled and opaque are. In the flag rows
// the second argument of SetFlag is true for the arrows and the drawn marker, whose change needs a
// refit, and false for flags that only need a redraw. A keyed gradient row stands beside the
// whole-array row of the same property.
constexpr XoPropertyInfo kGraphicRows[] = {
    XoPropertyRow<&GetFlag<kAntialiased>, &SetFlag<kAntialiased, false>>(kXoPropertyIdAntialiased),
    XoPropertyRow<&GetFillRule, &SetFillRule>(kXoPropertyIdFillrule, kXoGraphicFillRuleType),
    XoPropertyRow<&GetEditMode, &SetEditMode>(kXoPropertyIdEditmode, kXoGraphicEditModeType),
    XoPropertyRow<&GetCapStyle, &SetCapStyle>(kXoPropertyIdCapstyle, kXoGraphicCapStyleType),
    XoPropertyRow<&GetJoinStyle, &SetJoinStyle>(kXoPropertyIdJoinstyle, kXoGraphicJoinStyleType),
    XoPropertyRow<&GetMiterLimit, &SetMiterLimit>(kXoPropertyIdMiterlimit),
    LineSizeRow(kXoPropertyIdLinesize),
    LineSizeRow(kXoPropertyIdPenwidth),
    LineSizeRow(kXoPropertyIdPenheight),
    XoPropertyRow<&GetPolySides, &SetPolySides>(kXoPropertyIdPolysides),
    XoPropertyRow<&GetAngle, &SetAngle>(kXoPropertyIdAngle),
    XoPropertyRow<&GetStartAngle, &SetStartAngle>(kXoPropertyIdStartangle),
    XoPropertyRow<&GetArcAngle, &SetArcAngle>(kXoPropertyIdArcangle),
    XoPropertyRow<&GetSize<&XoGraphic::getRoundRadius>, &SetRoundRadius>(kXoPropertyIdRoundheight),
    XoPropertyRow<&GetSize<&XoGraphic::getArrowSize>, &SetArrowSize>(kXoPropertyIdArrowsize),
    XoPropertyRow<&GetFlag<kXoGraphicFlagStartArrow>, &SetFlag<kXoGraphicFlagStartArrow, true>>(
        kXoPropertyIdStartarrow),
    XoPropertyRow<&GetFlag<kXoGraphicFlagEndArrow>, &SetFlag<kXoGraphicFlagEndArrow, true>>(
        kXoPropertyIdEndarrow),
    XoPropertyRow<&GetSize<&XoGraphic::getMarkerLineSize>, &SetMarkerLineSize>(kXoPropertyIdMarkerlinesize),
    XoPropertyRow<&GetFlag<kXoGraphicFlagMarkerDrawn>, &SetFlag<kXoGraphicFlagMarkerDrawn, true>>(
        kXoPropertyIdMarkerdrawn),
    XoPropertyRow<&GetFlag<kXoGraphicFlagMarkerFilled>, &SetMarkerFilled>(kXoPropertyIdMarkerfilled),
    XoPropertyRow<&GetFlag<kXoGraphicFlagRoundEnds>, &SetFlag<kXoGraphicFlagRoundEnds, false>>(
        kXoPropertyIdRoundends),
    XoPropertyRow<&GetFlag<kXoGraphicFlagDontResize>, &SetFlag<kXoGraphicFlagDontResize, false>>(
        kXoPropertyIdDontresize),
    XoPropertyRow<&GetStyle, &SetStyle>(kXoPropertyIdStyle, kXoGraphicStyleType),
    XoPropertyRow<&GetFlag<kXoGraphicFlagShowName>, &SetFlag<kXoGraphicFlagShowName, false>>(
        kXoPropertyIdShowname),
    LabelRows(kXoPropertyIdLabel, false),
    LabelRows(kXoPropertyIdLabel, true),
    LabelRows(kXoPropertyIdText, false),
    LabelRows(kXoPropertyIdText, true),
    UnicodeLabelRows(kXoPropertyIdUnicodelabel, false),
    UnicodeLabelRows(kXoPropertyIdUnicodelabel, true),
    UnicodeLabelRows(kXoPropertyIdUnicodetext, false),
    UnicodeLabelRows(kXoPropertyIdUnicodetext, true),
    XoPropertyRow<&GetFlag<kXoGraphicFlagFilled>, &SetFilled>(kXoPropertyIdFilled),
    XoPropertyRow<&GetFlag<kXoGraphicFlagFilled>, &SetFilled>(kXoPropertyIdOpaque),
    XoPropertyRow<&GetGradient<true>, &SetWholeGradient<true>>(kXoPropertyIdFillgradient),
    XoPropertyRow<&GetGradientKey<true>, &SetGradientKey<true>>(kXoPropertyIdFillgradient).keyed(),
    XoPropertyRow<&GetGradient<false>, &SetWholeGradient<false>>(kXoPropertyIdStrokegradient),
    XoPropertyRow<&GetGradientKey<false>, &SetGradientKey<false>>(kXoPropertyIdStrokegradient).keyed(),
    XoPropertyRow<&GetMarkerPoints, &SetMarkerPoints>(kXoPropertyIdMarkerpoints),
    XoPropertyRow<&GetDashes, &SetDashes>(kXoPropertyIdDashes).byCommas(),
    XoPropertyRow<&GetPoints<false, false>, &SetPoints<false>>(kXoPropertyIdPoints).plainForm(),
    XoPropertyRow<&GetPoints<false, true>, &SetPoints<false>>(kXoPropertyIdPoints).effectiveForm(),
    XoPropertyRow<&GetPoints<true, false>, &SetPoints<true>>(kXoPropertyIdRelativepoints).plainForm(),
    XoPropertyRow<&GetPoints<true, true>, &SetPoints<true>>(kXoPropertyIdRelativepoints).effectiveForm(),
};

} // namespace

// The count comes from the array itself, so a row added above is included without a further change
// here.
const XoPropertyTable kXoGraphicPropertyTable = {&kXoControlPropertyTable, std::size(kGraphicRows),
                                                 kGraphicRows};
