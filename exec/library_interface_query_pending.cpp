// The library operations of library_interface_query.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_interface_query.h"

#include "script/interpreter/exec_context.h"

// The bodies share one pattern: a single call on the context that raises the error, with the other
// arguments left unnamed because nothing reads them. An out argument is therefore left exactly as
// the caller passed it, and no new reference is handed over to release. A caller has to look at
// the context's status before it uses the result. The functions hold no state and do not call one
// another, so their order matters only for finding them: they are grouped mostly by parameter
// list, then roughly by name towards the end.
void XoInterfaceEvalAudioClipByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    // The name is a plain string literal, so renaming the function does not change it. Keep the
    // two equal, since this text is what tells the reader of the error list which operation was
    // reached.
    context.raiseNotBuilt("XoInterfaceEvalAudioClipByOrdinal");
}

// Audio and video have a function each here, while the header's XoInterfaceEvalClipByOrdinal
// serves both and tells them apart by its type argument, 43 or 44.
void XoInterfaceEvalVideoClipByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalVideoClipByOrdinal");
}

// This is a different overload from the header's function of the same name, which takes an
// XoObjectPtr and a bool for selecting. C++ treats a changed parameter list as a new function, so
// an edit to the types here gives no compile error by itself; it only shows up as an unresolved
// symbol where the old form is called.
void XoInterfaceEvalBackgroundByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalBackgroundByOrdinal");
}

// Selecting is a function of its own in this family, where the header's form passes it as the
// select flag. Nothing is selected before the error is raised, so the state of the stack is the
// same after the call.
void XoInterfaceSelectBackgroundByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t,
                                          XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceSelectBackgroundByOrdinal");
}

// The two integers next to each other have the same type, so the compiler accepts them in either
// order. Check the argument order at each call when this gets a real body.
void XoInterfaceEvalAudioClipById(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalAudioClipById");
}

void XoInterfaceEvalVideoClipById(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalVideoClipById");
}

void XoInterfaceEvalBackgroundById(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalBackgroundById");
}

void XoInterfaceSelectBackgroundById(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceSelectBackgroundById");
}

// The argument count alone separates this from the header's XoInterfaceEvalStackById: five here
// with the context and the out argument, four there. The substack function below differs from its
// header form in the same way.
void XoInterfaceEvalStackById(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalStackById");
}

void XoInterfaceEvalSubstackById(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalSubstackById");
}

// The name is not examined. A name that is a number, such as "3", is not tried as the third clip
// here, and error 89 for a clip that is not found is not raised either.
void XoInterfaceEvalAudioClipByName(XoExecContext& context, XoObject*, uint32_t, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalAudioClipByName");
}

void XoInterfaceEvalVideoClipByName(XoExecContext& context, XoObject*, uint32_t, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalVideoClipByName");
}

void XoInterfaceEvalBackgroundByName(XoExecContext& context, XoObject*, uint32_t, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalBackgroundByName");
}

void XoInterfaceSelectBackgroundByName(XoExecContext& context, XoObject*, uint32_t, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceSelectBackgroundByName");
}

// A stack that exists and one that does not end in the same error, so a failure from this function
// says nothing about whether the name is known.
void XoInterfaceEvalStackByName(XoExecContext& context, XoObject*, uint32_t, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalStackByName");
}

void XoInterfaceEvalSubstackByName(XoExecContext& context, XoObject*, uint32_t, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalSubstackByName");
}

// Neither "up" nor "down" is written for the key functions. Code that compares the name with one
// of them without testing the status first compares whatever its variable held before the call.
void XoInterfaceEvalCapsLockKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalCapsLockKey");
}

void XoInterfaceEvalCommandKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalCommandKey");
}

void XoInterfaceEvalControlKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalControlKey");
}

void XoInterfaceEvalOptionKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalOptionKey");
}

void XoInterfaceEvalShiftKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalShiftKey");
}

// The event forms are separate functions and do not fall back on the current key state, so
// building one of the plain key functions above does not make its event form work.
void XoInterfaceEvalEventCapsLockKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalEventCapsLockKey");
}

void XoInterfaceEvalEventCommandKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalEventCommandKey");
}

void XoInterfaceEvalEventControlKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalEventControlKey");
}

void XoInterfaceEvalEventOptionKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalEventOptionKey");
}

void XoInterfaceEvalEventShiftKey(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalEventShiftKey");
}

// This parameter list is the same as the header's, so a caller of the header's function binds to
// this definition. A built version must replace it rather than be added beside it, because two
// definitions with one signature break the one-definition rule.
void XoInterfaceEvalScreenName(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenName");
}

