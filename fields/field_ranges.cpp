// Ranges of a field's text (see field_ranges.h): finding the paragraph of an index, walking the
// paragraphs of a range, the plain text of a range, code units and graphemes, replacing a range
// of a card's text with the styles around it kept, chunk marks resolved against the field, the
// selection as indices, and the chunk descriptions ("char 3 to 7 of field 1").
#include "fields/field_ranges.h"

#include "fields/field.h"
#include "objects/undo_list.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "stacks/card_find.h"
#include "stacks/card_layers.h"
#include "stacks/stack.h"

#include <algorithm>

namespace {

// Each paragraph counts as its code units plus one for the separator after it, and the last one is
// counted the same way. Paragraphs "abc" and "de" span 4 and 3, so the field's text length is 7
// although its plain text has 6 units.
int32_t ParagraphSpan(const XoParagraph* paragraph) {
    return int32_t(paragraph->getLength()) + 1;
}

// The number of graphemes before a code-unit index of a paragraph.
int32_t GraphemesBefore(const XoParagraph* paragraph, int32_t index) {
    // An index inside a grapheme counts that grapheme whole: with a first grapheme of two units,
    // index 1 gives 1, and so does index 2.
    int32_t count = 0;
    for (int32_t at = 0; at < index; ++count) {
        int32_t next = paragraph->nextChar(at);
        // A step that doesn't advance would loop for ever, so it ends the count.
        if (next <= at) break;
        at = next;
    }
    return count;
}

// The code-unit index after `count` graphemes of a paragraph (its length when it has fewer).
int32_t UnitsOfGraphemes(const XoParagraph* paragraph, int32_t count) {
    // Inverse of GraphemesBefore for an index on a grapheme boundary; an index inside a grapheme
    // comes back as the end of it.
    int32_t length = int32_t(paragraph->getLength());
    int32_t at = 0;
    for (; count > 0 && at < length; --count) {
        int32_t next = paragraph->nextChar(at);
        if (next <= at) break;
        at = next;
    }
    return at;
}

int32_t GraphemeLength(const XoParagraph* paragraph) {
    return GraphemesBefore(paragraph, int32_t(paragraph->getLength()));
}

// The "field N" part of a description: "card field" under HyperCard addressing when the field
// lies on a card.
bool FieldWords(XoField* field, const char*& r_words, uint32_t& r_number) {
    // A field without a card has no number to give, so the callers fail as a whole and leave their
    // text unset.
    XoObject* card = field->getCard(0);
    if (card == nullptr) return false;
    XoObjectHandle stack_handle;
    field->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    // The field's direct parent has to be the card itself; a field inside another object is plain
    // "field" even under that addressing.
    bool on_card = field->getParent() == card && stack != nullptr && stack->getHcAddressing();
    r_words = on_card ? "card field" : "field";
    r_number = XoCardGetNumberOf(card, field);
    return true;
}

} // namespace

int32_t XoFieldTextLength(const XoParagraph* ring) {
    // A null ring is the one case that gives 0. A ring with a single empty paragraph gives 1,
    // which replaceText relies on when it clamps to the length minus one.
    if (ring == nullptr) return 0;
    int64_t length = 0;
    const XoParagraph* paragraph = ring;
    do {
        length += ParagraphSpan(paragraph);
        paragraph = paragraph->next();
    } while (paragraph != ring);
    return int32_t(std::min<int64_t>(length, INT32_MAX));
}

// Both indices are rewritten in place, relative to the paragraph that holds x_start. x_end may
// still lie past that paragraph's length, which is how callers tell that the range goes on. With
// "abc" and "de", 1 to 5 stays 1 to 5 in paragraph 1, while 4 to 6 becomes 0 to 2 in paragraph 2.
// A null ring leaves all the outputs untouched.
XoParagraph* XoFieldParagraphAtIndex(XoParagraph* ring, int32_t& x_start, int32_t& x_end,
                                     uint32_t* r_number) {
    if (ring == nullptr) return nullptr;
    XoParagraph* paragraph = ring;
    uint32_t number = 1;
    x_start = std::max(x_start, 0);
    x_end = std::max(x_end, x_start);
    // An index equal to the length stays here, at the end of this paragraph in front of its
    // separator; the next paragraph starts one unit later.
    while (x_start > int32_t(paragraph->getLength())) {
        if (paragraph->next() == ring) {
            // Past the last paragraph: its end.
            x_start = x_end = int32_t(paragraph->getLength());
            break;
        }
        x_start -= ParagraphSpan(paragraph);
        x_end -= ParagraphSpan(paragraph);
        paragraph = paragraph->next();
        ++number;
    }
    if (r_number != nullptr) *r_number = number;
    return paragraph;
}

