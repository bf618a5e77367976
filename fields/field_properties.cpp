// The field's property rows over the control's: its option flags (with the layout each one
// changes), style, margins and indent, scrolling and scrollbars, the formatted size, the text in
// its plain, Unicode and formatted forms, the label, tab stops, widths and alignments, pages,
// text direction, alignment and the keyboard types; and its two value types (ranges and tab
// alignments). Styled, HTML and RTF text and the line hilites come with their own work and
// raise "not built" naming themselves.
#include "fields/field.h"

#include "controls/scrollbar.h"
#include "fields/chunk_properties.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Target = XoPropertyTarget;

// The cast is unchecked, so these accessors may only run on a target whose object is an XoField.
// They reach scripts through kFieldRows, the rows of the field's own table.
XoField* FieldOf(const Target& target) {
    return static_cast<XoField*>(target.object);
}

// Accepts a number only if it has no fraction: the value must survive a trip through int64_t and
// back. "12" gives 12, while "3.5" becomes 3, compares unequal and fails. r_value is written only
// on success.
bool ParseInteger(XoStringRef text, int64_t& r_value) {
    double value = 0;
    if (!XoStringParseRealStrict(text, value) || value != double(int64_t(value))) return false;
    r_value = int64_t(value);
    return true;
}

// A text of the items split at a separator, each trimmed of spaces.
std::vector<XoStringRef> Items(XoStringRef text, XoUnichar separator) {
    // Each string in the result is a reference the caller owns and hands back through
    // ReleaseItems.
    std::vector<XoStringRef> items;
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    // The test is <= so that the end of the text still yields an item. "5," gives "5" and an empty
    // item, "a,,b" gives three items with the middle one empty, and an empty text gives one empty
    // item. Callers that want "no items" for an empty text have to test for it themselves.
    while (start <= length) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != separator)
            ++end;
        // a and b close in on the item from both sides and stop when they meet, so an item made
        // only of spaces comes out empty. Only the space character is trimmed; tabs and other
        // white space stay in the item.
        uint32_t a = start, b = end;
        while (a < b && XoStringGetCharAtIndex(text, a) == ' ')
            ++a;
        while (b > a && XoStringGetCharAtIndex(text, b - 1) == ' ')
            --b;
        XoStringRef item = nullptr;
        if (!XoStringCopySubstring(text, XoRangeMake(a, b - a), item)) break;
        items.push_back(item);
        start = end + 1;
    }
    return items;
}

// Gives back the references taken in Items. Clearing the vector afterwards keeps a second call
// from releasing the same strings again.
void ReleaseItems(std::vector<XoStringRef>& items) {
    for (XoStringRef item : items)
        XoValueRelease(item);
    items.clear();
}

bool MakeString(const std::string& text, XoStringRef& r_text) {
    return XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), r_text);
}

} // namespace

// --- tab lists ---------------------------------------------------------------------------------

bool XoFieldParseTabList(bool widths, XoStringRef text, std::vector<uint32_t>& r_stops) {
    r_stops.clear();
    // An empty text is a valid, empty list. Items would return one empty item for it, so the case
    // is settled before splitting.
    if (XoStringGetLength(text) == 0) return true;
    std::vector<XoStringRef> items = Items(text, ',');
    bool ok = true;
    // The running position is kept in 64 bits so that adding a width to it does not wrap at 32
    // bits before the clamp below.
    uint64_t previous = 0;
    for (XoStringRef item : items) {
        int64_t value = 0;
        // One bad or negative item fails the whole list, but the stops read before it stay in
        // r_stops, so the caller has to look at the result before using them.
        if (!ParseInteger(item, value) || value < 0) {
            ok = false;
            break;
        }
        uint64_t stop = uint64_t(value);
        // Widths add up to positions. In a list of positions, an item smaller than the stop before
        // it is taken as a distance from that stop. "50,100,30" gives 50, 100, 130 as positions
        // and 50, 150, 180 as widths.
        if (widths || (!r_stops.empty() && stop < previous)) stop += previous;
        previous = stop;
        // Only the stored value is clamped; previous keeps the full sum, so later items still
        // build on the real position.
        r_stops.push_back(uint32_t(std::min<uint64_t>(stop, UINT32_MAX)));
    }
    ReleaseItems(items);
    return ok;
}

// The reverse of XoFieldParseTabList: with widths set, each stop is written as its distance from
// the one before, so 50, 150, 180 becomes "50,100,30". A count of zero gives an empty string.
bool XoFieldFormatTabList(bool widths, const uint16_t* stops, uint16_t count, XoStringRef& r_text) {
    std::string text;
    uint32_t previous = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (i > 0) text += ',';
        // The subtraction is signed so that a stop lying before its predecessor gives a negative
        // width instead of a huge unsigned one.
        text += std::to_string(widths ? int32_t(stops[i]) - int32_t(previous) : int32_t(stops[i]));
        previous = stops[i];
    }
    return MakeString(text, r_text);
}

// Turns names into the codes 0, 1 and 2, ignoring case. "left,Center,right" gives 0, 1, 2.
bool XoFieldParseTabAlignments(XoStringRef text, std::vector<int32_t>& r_aligns) {
    r_aligns.clear();
    // Without this test, the single empty item that Items returns would match no name and an empty
    // text would fail.
    if (XoStringGetLength(text) == 0) return true;
    std::vector<XoStringRef> items = Items(text, ',');
    bool ok = true;
    for (XoStringRef item : items) {
        if (XoStringIsEqualToCString(item, "left", kXoStringOptionsCaseless)) {
            r_aligns.push_back(0);
        } else if (XoStringIsEqualToCString(item, "center", kXoStringOptionsCaseless)) {
            r_aligns.push_back(1);
        } else if (XoStringIsEqualToCString(item, "right", kXoStringOptionsCaseless)) {
            r_aligns.push_back(2);
        } else {
            // An unknown name, or an empty item as in "left,,right", fails the list. The loop is
            // left by break rather than return so that the items are still released below.
            ok = false;
            break;
        }
    }
    ReleaseItems(items);
    return ok;
}

