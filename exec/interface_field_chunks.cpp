// Chunks of the text of fields and buttons: the text an object gives as a chunk container, put
// into, after and before a chunk (a field keeps the styles around the range it replaces),
// deleting chunks, and the selected and found chunk functions of fields.
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"

#include "fields/field.h"
#include "fields/field_ranges.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/chunk_types.h"
#include "script/parse/property_ids.h"
#include "stacks/card_find.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Turns chunks of text into edits and turns the selection or found box back into text that
// describes it. Puts and deletes start from a mark, a text with start and finish indexes; fields
// have the mark resolved to a range and replace just that range, while other objects have their
// whole text copied, edited and set again. The query functions are thin wrappers that choose a
// form and share two evaluators, one for the selection globals and one for the found globals.
// Those evaluators answer with an empty string when there is nothing to describe, and errors are
// left in the context for the caller to test.
bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

// The caller passes getTypeCode(), so this relies on object type codes and chunk type constants
// using the same values.
bool HasTextProperty(uint32_t type) {
    return type == kXoChunkTypeField || type == kXoChunkTypeButton || type == kXoChunkTypeAudioClip ||
           type == kXoChunkTypeVideoClip || type == kXoChunkTypeImage;
}

// Gives true with an empty string, or false with the error status set. Callers may ignore the
// return value because the status already records the failure.
bool Empty(XoExecContext& context, XoStringRef& r_string) {
    return XoStringCreateMutable(0, r_string) || Fail(context);
}

// The range the put replaces: the chunk for "into", its end for "after", its start for "before".
void PutRange(uint32_t mode, int32_t& x_start, int32_t& x_finish) {
    // For a chunk 3 to 7, "after" gives 7 to 7 and "before" gives 3 to 3, so the replacement
    // becomes an insertion. "Into" keeps 3 to 7.
    if (mode == kXoPutModeAfter)
        x_start = x_finish;
    else if (mode == kXoPutModeBefore)
        x_finish = x_start;
}

// The field of the selection functions: the one given, else the field with the selection.
XoField* SelectionField(XoObject* object) {
    // A given object that is not a field gives null here; it does not fall back to the focused or
    // active field.
    if (object != nullptr) return XoField::From(object);
    XoField* field = XoField::From(Xofocusfield.get());
    return field != nullptr ? field : XoField::From(Xoactivefield.get());
}

// The location "x,y" of an index of the shown text in card coordinates.
bool DescribeLocation(XoField* field, int32_t index, XoStringRef& r_text) {
    XoParagraph* ring = field->getParagraphs();
    if (ring == nullptr) return false;
    // Copies are passed because the lookup works on them: from is used afterwards as the index
    // within the paragraph found, while index stays as given.
    int32_t from = index, to = index;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, from, to);
    // The layout comes before the measuring, since the position of an index depends on how the
    // paragraph's lines are laid out.
    paragraph->layout(false, false);
    int32_t x = 0, y = 0;
    paragraph->getXOfIndex(from, field->getFixedHeight(), x, y);
    return XoStringFormat(r_text, "%d,%d", field->getTextOriginX() + x,
                          field->getParagraphTop(paragraph) + y);
}

// The order matters: EvalSelected uses these values as indexes into kButtonForms, so a new or
// moved form needs the same change in that table.
enum class Described { kChunk, kLine, kLocation, kText };

void DescribeRange(XoExecContext& context, XoField* field, XoParagraph* ring, int32_t start, int32_t end,
                   Described form, XoStringRef& r_string) {
    bool done = false;
    switch (form) {
    case Described::kChunk:
        done = XoFieldDescribeCharRange(field, ring, start, end, false, r_string);
        break;
    case Described::kLine:
        done = XoFieldDescribeLineRange(field, ring, start, end, r_string);
        break;
    case Described::kLocation:
        done = DescribeLocation(field, start, r_string);
        break;
    case Described::kText:
        done = XoFieldTextOfRange(ring, start, end, r_string);
        break;
    }
    // A description that cannot be made becomes an empty string, not a script error.
    if (!done) Empty(context, r_string);
}