// A paragraph that isn't in the ring, or a null one, gives the whole text length, since the walk
// stops once it is back at the start.
int32_t XoFieldIndexOfParagraph(const XoParagraph* ring, const XoParagraph* paragraph) {
    int64_t index = 0;
    for (const XoParagraph* walk = ring; walk != nullptr && walk != paragraph;) {
        index += ParagraphSpan(walk);
        walk = walk->next();
        if (walk == ring) break;
    }
    return int32_t(std::min<int64_t>(index, INT32_MAX));
}

bool XoFieldVisitRange(XoParagraph* ring, int32_t start, int32_t end,
                       const std::function<bool(XoParagraph& paragraph, int32_t from, int32_t to)>& visit) {
    // `to` stays relative to the paragraph being visited and is clamped only for the call. With
    // "abc" and "de", 1 to 5 visits (1, 3) and then (0, 1). An empty range still gets one visit,
    // and a range that ends just after a separator visits the next paragraph with (0, 0), so
    // visitors must accept from == to.
    int32_t from = start, to = end;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, from, to);
    if (paragraph == nullptr) return true;
    while (true) {
        int32_t length = int32_t(paragraph->getLength());
        if (!visit(*paragraph, from, std::min(to, length))) return false;
        // The length was read before the visit but the next link is read after it, so a visitor
        // must leave its paragraph in the ring.
        if (to <= length || paragraph->next() == ring) return true;
        to -= length + 1;
        from = 0;
        paragraph = paragraph->next();
    }
}

