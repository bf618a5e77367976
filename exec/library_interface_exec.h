// Command and function library: the interface: commands that act on objects,
// cards, stacks and visual effects.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"
#include "graphics/geometry.h"

class XoCard;
class XoControl;
class XoGroup;
class XoStack;
struct XoImageBitmap;

void XoStringsExecSortContainer(XoExecContext& context, XoStringRef text, uint32_t chunk_type, bool ascending,
                                uint32_t kind, XoExpression* key, XoStringRef& r_text);

// The selection and undo lists (exec/interface_edit_lists.cpp): "select empty" clears the
// selection (notifying its last object); "select objects" replaces it (error 93 for an object that
// is not open and has an id); "delete" without an operand deletes the selected objects (the undo
// list keeps the deleted controls); "undo" undoes the last recorded operation.
void XoInterfaceExecSelectEmpty(XoExecContext& context);
void XoInterfaceExecSelectObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);
void XoInterfaceExecDelete(XoExecContext& context);
void XoInterfaceExecUndo(XoExecContext& context);

// Chunks of the text of fields and buttons (exec/interface_field_chunks.cpp). The text an object
// gives as a chunk container (the text of a field on the card of the part, the text property of
// a button, clip or image; any other object gives the empty text and error 94); put into, after
// or before a chunk (kXoPutMode...; chunk type 0 for the whole object): a field replaces the range
// keeping the styles around it, after adding the delimiters a padded mark added; deleting chunks
// of fields and buttons, found on the texts as they were before any of them is deleted.
bool XoInterfaceMarkObjectText(XoExecContext& context, XoObject* object, uint32_t part,
                               XoTextChunkMark& r_mark);
// The object a special container names (the menu object, the first selected object, the top,
// click and mouse stacks, and the objects of the container functions: the click, found, mouse
// and selected field, the mouse control, the focused object ...): error 92 when there is none
// (exec/interface_click_chunks.cpp).
void XoInterfaceEvalSpecialObject(XoExecContext& context, uint32_t container_kind, uint32_t function,
                                  XoObjectPtr& r_object);
// The text of the object marked at the range a container function names in it (the click,
// mouse, found or selected range); (0, 0) when it names none, the empty text for an object that
// is no field. False with the status at error when the text cannot be had.
bool XoInterfaceMarkFunctionChunk(XoExecContext& context, XoObject* object, uint32_t part, uint32_t function,
                                  XoTextChunkMark& r_mark);
void XoInterfaceExecPutIntoFieldMark(XoExecContext& context, XoObject* field, uint32_t part, uint32_t mode,
                                     uint32_t chunk_type, const XoTextChunkMark& mark, XoStringRef text);
void XoInterfaceExecPutIntoObjectMark(XoExecContext& context, XoObject* object, uint32_t part, uint32_t mode,
                                      uint32_t chunk_type, const XoTextChunkMark& mark, XoStringRef text);
void XoInterfaceExecDeleteObjectChunks(XoExecContext& context, XoFieldTextRecord* chunks, uint32_t count);
// Replacing every occurrence of the pattern inside the chunk (the whole text without a range)
// with the replacement, under the context's string options, each occurrence replaced in the field
// with the styles around it kept: with preserving styles the replacement takes the style of the
// text it replaces, otherwise that of the text before it (fields/field_sort.cpp).
void XoInterfaceExecReplaceInField(XoExecContext& context, XoStringRef pattern, XoStringRef replacement,
                                   XoObject* field, uint32_t part, const XoTextChunkMark& mark,
                                   bool preserve_styles);
// Sorting the lines (paragraphs, with their styles) or items of a field; error 551 when the sort
// fails (fields/field_sort.cpp).
void XoInterfaceExecSortFieldChunks(XoExecContext& context, XoObject* field, uint32_t part,
                                    uint32_t chunk_type, bool ascending, uint32_t kind, XoExpression* key);
// Selecting a range of the text of an open field (code units; "before" 4 its start, "after" 1
// its end); the field takes the keyboard focus.
void XoInterfaceExecSelectTextOfField(XoExecContext& context, uint32_t preposition, XoObject* object,
                                      uint32_t part, XoRange range);

