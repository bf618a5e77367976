// Command library: the answer and ask statements. Each runs a system dialog of the screen when
// the selector switch is on and the screen has the feature, otherwise the dialog stack of its
// kind ("Answer Dialog", "Ask Dialog", "File Selector", "Color Chooser") with the request in
// dialogData; the outcome goes into `it` and the result.
#pragma once

#include "exec/library_types.h"

#include <cstdint>

struct XoColor;

void XoDialogExecAnswerNotify(XoExecContext& context, uint32_t kind, XoStringRef prompt,
                              const XoStringRef* buttons, uint32_t count, XoStringRef title, bool sheet);
// The initial colour may be null (none given).
// answer printer, answer page setup: the "Print Dialog" or "Page Setup Dialog" stack's reply in
// it; a non-empty reply sets the result to "Cancel".
void XoDialogExecAnswerPrinter(XoExecContext& context, bool sheet);
void XoDialogExecAnswerPageSetup(XoExecContext& context, bool sheet);
void XoDialogExecAnswerColor(XoExecContext& context, const XoColor* initial, XoStringRef title, bool sheet);
void XoDialogExecAnswerFile(XoExecContext& context, bool multiple, XoStringRef prompt, XoStringRef initial,
                            XoStringRef title, bool sheet);
void XoDialogExecAnswerFileWithFilter(XoExecContext& context, bool multiple, XoStringRef prompt,
                                      XoStringRef initial, XoStringRef filter, XoStringRef title, bool sheet);
void XoDialogExecAnswerFileWithTypes(XoExecContext& context, bool multiple, XoStringRef prompt,
                                     XoStringRef initial, const XoStringRef* types, uint32_t count,
                                     XoStringRef title, bool sheet);
void XoDialogExecAnswerFolder(XoExecContext& context, bool multiple, XoStringRef prompt, XoStringRef initial,
                              XoStringRef title, bool sheet);
void XoDialogExecAskQuestion(XoExecContext& context, uint32_t kind, XoStringRef prompt, XoStringRef answer,
                             bool hint, XoStringRef title, bool sheet);
void XoDialogExecAskPassword(XoExecContext& context, bool clear, XoStringRef prompt, XoStringRef answer,
                             bool hint, XoStringRef title, bool sheet);
void XoDialogExecAskFile(XoExecContext& context, XoStringRef prompt, XoStringRef initial, XoStringRef title,
                         bool sheet);
void XoDialogExecAskFileWithFilter(XoExecContext& context, XoStringRef prompt, XoStringRef initial,
                                   XoStringRef filter, XoStringRef title, bool sheet);
void XoDialogExecAskFileWithTypes(XoExecContext& context, XoStringRef prompt, XoStringRef initial,
                                  const XoStringRef* types, uint32_t count, XoStringRef title, bool sheet);
