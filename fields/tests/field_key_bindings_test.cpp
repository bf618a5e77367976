// The two key-binding tables: the modifier columns, the letters of both cases, and the keys
// that differ between the standard and the emacs-style set.
#include "fields/field_key_bindings.h"

#include <gtest/gtest.h>

namespace {

// These are bits that the rows combine with |, so Control with Shift is 3 and Control with Alt is
// 6. They have to agree with the bits XoFieldBindingColumn reads, or a row would look in another
// column.
constexpr uint32_t kControl = 2, kAlt = 4, kShift = 1;

// An expected action of 0 means that the table binds nothing there: wheel up has an action alone
// but none with Control. Rows that share key and modifiers across the tables pin where the sets
// agree (0xff08 with Alt) or part (0xffff alone).
TEST(FieldKeyBindings, ModifierColumnsPickTheActions) {
    struct Case {
        const XoFieldKeyBinding* table;
        uint32_t key, modifiers, action;
    } cases[] = {
        {kXoFieldStandardBindings, 'a', kControl, kXoFieldActionSelectAll},
        {kXoFieldStandardBindings, 'A', kControl | kShift, kXoFieldActionSelectAll},
        {kXoFieldEmacsBindings, 'a', kControl, kXoFieldActionHomeLineStart},
        {kXoFieldStandardBindings, 0xff08, kAlt, kXoFieldActionUndo},
        {kXoFieldEmacsBindings, 0xff08, kAlt, kXoFieldActionUndo},
        {kXoFieldStandardBindings, 0xff08, 0, kXoFieldActionDeleteBackward},
        {kXoFieldStandardBindings, 0xff08, kControl, kXoFieldActionDeleteBackwardWord},
        {kXoFieldStandardBindings, 0xffff, 0, kXoFieldActionDeleteForward},
        {kXoFieldEmacsBindings, 0xffff, 0, kXoFieldActionDeleteBackward},
        {kXoFieldStandardBindings, 0xff51, kShift, kXoFieldActionLeft},
        {kXoFieldStandardBindings, 0xff53, kControl, kXoFieldActionWordRight},
        {kXoFieldStandardBindings, 0xff50, kControl | kAlt, kXoFieldActionFocusFirst},
        {kXoFieldStandardBindings, 0xff57, kControl, kXoFieldActionTextEnd},
        {kXoFieldEmacsBindings, 'e', kControl, kXoFieldActionEndLineEnd},
        {kXoFieldEmacsBindings, 0xff89, 0, kXoFieldActionTab},
        {kXoFieldStandardBindings, 0xff89, 0, 0}, // the keypad tab is the emacs set's only
        {kXoFieldStandardBindings, kXoKeyWheelUp, 0, kXoFieldActionWheelUp},
        {kXoFieldStandardBindings, kXoKeyWheelUp, kControl, 0},
        {kXoFieldStandardBindings, 'q', kControl, 0},
    };
    // The modifiers become a column first, then key and column select the action. EXPECT_EQ lets
    // later rows run after a mismatch, whose message ends in hex, such as "ff08 4".
    for (const Case& c : cases)
        EXPECT_EQ(XoFieldLookupBinding(c.table, c.key, XoFieldBindingColumn(c.modifiers)), c.action)
            << std::hex << c.key << " " << c.modifiers;
}

} // namespace
