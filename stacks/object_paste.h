// Copying objects to the engine's private clipboard format and pasting them back: the pickle of
// several objects (each with the current card of its stack as part card, so that buttons and
// fields carry the hilite and text they show there), and the paste of such data into a stack as
// the dispatcher's paste does it (controls onto its current card with new ids, names kept, their
// "new" messages sent and selected in the pointer tool; cards after its current card, going to
// them). The clipboard itself is services'; this is what it carries.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <span>

class XoControl;
class XoObject;

// The pickle of the objects, legacy copies allowed: one record per object, "ZARB2700" with copies
// at 2700, 5500 and 7000 when the object fits 7000, else "ZARB8100". A stack is written with its
// own data (part 0), a card with its own card's. False, r_data null, when nothing was pickled;
// an object that fails to write still leaves its record (of length 0, so a reader refuses it).
bool XoPickleObjectsToData(std::span<XoObject* const> objects, XoDataRef& r_data);

// Pastes pickled objects into a stack (null: the default stack), which is the default stack
// while it runs: the selection is emptied and kept busy, and each object read is pasted in
// order (a control onto the current card, a card into the stack, a stack opened as a copy). The
// answer is false, with nothing created, when the data do not read; r_last is the last object
// pasted that still has an owner (null when none did).
bool XoPasteObjectData(XoDataRef data, XoObject* destination, XoObject*& r_last);

// The paste visitor: every button whose hilite is not shared and every field whose text is not
// shared, in the object's tree, has its per-card record keyed 0 given the card id.
void XoPasteRekeyCardData(XoObject* object, uint32_t card_id);

// An empty control of a record kind (group, button, field, image, scrollbar, magnifier, colour
// palette, graphic), or null for a kind the engine has no class of.
XoControl* XoPickleCreateControl(uint8_t kind);
// Destroys an object the unpickler made and nobody took (a card with the controls it shows).
void XoPickleDestroyObject(XoObject* object);
