// Command and function library: the clipboard and the drag data: whether a format is among the
// keys of the clipboard data or the drag data, in their plain, raw and full forms.
// Every operation takes the execution context first; results come back through the last, out
// argument, and failures are reported through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

void XoPasteboardEvalIsAmongTheKeysOfTheDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheClipboardData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheClipboardData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawClipboardData(XoExecContext& context, XoNameRef key,
                                                           bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheRawDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheFullClipboardData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheFullClipboardData(XoExecContext& context, XoNameRef key,
                                                            bool& r_result);
void XoPasteboardEvalIsAmongTheKeysOfTheFullDragData(XoExecContext& context, XoNameRef key, bool& r_result);
void XoPasteboardEvalIsNotAmongTheKeysOfTheFullDragData(XoExecContext& context, XoNameRef key, bool& r_result);

// The clipboard's content kind, the drag's source and destination, the chunk a drop went to,
// and the keys of the clipboard and drag data in their plain, raw and full forms.
void XoPasteboardEvalClipboard(XoExecContext& context, XoNameRef& r_name);
void XoPasteboardEvalDragDestination(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDragSource(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDropChunk(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalClipboardDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalDragDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalRawClipboardDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalRawDragDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalFullClipboardDataKeys(XoExecContext& context, XoStringRef& r_string);
void XoPasteboardEvalFullDragDataKeys(XoExecContext& context, XoStringRef& r_string);
