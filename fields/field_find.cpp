// The find command inside a field: each paragraph of the card's text searched for the word,
// the match accepted by the find mode (a word start, a whole word, any characters), the found
// box recorded for the first word of a search, and the box scrolled into view when the field
// shows it.
#include "fields/field_find.h"

#include "fields/field.h"
#include "fields/field_ranges.h"
#include "foundation/text/string_search.h"
#include "foundation/text/unicode.h"
#include "stacks/card_find.h"
#include "stacks/card_layers.h"

#include <algorithm>

XoStringOptions XoFieldFindOptions = kXoStringOptionsCaseless;

namespace {

bool IsBreak(XoCodepoint c) {
    return XoUnicodeIsWhitespace(c) || XoUnicodeIsPunctuation(c);
}

XoCodepoint CodepointAt(XoStringRef text, uint32_t index) {
    XoUnichar unit = XoStringGetCharAtIndex(text, index);
    if (unit >= 0xD800 && unit < 0xDC00 && index + 1 < XoStringGetLength(text)) {
        XoUnichar low = XoStringGetCharAtIndex(text, index + 1);
        if (low >= 0xDC00 && low < 0xE000)
            return 0x10000 + ((XoCodepoint(unit) - 0xD800) << 10) + (low - 0xDC00);
    }
    return unit;
}

XoCodepoint CodepointBefore(XoStringRef text, uint32_t index) {
    XoUnichar unit = XoStringGetCharAtIndex(text, index - 1);
    if (unit >= 0xDC00 && unit < 0xE000 && index >= 2) {
        XoUnichar high = XoStringGetCharAtIndex(text, index - 2);
        if (high >= 0xD800 && high < 0xDC00)
            return 0x10000 + ((XoCodepoint(high) - 0xD800) << 10) + (unit - 0xDC00);
    }
    return unit;
}

// The units of the code point at the index (a surrogate pair counts as one).
uint32_t CodepointUnits(XoStringRef text, uint32_t index) {
    return CodepointAt(text, index) > 0xFFFF ? 2 : 1;
}

// The first accepted match in a paragraph's text at or after `from`.
bool FindInText(XoStringRef text, uint32_t from, uint32_t mode, XoStringRef word, uint32_t& r_at,
                uint32_t& r_length) {
    uint32_t length = XoStringGetLength(text);
    while (from < length) {
        XoRange found{0, 0};
        if (!XoStringFind(text, XoRange{from, length - from}, word, XoFieldFindOptions, found)) return false;
        uint32_t box = 0;
        if (XoFieldFindAccepts(text, mode, found.offset, found.length, box)) {
            r_at = found.offset;
            r_length = box;
            return true;
        }
        from = found.offset + CodepointUnits(text, found.offset);
    }
    return false;
}

// The field's side of the card walk.
bool FindInField(XoObject* object, uint32_t mode, XoStringRef word, uint32_t card_id, bool resume) {
    XoField* field = XoField::From(object);
    return field != nullptr && XoFieldFindWord(field, mode, word, card_id, resume);
}

void ClearFoundOfField(XoObject* object) {
    if (XoField* field = XoField::From(object); field != nullptr) XoFieldClearFound(field);
}

// The card walk finds in fields from the start of the engine on.
[[maybe_unused]] const bool kRegistered = (XoFieldFind = {FindInField, ClearFoundOfField}, true);

} // namespace

bool XoFieldFindAccepts(XoStringRef text, uint32_t mode, uint32_t at, uint32_t length,
                        uint32_t& r_found_length) {
    uint32_t text_length = XoStringGetLength(text);
    uint32_t end = std::min(at + length, text_length);
    switch (mode) {
    case kXoFindModeNormal: {
        // At a word's start; the box takes the rest of the word.
        if (at > 0 && !IsBreak(CodepointBefore(text, at))) return false;
        uint32_t stop = end;
        while (stop < text_length && !IsBreak(CodepointAt(text, stop)))
            stop += CodepointUnits(text, stop);
        r_found_length = std::min(stop, text_length) - at;
        return true;
    }
    case kXoFindModeWhole:
    case kXoFindModeWords:
        if (at > 0 && !XoUnicodeIsWhitespace(CodepointBefore(text, at))) return false;
        if (end < text_length && !IsBreak(CodepointAt(text, end))) return false;
        r_found_length = length;
        return true;
    case kXoFindModeChars:
    case kXoFindModeString:
        r_found_length = length;
        return true;
    default:
        // Any other mode takes the first match and boxes nothing.
        r_found_length = 0;
        return true;
    }
}

bool XoFieldFindWord(XoField* field, uint32_t mode, XoStringRef word, uint32_t card_id, bool resume) {
    if (field->hasFlag(kXoFieldFlagDontSearch) || word == nullptr || XoStringGetLength(word) == 0)
        return false;
    if (field->findCardData(card_id, false) == nullptr) return false;
    uint32_t id = field->cardIdFor(card_id);
    XoParagraph* ring = field->paragraphsForCard(card_id);
    if (ring == nullptr) return false;
    // The first word of a search resumes after the box or starts afresh; a later word of the
    // same search finds while the first word's box stays.
    bool first_word = resume || !Xofoundfield.isValid();
    int64_t from = 0;
    if (first_word && resume && Xofoundfield.refersTo(field) && Xofoundbox.card == id)
        from = int64_t(Xofoundbox.start) + std::max(Xofoundbox.length, 1);
    int64_t paragraph_start = 0;
    XoParagraph* paragraph = ring;
    do {
        int64_t length = paragraph->getLength();
        if (from <= paragraph_start + length) {
            uint32_t at = 0, found = 0;
            uint32_t offset = uint32_t(std::max<int64_t>(0, from - paragraph_start));
            if (FindInText(paragraph->getTextRef(), offset, mode, word, at, found)) {
                if (first_word) {
                    if (XoField* other = XoField::From(Xofoundfield.get());
                        other != nullptr && other != field)
                        XoFieldClearFound(other);
                    Xofoundbox = XoFieldFoundBox{id, int32_t(paragraph_start + at), int32_t(found)};
                    Xofoundfield.assign(field);
                    if (ring == field->getParagraphs())
                        field->setFound(Xofoundbox.start, Xofoundbox.start + Xofoundbox.length);
                }
                return true;
            }
        }
        paragraph_start += length + 1;
        paragraph = paragraph->next();
    } while (paragraph != ring);
    // A search that went on after this field's box and found nothing more leaves no box.
    if (first_word && resume) XoFieldClearFound(field);
    return false;
}
