// Paragraph attributes: the record, the effective values, the setters, the exchange record and
// the attribute block of the paragraph record.
#include "fields/paragraph.h"

#include "fields/field.h"
#include "fields/styled_records_internal.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "foundation/values/value_utilities.h"
#include "platform/windows/io_handle.h"
#include "runtime/colour_parsing.h"
#include "runtime/display.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <new>
#include <vector>

namespace {

// Set bits whose values travel in the packed word of the attribute block.
constexpr uint32_t kPackedBits = kXoParagraphHasTextAlign | kXoParagraphHasListStyle | kXoParagraphHasHGrid |
                                 kXoParagraphHasVGrid | kXoParagraphHasDontWrap;
// Set bits stored above bit 15, so they miss the first flags word. saveAttributes writes them as
// (f >> 16) & 0xF and loadAttributes puts them back with the same mask, so that second word has
// room for just these four bits; a fifth would need the mask widened in both places.
constexpr uint32_t kExtendedBits =
    kXoParagraphHasHidden | kXoParagraphHasMetadata | kXoParagraphHasListIndex | kXoParagraphHasTabAlign;

// Gives the caller an owned array to free with delete[]. A count of 0 or a null source counts as
// success with a null copy; false means that memory ran out. The bytes are copied with memcpy, so
// T must be trivially copyable.
template <typename T> bool CopyArray(const T* source, uint16_t count, T*& r_copy) {
    r_copy = nullptr;
    if (count == 0 || source == nullptr) return true;
    r_copy = new (std::nothrow) T[count];
    if (r_copy == nullptr) return false;
    std::memcpy(r_copy, source, sizeof(T) * count);
    return true;
}

// Widens 8-bit channels to 16 bits by multiplying by 257, which repeats the byte: 0x80 becomes
// 0x8080 and 0xFF becomes 0xFFFF. The top byte of the pixel is ignored. StyleColour goes the other
// way with a shift by 8, so a channel survives the round trip exactly.
XoColor ColourOfPixel(uint32_t pixel) {
    return XoColor{uint16_t(((pixel >> 16) & 0xFF) * 257), uint16_t(((pixel >> 8) & 0xFF) * 257),
                   uint16_t((pixel & 0xFF) * 257)};
}

} // namespace

// The record owns both arrays and one reference to the metadata string. Whatever is stored in
// these fields must be handed over, not lent.
XoParagraphAttributes::~XoParagraphAttributes() {
    delete[] tabs;
    delete[] tabAligns;
    XoValueRelease(metadata);
}

// The copy is made before the old array goes, so running out of memory leaves the stops as they
// were, and `stops` may even point into the present array. The set bit in flags is the caller's
// business.
bool XoParagraphAttributes::setTabs(const uint16_t* stops, uint16_t count) {
    uint16_t* copy = nullptr;
    if (!CopyArray(stops, count, copy)) return false;
    delete[] tabs;
    tabs = copy;
    // Follows the pointer and not the argument: a null source with a count of 3 must leave 0 here,
    // or readers would index a null array.
    tabCount = copy != nullptr ? count : 0;
    return true;
}

// Works as setTabs does, with the same guarantee on failure.
bool XoParagraphAttributes::setTabAligns(const int32_t* aligns, uint16_t count) {
    int32_t* copy = nullptr;
    if (!CopyArray(aligns, count, copy)) return false;
    delete[] tabAligns;
    tabAligns = copy;
    tabAlignCount = copy != nullptr ? count : 0;
    return true;
}

// Copies field by field, so a new member of the record has to be added here too. The arrays are
// duplicated, while the metadata string is shared by taking another reference.
XoParagraphAttributes* XoParagraphAttributes::copy() const {
    auto* made = new (std::nothrow) XoParagraphAttributes;
    if (made == nullptr) return nullptr;
    made->flags = flags;
    made->gridFlags = gridFlags;
    made->borderWidth = borderWidth;
    made->padding = padding;
    made->indent = indent;
    made->leftIndent = leftIndent;
    made->rightIndent = rightIndent;
    made->spaceAbove = spaceAbove;
    made->spaceBelow = spaceBelow;
    made->listIndex = listIndex;
    made->backgroundColor = backgroundColor;
    made->borderColor = borderColor;
    // The reference is taken before the arrays are copied, so that deleting `made` after a failed
    // copy releases a reference it really holds.
    made->metadata = metadata != nullptr ? XoValueRetainAs(metadata) : nullptr;
    if (!made->setTabs(tabs, tabCount) || !made->setTabAligns(tabAligns, tabAlignCount)) {
        delete made;
        return nullptr;
    }
    return made;
}

// --- the record on the paragraph --------------------------------------------------------------

XoParagraphAttributes* XoParagraph::editAttributes() {
    // Handing out the record for editing already marks the paragraph for layout, so setters that
    // come through here need not. Code that writes to m_attributes directly, as setListDepth and
    // the removal branches for tabs do, has to set m_needs_layout itself.
    if (m_attributes == nullptr) m_attributes = new (std::nothrow) XoParagraphAttributes;
    if (m_attributes != nullptr) m_needs_layout = true;
    return m_attributes;
}

void XoParagraph::freeAttributesIfEmpty() {
    // Emptiness is judged by the set bits alone; values left behind without their bit are dropped
    // with the record. Setters therefore clear their bit first and call this last, since
    // m_attributes may be null afterwards.
    if (m_attributes == nullptr || (m_attributes->flags & kXoParagraphSetBits) != 0) return;
    delete m_attributes;
    m_attributes = nullptr;
}

bool XoParagraph::copyAttributes(const XoParagraph& from) {
    XoParagraphAttributes* copy = nullptr;
    // The copy comes before the delete, so a failure changes nothing and copying a paragraph onto
    // itself works. A source without a record ends in a null copy, which removes this paragraph's
    // attributes.
    if (from.m_attributes != nullptr && (copy = from.m_attributes->copy()) == nullptr) return false;
    delete m_attributes;
    m_attributes = copy;
    m_needs_layout = true;
    return true;
}

// --- effective values -------------------------------------------------------------------------

namespace {

bool Has(const XoParagraphAttributes* attributes, uint32_t bit) {
    // False for a missing record, which lets the getters below dereference m_attributes straight
    // after a true answer.
    return attributes != nullptr && (attributes->flags & bit) != 0;
}

} // namespace

uint32_t XoParagraph::getTextAlign() const {
    // The set bit decides, not the value: a paragraph explicitly aligned with 0 keeps that even
    // when its owner has another alignment. Getters such as this one fall back to the owner, while
    // others, such as getLeftIndent, fall back to 0.
    return Has(m_attributes, kXoParagraphHasTextAlign) ? m_attributes->textAlign() : owner().getTextAlign();
}

uint32_t XoParagraph::getListStyle() const {
    return Has(m_attributes, kXoParagraphHasListStyle) ? m_attributes->listStyle() : 0;
}

uint32_t XoParagraph::getListDepth() const {
    // Counts from 0, whereas setListDepth takes 1 to 16: after setListDepth(3) this answers 2.
    return Has(m_attributes, kXoParagraphHasListStyle) ? m_attributes->listDepth() : 0;
}

