// The library operations of library_interface_exec.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_interface_exec.h"

#include "script/interpreter/exec_context.h"

// Gives every operation here a linkable body, so a call compiles, links and ends in a reported
// error rather than an unresolved symbol. Control enters with the execution context and the
// operands, goes straight to context.raiseNotBuilt with the function's name as text, and then
// reaches the end of the body. The operands are not read, no state is shared between the
// functions, and they can be called in any order. The name is typed by hand in each body and the
// compiler does not compare it with the function, so a rename has to change both.
void XoInterfaceExecBeep(XoExecContext& context, int32_t) {
    context.raiseNotBuilt("XoInterfaceExecBeep");
}

// The parameters after the context have types but no names, which C++ allows in a definition and
// which keeps compilers from warning about unused parameters. A real body has to name them first.
// The types must stay as declared: changing one defines a separate overload, and calls to the
// declared form then fail to link.
void XoInterfaceExecChooseTool(XoExecContext& context, XoStringRef, int32_t) {
    context.raiseNotBuilt("XoInterfaceExecChooseTool");
}

// XoPoint is taken by value, so its full definition has to be visible here even though the point
// is not used; a forward declaration would be enough for a pointer but not for this.
void XoInterfaceExecClickAt(XoExecContext& context, uint32_t, XoPoint, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecClickAt");
}

// The object pointer is not dereferenced, so a null object gives the same error as a real one. The
// function returns void and has no output parameter, so a caller gets no clone back through this
// signature.
void XoInterfaceExecClone(XoExecContext& context, XoObject*, XoStringRef, bool) {
    context.raiseNotBuilt("XoInterfaceExecClone");
}

// Once a real body exists in another source file, this one has to go in the same change: two
// non-inline definitions with the same signature break the one-definition rule and normally stop
// the link with a duplicate symbol.
void XoInterfaceExecCloseStack(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecCloseStack");
}

void XoInterfaceExecCompactStack(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecCompactStack");
}

// Takes the stack as an operand, unlike XoInterfaceExecRevert, which takes the context alone. The
// two report different names, so the error shows which form was reached.
void XoInterfaceExecRevertStack(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecRevertStack");
}

void XoInterfaceExecCloseDefaultStack(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecCloseDefaultStack");
}

// Has no operand to say what to delete; XoInterfaceExecDeleteObjects is the form that takes a
// list. Neither one calls the other, so building one leaves the other still raising its own error.
void XoInterfaceExecDelete(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecDelete");
}

void XoInterfaceExecFocusOnNothing(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecFocusOnNothing");
}

void XoInterfaceExecGoRecentCard(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecGoRecentCard");
}

void XoInterfaceExecGroupSelection(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecGroupSelection");
}

// Marking and unmarking are separate functions rather than one with a flag, so the reported name
// also gives the direction: this one names Mark, its partner names Unmark.
void XoInterfaceExecMarkAllCards(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecMarkAllCards");
}

void XoInterfaceExecUnmarkAllCards(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecUnmarkAllCards");
}

// Discards nothing and hands nothing back, having no output parameter. XoInterfaceExecPopCardTo is
// the form with a place for a result.
void XoInterfaceExecPopCard(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecPopCard");
}

// Nothing is stored by this call, so a later pop cannot rely on it having had an effect.
void XoInterfaceExecPushCurrentCard(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecPushCurrentCard");
}

void XoInterfaceExecPushRecentCard(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecPushRecentCard");
}

void XoInterfaceExecResetCursors(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecResetCursors");
}

void XoInterfaceExecResetPaint(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecResetPaint");
}

void XoInterfaceExecRevert(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecRevert");
}

void XoInterfaceExecSelectEmpty(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecSelectEmpty");
}

void XoInterfaceExecShowAllCards(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecShowAllCards");
}

void XoInterfaceExecShowMarkedCards(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecShowMarkedCards");
}

void XoInterfaceExecShowGroups(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecShowGroups");
}

void XoInterfaceExecHideGroups(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecHideGroups");
}

