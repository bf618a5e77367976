// The click and mouse chunk functions of fields (the character, word, chunk and line under the
// last click or under the mouse), the objects the special containers name ("the clickChunk",
// "the selectedLine", "the mouseControl", "the clickStack" ...) and the ranges of the text
// that the container functions name, so that they can be put into and have properties set.
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"

#include "fields/field.h"
#include "fields/field_click_chunks.h"
#include "fields/field_ranges.h"
#include "foundation/text/string.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/selected_list.h"
#include "runtime/event_queue.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/function_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_find.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>

namespace {

// The field the last click landed in.
XoField* ClickField() {
    // Null when the click was not in a field. Callers accept that: the click functions then report
    // an empty string, and the click containers raise the no-object error.
    return XoField::From(Xoclickfield.get());
}

// The innermost control under the mouse on the mouse stack's current card.
XoObject* MouseControl() {
    // Without a mouse stack, or a current card on it, there is no control to name and the result
    // is null.
    XoStack* stack = XoStack::From(Xomousestack.get());
    XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
    if (card == nullptr) return nullptr;
    // The recorded control counts just while it is on the card the mouse stack shows now. After a
    // card change it may still name a control of the previous card, so the current card is asked
    // for its mouse-focused control instead.
    XoObject* control = Xomousecontrol.get();
    if (control == nullptr || control->getCard(0) != card) control = card->getMouseFocusedControl();
    return control;
}

// Null as well when the control under the mouse is of another kind, such as a button, so the mouse
// text functions then give an empty string and no error.
XoField* MouseField() {
    return XoField::From(MouseControl());
}

// The field that holds the selection.
XoField* SelectedField() {
    // The focused field is preferred; the active field is asked when the focus handle does not
    // lead to a field. Both can be missing, so the result may be null.
    XoField* field = XoField::From(Xofocusfield.get());
    return field != nullptr ? field : XoField::From(Xoactivefield.get());
}

// Shared end of the click and mouse functions. A null field is not a failure: it gives a new empty
// string. The error status is set when that string cannot be made or the field cannot report.
void ReportAt(XoExecContext& context, XoField* field, XoPoint point, XoFieldPointForm form,
              XoStringRef& r_string) {
    bool done = field != nullptr ? XoFieldReportAtPoint(field, point, form, r_string)
                                 : XoStringCreateMutable(0, r_string);
    if (!done) context.status = kXoExecStatusError;
}

// The field and the location must come from the same click, so both are read here from the click
// globals and passed on together.
void ReportAtClick(XoExecContext& context, XoFieldPointForm form, XoStringRef& r_string) {
    ReportAt(context, ClickField(), Xoclickloc, form, r_string);
}

// The field is worked out at the time of the call, so the answer follows the mouse and the card
// shown now, not an earlier event.
void ReportAtMouse(XoExecContext& context, XoFieldPointForm form, XoStringRef& r_string) {
    ReportAt(context, MouseField(), Xomouseloc, form, r_string);
}

// The form a click or mouse container function names.
bool PointFormOf(uint32_t function, XoFieldPointForm& r_form, bool& r_click) {
    // Starts as a click. The mouse cases clear the flag and fall through to their click twin,
    // which sets the form: the mouse line gives false and kLine, the click line true and kLine.
    // For an unrelated function the result is false and r_form is left as it was.
    r_click = true;
    switch (function) {
    case kXoFunctionIdMousecharchunk:
        r_click = false;
        [[fallthrough]];
    case kXoFunctionIdClickcharchunk:
        r_form = XoFieldPointForm::kCharChunk;
        return true;
    // The text functions share the chunk form, because a container needs a range of the field and
    // not a copy of the words. Evaluating them as functions uses kText instead.
    case kXoFunctionIdMousechunk:
    case kXoFunctionIdMousetext:
        r_click = false;
        [[fallthrough]];
    case kXoFunctionIdClickchunk:
    case kXoFunctionIdClicktext:
        r_form = XoFieldPointForm::kChunk;
        return true;
    case kXoFunctionIdMouseline:
        r_click = false;
        [[fallthrough]];
    case kXoFunctionIdClickline:
        r_form = XoFieldPointForm::kLine;
        return true;
    default:
        return false;
    }
}

// The range of the field's text a container function names; false when it names none.
bool FunctionRange(XoField* field, uint32_t part, uint32_t function, int32_t& r_start, int32_t& r_end) {
    // Defaults for PointFormOf to overwrite. The ranges produced below run from a start up to, but
    // not including, an end.
    XoFieldPointForm form = XoFieldPointForm::kChunk;
    bool click = true;
    if (PointFormOf(function, form, click)) {
        // The point is on the text the field shows.
        if (field->paragraphsForCard(part) != field->getParagraphs()) return false;
        // The point matching the function is chosen here. When no text lies at that point the
        // helper's answer is passed on, and the caller leaves the mark without a range.
        return XoFieldRangeAtPoint(field, click ? Xoclickloc : Xomouseloc, form, r_start, r_end);
    }
    switch (function) {
    case kXoFunctionIdFoundchunk:
    case kXoFunctionIdFoundline:
    case kXoFunctionIdFoundtext:
        // The found range belongs to one field and one text. The paragraph lists are compared
        // rather than the card numbers, so a field whose cards share one text still matches when
        // it was found on another of them.
        if (!Xofoundfield.refersTo(field) || Xofoundbox.length <= 0 ||
            field->paragraphsForCard(part) != field->paragraphsForCard(Xofoundbox.card))
            return false;
        // The box stores a start and a length: start 10 and length 4 become the range 10 to 14.
        r_start = Xofoundbox.start;
        r_end = Xofoundbox.start + Xofoundbox.length;
        if (function == kXoFunctionIdFoundline) {
            // The whole line that holds the found text.
            XoParagraph* ring = field->paragraphsForCard(part);
            // The lookup gets copies of the start, and just the paragraph it returns is used.
            // Found text at 12 in a paragraph that begins at 10 and is 8 long gives 10 to 18. The
            // paragraph of the start decides, however far the found text runs.
            int32_t from = r_start, to = r_start;
            XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, from, to);
            r_start = XoFieldIndexOfParagraph(ring, paragraph);
            r_end = r_start + int32_t(paragraph->getLength());
        }
        return true;
    case kXoFunctionIdDropchunk:
        // The drop position, as an empty range.
        if (!Xodropfield.refersTo(field) || field->paragraphsForCard(part) != field->getParagraphs())
            return false;
        // A negative drop position is taken as the start of the text. Start and end are equal, so
        // putting text into this range inserts and replaces nothing.
        r_start = r_end = std::max(Xodropchar, 0);
        return true;
    case kXoFunctionIdSelectedchunk:
    case kXoFunctionIdSelectedline:
    case kXoFunctionIdHilitedtext:
        // The selection is kept for the text now shown, so another card's separate text has no
        // selected range. A field without a selection also ends here with false.
        if (field->paragraphsForCard(part) != field->getParagraphs() ||
            !field->getSelectedRange(r_start, r_end, false))
            return false;
        if (function == kXoFunctionIdSelectedline) {
            // From the start of the first selected line to the end of the last.
            XoParagraph* ring = field->getParagraphs();
            // Each end is looked up on its own, as a selection can cross lines. With a selection
            // from 3 to 12, a first line at 0 and a last line that starts at 6 and is 10 long, the
            // range becomes 0 to 16.
            int32_t from = r_start, to = r_start;
            XoParagraph* first = XoFieldParagraphAtIndex(ring, from, to);
            int32_t last_from = r_end, last_to = r_end;
            XoParagraph* last = XoFieldParagraphAtIndex(ring, last_from, last_to);
            r_start = XoFieldIndexOfParagraph(ring, first);
            r_end = XoFieldIndexOfParagraph(ring, last) + int32_t(last->getLength());
        }
        return true;
    default:
        return false;
    }
}

