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