bool XoFieldFormatTabAlignments(const int32_t* aligns, uint16_t count, XoStringRef& r_text) {
    static const char* const kNames[] = {"left", "center", "right", "justify"};
    std::string text;
    for (uint16_t i = 0; i < count; ++i) {
        // The code indexes kNames directly, so it is checked first. A code outside 0 to 3 fails
        // the call before r_text is touched.
        if (aligns[i] < 0 || aligns[i] > 3) return false;
        if (i > 0) text += ',';
        text += kNames[aligns[i]];
    }
    return MakeString(text, r_text);
}

namespace {

// --- the two value types -----------------------------------------------------------------------

struct Ranges {
    // Counts ranges, not integers: pairs holds 2 * count values. An empty value is a count of 0
    // with a null pointer.
    uint32_t count;
    int32_t* pairs; // first, last per range (memory primitives)
};

// Storage behind the tab alignment property: one code per tab, in the numbering of
// XoFieldParseTabAlignments. items is allocated with the memory primitives and is null when count
// is 0.
struct Aligns {
    uint32_t count;
    int32_t* items;
};

// Reads one "first,last" range per line. "1,5" and "8,12" on two lines give a count of 2 and pairs
// of 1, 5, 8, 12. The numbers are gathered in a vector first, so memory is allocated once, and
// only after the whole text has proved valid.
bool RangesParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& ranges = *static_cast<Ranges*>(r_storage);
    // The storage is made a valid empty record before anything can fail, so RangesFree never meets
    // an unset pointer after a failed parse.
    ranges = Ranges{0, nullptr};
    std::vector<int32_t> pairs;
    std::vector<XoStringRef> lines = Items(text, '\n');
    bool ok = true;
    for (XoStringRef line : lines) {
        // Blank lines are skipped. This also makes an empty text a valid empty value, since Items
        // returns one empty line for it.
        if (XoStringGetLength(line) == 0) continue;
        std::vector<XoStringRef> parts = Items(line, ',');
        int64_t first = 0, last = 0;
        // The size is tested first because the later terms index parts. The bounds make the
        // narrowing to int32_t below exact; nothing demands that first come before last.
        ok = parts.size() == 2 && ParseInteger(parts[0], first) && ParseInteger(parts[1], last) &&
             first >= INT32_MIN && first <= INT32_MAX && last >= INT32_MIN && last <= INT32_MAX;
        // Released before the result is tested, so that a bad line does not leak its parts.
        ReleaseItems(parts);
        if (!ok) break;
        pairs.push_back(int32_t(first));
        pairs.push_back(int32_t(last));
    }
    ReleaseItems(lines);
    if (!ok) {
        context.status = kXoExecStatusError;
        return false;
    }
    // An empty result allocates nothing and keeps the null pointer set at the top.
    if (!pairs.empty()) {
        void* memory = nullptr;
        if (!XoMemoryAllocate(pairs.size() * sizeof(int32_t), memory)) {
            context.status = kXoExecStatusError;
            return false;
        }
        ranges.pairs = static_cast<int32_t*>(memory);
        std::copy(pairs.begin(), pairs.end(), ranges.pairs);
        // Two integers make one range. The count is set last, so it never covers pairs that have
        // not been filled in.
        ranges.count = uint32_t(pairs.size() / 2);
    }
    return true;
}