void EvalSelected(XoExecContext& context, XoObject* object, Described form, XoStringRef& r_string) {
    // A button's selection is its current menu item.
    static constexpr XoButtonSelectionForm kButtonForms[] = {
        XoButtonSelectionForm::chunk, XoButtonSelectionForm::line, XoButtonSelectionForm::location,
        XoButtonSelectionForm::text};
    // When the button call returns false the object is tried as a field, so a field given by name
    // passes through here too.
    if (object != nullptr &&
        XoInterfaceEvalButtonSelection(context, object, kButtonForms[int(form)], r_string))
        return;
    XoField* field = SelectionField(object);
    int32_t start = 0, end = 0;
    // The order of the tests matters: getSelectedRange fills start and end before they are
    // compared. A caret, say 5 to 5, gives empty text, but its chunk, line and location are still
    // described.
    if (field == nullptr ||
        (object == nullptr && !Xofocusfield.refersTo(field) && !Xoactivefield.refersTo(field)) ||
        !field->getSelectedRange(start, end, false) || (form == Described::kText && start == end)) {
        Empty(context, r_string);
        return;
    }
    // A list's text is every hilited line, the run and any line hilited apart from it.
    if (form == Described::kText && field->isListField()) {
        if (!field->getSelectedText(r_string)) Empty(context, r_string);
        return;
    }
    DescribeRange(context, field, field->getParagraphs(), start, end, form, r_string);
}

void EvalFound(XoExecContext& context, Described form, XoStringRef& r_string) {
    XoField* field = XoField::From(Xofoundfield.get());
    // The paragraphs are those of the card recorded in the found box, which need not be the ones
    // the field shows now.
    XoParagraph* ring = field != nullptr ? field->paragraphsForCard(Xofoundbox.card) : nullptr;
    // DescribeLocation measures in the shown paragraphs, so a location for any other card's text
    // would be meaningless and gives empty instead.
    if (ring == nullptr || Xofoundbox.length <= 0 ||
        (form == Described::kLocation && ring != field->getParagraphs())) {
        Empty(context, r_string);
        return;
    }
    // The found box keeps a start and a length, while the description takes an end: start 10 with
    // length 4 becomes 10 to 14.
    DescribeRange(context, field, ring, Xofoundbox.start, Xofoundbox.start + Xofoundbox.length, form,
                  r_string);
}

} // namespace

// --- the text of objects as containers -------------------------------------------------------

bool XoInterfaceMarkObjectText(XoExecContext& context, XoObject* object, uint32_t part,
                               XoTextChunkMark& r_mark) {
    XoStringRef text = nullptr;
    if (!HasTextProperty(object->getTypeCode())) {
        if (!XoStringCreateMutable(0, text)) return Fail(context);
        // The mark is filled with an empty text even on this error path, so the caller gets a
        // defined mark along with the false result.
        r_mark = XoTextChunkMark{text, 0, 0, 0};
        context.raiseError(kXoExecErrorChunkElements, nullptr);
        return false;
    }
    if (XoField* field = XoField::From(object); field != nullptr) {
        if (!field->getText(part, text)) return Fail(context);
    } else if (!object->getStringProperty(context, part, kXoPropertyIdText, false, text)) {
        return Fail(context);
    }
    // The mark covers the whole text, from 0 to its length. The text reference goes out in the
    // mark and is not released here.
    r_mark = XoTextChunkMark{text, 0, XoStringGetLength(text), 0};
    return true;
}