int32_t XoParagraph::getFirstIndent() const {
    // `indent` holds either the first indent or the list indent, and the set bit tells which. With
    // just the list indent set, this falls through to the rules below.
    if (Has(m_attributes, kXoParagraphHasFirstIndent)) return m_attributes->indent;
    // The cells of a vertical grid do not take over the owner's first indent; one set on the
    // paragraph itself has already been returned above.
    if (getVGrid() && !isListParagraph()) return 0;
    return owner().getFirstIndent();
}

int32_t XoParagraph::getLeftIndent() const {
    return Has(m_attributes, kXoParagraphHasLeftIndent) ? m_attributes->leftIndent : 0;
}

int32_t XoParagraph::getRightIndent() const {
    return Has(m_attributes, kXoParagraphHasRightIndent) ? m_attributes->rightIndent : 0;
}

int32_t XoParagraph::getSpaceAbove() const {
    return Has(m_attributes, kXoParagraphHasSpaceAbove) ? m_attributes->spaceAbove : 0;
}

int32_t XoParagraph::getSpaceBelow() const {
    return Has(m_attributes, kXoParagraphHasSpaceBelow) ? m_attributes->spaceBelow : 0;
}

void XoParagraph::getTabStops(const uint16_t*& r_stops, uint16_t& r_count, bool& r_vgrid) const {
    // The paragraph's stops replace the owner's as a whole; the two lists are not merged. The
    // array is lent in either case and must not be freed by the caller.
    if (Has(m_attributes, kXoParagraphHasTabStops)) {
        r_stops = m_attributes->tabs;
        r_count = m_attributes->tabCount;
    } else {
        owner().getTabStops(r_stops, r_count);
    }
    // Reports the effective grid and not the raw flag, so a list paragraph gets false here even
    // with its own vGrid set.
    r_vgrid = getVGrid();
}

void XoParagraph::getTabAligns(const int32_t*& r_aligns, uint16_t& r_count, int32_t& r_default) const {
    if (Has(m_attributes, kXoParagraphHasTabAlign)) {
        r_aligns = m_attributes->tabAligns;
        r_count = m_attributes->tabAlignCount;
    } else {
        owner().getTabAligns(r_aligns, r_count);
    }
    r_default = isRightToLeft() ? 2 : 0;
}

int32_t XoParagraph::getBorderWidth() const {
    return Has(m_attributes, kXoParagraphHasBorderWidth) ? m_attributes->borderWidth : 0;
}

int32_t XoParagraph::getListIndent() const {
    // The stored indent may be negative, since setListIndent accepts any int16_t; -24 reads as 24
    // here.
    if (Has(m_attributes, kXoParagraphHasListIndent)) return std::abs(int32_t(m_attributes->indent));
    // Without a value of its own the indent is eight space widths, rounded to the nearest integer:
    // a space of 4.6 gives 36.8, hence 37.
    return int32_t(std::lround(owner().getSpaceWidth() * 8));
}

bool XoParagraph::getHGrid() const {
    // A set bit with a cleared grid flag means explicitly off and hides the owner's setting; a
    // cleared bit means inherit.
    if (Has(m_attributes, kXoParagraphHasHGrid)) return (m_attributes->gridFlags & kXoParagraphGridH) != 0;
    return owner().getHGrid();
}

bool XoParagraph::getVGrid() const {
    // Being a list beats both the paragraph's own vGrid and the owner's. The stored vGrid flag is
    // kept, so it takes effect again once the list style is removed.
    if (Has(m_attributes, kXoParagraphHasListStyle)) return false;
    if (Has(m_attributes, kXoParagraphHasVGrid)) return (m_attributes->gridFlags & kXoParagraphGridV) != 0;
    return owner().getVGrid();
}

bool XoParagraph::getDontWrap() const {
    // A vertical grid forces unwrapped lines, so a dontWrap explicitly set to 0 has no effect
    // while the grid is on.
    if (getVGrid()) return true;
    if (Has(m_attributes, kXoParagraphHasDontWrap))
        return (m_attributes->gridFlags & kXoParagraphGridDontWrap) != 0;
    return owner().getDontWrap();
}

int32_t XoParagraph::getPadding() const {
    return Has(m_attributes, kXoParagraphHasPadding) ? m_attributes->padding : 0;
}

bool XoParagraph::isHidden() const {
    return Has(m_attributes, kXoParagraphHasHidden) &&
           (m_attributes->gridFlags & kXoParagraphGridHidden) != 0;
}

XoStringRef XoParagraph::getMetadata() const {
    // Callers get the empty string and not null when there is no metadata. The result is lent.
    if (!Has(m_attributes, kXoParagraphHasMetadata) || m_attributes->metadata == nullptr)
        return kXoEmptyString;
    return m_attributes->metadata;
}

uint32_t XoParagraph::getListIndex() const {
    return Has(m_attributes, kXoParagraphHasListIndex) ? m_attributes->listIndex : 0;
}

bool XoParagraph::getBackgroundColor(uint32_t& r_pixel) const {
    // The owner is not asked here, unlike for the border colour. r_pixel is left untouched on
    // false.
    if (!Has(m_attributes, kXoParagraphHasBackgroundColor)) return false;
    r_pixel = m_attributes->backgroundColor;
    return true;
}

XoColor XoParagraph::getBorderColor() const {
    if (Has(m_attributes, kXoParagraphHasBorderColor)) return ColourOfPixel(m_attributes->borderColor);
    return owner().getBorderColor();
}

int32_t XoParagraph::getListMarkerIndent() const {
    // A first indent replaces the list indent as the room for the marker, and only a hanging one
    // leaves room: -20 gives 20, while 15 gives 0.
    if (Has(m_attributes, kXoParagraphHasFirstIndent))
        return m_attributes->indent < 0 ? -m_attributes->indent : 0;
    return getListIndent();
}

int32_t XoParagraph::getCellPadding() const {
    // The order matters: the paragraph's own padding wins, then an own vGrid setting, on or off,
    // means no padding, and only an inherited grid derives it from the owner's left margin. A
    // margin of 8 gives 5, and a margin of 2 is held at 0.
    if (Has(m_attributes, kXoParagraphHasPadding)) return m_attributes->padding;
    if (Has(m_attributes, kXoParagraphHasVGrid)) return 0;
    if (owner().getVGrid()) return std::max(owner().getLeftMargin() - 3, 0);
    return 0;
}

int32_t XoParagraph::getFixedRowWidth() const {
    const uint16_t* stops = nullptr;
    uint16_t count = 0;
    bool vgrid = false;
    getTabStops(stops, count, vgrid);
    // A row has a fixed width when a vertical grid is on and the last two stops are equal. Stops
    // 100, 250, 250 give 249, while 100, 250 give -1. The count is tested first because the
    // comparison reads the last two entries.
    if (!vgrid || count < 2 || stops == nullptr || stops[count - 1] != stops[count - 2]) return -1;
    return int32_t(stops[count - 1]) - 1;
}

// --- setters ----------------------------------------------------------------------------------

