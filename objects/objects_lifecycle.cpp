// The object model's start-up and shutdown.
#include "objects/objects_lifecycle.h"

#include "controls/tooltip.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/script_object.h"
#include "objects/template_objects.h"
#include "script/parse/script_errors.h"
#include "stacks/card_history.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

bool XoObjectsInitialize() {
    // The templates come before the stack lists and the dispatcher, which is made last.
    return XoDeletedObjectPool::initialize() && XoTemplateObjectsCreate() && XoStackListsInitialize() &&
           XoStandaloneRoot() != nullptr;
}

void XoObjectsFinalize() {
    // The tooltip's window first, then the dispatcher: the stacks it deletes still find the
    // engine-wide handles.
    XoTooltipFree();
    XoStandaloneRootDelete();
    XoCardHistoriesFinalize();
    XoTemplateObjectsFree();
    XoStackListsFinalize();
    XoScriptListsClear();
    Xotarget.clear();
    Xodefaultstack.clear();
    Xodynamiccard.clear();
    Xolockerrordialogsobject.clear();
    Xomenuobject.clear();
    Xoerrorobject.clear();
    Xostaticdefaultstack.clear();
    XoDeletedObjectPool::finalize();
}
