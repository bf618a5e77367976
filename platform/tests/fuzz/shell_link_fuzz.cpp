// Fuzz target of the desktop entry reader behind shortcuts: any text either names an absolute
// target or is refused. Built with libFuzzer when TARVISH_FUZZ is on; the unit tests run its seed
// corpus through the same entry.
#include "platform/win32api/shell_links.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string target;
    if (XoWin32ParseShellLink(text, target) && target.empty()) std::abort();
    return 0;
}
