// The editBackground row of stacks: whether the stack edits a group in place, set on an open
// stack only (false otherwise). True starts editing the first group of the current card, or the
// stack's first group when the card shows none; false stops it.
#pragma once

class XoStack;

bool XoStackSetEditBackground(XoStack* stack, bool edit);