bool NoObject(XoExecContext& context) {
    context.raiseError(kXoExecErrorNoObject, nullptr);
    return false;
}

} // namespace

// --- the click and the mouse ------------------------------------------------------------------

void XoInterfaceEvalClickChar(XoExecContext& context, XoStringRef& r_string) {
    ReportAtClick(context, XoFieldPointForm::kChar, r_string);
}

void XoInterfaceEvalClickCharChunk(XoExecContext& context, XoStringRef& r_string) {
    ReportAtClick(context, XoFieldPointForm::kCharChunk, r_string);
}

void XoInterfaceEvalClickChunk(XoExecContext& context, XoStringRef& r_string) {
    ReportAtClick(context, XoFieldPointForm::kChunk, r_string);
}

void XoInterfaceEvalClickLine(XoExecContext& context, XoStringRef& r_string) {
    ReportAtClick(context, XoFieldPointForm::kLine, r_string);
}

// Evaluating the function wants the words themselves, hence kText, where the container of the same
// name resolves to a chunk range.
void XoInterfaceEvalClickText(XoExecContext& context, XoStringRef& r_string) {
    ReportAtClick(context, XoFieldPointForm::kText, r_string);
}

void XoInterfaceEvalMouseChar(XoExecContext& context, XoStringRef& r_string) {
    ReportAtMouse(context, XoFieldPointForm::kChar, r_string);
}

void XoInterfaceEvalMouseCharChunk(XoExecContext& context, XoStringRef& r_string) {
    ReportAtMouse(context, XoFieldPointForm::kCharChunk, r_string);
}

void XoInterfaceEvalMouseChunk(XoExecContext& context, XoStringRef& r_string) {
    ReportAtMouse(context, XoFieldPointForm::kChunk, r_string);
}

void XoInterfaceEvalMouseLine(XoExecContext& context, XoStringRef& r_string) {
    ReportAtMouse(context, XoFieldPointForm::kLine, r_string);
}

void XoInterfaceEvalMouseText(XoExecContext& context, XoStringRef& r_string) {
    ReportAtMouse(context, XoFieldPointForm::kText, r_string);
}

