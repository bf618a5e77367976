// The statement-list executor and the control structures.
#include "exec/control_flow.h"

#include "exec/library_engine.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "runtime/display.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/chunk_iterator.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"
#include "script/parse/node.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <vector>

// Runs lists of statements and builds the script's conditionals, loops and try blocks on them. A
// statement reports how it ended through context.status; XoExecStatementList takes that status out
// of the context and returns it, and each structure consumes the statuses meant for it and puts
// the others back for the one outside. Loops share XoExecLoopBody, which decides after each pass
// whether to stop. XoEngineExecTry walks its lists itself because it must catch errors. Xoexitall
// cuts through all of this, and this counter holds the number of try statements being run.
uint32_t Xotrydepth = 0;

namespace {

// The "for each" chunk kinds as the parser records them.
enum : uint32_t {
    // Bytes, elements and keys have loops of their own in XoEngineExecRepeatForEach; the other
    // kinds go through ForEachChunkType to a text iterator.
    kEachByte = 1,
    kEachCodepoint = 3,
    kEachCodeunit = 4,
    kEachItem = 9,
    kEachLine = 10,
    kEachParagraph = 11,
    kEachToken = 14,
    kEachSentence = 15,
    kEachWord = 16,
    kEachTrueWord = 17,
    kEachElement = 22,
    kEachKey = 23,
};

// Without a screen there is nothing to poll, and loops then run without this check.
bool AbortKeyPressed() {
    return Xoscreen != nullptr && Xoscreen->pollAbortKey();
}

// The loop variable receives the value (consumed).
bool SetLoopVariable(XoExecContext& context, XoVariableReference* variable, XoValueRef value) {
    return XoExpressionPutValue(variable, context, value, kXoPutModeInto);
}

// Payload and type are set together, as the type says which payload member is valid.
bool SetLoopVariableReal(XoExecContext& context, XoVariableReference* variable, double number) {
    XoExecValue value;
    value.payload.real = number;
    value.type = kXoExecValueTypeReal;
    return XoExpressionPutTypedValue(variable, context, value, kXoPutModeInto);
}

// The chunk type each text kind of "for each" walks; other read units walk code points.
uint32_t ForEachChunkType(uint32_t kind) {
    static constexpr struct {
        uint32_t kind;
        uint32_t chunk_type;
    } kChunkTypes[] = {{2, kXoChunkTypeChar},
                       {kEachCodepoint, kXoChunkTypeCodePoint},
                       {kEachCodeunit, kXoChunkTypeCodeUnit},
                       {kEachItem, kXoChunkTypeItem},
                       {kEachLine, kXoChunkTypeLine},
                       {kEachParagraph, kXoChunkTypeParagraph},
                       {kEachToken, kXoChunkTypeToken},
                       {kEachSentence, kXoChunkTypeSentence},
                       {kEachWord, kXoChunkTypeWord},
                       {kEachTrueWord, kXoChunkTypeTrueWord}};
    // Kind 9 finds the item row; a kind without a row, such as 5, falls through to code points.
    for (const auto& row : kChunkTypes)
        if (row.kind == kind) return row.chunk_type;
    return kXoChunkTypeCodePoint;
}

// The element values of an array: by key order when the keys are consecutive integers, else
// in the array's order.
bool CollectElements(XoArrayRef array, bool keys_only, std::vector<XoValueRef>& r_values) {
    // Pairs each integer key with its entry while the plain list is filled in the array's order.
    // The entries are borrowed, with no reference taken, so the array must outlive the list.
    std::vector<std::pair<int32_t, XoValueRef>> indexed;
    bool integers = true;
    uintptr_t position = 0;
    XoNameRef key;
    XoValueRef value;
    while (XoArrayIterate(array, position, key, value)) {
        int32_t index;
        if (integers && XoNameGetArrayIndex(key, index))
            indexed.push_back({index, keys_only ? static_cast<XoValueRef>(key) : value});
        else
            integers = false;
        r_values.push_back(keys_only ? static_cast<XoValueRef>(key) : value);
    }
    // Keys are returned in the array's own order even when all of them are integers; only element
    // values are sorted.
    if (keys_only || !integers || indexed.empty()) return true;
    std::sort(indexed.begin(), indexed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Keys are unique, so they are consecutive exactly when their span equals their count. Keys 3,
    // 1, 2 span 3 - 1 + 1 = 3 for three entries and are used in sorted order; 1, 2, 4 span 4 for
    // three entries and keep the array's order.
    if (indexed.back().first - indexed.front().first + 1 != static_cast<int32_t>(indexed.size())) return true;
    r_values.clear();
    for (const auto& entry : indexed)
        r_values.push_back(entry.second);
    return true;
}

} // namespace

// Runs the list from the given statement to its end or to the first status that is not normal, and
// returns that status. Callers must store the return value in the context themselves, because the
// context is reset to normal after each statement. An empty list returns normal. The code is the
// error recorded at the failing statement's position, so nested structures leave a trail from the
// inside out.
uint32_t XoExecStatementList(XoExecContext& context, XoStatement* first, uint16_t code) {
    // The lists of control structures nest: each level counts against the recursion limit.
    if (first != nullptr && XoStackIsExhaustedForNesting()) {
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, first->line, first->column);
        return kXoExecStatusError;
    }
    for (XoStatement* statement = first; statement != nullptr; statement = statement->next) {
        // Set before the statement runs, so that the context names this statement's position while
        // it is executing.
        context.line = statement->line;
        context.column = statement->column;
        context.status = kXoExecStatusNormal;
        statement->exec(context);
        uint32_t status = context.status;
        context.status = kXoExecStatusNormal;
        if (status == kXoExecStatusNormal) {
            // The request to exit everything ends the list with a normal status. Callers that
            // would carry on, such as loops, must therefore test Xoexitall themselves.
            if (Xoexitall) return kXoExecStatusNormal;
            continue;
        }
        if (status == kXoExecStatusError) {
            // An error that arrives while everything is being exited is dropped and not recorded.
            if (Xoexitall) return kXoExecStatusNormal;
            Xoexecerrors.addAt(code, statement->line, statement->column);
            return kXoExecStatusError;
        }
        // Statuses such as "exit repeat" or "next repeat" are no errors: they leave the list
        // unrecorded, for the enclosing structure to interpret.
        return status;
    }
    return kXoExecStatusNormal;
}