void XoInterfaceExecShowMenuBar(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecShowMenuBar");
}

void XoInterfaceExecHideMenuBar(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecHideMenuBar");
}

void XoInterfaceExecShowTaskBar(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecShowTaskBar");
}

void XoInterfaceExecHideTaskBar(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecHideTaskBar");
}

void XoInterfaceExecStopEditingDefaultStack(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecStopEditingDefaultStack");
}

void XoInterfaceExecUndo(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecUndo");
}

void XoInterfaceExecUngroupSelection(XoExecContext& context) {
    context.raiseNotBuilt("XoInterfaceExecUngroupSelection");
}

// The pointer and the number after it are not used to walk a list. A null pointer with 0 and a
// valid pointer with 3 both lead to the same single error, not to one error per object.
void XoInterfaceExecCopyObjectsToContainer(XoExecContext& context, const XoObjectPtr*, uint32_t,
                                           XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecCopyObjectsToContainer");
}

// Fails before anything is copied or removed, so there is no half-done cut to undo: this function
// leaves the source objects and the destination as they were.
void XoInterfaceExecCutObjectsToContainer(XoExecContext& context, const XoObjectPtr*, uint32_t, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecCutObjectsToContainer");
}

// Creates nothing and has no output parameter, so a caller must not go on as if a new card existed
// after the call.
void XoInterfaceExecCreateCard(XoExecContext& context, XoStringRef, XoObject*, bool) {
    context.raiseNotBuilt("XoInterfaceExecCreateCard");
}

void XoInterfaceExecCreateControl(XoExecContext& context, XoStringRef, uint32_t, XoObject*, bool) {
    context.raiseNotBuilt("XoInterfaceExecCreateControl");
}

void XoInterfaceExecCreateScriptOnlyStack(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecCreateScriptOnlyStack");
}

void XoInterfaceExecCreateStack(XoExecContext& context, XoObject*, XoStringRef, bool) {
    context.raiseNotBuilt("XoInterfaceExecCreateStack");
}

void XoInterfaceExecCreateStackWithGroup(XoExecContext& context, XoObject*, XoStringRef, bool) {
    context.raiseNotBuilt("XoInterfaceExecCreateStackWithGroup");
}

void XoInterfaceExecCreateWidget(XoExecContext& context, XoStringRef, XoNameRef, XoObject*, bool) {
    context.raiseNotBuilt("XoInterfaceExecCreateWidget");
}

// The records arrive through a non-const pointer, so the signature lets a body change them; this
// one leaves their contents as passed.
void XoInterfaceExecDeleteObjectChunks(XoExecContext& context, XoFieldTextRecord*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecDeleteObjectChunks");
}

// An empty list is not treated as a quiet success: a count of 0 raises just as a count of 5 does.
void XoInterfaceExecDeleteObjects(XoExecContext& context, const XoObjectPtr*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecDeleteObjects");
}

void XoInterfaceExecGroupControls(XoExecContext& context, const XoObjectPtr*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecGroupControls");
}

void XoInterfaceExecSelectObjects(XoExecContext& context, const XoObjectPtr*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecSelectObjects");
}

void XoInterfaceExecDisableObject(XoExecContext& context, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecDisableObject");
}

void XoInterfaceExecEnableObject(XoExecContext& context, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecEnableObject");
}

void XoInterfaceExecHiliteObject(XoExecContext& context, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecHiliteObject");
}

void XoInterfaceExecUnhiliteObject(XoExecContext& context, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecUnhiliteObject");
}

void XoInterfaceExecHideObject(XoExecContext& context, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecHideObject");
}

// The position is a pointer, so null can be passed where a by-value XoPoint could not express
// that. Here null and a real point give the same result.
void XoInterfaceExecShowObject(XoExecContext& context, XoObjectPtr, const XoPoint*) {
    context.raiseNotBuilt("XoInterfaceExecShowObject");
}