// --- the objects of the special containers ------------------------------------------------------

void XoInterfaceEvalSpecialObject(XoExecContext& context, uint32_t container_kind, uint32_t function,
                                  XoObjectPtr& r_object) {
    // Cleared before anything else, so that after an error the caller holds a null object and not
    // an old one.
    r_object = XoObjectPtr{nullptr, 0};
    XoObject* object = nullptr;
    switch (container_kind) {
    case kXoChunkContainerMenuObject:
        // The recorded menu object wins; the dispatcher is asked when there is none, and it may
        // not exist yet.
        object = Xomenuobject.get();
        if (object == nullptr && Xodispatcher != nullptr) object = Xodispatcher->getMenuObject();
        break;
    case kXoChunkContainerSelectedObject:
        // With several objects selected, the first in the list stands for the selection.
        object = Xoselected != nullptr ? Xoselected->getFirst() : nullptr;
        break;
    case kXoChunkContainerTopStack:
        object = Xotopstack.get();
        break;
    case kXoChunkContainerClickStack:
        object = Xoclickstack.get();
        break;
    case kXoChunkContainerMouseStack:
        object = Xomousestack.get();
        break;
    case kXoChunkContainerFunction:
        switch (function) {
        case kXoFunctionIdClickcharchunk:
        case kXoFunctionIdClickchunk:
        case kXoFunctionIdClickfield:
        case kXoFunctionIdClickline:
        case kXoFunctionIdClicktext:
            object = ClickField();
            break;
        case kXoFunctionIdDragdestination:
            object = Xodragdest.get();
            break;
        case kXoFunctionIdDragsource:
            object = Xodragsource.get();
            break;
        case kXoFunctionIdDropchunk:
            object = Xodropfield.get();
            break;
        case kXoFunctionIdFocusedobject: {
            // The card itself is the answer when none of its controls has the keyboard focus. The
            // result is null just when there is no default stack or no current card.
            XoStack* stack = XoStack::From(Xodefaultstack.get());
            XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr;
            object = card != nullptr && card->getKeyFocusedControl() != nullptr ? card->getKeyFocusedControl()
                                                                                : card;
            break;
        }
        case kXoFunctionIdFoundchunk:
        case kXoFunctionIdFoundfield:
        case kXoFunctionIdFoundline:
        case kXoFunctionIdFoundtext:
            object = Xofoundfield.get();
            break;
        case kXoFunctionIdMousecharchunk:
        case kXoFunctionIdMousechunk:
        case kXoFunctionIdMousecontrol:
        case kXoFunctionIdMouseline:
        case kXoFunctionIdMousetext:
            // The control is returned whatever its kind, not only a field.
            // XoInterfaceMarkFunctionChunk later gives a control that is not a field an empty
            // text.
            object = MouseControl();
            break;
        case kXoFunctionIdSelectedchunk:
        case kXoFunctionIdSelectedfield:
        case kXoFunctionIdSelectedline:
        case kXoFunctionIdHilitedtext:
            object = SelectedField();
            break;
        case kXoFunctionIdSelectedimage:
            object = Xoactiveimage.get();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // One exit for each failed lookup: an empty handle, an unknown container kind and an unknown
    // function all leave the object null and raise the same error.
    if (object == nullptr) {
        NoObject(context);
        return;
    }
    r_object = XoObjectPtr{object, 0};
}

// --- the ranges of the container functions ------------------------------------------------------

bool XoInterfaceMarkFunctionChunk(XoExecContext& context, XoObject* object, uint32_t part, uint32_t function,
                                  XoTextChunkMark& r_mark) {
    // True means the mark can be used, even if it holds no range. False is kept for a text that
    // could not be made or fetched, with the error status set.
    r_mark = XoTextChunkMark{};
    XoField* field = XoField::From(object);
    XoStringRef text = nullptr;
    if (field == nullptr) {
        // Any other object's function names no range of a text of its own.
        if (!XoStringCreateMutable(0, text)) {
            context.status = kXoExecStatusError;
            return false;
        }
        r_mark.text = text;
        return true;
    }
    if (!field->getText(part, text)) {
        context.status = kXoExecStatusError;
        return false;
    }
    // The string leaves with the mark from here on, also when no range is found, and is not
    // released in this function.
    r_mark.text = text;
    int32_t start = 0, end = 0;
    // A function that names nothing at the moment is not an error: the mark keeps the start and
    // finish of a fresh XoTextChunkMark.
    if (!FunctionRange(field, part, function, start, end)) return true;
    uint32_t length = XoStringGetLength(text);
    // The range may be older than the text, so it is cut to the present length: 5 to 30 in a text
    // of 20 becomes 5 to 20. A negative start is raised to 0 before the cast, which would
    // otherwise turn it into a huge number. An end before the start is raised to the start.
    r_mark.start = std::min(uint32_t(std::max(start, 0)), length);
    r_mark.finish = std::min(uint32_t(std::max(end, start)), length);
    return true;
}