void XoInterfaceExecPutIntoObjectMark(XoExecContext& context, XoObject* object, uint32_t part, uint32_t mode,
                                      uint32_t chunk_type, const XoTextChunkMark& mark, XoStringRef text) {
    // Replacing the whole text needs neither the mark nor the current text.
    if (chunk_type == 0 && mode == kXoPutModeInto) {
        object->setStringProperty(context, part, kXoPropertyIdText, false, text);
        return;
    }
    XoAutoRef<XoString> current;
    if (mark.text != nullptr) {
        // The mark's text belongs to the caller. It is retained because current releases what it
        // holds when the function ends.
        current.reset(XoValueRetainAs(mark.text));
    } else if (!object->getStringProperty(context, part, kXoPropertyIdText, false, current.out())) {
        Fail(context);
        return;
    }
    uint32_t length = XoStringGetLength(current.get());
    // The ends are put in order and cut to the text. With length 5, a mark from 8 to 3 becomes 3
    // to 5, so finish - start is never negative.
    int32_t start = int32_t(std::min({mark.start, mark.finish, length}));
    int32_t finish = int32_t(std::min(std::max(mark.start, mark.finish), length));
    // Without a chunk the put goes before or after the whole text. Both ends are equal already, so
    // PutRange then changes nothing.
    if (chunk_type == 0) start = finish = mode == kXoPutModeBefore ? 0 : int32_t(length);
    PutRange(mode, start, finish);
    XoAutoRef<XoString> edited;
    // The edit is made on a copy, leaving the mark's text as it was for its owner.
    if (!XoStringMutableCopy(current.get(), edited.out()) ||
        !XoStringReplace(edited.get(), XoRangeMake(uint32_t(start), uint32_t(finish - start)), text)) {
        Fail(context);
        return;
    }
    // Listeners are told only once the new text has been accepted.
    if (!object->setStringProperty(context, part, kXoPropertyIdText, false, edited.get())) return;
    object->signalObjectListeners(kXoPropertyIdText);
}

void XoInterfaceExecPutIntoFieldMark(XoExecContext& context, XoObject* object, uint32_t part, uint32_t mode,
                                     uint32_t chunk_type, const XoTextChunkMark& mark, XoStringRef text) {
    XoField* field = XoField::From(object);
    if (field == nullptr) {
        context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
        return;
    }
    if (chunk_type == 0 && mode == kXoPutModeInto) {
        field->setStringProperty(context, part, kXoPropertyIdText, false, text);
        return;
    }
    int32_t start = 0, finish = 0;
    if (!XoFieldChunkMarkResolve(context, field, part, mark, start, finish)) {
        // An error already raised while resolving the mark is kept; the general one is raised only
        // when there is none.
        if (!context.hasError()) context.raiseError(kXoExecErrorPutConvert, nullptr);
        return;
    }
    // The resolved range is dropped here: "before" uses 0 to 0 and "after" uses kXoFieldIndexEnd
    // for both ends.
    if (chunk_type == 0) {
        // Before or after the whole text.
        start = finish = mode == kXoPutModeBefore ? 0 : kXoFieldIndexEnd;
    } else {
        PutRange(mode, start, finish);
    }
    if (!field->replaceText(part, start, finish, text, false))
        context.raiseError(kXoExecErrorPutConvert, nullptr);
}

void XoInterfaceExecDeleteObjectChunks(XoExecContext& context, XoFieldTextRecord* chunks, uint32_t count) {
    // Every range was found on the text as it was: the later ones go first, so that deleting one
    // does not move the others.
    std::vector<uint32_t> order(count);
    // Indexes are sorted, not the caller's records. Starts of 2, 9 and 5 give the order 1, 2, 0,
    // so the chunk at 9 goes first; equal starts keep their given order.
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](uint32_t a, uint32_t b) { return chunks[a].start > chunks[b].start; });
    XoAutoRef<XoString> empty;
    if (!XoStringCreateMutable(0, empty.out())) {
        Fail(context);
        return;
    }
    for (uint32_t i : order) {
        XoFieldTextRecord& chunk = chunks[i];
        // An empty or reversed range has nothing to delete and is passed over.
        if (chunk.finish <= chunk.start) continue;
        XoTextChunkMark mark{reinterpret_cast<XoStringRef>(chunk.value), chunk.start, chunk.finish, 0};
        if (chunk.object->getTypeCode() == kXoChunkTypeField)
            XoInterfaceExecPutIntoFieldMark(context, chunk.object, chunk.part, kXoPutModeInto,
                                            chunk.chunkType, mark, empty.get());
        else
            XoInterfaceExecPutIntoObjectMark(context, chunk.object, chunk.part, kXoPutModeInto,
                                             chunk.chunkType, mark, empty.get());
        // Stops at the first error. Deletions already made stay made.
        if (context.hasError()) return;
    }
}