bool XoParagraph::setListStyle(uint32_t style) {
    // Style 0 takes the list away. Style and depth are zeroed along with the bit because
    // exportStyle and saveAttributes pack these fields without looking at their own bits, so stale
    // values would be written out.
    if (style == 0) {
        if (m_attributes != nullptr) {
            m_attributes->flags &= ~kXoParagraphHasListStyle;
            m_attributes->setListStyle(0);
            m_attributes->setListDepth(0);
            m_needs_layout = true;
            freeAttributesIfEmpty();
        }
        return true;
    }
    XoParagraphAttributes* attributes = editAttributes();
    if (attributes == nullptr) return false;
    // Only a paragraph that becomes a list starts at depth 0. Changing the style of an existing
    // list keeps its depth.
    if ((attributes->flags & kXoParagraphHasListStyle) == 0) attributes->setListDepth(0);
    attributes->flags |= kXoParagraphHasListStyle;
    attributes->setListStyle(style);
    return true;
}

bool XoParagraph::setListDepth(uint32_t depth) {
    // Refuses a paragraph that is not a list instead of making it one; applyStyleArray therefore
    // sets a style first. The depth is stored less one, so 16 becomes 15 and fits the four bits it
    // has in the packed word.
    if (depth < 1 || depth > 16 || !Has(m_attributes, kXoParagraphHasListStyle)) return false;
    m_attributes->setListDepth(depth - 1);
    m_needs_layout = true;
    return true;
}

bool XoParagraph::setListIndent(int16_t indent) {
    // Giving a list indent to a paragraph that is no list turns it into a disc list at depth 0.
    if (!isListParagraph() && !setListStyle(kXoListStyleDisc)) return false;
    XoParagraphAttributes* attributes = editAttributes();
    if (attributes == nullptr) return false;
    // List indent and first indent share the `indent` field, so setting one bit must clear the
    // other; with both set, the single number would be read with two meanings.
    attributes->flags = (attributes->flags & ~kXoParagraphHasFirstIndent) | kXoParagraphHasListIndent;
    attributes->indent = indent;
    return true;
}

bool XoParagraph::setFirstIndent(int16_t indent) {
    XoParagraphAttributes* attributes = editAttributes();
    if (attributes == nullptr) return false;
    // The mirror of setListIndent: it takes over the shared field but leaves the list style alone.
    // On a list, a negative value then gives the room for the marker (see getListMarkerIndent).
    attributes->flags = (attributes->flags & ~kXoParagraphHasListIndent) | kXoParagraphHasFirstIndent;
    attributes->indent = indent;
    return true;
}

bool XoParagraph::setListIndex(uint32_t value) {
    // 0 is the value for no index and cannot be stored as one.
    if (value == 0) {
        if (m_attributes != nullptr) {
            m_attributes->flags &= ~kXoParagraphHasListIndex;
            m_attributes->listIndex = 0;
            freeAttributesIfEmpty();
        }
        return true;
    }
    XoParagraphAttributes* attributes = editAttributes();
    if (attributes == nullptr) return false;
    attributes->flags |= kXoParagraphHasListIndex;
    // The field has 16 bits, so larger numbers are held at 65535; a plain cast would turn 65536
    // into 0.
    attributes->listIndex = uint16_t(std::min<uint32_t>(value, 0xFFFF));
    return true;
}

bool XoParagraph::setMetadata(XoStringRef metadata) {
    if (m_attributes != nullptr) {
        XoValueRelease(m_attributes->metadata);
        m_attributes->metadata = nullptr;
        m_attributes->flags &= ~kXoParagraphHasMetadata;
    }
    // Empty metadata counts as none, so the bit is not set with an empty string behind it.
    if (metadata == nullptr || XoStringIsEmpty(metadata)) {
        freeAttributesIfEmpty();
        return true;
    }
    XoValueRef unique = nullptr;
    // XoValueInter yields a reference that this method owns. It passes to the record below, whose
    // destructor releases it, or is released here when no record can be made.
    if (!XoValueInter(metadata, unique)) return false;
    XoParagraphAttributes* attributes = editAttributes();
    if (attributes == nullptr) {
        XoValueRelease(unique);
        return false;
    }
    attributes->metadata = static_cast<XoStringRef>(unique);
    attributes->flags |= kXoParagraphHasMetadata;
    return true;
}

bool XoParagraph::setHidden(bool hidden) {
    // Unlike the grids, hidden has no explicit off state: false removes the attribute. isHidden
    // needs both the set bit and the grid flag, so the two are changed together.
    if (!hidden) {
        if (m_attributes != nullptr) {
            m_attributes->flags &= ~kXoParagraphHasHidden;
            m_attributes->gridFlags &= uint8_t(~kXoParagraphGridHidden);
            freeAttributesIfEmpty();
        }
        return true;
    }
    XoParagraphAttributes* attributes = editAttributes();
    if (attributes == nullptr) return false;
    attributes->flags |= kXoParagraphHasHidden;
    attributes->gridFlags |= kXoParagraphGridHidden;
    return true;
}

// `bit` must be exactly one set bit, because both branches compare it for equality. List style,
// depth, indents that share a field, tabs, metadata and hidden have setters of their own and end
// in the default case here.
bool XoParagraph::setAttributeValue(uint32_t bit, const uint32_t* value) {
    if (value == nullptr) {
        if (m_attributes == nullptr) return true;
        m_attributes->flags &= ~bit;
        // The alignment and the grid flags are cleared with their bit because they travel in
        // packed words that are written whole. Other fields keep their old number, which the
        // getters ignore while the bit is clear.
        if (bit == kXoParagraphHasTextAlign) m_attributes->setTextAlign(0);
        if (bit == kXoParagraphHasHGrid) m_attributes->gridFlags &= uint8_t(~kXoParagraphGridH);
        if (bit == kXoParagraphHasVGrid) m_attributes->gridFlags &= uint8_t(~kXoParagraphGridV);
        if (bit == kXoParagraphHasDontWrap) m_attributes->gridFlags &= uint8_t(~kXoParagraphGridDontWrap);
        m_needs_layout = true;
        freeAttributesIfEmpty();
        return true;
    }
    XoParagraphAttributes* a = editAttributes();
    if (a == nullptr) return false;
    uint32_t v = *value;
    // A value of 0 clears the flag, but the bit is still set after the switch, so the paragraph is
    // explicitly without a grid and does not inherit the owner's.
    auto grid = [&](uint8_t flag) {
        a->gridFlags = uint8_t(v != 0 ? a->gridFlags | flag : a->gridFlags & ~flag);
    };
    switch (bit) {
    case kXoParagraphHasTextAlign:
        a->setTextAlign(v);
        break;
    case kXoParagraphHasLeftIndent:
        // Recovers the sign from the low 16 bits: -5 arrives as 0xFFFFFFFB, is cut to 0xFFFB and
        // reads as -5 again.
        a->leftIndent = int16_t(uint16_t(v));
        break;
    case kXoParagraphHasRightIndent:
        a->rightIndent = int16_t(uint16_t(v));
        break;
    case kXoParagraphHasSpaceAbove:
        a->spaceAbove = int16_t(uint16_t(v));
        break;
    case kXoParagraphHasSpaceBelow:
        a->spaceBelow = int16_t(uint16_t(v));
        break;
    case kXoParagraphHasBorderWidth:
        a->borderWidth = uint8_t(v);
        break;
    case kXoParagraphHasPadding:
        a->padding = uint8_t(v);
        break;
    case kXoParagraphHasBackgroundColor:
        a->backgroundColor = v;
        break;
    case kXoParagraphHasBorderColor:
        a->borderColor = v;
        break;
    case kXoParagraphHasHGrid:
        grid(kXoParagraphGridH);
        break;
    case kXoParagraphHasVGrid:
        grid(kXoParagraphGridV);
        break;
    case kXoParagraphHasDontWrap:
        grid(kXoParagraphGridDontWrap);
        break;
    default:
        return false;
    }
    // Reached only for a bit the switch knows, so a bit is not set without its value.
    a->flags |= bit;
    return true;
}

