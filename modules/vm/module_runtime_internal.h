// What the module VM's units share behind its interface headers.
#pragma once

#include "modules/vm/module_record.h"

// Releases what linking and running gave the module (its finalise callback runs first): the
// dependencies' instances, the type infos, foreign bindings and the library cache.
void XoScriptModuleReleaseRuntime(XoScriptModule* module);

// Registers the builtin modules' records (done by start-up, before reading them).
void XoScriptBuiltinModulesRegister();
