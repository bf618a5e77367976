// The script indexer: parses script-only stacks as the engine reads them and writes the index
// of their scripts (script/interpreter/script_index.h) for an installer's capsule.
//
//   tvscriptindex OUT FILE...
//
// Each FILE is a script-only stack. Its script is parsed whole, with explicitVariables off; a
// script with a parse error stops the run (status 1, its errors on standard error), since an
// index says that its text parses. The other arguments are the engine's options.
#include "script/interpreter/script_index.h"
#include "exec/engine_do.h"
#include "foundation/text/string.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "runtime/c_strings.h"
#include "runtime/engine_startup.h"
#include "runtime/main_loop.h"
#include "script/parse/script_errors.h"
#include "stacks/script_only_stack.h"
#include "stacks/stack.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

bool ReadFile(const std::string& path, std::string& r_bytes) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    std::string bytes;
    char buffer[16384];
    bool ok = true;
    for (;;) {
        ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) ok = false;
        if (count <= 0) break;
        bytes.append(buffer, static_cast<size_t>(count));
    }
    close(descriptor);
    r_bytes = std::move(bytes);
    return ok;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

uint32_t Fail(const char* text, const std::string& what) {
    std::fprintf(stderr, "%s: %s%s\n", Xocommandname, text, what.c_str());
    Xoexitcode = 1;
    Xoquit = true;
    return 0;
}

uint32_t Load(void*) {
    if (Xoarguments.size() < 3) return Fail("usage: tvscriptindex OUT FILE...", "");
    std::vector<XoScriptIndexScript> scripts;
    XoScriptIndexSetRecorder(&scripts);
    for (size_t i = 2; i < Xoarguments.size(); i++) {
        std::string path;
        std::string source;
        if (!XoStringCopyUTF8Text(Xoarguments[i], path) || !ReadFile(path, source))
            return Fail("cannot read ", path);
        XoStack* stack = XoScriptOnlyStackParseMarked(reinterpret_cast<const uint8_t*>(source.data()),
                                                      static_cast<uint32_t>(source.size()));
        if (stack == nullptr || Xodispatcher == nullptr) {
            delete stack;
            return Fail("not a script-only stack: ", path);
        }
        Xodispatcher->appendStack(stack);
        if (!stack->parseScript(false, true)) {
            XoScriptErrorListWrite(Xoparseerrors);
            return Fail("the script does not parse: ", path);
        }
    }
    XoScriptIndexSetRecorder(nullptr);
    std::string out;
    std::string form;
    XoScriptIndexWrite(scripts, form);
    if (!XoStringCopyUTF8Text(Xoarguments[1], out) || !WriteFile(out, form))
        return Fail("cannot write ", out);
    Xoquit = true;
    return 0;
}

void Close(void*) {}

} // namespace

int main(int argc, char** argv) {
    XoEngineFrontEnd front_end{Load, Close, nullptr};
    return XoEngineMainWithoutInterface(argc, argv, "tvscriptindex", &front_end);
}