// The caller owns r_text, which is set only on success. A null ring gives an empty string.
bool XoFieldTextOfRange(XoParagraph* ring, int32_t start, int32_t end, XoStringRef& r_text) {
    XoStringRef text = nullptr;
    if (!XoStringCreateMutable(0, text)) return false;
    XoParagraph* last = ring != nullptr ? ring->previous() : nullptr;
    bool ok = XoFieldVisitRange(ring, start, end, [&](XoParagraph& paragraph, int32_t from, int32_t to) {
        if (to > from && !XoStringAppendSubstring(text, paragraph.getTextRef(),
                                                  XoRangeMake(uint32_t(from), uint32_t(to - from))))
            return false;
        // The separator is inside the range when it goes on past the paragraph.
        int32_t paragraph_start = XoFieldIndexOfParagraph(ring, &paragraph);
        // The visitor sees a clamped end, so the test goes back to indices of the whole field.
        // With "abc" and "de", 0 to 3 gives "abc" and 0 to 4 adds the line break. The last
        // paragraph adds none, although its span counts one.
        bool separator =
            &paragraph != last && int64_t(paragraph_start) + paragraph.getLength() < int64_t(end);
        return !separator || XoStringAppendChar(text, '\n');
    });
    if (!ok) {
        XoValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

// Separators count one in both units, so only the graphemes inside the paragraphs make a
// difference. If the first paragraph is a two-unit grapheme and "a", index 4 passes it as 3
// characters and becomes 0 in the next one: the result is 3.
int32_t XoFieldUnitsToChars(const XoParagraph* ring, int32_t index) {
    if (ring == nullptr || index <= 0) return 0;
    int64_t chars = 0;
    const XoParagraph* paragraph = ring;
    while (true) {
        int32_t length = int32_t(paragraph->getLength());
        if (index <= length)
            return int32_t(std::min<int64_t>(chars + GraphemesBefore(paragraph, index), INT32_MAX));
        // Past this paragraph: its characters and its separator; past the last one, the end.
        chars += GraphemeLength(paragraph) + 1;
        if (paragraph->next() == ring) return int32_t(std::min<int64_t>(chars, INT32_MAX));
        index -= length + 1;
        paragraph = paragraph->next();
    }
}

// The same walk as XoFieldUnitsToChars with the roles swapped: the index is consumed in graphemes
// while the result adds up in code units. An index past the end gives the whole text length.
int32_t XoFieldCharsToUnits(const XoParagraph* ring, int32_t index) {
    if (ring == nullptr || index <= 0) return 0;
    int64_t units = 0;
    const XoParagraph* paragraph = ring;
    while (true) {
        int32_t chars = GraphemeLength(paragraph);
        if (index <= chars)
            return int32_t(std::min<int64_t>(units + UnitsOfGraphemes(paragraph, index), INT32_MAX));
        units += ParagraphSpan(paragraph);
        if (paragraph->next() == ring) return int32_t(std::min<int64_t>(units, INT32_MAX));
        index -= chars + 1;
        paragraph = paragraph->next();
    }
}

// --- replacing a range -------------------------------------------------------------------------

bool XoField::replaceText(uint32_t card_id, int32_t start, int32_t end, XoStringRef text, bool keep_undo,
                          bool replaced_style) {
    // The state changes before anything can fail, so it is cleared even when the call returns
    // false.
    setState(false, kXoFieldStateEdited);
    if (!keep_undo && Xoundolist != nullptr && Xoundolist->getFirstObject() == this) Xoundolist->clear();
    XoParagraph* ring = paragraphsForCard(card_id);
    if (ring == nullptr) return false;
    // The ring may belong to a card that isn't showing. Selection, found box, caret and layout go
    // with the paragraphs on display, so they are touched only when this is that ring.
    bool shown = ring == m_paragraphs;
    if (shown) {
        // Paragraphs may be deleted below, so pointers and ranges that refer to them are dropped
        // first.
        m_gesture_first = m_gesture_last = nullptr;
        XoFieldClearFound(this);
        for (XoParagraph* p = m_paragraphs;; p = p->next()) {
            p->setSelectionRange(kXoParagraphNoIndex, kXoParagraphNoIndex, false, false);
            if (p->next() == m_paragraphs) break;
        }
    }
    int32_t text_length = XoFieldTextLength(ring);
    // The length counts a separator after the last paragraph, so the end of the text is the length
    // minus one. With "abc" and "de" that is 6, which is index 2 of "de". `end` may be one higher,
    // to take in that last separator.
    if (start == kXoFieldIndexEnd) start = end = text_length - 1;
    start = std::clamp(start, 0, text_length - 1);
    end = std::clamp(end, start, text_length);
    int32_t from = start, to = end;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, from, to);
    if (from < to) {
        int32_t length = int32_t(paragraph->getLength());
        // Replacing text takes the style of what it replaces; a plain deletion leaves no empty run.
        bool inserting = replaced_style && text != nullptr && XoStringGetLength(text) > 0;
        // Only the part inside the first paragraph goes here. This paragraph itself is never
        // removed, so it can take the new text and the ring's first paragraph stays valid.
        if (!paragraph->deleteRange(from, std::min(to, length),
                                    inserting ? kXoParagraphDeleteKeepStyle : kXoParagraphDeleteCut))
            return false;
        // With "abc", "de" and "fgh", 1 to 8 first leaves "a" with 4 units remaining. "de" spans 3
        // and is deleted, the last unit takes the "f", and the join gives "agh".
        if (to > length) {
            // The range goes on past the paragraph: the paragraphs wholly inside it go, the head
            // of the next one too, and what is left of it joins this one.
            int32_t remaining = to - length - 1;
            // Stopping at the ring's start keeps the walk from wrapping round into paragraphs
            // before the range.
            while (paragraph->next() != ring && remaining >= ParagraphSpan(paragraph->next())) {
                XoParagraph* inside = paragraph->next();
                remaining -= ParagraphSpan(inside);
                inside->unlink();
                delete inside;
            }
            // When the range ran through the last paragraph, nothing is left to join.
            if (paragraph->next() != ring) {
                XoParagraph* tail = paragraph->next();
                if (remaining > 0 && !tail->deleteRange(0, std::min(remaining, int32_t(tail->getLength())),
                                                        kXoParagraphDeleteCut))
                    return false;
                if (!paragraph->join(true)) return false;
            }
        }
    }
    paragraph->setOwner(this);
    paragraph->setFocusedIndex(from);
    // `last` starts as this paragraph, so after a plain deletion the caret stays where the text
    // was removed.
    XoParagraph* last = paragraph;
    if (text != nullptr && XoStringGetLength(text) > 0) paragraph->insertTextWithBreaks(text, last);
    if (shown) {
        int32_t caret = last->getFocusedIndex();
        // Focus and anchor fall together on the caret, so the selection is empty and neither
        // points at a deleted paragraph.
        m_focus_paragraph = m_anchor_paragraph = last;
        m_anchor_index = caret;
        last->setFocusedIndex(caret);
        relayout(false);
        setScrollbars(false);
        redrawAll();
    }
    // Listeners are told for a ring that isn't showing too, but not when an earlier step failed.
    signalObjectListeners(kXoPropertyIdText);
    return true;
}

// --- the found box -----------------------------------------------------------------------------

XoFieldFoundBox Xofoundbox;

void XoFieldClearFound(XoField* field) {
    // The found box is shared by all fields, so a change in one field must not clear what was
    // found in another.
    if (field == nullptr || !Xofoundfield.refersTo(field)) return;
    Xofoundbox = XoFieldFoundBox{};
    Xofoundfield.clear();
    if (field->hasFound()) field->clearFound();
}

// --- the selection as indices -----------------------------------------------------------------

bool XoField::getSelectedRange(int32_t& r_start, int32_t& r_end, bool in_chars) const {
    if (isListField()) {
        if (!getHilitedRun(r_start, r_end)) return false;
    } else {
        if (m_paragraphs == nullptr || m_focus_paragraph == nullptr || m_anchor_paragraph == nullptr)
            return false;
        XoParagraph *first = nullptr, *last = nullptr;
        int32_t first_index = 0, last_index = 0;
        getSelectionEnds(first, first_index, last, last_index);
        // The ends come as a paragraph and an index inside it, and the paragraph's own start turns
        // them into field indices: index 1 of "de" after "abc" is 4 + 1 = 5.
        r_start = XoFieldIndexOfParagraph(m_paragraphs, first) + first_index;
        r_end = XoFieldIndexOfParagraph(m_paragraphs, last) + last_index;
    }
    if (in_chars) {
        r_start = XoFieldUnitsToChars(m_paragraphs, r_start);
        r_end = XoFieldUnitsToChars(m_paragraphs, r_end);
    }
    return true;
}

bool XoField::getSelectedText(XoStringRef& r_text) {
    if (isListField()) return getHilitedText(r_text);
    int32_t start = 0, end = 0;
    // No selection and a bare caret both succeed with an empty string.
    if (!getSelectedRange(start, end, false) || start == end) return XoStringCreateMutable(0, r_text);
    return XoFieldTextOfRange(m_paragraphs, start, end, r_text);
}

bool XoField::setSelection(int32_t start, int32_t end, bool take_focus, bool notify) {
    if (m_paragraphs == nullptr || !hasFlag(kXoObjectFlagTraversalOn)) return false;
    // The old focus field loses its selection before the keyboard focus moves.
    if (take_focus && !hasState(kXoObjectStateFocused)) {
        if (XoField* other = From(Xofocusfield.get()); other != nullptr && other != this)
            other->clearSelection();
        // The stack gives the field the keyboard focus.
        XoObjectHandle alive(this), stack_handle;
        getStack(stack_handle);
        if (XoStack* stack = XoStack::From(stack_handle.get())) stack->setKeyFocus(this);
        // Moving the focus can run other code that destroys this field, so the handle is tested
        // before any member is read.
        if (!alive.isValid() || m_paragraphs == nullptr) return false;
    }
    Xofocusfield.assign(this);
    int32_t length = XoFieldTextLength(m_paragraphs);
    start = std::clamp(start, 0, length);
    end = std::clamp(end, start, length);
    // Each end is looked up on its own, because one call gives both indices relative to the first
    // paragraph. The second argument is a throwaway copy.
    int32_t from = start, ignored = start;
    XoParagraph* first = XoFieldParagraphAtIndex(m_paragraphs, from, ignored);
    int32_t to = end, ignored_end = end;
    XoParagraph* last = XoFieldParagraphAtIndex(m_paragraphs, to, ignored_end);
    if (isListField()) {
        // A list hilites every line the range touches, whole; the last one holds the focus.
        if (end > start) {
            int32_t before_end = end - 1, ignored_last = end - 1;
            last = XoFieldParagraphAtIndex(m_paragraphs, before_end, ignored_last);
        } else {
            last = first;
        }
        // The old hilites go first, so the new lines replace them instead of adding to them.
        unhiliteAllLines();
        hiliteLineRange(first, last);
        m_anchor_paragraph = first;
        m_anchor_index = 0;
        m_focus_paragraph = last;
        last->setFocusedIndex(0);
        m_list_changed = false;
        redrawAll();
    } else {
        m_anchor_paragraph = first;
        m_anchor_index = from;
        m_focus_paragraph = last;
        last->setFocusedIndex(to);
        applySelection();
    }
    if (notify) {
        scrollToCaret();
        redrawAll();
    }
    return true;
}

// --- chunk marks ------------------------------------------------------------------------------

bool XoFieldChunkMarkResolve(XoExecContext& context, XoField* field, uint32_t part,
                             const XoTextChunkMark& mark, int32_t& r_start, int32_t& r_finish) {
    // A mark may run backwards; the result is always in ascending order. Its indices refer to the
    // padded text, so they fit the field only once the padding is in.
    r_start = int32_t(std::min(mark.start, mark.finish));
    r_finish = int32_t(std::max(mark.start, mark.finish));
    if (mark.padding == 0 || mark.text == nullptr) return true;
    // The padding went in as one run of delimiters: where the padded text first differs from the
    // field's, and as long as the difference of their lengths.
    XoAutoRef<XoString> current;
    if (!field->getText(part, current.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    uint32_t old_length = XoStringGetLength(current.get());
    uint32_t new_length = XoStringGetLength(mark.text);
    // A field already as long as the padded text gets nothing more, so resolving the same mark
    // again doesn't pad twice.
    if (new_length <= old_length) return true;
    uint32_t added = new_length - old_length;
    uint32_t at = 0;
    // The search doesn't go past the mark's start. With "a,b" in the field and "a,b,," in the
    // mark, the texts agree up to 3, two units are added, and ",," goes in at 3.
    uint32_t limit = std::min(old_length, uint32_t(r_start));
    while (at < limit && XoStringGetCharAtIndex(current.get(), at) == XoStringGetCharAtIndex(mark.text, at))
        ++at;
    XoAutoRef<XoString> padding;
    // Start and end are equal, so this only inserts, and the undo list is kept.
    if (!XoStringCopySubstring(mark.text, XoRangeMake(at, added), padding.out()) ||
        !field->replaceText(part, int32_t(at), int32_t(at), padding.get(), true)) {
        context.status = kXoExecStatusError;
        return false;
    }
    return true;
}

void XoFieldRangeChanged(XoField* field, uint32_t card_id, bool layout_change) {
    XoParagraph* ring = field->paragraphsForCard(card_id);
    // The text of a card that isn't showing has no layout on display to bring up to date.
    if (ring == nullptr || ring != field->getParagraphs()) return;
    if (layout_change) {
        field->layoutChanged(false);
        return;
    }
    field->relayout(false);
    field->setScrollbars(false);
    field->redrawAll();
}

// --- descriptions -----------------------------------------------------------------------------

bool XoFieldDescribeCharRange(XoField* field, XoParagraph* ring, int32_t start, int32_t end, bool in_chars,
                              XoStringRef& r_text) {
    const char* words = nullptr;
    uint32_t number = 0;
    if (!FieldWords(field, words, number)) return false;
    if (!in_chars) {
        start = XoFieldUnitsToChars(ring, start);
        end = XoFieldUnitsToChars(ring, end);
    }
    // Indices count from 0 with the end left out, descriptions count from 1 with the end included,
    // so only the start moves: 2 to 7 reads "char 3 to 7".
    return XoStringFormat(r_text, "char %d to %d of %s %u", start + 1, end, words, number);
}

bool XoFieldDescribeLineRange(XoField* field, XoParagraph* ring, int32_t start, int32_t end,
                              XoStringRef& r_text) {
    const char* words = nullptr;
    uint32_t number = 0;
    if (!FieldWords(field, words, number)) return false;
    int32_t from = start, to = end;
    uint32_t first_line = 0;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, from, to, &first_line);
    if (paragraph != nullptr && to > int32_t(paragraph->getLength())) {
        int32_t last_start = end, last_end = end;
        uint32_t last_line = first_line;
        XoFieldParagraphAtIndex(ring, last_start, last_end, &last_line);
        // An end past the whole text is pulled back to the last paragraph, which may be the first
        // line itself; then the single-line form is used.
        if (last_line > first_line)
            return XoStringFormat(r_text, "line %u to %u of %s %u", first_line, last_line, words, number);
    }
    return XoStringFormat(r_text, "line %u of %s %u", first_line, words, number);
}
