// Fuzz target of the command-line splitter of the process starter: any line splits without a
// fault, and the words quoted back by the usual rules (blanks and quotes inside double quotes,
// backslashes before a quote doubled) and joined by spaces split into the same words again, so a
// word never runs into the next one or loses a character on the way to the program.
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/windows/process_table.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Quote(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\n\r\"") == std::string::npos) return word;
    std::string quoted = "\"";
    size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            backslashes++;
            continue;
        }
        // Backslashes before a quote are doubled and the quote escaped; others stay as they are.
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted.push_back(c);
    }
    quoted.append(backslashes * 2, '\\');
    quoted.push_back('"');
    return quoted;
}

} // namespace

int XoCommandLineSplitFuzzInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    std::string line(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = XoCommandLineSplit(line);
    std::string joined;
    for (const std::string& word : words) {
        if (!joined.empty()) joined.push_back(' ');
        joined += Quote(word);
    }
    if (XoCommandLineSplit(joined) != words) std::abort();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoCommandLineSplitFuzzInput(data, size);
}
#endif
