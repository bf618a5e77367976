// The system file, folder and colour dialogs: the engine's own modal windows, shown by the
// screen's dialog presenter. Each entry point builds the filter string and the start of the
// dialog from the script's texts, hands them to the presenter and builds the reply: one path, or
// several in engine form on separate lines, with the chosen type's name as the result text of
// a types dialog. Without a presenter (no screen, or a screen without the dialogs) a dialog
// cannot start, which counts as a cancel.
#pragma once

#include "foundation/values/value_record.h"
#include "graphics/geometry.h"
#include "services/file_dialog_strings.h"

#include <cstdint>
#include <string>
#include <vector>

// The outcome of a file or folder dialog: no reply for a cancel (the result then "Cancel").
struct XoSystemDialogReply {
    XoAutoRef<XoString> reply;
    XoAutoRef<XoString> result;
};

// What a file or folder dialog shows, and what its user chose.
struct XoFileDialogRequest {
    std::u16string title;
    std::u16string prompt;
    std::vector<XoFileDialogFilterPair> filters; // none for a folder dialog
    XoFileDialogStart start;                     // the folder as a native absolute path
    uint32_t options = 0;
};
struct XoFileDialogChoice {
    std::vector<std::u16string> paths; // native paths, in the dialog's order
    uint32_t type = 1;                 // the chosen filter pair, 1-based
};
// The screen's presenters: false when the user cancelled or the dialog could not be shown.
using XoFileDialogPresenter = bool (*)(const XoFileDialogRequest& request, XoFileDialogChoice& r_choice);
using XoColourDialogPresenter = bool (*)(const std::u16string& title, const XoColor& initial,
                                         XoColor& r_chosen);
extern XoFileDialogPresenter XoFileDialogPresent;
extern XoColourDialogPresenter XoColourDialogPresent;

XoSystemDialogReply XoWindowsAnswerFile(XoStringRef title, XoStringRef prompt, XoStringRef filter,
                                        XoStringRef path, uint32_t options);
XoSystemDialogReply XoWindowsAskFile(XoStringRef title, XoStringRef prompt, XoStringRef filter,
                                     XoStringRef path, uint32_t options);
XoSystemDialogReply XoWindowsAnswerFileWithTypes(XoStringRef title, XoStringRef prompt,
                                                 const XoStringRef* types, uint32_t count, XoStringRef path,
                                                 uint32_t options);
XoSystemDialogReply XoWindowsAskFileWithTypes(XoStringRef title, XoStringRef prompt, const XoStringRef* types,
                                              uint32_t count, XoStringRef path, uint32_t options);
XoSystemDialogReply XoWindowsAnswerFolder(XoStringRef title, XoStringRef prompt, XoStringRef path,
                                          uint32_t options);
// The colour chooser over the custom colours: true with the chosen colour (16-bit channels,
// each byte c as c x 257) when the user confirmed.
bool XoWindowsAnswerColor(XoStringRef title, const XoColor& initial, bool sheet, XoColor& r_chosen);
