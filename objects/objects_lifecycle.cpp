// The object model's start-up and shutdown.
#include "objects/objects_lifecycle.h"

#include "objects/deletion_pool.h"
#include "objects/message_path.h"
#include "objects/script_object.h"
#include "script/parse/script_errors.h"

bool XoObjectsInitialize() {
    return XoDeletedObjectPool::initialize();
}

void XoObjectsFinalize() {
    XoScriptListsClear();
    Xotarget.clear();
    Xodefaultstack.clear();
    Xodynamiccard.clear();
    Xolockerrordialogsobject.clear();
    Xomenuobject.clear();
    Xoerrorobject.clear();
    XoStandaloneRootDelete();
    XoDeletedObjectPool::finalize();
}
