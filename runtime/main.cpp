// The engine executable. Until the runtime subsystem arrives it starts and stops the
// foundation and reports its version.
#include "foundation/values/value.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (!XoFoundationInitialize()) {
        std::fputs("tarvish: foundation start-up failed\n", stderr);
        return 1;
    }
    bool version = argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-version") == 0);
    std::printf("Tarvish %s\n", TARVISH_VERSION);
    if (!version) std::puts("foundation: started and stopped");
    XoFoundationFinalize();
    return 0;
}
