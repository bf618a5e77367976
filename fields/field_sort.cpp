// Sorting a field's lines (its paragraphs, which keep their runs and attributes) or its items
// (through the text sort, the styles lost), and replacing a pattern in a range of the text with
// the styles around each occurrence kept.
#include "fields/field.h"
#include "fields/field_ranges.h"

#include "exec/library_interface_exec.h"
#include "exec/sorting.h"
#include "foundation/text/string_search.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/chunk_types.h"
#include "script/parse/property_ids.h"
#include "stacks/card_layers.h"

#include <algorithm>
#include <new>
#include <vector>

// Reorders or rewrites a field's text for the sort and replace commands, whose entry points find
// the field and turn a failure into an execution error. sortLines sorts line and paragraph chunks
// by relinking the paragraph objects themselves, and other chunks by replacing the whole text with
// a sorted string. The ring it relinks belongs to the field when the card is shown and to the
// card's record otherwise, so the result goes back to whichever held it. Replacing walks the
// matches from left to right, one replaceText for each.
bool XoField::sortLines(XoExecContext& context, uint32_t card_id, uint32_t chunk_type, bool ascending,
                        uint32_t kind, XoExpression* key) {
    if (chunk_type != kXoChunkTypeLine && chunk_type != kXoChunkTypeParagraph) {
        // Other chunks sort the plain text, which then becomes the field's.
        XoAutoRef<XoString> text;
        if (!getText(card_id, text.out())) return false;
        XoStringRef sorted = nullptr;
        XoStringsExecSortContainer(context, text.get(), chunk_type, ascending, kind, key, sorted);
        // Takes over the returned string, so it is released on every way out, the error return
        // included.
        XoAutoRef<XoString> held(sorted);
        if (context.hasError() || sorted == nullptr) return false;
        return setText(card_id, sorted, false);
    }
    XoCardData* record = findCardData(card_id, true);
    XoParagraph* ring = paragraphsForCard(card_id);
    if (record == nullptr || ring == nullptr) return false;
    bool shown = ring == m_paragraphs;
    std::vector<XoParagraph*> paragraphs;
    std::vector<XoValueRef> keys;
    try {
        // The paragraphs are noted in a vector first, since their links are undone before the new
        // order is built.
        for (XoParagraph* p = ring;;) {
            paragraphs.push_back(p);
            p = p->next();
            if (p == ring) break;
        }
        // A last empty line stays last.
        XoParagraph* kept_last = nullptr;
        // For the lines b, a and an empty last one the result is a, b, empty; sorted with the
        // others, the empty text could move to the front. A single empty paragraph is left in the
        // list.
        if (paragraphs.size() > 1 && paragraphs.back()->getLength() == 0) {
            kept_last = paragraphs.back();
            paragraphs.pop_back();
        }
        for (XoParagraph* p : paragraphs)
            keys.push_back(p->getTextRef());
        std::vector<uint32_t> order(paragraphs.size());
        // `order` receives indices into `paragraphs`. A failed sort returns before any link is
        // touched, so the text stays as it was.
        if (!XoSortItems(context, ascending ? kXoSortAscending : kXoSortDescending, kind, keys.data(),
                         uint32_t(keys.size()), key, order.data()))
            return false;
        // Relinked in the sorted order into a new ring.
        if (!shown) record->takeParagraphs();
        XoParagraph* sorted = nullptr;
        for (XoParagraph* p : paragraphs)
            p->unlink();
        if (kept_last != nullptr) kept_last->unlink();
        // With the order 1, 0 the second paragraph is appended first and starts the new ring.
        for (uint32_t index : order)
            paragraphs[index]->appendTo(sorted);
        if (kept_last != nullptr) kept_last->appendTo(sorted);
        if (shown) {
            m_paragraphs = sorted;
            // Kept across resetSelectionState, so that sorting does not scroll the field.
            int32_t hscroll = m_hscroll, vscroll = m_vscroll;
            resetSelectionState();
            m_hscroll = hscroll;
            m_vscroll = vscroll;
            relayout(false);
            setScrollbars(false);
            redrawAll();
        } else {
            record->setParagraphs(sorted);
        }
    } catch (const std::bad_alloc&) {
        context.status = kXoExecStatusError;
        return false;
    }
    signalObjectListeners(kXoPropertyIdText);
    return true;
}

void XoInterfaceExecSortFieldChunks(XoExecContext& context, XoObject* object, uint32_t part,
                                    uint32_t chunk_type, bool ascending, uint32_t kind, XoExpression* key) {
    XoField* field = XoField::From(object);
    if (field == nullptr) {
        context.raiseError(kXoExecErrorSortTarget, nullptr);
        return;
    }
    // sortLines can fail without an error of its own, for example when the card has no text; the
    // general error is raised only then, so a more exact one is not covered up.
    if (!field->sortLines(context, part, chunk_type, ascending, kind, key) && !context.hasError())
        context.raiseError(kXoExecErrorSortFailed, nullptr);
}

void XoInterfaceExecReplaceInField(XoExecContext& context, XoStringRef pattern, XoStringRef replacement,
                                   XoObject* object, uint32_t part, const XoTextChunkMark& mark,
                                   bool preserve_styles) {
    XoField* field = XoField::From(object);
    if (field == nullptr) {
        context.raiseError(kXoExecErrorReplaceNotField, nullptr);
        return;
    }
    XoAutoRef<XoString> text;
    uint32_t from = 0, to = 0;
    // A mark brings its own text and range, and its ends may come in either order; without one the
    // whole text of the card is searched.
    if (mark.text != nullptr) {
        text.reset(XoValueRetainAs(mark.text));
        from = std::min(mark.start, mark.finish);
        to = std::max(mark.start, mark.finish);
    } else {
        if (!field->getText(part, text.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        to = XoStringGetLength(text.get());
    }
    to = std::min(to, XoStringGetLength(text.get()));
    // Occurrences are searched in the text as it was; the offset maps them to the changed text.
    int64_t offset = 0;
    uint32_t replacement_length = XoStringGetLength(replacement);
    XoStringOptions options = context.getStringOptions();
    while (from < to) {
        XoRange found{0, 0};
        // An empty match also ends the loop, as `from` would not move past it.
        if (!XoStringFind(text.get(), XoRange{from, to - from}, pattern, options, found) || found.length == 0)
            break;
        // Replacing a with xyz in banana finds 1, 3 and 5 in the old text; the offset is then 0, 2
        // and 4, so the changes are made at 1, 5 and 9.
        int64_t start = int64_t(found.offset) + offset;
        // A refusal stops the run with an error, and the occurrences already replaced stay
        // replaced.
        if (!field->replaceText(part, int32_t(start), int32_t(start + found.length), replacement, false,
                                preserve_styles)) {
            context.raiseError(kXoExecErrorPutConvert, nullptr);
            return;
        }
        offset += int64_t(replacement_length) - int64_t(found.length);
        // The search goes on behind the match in the old text, so replacements are not searched
        // themselves and putting aa for a comes to an end.
        from = found.offset + found.length;
    }
}
