// List numbering and the labels of list items.
#include "fields/paragraph.h"

#include "foundation/text/string.h"

#include <algorithm>
#include <string>

// Finds the number of a list item by walking back through the ring of paragraphs and turns it into
// label text such as "iv.". An item's own nonzero index wins; otherwise the walk counts earlier
// items of the same style and depth and passes over deeper ones and skip items. A paragraph with
// no list style, a shallower item, another style at that depth, stop or the item itself ends the
// walk. An earlier item with index 5 and one counted item after it give 7.
uint32_t XoParagraph::getListNumber(const XoParagraph* stop) const {
    if (uint32_t own = getListIndex(); own != 0) return own;
    uint32_t style = getListStyle();
    uint32_t depth = getListDepth();
    uint32_t number = 1;
    for (const XoParagraph* p = previous(); p != this && p != stop; p = p->previous()) {
        uint32_t other_style = p->getListStyle();
        if (other_style == 0) break;
        uint32_t other_depth = p->getListDepth();
        if ((other_style == kXoListStyleSkip && other_depth == depth) || other_depth > depth) continue;
        if (other_depth < depth || other_style != style) break;
        if (uint32_t index = p->getListIndex(); index != 0) return number + index;
        ++number;
    }
    return number;
}

bool XoParagraph::getListLabel(const XoParagraph* stop, XoStringRef& r_label) const {
    return formatListLabel(getListStyle(), getListNumber(stop), r_label);
}

XoUnichar listBulletChar(uint32_t style, bool unicode) {
    if (!unicode) return 0x95;
    if (style == kXoListStyleDisc) return 0x2022;
    if (style == kXoListStyleCircle) return 0x25E6;
    return 0x25AA;
}

bool formatListLabel(uint32_t style, uint32_t number, XoStringRef& r_label) {
    std::string label;
    switch (style) {
    case kXoListStyleDecimal:
        label = std::to_string(number);
        break;
    case kXoListStyleLowerLatin:
    case kXoListStyleUpperLatin: {
        char first = style == kXoListStyleLowerLatin ? 'a' : 'A';
        // Letters count from 1 and have no zero digit, hence n - 1 in both places: 26 gives z, 27
        // gives aa and 28 gives ab. Zero yields no letters.
        for (uint32_t n = number; n > 0; n = (n - 1) / 26)
            label.insert(label.begin(), char(first + (n - 1) % 26));
        break;
    }
    case kXoListStyleLowerRoman:
    case kXoListStyleUpperRoman: {
        static constexpr struct {
            uint32_t value;
            const char* numeral;
        } kNumerals[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"}, {50, "L"},
                         {40, "XL"},  {10, "X"},   {9, "IX"},  {5, "V"},    {4, "IV"},  {1, "I"}};
        // The cap bounds the row of M's, so 5000 is written MMMM just like 4000.
        uint32_t n = std::min<uint32_t>(number, 4000);
        for (const auto& numeral : kNumerals)
            for (; n >= numeral.value; n -= numeral.value)
                label += numeral.numeral;
        if (style == kXoListStyleLowerRoman)
            std::transform(label.begin(), label.end(), label.begin(),
                           [](char c) { return char(c - 'A' + 'a'); });
        break;
    }
    default:
        // Styles without a number form leave here, before the period is added.
        return XoStringCopy(kXoEmptyString, r_label);
    }
    label += '.';
    return XoStringCreateWithNativeChars(label.data(), uint32_t(label.size()), r_label);
}