void XoInterfaceEvalScreenVendor(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenVendor");
}

void XoInterfaceEvalScreenType(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenType");
}

// The bool stands between two integers, whereas the header's overload with the same number of
// arguments has the integer first and then two bools. Since bool and uint32_t convert to each
// other silently, a misplaced true becomes 1 and a misplaced 7 becomes true, without an error from
// the compiler.
void XoInterfaceEvalCardByOrdinal(XoExecContext& context, XoObject*, uint32_t, bool, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCardByOrdinal");
}

// The restriction to a background is expressed by the function's name here and by the
// of_background flag in the header's form, so the choice is made by the caller when it picks the
// function.
void XoInterfaceEvalCardOfBackgroundByOrdinal(XoExecContext& context, XoObject*, uint32_t, bool, uint32_t,
                                              XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCardOfBackgroundByOrdinal");
}

void XoInterfaceEvalCardById(XoExecContext& context, XoObject*, uint32_t, bool, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCardById");
}

void XoInterfaceEvalCardOfBackgroundById(XoExecContext& context, XoObject*, uint32_t, bool, uint32_t,
                                         XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCardOfBackgroundById");
}

// The name takes the place of the last integer of the by-id form, and the bool keeps its position
// in front of it.
void XoInterfaceEvalCardByName(XoExecContext& context, XoObject*, uint32_t, bool, XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCardByName");
}

void XoInterfaceEvalCardOfBackgroundByName(XoExecContext& context, XoObject*, uint32_t, bool, XoNameRef,
                                           XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCardOfBackgroundByName");
}

// From here on the results are text. For the built operation an empty string is a valid answer,
// meaning that there is no field or nothing under the point. Here the string is not even set to
// empty, so an empty result cannot be taken as that answer unless the status is clear.
void XoInterfaceEvalClickChar(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickChar");
}

void XoInterfaceEvalClickCharChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickCharChunk");
}

void XoInterfaceEvalClickChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickChunk");
}

void XoInterfaceEvalClickLine(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickLine");
}

void XoInterfaceEvalClickText(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickText");
}

void XoInterfaceEvalClickField(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickField");
}

void XoInterfaceEvalClickLoc(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickLoc");
}

void XoInterfaceEvalClickStack(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickStack");
}

void XoInterfaceEvalMouseStack(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseStack");
}

// XoInterfaceEvalTopStackOf does not pass through this function, nor this one through it. Each
// raises its own name, so the error shows which of the two forms was used.
void XoInterfaceEvalTopStack(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalTopStack");
}

void XoInterfaceEvalMenuObject(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMenuObject");
}

void XoInterfaceEvalColorNames(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalColorNames");
}

void XoInterfaceEvalFocusedObject(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFocusedObject");
}

void XoInterfaceEvalFoundChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundChunk");
}

void XoInterfaceEvalFoundField(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundField");
}

void XoInterfaceEvalFoundLine(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundLine");
}

void XoInterfaceEvalFoundLoc(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundLoc");
}

void XoInterfaceEvalFoundText(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundText");
}

void XoInterfaceEvalKeysDown(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalKeysDown");
}

// No stack list is walked for this or the two functions after it. A loop over the lines of the
// result would run over the caller's earlier text, if it had any.
void XoInterfaceEvalMainStacks(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMainStacks");
}

void XoInterfaceEvalOpenStacks(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalOpenStacks");
}

void XoInterfaceEvalStacks(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalStacks");
}

void XoInterfaceEvalMovingControls(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMovingControls");
}

void XoInterfaceEvalMenus(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMenus");
}

void XoInterfaceEvalMouseChar(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseChar");
}

void XoInterfaceEvalMouseCharChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseCharChunk");
}

void XoInterfaceEvalMouseChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseChunk");
}

void XoInterfaceEvalMouseLine(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseLine");
}

void XoInterfaceEvalMouseText(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseText");
}

void XoInterfaceEvalMouseControl(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseControl");
}

void XoInterfaceEvalMouseLoc(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseLoc");
}

void XoInterfaceEvalScreenLoc(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenLoc");
}

// The selection functions without an object argument are independent of the "Of" forms further
// down. Each pair has to be built or moved on both sides.
void XoInterfaceEvalSelectedChunk(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedChunk");
}

void XoInterfaceEvalSelectedLine(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedLine");
}

void XoInterfaceEvalSelectedLoc(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedLoc");
}

void XoInterfaceEvalSelectedText(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedText");
}