// Runs one pass and returns true when the loop must end. The loop then simply returns, since
// context.status already holds what the enclosing list should see.
bool XoExecLoopBody(XoExecContext& context, XoStatement* body, uint16_t line, uint16_t column) {
    uint32_t status = XoExecStatementList(context, body, kXoExecErrorLoopBody);
    // The list reports an exit of everything as normal, so without this test the loop would start
    // another pass.
    if (status == kXoExecStatusNormal && Xoexitall) {
        context.status = kXoExecStatusNormal;
        return true;
    }
    // "Exit repeat" is used up here and becomes normal. An error, or a status meant for an outer
    // structure, is passed on unchanged. "Next repeat" skips this branch and counts as a completed
    // pass.
    if (status != kXoExecStatusNormal && status != kXoExecStatusNextRepeat) {
        context.status = status == kXoExecStatusExitRepeat ? kXoExecStatusNormal : status;
        return true;
    }
    context.status = kXoExecStatusNormal;
    // Polled after each completed pass, so a loop whose condition never ends it can still be
    // stopped from the keyboard, as an error at the loop's own position.
    if (AbortKeyPressed()) {
        Xoexecerrors.addAt(kXoExecErrorLoopAborted, line, column);
        context.status = kXoExecStatusError;
        return true;
    }
    return false;
}

// Without an else list a false condition runs an empty list, which ends normally.
void XoEngineExecIf(XoExecContext& context, XoExpression* condition, XoStatement* then_list,
                    XoStatement* else_list, uint16_t line, uint16_t column) {
    bool truth;
    if (!context.evalExprAsBool(condition, kXoExecErrorIfCondition, truth)) return;
    context.status = XoExecStatementList(context, truth ? then_list : else_list, kXoExecErrorIfBranch);
    // The branch has moved the context's position to its own statements; it is put back to that of
    // the "if".
    context.line = line;
    context.column = column;
}