bool XoParagraph::setTabStopsValue(const uint16_t* stops, uint16_t count) {
    if (count == 0) {
        if (m_attributes == nullptr) return true;
        // Cannot fail, because CopyArray returns before allocating when the count is 0; the result
        // can be ignored.
        m_attributes->setTabs(nullptr, 0);
        m_attributes->flags &= ~kXoParagraphHasTabStops;
        m_needs_layout = true;
        freeAttributesIfEmpty();
        return true;
    }
    XoParagraphAttributes* a = editAttributes();
    // A failed copy leaves earlier stops and their bit as they were.
    if (a == nullptr || !a->setTabs(stops, count)) return false;
    a->flags |= kXoParagraphHasTabStops;
    return true;
}

bool XoParagraph::setTabAlignsValue(const int32_t* aligns, uint16_t count) {
    if (count == 0) {
        if (m_attributes == nullptr) return true;
        m_attributes->setTabAligns(nullptr, 0);
        m_attributes->flags &= ~kXoParagraphHasTabAlign;
        m_needs_layout = true;
        freeAttributesIfEmpty();
        return true;
    }
    // Same order as for the tab stops: the array first, then the bit that makes getTabAligns use
    // it.
    XoParagraphAttributes* a = editAttributes();
    if (a == nullptr || !a->setTabAligns(aligns, count)) return false;
    a->flags |= kXoParagraphHasTabAlign;
    return true;
}

// --- the paragraph-style array ----------------------------------------------------------------

namespace {

// The value under a key (matched ignoring case), lent; null when absent.
XoValueRef StyleValue(XoArrayRef style, const char* key) {
    XoValueRef value = nullptr;
    if (!XoArrayFetchValueWithNativeChars(style, false, key, uint32_t(std::strlen(key)), value))
        return nullptr;
    return value;
}

// The value as a string; null (nothing pending) when it has no string form.
XoStringRef StyleString(XoValueRef value) {
    XoStringRef text = nullptr;
    // The caller owns the returned string and must release it. The error is reset because a value
    // without a string form is merely skipped by applyStyleArray and must not surface later as a
    // script error.
    if (!XoValueConvertToString(value, text)) {
        XoErrorReset();
        return nullptr;
    }
    return text;
}

// An integer within [low, high]; false when the value is empty, not a number or outside.
bool StyleInteger(XoValueRef value, int64_t low, int64_t high, int64_t& r_value) {
    if (value == nullptr) return false;
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeNumber) {
        double real = XoNumberFetchAsReal(reinterpret_cast<XoNumberRef>(value));
        // The range is tested before the fraction is cut off, so with a range of 1 to 16 a value
        // of 2.9 gives 2, while 16.5 and 0.5 are refused. Written as a negated test so that NaN,
        // which fails every comparison, is refused too.
        if (!(real >= double(low) && real <= double(high))) return false;
        r_value = int64_t(real);
        return true;
    }
    XoStringRef text = StyleString(value);
    if (text == nullptr) return false;
    double real = 0;
    // Empty text is ruled out before the conversion is tried. A failed conversion clears its error
    // below, for the same reason as in StyleString.
    bool parsed = XoStringGetLength(text) > 0 && XoTypeConvertStringToReal(text, real, false);
    XoValueRelease(text);
    if (!parsed) XoErrorReset();
    if (!parsed || !(real >= double(low) && real <= double(high))) return false;
    r_value = int64_t(real);
    return true;
}

// The boolean true, or its text.
bool StyleIsTrue(XoValueRef value) {
    if (value == nullptr) return false;
    // The comparison is by reference with the kXoTrue constant. Any other type goes through its
    // text, and whatever does not convert counts as false.
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeBoolean) return value == kXoTrue;
    XoStringRef text = StyleString(value);
    bool flag = false;
    bool parsed = text != nullptr && XoTypeConvertStringToBool(text, flag);
    XoValueRelease(text);
    if (!parsed) XoErrorReset();
    return parsed && flag;
}

// The index of the text among the names (ignoring case), or -1.
int32_t StyleName(XoValueRef value, const char* const* names, int32_t count) {
    XoStringRef text = StyleString(value);
    if (text == nullptr) return -1;
    int32_t found = -1;
    for (int32_t i = 0; i < count && found < 0; ++i)
        if (XoStringIsEqualToCString(text, names[i], kXoStringOptionsCaseless)) found = i;
    XoValueRelease(text);
    return found;
}

// A colour text as the paragraph's pixel; false when the text names no colour.
bool StyleColour(XoValueRef value, uint32_t& r_pixel) {
    XoStringRef text = StyleString(value);
    if (text == nullptr) return false;
    XoColor colour{};
    // Works without a display too: the stand-alone parser is used while Xoscreen is null. Only a
    // result of exactly 1 counts as a colour.
    int parsed = Xoscreen != nullptr ? Xoscreen->parseColorString(text, colour, nullptr)
                                     : XoColourParseString(text, colour, nullptr);
    XoValueRelease(text);
    if (parsed != 1) return false;
    // Keeps the high byte of each 16-bit channel and sets the top byte to 0xFF, so 0x8080 becomes
    // 0x80 in the 0xFFRRGGBB form that setAttributeValue expects.
    r_pixel = 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
              uint32_t(colour.blue >> 8);
    return true;
}

} // namespace

