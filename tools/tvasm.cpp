// The module assembler's command: "tvasm IN.tvasm OUT.tvm" assembles a module's text form into
// a module file, "tvasm -d IN.tvm [OUT.tvasm]" disassembles a module file (to standard output
// when OUT is left out). Exit status 0 on success, 1 with the reason on standard error.
#include "tools/module_assembler.h"

#include "foundation/values/value.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Serves both directions, so it opens in binary mode: a module file's bytes must arrive unchanged.
// An empty file gives empty text and true.
bool ReadFile(const char* path, std::string& r_text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    r_text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// Replaces whatever the file held. If the open fails, the write does nothing and the stream stays
// failed, so the final test covers both steps.
bool WriteFile(const char* path, const void* bytes, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), std::streamsize(size));
    return bool(out);
}

int Usage() {
    std::fputs("usage: tvasm IN.tvasm OUT.tvm | tvasm -d IN.tvm [OUT.tvasm]\n", stderr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    bool disassemble = argc > 1 && std::strcmp(argv[1], "-d") == 0;
    int first = disassemble ? 2 : 1;
    // Assembling needs exactly two paths, disassembling one or two. "tvasm -d a.tvm" has argc 3
    // and first 2, leaving 1, which passes; "tvasm a.tvasm" leaves 1 as well but gets the usage
    // text.
    if (argc - first < (disassemble ? 1 : 2) || argc - first > 2) return Usage();
    if (!XoFoundationInitialize()) return 1;
    std::string input;
    std::string error;
    // From here on failures set the status instead of returning, so that every path reaches the
    // finalize call below.
    int status = 0;
    if (!ReadFile(argv[first], input)) {
        std::fprintf(stderr, "tvasm: cannot read %s\n", argv[first]);
        status = 1;
    } else if (disassemble) {
        std::string text;
        if (!XoModuleDisassemble(std::vector<uint8_t>(input.begin(), input.end()), text, error)) {
            std::fprintf(stderr, "tvasm: %s: %s\n", argv[first], error.c_str());
            status = 1;
        } else if (argc - first == 2) {
            if (!WriteFile(argv[first + 1], text.data(), text.size())) status = 1;
        } else {
            std::fwrite(text.data(), 1, text.size(), stdout);
        }
    } else {
        std::vector<uint8_t> bytes;
        if (!XoModuleAssemble(input, bytes, error)) {
            std::fprintf(stderr, "tvasm: %s: %s\n", argv[first], error.c_str());
            // The output is opened only after assembly succeeds, so a text with errors leaves an
            // existing OUT file untouched.
            status = 1;
        } else if (!WriteFile(argv[first + 1], bytes.data(), bytes.size())) {
            std::fprintf(stderr, "tvasm: cannot write %s\n", argv[first + 1]);
            status = 1;
        }
    }
    XoFoundationFinalize();
    return status;
}