// Writes what RangesParse reads: the two numbers of a range joined by a comma, with a line break
// between ranges and none after the last. An empty value gives an empty string.
bool RangesFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& ranges = *static_cast<const Ranges*>(storage);
    std::string text;
    for (uint32_t i = 0; i < ranges.count; ++i) {
        if (i > 0) text += '\n';
        text += std::to_string(ranges.pairs[2 * i]) + "," + std::to_string(ranges.pairs[2 * i + 1]);
    }
    if (MakeString(text, r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

// Gives back the array made by RangesParse or GetPageRanges. Resetting the record leaves no
// pointer to the freed memory behind.
void RangesFree(XoExecContext&, void* x_storage) {
    auto& ranges = *static_cast<Ranges*>(x_storage);
    XoMemoryDeallocate(ranges.pairs);
    ranges = Ranges{0, nullptr};
}

// Lets XoFieldParseTabAlignments do the reading, then moves the codes into memory that outlives
// the vector. The record is emptied first, so a failure leaves nothing to free.
bool AlignsParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& aligns = *static_cast<Aligns*>(r_storage);
    aligns = Aligns{0, nullptr};
    std::vector<int32_t> items;
    if (!XoFieldParseTabAlignments(text, items)) {
        context.status = kXoExecStatusError;
        return false;
    }
    if (!items.empty()) {
        void* memory = nullptr;
        if (!XoMemoryAllocate(items.size() * sizeof(int32_t), memory)) {
            context.status = kXoExecStatusError;
            return false;
        }
        aligns.items = static_cast<int32_t*>(memory);
        std::copy(items.begin(), items.end(), aligns.items);
        aligns.count = uint32_t(items.size());
    }
    return true;
}

// Fails with an error status if an item is not a code that has a name, as
// XoFieldFormatTabAlignments refuses the whole list then.
bool AlignsFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& aligns = *static_cast<const Aligns*>(storage);
    if (XoFieldFormatTabAlignments(aligns.items, uint16_t(aligns.count), r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

// The counterpart of the allocations in AlignsParse and GetTabAlign, which must therefore keep
// using the same memory primitives.
void AlignsFree(XoExecContext&, void* x_storage) {
    auto& aligns = *static_cast<Aligns*>(x_storage);
    XoMemoryDeallocate(aligns.items);
    aligns = Aligns{0, nullptr};
}

// --- option flags ------------------------------------------------------------------------------

enum class Follow { kNone, kLayout, kLayoutToTop };

// kFollow plays no part in reading; it is a parameter here only so that FlagRow can name the
// getter and setter with the same arguments. Rows that pair this getter with a setter of their own
// pass kNone.
template <uint32_t kBit, Follow kFollow> void GetFlag(XoExecContext&, const Target& target, bool& r_value) {
    r_value = FieldOf(target)->hasFlag(kBit);
}

// Writes one option bit and then does what kFollow asks: nothing, layoutChanged(false) for
// kLayout, or layoutChanged(true) for kLayoutToTop.
template <uint32_t kBit, Follow kFollow> void SetFlag(XoExecContext&, const Target& target, bool value) {
    XoField* field = FieldOf(target);
    // changeFlag reports whether the bit really changed, so writing the value a field already has
    // costs no new layout.
    if (!field->changeFlag(value, kBit)) return;
    if (kFollow != Follow::kNone) field->layoutChanged(kFollow == Follow::kLayoutToTop);
}

void SetDontWrap(XoExecContext&, const Target& target, bool value) {
    XoField* field = FieldOf(target);
    // List behavior and the vertical grid depend on unwrapped lines. While they are on, a request
    // to wrap is turned into a request not to wrap, without an error to the script.
    if (field->hasFlag(kXoFieldFlagListBehavior | kXoFieldFlagVGrid)) value = true;
    if (field->changeFlag(value, kXoFieldFlagDontWrap)) field->layoutChanged(false);
}

// Turning the grid on also turns wrapping off. Turning it off leaves the dontWrap flag as it
// stands, so the lines do not start to wrap by themselves.
void SetVGrid(XoExecContext&, const Target& target, bool value) {
    XoField* field = FieldOf(target);
    bool changed = field->changeFlag(value, kXoFieldFlagVGrid);
    // changeFlag has to stand on the left of ||. With changed first, a grid flag that had just
    // changed would short-circuit the expression and dontWrap would never be set.
    if (value) changed = field->changeFlag(true, kXoFieldFlagDontWrap) || changed;
    if (changed) field->layoutChanged(false);
}

// A list field must be unwrapped and locked, so both flags are turned on with it. Turning list
// behavior off leaves them on; a script has to clear them separately.
void SetListBehavior(XoExecContext&, const Target& target, bool value) {
    XoField* field = FieldOf(target);
    if (!field->changeFlag(value, kXoFieldFlagListBehavior)) return;
    if (value) field->setFlag(true, kXoFieldFlagDontWrap | kXoFieldFlagLockText);
    field->layoutChanged(false);
}

void SetLockText(XoExecContext&, const Target& target, bool value) {
    XoField* field = FieldOf(target);
    // changeFlag stands first so that the flag is written in every case. A field with list
    // behavior goes on even when the lock did not change, so its scrollbars and layout are brought
    // up to date all the same.
    if (!field->changeFlag(value, kXoFieldFlagLockText) && !field->hasFlag(kXoFieldFlagListBehavior)) return;
    // Either scrollbar may be null when the field does not have it. The traversal flag is cleared
    // on both whether the text is being locked or unlocked.
    for (XoScrollbar* bar : {field->getHScrollbar(), field->getVScrollbar()})
        if (bar != nullptr) bar->setFlag(false, kXoObjectFlagTraversalOn);
    field->layoutChanged(true);
}

// The flag already has its new value when switchSharedText runs, and the layout follows only after
// the switch. An unchanged value must return early, or the text would be switched without a change
// of mode.
void SetSharedText(XoExecContext&, const Target& target, bool value) {
    XoField* field = FieldOf(target);
    if (!field->changeFlag(value, kXoFieldFlagSharedText)) return;
    field->switchSharedText();
    field->layoutChanged(false);
}

// The stored bit says the opposite of the property: a set bit means no automatic hilite. The
// getter and the setter must both invert it.
void GetAutoHilite(XoExecContext&, const Target& target, bool& r_value) {
    r_value = !FieldOf(target)->hasFlag(kXoFieldFlagNoAutoHilite);
}

void SetAutoHilite(XoExecContext&, const Target& target, bool value) {
    FieldOf(target)->setFlag(!value, kXoFieldFlagNoAutoHilite);
}

void GetStyle(XoExecContext&, const Target& target, int32_t& r_style) {
    r_style = FieldOf(target)->getStyle();
}

void SetStyle(XoExecContext&, const Target& target, int32_t style) {
    FieldOf(target)->setStyle(XoFieldStyle(style));
}

// --- stored values -----------------------------------------------------------------------------

void GetFirstIndent(XoExecContext&, const Target& target, int16_t& r_indent) {
    r_indent = FieldOf(target)->getFirstIndentValue();
}

// Unlike the flag setters, this lays the field out again even when the value is the one it already
// has.
void SetFirstIndent(XoExecContext&, const Target& target, int16_t indent) {
    XoField* field = FieldOf(target);
    field->setFirstIndentValue(indent);
    field->layoutChanged(true);
}

// The left margin speaks for all four: at or above the wide margin the field counts as wide, so a
// larger custom margin also reads as true.
void GetWideMargins(XoExecContext&, const Target& target, bool& r_wide) {
    r_wide = FieldOf(target)->getLeftMargin() >= kXoFieldWideMargin;
}

void SetWideMargins(XoExecContext&, const Target& target, bool wide) {
    XoField* field = FieldOf(target);
    int16_t margin = wide ? kXoFieldWideMargin : kXoFieldDefaultMargin;
    // Only the left margin is compared. If it already fits, the other three are left alone;
    // otherwise all four are set to the same value.
    if (field->getLeftMargin() == margin) return;
    field->setMarginValues(margin, margin, margin, margin);
    field->layoutChanged(true);
}

void GetHScroll(XoExecContext&, const Target& target, int32_t& r_scroll) {
    r_scroll = FieldOf(target)->getHScroll();
}

// hscroll takes a distance, not a position, so the present offset is subtracted. With the field at
// 40, setting 100 scrolls by 60, and setting 10 scrolls by -30.
void SetHScroll(XoExecContext&, const Target& target, int32_t scroll) {
    XoField* field = FieldOf(target);
    field->hscroll(scroll - field->getHScroll(), true);
}

void GetVScroll(XoExecContext&, const Target& target, int32_t& r_scroll) {
    r_scroll = FieldOf(target)->getVScroll();
}

// The same conversion from position to distance as in SetHScroll, for the vertical offset.
void SetVScroll(XoExecContext&, const Target& target, int32_t scroll) {
    XoField* field = FieldOf(target);
    field->vscroll(scroll - field->getVScroll(), true);
}

template <bool kHorizontal> void GetShowScrollbar(XoExecContext&, const Target& target, bool& r_shown) {
    r_shown = FieldOf(target)->hasFlag(kHorizontal ? kXoFieldFlagHScrollbar : kXoFieldFlagVScrollbar);
}

// One body serves both scrollbars. kHorizontal picks the flag and is also passed on to
// layoutChanged, so a horizontal bar asks for layoutChanged(true) and a vertical one for
// layoutChanged(false).
template <bool kHorizontal> void SetShowScrollbar(XoExecContext&, const Target& target, bool show) {
    XoField* field = FieldOf(target);
    if (field->hasFlag(kHorizontal ? kXoFieldFlagHScrollbar : kXoFieldFlagVScrollbar) == show) return;
    field->setShowScrollbar(kHorizontal, show);
    field->layoutChanged(kHorizontal);
}

void GetScrollbarWidth(XoExecContext&, const Target& target, uint16_t& r_width) {
    r_width = FieldOf(target)->getScrollbarWidth();
}

void SetScrollbarWidth(XoExecContext&, const Target& target, uint16_t width) {
    XoField* field = FieldOf(target);
    if (field->getScrollbarWidth() == width) return;
    // The order matters: the new width must be stored before the scrollbars are reset, and the
    // text area is laid out only when the bars are in place.
    field->setScrollbarWidthValue(width);
    field->resetScrollbars();
    field->layoutChanged(false);
}

void GetFormattedWidth(XoExecContext&, const Target& target, int16_t& r_width) {
    XoField* field = FieldOf(target);
    // Without shown text there is no layout to measure, so the width reads as 0 rather than as an
    // error.
    if (!field->isShowingText()) {
        r_width = 0;
        return;
    }
    // The last term is what the field spends around its text area, such as borders and scrollbars.
    // With margins of 8 and 8, a text width of 200, a field width of 120 and a text area of 100,
    // the result is 8 + 8 + 200 + 20 = 236.
    int32_t width = field->getLeftMargin() + field->getRightMargin() + field->getTextWidth() +
                    (field->getRect().width - field->getTextAreaWidth());
    // For wrapped text the vertical scrollbar is taken back out of that surrounding space. In the
    // example above, a bar 16 wide brings 236 down to 220.
    if (field->getVScrollbar() != nullptr && !field->hasFlag(kXoFieldFlagDontWrap))
        width -= field->getScrollbarWidth();
    // The property is 16 bits wide. Clamping makes a very wide text read as 32767 instead of
    // wrapping to a negative number.
    r_width = int16_t(std::clamp(width, -32768, 32767));
}

void GetFormattedHeight(XoExecContext&, const Target& target, int16_t& r_height) {
    XoField* field = FieldOf(target);
    if (!field->isShowingText()) {
        r_height = 0;
        return;
    }
    // Built like the width, less a fixed 12. With margins of 8 and 8, a field height of 100, a
    // text height of 300 and a text area of 80, it gives 16 + 100 + 300 - 80 - 12 = 324.
    int32_t height = field->getTopMargin() + field->getBottomMargin() + field->getRect().height +
                     field->getTextHeight() - field->getTextAreaHeight() - 12;
    r_height = int16_t(std::clamp(height, -32768, 32767));
}

void GetCursorMovement(XoExecContext&, const Target& target, int32_t& r_movement) {
    r_movement = FieldOf(target)->getCursorMovement();
}

void SetCursorMovement(XoExecContext&, const Target& target, int32_t movement) {
    FieldOf(target)->setCursorMovement(movement);
}

void GetTextDirection(XoExecContext&, const Target& target, int32_t& r_direction) {
    r_direction = FieldOf(target)->getTextDirectionValue();
}

// Stores one of the codes in kTextDirectionRows, where -1 stands for auto, and lays the text out
// again even if the code is unchanged.
void SetTextDirection(XoExecContext&, const Target& target, int32_t direction) {
    XoField* field = FieldOf(target);
    field->setTextDirectionValue(direction);
    field->layoutChanged(true);
}

void GetLabel(XoExecContext&, const Target& target, XoStringRef& r_label) {
    XoStringRef label = FieldOf(target)->getLabel();
    // The caller receives a reference of its own, which is why the label is retained. A field
    // without a label reads as the empty string, never as null.
    r_label = XoValueRetainAs(label != nullptr ? label : kXoEmptyString);
}

void SetLabel(XoExecContext&, const Target& target, XoStringRef label) {
    FieldOf(target)->setLabel(label);
}

// The keyboard and return key types share one integer, four bits each: kShift 0 reads the keyboard
// type and kShift 4 the return key type. A stored 0x75 reads as keyboard type 5, "number", and
// return key type 7, "search".
template <uint32_t kShift> void GetMobileType(XoExecContext&, const Target& target, int32_t& r_type) {
    r_type = int32_t((FieldOf(target)->getMobileTypes() >> kShift) & 0xF);
}

template <uint32_t kShift> void SetMobileType(XoExecContext&, const Target& target, int32_t type) {
    XoField* field = FieldOf(target);
    // The old four bits are cleared before the new ones go in, and the rest of the integer is
    // kept. Writing 10 at shift 4 into 0x75 gives 0x05, then 0xA5; the keyboard type stays 5.
    field->setMobileTypes((field->getMobileTypes() & ~(0xFu << kShift)) | ((uint32_t(type) & 0xF) << kShift));
}

// The plain form is an optional value, so it is written through the pointer, which must already
// point at storage. It is not set to null here: left alignment is reported as the value 0, not as
// unset.
void GetTextAlign(XoExecContext&, const Target& target, int32_t*& r_align) {
    *r_align = int32_t(FieldOf(target)->getFlags() & kXoFieldFlagTextAlignMask);
}

void GetEffectiveTextAlign(XoExecContext&, const Target& target, int32_t& r_align) {
    r_align = int32_t(FieldOf(target)->getFlags() & kXoFieldFlagTextAlignMask);
}

void SetTextAlign(XoExecContext&, const Target& target, const int32_t* align) {
    XoField* field = FieldOf(target);
    // The old alignment must be cleared first because setting only turns bits on. Going from right
    // (0x400) to center (0x200) without this would leave 0x600, which is justify.
    field->setFlag(false, kXoFieldFlagTextAlignMask);
    // A null align means the property was emptied. The bits stay clear, which reads back as left.
    if (align != nullptr) field->setFlag(true, uint32_t(*align) & kXoFieldFlagTextAlignMask);
    field->layoutChanged(true);
}

// --- text --------------------------------------------------------------------------------------

// The whole text of a card as a range.
constexpr int32_t kWholeText = 0x7FFFFFFF;

// The text belongs to one card, chosen by target.part. On failure the result is null and the
// status tells the caller not to use it.
void GetText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    if (!FieldOf(target)->exportAsText(target.part, 0, kWholeText, r_text)) {
        r_text = nullptr;
        context.status = kXoExecStatusError;
    }
}

// The last argument of setText tells it how to read the text: false here for ordinary text, true
// in SetFormattedText.
void SetText(XoExecContext& context, const Target& target, XoStringRef text) {
    if (!FieldOf(target)->setText(target.part, text, false)) context.status = kXoExecStatusError;
}

void GetUnicodeText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoAutoRef<XoString> text;
    // Cleared first, so that every early return leaves a null result rather than an unset one. The
    // string itself is only a step on the way and is released by the XoAutoRef.
    r_data = nullptr;
    if (!FieldOf(target)->exportAsText(target.part, 0, kWholeText, text.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    XoControlEncodeUnicode(context, text.get(), r_data);
}

void SetUnicodeText(XoExecContext& context, const Target& target, XoDataRef data) {
    XoAutoRef<XoString> text;
    // Decoding comes before any change to the field, so data that cannot be decoded leaves the old
    // text in place.
    if (!XoControlDecodeUnicode(context, data, text.out())) return;
    if (!FieldOf(target)->setText(target.part, text.get(), false)) context.status = kXoExecStatusError;
}

void GetPlainText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    if (!FieldOf(target)->exportAsPlainText(target.part, 0, kWholeText, r_text)) {
        r_text = nullptr;
        context.status = kXoExecStatusError;
    }
}

void GetUnicodePlainText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoAutoRef<XoString> text;
    r_data = nullptr;
    if (!FieldOf(target)->exportAsPlainText(target.part, 0, kWholeText, text.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    XoControlEncodeUnicode(context, text.get(), r_data);
}

void GetFormattedText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    // A closed field has no lines: its formatted text is its plain text with labels.
    if (!FieldOf(target)->exportAsFormattedText(target.part, 0, kWholeText, r_text)) {
        r_text = nullptr;
        context.status = kXoExecStatusError;
    }
}

void SetFormattedText(XoExecContext& context, const Target& target, XoStringRef text) {
    if (!FieldOf(target)->setText(target.part, text, true)) context.status = kXoExecStatusError;
}

void GetUnicodeFormattedText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    XoAutoRef<XoString> text;
    r_data = nullptr;
    GetFormattedText(context, target, text.out());
    // GetFormattedText returns nothing and reports failure through the status and a null string,
    // so both are checked before the string is encoded.
    if (context.status == kXoExecStatusError || text.get() == nullptr) return;
    XoControlEncodeUnicode(context, text.get(), r_data);
}

void SetUnicodeFormattedText(XoExecContext& context, const Target& target, XoDataRef data) {
    XoAutoRef<XoString> text;
    if (!XoControlDecodeUnicode(context, data, text.out())) return;
    if (!FieldOf(target)->setText(target.part, text.get(), true)) context.status = kXoExecStatusError;
}

// One body for the plain and the effective form of the property; kEffective is simply handed on to
// the export.
template <bool kEffective>
void GetHtmlText(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    XoDataRef data = nullptr;
    r_value = nullptr;
    if (!FieldOf(target)->exportHtml(target.part, 0, kWholeText, kEffective, data)) {
        context.status = kXoExecStatusError;
        return;
    }
    // The data is passed on under the general value type with no retain or release, so the
    // reference that came from exportHtml goes on to the caller.
    r_value = reinterpret_cast<XoValueRef>(data);
}

void SetHtmlText(XoExecContext& context, const Target& target, XoValueRef value) {
    XoField* field = FieldOf(target);
    // While an import is in progress the write is refused with a message in the result. The status
    // is not set to error here, and the field's text is not touched.
    if (field->hasState(kXoFieldStateImporting)) {
        context.setResultCString("can't set HTMLtext while images are loading");
        return;
    }
    if (!field->setHtmlText(target.part, value)) context.status = kXoExecStatusError;
}

void GetRtfText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    r_text = nullptr;
    if (!FieldOf(target)->exportRtf(target.part, 0, kWholeText, r_text)) context.status = kXoExecStatusError;
}

