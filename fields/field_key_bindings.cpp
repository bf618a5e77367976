// The two key-binding tables of fields and their lookup (letters have a row for each case).
#include "fields/field_key_bindings.h"

const XoFieldKeyBinding kXoFieldStandardBindings[] = {
    {0xff50, {39, 42, 42, 17}}, // Home
    {0xff51, {23, 25, 23, 20}}, // Left
    {0xff52, {33, 42, 33, 20}}, // Up
    {0xff53, {28, 30, 28, 19}}, // Right
    {0xff54, {34, 46, 34, 19}}, // Down
    {0xff55, {35, 35, 35, 35}}, // Page Up
    {0xff56, {36, 36, 36, 36}}, // Page Down
    {0xff60, {38, 18, 38, 18}}, // Select
    {0xff57, {43, 46, 46, 18}}, // End
    {0xff08, {1, 3, 11, 0}},    // Backspace
    {0xffff, {4, 5, 11, 0}},    // Delete
    {0xff63, {0, 14, 0, 0}},    // Insert
    {0xff09, {16, 16, 16, 16}}, // Tab
    {0xff0d, {21, 19, 21, 19}}, // Return
    {0xff8d, {21, 19, 21, 19}}, // Enter
    {'A', {0, 58, 0, 0}},
    {'a', {0, 58, 0, 0}},
    {'C', {0, 14, 0, 0}},
    {'c', {0, 14, 0, 0}},
    {'V', {0, 15, 0, 0}},
    {'v', {0, 15, 0, 0}},
    {'X', {0, 12, 0, 0}},
    {'x', {0, 12, 0, 0}},
    {'Z', {0, 11, 0, 0}},
    {'z', {0, 11, 0, 0}},
    {0x1004ff6a, {10, 10, 10, 10}}, // Help
    {0x1004ff03, {12, 12, 12, 12}}, // Cut
    {0x1004ff02, {14, 14, 14, 14}}, // Copy
    {0x1004ff04, {15, 15, 15, 15}}, // Paste
    {0x1004ff65, {11, 11, 11, 11}}, // Undo
    {0xff1d, {49, 0, 0, 0}},        // wheel up
    {0xff1c, {50, 0, 0, 0}},        // wheel down
    {0xff1e, {51, 0, 0, 0}},        // wheel right
    {0xff1f, {52, 0, 0, 0}},        // wheel left
    {0, {0, 0, 0, 0}},
};

const XoFieldKeyBinding kXoFieldEmacsBindings[] = {
    {0xff50, {37, 17, 37, 17}}, // Home
    {0xff51, {23, 25, 23, 20}}, // Left
    {0xff52, {33, 20, 33, 20}}, // Up
    {0xff53, {28, 30, 28, 19}}, // Right
    {0xff54, {34, 19, 34, 19}}, // Down
    {0xff55, {35, 35, 35, 35}}, // Page Up
    {0xff56, {36, 36, 36, 36}}, // Page Down
    {0xff60, {38, 18, 38, 18}}, // Select
    {0xff57, {38, 18, 38, 18}}, // End
    {0xff08, {1, 3, 11, 0}},    // Backspace
    {0xffff, {1, 3, 11, 0}},    // Delete
    {0xff63, {0, 14, 0, 0}},    // Insert
    {0xff09, {16, 16, 16, 16}}, // Tab
    {0xff89, {16, 16, 16, 16}}, // Tab (keypad)
    {0xff0d, {21, 19, 21, 19}}, // Return
    {0xff8d, {21, 19, 21, 19}}, // Enter
    {'A', {0, 39, 40, 27}},
    {'a', {0, 39, 40, 27}},
    {'B', {0, 23, 0, 25}},
    {'b', {0, 23, 0, 25}},
    {'D', {0, 4, 5, 0}},
    {'d', {0, 4, 5, 0}},
    {'E', {0, 43, 44, 32}},
    {'e', {0, 43, 44, 32}},
    {'F', {0, 28, 0, 30}},
    {'f', {0, 28, 0, 30}},
    {'H', {0, 1, 0, 3}},
    {'h', {0, 1, 0, 3}},
    {'K', {0, 13, 0, 0}},
    {'k', {0, 13, 0, 0}},
    {'L', {0, 47, 0, 0}},
    {'l', {0, 47, 0, 0}},
    {'N', {0, 34, 0, 34}},
    {'n', {0, 34, 0, 34}},
    {'P', {0, 33, 0, 33}},
    {'p', {0, 33, 0, 33}},
    {'V', {0, 36, 35, 42}},
    {'v', {0, 36, 35, 42}},
    {'Y', {0, 15, 0, 0}},
    {'y', {0, 15, 0, 0}},
    {0x5b, {0, 39, 27, 42}},        // [
    {0x5d, {0, 43, 32, 46}},        // ]
    {0x1004ff6a, {10, 10, 10, 10}}, // Help
    {0x1004ff03, {12, 12, 12, 12}}, // Cut
    {0x1004ff02, {14, 14, 14, 14}}, // Copy
    {0x1004ff04, {15, 15, 15, 15}}, // Paste
    {0x1004ff65, {11, 11, 11, 11}}, // Undo
    {0xff1d, {49, 0, 0, 0}},        // wheel up
    {0xff1c, {50, 0, 0, 0}},        // wheel down
    {0xff1e, {51, 0, 0, 0}},        // wheel right
    {0xff1f, {52, 0, 0, 0}},        // wheel left
    {0, {0, 0, 0, 0}},
};

uint32_t XoFieldLookupBinding(const XoFieldKeyBinding* table, uint32_t key, uint32_t column) {
    if (column > 3) return 0;
    for (const XoFieldKeyBinding* row = table; row->key != 0; ++row)
        if (row->key == key) return row->actions[column];
    return 0;
}
