// The mode hooks: the points at which the engine asks the mode it runs in (here the installer)
// what to do. Installer mode adds no statements or functions of its own (its verbs are reached
// through the "_internal" statement), keeps the command line and the environment, opens no
// stacks named on the command line, uses native windows and dialogs, and refuses to save into
// its own main stack. The object model asks the mode to make stacks and how they route messages.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoExecContext;
class XoExpression;
class XoObject;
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
// The project's main stack, into which the mode refuses to save ("can't save into installer");
// the installer start names it once it is read. Held weakly.
void XoModeSetProjectStack(XoStack* stack);
bool XoModeMaySaveStack(const XoStack* stack);
// Whether every stack passes its messages straight to its owner (never, in this mode).
bool XoModeRoutesStackMessagesToParent();
// The pending message "internal" (this mode has nothing to do with it).
void XoModeHandleInternalMessage();

void XoModePreInitialize();
// The parent's console: a process here already writes to the terminal it was started from.
void XoModeAttachConsole();
bool XoModeSetCommandNameGlobal();
bool XoModeKeepsCommandLine();
bool XoModeKeepsEnvironment();
bool XoModeOpensCommandLineStacks();
bool XoModeCompileScriptNow(uint32_t id);
bool XoModeMarksLegacyArrays();
bool XoModeLegacyArrayFlag();
bool XoModeCheckStackCorruption();
bool XoModeCanAccessUrl();
bool XoModeLoadsSecurityLibrary();
// The "do ... in browser" form: script error 702 and failure.
bool XoModeRunScriptInBrowser(XoExecContext& context);
void XoModeWaitTurn();
void XoModeTimerMessage();
bool XoModeHasDpiAwareness();
bool XoModeSetDpiAwareness();
bool XoModePassKeysToOwner();
bool XoModeBroadcastToMainStacks();
bool XoModeRunsModalLoop();
bool XoModeCanUseWindows();
// Whether a drag may start in a window of the program (always, here).
bool XoModeAllowsDragStart();
bool XoModeEncrypt();
// Input methods of text entry: with the flag the screen places the composition of the object's
// stack window at the card point (x, y) with the line height; without, that window's composition
// is cancelled. Activation switches input methods on or off for the object's stack window.
void XoModeUpdateIme(XoObject* object, bool flag, int16_t x, int16_t y, uint16_t height);
void XoModeActivateIme(XoObject* object, bool enable);
// Whether stacks named by script are searched for in the folders of the search-path variables
// and under the home folder. Installer mode opens only the stacks of its own capsule and those
// given by path, so it never searches them.
bool XoModeSearchesStackFolders();