void XoInterfaceEvalSelectedField(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedField");
}

void XoInterfaceEvalSelectedImage(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedImage");
}

void XoInterfaceEvalSelectedObject(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedObject");
}

// This overload differs from the one above only in its out argument, XoValueRef& in place of
// XoStringRef&. The type of the caller's variable picks the function, and a non-const reference
// gives no room for a temporary, so the variable must have the right type. Both overloads raise
// the same name, so the error does not tell which one was called.
void XoInterfaceEvalClickCharChunk(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickCharChunk");
}

void XoInterfaceEvalClickChunk(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickChunk");
}

void XoInterfaceEvalClickLine(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickLine");
}

void XoInterfaceEvalClickText(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalClickText");
}

// Only the chunk, line and text results have a value overload in the found family. The field and
// location results exist as text alone, so a caller with a value variable must convert for those.
void XoInterfaceEvalFoundChunk(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundChunk");
}

void XoInterfaceEvalFoundLine(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundLine");
}

void XoInterfaceEvalFoundText(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundText");
}

void XoInterfaceEvalMouseCharChunk(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseCharChunk");
}

void XoInterfaceEvalMouseChunk(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseChunk");
}

void XoInterfaceEvalMouseLine(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseLine");
}

void XoInterfaceEvalMouseText(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseText");
}

// When the text form of this operation is built, this value form stays pending until it gets its
// own body, and the error would then still carry the name of an operation that partly works.
void XoInterfaceEvalSelectedChunk(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedChunk");
}

void XoInterfaceEvalSelectedLine(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedLine");
}

void XoInterfaceEvalSelectedText(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedText");
}

// An int32_t declared without an initial value stays indeterminate after this call, and reading it
// is undefined behaviour. The caller should either initialise it or skip it once the status shows
// the error; 0 is not supplied as a default.
void XoInterfaceEvalClickH(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalClickH");
}

void XoInterfaceEvalClickV(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalClickV");
}

void XoInterfaceEvalMouseH(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseH");
}

void XoInterfaceEvalMouseV(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseV");
}

void XoInterfaceEvalScreenDepth(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenDepth");
}

void XoInterfaceEvalWaitDepth(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalWaitDepth");
}

// The point arrives by value and is neither checked nor converted between card and screen
// coordinates, so a point far outside any window gives the same error as one over a control.
void XoInterfaceEvalControlAtLoc(XoExecContext& context, XoPoint, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalControlAtLoc");
}

void XoInterfaceEvalControlAtScreenLoc(XoExecContext& context, XoPoint, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalControlAtScreenLoc");
}

// Four integers in a row follow the object, one more than the type, parent type and ordinal of the
// header's XoInterfaceEvalControlByOrdinal. The compiler cannot notice two of them being
// exchanged.
void XoInterfaceEvalControlOnCardByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                           uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlOnCardByOrdinal");
}

void XoInterfaceEvalControlInGroupByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                            uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlInGroupByOrdinal");
}

void XoInterfaceEvalControlOnCardById(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                      uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlOnCardById");
}

// Looking in the stack as well is a separate function here, where the header's
// XoInterfaceEvalControlById has the or_stack flag. The choice does not affect the outcome yet,
// apart from the name in the error.
void XoInterfaceEvalControlOnCardOrStackById(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                             uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlOnCardOrStackById");
}

void XoInterfaceEvalControlInGroupById(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                       uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlInGroupById");
}

// Three integers come before the name, so a by-name call cannot be mistaken for a by-ordinal or
// by-id call unless the name type converts to an integer.
void XoInterfaceEvalControlOnCardByName(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                        XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlOnCardByName");
}

void XoInterfaceEvalControlInGroupByName(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                         XoNameRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalControlInGroupByName");
}

// The group functions take one integer fewer than the control functions above. Turning a control
// call into a group call therefore means dropping an argument as well as changing the name.
void XoInterfaceEvalGroupOnCardByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                         XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupOnCardByOrdinal");
}

void XoInterfaceEvalGroupInGroupByOrdinal(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                          XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupInGroupByOrdinal");
}

void XoInterfaceEvalGroupOnCardById(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                    XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupOnCardById");
}

void XoInterfaceEvalGroupOnCardOrStackById(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                           XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupOnCardOrStackById");
}

void XoInterfaceEvalGroupInGroupById(XoExecContext& context, XoObject*, uint32_t, uint32_t, uint32_t,
                                     XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupInGroupById");
}

void XoInterfaceEvalGroupOnCardByName(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoNameRef,
                                      XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupOnCardByName");
}