// A property of a text chunk of a field (exec/interface_chunk_properties.cpp): the chunk's mark
// resolved to a range of the field's text (padding a set needs added first), then the field's
// chunk rows at the chunk's level; the value is consumed by a set.
void XoInterfaceAccessFieldChunkProperty(XoExecContext& context, XoObject* object, uint32_t part,
                                         const XoTextChunkMark& mark, bool line_level, uint32_t property_id,
                                         XoNameRef index, bool effective, bool get, XoExecValue& x_value);

// Find and mark or unmark cards by finding, over the default stack (exec/interface_card_walks.cpp):
// an empty text finds nothing and says "not found".
void XoInterfaceExecFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field);
void XoInterfaceExecMarkFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field);
void XoInterfaceExecUnmarkFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field);

// Menu items and object flags (menu_commands.cpp): "(" at a line's start disables an item;
// the letter after "!" marks a check ("c" on, "n" off) or radio item ("r" chosen, "u" not);
// the text is stored back only when an edit changed it. Objects: the disabled and hilite
// properties. Show, hide and the locks (interface_input_visibility.cpp): objects through their
// visible and location properties; a visual effect that is not queued raises 245 (hide) or
// 543 (show), an aborted one 240.
void XoInterfaceDisableMenuItem(XoExecContext& context, const XoFieldTextRecord& item);
void XoInterfaceEnableMenuItem(XoExecContext& context, const XoFieldTextRecord& item);
void XoInterfaceExecDisableObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecEnableObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecHideGroups(XoExecContext& context);
void XoInterfaceExecHideMenuBar(XoExecContext& context);
// Closes the "Message Box" stack found from the running object's stack, when there is one.
void XoInterfaceExecHideMessageBox(XoExecContext& context);
void XoInterfaceExecHideObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecHideObjectWithEffect(XoExecContext& context, XoObjectPtr object, XoStatement* effect);
void XoInterfaceExecHideTaskBar(XoExecContext& context);
void XoInterfaceExecHiliteObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecLockColormap(XoExecContext& context);
void XoInterfaceExecLockCursor(XoExecContext& context);
void XoInterfaceExecLockMenus(XoExecContext& context);
void XoInterfaceExecLockMoves(XoExecContext& context);
void XoInterfaceExecLockScreenForEffect(XoExecContext& context, const XoRectangle* area);
void XoInterfaceExecShowGroups(XoExecContext& context);
void XoInterfaceExecShowMenuBar(XoExecContext& context);
// Opens the "Message Box" stack found so as a palette placed against the running object's stack.
void XoInterfaceExecShowMessageBox(XoExecContext& context);
void XoInterfaceExecShowObject(XoExecContext& context, XoObjectPtr object, const XoPoint* location);
void XoInterfaceExecShowObjectWithEffect(XoExecContext& context, XoObjectPtr object, const XoPoint* location,
                                         XoStatement* effect);
void XoInterfaceExecShowTaskBar(XoExecContext& context);
void XoInterfaceExecUnhiliteObject(XoExecContext& context, XoObjectPtr object);
void XoInterfaceExecUnlockColormap(XoExecContext& context);
void XoInterfaceExecUnlockCursor(XoExecContext& context);
void XoInterfaceExecUnlockMenus(XoExecContext& context);
void XoInterfaceExecUnlockMoves(XoExecContext& context);
void XoInterfaceHiliteMenuItem(XoExecContext& context, const XoFieldTextRecord& item);
void XoInterfaceUnhiliteMenuItem(XoExecContext& context, const XoFieldTextRecord& item);

