// The engine's own file, folder and colour dialogs: script-only stacks built into the engine as
// text (services/dialogs/), opened as modal windows with controls on a screen that has windows.
// They are the presenters behind the system dialogs' entry points (services/system_dialogs.h),
// and the answer and ask dialogs of a script that has no dialog stack of its own.
#pragma once

#include "services/system_dialogs.h"

class XoStack;

// The engine's answer (or ask) dialog on a screen that shows the engine's dialogs, ready to be
// opened modally: it has read the request from the dialogData and laid itself out, and leaves
// its reply there when it closes. None without such a screen, or when it could not be made.
XoStack* XoEngineNotifyDialogPrepare(bool ask);
// The engine's print dialog (the request "answer printer") or page setup dialog ("answer
// pagesetup") likewise, read from the dialogData; it stores the choices in the printer's
// properties and leaves an empty reply, or "cancel".
XoStack* XoEnginePrintDialogPrepare();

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

// The colour chooser's request: the title, a NUL and the starting colour as "red,green,blue"
// of the high bytes of its channels. Its reply is the chosen colour in the same form, empty for
// a cancel; false for a cancel or a reply that is no such colour, else the colour with each
// byte c as the 16-bit channel c x 257.
std::u16string XoEngineColourDialogRequestText(const std::u16string& title, const XoColor& initial);
bool XoEngineColourDialogReadReply(const std::u16string& reply, XoColor& r_colour);