// The XoStatement pointer is not followed, so no effect is looked up or run and the object is not
// hidden first.
void XoInterfaceExecHideObjectWithEffect(XoExecContext& context, XoObjectPtr, XoStatement*) {
    context.raiseNotBuilt("XoInterfaceExecHideObjectWithEffect");
}

void XoInterfaceExecShowObjectWithEffect(XoExecContext& context, XoObjectPtr, const XoPoint*, XoStatement*) {
    context.raiseNotBuilt("XoInterfaceExecShowObjectWithEffect");
}

void XoInterfaceExecDoMenu(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecDoMenu");
}

void XoInterfaceExecDrag(XoExecContext& context, uint32_t, XoPoint, XoPoint, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecDrag");
}

void XoInterfaceExecDrawerStack(XoExecContext& context, XoObject*, XoStringRef, bool, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecDrawerStack");
}

// The first string is not resolved to a stack. A name that matches nothing therefore gives the
// not-built error and not a lookup failure.
void XoInterfaceExecDrawerStackByName(XoExecContext& context, XoStringRef, XoStringRef, bool, uint32_t,
                                      uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecDrawerStackByName");
}

// The array reference is the output and is not assigned. After the call it holds whatever the
// caller put there, so the error must be checked before the array is used.
void XoInterfaceExecExportWidgetToArray(XoExecContext& context, XoObject*, XoArrayRef&) {
    context.raiseNotBuilt("XoInterfaceExecExportWidgetToArray");
}

// The chunk is not evaluated, so whatever evaluating it would do does not happen, and no search
// result is recorded here.
void XoInterfaceExecFind(XoExecContext& context, uint32_t, XoStringRef, XoChunk*) {
    context.raiseNotBuilt("XoInterfaceExecFind");
}

void XoInterfaceExecMarkFind(XoExecContext& context, uint32_t, XoStringRef, XoChunk*) {
    context.raiseNotBuilt("XoInterfaceExecMarkFind");
}

void XoInterfaceExecUnmarkFind(XoExecContext& context, uint32_t, XoStringRef, XoChunk*) {
    context.raiseNotBuilt("XoInterfaceExecUnmarkFind");
}

void XoInterfaceExecFocusOnObject(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecFocusOnObject");
}

void XoInterfaceExecGoHome(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecGoHome");
}

void XoInterfaceExecGrab(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecGrab");
}

void XoInterfaceExecMarkCard(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecMarkCard");
}

void XoInterfaceExecUnmarkCard(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecUnmarkCard");
}

void XoInterfaceExecPushCard(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecPushCard");
}

void XoInterfaceExecStartEditingGroup(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecStartEditingGroup");
}

void XoInterfaceExecStopEditingGroup(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecStopEditingGroup");
}

void XoInterfaceExecStopMovingObject(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecStopMovingObject");
}

void XoInterfaceExecUngroupObject(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecUngroupObject");
}

// Two uint32_t values are followed by a bool, and C++ converts between these types implicitly.
// Swapped arguments can compile without an error, so callers have to match them by position.
void XoInterfaceExecGoCardAsMode(XoExecContext& context, XoObject*, uint32_t, uint32_t, bool) {
    context.raiseNotBuilt("XoInterfaceExecGoCardAsMode");
}

void XoInterfaceExecGoCardInWindow(XoExecContext& context, XoObject*, XoStringRef, uint32_t, bool) {
    context.raiseNotBuilt("XoInterfaceExecGoCardInWindow");
}

// The double is not checked or rounded: 0, -1, 2.5 and NaN all lead to the same error.
void XoInterfaceExecGoRecentOffset(XoExecContext& context, bool, double) {
    context.raiseNotBuilt("XoInterfaceExecGoRecentOffset");
}

void XoInterfaceExecGoRecentEnd(XoExecContext& context, bool) {
    context.raiseNotBuilt("XoInterfaceExecGoRecentEnd");
}

// The string is not inspected, so an empty or wrong one gives the same error as a good one, and
// nothing is opened or read.
void XoInterfaceExecImportAudioClip(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecImportAudioClip");
}

