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
extern XoPoint Xograboffset;     // from a grabbed control's top-left corner to the mouse
extern XoObjectHandle Xomousestack;
extern XoObjectHandle Xofocusedstack; // the stack whose window has the keyboard focus
extern XoObjectHandle Xoactivefield;  // the field with the text focus
extern XoObjectHandle Xoactiveimage;  // the image being edited with a paint tool
extern XoObjectHandle Xoclickfield;   // the field the last click landed in (the click-chunk functions)
extern bool Xoemacskeybindings;       // control keys edit text instead of copy, paste, cut, undo

// The engine's current tool (browse 1, help 10, pointer 16, ...; browse at start).
enum : uint32_t {
    kXoToolBrowse = 1,
    kXoToolHelp = 10,
    kXoToolPointer = 16,
    kXoToolSelect = 24,
};
extern uint32_t Xocurrenttool;

// The standard cursors (29 slots): the ones the tools and scripts name.
enum : uint32_t {
    kXoCursorNone = 0,
    kXoCursorArrow = 1,
    kXoCursorBrush = 2,
    kXoCursorSpray = 3,
    kXoCursorEraser = 4,
    kXoCursorBucket = 5,
    kXoCursorBusy = 6,
    kXoCursorCross = 7,
    kXoCursorBrowse = 8,
    kXoCursorIBeam = 9,
    kXoCursorPencil = 11,
    kXoCursorDropper = 12,
    kXoCursorPlus = 13,
    kXoCursorWatch = 14,
    kXoCursorHelp = 15,
    kXoCursorBusyFirst = 16, // the eight frames of the busy cursor, 16 to 23
    kXoCursorHand = 28,
    kXoCursorStandardCount = 29,
    kXoCursorUnset = 0xFFFFFFFF, // no cursor set (the script's cursor, the default cursor)
};
extern bool Xobusycursor;           // the busy (watch) cursor shows over every other
extern uint32_t Xooverridecursor;   // the script's cursor (the cursor property)
extern uint32_t Xodefaultcursor;    // the script's default cursor for the browse tool
extern uint32_t Xofieldcursorcount; // raised while the mouse is over editable text

// Activates a button as its mnemonic or Return would (the button class sets it): the key is the
// one that activated it.
using XoButtonActivateHook = void (*)(XoObject* button, uint32_t key);
extern XoButtonActivateHook Xobuttonactivatehook;

// After the object's visibility or geometry changed: the mouse stack's card hears a move to the
// mouse position when the change put the object under the mouse or took it away from there
// (so that the enter and leave messages follow); with focus_changed an object with the keyboard
// focus loses it and a grabbed control is let go.
void XoObjectSyncMouseFocus(XoObject* object, bool focus_changed);

extern int32_t Xodragaction;      // chosen by the drop target
extern uint32_t Xoallowedactions; // offered by the source; copy again at every mouse press
extern uint32_t Xodragimage;      // the id of the image shown while dragging (0 none)
extern XoPoint Xodragimageoffset;
extern XoObjectHandle Xodragobject; // the object that received the last drag start
extern XoObjectHandle Xodragsource; // the object a running drag started from
extern XoObjectHandle Xodragdest;   // the object under the mouse during a drag
extern XoObjectHandle Xodropfield;  // the field that receives dropped text
extern int32_t Xodropchar;          // the character index under the mouse in the drop field