// The order of the keys matters. The style comes before the depth, which needs a list, and the
// first indent comes after the list indent, so it wins their shared field when both keys are
// given. False means that a setter failed, not that a value was ignored; the remaining keys are
// applied even then.
bool XoParagraph::applyStyleArray(XoArrayRef style) {
    if (style == nullptr) return true;
    bool done = true;
    int64_t number = 0;
    // The setter is called before `&& done`, so an earlier failure does not short-circuit it. The
    // same order is used in the statements below.
    auto set = [&](uint32_t bit, uint32_t value) { done = setAttributeValue(bit, &value) && done; };
    if (XoValueRef value = StyleValue(style, "textAlign")) {
        // The position in this table is the stored number, \"justify\" being 3, the largest the
        // two alignment bits hold. Do not reorder the names.
        static const char* const kAligns[] = {"left", "center", "right", "justify"};
        int32_t align = StyleName(value, kAligns, 4);
        if (align >= 0) set(kXoParagraphHasTextAlign, uint32_t(align));
    }
    if (XoValueRef value = StyleValue(style, "listStyle")) {
        // Here too the position is the style number handed to setListStyle, for example 4 for
        // \"decimal\", so the order is fixed and the count passed to StyleName must match the
        // table.
        static const char* const kStyles[] = {"",
                                              "disc",
                                              "circle",
                                              "square",
                                              "decimal",
                                              "lower latin",
                                              "upper latin",
                                              "lower roman",
                                              "upper roman",
                                              "skip"};
        int32_t list_style = StyleName(value, kStyles, 10);
        if (list_style >= 0) done = setListStyle(uint32_t(list_style)) && done;
    }
    if (StyleInteger(StyleValue(style, "listDepth"), 1, 16, number)) {
        // setListDepth refuses a paragraph that is no list, so a depth on its own first makes a
        // disc list.
        if (!isListParagraph()) done = setListStyle(kXoListStyleDisc) && done;
        done = setListDepth(uint32_t(number)) && done;
    }
    if (StyleInteger(StyleValue(style, "listIndent"), -32768, 32767, number))
        done = setListIndent(int16_t(number)) && done;
    if (StyleInteger(StyleValue(style, "firstIndent"), -32768, 32767, number))
        done = setFirstIndent(int16_t(number)) && done;
    // A negative number wraps in the cast to uint32_t, and setAttributeValue restores it from the
    // low 16 bits.
    if (StyleInteger(StyleValue(style, "leftIndent"), -32768, 32767, number))
        set(kXoParagraphHasLeftIndent, uint32_t(number));
    if (StyleInteger(StyleValue(style, "rightIndent"), -32768, 32767, number))
        set(kXoParagraphHasRightIndent, uint32_t(number));
    if (StyleInteger(StyleValue(style, "spaceAbove"), 0, 65535, number))
        set(kXoParagraphHasSpaceAbove, uint32_t(number));
    if (StyleInteger(StyleValue(style, "spaceBelow"), 0, 65535, number))
        set(kXoParagraphHasSpaceBelow, uint32_t(number));
    if (XoValueRef value = StyleValue(style, "tabStops")) {
        std::vector<uint32_t> stops;
        XoStringRef text = StyleString(value);
        // One stop above 65535 rejects the whole list, because narrowing it to 16 bits would
        // silently move it.
        if (text != nullptr && XoFieldParseTabList(false, text, stops) &&
            std::all_of(stops.begin(), stops.end(), [](uint32_t stop) { return stop <= 65535; })) {
            std::vector<uint16_t> narrow(stops.begin(), stops.end());
            // The count parameter has 16 bits. Without the limit, 65536 stops would wrap to 0,
            // which setTabStopsValue takes as a request to remove them.
            done = setTabStopsValue(narrow.data(), uint16_t(std::min<size_t>(narrow.size(), 0xFFFF))) && done;
        }
        XoValueRelease(text);
    }
    if (XoValueRef value = StyleValue(style, "tabAlign")) {
        std::vector<int32_t> aligns;
        XoStringRef text = StyleString(value);
        // The alignments are limited to 65535 entries for the same reason as the stops.
        if (text != nullptr && XoFieldParseTabAlignments(text, aligns))
            done =
                setTabAlignsValue(aligns.data(), uint16_t(std::min<size_t>(aligns.size(), 0xFFFF))) && done;
        XoValueRelease(text);
    }
    uint32_t pixel = 0;
    if (XoValueRef value = StyleValue(style, "backgroundColor");
        value != nullptr && StyleColour(value, pixel))
        set(kXoParagraphHasBackgroundColor, pixel);
    if (StyleInteger(StyleValue(style, "borderWidth"), 0, 255, number))
        set(kXoParagraphHasBorderWidth, uint32_t(number));
    if (XoValueRef value = StyleValue(style, "borderColor"); value != nullptr && StyleColour(value, pixel))
        set(kXoParagraphHasBorderColor, pixel);
    // A key that is present but not true stores an explicit 0 and so overrides the owner's grid;
    // an absent key leaves the attribute as it is.
    if (XoValueRef value = StyleValue(style, "hGrid")) set(kXoParagraphHasHGrid, StyleIsTrue(value) ? 1 : 0);
    if (XoValueRef value = StyleValue(style, "vGrid")) set(kXoParagraphHasVGrid, StyleIsTrue(value) ? 1 : 0);
    if (XoValueRef value = StyleValue(style, "dontWrap"))
        set(kXoParagraphHasDontWrap, StyleIsTrue(value) ? 1 : 0);
    if (StyleInteger(StyleValue(style, "padding"), 0, 255, number))
        set(kXoParagraphHasPadding, uint32_t(number));
    // A 0 passes the range test but is raised to 1, because setListIndex(0) would remove the
    // index.
    if (StyleInteger(StyleValue(style, "listIndex"), 0, 65535, number))
        done = setListIndex(uint32_t(std::max<int64_t>(number, 1))) && done;
    if (XoValueRef value = StyleValue(style, "hidden")) done = setHidden(StyleIsTrue(value)) && done;
    // A setter that runs out of memory after editAttributes has made the record can leave one
    // without any set bit; this drops it.
    freeAttributesIfEmpty();
    return done;
}

// --- the exchange record ----------------------------------------------------------------------