void XoInterfaceExecImportVideoClip(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecImportVideoClip");
}

void XoInterfaceExecImportEps(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecImportEps");
}

void XoInterfaceExecImportStack(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecImportStack");
}

void XoInterfaceExecImportImage(XoExecContext& context, XoStringRef, XoStringRef, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecImportImage");
}

void XoInterfaceExecImportSnapshotOfScreen(XoExecContext& context, const XoRectangle*, const XoPoint*) {
    context.raiseNotBuilt("XoInterfaceExecImportSnapshotOfScreen");
}

// Has two strings where the screen form has none and the object form has an object and a bool. The
// three snapshot functions have different names, so the error tells which source was asked for.
void XoInterfaceExecImportSnapshotOfWindow(XoExecContext& context, const XoRectangle*, const XoPoint*,
                                           XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecImportSnapshotOfWindow");
}

void XoInterfaceExecImportSnapshotOfObject(XoExecContext& context, const XoRectangle*, const XoPoint*,
                                           XoObject*, bool) {
    context.raiseNotBuilt("XoInterfaceExecImportSnapshotOfObject");
}

void XoInterfaceExecImportWidgetFromArray(XoExecContext& context, XoArrayRef, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecImportWidgetFromArray");
}

// The expression is passed unevaluated, as a pointer, and stays that way: it is not run for any
// card, so errors inside it do not surface here.
void XoInterfaceExecMarkCardsWhere(XoExecContext& context, XoExpression*) {
    context.raiseNotBuilt("XoInterfaceExecMarkCardsWhere");
}

void XoInterfaceExecUnmarkCardsWhere(XoExecContext& context, XoExpression*) {
    context.raiseNotBuilt("XoInterfaceExecUnmarkCardsWhere");
}

// Has the same parameter types in the same order as XoInterfaceExecMoveObjectAlongPoints, so a
// call to the wrong one compiles. The reported name is what tells them apart. The points are not
// read and the object does not move, even partly.
void XoInterfaceExecMoveObjectBetween(XoExecContext& context, XoObjectPtr, const XoPoint*, uint32_t, bool,
                                      double, uint32_t, bool, bool) {
    context.raiseNotBuilt("XoInterfaceExecMoveObjectBetween");
}

void XoInterfaceExecMoveObjectAlongPoints(XoExecContext& context, XoObjectPtr, const XoPoint*, uint32_t, bool,
                                          double, uint32_t, bool, bool) {
    context.raiseNotBuilt("XoInterfaceExecMoveObjectAlongPoints");
}

void XoInterfaceExecOpenStackInMode(XoExecContext& context, XoObject*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecOpenStackInMode");
}

void XoInterfaceExecOpenStackByNameInMode(XoExecContext& context, XoStringRef, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecOpenStackByNameInMode");
}

void XoInterfaceExecPlaceGroupOnCard(XoExecContext& context, XoObject*, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecPlaceGroupOnCard");
}

// The value reference is the output and is left unassigned, so the caller's variable keeps its
// earlier value.
void XoInterfaceExecPopCardTo(XoExecContext& context, XoValueRef&) {
    context.raiseNotBuilt("XoInterfaceExecPopCardTo");
}

void XoInterfaceExecPopupStack(XoExecContext& context, XoObject*, const XoPoint*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecPopupStack");
}

void XoInterfaceExecPopupStackByName(XoExecContext& context, XoStringRef, const XoPoint*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecPopupStackByName");
}

void XoInterfaceExecPopupWidget(XoExecContext& context, XoNameRef, const XoPoint*, XoArrayRef) {
    context.raiseNotBuilt("XoInterfaceExecPopupWidget");
}

// The mark comes in by non-const reference, so a body may update it for the caller. This one does
// not, and the mark still describes the text as it was before the call.
void XoInterfaceExecPutIntoFieldMark(XoExecContext& context, XoStringRef, uint32_t, XoObject*, uint32_t,
                                     XoTextChunkMark&) {
    context.raiseNotBuilt("XoInterfaceExecPutIntoFieldMark");
}

