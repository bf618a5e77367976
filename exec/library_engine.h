// Command and function library: the engine: handlers, messages, control structures,
// variables, "do", parameters and the environment.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"

struct XoMessageNameCache;
class XoContainer;

// A range of a variable's text (or of its bytes) that "delete" removes: the container (the
// variable and the path of an element) is owned by the record.
struct XoVariableChunk {
    XoContainer* container = nullptr;
    uint32_t chunkType = 0;
    uint32_t start = 0;
    uint32_t finish = 0;
};

// Extensions (made by modules/vm/extensions.cpp): load every module of a file or data value, the
// first as the extension and the others as its support modules, or unload one by name; failures
// are texts in the result.
void XoEngineExecLoadExtensionFromFile(XoExecContext& context, XoStringRef path, XoStringRef resource_path);
void XoEngineExecLoadExtensionFromData(XoExecContext& context, XoDataRef data, XoStringRef resource_path);
void XoEngineExecUnloadExtension(XoExecContext& context, XoStringRef name);

void XoDebuggingExecBreakpoint(XoExecContext& context, uint16_t line, uint16_t column);
// Sends "assertError" (handler name, line, column, long id) to the context's object.
void XoEngineExecSendAssertError(XoExecContext& context, uint16_t line, uint16_t column);
void XoEngineCallHandler(XoExecContext& context, XoScriptHandler* private_handler, XoParameter* parameters,
                         XoNameRef name, uint16_t line, uint16_t column, bool external, bool is_function);
