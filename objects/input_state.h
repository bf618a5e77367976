// The engine's input state, shared by the dispatcher, the stacks and cards that route events
// and the library: the modifier and mouse-button state of the current event, the mouse position
// and the stack under the mouse, the focused stack, the field and image holding the text and
// paint focus, and the state of a drag and drop.
#pragma once

#include "foundation/text/number_format.h"
#include "graphics/geometry.h"
#include "objects/object_handle.h"

#include <cstdint>

// Modifier bits of the current event.
enum : uint32_t {
    kXoEventModifierShift = 0x1,
    kXoEventModifierControl = 0x2, // the command key
    kXoEventModifierAlt = 0x4,     // the option key
    kXoEventModifierCapsLock = 0x80,
};

// Key codes the routing tests: special keys in the 0xFF00 range, the editing keys above.
enum : uint32_t {
    kXoKeyBackspace = 0xFF08,
    kXoKeyTab = 0xFF09,
    kXoKeyReturn = 0xFF0D,
    kXoKeyEscape = 0xFF1B,
    kXoKeyLeft = 0xFF51,
    kXoKeyUp = 0xFF52,
    kXoKeyRight = 0xFF53,
    kXoKeyDown = 0xFF54,
    kXoKeyInsert = 0xFF63,
    kXoKeyKeypadEnter = 0xFF8D,
    kXoKeyF1 = 0xFFBE,
    kXoKeyF35 = 0xFFE0,
    kXoKeyDelete = 0xFFFF,
    kXoKeyCopy = 0x1004FF02,
    kXoKeyCut = 0x1004FF03,
    kXoKeyPaste = 0x1004FF04,
    kXoKeyUndo = 0x1004FF65,
    kXoKeyHelp = 0x1004FF6A,
};

// The drag actions: what a drop target accepts and a source allows (none 0, move 1, copy 2,
// link 4; the allowed actions are a set of those bits).
enum : int32_t {
    kXoDragActionNone = 0,
    kXoDragActionMove = 1,
    kXoDragActionCopy = 2,
    kXoDragActionLink = 4,
};

extern uint32_t Xomodifierstate; // the modifiers of the current event
extern uint32_t Xobuttonstate;   // bit n-1 set while mouse button n is down
extern XoPoint Xomouseloc;       // the last mouse position, in the mouse stack's coordinates
extern XoObjectHandle Xomousestack;
extern XoObjectHandle Xofocusedstack; // the stack whose window has the keyboard focus
extern XoObjectHandle Xoactivefield;  // the field with the text focus
extern XoObjectHandle Xoactiveimage;  // the image being edited with a paint tool
extern bool Xoemacskeybindings;       // control keys edit text instead of copy, paste, cut, undo

// The engine's current tool (browse 1, help 10, pointer 16, ...; browse at start).
enum : uint32_t {
    kXoToolBrowse = 1,
    kXoToolHelp = 10,
    kXoToolPointer = 16,
    kXoToolSelect = 24,
};
extern uint32_t Xocurrenttool;

extern int32_t Xodragaction;      // chosen by the drop target
extern uint32_t Xoallowedactions; // offered by the source; copy again at every mouse press
extern uint32_t Xodragimage;      // the id of the image shown while dragging (0 none)
extern XoPoint Xodragimageoffset;
extern XoObjectHandle Xodragobject; // the object that received the last drag start
extern XoObjectHandle Xodragsource; // the object a running drag started from
extern XoObjectHandle Xodragdest;   // the object under the mouse during a drag
extern XoObjectHandle Xodropfield;  // the field that receives dropped text
extern int32_t Xodropchar;          // the character index under the mouse in the drop field