void XoInterfaceExecPutIntoObjectMark(XoExecContext& context, XoValueRef, uint32_t, XoObject*, uint32_t,
                                      XoTextChunkMark&) {
    context.raiseNotBuilt("XoInterfaceExecPutIntoObjectMark");
}

void XoInterfaceExecRelayerToLayer(XoExecContext& context, uint32_t, XoObject*, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecRelayerToLayer");
}

// Takes the target as an XoObjectPtr where XoInterfaceExecRelayerToLayer takes a number in the
// same position. XoInterfaceExecRelayerToOwner has no target operand at all.
void XoInterfaceExecRelayerToObject(XoExecContext& context, uint32_t, XoObject*, uint32_t, XoObjectPtr) {
    context.raiseNotBuilt("XoInterfaceExecRelayerToObject");
}

void XoInterfaceExecRelayerToOwner(XoExecContext& context, uint32_t, XoObject*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecRelayerToOwner");
}

void XoInterfaceExecRemoveGroupFromCard(XoExecContext& context, XoObject*, uint32_t, XoObject*) {
    context.raiseNotBuilt("XoInterfaceExecRemoveGroupFromCard");
}

// The two strings are adjacent and of one type, so the compiler cannot catch them being swapped.
// The mark is left unchanged, and no replacement is made.
void XoInterfaceExecReplaceInField(XoExecContext& context, XoStringRef, XoStringRef, XoTextChunkMark&, bool) {
    context.raiseNotBuilt("XoInterfaceExecReplaceInField");
}

// The number is not validated, so a value outside the expected set gets the not-built error and
// not a complaint about the value.
void XoInterfaceExecResetTemplate(XoExecContext& context, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecResetTemplate");
}

// Returns void and has no output parameter, so whether an image was found cannot be read from the
// call itself.
void XoInterfaceExecResolveImageById(XoExecContext& context, XoObject*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecResolveImageById");
}

void XoInterfaceExecResolveImageByName(XoExecContext& context, XoObject*, XoNameRef) {
    context.raiseNotBuilt("XoInterfaceExecResolveImageByName");
}

// The six save functions take identical parameter types: context, object and two strings. A call
// routed to the wrong variant compiles cleanly, and the name in the error is then the quickest way
// to notice. Nothing is written by any of them.
void XoInterfaceExecSaveStack(XoExecContext& context, XoObject*, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecSaveStack");
}

void XoInterfaceExecSaveStackAs(XoExecContext& context, XoObject*, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecSaveStackAs");
}

void XoInterfaceExecSaveStackWithVersion(XoExecContext& context, XoObject*, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecSaveStackWithVersion");
}

void XoInterfaceExecSaveStackAsWithVersion(XoExecContext& context, XoObject*, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecSaveStackAsWithVersion");
}

void XoInterfaceExecSaveStackWithNewestVersion(XoExecContext& context, XoObject*, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecSaveStackWithNewestVersion");
}

void XoInterfaceExecSaveStackAsWithNewestVersion(XoExecContext& context, XoObject*, XoStringRef,
                                                 XoStringRef) {
    context.raiseNotBuilt("XoInterfaceExecSaveStackAsWithNewestVersion");
}

void XoInterfaceExecSelectAllTextOfField(XoExecContext& context, XoObject*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecSelectAllTextOfField");
}

void XoInterfaceExecSelectAllTextOfButton(XoExecContext& context, XoObject*, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecSelectAllTextOfButton");
}

// The range is passed by value and is not checked against the text, so an empty or reversed range
// raises the same error as a valid one, and the selection is not changed here.
void XoInterfaceExecSelectTextOfField(XoExecContext& context, uint32_t, XoObject*, uint32_t, XoRange) {
    context.raiseNotBuilt("XoInterfaceExecSelectTextOfField");
}

void XoInterfaceExecSelectTextOfButton(XoExecContext& context, uint32_t, XoObject*, uint32_t, XoRange) {
    context.raiseNotBuilt("XoInterfaceExecSelectTextOfButton");
}

