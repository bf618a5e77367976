// The colour and pattern slots of an object: the arrays kept in slot order, a slot holding a
// colour or a pattern but never both, patterns from text, and the effective colours, pixels and
// patterns that drawing asks for, inherited from the owners up to the root's defaults.
#include "objects/object.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "objects/object_drawing.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <algorithm>
#include <bit>

namespace {

// A slot number must stay below this, as colours use the low eight bits of m_color_flags and
// patterns the high eight.
constexpr uint32_t kSlotCount = 8;
constexpr uint32_t kBuiltInPatternOffset = 136;

// Grows or shrinks an array of the memory primitives by one element at a position.
template <typename T> bool InsertAt(T*& x_array, uint16_t count, uint32_t position, const T& item) {
    T* grown = nullptr;
    if (!XoMemoryAllocateTyped(size_t{count} + 1, grown)) return false;
    std::copy(x_array, x_array + position, grown);
    grown[position] = item;
    std::copy(x_array + position, x_array + count, grown + position + 1);
    XoMemoryDeallocate(x_array);
    x_array = grown;
    return true;
}

// Closes the gap in place and keeps the block, freeing it only with the last element. `count` is
// the number before the removal, and `position` must be below it. The removed element is not
// released, so an owned reference has to be released first.
template <typename T> void RemoveAt(T*& x_array, uint16_t count, uint32_t position) {
    std::copy(x_array + position + 1, x_array + count, x_array + position);
    if (count == 1) {
        XoMemoryDeallocate(x_array);
        x_array = nullptr;
    }
}

// Takes the high byte of each channel and sets the top byte to 0xFF, so kLightGray packs to
// 0xFFC0C0C0.
uint32_t PackPixel(const XoColor& colour) {
    return 0xFF000000u | uint32_t{static_cast<uint8_t>(colour.red >> 8)} << 16 |
           uint32_t{static_cast<uint8_t>(colour.green >> 8)} << 8 |
           uint32_t{static_cast<uint8_t>(colour.blue >> 8)};
}

constexpr XoColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF};
constexpr XoColor kBlack = {0, 0, 0};
constexpr XoColor kGray = {0x8080, 0x8080, 0x8080};
constexpr XoColor kLightGray = {0xC0C0, 0xC0C0, 0xC0C0};
constexpr XoColor kDefaultHilite = {0, 0, 0x8080};

// The slot an index uses: 8, 10 and 13 slot 0; 9, 11 and 14 slot 1; 12 slot 2.
uint32_t SlotOfIndex(uint32_t index) {
    switch (index) {
    case 8:
    case 10:
    case 13:
        return 0;
    case 9:
    case 11:
    case 14:
        return 1;
    case 12:
        return 2;
    default:
        return index;
    }
}

} // namespace

XoColor Xosystemhilitecolor = kDefaultHilite;
uint16_t Xolookandfeel = kXoLookAndFeelWindows95;

bool XoObject::getColorIndex(uint32_t slot, uint32_t& r_position) const {
    // Without the range check, slot 8 and above would test the pattern bits as if they were
    // colours.
    if (slot >= kSlotCount || (m_color_flags & (1u << slot)) == 0) return false;
    // The arrays hold only the slots in use, in slot order, so the position is the number of lower
    // slots in use. With colours in slots 1 and 4 the flags are 0x12; for slot 4 the mask 0x0F
    // leaves one bit, hence position 1.
    r_position =
        static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(m_color_flags & ((1u << slot) - 1))));
    return true;
}

bool XoObject::getPatternIndex(uint32_t slot, uint32_t& r_position) const {
    // The same counting over the high byte: slot 2 tests bit 0x400, and the shift by 8 lines the
    // patterns up with the slot numbers.
    if (slot >= kSlotCount || (m_color_flags & (0x100u << slot)) == 0) return false;
    uint32_t below = (m_color_flags >> 8) & ((1u << slot) - 1);
    r_position = static_cast<uint32_t>(std::popcount(below));
    return true;
}

bool XoObject::getOwnColor(uint32_t slot, XoColor& r_colour, XoStringRef& r_name) const {
    uint32_t position = 0;
    if (!getColorIndex(slot, position)) return false;
    r_colour = m_colors[position];
    // The name is handed out without a retain, so it is good only while the slot keeps it. Null
    // means that the colour has no name.
    r_name = m_color_names != nullptr ? m_color_names[position] : nullptr;
    return true;
}

