// The main loop: one turn at a time on the main-loop fiber. A turn first makes the quit test
// (nothing open, nothing pending: "shutDown", then quit), then waits for up to Xomaxwait seconds
// delivering what falls due, then tidies up between turns.
#pragma once

#include <cstdint>

class XoObject;

// False when the program is to quit (the turn then did nothing else).
bool XoMainLoopTurn();
// Without a user interface, an error that no handler caught during a turn has its numbered
// lines written to standard error after the turn (the message path wrote its first line); this
// counts the turns that did so.
extern uint32_t Xouncaughterrors;
// Writes the list's lines on standard error, each ended by a line feed, and empties the list;
// false when it held none. The execution errors' lines follow their header (written once).
class XoScriptErrorList;
bool XoScriptErrorListWrite(XoScriptErrorList& list);
// Whether a stack counts as open for the quit test (see main_loop.cpp).
bool XoMainLoopHasOpenStacks();
// The current card of the default stack: where "shutDown", "shutDownRequest" and "signal" go
// (null without one).
XoObject* XoDefaultStackCurrentCard();