void SetRtfText(XoExecContext& context, const Target& target, XoStringRef text) {
    if (!FieldOf(target)->setRtfText(target.part, text)) context.status = kXoExecStatusError;
}
// The two parameters give four readings: as stored or as formatted, each in its plain or effective
// form. Only the stored plain one has a setter in kFieldRows.
template <bool kFormatted, bool kEffective>
void GetStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    r_array = nullptr;
    if (!FieldOf(target)->exportStyledArray(target.part, 0, kWholeText, kFormatted, kEffective, r_array))
        context.status = kXoExecStatusError;
}

void SetStyledText(XoExecContext& context, const Target& target, XoArrayRef array) {
    if (!FieldOf(target)->setStyledText(target.part, array)) context.status = kXoExecStatusError;
}

void GetEncoding(XoExecContext&, const Target& target, int32_t*& r_encoding) {
    int32_t encoding = FieldOf(target)->getEncoding(target.part);
    // A negative encoding means that there is no single value to report, and a null pointer says
    // so. Otherwise the code is one of kEncodingRows and is written to the storage the pointer
    // already refers to.
    if (encoding < 0) {
        r_encoding = nullptr;
        return;
    }
    *r_encoding = encoding;
}

// --- tabs and pages ----------------------------------------------------------------------------

