// The message path's engine-wide state: the target and default stack saved and restored around
// every send, the locks that stop messages and error reports, the recursion limit, the
// no-user-interface flag and the front and back script lists. The operations are XoObject's
// (object.h); the end of the path (library stacks, back scripts, module handlers) is the root's.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/dl_list.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoParameter;

// Statuses along the path (the execution statuses of the script language).
enum : uint32_t {
    kXoMessageStatusError = 0,
    kXoMessageStatusHandled = 1,
    kXoMessageStatusExitToTop = 6,
    kXoMessageStatusPassed = 8,
    kXoMessageStatusNotHandled = 10,
};

// Handler kinds of messages: 1 command, 2 function, 3 getProp, 4 setProp, 5 before, 6 after.
// The names of the kinds, as notifications report them (index 7 "private").
extern const char* const kXoHandlerKindNames[8];

extern XoObjectPartRef Xotarget; // the object a message was first sent to
extern XoObjectHandle Xodefaultstack;
extern bool Xolockmessages;          // no message is sent while set
extern bool Xomessagemessages;       // handled and unhandled messages are reported
extern XoObjectHandle Xodynamiccard; // the card on the dynamic path
extern bool Xodynamicpath;
extern bool Xolockerrordialogs;
extern XoObjectHandle Xolockerrordialogsobject; // the object that set lockErrorDialogs
extern uint32_t Xorecursionlimit;               // machine-stack bytes script recursion may use
extern bool Xorecursioncheck;                   // the recursion limit is tested
extern const void* Xostackbase;                 // the base of the fiber that runs the engine (null: none)
extern bool Xonoui;                             // no user interface: errors go to standard error
extern bool Xoerrorstostderr;                   // with a screen too (the script runner's choice)
extern const char* Xocommandname;               // the program's command name
extern XoObjectHandle Xomenuobject;             // the object whose menu is up
// The popped-up menu of an object: the menu stack, how many are up, the mouse position when it
// popped up, and the distance a press must move before its release chooses (4 at start).
extern XoObjectHandle Xomenustack;
extern uint8_t Xomenudepth;
extern XoPoint Xomenuclickpoint;
extern uint16_t Xoclicktolerance;

// A node of the front- or back-script list: the object and its removed flag.
class XoScriptListNode : public XoDLList {
  public:
    explicit XoScriptListNode(XoObject* object) : m_object(object) {}
    XoObject* getObject() const { return m_object; }
    bool isRemoved() const { return m_removed != 0; }
    void setRemoved() { m_removed = 1; }
    XoScriptListNode* nextNode() const { return static_cast<XoScriptListNode*>(next()); }

  private:
    XoObject* m_object;
    uint8_t m_removed = 0;
};

extern XoScriptListNode* Xofrontscripts;
extern XoScriptListNode* Xobackscripts;

// Without a user interface: the header of the execution errors' report on standard error
// ("PROGRAM: Script execution error at line L, column C in NAME", the first error's position and
// the object's name), written once for the lines Xoexecerrors holds (a failure passed up through
// several messages, or lines left when the engine quits, get one header).
void XoExecErrorsWriteHeader(XoObject* object);

// The front scripts get the message (each object's own turn, not its owners'); 10 with none.
uint32_t XoFrontScriptsHandle(uint32_t kind, XoNameRef message, XoParameter* parameters);
// The back scripts get the message the same way (the root's stage).
uint32_t XoBackScriptsHandle(uint32_t kind, XoNameRef message, XoParameter* parameters);
// Between turns of the main loop: removes and frees the flagged nodes of both lists.
void XoScriptListsDropFlagged();
// Adds a node for the object at the head of the list (after removing one already there).
bool XoScriptListInsert(XoScriptListNode*& x_list, XoObject* object);
// Unlinks and frees the object's node.
void XoScriptListRemove(XoScriptListNode*& x_list, XoObject* object);
// Flags every node as removed.
void XoScriptListFlagAll(XoScriptListNode* list);
// Frees every node (engine shutdown).
void XoScriptListsClear();
