// The field's key bindings: two tables (the standard one, and the emacs-style one used while the
// global emacsKeyBindings is true) that turn a key code and its modifiers into an editing action
// code. A row is a key code and four action codes for the modifier columns none, control, alt
// and control with alt (column = (modifiers >> 1) & 3: shift chooses no column); the table ends
// with a row whose key is 0. Action 0 means no binding (and, as an action, inserting the typed
// text).
#pragma once

#include <cstdint>

struct XoFieldKeyBinding {
    uint32_t key;
    uint8_t actions[4];
};

// The editing actions.
enum XoFieldAction : uint32_t {
    kXoFieldActionInsert = 0,
    kXoFieldActionDeleteBackward = 1,
    kXoFieldActionDeleteBackwardCodepoint = 2,
    kXoFieldActionDeleteBackwardWord = 3,
    kXoFieldActionDeleteForward = 4,
    kXoFieldActionDeleteForwardWord = 5,
    kXoFieldActionHelp = 10,
    kXoFieldActionUndo = 11,
    kXoFieldActionCut = 12,
    kXoFieldActionNothing = 13,
    kXoFieldActionCopy = 14,
    kXoFieldActionPaste = 15,
    kXoFieldActionTab = 16,
    kXoFieldActionFocusFirst = 17,
    kXoFieldActionFocusLast = 18,
    kXoFieldActionFocusNext = 19,
    kXoFieldActionFocusPrevious = 20,
    kXoFieldActionReturn = 21,
    kXoFieldActionReturnBefore = 22,
    kXoFieldActionLeft = 23,
    kXoFieldActionBackward = 24,
    kXoFieldActionWordLeft = 25,
    kXoFieldActionWordBackward = 26,
    kXoFieldActionParagraphStart = 27,
    kXoFieldActionRight = 28,
    kXoFieldActionForward = 29,
    kXoFieldActionWordRight = 30,
    kXoFieldActionWordForward = 31,
    kXoFieldActionParagraphEnd = 32,
    kXoFieldActionUp = 33,
    kXoFieldActionDown = 34,
    kXoFieldActionPageUp = 35,
    kXoFieldActionPageDown = 36,
    kXoFieldActionLineStart = 37,
    kXoFieldActionLineEnd = 38,
    kXoFieldActionHomeLineStart = 39,
    kXoFieldActionSentenceStart = 40,
    kXoFieldActionParagraphStartLocal = 41,
    kXoFieldActionTextStart = 42,
    kXoFieldActionEndLineEnd = 43,
    kXoFieldActionSentenceEnd = 44,
    kXoFieldActionTextEnd = 46,
    kXoFieldActionCentreCaret = 47,
    kXoFieldActionWheelUp = 49,
    kXoFieldActionWheelDown = 50,
    kXoFieldActionWheelRight = 51,
    kXoFieldActionWheelLeft = 52,
    kXoFieldActionScrollTop = 53,
    kXoFieldActionScrollPageUp = 54,
    kXoFieldActionScrollEnd = 55,
    kXoFieldActionScrollPageDown = 56,
    kXoFieldActionSelectAll = 58,
};

// The pseudo keys of wheel movement.
inline constexpr uint32_t kXoKeyWheelDown = 0xff1c;
inline constexpr uint32_t kXoKeyWheelUp = 0xff1d;
inline constexpr uint32_t kXoKeyWheelRight = 0xff1e;
inline constexpr uint32_t kXoKeyWheelLeft = 0xff1f;

extern const XoFieldKeyBinding kXoFieldStandardBindings[];
extern const XoFieldKeyBinding kXoFieldEmacsBindings[];

// The action of the first row with the key in the column (0 to 3), 0 when none.
uint32_t XoFieldLookupBinding(const XoFieldKeyBinding* table, uint32_t key, uint32_t column);
// The column of a modifier word (the engine's modifier bits: shift 1, control 2, alt 4).
inline uint32_t XoFieldBindingColumn(uint32_t modifiers) {
    return (modifiers >> 1) & 3;
}
