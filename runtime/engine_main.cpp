// The engine executable: "--version" prints the version; anything else is the engine's own
// command line, run until the program quits.
#include "runtime/engine_startup.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--version") == 0 || std::strcmp(argv[1], "-version") == 0)) {
        std::printf("Tarvish %s\n", TARVISH_VERSION);
        return 0;
    }
    return XoEngineMain(argc, argv, environ, nullptr);
}