void XoParagraph::exportStyle(XoParagraphStyle& r_style) const {
    // Filled locally and assigned at the end. A paragraph without a record yields a default
    // XoParagraphStyle without marks.
    XoParagraphStyle style;
    const XoParagraphAttributes* a = m_attributes;
    if (a != nullptr) {
        uint32_t f = a->flags;
        // Alignment takes bits 0-1, list style bits 2-5 and depth bits 6-9: alignment 1, style 4
        // and depth 2 give 1 + 16 + 128 = 145. importStyle and the attribute block use the same
        // layout.
        style.packed = uint16_t(a->textAlign() | a->listStyle() << 2 | a->listDepth() << 6);
        // The exchange record gets no separate mark for hidden, so the flag itself carries it. It
        // is masked out and put back only when the attribute is really set, because importStyle
        // takes the flag at its word.
        style.gridFlags = a->gridFlags & uint8_t(~kXoParagraphGridHidden);
        if ((f & kXoParagraphHasHidden) != 0) style.gridFlags |= a->gridFlags & kXoParagraphGridHidden;
        // Translates the record's 32-bit flags into the three 8-bit mark sets of the exchange
        // record. A bit missing from this list would be lost on import, even if its value were
        // copied below.
        auto mark = [&](uint32_t bit, uint8_t& set, uint8_t flag) {
            if ((f & bit) != 0) set |= flag;
        };
        mark(kXoParagraphHasTextAlign, style.has, XoParagraphStyle::kTextAlign);
        mark(kXoParagraphHasListStyle, style.has, XoParagraphStyle::kListStyle);
        mark(kXoParagraphHasFirstIndent, style.has, XoParagraphStyle::kFirstIndent);
        mark(kXoParagraphHasLeftIndent, style.has, XoParagraphStyle::kLeftIndent);
        mark(kXoParagraphHasRightIndent, style.has, XoParagraphStyle::kRightIndent);
        mark(kXoParagraphHasSpaceAbove, style.has, XoParagraphStyle::kSpaceAbove);
        mark(kXoParagraphHasSpaceBelow, style.has, XoParagraphStyle::kSpaceBelow);
        mark(kXoParagraphHasTabStops, style.has, XoParagraphStyle::kTabStops);
        mark(kXoParagraphHasTabAlign, style.hasMore, XoParagraphStyle::kTabAlign);
        mark(kXoParagraphHasBackgroundColor, style.hasMore, XoParagraphStyle::kBackgroundColor);
        mark(kXoParagraphHasBorderWidth, style.hasMore, XoParagraphStyle::kBorderWidth);
        mark(kXoParagraphHasListIndent, style.hasMore, XoParagraphStyle::kListIndent);
        mark(kXoParagraphHasHGrid, style.hasMore, XoParagraphStyle::kHGrid);
        mark(kXoParagraphHasVGrid, style.hasMore, XoParagraphStyle::kVGrid);
        mark(kXoParagraphHasBorderColor, style.hasMore, XoParagraphStyle::kBorderColor);
        mark(kXoParagraphHasDontWrap, style.hasMore, XoParagraphStyle::kDontWrap);
        mark(kXoParagraphHasPadding, style.hasMore2, XoParagraphStyle::kPadding);
        mark(kXoParagraphHasMetadata, style.hasMore2, XoParagraphStyle::kMetadata);
        mark(kXoParagraphHasListIndex, style.hasMore2, XoParagraphStyle::kListIndex);
        // The shared `indent` is split into two fields here, picked by the set bit. The list
        // indent leaves as a positive number: -24 is exported as 24.
        if ((f & kXoParagraphHasListIndent) != 0) style.listIndent = int16_t(std::abs(int32_t(a->indent)));
        if ((f & kXoParagraphHasFirstIndent) != 0) style.firstIndent = a->indent;
        style.leftIndent = a->leftIndent;
        style.rightIndent = a->rightIndent;
        style.spaceAbove = a->spaceAbove;
        style.spaceBelow = a->spaceBelow;
        style.tabCount = a->tabCount;
        // The arrays and the metadata are lent without a copy or an extra reference. The exported
        // style is valid only until this paragraph's attributes change.
        style.tabs = a->tabs;
        style.tabAlignCount = a->tabAlignCount;
        style.tabAligns = a->tabAligns;
        style.backgroundColor = a->backgroundColor;
        style.borderColor = a->borderColor;
        style.borderWidth = a->borderWidth;
        style.padding = a->padding;
        style.metadata = a->metadata;
        style.listIndex = a->listIndex;
    }
    r_style = style;
}

// Replaces the paragraph's attributes as a whole and does not merge them. The new record is built
// completely before the old one is deleted, so a failure leaves the paragraph unchanged, and a
// style exported from this same paragraph can still be read while its arrays are copied.
bool XoParagraph::importStyle(const XoParagraphStyle& style) {
    bool hidden = (style.gridFlags & kXoParagraphGridHidden) != 0;
    // Hidden has to be tested separately because it has no mark in the three sets.
    if (style.has == 0 && style.hasMore == 0 && style.hasMore2 == 0 && !hidden) {
        delete m_attributes;
        m_attributes = nullptr;
        m_needs_layout = true;
        return true;
    }
    auto* a = new (std::nothrow) XoParagraphAttributes;
    if (a == nullptr) return false;
    // Sets the record's bit and reports whether the mark was there, so each value is read only
    // when it is marked.
    auto take = [&](uint8_t set, uint8_t flag, uint32_t bit) {
        if ((set & flag) != 0) a->flags |= bit;
        return (set & flag) != 0;
    };
    if (take(style.has, XoParagraphStyle::kTextAlign, kXoParagraphHasTextAlign))
        a->setTextAlign(style.packed & 3);
    if (take(style.has, XoParagraphStyle::kListStyle, kXoParagraphHasListStyle)) {
        // Undoes the packing of exportStyle: for 145, (145 >> 2) & 15 gives style 4 and (145 >> 6)
        // & 15 gives depth 2.
        a->setListStyle((style.packed >> 2) & 15);
        a->setListDepth((style.packed >> 6) & 15);
    }
    if (take(style.hasMore, XoParagraphStyle::kListIndent, kXoParagraphHasListIndent))
        a->indent = style.listIndent;
    if (take(style.has, XoParagraphStyle::kFirstIndent, kXoParagraphHasFirstIndent)) {
        // With both indents marked, the first indent wins; the list indent bit has to go because
        // the two share `indent`.
        a->flags &= ~kXoParagraphHasListIndent;
        a->indent = style.firstIndent;
    }
    if (take(style.has, XoParagraphStyle::kLeftIndent, kXoParagraphHasLeftIndent))
        a->leftIndent = style.leftIndent;
    if (take(style.has, XoParagraphStyle::kRightIndent, kXoParagraphHasRightIndent))
        a->rightIndent = style.rightIndent;
    if (take(style.has, XoParagraphStyle::kSpaceAbove, kXoParagraphHasSpaceAbove))
        a->spaceAbove = style.spaceAbove;
    if (take(style.has, XoParagraphStyle::kSpaceBelow, kXoParagraphHasSpaceBelow))
        a->spaceBelow = style.spaceBelow;
    bool copied = true;
    if (take(style.has, XoParagraphStyle::kTabStops, kXoParagraphHasTabStops))
        copied = a->setTabs(style.tabs, style.tabCount);
    // The copy stands before `&& copied`, so it is made even after the stops failed, and that
    // earlier failure is still remembered.
    if (take(style.hasMore, XoParagraphStyle::kTabAlign, kXoParagraphHasTabAlign))
        copied = a->setTabAligns(style.tabAligns, style.tabAlignCount) && copied;
    if (take(style.hasMore, XoParagraphStyle::kBackgroundColor, kXoParagraphHasBackgroundColor))
        a->backgroundColor = style.backgroundColor;
    if (take(style.hasMore, XoParagraphStyle::kBorderWidth, kXoParagraphHasBorderWidth))
        a->borderWidth = style.borderWidth;
    if (take(style.hasMore, XoParagraphStyle::kBorderColor, kXoParagraphHasBorderColor))
        a->borderColor = style.borderColor;
    uint8_t grid = 0;
    // A grid flag without its mark is dropped, so no grid value is stored that the set bits do not
    // cover.
    if (take(style.hasMore, XoParagraphStyle::kHGrid, kXoParagraphHasHGrid))
        grid |= style.gridFlags & kXoParagraphGridH;
    if (take(style.hasMore, XoParagraphStyle::kVGrid, kXoParagraphHasVGrid))
        grid |= style.gridFlags & kXoParagraphGridV;
    if (take(style.hasMore, XoParagraphStyle::kDontWrap, kXoParagraphHasDontWrap))
        grid |= style.gridFlags & kXoParagraphGridDontWrap;
    if (hidden) {
        a->flags |= kXoParagraphHasHidden;
        grid |= kXoParagraphGridHidden;
    }
    a->gridFlags = grid;
    if (take(style.hasMore2, XoParagraphStyle::kPadding, kXoParagraphHasPadding)) a->padding = style.padding;
    // Does not use `take`, because the bit may be set only once there is a non-empty string to go
    // with it, the same rule as in setMetadata.
    if ((style.hasMore2 & XoParagraphStyle::kMetadata) != 0 && style.metadata != nullptr &&
        !XoStringIsEmpty(style.metadata)) {
        XoValueRef unique = nullptr;
        if (XoValueInter(style.metadata, unique)) {
            a->metadata = static_cast<XoStringRef>(unique);
            a->flags |= kXoParagraphHasMetadata;
        } else {
            copied = false;
        }
    }
    if (take(style.hasMore2, XoParagraphStyle::kListIndex, kXoParagraphHasListIndex))
        a->listIndex = style.listIndex;
    if (!copied) {
        // Deleting the new record also frees the arrays and the metadata it has already taken.
        delete a;
        return false;
    }
    delete m_attributes;
    m_attributes = a;
    m_needs_layout = true;
    return true;
}

