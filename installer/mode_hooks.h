// The mode hooks: the points at which the engine asks the mode it runs in (here the installer)
// for what the engine itself does not have. The script language asks for the nodes of statement
// and function ids that its factories have no class for; this mode adds none. The object model
// asks the mode to make stacks and how they route messages.
#pragma once

#include <cstdint>

class XoExpression;
class XoStack;
class XoStatement;

// A new unparsed statement node for the id, or null when the mode has none (always, here).
XoStatement* XoModeNewStatement(int16_t id);
// A new unparsed function node for the id, or null when the mode has none (always, here).
XoExpression* XoModeNewFunction(int16_t id);

// Stacks the engine makes: a new empty stack, or a copy of the source made with the stack's copy
// constructor. False when memory runs out.
bool XoModeCreateStack(XoStack*& r_stack);
bool XoModeCreateStackCopy(const XoStack& source, XoStack*& r_stack);
// Whether every stack passes its messages straight to its owner (never, in this mode).
bool XoModeRoutesStackMessagesToParent();
// The pending message "internal" (this mode has nothing to do with it).
void XoModeHandleInternalMessage();
// Whether stacks named by script are searched for in the folders of the search-path variables
// and under the home folder. Installer mode opens only the stacks of its own capsule and those
// given by path, so it never searches them.
bool XoModeSearchesStackFolders();
