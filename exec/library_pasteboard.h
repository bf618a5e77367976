// Command and function library: the clipboard and the drag data: their kinds and keys, whether
// a format is among the keys in the plain, raw and full forms, the script's clipboard locks, and
// the clipboard and drag properties.
// Every operation takes the execution context first; results come back through the last, out
// argument, and failures are reported through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"
#include "foundation/text/number_format.h"
#include "graphics/geometry.h"
#include "objects/property_table.h"

// The clipboard and the drag board as scripts query them: the clipboard function names the
// system clipboard's content ("text", "image", "files", "private", "objects" or "empty"; the
// empty name with the result "unable to access clipboard" when it cannot be read); the keys of
// the plain, raw and full data, one per line; whether a name is among them (the raw forms need
// the board locked: error 876). The drag source and destination are long ids, empty without a
// drag; no drop chunk is recorded in this build (drops are not taken).
void XoPasteboardEvalClipboard(XoExecContext& context, XoNameRef& r_name);
void XoPasteboardEvalClipboardDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDragDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDragDestination(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDragSource(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDropChunk(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalFullClipboardDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalFullDragDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalRawClipboardDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalRawDragDataKeys(XoExecContext& context, XoStringRef& r_string);
// The script's locks of the system clipboard: each lock takes one clipboard lock and is counted;
// unlock gives one back while any is counted. Locks a handler leaves are given back after each
// message (XoPasteboardReleaseScriptLocks, from the main loop's per-message reset).
void XoPasteboardExecLockClipboard(XoExecContext& context);
void XoPasteboardReleaseScriptLocks();
extern uint32_t Xoclipboardlocks;
// Copy and cut: without a target the focus field's selection (the selected objects and an image
// being edited are not copied in this build; the statement fails when nothing was copied and
// the result is not empty); a text chunk of a field copies or cuts that range.
void XoPasteboardExecCopy(XoExecContext& context);
void XoPasteboardExecCut(XoExecContext& context);
void XoPasteboardExecCopyTextToClipboard(XoExecContext& context, const XoFieldTextRecord& range);
void XoPasteboardExecCutTextToClipboard(XoExecContext& context, const XoFieldTextRecord& range);
// The dispatcher's paste, asked explicitly: "it" gets the long id of the object pasted; when
// nothing could be pasted the result is "can't paste (empty clipboard or locked destination)".
void XoPasteboardExecPaste(XoExecContext& context);
void XoPasteboardExecUnlockClipboard(XoExecContext& context);
void XoPasteboardEvalIsAmongTheKeysOfTheClipboardData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheClipboardData(XoExecContext& context, XoNameRef key,
                                                         bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheFullClipboardData(XoExecContext& context, XoNameRef key,
                                                          bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheFullClipboardData(XoExecContext& context, XoNameRef key,
                                                             bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheFullDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheFullDragData(XoExecContext& context, XoNameRef key,
                                                        bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key,
                                                         bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key,
                                                            bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool& r_result);

// The clipboard and drag properties. The plain data ("the clipboardData[key]", no key meaning
// "text") reads by the board's content (empty data with the result "format not available" or
// "unable to query clipboard"); setting it clears the board and adds the value as the key's
// type (status error without an error line when that fails). The raw data are the bytes of a
// type string of the locked board (876 unlocked, 874 absent, 875 no item, 878 while another
// program's data is on it). The full data read and add every type without clearing (874).
// Unkeyed rows take the whole board (an empty key is no key).
void XoPasteboardGetClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetDragData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetDragData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetRawDragData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetRawDragData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetFullDragData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetFullDragData(XoExecContext& context, XoNameRef key, XoValueRef value);

// The drag state: the action a drop target accepts ("Pasteboard.DragAction": none 0, move 1,
// copy 2, link 4), its boolean view "acceptDrop" (true sets copy), the actions the source
// allows ("Pasteboard.AllowableDragActions": move, copy, link), the drag image's id and the
// pointer's offset on it (empty while there is no drag image).
struct XoPropertyEnumType;
struct XoPropertySetType;
extern const XoPropertyEnumType kXoDragActionType;
extern const XoPropertySetType kXoAllowableDragActionsType;
void XoPasteboardGetDragAction(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoPasteboardSetDragAction(XoExecContext& context, XoNameRef key, int32_t value);
void XoPasteboardGetAcceptDrop(XoExecContext& context, XoNameRef key, bool& r_value);
void XoPasteboardSetAcceptDrop(XoExecContext& context, XoNameRef key, bool value);
void XoPasteboardGetAllowableDragActions(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoPasteboardSetAllowableDragActions(XoExecContext& context, XoNameRef key, uint32_t value);
void XoPasteboardGetDragImage(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoPasteboardSetDragImage(XoExecContext& context, XoNameRef key, uint32_t value);
void XoPasteboardGetDragImageOffset(XoExecContext& context, XoNameRef key, XoPoint*& r_value);
void XoPasteboardSetDragImageOffset(XoExecContext& context, XoNameRef key, const XoPoint* value);

// The 16 custom colours of the colour chooser, one line each as "r,g,b" of 8-bit channels (an
// empty line for black); setting reads lines 1 to 16, a missing or empty line giving black.
void XoDialogGetColorDialogColors(XoExecContext& context, XoNameRef key,
                                  XoPropertyList<XoStringRef>& r_value);
void XoDialogSetColorDialogColors(XoExecContext& context, XoNameRef key, XoPropertyList<XoStringRef> value);
