// Command and function library: the clipboard and the drag data: whether a format is among the
// keys of the clipboard data or the drag data, in their plain, raw and full forms.
// Every operation takes the execution context first; results come back through the last, out
// argument, and failures are reported through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"
#include "foundation/text/number_format.h"
#include "objects/property_table.h"

// The clipboard and drag properties. This engine reaches no system clipboard and no drag
// board, so neither can be locked: "the clipboardData" and "the dragData" read as empty data
// with the result "unable to query clipboard" and setting them fails (status error, no error
// line); the raw forms need "lock clipboard" first (error 876) and the full forms find nothing
// (error 874). Keyed accessors take the format as the key; the unkeyed ones have none.
void XoPasteboardGetClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetRawClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value);
void XoPasteboardGetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
void XoPasteboardSetFullClipboardData(XoExecContext& context, XoNameRef key, XoValueRef value);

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
