// The clipboard and the drag board without a system clipboard or drag board: the queries, the
// script's locks and the data properties; the drag state and the custom colours of the colour
// chooser.
#include "exec/library_pasteboard.h"

#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "runtime/colour_parsing.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <array>

namespace {

constexpr XoPropertyEnumRow kDragActionRows[] = {
    {"none", 0, false}, {"move", 1, false}, {"copy", 2, false}, {"link", 4, false}};
constexpr XoPropertySetRow kAllowableDragActionRows[] = {{"move", 0}, {"copy", 1}, {"link", 2}};

struct ChooserColour {
    uint8_t red, green, blue;
};
std::array<ChooserColour, 16> s_chooser_colours = {};

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// Neither board can be opened: no data, and the result says so.
void AnswerUnavailable(XoExecContext& context, XoValueRef& r_value) {
    XoDataRef empty = nullptr;
    if (!XoDataCreateWithBytes(nullptr, 0, empty)) return Fail(context);
    context.setResultCString("unable to query clipboard");
    r_value = empty;
}

void AnswerEmpty(XoExecContext& context, XoStringRef& r_string) {
    if (!XoStringCopy(kXoEmptyString, r_string)) Fail(context);
}

// Keys that a query could not read.
void AnswerUnqueried(XoExecContext& context, XoStringRef& r_string) {
    context.setResultCString("unable to query clipboard");
    AnswerEmpty(context, r_string);
}

void RaiseNotLocked(XoExecContext& context, XoNameRef key) {
    context.raiseError(kXoExecErrorPasteboardNotLocked, key);
}

} // namespace

void XoPasteboardEvalClipboard(XoExecContext& context, XoNameRef& r_name) {
    context.setResultCString("unable to access clipboard");
    r_name = XoValueRetainAs(kXoEmptyName);
}

void XoPasteboardEvalClipboardDataKeys(XoExecContext& context, XoStringRef& r_string) {
    AnswerUnqueried(context, r_string);
}
void XoPasteboardEvalDragDataKeys(XoExecContext& context, XoStringRef& r_string) {
    AnswerUnqueried(context, r_string);
}
void XoPasteboardEvalFullClipboardDataKeys(XoExecContext& context, XoStringRef& r_string) {
    AnswerEmpty(context, r_string);
}
void XoPasteboardEvalFullDragDataKeys(XoExecContext& context, XoStringRef& r_string) {
    AnswerEmpty(context, r_string);
}
void XoPasteboardEvalRawClipboardDataKeys(XoExecContext& context, XoStringRef&) {
    RaiseNotLocked(context, nullptr);
}
void XoPasteboardEvalRawDragDataKeys(XoExecContext& context, XoStringRef&) {
    RaiseNotLocked(context, nullptr);
}

void XoPasteboardEvalDragDestination(XoExecContext& context, XoStringRef& r_string) {
    AnswerEmpty(context, r_string);
}
void XoPasteboardEvalDragSource(XoExecContext& context, XoStringRef& r_string) {
    AnswerEmpty(context, r_string);
}
void XoPasteboardEvalDropChunk(XoExecContext& context, XoStringRef& r_string) {
    AnswerEmpty(context, r_string);
}

void XoPasteboardExecPaste(XoExecContext& context) {
    XoObject* pasted = nullptr;
    if (Xodispatcher == nullptr || !Xodispatcher->paste(pasted, true)) {
        context.setResultCString("can't paste (empty clipboard or locked destination)");
        return;
    }
    if (pasted == nullptr) return;
    XoAutoRef<XoString> id;
    if (!pasted->getNameProperty(kXoObjectNameLongId, 0, id.out())) return Fail(context);
    context.setIt(id.get());
}

// The lock of the system clipboard fails, so no lock is counted for the script to give back.
void XoPasteboardExecLockClipboard(XoExecContext&) {}
void XoPasteboardExecUnlockClipboard(XoExecContext&) {}

#define XO_NEVER_AMONG(Form)                                                                                 \
    void XoPasteboardEvalIsAmongTheKeysOfThe##Form(XoExecContext&, XoNameRef, bool& r_result) {              \
        r_result = false;                                                                                    \
    }                                                                                                        \
    void XoPasteboardEvalIsNotAmongTheKeysOfThe##Form(XoExecContext&, XoNameRef, bool& r_result) {           \
        r_result = true;                                                                                     \
    }
XO_NEVER_AMONG(ClipboardData)
XO_NEVER_AMONG(DragData)
XO_NEVER_AMONG(FullClipboardData)
XO_NEVER_AMONG(FullDragData)
#undef XO_NEVER_AMONG