void GetTabList(XoExecContext& context, const Target& target, bool widths, XoPropertyList<int32_t>& r_list) {
    XoField* field = FieldOf(target);
    uint16_t count = field->getTabCount();
    // Zero tabs and a failed allocation both end here, but only the second is an error. With no
    // tabs, r_list is left as the caller passed it.
    if (count == 0 || !XoPropertyListAllocate(count, r_list)) {
        if (count != 0) context.status = kXoExecStatusError;
        return;
    }
    uint32_t previous = 0;
    for (uint16_t i = 0; i < count; ++i) {
        uint32_t stop = field->getTabStopArray()[i];
        // Signed, as in XoFieldFormatTabList, so that a stop before its predecessor gives a
        // negative width.
        r_list.items[i] = widths ? int32_t(stop) - int32_t(previous) : int32_t(stop);
        previous = stop;
    }
}

void SetTabList(XoExecContext& context, const Target& target, bool widths,
                const XoPropertyList<int32_t>& list) {
    XoField* field = FieldOf(target);
    std::vector<uint16_t> stops;
    uint64_t previous = 0;
    for (uint32_t i = 0; i < list.count; ++i) {
        int64_t value = list.items[i];
        // A negative number counts as 0 here, whereas XoFieldParseTabList rejects it. As a width
        // it repeats the previous stop; as a position after 100 it is smaller than that stop, so
        // it becomes 0 + 100 = 100.
        uint64_t stop = uint64_t(std::max<int64_t>(value, 0));
        // The same rule as in XoFieldParseTabList: widths add up, and a position that goes
        // backwards is a distance. The two must change together, or the same list would give
        // different stops.
        if (widths || (i > 0 && stop < previous)) stop += previous;
        // The field keeps its stops in 16 bits. The sum is tested as well as the item: widths of
        // 40000 and 30000 are each in range but reach 70000 together.
        if (value > 65535 || stop > 65535) {
            // A list out of range does not leave the old tabs standing. The field loses all its
            // stops and is laid out again before the error is raised.
            field->setTabStops(nullptr, 0);
            field->layoutChanged(false);
            return context.raiseError(kXoExecErrorPropertyRange, nullptr);
        }
        stops.push_back(uint16_t(stop));
        previous = stop;
    }
    if (!field->setTabStops(stops.data(), uint16_t(stops.size()))) context.status = kXoExecStatusError;
    field->layoutChanged(false);
}