// Direct manipulation (simulated_input.cpp): beeps 0.5 s apart (624 when the wait is aborted),
// focus (213 for an object that takes none), grab, and moves along points (324 when the wait
// is aborted).
void XoInterfaceExecBeep(XoExecContext& context, int32_t count);
void XoInterfaceExecFocusOnNothing(XoExecContext& context);
void XoInterfaceExecFocusOnObject(XoExecContext& context, XoObject* object);
// "select text of field": the field takes the keyboard focus with its whole text selected.
void XoInterfaceExecSelectAllTextOfField(XoExecContext& context, XoObject* object, uint32_t part);
// The text of a button: a combo box selects its entry field's text, a button with a menu chooses
// its first line; a line of its text chooses that line of its menu (the line the range starts in).
void XoInterfaceExecSelectAllTextOfButton(XoExecContext& context, XoObject* object, uint32_t part);
void XoInterfaceExecSelectTextOfButton(XoExecContext& context, uint32_t preposition, XoObject* object,
                                       uint32_t part, XoRange range);
void XoInterfaceExecGrab(XoExecContext& context, XoObject* object);
void XoInterfaceExecMoveObjectAlongPoints(XoExecContext& context, XoObjectPtr object, const XoPoint* points,
                                          uint32_t count, bool relative, double duration, uint32_t unit,
                                          bool wait, bool messages);
void XoInterfaceExecMoveObjectBetween(XoExecContext& context, XoObjectPtr object, const XoPoint* points,
                                      uint32_t count, bool relative, double duration, uint32_t unit,
                                      bool wait, bool messages);
void XoInterfaceExecStopMovingObject(XoExecContext& context, XoObject* object);