void XoEngineClearParameters(XoExecContext& context, XoParameter* parameters);
void XoEngineEvalIsStrictlyNothing(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsStrictlyABoolean(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsStrictlyAnInteger(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsStrictlyAReal(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsStrictlyAString(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsStrictlyABinaryString(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsStrictlyAnArray(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyNothing(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyABoolean(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyAnInteger(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyAReal(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyAString(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyABinaryString(XoExecContext& context, XoValueRef value, bool& r_result);
void XoEngineEvalIsNotStrictlyAnArray(XoExecContext& context, XoValueRef value, bool& r_result);
// The engine's identity, the names it knows and the running handler's parameters.
void XoEngineEvalVersion(XoExecContext& context, XoNameRef& r_name);
void XoEngineEvalBuildNumber(XoExecContext& context, int32_t& r_integer);
void XoEngineEvalPlatform(XoExecContext& context, XoNameRef& r_name);
void XoEngineEvalProcessor(XoExecContext& context, XoStringRef& r_string);
// The running mode's name ("installer", or "installer command line" without a user interface).
void XoEngineEvalEnvironment(XoExecContext& context, XoNameRef& r_name);
void XoEngineEvalMachine(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalSystemVersion(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalSysError(XoExecContext& context, uint32_t& r_code);
// The recorded command name and arguments (an array under the keys 1, 2, ...); an index of 0 is
// error 862, one past the last the empty string.
void XoEngineEvalCommandName(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalCommandArguments(XoExecContext& context, XoArrayRef& r_array);
void XoEngineEvalCommandArgumentAtIndex(XoExecContext& context, uint32_t index, XoStringRef& r_string);
// Whether the abort key was pressed while interrupts were not allowed.
void XoEngineEvalInterrupt(XoExecContext& context, bool& r_result);
// The timed send (the result is the new message's id; error 807 when the display refuses), the
// cancel of one by its id, and the list of those waiting.
void XoEngineExecSendInTime(XoExecContext& context, XoStringRef message, XoObject* object, uint32_t part,
                            double delay, uint32_t unit);
void XoEngineExecCancelMessage(XoExecContext& context, uint32_t message_id);
void XoEngineEvalPendingMessages(XoExecContext& context, XoStringRef& r_string);
// The stack size of the main-loop fiber asked for (settable) and in force, and the recursion
// limit (a setting is raised to at least three times the stack in use and 65536, and kept
// 65536 below the stack size in force).
// The rates of the wait loop: idleRate (milliseconds, idleTicks the same in ticks), syncRate
// (milliseconds between steps of moves) and moveSpeed (pixels a second); a rate below 2
// becomes 1.
void XoEngineGetIdleRate(XoExecContext& context, uint16_t& r_value);
void XoEngineSetIdleRate(XoExecContext& context, uint16_t value);
void XoEngineGetIdleTicks(XoExecContext& context, uint16_t& r_value);
void XoEngineSetIdleTicks(XoExecContext& context, uint16_t value);
void XoEngineGetSyncRate(XoExecContext& context, uint16_t& r_value);
void XoEngineSetSyncRate(XoExecContext& context, uint16_t value);
void XoEngineGetMoveSpeed(XoExecContext& context, uint16_t& r_value);
void XoEngineSetMoveSpeed(XoExecContext& context, uint16_t value);
void XoEngineGetAllowInterrupts(XoExecContext& context, bool& r_value);
void XoEngineSetAllowInterrupts(XoExecContext& context, bool value);
void XoEngineGetStackLimit(XoExecContext& context, uint32_t& r_value);
void XoEngineSetStackLimit(XoExecContext& context, uint32_t value);
void XoEngineGetEffectiveStackLimit(XoExecContext& context, uint32_t& r_value);
void XoEngineGetRecursionLimit(XoExecContext& context, uint32_t& r_value);
void XoEngineSetRecursionLimit(XoExecContext& context, uint32_t value);
void XoEngineEvalCommandNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalFunctionNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalPropertyNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalConstantNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalGlobalNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalLocalNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalVariableNames(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalParamCount(XoExecContext& context, int32_t& r_integer);
void XoEngineEvalParam(XoExecContext& context, int32_t index, XoValueRef& r_value);
void XoEngineEvalParams(XoExecContext& context, XoStringRef& r_string);
// "answer effect" and "answer record": there is no effect chooser or recording dialog, so both
// empty the result ("answer effect" also empties it).
void XoDialogExecAnswerEffect(XoExecContext& context);
void XoDialogExecAnswerRecord(XoExecContext& context);
void XoEngineEvalResult(XoExecContext& context, XoValueRef& r_value);
// Library stacks (exec/interface_stacks.cpp): "start using" finds a stack by name from the
// default stack (error 568 when there is none, 845 when its script does not parse), moves it to
// the end of the library stacks and sends it "libraryStack"; "stop using" takes it out (568
// for a name that finds nothing, 575 for an object that is no stack) and sends "releaseStack".
void XoEngineExecStartUsingStack(XoExecContext& context, XoObject* stack);
void XoEngineExecStartUsingStackByName(XoExecContext& context, XoStringRef name);
void XoEngineExecStopUsingStack(XoExecContext& context, XoObject* stack);
void XoEngineExecStopUsingStackByName(XoExecContext& context, XoStringRef name);
// The stacksInUse (libraries) property: the short names of the library stacks, the last started
// first.
void XoEngineGetStacksInUse(XoExecContext& context, XoNameRef key, XoStringRef& r_names);
// The object-model operations of messages and script lists (objects/message_library.cpp).
// The messageMessages property: while true, every handler run is reported to the target as
// "messageHandled" and every message that reaches the end of the path as "messageNotHandled".
void XoEngineGetMessageMessages(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetMessageMessages(XoExecContext& context, XoNameRef key, bool value);
void XoEngineEvalFrontScripts(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalBackScripts(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalMe(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalTarget(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalTargetContents(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalOwner(XoExecContext& context, XoObject* object, uint32_t part, XoValueRef& r_value);
// The owner's pair (error 92 without an owner, or for a main stack); the target's (error 92
// without one).
void XoEngineEvalOwnerObject(XoExecContext& context, XoObject* object, uint32_t part, XoObjectPtr& r_owner);
// The object a text names when read as an object reference ("me", "the owner of me", a long
// id) in the running context; false when it does not parse as one or names none (its errors
// are added unless the error lists are locked).
bool XoObjectResolveFromText(XoExecContext& context, XoStringRef text, XoObjectPtr& r_object);
// The same, telling whether the text parsed as one object reference.
bool XoObjectResolveFromText(XoExecContext& context, XoStringRef text, XoObjectPtr& r_object, bool& r_parsed);
void XoEngineEvalTargetObject(XoExecContext& context, XoObjectPtr& r_target);
void XoEngineEvalValue(XoExecContext& context, XoStringRef text, XoValueRef& r_value);
void XoEngineEvalValueWithObject(XoExecContext& context, XoStringRef text, XoObject* object, uint32_t part,
                                 XoValueRef& r_value);
// Evaluates the actual parameters of a call: each that names a variable gets a container (so
// that the callee can bind it by reference), written to `containers` in order; the first
// `inline_count` plain variables fill the caller's `inline_containers` instead of new ones. The
// caller deletes the others.
bool XoEngineEvaluateParameters(XoExecContext& context, XoParameter* parameters, XoContainer** containers,
                                XoContainer* inline_containers, uint32_t inline_count, uint16_t line,
                                uint16_t column, bool is_function);
void XoEngineExecDebugDo(XoExecContext& context, XoStringRef text, uint16_t line, uint16_t column);
void XoEngineExecDo(XoExecContext& context, XoStringRef text, uint16_t line, uint16_t column);
void XoEngineExecDoInCaller(XoExecContext& context, XoStringRef text, uint16_t line, uint16_t column);
void XoEngineExecDeleteVariable(XoExecContext& context, XoVariableReference* variable);
void XoEngineExecDeleteVariableChunks(XoExecContext& context, XoVariableChunk* chunks, uint32_t count);
void XoEngineExecGet(XoExecContext& context, XoExecValue& x_value);
void XoEngineExecIf(XoExecContext& context, XoExpression* condition, XoStatement* then_list,
                    XoStatement* else_list, uint16_t line, uint16_t column);
void XoEngineExecPutIntoMessage(XoExecContext& context, XoStringRef value);
void XoEngineExecPutUnicodeIntoMessage(XoExecContext& context, XoDataRef value);
void XoEngineExecPutIntoMessageWithMode(XoExecContext& context, XoStringRef value, uint32_t mode);
void XoEngineExecQuit(XoExecContext& context, int32_t exit_code);
void XoEngineExecRepeatCount(XoExecContext& context, XoStatement* body, XoExpression* count, uint16_t line,
                             uint16_t column);
void XoEngineExecRepeatForEach(XoExecContext& context, XoStatement* body, XoExpression* list,
                               XoVariableReference* loop_variable, uint32_t chunk_type, uint16_t line,
                               uint16_t column);
void XoEngineExecRepeatForever(XoExecContext& context, XoStatement* body, XoExpression* condition,
                               uint16_t line, uint16_t column);
void XoEngineExecRepeatUntil(XoExecContext& context, XoStatement* body, XoExpression* condition,
                             uint16_t line, uint16_t column);
void XoEngineExecRepeatWhile(XoExecContext& context, XoStatement* body, XoExpression* condition,
                             uint16_t line, uint16_t column);
void XoEngineExecRepeatWith(XoExecContext& context, XoStatement* body, XoExpression* step_expression,
                            XoExpression* start, XoExpression* finish, XoVariableReference* variable,
                            double step, uint16_t line, uint16_t column);
void XoEngineExecReturn(XoExecContext& context, XoValueRef value);
// "return" of a computed number, kept as a real until it is wanted as a value.
void XoEngineExecReturnReal(XoExecContext& context, double real);
void XoEngineExecReturnValue(XoExecContext& context, XoValueRef value);
void XoEngineExecReturnError(XoExecContext& context, XoValueRef value);
void XoEngineExecSwitch(XoExecContext& context, XoExpression* switch_expression, XoExpression** cases,
                        uint32_t case_count, int32_t default_index, const uint32_t* case_starts,
                        XoStatement* body, uint16_t line, uint16_t column);
void XoEngineExecThrow(XoExecContext& context, XoStringRef text);
void XoEngineExecTry(XoExecContext& context, XoStatement* try_list, XoStatement* catch_list,
                     XoStatement* finally_list, XoVariableReference* catch_variable, uint16_t line,
                     uint16_t column);
void XoEngineExecWaitFor(XoExecContext& context, double amount, uint32_t unit, bool messages);
// "wait with messages": up to 60 seconds, returning at the first message or event.
void XoEngineExecWaitForMessages(XoExecContext& context);
void XoEngineExecWaitUntil(XoExecContext& context, XoExpression* condition, bool messages);
void XoEngineExecWaitWhile(XoExecContext& context, XoExpression* condition, bool messages);
void XoEngineFindHandler(XoExecContext& context, XoNameRef name, bool is_function,
                         XoScriptHandler*& r_handler);

// Built queries of this area.
void XoEngineEvalRandomUuid(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalMd5Uuid(XoExecContext& context, XoStringRef namespace_id, XoStringRef name,
                         XoStringRef& r_string);
void XoEngineEvalSha1Uuid(XoExecContext& context, XoStringRef namespace_id, XoStringRef name,
                          XoStringRef& r_string);
void XoLegacyEvalHasMemory(XoExecContext& context, uint32_t size, bool& r_result);
void XoLegacyEvalHeapSpace(XoExecContext& context, int32_t& r_integer);
void XoLegacyEvalStackSpace(XoExecContext& context, int32_t& r_integer);
void XoLegacyEvalIsNumber(XoExecContext& context, XoStringRef string, bool& r_result);
void XoScriptingEvalAlternateLanguages(XoExecContext& context, XoStringRef& r_string);
// "do TEXT as LANGUAGE": refused with error 697 while secure mode bars other languages; with no
// scripting host on this platform the result is "alternate language not found".
void XoEngineExecDoInLanguage(XoExecContext& context, XoStringRef text, XoStringRef language);
// Messages to other programs. This platform has no inter-application messages: send to program
// checks its type (exactly 8 characters, else 529) and the process category of secure mode
// (681), then answers "not supported" in the result, as reply does; the request forms put the
// empty answer into "it" with "not supported" in the result.
void XoEngineExecSendToProgram(XoExecContext& context, XoStringRef message, XoStringRef program,
                               XoStringRef type, bool wait);
void XoEngineExecReply(XoExecContext& context, XoStringRef text, XoStringRef keyword);
void XoEngineExecReplyError(XoExecContext& context, XoStringRef text, XoStringRef keyword);
void XoEngineExecRequestAppleEventData(XoExecContext& context, uint32_t item, XoStringRef keyword);
void XoEngineExecRequestFromProgram(XoExecContext& context, XoStringRef item, XoStringRef program);

// The message path (objects/message_library.cpp): the running object, the target and owners by
// name or as objects, text evaluated as an expression, and the deliveries of send, call, send
// script, dispatch, the front- and back-script lists and the message and error-dialog locks.
void XoEngineEvalMe(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalTarget(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalTargetContents(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalTargetObject(XoExecContext& context, XoObjectPtr& r_target);
void XoEngineEvalOwner(XoExecContext& context, XoObject* object, uint32_t part, XoValueRef& r_value);
void XoEngineEvalOwnerObject(XoExecContext& context, XoObject* object, uint32_t part, XoObjectPtr& r_owner);
void XoEngineEvalValue(XoExecContext& context, XoStringRef text, XoValueRef& r_value);
void XoEngineEvalValueWithObject(XoExecContext& context, XoStringRef text, XoObject* object, uint32_t part,
                                 XoValueRef& r_value);
void XoEngineEvalFrontScripts(XoExecContext& context, XoStringRef& r_string);
void XoEngineEvalBackScripts(XoExecContext& context, XoStringRef& r_string);
// `names` (the send statement's) remembers the name of a plain message text it sent last.
void XoEngineExecSend(XoExecContext& context, XoStringRef message, XoObjectPtr* target,
                      XoMessageNameCache* names = nullptr);
void XoEngineExecCall(XoExecContext& context, XoStringRef message, XoObjectPtr* target,
                      XoMessageNameCache* names = nullptr);
void XoEngineExecSendScript(XoExecContext& context, XoStringRef script, XoObjectPtr* target);
// Asks for the object's script editor ("editScript" to the current card of its stack), with
// lockMessages cleared for the duration; `at` may be null.
void XoEngineExecEditScript(XoExecContext& context, XoObjectPtr object, XoStringRef at);
void XoEngineExecDispatch(XoExecContext& context, uint32_t handler_type, XoNameRef message,
                          XoObjectPtr* target, XoParameter* parameters);
// "log": the evaluated parameters go to the handler the logMessage names (nothing when it is
// empty), along the message path from the running object; its result becomes "it".
void XoEngineExecLog(XoExecContext& context, XoParameter* parameters);
void XoEngineExecInsertScriptOfObjectInto(XoExecContext& context, XoObject* object, bool front);
void XoEngineExecRemoveScriptFrom(XoExecContext& context, XoObject* object, bool front);
void XoEngineExecRemoveAllScriptsFrom(XoExecContext& context, bool front);
void XoEngineExecLockMessages(XoExecContext& context);
void XoEngineExecUnlockMessages(XoExecContext& context);
void XoEngineExecLockErrors(XoExecContext& context);
void XoEngineExecUnlockErrors(XoExecContext& context);
