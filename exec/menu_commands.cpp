// The menu commands of "doMenu": a table of menu item names and the script each runs.
#include "exec/library_interface_exec.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/exec_context.h"

#include <iterator>

namespace {

// The lines of a script after the first are indented by 32 spaces.
#define XO_MENU_LINE "\n                                "

struct MenuCommand {
    const char* item;
    const char* script;
};

constexpr MenuCommand kMenuCommands[] = {
    {"new stack...", "create stack" XO_MENU_LINE "set the mainStack of the topStack to \"Home\"" XO_MENU_LINE
                     "modal \"Stack Properties\""},
    {"open stack...",
     "answer file \"Choose a stack to open...\"" XO_MENU_LINE "if it is not empty then" XO_MENU_LINE
     "set the cursor to watch" XO_MENU_LINE "topLevel it" XO_MENU_LINE "end if"},
    {"close stack", "close this stack"},
    {"compact stack", "compact stack"},
    {"print card", "print this card"},
    {"print stack...", "print this stack"},
    {"quit hypercard", "quit"},
    {"quit", "quit"},
    {"undo", "undo"},
    {"cut", "cut"},
    {"copy", "copy"},
    {"paste", "paste"},
    {"new card", "create card"},
    {"delete card", "delete this card"},
    {"cut card", "cut this card"},
    {"copy card", "copy this card"},
    {"background", "edit background"},
    {"back", "go back"},
    {"home", "go home"},
    {"help", "help"},
    {"recent", "go recent"},
    {"first", "go to first card"},
    {"prev", "go to prev card"},
    {"next", "go to next card"},
    {"last", "go to last card"},
    {"find...", "modeless \"Find\""},
    {"message", "modeless \"Message Box\""},
    {"bring closer", "set the layer of the selobj to the layer of the selobj+1"},
    {"send farther", "set the layer of the selobj to the layer of the selobj-1"},
    {"new button", "create button"},
    {"new field", "create field"},
    {"new background", "create background"},
};
static_assert(std::size(kMenuCommands) == 32);

#undef XO_MENU_LINE

} // namespace

void XoInterfaceExecDoMenu(XoExecContext& context, XoStringRef item) {
    // The table is searched from its last row up.
    for (size_t i = std::size(kMenuCommands); i-- > 0;) {
        if (!XoStringIsEqualToCString(item, kMenuCommands[i].item, kXoStringOptionsCaseless)) continue;
        XoAutoRef<XoString> script;
        if (!XoStringCreateWithCString(kMenuCommands[i].script, script.out()) || context.object == nullptr ||
            !context.object->doMessage(script.get(), nullptr, false))
            context.status = kXoExecStatusError;
        return;
    }
    XoAutoRef<XoString> result;
    if (!XoStringFormat(result.out(), "doMenu \"%@\" not implemented", item)) {
        context.status = kXoExecStatusError;
        return;
    }
    context.setResult(result.get());
}
