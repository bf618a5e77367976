// The library operations of library_engine.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_engine.h"

#include "script/interpreter/exec_context.h"

// Supplies link targets for library operations whose real bodies do not exist yet, so code that
// calls them builds and a script that reaches one gets an error instead of a silent no-op. Control
// goes straight from the caller into one raiseNotBuilt call and back; the context is the sole
// argument used. Out arguments keep whatever the caller put in them, so the context's error state
// has to be looked at before an output is read. The name is a hand-written literal, so a renamed
// function needs its string changed too. Giving an operation its real body elsewhere means
// deleting its stub here, or the linker meets two definitions.
void XoDebuggingExecBreakpoint(XoExecContext& context, uint16_t, uint16_t) {
    context.raiseNotBuilt("XoDebuggingExecBreakpoint");
}

void XoDialogExecAnswerEffect(XoExecContext& context) {
    context.raiseNotBuilt("XoDialogExecAnswerEffect");
}

void XoDialogExecAnswerRecord(XoExecContext& context) {
    context.raiseNotBuilt("XoDialogExecAnswerRecord");
}

// The index is not looked at, so 0, 1 and an index past the last argument all end in the same
// error, and the string reference is left as it came in.
void XoEngineEvalCommandArgumentAtIndex(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalCommandArgumentAtIndex");
}

// No array is created here. A caller that releases the reference afterwards depends on the value
// it set before the call.
void XoEngineEvalCommandArguments(XoExecContext& context, XoArrayRef&) {
    context.raiseNotBuilt("XoEngineEvalCommandArguments");
}

void XoEngineEvalCommandName(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalCommandName");
}

void XoEngineEvalFrontScripts(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalFrontScripts");
}

void XoEngineEvalBackScripts(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalBackScripts");
}

void XoEngineEvalMachine(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalMachine");
}

void XoEngineEvalSystemVersion(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalSystemVersion");
}

void XoEngineEvalMe(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalMe");
}

void XoEngineEvalPendingMessages(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalPendingMessages");
}

void XoEngineEvalRandomUuid(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalRandomUuid");
}

void XoEngineEvalTarget(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalTarget");
}

void XoEngineEvalTargetContents(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalTargetContents");
}

void XoEngineEvalEnvironment(XoExecContext& context, XoNameRef&) {
    context.raiseNotBuilt("XoEngineEvalEnvironment");
}

// The flag is not set to false on the way out. A caller that declares the bool without a value and
// reads it after the error reads an indeterminate one.
void XoEngineEvalInterrupt(XoExecContext& context, bool&) {
    context.raiseNotBuilt("XoEngineEvalInterrupt");
}

// Takes the same parameter types as XoEngineEvalSha1Uuid, so the compiler would not notice the two
// being swapped in a call or a table; the literal in the error is what tells them apart.
void XoEngineEvalMd5Uuid(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalMd5Uuid");
}

void XoEngineEvalSha1Uuid(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef&) {
    context.raiseNotBuilt("XoEngineEvalSha1Uuid");
}

// The object pointer is never dereferenced, so a null object gives the same error as a real one.
// The result type is what separates this from XoEngineEvalOwnerObject: a value here, an object
// pointer there.
void XoEngineEvalOwner(XoExecContext& context, XoObject*, uint32_t, XoValueRef&) {
    context.raiseNotBuilt("XoEngineEvalOwner");
}

void XoEngineEvalOwnerObject(XoExecContext& context, XoObject*, uint32_t, XoObjectPtr&) {
    context.raiseNotBuilt("XoEngineEvalOwnerObject");
}

// A number the caller preset to 0 is still 0 afterwards, so that 0 is a leftover and not an
// answer.
void XoEngineEvalSysError(XoExecContext& context, uint32_t&) {
    context.raiseNotBuilt("XoEngineEvalSysError");
}

void XoEngineEvalTargetObject(XoExecContext& context, XoObjectPtr&) {
    context.raiseNotBuilt("XoEngineEvalTargetObject");
}

void XoEngineEvalValue(XoExecContext& context, XoStringRef, XoValueRef&) {
    context.raiseNotBuilt("XoEngineEvalValue");
}

void XoEngineEvalValueWithObject(XoExecContext& context, XoStringRef, XoObject*, uint32_t, XoValueRef&) {
    context.raiseNotBuilt("XoEngineEvalValueWithObject");
}

// Raises for true and false alike, because the bool is not tested.
void XoEngineExecAssert(XoExecContext& context, uint32_t, bool, XoValueRef) {
    context.raiseNotBuilt("XoEngineExecAssert");
}

// Nothing is looked up, so a number that matches no message raises just as a matching one does.
void XoEngineExecCancelMessage(XoExecContext& context, uint32_t) {
    context.raiseNotBuilt("XoEngineExecCancelMessage");
}