// The hilited lines of an open list field (field_list.cpp); empty otherwise.
void GetHilitedLines(XoExecContext& context, const Target& target, XoPropertyList<int32_t>& r_list) {
    std::vector<uint32_t> lines;
    FieldOf(target)->getHilitedLines(lines);
    // Nothing hilited is not an error; the list stays as the caller passed it.
    if (lines.empty()) return;
    if (!XoPropertyListAllocate(uint32_t(lines.size()), r_list)) {
        context.status = kXoExecStatusError;
        return;
    }
    for (size_t i = 0; i < lines.size(); ++i)
        r_list.items[i] = int32_t(lines[i]);
}

void SetHilitedLines(XoExecContext&, const Target& target, const XoPropertyList<int32_t>& list) {
    std::vector<uint32_t> lines;
    for (uint32_t i = 0; i < list.count; ++i)
        if (list.items[i] > 0) lines.push_back(uint32_t(list.items[i]));
    FieldOf(target)->setHilitedLines(lines.data(), lines.size(), true);
}

// A property row is bound to a function's address and has no place for an extra argument. These
// four wrappers fix the widths argument so that both properties share the same two functions over
// the same stored stops.
void GetTabStops(XoExecContext& context, const Target& target, XoPropertyList<int32_t>& r_list) {
    GetTabList(context, target, false, r_list);
}

void SetTabStops(XoExecContext& context, const Target& target, const XoPropertyList<int32_t>& list) {
    SetTabList(context, target, false, list);
}

void GetTabWidths(XoExecContext& context, const Target& target, XoPropertyList<int32_t>& r_list) {
    GetTabList(context, target, true, r_list);
}

void SetTabWidths(XoExecContext& context, const Target& target, const XoPropertyList<int32_t>& list) {
    SetTabList(context, target, true, list);
}

void GetTabAlign(XoExecContext& context, const Target& target, void* r_storage) {
    XoField* field = FieldOf(target);
    auto& aligns = *static_cast<Aligns*>(r_storage);
    // Emptied first, so that no tab alignments and a failed allocation both leave a valid record
    // for AlignsFree.
    aligns = Aligns{0, nullptr};
    uint16_t count = field->getTabAlignCount();
    if (count == 0) return;
    void* memory = nullptr;
    if (!XoMemoryAllocate(count * sizeof(int32_t), memory)) {
        context.status = kXoExecStatusError;
        return;
    }
    aligns.items = static_cast<int32_t*>(memory);
    // The codes are copied into memory of the value's own. The count is set only afterwards, once
    // all the items it covers are filled in.
    std::copy(field->getTabAlignArray(), field->getTabAlignArray() + count, aligns.items);
    aligns.count = count;
}

// An empty value arrives as a null pointer with a count of 0 and is passed on like that. The
// layout is asked for even when setTabAligns reports a failure.
void SetTabAlign(XoExecContext& context, const Target& target, const void* storage) {
    const auto& aligns = *static_cast<const Aligns*>(storage);
    XoField* field = FieldOf(target);
    if (!field->setTabAligns(aligns.items, uint16_t(aligns.count))) context.status = kXoExecStatusError;
    field->layoutChanged(true);
}

void GetPageHeights(XoExecContext& context, const Target& target, XoPropertyList<int32_t>& r_list) {
    std::vector<int32_t> heights;
    // The null says that only the heights are wanted; GetPageRanges passes a vector there to get
    // the pages too.
    FieldOf(target)->getPageHeights(heights, nullptr);
    if (heights.empty()) return;
    if (!XoPropertyListAllocate(uint32_t(heights.size()), r_list)) {
        context.status = kXoExecStatusError;
        return;
    }
    std::copy(heights.begin(), heights.end(), r_list.items);
}

void GetPageRanges(XoExecContext& context, const Target& target, void* r_storage) {
    auto& ranges = *static_cast<Ranges*>(r_storage);
    ranges = Ranges{0, nullptr};
    std::vector<int32_t> heights;
    std::vector<std::pair<int32_t, int32_t>> pages;
    // getPageHeights fills both lists in one pass. The heights are a by-product here and are
    // dropped.
    FieldOf(target)->getPageHeights(heights, &pages);
    if (pages.empty()) return;
    void* memory = nullptr;
    if (!XoMemoryAllocate(pages.size() * 2 * sizeof(int32_t), memory)) {
        context.status = kXoExecStatusError;
        return;
    }
    ranges.pairs = static_cast<int32_t*>(memory);
    // Flattens the pages into the layout of Ranges. Pages (1, 40) and (41, 75) become 1, 40, 41,
    // 75, which RangesFormat writes as "1,40" and "41,75" on two lines.
    for (size_t i = 0; i < pages.size(); ++i) {
        ranges.pairs[2 * i] = pages[i].first;
        ranges.pairs[2 * i + 1] = pages[i].second;
    }
    ranges.count = uint32_t(pages.size());
}