bool XoObject::setOwnColor(uint32_t slot, const XoColor& colour, XoStringRef name) {
    if (slot >= kSlotCount) return false;
    uint32_t position = 0;
    if (!getColorIndex(slot, position)) {
        // A new slot goes after the lower slots in use, which keeps the array in the order that
        // getColorIndex counts on.
        position =
            static_cast<uint32_t>(std::popcount(static_cast<uint32_t>(m_color_flags & ((1u << slot) - 1))));
        if (m_color_names == nullptr && m_color_count > 0) {
            // Every colour has a name entry; the arrays stay the same length.
            if (!XoMemoryAllocateTyped(m_color_count, m_color_names)) return false;
            std::fill(m_color_names, m_color_names + m_color_count, nullptr);
        }
        XoColor* colours = m_colors;
        if (!InsertAt(colours, m_color_count, position, XoColor{0, 0, 0})) return false;
        m_colors = colours;
        if (!InsertAt(m_color_names, m_color_count, position, static_cast<XoStringRef>(nullptr))) {
            // The colours already have their new element but the names do not, so it is taken out
            // again. The count passed is one higher because m_color_count has not been raised yet.
            RemoveAt(m_colors, static_cast<uint16_t>(m_color_count + 1), position);
            return false;
        }
        m_color_count++;
        m_color_flags |= static_cast<uint16_t>(1u << slot);
    }
    m_colors[position] = colour;
    // The new name is retained before the old one is released, so setting the very name already
    // held cannot drop its last reference in between.
    XoStringRef held = name != nullptr ? XoValueRetainAs(name) : nullptr;
    XoValueRelease(m_color_names[position]);
    m_color_names[position] = held;
    // The pattern goes only once the colour is stored, so a failed allocation above leaves the
    // object's pattern in place.
    removeOwnPattern(slot);
    return true;
}

void XoObject::removeOwnColor(uint32_t slot) {
    uint32_t position = 0;
    if (!getColorIndex(slot, position)) return;
    if (m_color_names != nullptr) {
        // The name's reference is dropped before RemoveAt overwrites its entry. The count is
        // lowered only after both arrays have shrunk, since both calls need the old one.
        XoValueRelease(m_color_names[position]);
        RemoveAt(m_color_names, m_color_count, position);
    }
    RemoveAt(m_colors, m_color_count, position);
    m_color_count--;
    m_color_flags &= static_cast<uint16_t>(~(1u << slot));
}

bool XoObject::getOwnPattern(uint32_t slot, uint32_t& r_stored) const {
    uint32_t position = 0;
    if (!getPatternIndex(slot, position)) return false;
    r_stored = m_patterns[position].imageId;
    return true;
}

bool XoObject::setOwnPattern(uint32_t slot, uint32_t stored) {
    if (slot >= kSlotCount) return false;
    uint32_t position = 0;
    if (!getPatternIndex(slot, position)) {
        // Bits of the high byte below the slot give the insertion place, as for colours.
        position = static_cast<uint32_t>(std::popcount((m_color_flags >> 8) & ((1u << slot) - 1)));
        if (!InsertAt(m_patterns, m_pattern_count, position, XoObjectPattern{0, nullptr})) return false;
        m_pattern_count++;
        m_color_flags |= static_cast<uint16_t>(0x100u << slot);
    }
    // The pattern image is taken from the pattern cache when the object draws.
    m_patterns[position] = XoObjectPattern{stored, nullptr};
    // Done last, so the slot's colour and its name survive when the pattern cannot be inserted.
    removeOwnColor(slot);
    return true;
}

void XoObject::removeOwnPattern(uint32_t slot) {
    uint32_t position = 0;
    if (!getPatternIndex(slot, position)) return;
    RemoveAt(m_patterns, m_pattern_count, position);
    m_pattern_count--;
    m_color_flags &= static_cast<uint16_t>(~(0x100u << slot));
}

// Empty text removes the pattern. Nothing here asks for a redraw.
bool XoObject::setPatternFromText(XoExecContext& context, uint32_t slot, XoStringRef text) {
    if (XoStringIsEmpty(text)) {
        removeOwnPattern(slot);
        return true;
    }
    int32_t number = 0;
    if (!XoStringToInt32Strict(text, number)) {
        context.raiseError(kXoExecErrorPatternNumber, text);
        return false;
    }
    uint32_t id = static_cast<uint32_t>(number);
    // "5" is stored as 141, while "150" is already at or above 136 and stays 150.
    if (id < kBuiltInPatternOffset) id += kBuiltInPatternOffset;
    if (!setOwnPattern(slot, id)) {
        context.status = kXoExecStatusError;
        return false;
    }
    return true;
}

// One line per slot from slot 0, where an empty line removes that slot's pattern. The first bad
// line ends the work with an error, but the lines before it stay applied. Slots past the last line
// are not touched.
bool XoObject::setPatternsFromLines(XoExecContext& context, XoStringRef text) {
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    for (uint32_t slot = 0; slot < kSlotCount && start <= length; slot++) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != '\n')
            end++;
        XoAutoRef<XoString> line;
        if (!XoStringCopySubstring(text, XoRange{start, end - start}, line.out()) ||
            !setPatternFromText(context, slot, line.get())) {
            context.status = kXoExecStatusError;
            return false;
        }
        if (end == length) break;
        start = end + 1;
    }
    return true;
}