// The bodies of all cases form one statement list, and case_starts holds the index at which each
// case begins. The matching case chooses only the entry point; from there execution runs on into
// the following cases until "exit switch" or the end of the list.
void XoEngineExecSwitch(XoExecContext& context, XoExpression* switch_expression, XoExpression** cases,
                        uint32_t case_count, int32_t default_index, const uint32_t* case_starts,
                        XoStatement* body, uint16_t, uint16_t) {
    XoAutoRef<XoString> value;
    // Without an expression the cases are compared with "true", so each case acts as a condition
    // of its own.
    if (switch_expression == nullptr)
        value.reset(XoValueRetainAs(kXoTrueString));
    else if (!context.evalExprAsString(switch_expression, kXoExecErrorSwitchValue, value.out()))
        return;
    int32_t start = default_index;
    // Cases are evaluated in order and only up to the first match, so side effects in later case
    // expressions do not happen. The default is used only when none matches, wherever it stands in
    // the list.
    for (uint32_t i = 0; i < case_count; i++) {
        XoAutoRef<XoString> case_value;
        if (!context.evalExprAsString(cases[i], kXoExecErrorCaseValue, case_value.out())) return;
        // Compares as text under the handler's current case and form settings.
        if (XoStringIsEqualTo(value.get(), case_value.get(), context.getStringOptions())) {
            start = static_cast<int32_t>(case_starts[i]);
            break;
        }
    }
    // A negative index means that there is no default, and nothing runs.
    if (start < 0) return;
    XoStatement* first = body;
    // Walks to the entry point. With starts 0, 2 and 5 and a match on the second case, two
    // statements are skipped, and the run goes on into the statement at index 5 unless something
    // ends it earlier.
    for (int32_t i = 0; i < start && first != nullptr; i++)
        first = first->next;
    uint32_t status = XoExecStatementList(context, first, kXoExecErrorSwitchBody);
    // Only "exit switch" is consumed here; "exit repeat" and the like go on to the loop around the
    // switch.
    context.status = status == kXoExecStatusExitSwitch ? kXoExecStatusNormal : status;
}

// The count is evaluated once, before the first pass, so the body cannot change it. Zero or a
// negative number runs nothing.
void XoEngineExecRepeatCount(XoExecContext& context, XoStatement* body, XoExpression* count, uint16_t line,
                             uint16_t column) {
    int32_t remaining;
    if (!context.evalExprAsInteger(count, kXoExecErrorRepeatCount, remaining)) return;
    for (; remaining > 0; remaining--)
        if (XoExecLoopBody(context, body, line, column)) return;
}