// --- the attribute block ----------------------------------------------------------------------

uint32_t XoParagraph::measureAttributes(uint32_t version) const {
    // Answers the bytes that follow the length prefix. The conditions must mirror saveAttributes
    // exactly, since the prefix is written first and loadAttributes takes the end of the block
    // from it. Alignment, left indent and two tab stops measure 2 + 2 + 2 + (2 + 4) = 12.
    const XoParagraphAttributes* a = m_attributes;
    if (a == nullptr) return 2;
    uint32_t f = a->flags;
    uint32_t size = 2;
    if ((f & kPackedBits) != 0) size += 2;
    if ((f & kXoParagraphHasBorderWidth) != 0) size += 1;
    // One number for both kinds of indent, as they share a field.
    if ((f & (kXoParagraphHasFirstIndent | kXoParagraphHasListIndent)) != 0) size += 2;
    for (uint32_t bit : {kXoParagraphHasLeftIndent, kXoParagraphHasRightIndent, kXoParagraphHasSpaceAbove,
                         kXoParagraphHasSpaceBelow})
        if ((f & bit) != 0) size += 2;
    if ((f & kXoParagraphHasTabStops) != 0) size += 2 + 2 * uint32_t(a->tabCount);
    if ((f & kXoParagraphHasBackgroundColor) != 0) size += 4;
    if ((f & kXoParagraphHasBorderColor) != 0) size += 4;
    if ((f & kXoParagraphHasPadding) != 0) size += 1;
    // Any extended attribute brings in the second flags word, once for all of them.
    if ((f & kExtendedBits) != 0) size += 2;
    if ((f & kXoParagraphHasMetadata) != 0) {
        uint32_t stored = 0;
        if (XoStyledMeasureString(a->metadata, version >= 7000, stored)) size += stored;
    }
    if ((f & kXoParagraphHasListIndex) != 0) size += 2;
    // Alignments are stored in one byte each, unlike the two bytes of a tab stop: three of them
    // take 2 + 3 = 5.
    if ((f & kXoParagraphHasTabAlign) != 0) size += 2 + uint32_t(a->tabAlignCount);
    return size;
}

// Writes the length, the low flags word and then the values whose bits are set, without tags or
// padding. Position alone identifies a value, so the order here, in measureAttributes and in
// loadAttributes has to change together.
uint32_t XoParagraph::saveAttributes(XoObjectOutputStream& stream, uint32_t version) const {
    // Lets a paragraph without attributes take the same path: it writes a length of 2 and an empty
    // flags word.
    XoParagraphAttributes none;
    const XoParagraphAttributes* a = m_attributes != nullptr ? m_attributes : &none;
    uint32_t f = a->flags;
    XO_IO_TRY(XoIOWriteCompactUInt32(measureAttributes(version), stream));
    XO_IO_TRY(XoIOWriteUInt16(uint16_t(f & 0xFFFF), stream));
    if ((f & kPackedBits) != 0) {
        uint16_t packed = uint16_t(a->textAlign() | a->listStyle() << 2 | a->listDepth() << 6);
        // The grid flags go into bits 10 to 12, just above the depth. Their positions in the file
        // are spelled out here and do not depend on the values of the in-memory flags.
        if ((a->gridFlags & kXoParagraphGridV) != 0) packed |= 0x400;
        if ((a->gridFlags & kXoParagraphGridH) != 0) packed |= 0x800;
        if ((a->gridFlags & kXoParagraphGridDontWrap) != 0) packed |= 0x1000;
        XO_IO_TRY(XoIOWriteUInt16(packed, stream));
    }
    if ((f & kXoParagraphHasBorderWidth) != 0) XO_IO_TRY(XoIOWriteUInt8(a->borderWidth, stream));
    if ((f & (kXoParagraphHasFirstIndent | kXoParagraphHasListIndent)) != 0)
        XO_IO_TRY(XoIOWriteInt16(a->indent, stream));
    if ((f & kXoParagraphHasLeftIndent) != 0) XO_IO_TRY(XoIOWriteInt16(a->leftIndent, stream));
    if ((f & kXoParagraphHasRightIndent) != 0) XO_IO_TRY(XoIOWriteInt16(a->rightIndent, stream));
    if ((f & kXoParagraphHasSpaceAbove) != 0) XO_IO_TRY(XoIOWriteInt16(a->spaceAbove, stream));
    if ((f & kXoParagraphHasSpaceBelow) != 0) XO_IO_TRY(XoIOWriteInt16(a->spaceBelow, stream));
    if ((f & kXoParagraphHasTabStops) != 0) {
        XO_IO_TRY(XoIOWriteUInt16(a->tabCount, stream));
        for (uint16_t i = 0; i < a->tabCount; ++i)
            XO_IO_TRY(XoIOWriteUInt16(a->tabs[i], stream));
    }
    if ((f & kXoParagraphHasBackgroundColor) != 0) XO_IO_TRY(XoIOWriteUInt32(a->backgroundColor, stream));
    if ((f & kXoParagraphHasBorderColor) != 0) XO_IO_TRY(XoIOWriteUInt32(a->borderColor, stream));
    if ((f & kXoParagraphHasPadding) != 0) XO_IO_TRY(XoIOWriteUInt8(a->padding, stream));
    // Hidden needs no value of its own: its bit in this word is all that is stored.
    if ((f & kExtendedBits) != 0) XO_IO_TRY(XoIOWriteUInt16(uint16_t((f >> 16) & 0xF), stream));
    if ((f & kXoParagraphHasMetadata) != 0)
        XO_IO_TRY(XoStyledWriteString(a->metadata, stream, version >= 7000));
    if ((f & kXoParagraphHasListIndex) != 0) XO_IO_TRY(XoIOWriteUInt16(a->listIndex, stream));
    if ((f & kXoParagraphHasTabAlign) != 0) {
        XO_IO_TRY(XoIOWriteUInt16(a->tabAlignCount, stream));
        for (uint16_t i = 0; i < a->tabAlignCount; ++i)
            XO_IO_TRY(XoIOWriteInt8(int8_t(a->tabAligns[i]), stream));
    }
    return kXoIOStatusOk;
}