// Neither pointer is followed: a null target, a null parameter list and a filled one behave the
// same, and no parameter is evaluated on the way to the error.
void XoEngineExecDispatch(XoExecContext& context, uint32_t, XoNameRef, XoObjectPtr*, XoParameter*) {
    context.raiseNotBuilt("XoEngineExecDispatch");
}

void XoEngineExecDoInLanguage(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecDoInLanguage");
}

void XoEngineExecEditScript(XoExecContext& context, XoObjectPtr, XoValueRef) {
    context.raiseNotBuilt("XoEngineExecEditScript");
}

void XoEngineExecInsertScriptOfObjectInto(XoExecContext& context, XoObject*, bool) {
    context.raiseNotBuilt("XoEngineExecInsertScriptOfObjectInto");
}

// The expression is not evaluated and the value is not stored, so the variable keeps its contents
// and the mark gets no range. A caller must not go on to use the mark after the error.
void XoEngineExecPutIntoVariableMark(XoExecContext& context, XoValueRef, uint32_t, XoExpression*, bool,
                                     XoTextChunkMark&) {
    context.raiseNotBuilt("XoEngineExecPutIntoVariableMark");
}

void XoEngineExecRemoveAllScriptsFrom(XoExecContext& context, bool) {
    context.raiseNotBuilt("XoEngineExecRemoveAllScriptsFrom");
}

void XoEngineExecRemoveScriptFrom(XoExecContext& context, XoObject*, bool) {
    context.raiseNotBuilt("XoEngineExecRemoveScriptFrom");
}

void XoEngineExecReply(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecReply");
}

void XoEngineExecReplyError(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecReplyError");
}

void XoEngineExecRequestAppleEventData(XoExecContext& context, uint32_t, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecRequestAppleEventData");
}

void XoEngineExecRequestFromProgram(XoExecContext& context, XoStringRef, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecRequestFromProgram");
}

// Shares its parameter types with XoEngineExecCall and XoEngineExecSendScript, so a mix-up between
// the three compiles; the reported name shows which one was reached.
void XoEngineExecSend(XoExecContext& context, XoStringRef, XoObjectPtr*) {
    context.raiseNotBuilt("XoEngineExecSend");
}

void XoEngineExecCall(XoExecContext& context, XoStringRef, XoObjectPtr*) {
    context.raiseNotBuilt("XoEngineExecCall");
}

void XoEngineExecSendInTime(XoExecContext& context, XoStringRef, XoObject*, uint32_t, double, uint32_t) {
    context.raiseNotBuilt("XoEngineExecSendInTime");
}

void XoEngineExecSendScript(XoExecContext& context, XoStringRef, XoObjectPtr*) {
    context.raiseNotBuilt("XoEngineExecSendScript");
}

void XoEngineExecSendToProgram(XoExecContext& context, XoStringRef, XoStringRef, XoStringRef, bool) {
    context.raiseNotBuilt("XoEngineExecSendToProgram");
}

void XoEngineExecSetProperty(XoExecContext& context, XoExpression*, XoValueRef) {
    context.raiseNotBuilt("XoEngineExecSetProperty");
}

// No stack is put into use, so a matching XoEngineExecStopUsingStack has nothing from this call to
// undo, and it raises an error of its own.
void XoEngineExecStartUsingStack(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoEngineExecStartUsingStack");
}

void XoEngineExecStopUsingStack(XoExecContext& context, XoObject*) {
    context.raiseNotBuilt("XoEngineExecStopUsingStack");
}

void XoEngineExecStartUsingStackByName(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecStartUsingStackByName");
}

void XoEngineExecStopUsingStackByName(XoExecContext& context, XoStringRef) {
    context.raiseNotBuilt("XoEngineExecStopUsingStackByName");
}

// Like XoEngineExecPutIntoVariableMark, this leaves the mark unfilled and the expression
// unevaluated.
void XoEngineMarkVariableText(XoExecContext& context, XoExpression*, bool, XoTextChunkMark&) {
    context.raiseNotBuilt("XoEngineMarkVariableText");
}

void XoScriptingEvalAlternateLanguages(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoScriptingEvalAlternateLanguages");
}

void XoLegacyEvalHasMemory(XoExecContext& context, uint32_t, bool&) {
    context.raiseNotBuilt("XoLegacyEvalHasMemory");
}

void XoLegacyEvalHeapSpace(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoLegacyEvalHeapSpace");
}

void XoLegacyEvalStackSpace(XoExecContext& context, int32_t&) {
    context.raiseNotBuilt("XoLegacyEvalStackSpace");
}

// The text is not parsed: "12" and "abc" both leave the bool as it was, so a false found there
// does not mean the text is no number.
void XoLegacyEvalIsNumber(XoExecContext& context, XoStringRef, bool&) {
    context.raiseNotBuilt("XoLegacyEvalIsNumber");
}
