// The start of a stand-alone fuzzer of scripts or stacks, before its first input: the
// foundation, the system layer, the script state and the objects (the seed tests' binaries start
// them as they need). Aborts when any of them cannot start.
#pragma once

#include "foundation/io/system_process.h"
#include "foundation/values/value.h"
#include "objects/objects_lifecycle.h"
#include "rendering/engine_fonts.h"
#include "script/interpreter/script_lifecycle.h"

#include <cstdlib>

// Fonts come from the tests' own fontconfig file (the same few fonts on every machine, unless
// FONTCONFIG_FILE names another), and the font state, fontconfig's included, is released when
// the fuzzer ends, before the leak checker looks: what fontconfig keeps for itself would
// otherwise end every run (every job of -fork) with a leak report that hides real ones.
inline int XoFuzzStartEngine() {
#ifdef TARVISH_TEST_FONTCONFIG
    setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 0);
#endif
    if (!XoFoundationInitialize() || !XoSInitialize() || !XoScriptInitialize() || !XoObjectsInitialize())
        std::abort();
    std::atexit([] { XoFontFinalize(); });
    return 0;
}