// Reads what saveAttributes writes, checking against the end of the block as it goes. The old
// attributes are dropped before the first field is read, so a refused block does not bring them
// back.
uint32_t XoParagraph::loadAttributes(XoObjectInputStream& stream, uint32_t version) {
    uint32_t length = 0;
    XO_IO_TRY(XoStyledReadStatus(XoIOReadCompactUInt32(length, stream)));
    uint64_t end = 0;
    XO_IO_TRY(XoStyledBeginBlock(stream, length, end));
    auto* a = new (std::nothrow) XoParagraphAttributes;
    if (a == nullptr) return kXoIOStatusError;
    delete m_attributes;
    // Attached before it is filled, so that the paragraph owns the record on each early return
    // below and nothing read so far leaks.
    m_attributes = a;
    m_needs_layout = true;
    // Translates the status of one read and then checks the block end, so a value that ran past it
    // ends the load before the next one is read.
    auto read = [&](uint32_t status) {
        status = XoStyledReadStatus(status);
        return status == kXoIOStatusOk ? XoStyledCheckBlock(stream, end) : status;
    };
    // A count of items read only when they lie inside the block.
    auto check_count = [&](uint32_t count, uint32_t unit) {
        // Runs before the allocation: a count of 40 two-byte items with 60 bytes left is refused.
        // The product is taken in 64 bits. The subtraction is unsigned and relies on the check in
        // `read` that follows the reading of the count.
        if (uint64_t(count) * unit > end - stream.getOffset())
            return XoStyledFail(kXoStyledErrorBlockOverrun, true);
        return uint32_t(kXoIOStatusOk);
    };
    uint16_t low = 0;
    XO_IO_TRY(read(XoIOReadUInt16(low, stream)));
    // Covers bits 0 to 15; the extended bits join them further down, so hidden, metadata, list
    // index and tab alignment cannot be tested before that.
    a->flags = low;
    if ((a->flags & kPackedBits) != 0) {
        uint16_t packed = 0;
        XO_IO_TRY(read(XoIOReadUInt16(packed, stream)));
        a->setTextAlign(packed & 3);
        // Labels exist for the styles up to "skip"; a larger one is no list this engine can draw.
        if (((packed >> 2) & 15) > kXoListStyleSkip)
            return XoStyledFail(kXoStyledErrorUnknownListStyle, true);
        a->setListStyle((packed >> 2) & 15);
        a->setListDepth((packed >> 6) & 15);
        // Assigned whole, so it must come before the hidden flag is added with |= below.
        a->gridFlags = uint8_t(((packed & 0x400) != 0 ? kXoParagraphGridV : 0) |
                               ((packed & 0x800) != 0 ? kXoParagraphGridH : 0) |
                               ((packed & 0x1000) != 0 ? kXoParagraphGridDontWrap : 0));
    }
    if ((a->flags & kXoParagraphHasBorderWidth) != 0) XO_IO_TRY(read(XoIOReadUInt8(a->borderWidth, stream)));
    if ((a->flags & (kXoParagraphHasFirstIndent | kXoParagraphHasListIndent)) != 0)
        XO_IO_TRY(read(XoIOReadInt16(a->indent, stream)));
    if ((a->flags & kXoParagraphHasLeftIndent) != 0) XO_IO_TRY(read(XoIOReadInt16(a->leftIndent, stream)));
    if ((a->flags & kXoParagraphHasRightIndent) != 0) XO_IO_TRY(read(XoIOReadInt16(a->rightIndent, stream)));
    if ((a->flags & kXoParagraphHasSpaceAbove) != 0) XO_IO_TRY(read(XoIOReadInt16(a->spaceAbove, stream)));
    if ((a->flags & kXoParagraphHasSpaceBelow) != 0) XO_IO_TRY(read(XoIOReadInt16(a->spaceBelow, stream)));
    if ((a->flags & kXoParagraphHasTabStops) != 0) {
        uint16_t count = 0;
        XO_IO_TRY(read(XoIOReadUInt16(count, stream)));
        XO_IO_TRY(check_count(count, 2));
        if (count > 0) {
            a->tabs = new (std::nothrow) uint16_t[count];
            if (a->tabs == nullptr) return kXoIOStatusError;
            // Set as soon as the array exists, so count and array agree even when a later read
            // fails.
            a->tabCount = count;
            for (uint16_t i = 0; i < count; ++i)
                XO_IO_TRY(read(XoIOReadUInt16(a->tabs[i], stream)));
        }
    }
    if ((a->flags & kXoParagraphHasBackgroundColor) != 0)
        XO_IO_TRY(read(XoIOReadUInt32(a->backgroundColor, stream)));
    if ((a->flags & kXoParagraphHasBorderColor) != 0) XO_IO_TRY(read(XoIOReadUInt32(a->borderColor, stream)));
    if ((a->flags & kXoParagraphHasPadding) != 0) XO_IO_TRY(read(XoIOReadUInt8(a->padding, stream)));
    // The extended word is recognised by the room left in the block, not by a flag, as the first
    // word has no bit for it. A block that ends here simply has no extended attributes.
    if (end - stream.getOffset() >= 2) {
        uint16_t extended = 0;
        XO_IO_TRY(read(XoIOReadUInt16(extended, stream)));
        // Moves the four stored bits back above the first word: 0x5 becomes 0x50000. Higher bits
        // of the word are ignored.
        a->flags |= uint32_t(extended & 0xF) << 16;
        if ((a->flags & kXoParagraphHasHidden) != 0) a->gridFlags |= kXoParagraphGridHidden;
        if ((a->flags & kXoParagraphHasMetadata) != 0) {
            XoStringRef metadata = nullptr;
            uint32_t status = XoStyledReadInternedString(metadata, stream, version >= 7000);
            // Stored before `read` checks the block end, so that the record already owns the
            // string if that check refuses the block.
            if (status == kXoIOStatusOk) a->metadata = metadata;
            XO_IO_TRY(read(status));
        }
        if ((a->flags & kXoParagraphHasListIndex) != 0) XO_IO_TRY(read(XoIOReadUInt16(a->listIndex, stream)));
        if ((a->flags & kXoParagraphHasTabAlign) != 0) {
            uint16_t count = 0;
            XO_IO_TRY(read(XoIOReadUInt16(count, stream)));
            XO_IO_TRY(check_count(count, 1));
            if (count > 0) {
                a->tabAligns = new (std::nothrow) int32_t[count];
                if (a->tabAligns == nullptr) return kXoIOStatusError;
                a->tabAlignCount = count;
                for (uint16_t i = 0; i < count; ++i) {
                    int8_t align = 0;
                    XO_IO_TRY(read(XoIOReadInt8(align, stream)));
                    // Widened back with its sign from the single byte in the file.
                    a->tabAligns[i] = align;
                }
            }
        }
    }
    return XoStyledEndBlock(stream, end);
}
