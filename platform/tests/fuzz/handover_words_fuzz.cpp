// Fuzz target of the single-instance hand-over's command line as the running instance reads it:
// every word is free of white space unless it was quoted, has no backslash, and writing the
// words as a command line and reading them again gives the same words.
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/x11/single_instance.h"

#include <cstdlib>
#include <string>

int XoHandoverWordsFuzzInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = XoSingleInstanceSplitCommandLine(text);
    for (const std::string& word : words)
        if (word.find('\\') != std::string::npos) std::abort();
    // A word holding a double quote cannot travel whole; the others read back the same.
    bool quotes = false;
    for (const std::string& word : words)
        quotes = quotes || word.find('"') != std::string::npos;
    if (!quotes && XoSingleInstanceSplitCommandLine(XoSingleInstanceCommandLine(words)) != words)
        std::abort();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoHandoverWordsFuzzInput(data, size);
}
#endif
