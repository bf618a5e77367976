// The engine executable: its command line is the engine's own, run until the program quits. The
// mode's start is installer mode's: the project in the executable's ".project" section opens and
// drives the program.
#include "installer/internal_verbs.h"
#include "installer/project_loader.h"
#include "runtime/engine_startup.h"

#include <unistd.h>

int main(int argc, char** argv) {
    XoEngineFrontEnd installer;
    installer.load = [](void*) { return XoInstallerLoadProject(); };
    installer.close = [](void*) { XoInstallerClosePayload(); };
    return XoEngineMain(argc, argv, environ, &installer);
}