void XoInterfaceExecSheetStack(XoExecContext& context, XoObject*, XoStringRef, bool) {
    context.raiseNotBuilt("XoInterfaceExecSheetStack");
}

void XoInterfaceExecSheetStackByName(XoExecContext& context, XoStringRef, XoStringRef, bool) {
    context.raiseNotBuilt("XoInterfaceExecSheetStackByName");
}

void XoInterfaceExecShowCards(XoExecContext& context, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecShowCards");
}

// The sort expression is not evaluated and no cards are reordered, so the order before the call is
// the order after it.
void XoInterfaceExecSortCardsOfStack(XoExecContext& context, XoObject*, bool, uint32_t, XoExpression*, bool) {
    context.raiseNotBuilt("XoInterfaceExecSortCardsOfStack");
}

void XoInterfaceExecSortField(XoExecContext& context, XoObject*, uint32_t, uint32_t, bool, uint32_t,
                              XoExpression*) {
    context.raiseNotBuilt("XoInterfaceExecSortField");
}

void XoInterfaceExecType(XoExecContext& context, XoStringRef, uint32_t) {
    context.raiseNotBuilt("XoInterfaceExecType");
}

// The effect arrives by const reference, so this function cannot release or alter it through that
// reference; it remains with the caller after the error.
void XoInterfaceExecVisualEffect(XoExecContext& context, const XoInterfaceVisualEffect&) {
    context.raiseNotBuilt("XoInterfaceExecVisualEffect");
}

// The settings are an output by reference and are not filled in. A caller that declared them
// without initial values must not read them after the error.
void XoInterfacePaletteSettingsStandard(XoExecContext& context, XoPaletteSettings&) {
    context.raiseNotBuilt("XoInterfacePaletteSettingsStandard");
}

// The uint32_t pointer comes without a count, so the signature does not say how many entries it
// leads to. A body that reads it needs that length fixed by some other agreement with the caller.
void XoInterfacePaletteSettingsOptimized(XoExecContext& context, const uint32_t*, XoPaletteSettings&) {
    context.raiseNotBuilt("XoInterfacePaletteSettingsOptimized");
}

void XoInterfacePaletteSettingsCustom(XoExecContext& context, XoStringRef, XoPaletteSettings&) {
    context.raiseNotBuilt("XoInterfacePaletteSettingsCustom");
}

// Leaves the structure as received, so nothing it may hold is released here. Reaching it during
// clean-up also raises an error, under this function's name.
void XoInterfacePaletteSettingsFree(XoExecContext& context, XoPaletteSettings&) {
    context.raiseNotBuilt("XoInterfacePaletteSettingsFree");
}

void XoInterfacePopupButton(XoExecContext& context, XoObject*, const XoPoint*) {
    context.raiseNotBuilt("XoInterfacePopupButton");
}

// The argument is the output and is left unfilled. XoInterfaceVisualEffectMake takes a pointer to
// this type, so after an error here the argument should not be passed on as if it had been made.
void XoInterfaceVisualEffectArgumentMake(XoExecContext& context, XoStringRef, XoStringRef, bool,
                                         XoInterfaceVisualEffectArgument&) {
    context.raiseNotBuilt("XoInterfaceVisualEffectArgumentMake");
}

// Does not touch the effect, so its fields read the same after the call as before it.
void XoInterfaceVisualEffectFree(XoExecContext& context, XoInterfaceVisualEffect&) {
    context.raiseNotBuilt("XoInterfaceVisualEffectFree");
}

// Four uint32_t values stand side by side after the argument pointer, so the compiler cannot
// notice two of them being exchanged. The effect at the end is the output and stays unwritten, and
// the arguments are const and remain as the caller made them.
void XoInterfaceVisualEffectMake(XoExecContext& context, XoStringRef, XoStringRef,
                                 const XoInterfaceVisualEffectArgument*, uint32_t, uint32_t, uint32_t,
                                 uint32_t, XoObject*, XoInterfaceVisualEffect&) {
    context.raiseNotBuilt("XoInterfaceVisualEffectMake");
}
