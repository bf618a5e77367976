// The engine executable: "--version" prints the version; anything else is the engine's own
// command line, run until the program quits. The mode's start is installer mode's: the project
// in the executable's ".project" section opens and drives the program.
#include "installer/internal_verbs.h"
#include "installer/project_loader.h"
#include "runtime/engine_startup.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-version") == 0)) {
        std::printf("Tarvish %s\n", TARVISH_VERSION);
        return 0;
    }
    XoEngineFrontEnd installer;
    installer.load = [](void*) { return XoInstallerLoadProject(); };
    installer.close = [](void*) { XoInstallerClosePayload(); };
    return XoEngineMain(argc, argv, environ, &installer);
}