// --- value types -------------------------------------------------------------------------------

constexpr XoPropertyEnumRow kStyleRows[] = {
    {"scrolling", kXoFieldStyleScrolling, false},     {"rectangle", kXoFieldStyleRectangle, false},
    {"transparent", kXoFieldStyleTransparent, false}, {"shadow", kXoFieldStyleShadow, false},
    {"opaque", kXoFieldStyleOpaque, false},
};
constexpr XoPropertyEnumRow kCursorMovementRows[] = {
    {"default", 0, false},
    {"visual", 1, false},
    {"logical", 2, false},
};
// The codes go to setTextDirectionValue unchanged, so they have to agree with what the field
// stores.
constexpr XoPropertyEnumRow kTextDirectionRows[] = {
    {"auto", -1, false},
    {"rtl", 1, false},
    {"ltr", 0, false},
};
// The code is kept in four bits by SetMobileType, so no row here may go above 15. The empty name,
// 0, is a value distinct from "default", 1.
constexpr XoPropertyEnumRow kKeyboardTypeRows[] = {
    {"", 0, false},        {"default", 1, false}, {"alphabet", 2, false}, {"numeric", 3, false},
    {"decimal", 4, false}, {"number", 5, false},  {"phone", 6, false},    {"email", 7, false},
    {"url", 8, false},     {"contact", 9, false},
};
// Kept in the four bits above the keyboard type, with the same limit of 15.
constexpr XoPropertyEnumRow kReturnKeyTypeRows[] = {
    {"", 0, false},     {"default", 1, false}, {"go", 2, false},    {"google", 3, false},
    {"join", 4, false}, {"next", 5, false},    {"route", 6, false}, {"search", 7, false},
    {"send", 8, false}, {"yahoo", 9, false},   {"done", 10, false}, {"emergency call", 11, false},
};
// The values are the field's own flag bits, not running numbers, which lets the getters return the
// masked flags directly. "left" and the empty text both stand for 0, so either one clears the
// alignment.
constexpr XoPropertyEnumRow kTextAlignRows[] = {
    {"left", 0, false},        {"", 0, false}, {"center", 0x200, false}, {"right", 0x400, false},
    {"justify", 0x600, false},
};
constexpr XoPropertyEnumRow kEncodingRows[] = {
    {"native", 0, false},
    {"unicode", 1, false},
};

} // namespace

const XoPropertyEnumType kXoFieldStyleType = {"Interface.FieldStyle", std::size(kStyleRows), kStyleRows};
// The size tells the property code how much storage to provide for the callbacks, which see it
// only as void*. The getters that fill a value of this type, such as GetPageRanges, must write a
// Ranges, with an array that RangesFree can give back.
const XoPropertyCustomType kXoFieldRangesType = {"Interface.FieldRanges", sizeof(Ranges), RangesParse,
                                                 RangesFormat, RangesFree};
// The same agreement for Aligns: GetTabAlign fills the storage, SetTabAlign reads it and
// AlignsFree gives the array back.
const XoPropertyCustomType kXoFieldTabAlignmentsType = {"Interface.FieldTabAlignments", sizeof(Aligns),
                                                        AlignsParse, AlignsFormat, AlignsFree};

