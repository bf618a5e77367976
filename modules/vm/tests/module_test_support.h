// What the module VM's tests share: assembling a module text, reading bytes as loaded modules,
// and the text of the pending error.
#pragma once

#include "modules/vm/module_file.h"
#include "tools/module_assembler.h"

#include "foundation/text/encoding.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline std::vector<uint8_t> XoTestAssemble(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(XoModuleAssemble(text, bytes, error)) << error;
    return bytes;
}

inline std::string XoTestUtf8(XoStringRef string) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !XoStringConvertToUTF8(string, bytes, count)) return {};
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// The message of the pending error, which is then cleared ("" when none is pending).
inline std::string XoTestTakeErrorMessage() {
    XoErrorRef error = XoErrorPeek();
    std::string message = error != nullptr ? XoTestUtf8(XoErrorGetMessage(error)) : std::string();
    XoErrorReset();
    return message;
}

// How many modules are loaded (the builtin ones among them).
inline size_t XoTestLoadedCount() {
    size_t count = 0;
    for (XoScriptModule* module = XoScriptFirstLoadedModule(); module != nullptr;
         module = module->next_loaded)
        ++count;
    return count;
}

// Reads one module from the bytes and registers it as loaded; null on failure.
inline XoScriptModule* XoTestLoad(const std::vector<uint8_t>& bytes) {
    XoDataRef data = nullptr;
    if (!XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data)) return nullptr;
    XoScriptModule* module = nullptr;
    if (!XoScriptCreateModuleFromData(data, module)) module = nullptr;
    XoValueRelease(data);
    return module;
}
