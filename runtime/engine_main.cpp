// The engine executable. Until the runtime subsystem arrives it starts and stops the
// foundation and the system layer and reports its version.
#include "foundation/io/system_process.h"
#include "foundation/values/value.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (!XoFoundationInitialize() || !XoSInitialize() || !XoSCommandLineCapture(argc, argv)) {
        std::fputs("tarvish: start-up failed\n", stderr);
        return 1;
    }
    bool version =
        argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-version") == 0);
    std::printf("Tarvish %s\n", TARVISH_VERSION);
    if (!version) std::puts("foundation and system layer: started and stopped");
    XoSFinalize();
    XoFoundationFinalize();
    return 0;
}
