// The engine's own file, folder and colour dialogs: script-only stacks built into the engine as
// text (services/dialogs/), opened as modal windows with controls on a screen that has windows.
// They are the presenters behind the system dialogs' entry points (services/system_dialogs.h).
#pragma once

#include "services/system_dialogs.h"

// The file and folder dialog: false when the user cancelled or no window could be shown.
bool XoEngineFileDialogPresent(const XoFileDialogRequest& request, XoFileDialogChoice& r_choice);
// The colour chooser over the custom colours (16-bit channels).
bool XoEngineColourDialogPresent(const std::u16string& title, const XoColor& initial, XoColor& r_chosen);

// The request text the file dialog's stack reads from the dialogData: kind ("folder", "open" or
// "save"), title, prompt, start folder, start file name, the filters as "name<tab>patterns"
// lines and "true" or "false" for multiple selection, separated by NUL characters.
std::u16string XoEngineFileDialogRequestText(const XoFileDialogRequest& request);
// Reads the stack's reply: empty for a cancel, else the chosen filter's number on the first
// line and a path on each line after it. False for a cancel or a reply without a path.
bool XoEngineFileDialogReadReply(const std::u16string& reply, XoFileDialogChoice& r_choice);
