// The benchmarks run with the foundation started.
#include "foundation/values/value.h"

#include <benchmark/benchmark.h>

// Parses the benchmark flags first, so an unrecognized argument ends the run with 1 before the
// foundation is started.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (!XoFoundationInitialize()) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    XoFoundationFinalize();
    return 0;
}