void XoInterfaceEvalGroupInGroupByName(XoExecContext& context, XoObject*, uint32_t, uint32_t, XoNameRef,
                                       XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalGroupInGroupByName");
}

// The object comes as a raw pointer followed by an integer, while the header's form takes a single
// XoObjectPtr. The pointer is not dereferenced, so a null object reaches the same error as a real
// one.
void XoInterfaceEvalCurrentCard(XoExecContext& context, XoObject*, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalCurrentCard");
}

void XoInterfaceEvalStackForCardLookup(XoExecContext& context, XoObject*, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalStackForCardLookup");
}

void XoInterfaceEvalStackOfObject(XoExecContext& context, XoObject*, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalStackOfObject");
}

void XoInterfaceEvalDefaultStack(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalDefaultStack");
}

// There is no object argument, unlike the header's form, so the two are told apart by their
// argument count. Error 87, described there for the case without a menu bar, is not raised here.
void XoInterfaceEvalMenuBar(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalMenuBar");
}

// From here to the menu button function the result is an object reference instead of text. These
// have names of their own rather than overloads, so the error does tell the object form from the
// text form, for instance XoInterfaceEvalTopStackObject from XoInterfaceEvalTopStack.
void XoInterfaceEvalFirstSelectedObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalFirstSelectedObject");
}

void XoInterfaceEvalTopStackObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalTopStackObject");
}

void XoInterfaceEvalClickStackObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalClickStackObject");
}

void XoInterfaceEvalMouseStackObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseStackObject");
}

void XoInterfaceEvalClickFieldObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalClickFieldObject");
}

void XoInterfaceEvalSelectedFieldObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedFieldObject");
}

void XoInterfaceEvalSelectedImageObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedImageObject");
}

void XoInterfaceEvalFoundFieldObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalFoundFieldObject");
}

void XoInterfaceEvalMouseControlObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseControlObject");
}

void XoInterfaceEvalFocusedObjectOfCard(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalFocusedObjectOfCard");
}

void XoInterfaceEvalMenuButtonObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalMenuButtonObject");
}

// The kind is not compared with anything: "all" and an unknown word both raise the error, although
// the header lets an unknown word do nothing. No queued input is discarded, so events that were
// waiting are still delivered later.
void XoInterfaceEvalFlushEvents(XoExecContext& context, XoNameRef, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalFlushEvents");
}

// The first point is a copy and the second a reference, so a caller may pass the same variable for
// both. It then keeps its original coordinates, which look plausible but have not been converted.
void XoInterfaceEvalGlobalLoc(XoExecContext& context, XoPoint, XoPoint&) {
    context.raiseNotBuilt("XoInterfaceEvalGlobalLoc");
}

void XoInterfaceEvalLocalLoc(XoExecContext& context, XoPoint, XoPoint&) {
    context.raiseNotBuilt("XoInterfaceEvalLocalLoc");
}

void XoInterfaceEvalIntersect(XoExecContext& context, XoObject*, uint32_t, XoObject*, uint32_t, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIntersect");
}

// The threshold text is not parsed. "pixels" and a meaningless word both end in the not-built
// error, and error 748 for a bad threshold does not occur here.
void XoInterfaceEvalIntersectWithThreshold(XoExecContext& context, XoObject*, uint32_t, XoObject*, uint32_t,
                                           XoStringRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIntersectWithThreshold");
}

// The header's promise that these tests never fail holds for the built operation. For now the call
// raises an error and writes neither true nor false, so a condition using it has no answer to
// branch on.
void XoInterfaceEvalIsAColor(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsAColor");
}

// The negated test does not call the positive one and invert it. Building XoInterfaceEvalIsAColor
// alone leaves this one pending, and the same goes for the point, rectangle and "is within" pairs.
void XoInterfaceEvalIsNotAColor(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsNotAColor");
}

void XoInterfaceEvalIsAPoint(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsAPoint");
}

void XoInterfaceEvalIsNotAPoint(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsNotAPoint");
}

void XoInterfaceEvalIsARectangle(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsARectangle");
}

void XoInterfaceEvalIsNotARectangle(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsNotARectangle");
}

void XoInterfaceEvalIsWithin(XoExecContext& context, XoPoint, XoRectangle, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsWithin");
}

void XoInterfaceEvalIsNotWithin(XoExecContext& context, XoPoint, XoRectangle, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalIsNotWithin");
}

// The button number is ignored, so there is no range check: button 1 and button 99 raise the same
// error.
void XoInterfaceEvalMouse(XoExecContext& context, uint32_t, XoNameRef&) {
    context.raiseNotBuilt("XoInterfaceEvalMouse");
}

