// The scrollbar's property rows over the control's: the style, the thumb size and position, the
// two increments, the orientation, the number format, the range and showValue. Every setter
// marks the values as saved and redraws an open bar.
#include "controls/scrollbar.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"

#include <iterator>

namespace {

using Target = XoPropertyTarget;

// The cast is unchecked, so these rows may be used just with a target that is a scrollbar.
XoScrollbar* BarOf(const Target& target) {
    return static_cast<XoScrollbar*>(target.object);
}

void GetStyle(XoExecContext&, const Target& target, int32_t& r_style) {
    r_style = int32_t(BarOf(target)->getStyle());
}

void SetStyle(XoExecContext&, const Target& target, int32_t style) {
    BarOf(target)->setStyle(XoScrollbarStyle(style));
}

void GetThumbSize(XoExecContext&, const Target& target, double& r_size) {
    r_size = BarOf(target)->getThumbSize();
}

void SetThumbSize(XoExecContext&, const Target& target, double size) {
    BarOf(target)->setThumbSize(size);
}

// The position as the number format shows it.
void GetThumbPosition(XoExecContext& context, const Target& target, double& r_position) {
    XoScrollbar* bar = BarOf(target);
    XoAutoRef<XoString> text;
    double value = 0;
    // The value goes through text and back, so a script reads what the bar shows: if the format
    // keeps one decimal, 12.345 reads as a number with one decimal. If either conversion fails,
    // the status is set and r_position is left alone.
    if (!bar->formatValue(bar->getThumbPos(), text.out()) || !XoStringParseRealStrict(text.get(), value)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_position = value;
}

void SetThumbPosition(XoExecContext&, const Target& target, double position) {
    XoScrollbar* bar = BarOf(target);
    // Setting the position takes the same path, with the same message name, as dragging the thumb.
    bar->update(position, "scrollbarDrag");
    bar->valuesChanged(true);
}

void GetLineInc(XoExecContext&, const Target& target, double& r_step) {
    r_step = BarOf(target)->getLineInc();
}

void SetLineInc(XoExecContext&, const Target& target, double step) {
    BarOf(target)->setLineInc(step);
}

void GetPageInc(XoExecContext&, const Target& target, double& r_step) {
    r_step = BarOf(target)->getPageInc();
}

void SetPageInc(XoExecContext&, const Target& target, double step) {
    BarOf(target)->setPageInc(step);
}

void GetOrientation(XoExecContext&, const Target& target, int32_t& r_orientation) {
    // The masked bits are handed over unshifted, so they have to match the values 0 and 1 of
    // kOrientationRows.
    r_orientation = int32_t(BarOf(target)->getFlags() & kXoScrollbarFlagOrientationMask);
}

void GetNumberFormat(XoExecContext& context, const Target& target, XoStringRef& r_picture) {
    XoScrollbar* bar = BarOf(target);
    // The picture is not kept as text: it is built anew from the three stored numbers, so it need
    // not be spelled as it was when set.
    if (!XoNumberFormatBuild(bar->getFormatLength(), bar->getFormatTrailing(), bar->getFormatForce(),
                             r_picture))
        context.status = kXoExecStatusError;
}

void SetNumberFormat(XoExecContext&, const Target& target, XoStringRef picture) {
    uint16_t length = 0, maximum = 0, minimum = 0;
    XoNumberFormatParse(picture, length, maximum, minimum);
    BarOf(target)->setNumberFormat(length, maximum, minimum);
}

// One template serves both ends of the range: false is the start value and true the end value. A
// missing text reads as the empty string, and the reference handed out is retained for the
// receiver.
template <bool End> void GetRangeValue(XoExecContext&, const Target& target, XoStringRef& r_text) {
    XoScrollbar* bar = BarOf(target);
    XoStringRef text = End ? bar->getEndValueText() : bar->getStartValueText();
    r_text = XoValueRetainAs(text != nullptr ? text : kXoEmptyString);
}

template <bool End> void SetRangeValue(XoExecContext& context, const Target& target, XoStringRef text) {
    // The end is given as text, and the bar decides whether it will do; a refusal becomes a script
    // error.
    if (!BarOf(target)->setRangeValue(End, text))
        context.raiseError(kXoExecErrorCompositorValue, nullptr); // 354
}

void GetShowValue(XoExecContext&, const Target& target, bool& r_shown) {
    r_shown = BarOf(target)->hasFlag(kXoScrollbarFlagShowValue);
}

// Just a scale can show its value. For the other styles a request to turn it on clears the flag
// instead: on a progress bar, true leaves it off. The flag is read before and after, so
// valuesChanged is told whether it really changed and not what was asked for.
void SetShowValue(XoExecContext&, const Target& target, bool show) {
    XoScrollbar* bar = BarOf(target);
    bool before = bar->hasFlag(kXoScrollbarFlagShowValue);
    bar->setFlag(show && bar->getStyle() == kXoScrollbarStyleScale, kXoScrollbarFlagShowValue);
    bar->valuesChanged(before != bar->hasFlag(kXoScrollbarFlagShowValue));
}

constexpr XoPropertyEnumRow kStyleRows[] = {
    {"scrollbar", kXoScrollbarStyleScrollbar, false},
    {"scale", kXoScrollbarStyleScale, false},
    {"progress", kXoScrollbarStyleProgress, false},
};

// The numbers are the raw orientation bits that GetOrientation returns, so a change to the flag's
// place must be made here too.
constexpr XoPropertyEnumRow kOrientationRows[] = {
    {"vertical", 0, false},
    {"horizontal", 1, false},
};

} // namespace

// The two types stand outside the unnamed namespace, while the rows they point to stay private to
// it. The rows have static storage, so the pointers hold for the life of the program.
const XoPropertyEnumType kXoScrollbarStyleType = {"Interface.ScrollbarStyle", std::size(kStyleRows),
                                                  kStyleRows};
const XoPropertyEnumType kXoScrollbarOrientationType = {"Interface.ScrollbarOrientation",
                                                        std::size(kOrientationRows), kOrientationRows};

namespace {

// Each row ties a property id to its getter and setter at compile time. The orientation has a null
// setter and can just be read. Style and orientation also name the enumeration that turns their
// numbers into words.
constexpr XoPropertyInfo kScrollbarRows[] = {
    XoPropertyRow<&GetStyle, &SetStyle>(kXoPropertyIdStyle, kXoScrollbarStyleType),
    XoPropertyRow<&GetThumbSize, &SetThumbSize>(kXoPropertyIdThumbsize),
    XoPropertyRow<&GetThumbPosition, &SetThumbPosition>(kXoPropertyIdThumbpos),
    XoPropertyRow<&GetLineInc, &SetLineInc>(kXoPropertyIdLineinc),
    XoPropertyRow<&GetPageInc, &SetPageInc>(kXoPropertyIdPageinc),
    XoPropertyRow<&GetOrientation, nullptr>(kXoPropertyIdOrientation, kXoScrollbarOrientationType),
    XoPropertyRow<&GetNumberFormat, &SetNumberFormat>(kXoPropertyIdNumberformat),
    XoPropertyRow<&GetRangeValue<false>, &SetRangeValue<false>>(kXoPropertyIdStartvalue),
    XoPropertyRow<&GetRangeValue<true>, &SetRangeValue<true>>(kXoPropertyIdEndvalue),
    XoPropertyRow<&GetShowValue, &SetShowValue>(kXoPropertyIdShowvalue),
};

} // namespace

// The first member links to the control's table, which this one extends. The count is taken from
// the array, so a new row needs no other change here.
const XoPropertyTable kXoScrollbarPropertyTable = {&kXoControlPropertyTable, std::size(kScrollbarRows),
                                                   kScrollbarRows};