void XoInterfaceExecSelectTextOfField(XoExecContext& context, uint32_t preposition, XoObject* object,
                                      uint32_t part, XoRange range) {
    XoField* field = XoField::From(object);
    if (field == nullptr) {
        context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
        return;
    }
    // Only the text the field shows can be selected.
    if (field->paragraphsForCard(part) != field->getParagraphs() || field->getParagraphs() == nullptr) return;
    // Both ends are limited to INT32_MAX because the field takes signed indexes. The sum is done
    // in 64 bits: offset 10 with length 4294967295 would wrap to 9 in 32 bits, but here it is cut
    // to INT32_MAX.
    int32_t start = int32_t(std::min<uint32_t>(range.offset, INT32_MAX));
    int32_t finish = int32_t(std::min<uint64_t>(uint64_t(range.offset) + range.length, INT32_MAX));
    // For a range 3 to 8, the value 4 gives a caret at 3 and the value 1 a caret at 8; other
    // values keep the whole range.
    if (preposition == 4)
        finish = start;
    else if (preposition == 1)
        start = finish;
    field->setSelection(start, finish, true, true);
}

// --- the selection and the found box ---------------------------------------------------------

void XoInterfaceEvalSelectedChunk(XoExecContext& context, XoStringRef& r_string) {
    // The null object makes EvalSelected look for the focused field first and then the active one.
    EvalSelected(context, nullptr, Described::kChunk, r_string);
}

// The part number is ignored: the answer comes from the object's own current selection.
void XoInterfaceEvalSelectedChunkOf(XoExecContext& context, XoObject* object, uint32_t,
                                    XoStringRef& r_string) {
    EvalSelected(context, object, Described::kChunk, r_string);
}

void XoInterfaceEvalSelectedLine(XoExecContext& context, XoStringRef& r_string) {
    EvalSelected(context, nullptr, Described::kLine, r_string);
}

void XoInterfaceEvalSelectedLineOf(XoExecContext& context, XoObject* object, uint32_t,
                                   XoStringRef& r_string) {
    EvalSelected(context, object, Described::kLine, r_string);
}

void XoInterfaceEvalSelectedLoc(XoExecContext& context, XoStringRef& r_string) {
    EvalSelected(context, nullptr, Described::kLocation, r_string);
}

void XoInterfaceEvalSelectedLocOf(XoExecContext& context, XoObject* object, uint32_t, XoStringRef& r_string) {
    EvalSelected(context, object, Described::kLocation, r_string);
}

void XoInterfaceEvalSelectedText(XoExecContext& context, XoStringRef& r_string) {
    EvalSelected(context, nullptr, Described::kText, r_string);
}

void XoInterfaceEvalSelectedTextOf(XoExecContext& context, XoObject* object, uint32_t,
                                   XoStringRef& r_string) {
    EvalSelected(context, object, Described::kText, r_string);
}

void XoInterfaceEvalFoundChunk(XoExecContext& context, XoStringRef& r_string) {
    EvalFound(context, Described::kChunk, r_string);
}

void XoInterfaceEvalFoundLine(XoExecContext& context, XoStringRef& r_string) {
    EvalFound(context, Described::kLine, r_string);
}

void XoInterfaceEvalFoundLoc(XoExecContext& context, XoStringRef& r_string) {
    EvalFound(context, Described::kLocation, r_string);
}

void XoInterfaceEvalFoundText(XoExecContext& context, XoStringRef& r_string) {
    EvalFound(context, Described::kText, r_string);
}

void XoInterfaceEvalFoundField(XoExecContext& context, XoStringRef& r_string) {
    XoField* field = XoField::From(Xofoundfield.get());
    XoObject* card = field != nullptr ? field->getCard(0) : nullptr;
    // A found field is not enough: the found box must also have a length, as in EvalFound.
    if (card == nullptr || Xofoundbox.length <= 0) {
        Empty(context, r_string);
        return;
    }
    // The number is the field's number on the card it belongs to, so the third field gives "field
    // 3".
    if (!XoStringFormat(r_string, "field %u", XoCardGetNumberOf(card, field))) Fail(context);
}