void XoInterfaceEvalMouseClick(XoExecContext& context, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseClick");
}

// The built operation's fallback, black with "not supported" in the result, is not produced here.
// The colour variable keeps its earlier value.
void XoInterfaceEvalMouseColor(XoExecContext& context, XoColor&) {
    context.raiseNotBuilt("XoInterfaceEvalMouseColor");
}

void XoInterfaceEvalScreenColors(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenColors");
}

// Three bools stand side by side, in the header's order: usable area, plural, display flag.
// Swapped arguments compile without a warning about types.
void XoInterfaceEvalScreenRect(XoExecContext& context, bool, bool, bool, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalScreenRect");
}

void XoInterfaceEvalSelectedButton(XoExecContext& context, bool, int32_t, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedButton");
}

// The object's kind is not tested, so error 527 for an object that is neither a card nor a stack
// is not raised. The error is the same whatever object is passed.
void XoInterfaceEvalSelectedButtonOf(XoExecContext& context, bool, int32_t, XoObject*, uint32_t,
                                     XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedButtonOf");
}

void XoInterfaceEvalSelectedChunkOf(XoExecContext& context, XoObject*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedChunkOf");
}

void XoInterfaceEvalSelectedLineOf(XoExecContext& context, XoObject*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedLineOf");
}

void XoInterfaceEvalSelectedLocOf(XoExecContext& context, XoObject*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedLocOf");
}

void XoInterfaceEvalSelectedTextOf(XoExecContext& context, XoObject*, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalSelectedTextOf");
}

// The data comes as a general value here and as a string in the header, which makes these two
// overloads. The bytes are not read and no stack is created, so there is nothing to dispose of
// after the error.
void XoInterfaceEvalStackFromData(XoExecContext& context, XoValueRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalStackFromData");
}

// The container kind is not checked against the header's range of 7 to 18: kinds 7, 18 and 40 all
// raise this one error. It names the function, not the kind of template that was asked for.
void XoInterfaceEvalTemplateObject(XoExecContext& context, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoInterfaceEvalTemplateObject");
}

void XoInterfaceEvalTextHeightSum(XoExecContext& context, XoObject*, uint32_t, int32_t&) {
    context.raiseNotBuilt("XoInterfaceEvalTextHeightSum");
}

// The chunk pointer is not followed and no reference is resolved, so errors do not need to be
// locked around this call. The error raised here reaches the caller's context directly.
void XoInterfaceEvalThereIsAnObject(XoExecContext& context, XoChunk*, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalThereIsAnObject");
}

void XoInterfaceEvalThereIsNotAnObject(XoExecContext& context, XoChunk*, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalThereIsNotAnObject");
}

void XoInterfaceEvalTopStackOf(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoInterfaceEvalTopStackOf");
}

void XoInterfaceEvalWithin(XoExecContext& context, XoObject*, uint32_t, XoPoint, bool&) {
    context.raiseNotBuilt("XoInterfaceEvalWithin");
}

// The mark is a structure filled through the reference, so after the error none of its fields has
// been set by this call. It must not be used to read or change text.
void XoInterfaceMarkFunctionChunk(XoExecContext& context, XoObject*, uint32_t, uint32_t, bool,
                                  XoTextChunkMark&) {
    context.raiseNotBuilt("XoInterfaceMarkFunctionChunk");
}

void XoInterfaceMarkObjectText(XoExecContext& context, XoObject*, uint32_t, bool, XoTextChunkMark&) {
    context.raiseNotBuilt("XoInterfaceMarkObjectText");
}

// One rectangle is returned as a structure here, while the function below returns its rectangles
// as text. The two bools mean working area and then effective in both.
void XoPropertyEvalScreenRect(XoExecContext& context, bool, bool, XoRectangle&) {
    context.raiseNotBuilt("XoPropertyEvalScreenRect");
}

void XoPropertyEvalScreenRects(XoExecContext& context, bool, bool, XoStringRef&) {
    context.raiseNotBuilt("XoPropertyEvalScreenRects");
}

// Unlike the functions above, this one also reports through its return value, so a caller may see
// the failure in either place.
bool XoObjectResolveFromText(XoExecContext& context, XoStringRef, XoObjectPtr&) {
    context.raiseNotBuilt("XoObjectResolveFromText");
    // A non-void function must return a value, as running off its end is undefined behaviour.
    // False matches the object reference, which has not been filled in; true would invite the
    // caller to use it.
    return false;
}
