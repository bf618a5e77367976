// The library operations of library_pasteboard.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_pasteboard.h"

#include "script/interpreter/exec_context.h"

// The out argument has no name because nothing is written to it: the caller's bool keeps what it
// held before the call, so the context has to be checked before the bool is used. The parameter
// types must match the header exactly, since in C++ a differing list would define a separate
// overload and leave the declared function undefined at link time.
void XoPasteboardEvalIsAmongTheKeysOfTheDragData(XoExecContext& context, XoNameRef, bool&) {
    // The name is typed by hand here, while the XO_NOT_BUILT macro makes it from the function's
    // own name with #name, so renaming a function means changing its string as well.
    context.raiseNotBuilt("XoPasteboardEvalIsAmongTheKeysOfTheDragData");
}

// Raises for itself instead of negating the positive query. A bool that is false on entry stays
// false in both forms, so while they are pending the two can give the same value and neither is an
// answer.
void XoPasteboardEvalIsNotAmongTheKeysOfTheDragData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsNotAmongTheKeysOfTheDragData");
}

void XoPasteboardEvalIsAmongTheKeysOfTheClipboardData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsAmongTheKeysOfTheClipboardData");
}

void XoPasteboardEvalIsNotAmongTheKeysOfTheClipboardData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsNotAmongTheKeysOfTheClipboardData");
}

// The key is not looked at and no board lock is tested, so a locked and an unlocked board end in
// the same error.
void XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData");
}

void XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData");
}

void XoPasteboardEvalIsAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsAmongTheKeysOfTheRawDragData");
}

void XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData");
}

void XoPasteboardEvalIsAmongTheKeysOfTheFullClipboardData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsAmongTheKeysOfTheFullClipboardData");
}

void XoPasteboardEvalIsNotAmongTheKeysOfTheFullClipboardData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsNotAmongTheKeysOfTheFullClipboardData");
}

void XoPasteboardEvalIsAmongTheKeysOfTheFullDragData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsAmongTheKeysOfTheFullDragData");
}

void XoPasteboardEvalIsNotAmongTheKeysOfTheFullDragData(XoExecContext& context, XoNameRef, bool&) {
    context.raiseNotBuilt("XoPasteboardEvalIsNotAmongTheKeysOfTheFullDragData");
}

// r_name is neither cleared nor replaced: a name the caller stored there earlier is still there
// afterwards and must not be read as the kind of the clipboard's content.
void XoPasteboardEvalClipboard(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoPasteboardEvalClipboard");
}

void XoPasteboardEvalDragDestination(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalDragDestination");
}

void XoPasteboardEvalDragSource(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalDragSource");
}

void XoPasteboardEvalDropChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalDropChunk");
}

// No string is created, so the caller gains no new reference to release; whatever r_string held
// stays the caller's concern.
void XoPasteboardEvalClipboardDataKeys(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalClipboardDataKeys");
}

void XoPasteboardEvalDragDataKeys(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalDragDataKeys");
}

void XoPasteboardEvalRawClipboardDataKeys(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalRawClipboardDataKeys");
}

void XoPasteboardEvalRawDragDataKeys(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalRawDragDataKeys");
}

void XoPasteboardEvalFullClipboardDataKeys(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalFullClipboardDataKeys");
}

// When a built version is added elsewhere, this definition has to go in the same change, because
// two definitions of one non-inline function clash at link time.
void XoPasteboardEvalFullDragDataKeys(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoPasteboardEvalFullDragDataKeys");
}
