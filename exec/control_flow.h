// Control structures and the statement-list executor: runs a chain of statements one after the
// other, turns a failed statement into a numbered error and stops at the first status that is
// not normal. Every control structure runs its bodies through it. The statement nodes reach the
// structures through the library's entry points (XoEngineExecIf, XoEngineExecRepeat...,
// XoEngineExecSwitch, XoEngineExecTry, XoEngineExecThrow in exec/library_engine.h).
#pragma once

#include "exec/library_types.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

// The number of "try" statements being run.
extern uint32_t Xotrydepth;

// Runs the list; a failing statement adds `code` at its position. Answers the final status.
uint32_t XoExecStatementList(XoExecContext& context, XoStatement* first, uint16_t code);
// One iteration of a loop body; true when the loop stops (the context then holds the status the
// loop ends with).
bool XoExecLoopBody(XoExecContext& context, XoStatement* body, uint16_t line, uint16_t column);
