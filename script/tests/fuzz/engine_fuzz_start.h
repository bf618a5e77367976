// The start of a stand-alone fuzzer of scripts or stacks, before its first input: the
// foundation, the system layer, the script state and the objects (the seed tests' binaries start
// them as they need). Aborts when any of them cannot start.
#pragma once

#include "foundation/io/system_process.h"
#include "foundation/values/value.h"
#include "objects/objects_lifecycle.h"
#include "script/interpreter/script_lifecycle.h"

#include <cstdlib>

inline int XoFuzzStartEngine() {
    if (!XoFoundationInitialize() || !XoSInitialize() || !XoScriptInitialize() || !XoObjectsInitialize())
        std::abort();
    return 0;
}