uint32_t XoObject::getEffectivePixel(uint32_t slot) const {
    // A colour on the object or its nearest owner below the root wins. An object with a pattern in
    // the slot is passed over, and the search goes on to its owner.
    for (const XoObject* object = this; object != nullptr && !object->isRoot();
         object = object->getParent()) {
        XoColor colour;
        XoStringRef name = nullptr;
        if (object->getOwnColor(slot, colour, name)) return PackPixel(colour);
    }
    switch (slot) {
    case 1:
        return PackPixel(kLightGray);
    case 2:
        return PackPixel(kDefaultHilite);
    case 7:
        return PackPixel(Xosystemhilitecolor);
    default:
        return 0;
    }
}

// True means that r_colour is the answer. False means a pattern, with its number in r_pattern and
// its origin set, or no answer for an index above 14 that reaches the top. The object's own colour
// or pattern comes first, then the disabled gray, then the look, then the owners and the defaults.
bool XoObject::getColorOrPattern(uint32_t index, bool reversed, bool allow_theme, XoColor& r_colour,
                                 uint32_t& r_pattern, int16_t& r_origin_x, int16_t& r_origin_y,
                                 XoObject* theme_object, bool highlighted) {
    uint32_t slot = SlotOfIndex(index);
    XoStringRef name = nullptr;
    if (index <= 14 && getOwnColor(slot, r_colour, name)) return true;
    uint32_t stored = 0;
    if (index <= 14 && getOwnPattern(slot, stored)) {
        r_pattern = stored;
        bool stack = getTypeCode() == kXoObjectTypeStack;
        // The origin belongs to the object that has the pattern, so a control that inherits one
        // gets its owner's corner. A stack uses 0, 0 instead of its rectangle's position.
        r_origin_x = stack ? 0 : m_rect.x;
        r_origin_y = stack ? 0 : m_rect.y;
        return false;
    }
    // Comes after the own colour, which therefore still shows on a disabled object, and before the
    // owners, whose colour does not. It covers indexes 0, 8, 10 and 13.
    if (slot == 0 && index <= 14 && hasFlag(kXoObjectFlagDisabled)) {
        r_colour = kGray;
        return true;
    }
    // Entered only for an opaque, enabled object under a look other than Motif and when the caller
    // allows it; XoObjectEffectiveColour does not.
    if (Xolookandfeel != kXoLookAndFeelMotif && allow_theme && hasFlag(kXoObjectFlagOpaque) &&
        !hasFlag(kXoObjectFlagDisabled)) {
        if (index == 1) {
            // No native theme answers colour code 0xF0 on this platform.
            r_colour = kWhite;
            return true;
        }
        XoObject* owner = getParent();
        if (owner != nullptr && !owner->isRoot())
            owner->getColorOrPattern(index, reversed, allow_theme, r_colour, r_pattern, r_origin_x,
                                     r_origin_y, theme_object, highlighted);
        else
            XoObjectDefaultColour(index, reversed, theme_object, r_colour);
        return true;
    }
    XoObject* owner = getParent();
    if (owner != nullptr && !owner->isRoot())
        return owner->getColorOrPattern(index, reversed, allow_theme, r_colour, r_pattern, r_origin_x,
                                        r_origin_y, theme_object, highlighted);
    if (index > 14) return false;
    // At the root: no native theme describes the colour codes here, so the fixed defaults.
    XoObjectDefaultColour(index, reversed, theme_object, r_colour);
    return true;
}

// Looks at no stored colours. `reversed` swaps black and white for the slots 0, 4 and 5 and
// changes nothing else. Slots 3 and 6, and indexes above 14, give black.
void XoObjectDefaultColour(uint32_t index, bool reversed, const XoObject* object, XoColor& r_colour) {
    switch (SlotOfIndex(index)) {
    case 0:
        r_colour = reversed ? kWhite : kBlack;
        break;
    case 1:
        r_colour = kLightGray;
        break;
    case 2:
        // Only a button follows the changeable system hilite colour; other objects, or a null one,
        // get the fixed default.
        r_colour = object != nullptr && object->getTypeCode() == kXoObjectTypeButton ? Xosystemhilitecolor
                                                                                     : kDefaultHilite;
        break;
    case 4:
        r_colour = reversed ? kBlack : kWhite;
        break;
    case 5:
        r_colour = reversed ? kWhite : kBlack;
        break;
    case 7:
        // The display's colour scheme names no focus colour without a window system.
        r_colour = Xosystemhilitecolor;
        break;
    default:
        r_colour = kBlack;
        break;
    }
}

XoColor XoObjectEffectiveColour(XoObject* object, uint32_t index) {
    XoColor colour{};
    uint32_t pattern = 0;
    int16_t origin_x = 0, origin_y = 0;
    // A pattern cannot be given as a colour, so a false result falls back to the fixed default of
    // the index. The object itself is passed as the theme object, so a button keeps its own hilite
    // default even when the search ends at an owner.
    if (!object->getColorOrPattern(index, false, false, colour, pattern, origin_x, origin_y, object, false))
        XoObjectDefaultColour(index, false, object, colour);
    return colour;
}
