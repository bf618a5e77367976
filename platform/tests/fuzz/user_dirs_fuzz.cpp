// Fuzz target of the user folders file ($XDG_CONFIG_HOME/user-dirs.dirs) behind the desktop and
// documents folders: the bytes are the file. Each folder is still found, an absolute path with
// no trailing slash and no NUL or line end in it, either read from the file or the default
// below the home folder. Writes only below XDG_CONFIG_HOME, which the caller points into a
// temporary folder; without it the target does nothing.
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/win32api/special_folders.h"

#include <cstdlib>
#include <fstream>
#include <string>

int XoUserDirsFuzzInput(const uint8_t* data, size_t size) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (size > 65536 || config == nullptr || home == nullptr || *config != '/' || *home != '/') return 0;
    {
        std::ofstream file(std::string(config) + "/user-dirs.dirs", std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
        if (!file) return 0;
    }
    for (uint32_t number : {0u, 5u}) {
        std::string folder;
        if (!XoWin32GetSpecialFolder(number, folder) || folder.empty() || folder[0] != '/' ||
            (folder.size() > 1 && folder.back() == '/') ||
            folder.find_first_of(std::string("\0\n", 2)) != std::string::npos)
            std::abort();
    }
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoUserDirsFuzzInput(data, size);
}
#endif