// The cursor properties (interface_input_cursors.cpp): a standard cursor id (0-28; busy, 6,
// goes through the eight busy frames 16-23 at each setting) or an image's id (its picture
// becomes the cursor; 29 without such an image is the arrow; error 451 otherwise), and the
// pointer's position on the screen.
// The painting tools' settings that name images (interface_paint_tools.cpp). brush, eraser and
// spray: ids below 37 are the built-in shapes (kept as id + 100), any other id names an image of
// the running object's stack (445). brushPattern and penPattern: empty or 0 is none, ids up to
// 164 are the built-in patterns (kept as id + 136), any other names an image (447, 459).
void XoInterfaceGetBrush(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoInterfaceSetBrush(XoExecContext& context, XoNameRef key, uint32_t value);
void XoInterfaceGetEraser(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoInterfaceSetEraser(XoExecContext& context, XoNameRef key, uint32_t value);
void XoInterfaceGetSpray(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoInterfaceSetSpray(XoExecContext& context, XoNameRef key, uint32_t value);
void XoInterfaceGetBrushPattern(XoExecContext& context, XoNameRef key, uint16_t*& r_value);
void XoInterfaceSetBrushPattern(XoExecContext& context, XoNameRef key, const uint16_t* value);
void XoInterfaceGetPenPattern(XoExecContext& context, XoNameRef key, uint16_t*& r_value);
void XoInterfaceSetPenPattern(XoExecContext& context, XoNameRef key, const uint16_t* value);
// reset paint: the brush 8, spray 34 and eraser 2, no patterns, a black pen and a white brush,
// line size 1, grid off with size 8, 4 polygon sides, 16 slices, nothing filled, centred or
// rounded.
void XoInterfaceExecResetPaint(XoExecContext& context);
// `reset cursors`: the display makes its standard cursors again and every open stack's window
// shows its cursor anew.
void XoInterfaceExecResetCursors(XoExecContext& context);
// resolve image [id] X relative to O: "it" becomes the long id of the image found as icons are
// (the object's stack and its main stacks, then the open stacks), empty when none is.
void XoInterfaceExecResolveImageById(XoExecContext& context, XoObject* object, uint32_t id);
void XoInterfaceExecResolveImageByName(XoExecContext& context, XoObject* object, XoNameRef name);
// The beep: the loudness always reads 100 and ignores a set; the pitch (440 at start) and the
// duration in milliseconds (100) are the display's and take -1 as 1440 and 1000.
void XoInterfaceGetBeepLoudness(XoExecContext& context, XoNameRef key, int16_t& r_value);
void XoInterfaceSetBeepLoudness(XoExecContext& context, XoNameRef key, int16_t value);
void XoInterfaceGetBeepPitch(XoExecContext& context, XoNameRef key, int16_t& r_value);
void XoInterfaceSetBeepPitch(XoExecContext& context, XoNameRef key, int16_t value);
void XoInterfaceGetBeepDuration(XoExecContext& context, XoNameRef key, int16_t& r_value);
void XoInterfaceSetBeepDuration(XoExecContext& context, XoNameRef key, int16_t value);
// The process type: foreground with a user interface, background without; the process cannot
// change it, so another type is refused with 699.
void XoInterfaceGetProcessType(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoInterfaceSetProcessType(XoExecContext& context, XoNameRef key, int32_t value);
// Whether the default stack edits a group in place; setting it is the stack's editBackground.
void XoInterfaceGetEditBackground(XoExecContext& context, XoNameRef key, bool& r_value);
void XoInterfaceSetEditBackground(XoExecContext& context, XoNameRef key, bool value);
void XoInterfaceGetCursor(XoExecContext& context, XoNameRef key, uint32_t*& r_value);
void XoInterfaceSetCursor(XoExecContext& context, XoNameRef key, const uint32_t* value);
// Between messages (the main loop's reset): the busy cursor goes, and the script's cursor unless
// lockCursor is set; the mouse stack shows what is left.
void XoInterfaceResetScriptCursor();
void XoInterfaceGetDefaultCursor(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoInterfaceSetDefaultCursor(XoExecContext& context, XoNameRef key, uint32_t value);
void XoInterfaceGetScreenMouseLoc(XoExecContext& context, XoNameRef key, XoPoint& r_point);
void XoInterfaceSetScreenMouseLoc(XoExecContext& context, XoNameRef key, XoPoint point);

// Simulated input (exec/simulated_input.cpp): "type" hands each character of the text to the
// default stack as a key press and a release, with the modifiers held, the typing rate apart
// (error 604 when the wait is aborted).
void XoInterfaceExecType(XoExecContext& context, XoStringRef text, uint32_t modifiers);
// "click": a press and a release of the button at the point of the default stack, 0.2 seconds
// apart, through the dispatcher; error 102 when the default stack has no open window, 98 when
// the wait is aborted.
void XoInterfaceExecClickAt(XoExecContext& context, uint32_t button, XoPoint point, uint32_t modifiers);
// "drag": a press at the start, moves to the end and a release, through the dispatcher, with the
// button held; at the dragSpeed 0 (its start value) the mouse goes to the end at once.
void XoInterfaceExecDrag(XoExecContext& context, uint32_t button, XoPoint from, XoPoint to,
                         uint32_t modifiers);

// What every creation ends with (exec/interface_stacks.cpp): the object's long id into "it"
// (the status at error when it cannot be made); the name set when one is given, false when that
// failed.
void XoInterfaceSetItToLongId(XoExecContext& context, XoObject* object);
bool XoInterfaceSetNameOf(XoExecContext& context, XoObject* object, XoStringRef name);

// Imports an old card stack (stacks/import/): error 262 when the file cannot be read, 263 when it
// is no such stack; the new stack is opened.
void XoInterfaceExecImportStack(XoExecContext& context, XoStringRef file);

// Images (images/image_commands.cpp): "import paint from file" makes an image of the picture file
// (and its Netpbm mask) on the container's card and puts its long id into "it"; "export image"
// encodes the image's current frame (or the last image of the current card) in the request's
// format and palette into the data, or into the request's files.
// An EPS control from the file on the current card of the default stack ("it" its long id);
// 262 when the file does not read, 264 when the stack cannot be changed.
void XoInterfaceExecImportEps(XoExecContext& context, XoStringRef file);
void XoInterfaceExecImportImage(XoExecContext& context, XoStringRef file, XoStringRef mask,
                                XoObject* container);
void XoInterfaceExecExportImage(XoExecContext& context, XoObject* image,
                                const XoInterfaceExportRequest& request, XoDataRef& r_data);
// "import snapshot" of the screen or of a window: privacy must be allowed and the default stack
// modifiable; the display takes the snapshot (none without a screen: error 903).
void XoInterfaceExecImportSnapshotOfScreen(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size);
void XoInterfaceExecImportSnapshotOfWindow(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size, XoStringRef window, XoStringRef display);
// "import snapshot of object": the object drawn (its region, at the size when given) into a new
// image on the default stack's current card (264 when that stack cannot change, 636 when the
// object drew nothing).
void XoInterfaceExecImportSnapshotOfObject(XoExecContext& context, const XoRectangle* area,
                                           const XoPoint* size, XoObject* object, bool effects);

// "doMenu" (exec/menu_commands.cpp): the menu command of that name (caseless) runs its script in
// the context's object as a temporary handler; a name not in the table sets the result to
// doMenu "NAME" not implemented.
void XoInterfaceExecDoMenu(XoExecContext& context, XoStringRef item);
// Pops the button's menu up at the point (none: the pointer) as a popup menu; 583 without a
// stack under the pointer to pop up in.
void XoInterfacePopupButton(XoExecContext& context, XoObject* button, const XoPoint* at);

// Stacks (exec/interface_stacks.cpp): "create stack" copies the template stack (a substack of
// the owner when one is given; error 131 when that fails), "create script only stack" makes an
// invisible script-only stack; both open the new stack and put its long id into "it". "clone" of
// a stack makes a main stack named "Copy of NAME" unless a name is given; of a card, a copy in
// the default stack after its current card.
void XoInterfaceExecCreateStack(XoExecContext& context, XoObject* owner, XoStringRef name, bool invisible);
// The same with a copy of the group on its card, the stack taking the size of the group's stack.
void XoInterfaceExecCreateStackWithGroup(XoExecContext& context, XoObject* group, XoStringRef name,
                                         bool invisible);
void XoInterfaceExecCreateScriptOnlyStack(XoExecContext& context, XoStringRef name);
void XoInterfaceExecClone(XoExecContext& context, XoObject* object, XoStringRef name, bool invisible);
// "close stack": closes the stack (the default stack without one; nothing without either), then
// lets it be queued for deletion when it asks for that (destroyStack).
void XoInterfaceExecCloseStack(XoExecContext& context, XoObject* stack);
// toplevel, modeless, palette and modal (modes 1, 3, 4, 5): the stack opens at the rectangle of
// its parent (the default stack when open and visible, else the top stack when visible, else
// itself); a stack that cannot be found sets the result "can't find stack". Only toplevel leaves
// the stack as the default stack; a modal stack returns when it closes.
void XoInterfaceExecOpenStackInMode(XoExecContext& context, XoObject* stack, uint32_t mode);
void XoInterfaceExecOpenStackByNameInMode(XoExecContext& context, XoStringRef name, uint32_t mode);
// Sheets (mode 6) and drawers (mode 13) open against their parent: the stack named, the default
// stack with `this_stack`, else the default or top stack (error 582 for a parent not found or not
// open). A drawer's edge is 5 right, 6 left, 7 top, 8 bottom; its alignment 1, 3, 5, 6 or 10.
void XoInterfaceExecSheetStack(XoExecContext& context, XoObject* stack, XoStringRef parent, bool this_stack);
void XoInterfaceExecSheetStackByName(XoExecContext& context, XoStringRef name, XoStringRef parent,
                                     bool this_stack);
void XoInterfaceExecDrawerStack(XoExecContext& context, XoObject* stack, XoStringRef parent, bool this_stack,
                                uint32_t edge, uint32_t alignment);
void XoInterfaceExecDrawerStackByName(XoExecContext& context, XoStringRef name, XoStringRef parent,
                                      bool this_stack, uint32_t edge, uint32_t alignment);
// A stack shown as a pulldown (7), popup (8) or option (9) menu of the target object (error 894
// without one, 582 for the target's own stack); nothing while another menu is up.
void XoInterfaceExecPopupStack(XoExecContext& context, XoObject* stack, const XoPoint* at, uint32_t mode);
// The stack opened as the menu the target popped up (its popUpMenu done) in mode 7, 8 or 9,
// placed against the rectangle (screen coordinates); when it does not stay open the menu ends.
void XoInterfaceOpenStackAsMenu(XoExecContext& context, XoObject* target, XoObject* stack,
                                const XoRectangle& rect, uint32_t mode);
// The object's rectangle on the screen: a stack's own, a control's within its stack's.
XoRectangle XoInterfaceScreenRectOf(XoObject* object);
void XoInterfaceExecPopupStackByName(XoExecContext& context, XoStringRef name, const XoPoint* at,
                                     uint32_t mode);
void XoInterfaceExecCloseDefaultStack(XoExecContext& context);

// Saving and reverting stacks (interface_stack_files.cpp). A save writes the stack's main stack
// (the file holds it and its substacks) to the file (its own file when null or empty) in the
// version of stackFileVersion, the version the text names, or the newest; its failures are
// left in the result.
void XoInterfaceExecSaveStack(XoExecContext& context, XoObject* stack, XoStringRef file, XoStringRef version);
void XoInterfaceExecSaveStackAs(XoExecContext& context, XoObject* stack, XoStringRef file,
                                XoStringRef version);
void XoInterfaceExecSaveStackWithVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                         XoStringRef version);
void XoInterfaceExecSaveStackAsWithVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                           XoStringRef version);
void XoInterfaceExecSaveStackWithNewestVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                               XoStringRef version);
void XoInterfaceExecSaveStackAsWithNewestVersion(XoExecContext& context, XoObject* stack, XoStringRef file,
                                                 XoStringRef version);
// Reloads the stack's main stack from its file in place of the stack (the top stack when none
// is given; with none open nothing happens).
void XoInterfaceExecRevert(XoExecContext& context);
void XoInterfaceExecRevertStack(XoExecContext& context, XoObject* stack);
// The stack compacts itself (XoStack::compact).
void XoInterfaceExecCompactStack(XoExecContext& context, XoObject* stack);
// Copies without the clipboard (interface_object_copies.cpp). A card is copied with what it
// shows into the stack after its current card, which the copy becomes (error 105 when the
// stack cannot be modified; null with the context's error when it cannot be copied). Copy
// and cut to a container: every object must fit the destination (a stack for cards, stacks and
// clips; a stack, card or group for controls) or error 124 is raised and nothing changes; a cut
// card is copied, then deleted from its own stack (error 76 when it cannot go, before anything
// is copied). "it" gets the long id of the last copy.
XoCard* XoInterfaceCloneCard(XoExecContext& context, XoCard* card, XoStack* stack);
void XoInterfaceExecCopyObjectsToContainer(XoExecContext& context, const XoObjectPtr* objects, uint32_t count,
                                           XoObjectPtr destination);
void XoInterfaceExecCutObjectsToContainer(XoExecContext& context, const XoObjectPtr* objects, uint32_t count,
                                          XoObjectPtr destination);
// Controls (interface_controls.cpp). "create" copies the template of the kind onto the
// container (a card or group; the default stack's current card without one), centred when it
// was never placed (error 134 when the stack cannot be modified); only groups have a class yet,
// other kinds are the not-built error. "clone" of a control places the copy 32 pixels right and
// down on the same owner (105 when the stack cannot be modified); a copy to a container keeps
// its place. Grouping takes controls that lie directly on one card (796, 782; a shared group
// 723) into a new group at the lowest one's layer (the group the last ungroup emptied, when
// there is one); ungrouping puts the children on the card as its top layers. Place and remove
// add and take a group's layer entry on a card (386, 389, 390; 721 for a nested group).
// Relayer moves a control before or after a control, or to the front or back of a card or group,
// on its card (errors 767 to 776). "it" gets the long id of what was made.
void XoInterfaceExecCreateControl(XoExecContext& context, XoStringRef name, uint32_t type,
                                  XoObject* container, bool invisible);
void XoInterfaceCloneControl(XoExecContext& context, XoObject* control, XoStringRef name, bool invisible);
XoControl* XoInterfaceCopyControlTo(XoExecContext& context, XoControl* control, XoObject* destination);
void XoInterfaceExecGroupControls(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);
// The group command without operands groups the selection: every selected control must share
// the first one's owner (782) and be no shared group (723); they go into a group (the last one
// ungrouped, else a copy of the template group) in their layer order, placed at the lowest
// one's layer, and the group alone is selected ("selectedObjectChanged"); "it" is its long id.
void XoInterfaceExecGroupSelection(XoExecContext& context);
// The group the group commands fill: the last ungrouped one, else a copy of the template group.
XoGroup* XoInterfaceMakeGroupObject();
void XoInterfaceExecUngroupObject(XoExecContext& context, XoObject* group);
// Ungroups the first selected object, which must be a group (607); nothing without a top stack.
void XoInterfaceExecUngroupSelection(XoExecContext& context);
// The emptied groups kept for the next group command are deleted (the object model's shutdown:
// a group kept past it would be handed to a group command of the next start).
void XoInterfaceDropUngroupedGroups();
// Editing a group in place: 569 when its stack cannot be modified. Stopping without a group
// stops the default stack's editing; stopping when nothing is edited does nothing.
void XoInterfaceExecStartEditingGroup(XoExecContext& context, XoObject* group);
void XoInterfaceExecStopEditingDefaultStack(XoExecContext& context);
void XoInterfaceExecStopEditingGroup(XoExecContext& context, XoObject* group);
void XoInterfaceExecPlaceGroupOnCard(XoExecContext& context, XoObject* group, XoObject* card);
void XoInterfaceExecRemoveGroupFromCard(XoExecContext& context, XoObject* group, uint32_t part,
                                        XoObject* card);
void XoInterfaceExecRelayerToLayer(XoExecContext& context, uint32_t relation, XoObject* control,
                                   uint32_t part, uint32_t layer);
void XoInterfaceExecRelayerToObject(XoExecContext& context, uint32_t relation, XoObject* control,
                                    uint32_t part, XoObjectPtr target);
void XoInterfaceExecRelayerToOwner(XoExecContext& context, uint32_t relation, XoObject* control,
                                   uint32_t part);
// Navigation (interface_navigation.cpp). The destination of go: a move through the recent-card
// history, home, or a card of the stacks, background and card levels named (none when one of
// them names nothing: go then sets the result to "No such card"). Going makes the card current
// through its stack's card change and opens the stack in the mode (16: as it asks); a stack left
// in a browsing mode becomes the default stack. Push and pop use the pushed-card history; pop
// goes to the card (to the home stack's current card when nothing was pushed), pop into gives
// its long id.
bool XoInterfaceEvalGoDestination(XoExecContext& context, const XoGoSpec* stacks, const XoGoSpec* background,
                                  const XoGoSpec* card, bool marked, XoInterfaceGoDestination& r_destination);
void XoInterfaceGoToCard(XoExecContext& context, XoObject* card, XoStringRef window, uint32_t mode,
                         bool this_window, uint32_t visibility);
void XoInterfaceExecGoCardAsMode(XoExecContext& context, XoObject* card, uint32_t mode, uint32_t visibility,
                                 bool this_stack);
void XoInterfaceExecGoCardInWindow(XoExecContext& context, XoObject* card, XoStringRef window,
                                   uint32_t visibility, bool this_stack);
void XoInterfaceExecGoHome(XoExecContext& context, XoObject* card);
void XoInterfaceExecGoRecentCard(XoExecContext& context);
void XoInterfaceExecGoRecentOffset(XoExecContext& context, bool forth, double count);
void XoInterfaceExecGoRecentEnd(XoExecContext& context, bool start);
void XoInterfaceExecPushCard(XoExecContext& context, XoObject* card);
void XoInterfaceExecPushCurrentCard(XoExecContext& context);
void XoInterfaceExecPushRecentCard(XoExecContext& context);
void XoInterfaceExecPopCard(XoExecContext& context);
void XoInterfaceExecPopCardTo(XoExecContext& context, XoValueRef& r_value);
// visual effect: queues the effect (rendering/visual_effects.h) to play at the next card change
// or unlock of the screen; error 999 never, out of memory when it cannot be kept.
void XoInterfaceExecVisualEffect(XoExecContext& context, XoStringRef name, XoStringRef sound,
                                 const XoInterfaceVisualEffectArgument* arguments, uint32_t count,
                                 uint32_t type, uint32_t direction, uint32_t speed, uint32_t image);
// Mark, show and sort cards of the default stack (interface_card_walks.cpp): mark needs a card
// (297); marking all cards or by a condition leaves the status normal whatever the condition
// raised; show counts the passing cards (marked ones for "show marked cards"); a sort that
// fails raises 551.
void XoInterfaceExecMarkCard(XoExecContext& context, XoObject* object);
void XoInterfaceExecUnmarkCard(XoExecContext& context, XoObject* object);
void XoInterfaceExecMarkAllCards(XoExecContext& context);
void XoInterfaceExecUnmarkAllCards(XoExecContext& context);
void XoInterfaceExecMarkCardsWhere(XoExecContext& context, XoExpression* condition);
void XoInterfaceExecUnmarkCardsWhere(XoExecContext& context, XoExpression* condition);
void XoInterfaceExecShowCards(XoExecContext& context, uint32_t count);
void XoInterfaceExecShowAllCards(XoExecContext& context);
void XoInterfaceExecShowMarkedCards(XoExecContext& context);
void XoInterfaceExecSortCardsOfStack(XoExecContext& context, XoObject* stack, bool ascending, uint32_t kind,
                                     XoExpression* key, bool marked);
// Choosing a tool (interface_tools.cpp): a number from 1 to 26 chooses that tool, otherwise the
// name by its first three characters, exactly (error 61 when it names none); a change tells the
// open stacks' cards and sends "newTool" with the tool's name to the running object.
void XoInterfaceExecChooseTool(XoExecContext& context, XoStringRef tool, int32_t code);
// "lock recent" and "unlock recent": the lockRecent of the message being handled.
void XoInterfaceExecLockRecent(XoExecContext& context);
void XoInterfaceExecUnlockRecent(XoExecContext& context);
// Creating a card, deleting objects, resetting a template object (interface_object_changes.cpp).
void XoInterfaceExecCreateCard(XoExecContext& context, XoStringRef name, XoObject* stack, bool invisible);
void XoInterfaceExecDeleteObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count);
// "reset the templateCard" (the reset table's codes 4 to 15): the kind's template is replaced by
// a fresh default one; a kind whose class is not built raises the not-built error naming it.
void XoInterfaceExecResetTemplate(XoExecContext& context, uint32_t code);
// The screen lock (interface_screen_lock.cpp): "lock screen" raises the counter (up to its
// limit), "unlock screen" lowers it (never below 0), playing queued visual effects at 0; with an
// effect the effect is queued first. The lockScreen property reads whether the screen is locked;
// setting it true locks once more, false unlocks once.
void XoInterfaceExecLockScreen(XoExecContext& context);
void XoInterfaceExecUnlockScreen(XoExecContext& context);
void XoInterfaceExecUnlockScreenWithEffect(XoExecContext& context, XoStatement* effect);
void XoInterfaceGetLockScreen(XoExecContext& context, XoNameRef key, bool& r_value);
void XoInterfaceSetLockScreen(XoExecContext& context, XoNameRef key, bool value);
// Snapshot exports (interface_snapshot_export.cpp). "export snapshot": of an object (a card, a
// control; 635 when it draws no bitmap, a stack among them), else of the window with the id
// (191 when the id is no integer) or of the screen (191 without a picture), in the request's
// format into data, or into its file and mask file. The encoding of a bitmap that image
// exports share: into data (190 when it fails), or into files (the disk check first; 189 when a
// file does not open, the mask's first; 190 when the encoding fails, the file then deleted);
// 705 for custom palette colours that do not read.
void XoInterfaceExecExportSnapshot(XoExecContext& context, const XoRectangle* area, const XoPoint* size,
                                   XoStringRef window, XoStringRef display, XoObject* object, bool effects,
                                   const XoInterfaceExportRequest& request, XoDataRef& r_data);
void XoInterfaceExportBitmapToData(XoExecContext& context, const XoImageBitmap* bitmap,
                                   const XoInterfaceExportRequest& request, bool dither, XoDataRef& r_data);
void XoInterfaceExportBitmapToFile(XoExecContext& context, const XoImageBitmap* bitmap,
                                   const XoInterfaceExportRequest& request, bool dither);