// Evaluates the container once and then walks it in one of three ways: array entries from a list
// collected beforehand, data byte by byte, or text through a chunk iterator that finds one piece
// per pass.
void XoEngineExecRepeatForEach(XoExecContext& context, XoStatement* body, XoExpression* list,
                               XoVariableReference* loop_variable, uint32_t chunk_type, uint16_t line,
                               uint16_t column) {
    XoAutoRef<XoValueHeader> container;
    if (!context.evalExprAsValue(list, kXoExecErrorRepeatCount, container.out())) return;

    if (chunk_type == kEachElement || chunk_type == kEachKey) {
        XoAutoRef<XoArray> array;
        if (!context.convertToArray(container.get(), array.out(), false)) return;
        // The list is complete before the body first runs, and its entries are borrowed from the
        // array held just above, which must stay in scope until the loop ends.
        std::vector<XoValueRef> values;
        CollectElements(array.get(), chunk_type == kEachKey, values);
        for (XoValueRef value : values) {
            if (!SetLoopVariable(context, loop_variable, value)) return;
            if (XoExecLoopBody(context, body, line, column)) return;
        }
        return;
    }
    if (chunk_type == kEachByte) {
        XoAutoRef<XoData> data;
        if (!context.convertToData(container.get(), data.out())) return;
        uint32_t count = XoDataGetLength(data.get());
        // Each pass gets a new data value of length 1, so the loop variable holds binary data and
        // not a number or a character.
        for (uint32_t i = 0; i < count; i++) {
            uint8_t byte;
            XoAutoRef<XoData> piece;
            if (!XoDataGetByteAtIndex(data.get(), i, byte) || !XoDataCreateWithBytes(&byte, 1, piece.out()) ||
                !SetLoopVariable(context, loop_variable, piece.get()))
                return;
            if (XoExecLoopBody(context, body, line, column)) return;
        }
        return;
    }
    XoAutoRef<XoString> text;
    if (!context.convertToString(container.get(), text.out())) return;
    // Each step reads the context's delimiters and compare options afresh, so a delimiter the
    // body changes splits the rest of the text.
    XoTextChunkIteratorHolder chunks(
        XoChunkIteratorCreateForContext(context, text.get(), ForEachChunkType(chunk_type)));
    if (chunks == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // The first step is taken before the loop to detect text without chunks. In that case the body
    // does not run, but the loop variable is still set to empty and does not keep an older value.
    if (!XoChunkIteratorAdvanceForContext(context, *chunks)) {
        SetLoopVariable(context, loop_variable, kXoEmptyString);
        return;
    }
    // The iterator already stands on the first chunk, so the test belongs at the end of the pass.
    do {
        XoAutoRef<XoString> piece;
        if (!XoStringCopySubstring(chunks->text, {chunks->chunkStart, chunks->chunkLength}, piece.out()) ||
            !SetLoopVariable(context, loop_variable, piece.get()))
            return;
        if (XoExecLoopBody(context, body, line, column)) return;
    } while (XoChunkIteratorAdvanceForContext(context, *chunks));
}

// Stores the start minus one step, then adds the step before each pass, so the variable itself
// carries the loop's state. From 1 to 3 it is set to 0, the passes see 1, 2 and 3, and the test
// then finds 3 and stops, leaving 3 in the variable. From 5 to 4 it is set to 4, which already
// meets the end, so no pass runs.
void XoEngineExecRepeatWith(XoExecContext& context, XoStatement* body, XoExpression* step_expression,
                            XoExpression* start, XoExpression* finish, XoVariableReference* variable,
                            double step, uint16_t line, uint16_t column) {
    if (step_expression != nullptr) {
        if (!context.evalExprAsReal(step_expression, kXoExecErrorRepeatWithStep, step)) return;
        // A zero step would leave the variable where it is, and the loop would never reach its
        // end.
        if (step == 0.0) {
            context.raiseError(kXoExecErrorRepeatWithStep, nullptr);
            return;
        }
    }
    double first, last;
    if (!context.evalExprAsReal(start, kXoExecErrorRepeatWithValue, first)) return;
    // This comes before the end value is evaluated, so an end expression that uses the loop
    // variable sees the start minus the step. Swapping the two would change what such scripts
    // compute.
    if (!SetLoopVariableReal(context, variable, first - step)) {
        context.raiseError(kXoExecErrorRepeatWithVariable, nullptr);
        return;
    }
    // The end is evaluated once.
    if (!context.evalExprAsReal(finish, kXoExecErrorRepeatWithValue, last)) return;
    // A plain variable (no subscripts, and no parameter slot, which may carry a caller's path)
    // that holds a number is read and set in place, as evaluating and putting it would.
    bool plain = !variable->hasSubscripts() && !variable->parameter;
    // The number is read back from the variable in each round, so a body that assigns to it steers
    // the loop: setting it to 10 in a loop up to 5 ends it.
    for (;;) {
        double current;
        // Looked up again in each round, so no pointer is kept while the body runs.
        XoVariable* target = plain ? variable->getVariable(context) : nullptr;
        // The body may have put text into the variable; evaluation then converts it, or fails with
        // the loop variable's error. Evaluation is also used once nesting is exhausted, so that
        // limit is treated as it is for other variables.
        if (target != nullptr && target->value.type == kXoExecValueTypeReal &&
            !XoStackIsExhaustedForNesting())
            current = target->value.payload.real;
        else if (!context.evalExprAsReal(variable, kXoExecErrorRepeatWithVariable, current))
            return;
        // The direction of the step decides the comparison. Counting from 3 down to 1 by -1 starts
        // with 4 stored and stops once 1 is read.
        if (step < 0 ? current <= last : current >= last) return;
        // Tries the cheapest way first: overwrite the number in place, then an ordinary typed put
        // on the same variable, and for variables that are not plain a put through the reference.
        // All three store the same value.
        if (target != nullptr && target->putRealInPlace(current + step)) {
        } else if (target != nullptr) {
            XoExecValue next;
            next.payload.real = current + step;
            next.type = kXoExecValueTypeReal;
            if (!target->putTypedValue(context, next, nullptr, 0, kXoPutModeInto)) return;
        } else if (!SetLoopVariableReal(context, variable, current + step)) {
            return;
        }
        if (XoExecLoopBody(context, body, line, column)) return;
    }
}

// Ends only through XoExecLoopBody: an exit, an error, a status for an outer structure or the
// abort key.
void XoEngineExecRepeatForever(XoExecContext& context, XoStatement* body, XoExpression*, uint16_t line,
                               uint16_t column) {
    while (!XoExecLoopBody(context, body, line, column)) {
    }
}

// The condition is tested before each pass, the first included, so the body may not run at all. A
// condition that cannot be evaluated ends the loop as well.
void XoEngineExecRepeatUntil(XoExecContext& context, XoStatement* body, XoExpression* condition,
                             uint16_t line, uint16_t column) {
    for (;;) {
        bool truth;
        if (!context.evalExprAsBool(condition, kXoExecErrorLoopCondition, truth) || truth) return;
        if (XoExecLoopBody(context, body, line, column)) return;
    }
}

// The mirror image of the "until" loop: it goes on while the condition is true, with the same test
// before the first pass.
void XoEngineExecRepeatWhile(XoExecContext& context, XoStatement* body, XoExpression* condition,
                             uint16_t line, uint16_t column) {
    for (;;) {
        bool truth;
        if (!context.evalExprAsBool(condition, kXoExecErrorLoopCondition, truth) || !truth) return;
        if (XoExecLoopBody(context, body, line, column)) return;
    }
}

void XoEngineExecThrow(XoExecContext& context, XoStringRef text) {
    context.raiseErrorText(text);
}

// Steps through the try, catch and finally lists as one state machine. An error in the try list
// moves on to the catch list, or to the finally list when there is none, in which case the error
// is swallowed. A status that leaves the try or catch list is remembered while the finally list
// runs and handed on afterwards. Every way out must lower Xotrydepth again.
void XoEngineExecTry(XoExecContext& context, XoStatement* try_list, XoStatement* catch_list,
                     XoStatement* finally_list, XoVariableReference* catch_variable, uint16_t line,
                     uint16_t column) {
    Xotrydepth++;
    enum { kTry, kCatch, kFinally } phase = kTry;
    uint32_t remembered = kXoExecStatusNormal;
    XoStatement* statement = try_list;
    for (;;) {
        // The end of the try or catch list leads to the finally list, and the end of that one ends
        // the statement. Records left over from statements that still ended normally are cleared
        // in between, so they are not taken for a failure later.
        if (statement == nullptr) {
            if (phase == kFinally) break;
            if (Xoexecerrors.getCount() > 0 || Xoexecerrors.isLocked()) Xoexecerrors.clear();
            phase = kFinally;
            statement = finally_list;
            continue;
        }
        context.line = statement->line;
        context.column = statement->column;
        context.status = kXoExecStatusNormal;
        statement->exec(context);
        uint32_t status = context.status;
        context.status = kXoExecStatusNormal;
        if (status == kXoExecStatusNormal) {
            // Exiting everything leaves the statement at once, without running the finally list.
            if (Xoexitall) break;
            statement = statement->next;
            continue;
        }
        if (status == kXoExecStatusError) {
            if (phase != kTry) {
                // An error in the catch or finally list ends the statement at once.
                Xotrydepth--;
                context.status = kXoExecStatusError;
                return;
            }
            // The error text must be copied into the variable before the records are cleared
            // below, or it would be lost.
            if (catch_variable != nullptr) {
                XoAutoRef<XoString> text;
                if (!Xoexecerrors.copyText(text.out()) ||
                    !SetLoopVariable(context, catch_variable, text.get())) {
                    Xotrydepth--;
                    context.status = kXoExecStatusError;
                    return;
                }
            }
            Xoexecerrors.clear();
            Xoparseerrors.clear();
            // What the foundation left pending belongs to the caught failure too: the statements
            // after it start clean.
            if (XoErrorIsPending()) XoErrorReset();
            // The remembered status is still normal here, so once the error is caught the
            // statement can end normally.
            phase = catch_list != nullptr ? kCatch : kFinally;
            statement = catch_list != nullptr ? catch_list : finally_list;
            continue;
        }
        if (status == kXoExecStatusPass && phase == kCatch) {
            // "pass" in the catch list throws the caught error on.
            XoExecValue caught = XoExecValueMakeNull();
            XoAutoRef<XoString> text;
            if (catch_variable != nullptr) {
                // Reads the variable as it is now, so a catch list that changed the text throws
                // the changed text on.
                catch_variable->eval(context, caught);
                // The holder takes over the converted string; if reading or converting fails, the
                // value is released here and the text stays empty.
                if (!context.hasError() && XoExecValueConvertInPlace(context, caught, kXoExecValueTypeString))
                    text.reset(caught.payload.string);
                else
                    XoExecValueRelease(caught);
                // A failure to read the variable must not replace the error being passed on.
                context.status = kXoExecStatusNormal;
            }
            Xoexecerrors.setText(text.get() != nullptr ? text.get() : kXoEmptyString, false);
            Xoexecerrors.addAt(kXoExecErrorCatchPass, line, column);
            // The finally list still runs, and the error takes effect after it.
            remembered = kXoExecStatusError;
            phase = kFinally;
            statement = finally_list;
            continue;
        }
        // Any other status from the finally list ends that list and is dropped together with what
        // was remembered, so the statement ends normally.
        if (phase == kFinally) {
            remembered = kXoExecStatusNormal;
            break;
        }
        // With "exit repeat" in a try list inside a loop, the finally list runs first; the status
        // then goes back into the context, and XoExecLoopBody ends the loop.
        remembered = status;
        phase = kFinally;
        statement = finally_list;
    }
    Xotrydepth--;
    context.status = remembered;
}