namespace {

const XoPropertyEnumType kCursorMovementType = {"Interface.CursorMovement", std::size(kCursorMovementRows),
                                                kCursorMovementRows};
const XoPropertyEnumType kTextDirectionType = {"Interface.TextDirection", std::size(kTextDirectionRows),
                                               kTextDirectionRows};
const XoPropertyEnumType kKeyboardTypeType = {"Interface.KeyboardType", std::size(kKeyboardTypeRows),
                                              kKeyboardTypeRows};
const XoPropertyEnumType kReturnKeyTypeType = {"Interface.ReturnKeyType", std::size(kReturnKeyTypeRows),
                                               kReturnKeyTypeRows};
const XoPropertyEnumType kTextAlignType = {"Interface.TextAlign", std::size(kTextAlignRows), kTextAlignRows};
const XoPropertyEnumType kEncodingType = {"Interface.Encoding", std::size(kEncodingRows), kEncodingRows};

// Builds a row whose getter and setter are sure to use the same bit. It suits flags whose only
// side effect is a layout; a flag that affects others needs a setter of its own, as dontWrap has.
template <uint32_t kBit, Follow kFollow> constexpr XoPropertyInfo FlagRow(uint32_t id) {
    return XoPropertyRow<&GetFlag<kBit, kFollow>, &SetFlag<kBit, kFollow>>(id);
}

// A null setter makes a property read-only. Where a property has a plain and an effective form,
// two rows carry the same id and only the plain one may be written. Some ids differ in name from
// what they reach: autoselect is the list behavior flag, and scroll is the vertical offset.
constexpr XoPropertyInfo kFieldRows[] = {
    FlagRow<kXoFieldFlagAutoTab, Follow::kNone>(kXoPropertyIdAutotab),
    FlagRow<kXoFieldFlagDontSearch, Follow::kNone>(kXoPropertyIdDontsearch),
    XoPropertyRow<&GetFlag<kXoFieldFlagDontWrap, Follow::kNone>, &SetDontWrap>(kXoPropertyIdDontwrap),
    FlagRow<kXoFieldFlagFixedLineHeight, Follow::kLayout>(kXoPropertyIdFixedlineheight),
    XoPropertyRow<&GetFlag<kXoFieldFlagLockText, Follow::kNone>, &SetLockText>(kXoPropertyIdLocktext),
    XoPropertyRow<&GetFlag<kXoFieldFlagSharedText, Follow::kNone>, &SetSharedText>(kXoPropertyIdSharedtext),
    FlagRow<kXoFieldFlagShowLines, Follow::kLayoutToTop>(kXoPropertyIdShowlines),
    FlagRow<kXoFieldFlagHGrid, Follow::kLayout>(kXoPropertyIdHgrid),
    XoPropertyRow<&GetFlag<kXoFieldFlagVGrid, Follow::kNone>, &SetVGrid>(kXoPropertyIdVgrid),
    XoPropertyRow<&GetStyle, &SetStyle>(kXoPropertyIdStyle, kXoFieldStyleType),
    XoPropertyRow<&GetAutoHilite, &SetAutoHilite>(kXoPropertyIdAutohilight),
    FlagRow<kXoFieldFlagAutoArm, Follow::kNone>(kXoPropertyIdAutoarm),
    XoPropertyRow<&GetFirstIndent, &SetFirstIndent>(kXoPropertyIdFirstindent),
    XoPropertyRow<&GetWideMargins, &SetWideMargins>(kXoPropertyIdWidemargins),
    XoPropertyRow<&GetHScroll, &SetHScroll>(kXoPropertyIdHscroll),
    XoPropertyRow<&GetVScroll, &SetVScroll>(kXoPropertyIdScroll),
    XoPropertyRow<&GetShowScrollbar<true>, &SetShowScrollbar<true>>(kXoPropertyIdHscrollbar),
    XoPropertyRow<&GetShowScrollbar<false>, &SetShowScrollbar<false>>(kXoPropertyIdVscrollbar),
    XoPropertyRow<&GetScrollbarWidth, &SetScrollbarWidth>(kXoPropertyIdScrollbarwidth),
    XoPropertyRow<&GetFormattedWidth, nullptr>(kXoPropertyIdFormattedwidth),
    XoPropertyRow<&GetFormattedHeight, nullptr>(kXoPropertyIdFormattedheight),
    XoPropertyRow<&GetFlag<kXoFieldFlagListBehavior, Follow::kNone>, &SetListBehavior>(
        kXoPropertyIdAutoselect),
    FlagRow<kXoFieldFlagMultipleHilites, Follow::kNone>(kXoPropertyIdMultiplehilites),
    FlagRow<kXoFieldFlagNoncontiguousHilites, Follow::kNone>(kXoPropertyIdNoncontiguoushilites),
    XoPropertyRow<&GetCursorMovement, &SetCursorMovement>(kXoPropertyIdCursorMovement, kCursorMovementType),
    XoPropertyRow<&GetTextDirection, &SetTextDirection>(kXoPropertyIdTextdirection, kTextDirectionType),
    XoPropertyRow<&GetText, &SetText>(kXoPropertyIdText),
    XoPropertyRow<&GetUnicodeText, &SetUnicodeText>(kXoPropertyIdUnicodetext),
    XoPropertyRow<&GetHtmlText<false>, &SetHtmlText>(kXoPropertyIdHtmltext).plainForm(),
    XoPropertyRow<&GetHtmlText<true>, nullptr>(kXoPropertyIdHtmltext).effectiveForm(),
    XoPropertyRow<&GetRtfText, &SetRtfText>(kXoPropertyIdRtftext),
    XoPropertyRow<&GetStyledText<false, false>, &SetStyledText>(kXoPropertyIdStyledtext).plainForm(),
    XoPropertyRow<&GetStyledText<false, true>, nullptr>(kXoPropertyIdStyledtext).effectiveForm(),
    XoPropertyRow<&GetStyledText<true, false>, nullptr>(kXoPropertyIdFormattedstyledtext).plainForm(),
    XoPropertyRow<&GetStyledText<true, true>, nullptr>(kXoPropertyIdFormattedstyledtext).effectiveForm(),
    XoPropertyRow<&GetPlainText, nullptr>(kXoPropertyIdPlaintext),
    XoPropertyRow<&GetUnicodePlainText, nullptr>(kXoPropertyIdUnicodeplaintext),
    XoPropertyRow<&GetFormattedText, &SetFormattedText>(kXoPropertyIdFormattedtext),
    XoPropertyRow<&GetUnicodeFormattedText, &SetUnicodeFormattedText>(kXoPropertyIdUnicodeformattedtext),
    XoPropertyRow<&GetLabel, &SetLabel>(kXoPropertyIdLabel),
    FlagRow<kXoFieldFlagToggleHilites, Follow::kNone>(kXoPropertyIdTogglehilites),
    FlagRow<kXoFieldFlagThreeDHilite, Follow::kLayoutToTop>(kXoPropertyIdThreedhilite),
    XoPropertyRow<&GetEncoding, nullptr>(kXoPropertyIdEncoding, kEncodingType),
    XoPropertyRow<&GetHilitedLines, &SetHilitedLines>(kXoPropertyIdHilitedline).byCommas(),
    XoPropertyRow<&XoFieldGetFlaggedRanges, &XoFieldSetFlaggedRanges>(kXoPropertyIdFlaggedranges,
                                                                      kXoFieldRangesType),
    XoPropertyRow<&GetTabStops, &SetTabStops>(kXoPropertyIdTabstops).byCommas(),
    XoPropertyRow<&GetTabAlign, &SetTabAlign>(kXoPropertyIdTabalign, kXoFieldTabAlignmentsType),
    XoPropertyRow<&GetTabWidths, &SetTabWidths>(kXoPropertyIdTabwidths).byCommas(),
    XoPropertyRow<&GetPageHeights, nullptr>(kXoPropertyIdPageheights),
    XoPropertyRow<&GetPageRanges, nullptr>(kXoPropertyIdPageranges, kXoFieldRangesType),
    XoPropertyRow<&GetMobileType<0>, &SetMobileType<0>>(kXoPropertyIdKeyboardtype, kKeyboardTypeType),
    XoPropertyRow<&GetMobileType<4>, &SetMobileType<4>>(kXoPropertyIdReturnkeytype, kReturnKeyTypeType),
    XoPropertyRow<&GetTextAlign, &SetTextAlign>(kXoPropertyIdTextalign, kTextAlignType).plainForm(),
    XoPropertyRow<&GetEffectiveTextAlign, nullptr>(kXoPropertyIdTextalign, kTextAlignType).effectiveForm(),
};

} // namespace

// The first member links to the control's table, over which these rows are laid. The count is
// taken from the array, so adding a row needs no change here.
const XoPropertyTable kXoFieldPropertyTable = {&kXoControlPropertyTable, std::size(kFieldRows), kFieldRows};
