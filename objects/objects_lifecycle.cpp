// The object model's start-up and shutdown.
#include "objects/objects_lifecycle.h"

#include "controls/tooltip.h"
#include "exec/library_interface_exec.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/parent_script.h"
#include "objects/script_object.h"
#include "objects/selected_list.h"
#include "objects/template_objects.h"
#include "objects/undo_list.h"
#include "rendering/visual_effects.h"
#include "script/parse/script_errors.h"
#include "stacks/card_history.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <new>

bool XoObjectsInitialize() {
    // The templates come before the stack lists and the dispatcher, which is made last.
    if (Xoundolist == nullptr) Xoundolist = new (std::nothrow) XoUndoList();
    if (Xoselected == nullptr) Xoselected = new (std::nothrow) XoSelectedList();
    return Xoundolist != nullptr && Xoselected != nullptr && XoDeletedObjectPool::initialize() &&
           XoTemplateObjectsCreate() && XoStackListsInitialize() && XoStandaloneRoot() != nullptr;
}

void XoObjectsFinalize() {
    // The undo list first (it may keep a deleted control), then the tooltip's window, then the
    // dispatcher: the stacks it deletes still find the engine-wide handles. The groups that
    // ungroup emptied go while their stacks are there.
    XoInterfaceDropUngroupedGroups();
    delete Xoselected;
    Xoselected = nullptr;
    delete Xoundolist;
    Xoundolist = nullptr;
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
    Xomenustack.clear();
    Xomenudepth = 0;
    Xoerrorobject.clear();
    Xostaticdefaultstack.clear();
    XoDeletedObjectPool::finalize();
    XoParentScriptTableFree();
    XoVisualEffectQueueDrop();
}