// Raw formats are asked of a locked clipboard only.
void XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key, bool&) {
    RaiseNotLocked(context, key);
}
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key, bool&) {
    RaiseNotLocked(context, key);
}
void XoPasteboardEvalIsAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool&) {
    RaiseNotLocked(context, key);
}
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool&) {
    RaiseNotLocked(context, key);
}

const XoPropertyEnumType kXoDragActionType = {"Pasteboard.DragAction", 4, kDragActionRows};
const XoPropertySetType kXoAllowableDragActionsType = {"Pasteboard.AllowableDragActions", 3,
                                                       kAllowableDragActionRows};

void XoPasteboardGetClipboardData(XoExecContext& context, XoNameRef, XoValueRef& r_value) {
    AnswerUnavailable(context, r_value);
}

// The lock fails: the status becomes error without an error line.
void XoPasteboardSetClipboardData(XoExecContext& context, XoNameRef, XoValueRef) {
    Fail(context);
}

// Raw data is read and written only while a script holds the clipboard locked, which it cannot.
void XoPasteboardGetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef&) {
    RaiseNotLocked(context, key);
}

void XoPasteboardSetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef) {
    RaiseNotLocked(context, key);
}

void XoPasteboardGetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef&) {
    context.raiseError(kXoExecErrorPasteboardData, key);
}

void XoPasteboardSetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef) {
    context.raiseError(kXoExecErrorPasteboardData, key);
}

void XoPasteboardGetDragAction(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = Xodragaction;
}

void XoPasteboardSetDragAction(XoExecContext&, XoNameRef, int32_t value) {
    Xodragaction = value;
}

void XoPasteboardGetAcceptDrop(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xodragaction != kXoDragActionNone;
}

void XoPasteboardSetAcceptDrop(XoExecContext&, XoNameRef, bool value) {
    Xodragaction = value ? kXoDragActionCopy : kXoDragActionNone;
}

void XoPasteboardGetAllowableDragActions(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = Xoallowedactions;
}

void XoPasteboardSetAllowableDragActions(XoExecContext&, XoNameRef, uint32_t value) {
    Xoallowedactions = value;
}

void XoPasteboardGetDragImage(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = Xodragimage;
}

void XoPasteboardSetDragImage(XoExecContext&, XoNameRef, uint32_t value) {
    Xodragimage = value;
}

void XoPasteboardGetDragImageOffset(XoExecContext&, XoNameRef, XoPoint*& r_value) {
    if (Xodragimage == 0)
        r_value = nullptr;
    else
        *r_value = Xodragimageoffset;
}

void XoPasteboardSetDragImageOffset(XoExecContext&, XoNameRef, const XoPoint* value) {
    if (value != nullptr) Xodragimageoffset = *value;
}

void XoDialogGetColorDialogColors(XoExecContext& context, XoNameRef, XoPropertyList<XoStringRef>& r_value) {
    XoPropertyList<XoStringRef> lines;
    if (!XoPropertyListAllocate(static_cast<uint32_t>(s_chooser_colours.size()), lines)) return Fail(context);
    for (uint32_t i = 0; i < lines.count; i++) {
        const ChooserColour& colour = s_chooser_colours[i];
        bool made = colour.red == 0 && colour.green == 0 && colour.blue == 0
                        ? XoStringCopy(kXoEmptyString, lines.items[i])
                        : XoStringFormat(lines.items[i], "%d,%d,%d", colour.red, colour.green, colour.blue);
        if (!made) {
            XoPropertyConvert::Discard(lines);
            return Fail(context);
        }
    }
    r_value = lines;
}

// Lines after the sixteenth are ignored; a line that is no colour leaves its colour as it was.
void XoDialogSetColorDialogColors(XoExecContext&, XoNameRef, XoPropertyList<XoStringRef> value) {
    for (uint32_t i = 0; i < s_chooser_colours.size(); i++) {
        ChooserColour& colour = s_chooser_colours[i];
        if (i >= value.count || XoStringIsEmpty(value.items[i])) {
            colour = {0, 0, 0};
            continue;
        }
        XoColor parsed{};
        if (XoColourParseString(value.items[i], parsed, nullptr) != 1) continue;
        colour = {static_cast<uint8_t>(parsed.red >> 8), static_cast<uint8_t>(parsed.green >> 8),
                  static_cast<uint8_t>(parsed.blue >> 8)};
    }
}
