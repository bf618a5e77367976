// Linking modules and releasing what linking gave them.
#include "modules/vm/module_runtime_internal.h"

#include "foundation/values/value.h"

void XoScriptModuleReleaseRuntime(XoScriptModule* module) {
    if (module->finalize != nullptr) module->finalize();
    for (uint32_t i = 0; i < module->type_count; ++i) {
        XoValueRelease(module->types[i]->typeinfo);
        module->types[i]->typeinfo = nullptr;
    }
    XoValueRelease(module->libraries);
    module->libraries = nullptr;
}
