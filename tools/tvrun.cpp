// The script runner: a front end to the engine's own start-up. Its command line is the engine's;
// without a display named (the -display option or $DISPLAY) "-ui" is put first, so it runs
// without a user interface, and with one it opens that screen unless "-ui" is given:
//
//   tvrun [OPTION...] FILE [MESSAGE [ARG...]]
//
// The options are the engine's; "$0" is the runner's path, "$1" FILE, and so on. The first
// non-option argument is the file (or "-" for standard input): a script-only stack opens as
// itself; any other text is the main script of a new invisible main stack with one card (named
// after the file). That stack is sent MESSAGE
// (default "startup") in place of the engine's own start-up message, with the remaining arguments as
// parameters. Then the main loop runs until the quit test ends it, so timed messages fire and "quit N" sets
// the exit code. What a script puts into the message box goes to standard output. With a screen or
// without, an error in the first message that no handler catches writes the engine's error line and the
// numbered error lines on standard error and ends the run with status 1, as does a script-only stack that
// does not parse; a plain script that does not parse ("Script parsing error at line L, column C", then the
// numbered parse errors) or has no handlers ("Script has no handlers") ends it with status 2. A later
// uncaught error is written the same way as the first and makes the status 1 unless "quit" set one.
#include "exec/engine_do.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "runtime/c_strings.h"
#include "runtime/engine_startup.h"
#include "runtime/main_loop.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "stacks/script_only_stack.h"
#include "stacks/stack.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

struct Run {
    // The main stack; the dispatcher owns it (a script may delete it).
    XoObjectHandle stack;
};

// The file's bytes (standard input's for "-"), as far as they can be read; false when the file
// does not open. Plain reads: the runner needs no stream library.
bool ReadScript(const std::string& path, std::string& r_text) {
    int descriptor = path == "-" ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    std::string text;
    char buffer[16384];
    for (;;) {
        ssize_t count = read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        text.append(buffer, static_cast<size_t>(count));
    }
    if (descriptor != STDIN_FILENO) close(descriptor);
    r_text = std::move(text);
    return true;
}

bool MakeString(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<uint32_t>(text.size()), kXoStringEncodingUTF8, false,
                                   r_string);
}

// The file's text as a script-only stack joined to the dispatcher's main stacks, or null when
// the text is not one.
XoStack* OpenScriptOnlyStack(const std::string& path, const std::string& source) {
    XoStack* stack = XoScriptOnlyStackParseMarked(reinterpret_cast<const uint8_t*>(source.data()),
                                                  static_cast<uint32_t>(source.size()));
    if (stack == nullptr || Xodispatcher == nullptr) {
        delete stack;
        return nullptr;
    }
    Xodispatcher->appendStack(stack);
    if (path != "-") {
        XoAutoRef<XoString> file_name;
        if (MakeString(path, file_name.out())) stack->setFilename(file_name.get());
    }
    return stack;
}

// Ends the run before the main loop with the status.
uint32_t Stop(int32_t status) {
    Xoexitcode = status;
    Xoquit = true;
    return 0;
}

uint32_t Load(void* data) {
    Run& run = *static_cast<Run*>(data);
    // Entry 0 is "$0", the runner itself.
    if (Xoarguments.size() < 2) {
        std::string program;
        if (!Xoarguments.empty()) XoStringCopyUTF8Text(Xoarguments[0], program);
        XoEngineWriteUsage(program.c_str());
        return 2;
    }
    std::string path;
    if (!XoStringCopyUTF8Text(Xoarguments[1], path)) return 2;
    std::string source;
    if (!ReadScript(path, source)) {
        std::fprintf(stderr, "%s: cannot read %s\n", Xocommandname, path.c_str());
        return Stop(2);
    }
    XoAutoRef<XoString> script;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(source.data()),
                                 static_cast<uint32_t>(source.size()), kXoStringEncodingUTF8, false,
                                 script.out()))
        return 2;

    std::string name = path == "-" ? "stdin" : path;
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    XoAutoRef<XoString> stack_name;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(name.data()),
                                 static_cast<uint32_t>(name.size()), kXoStringEncodingUTF8, false,
                                 stack_name.out()))
        return 2;
    // A script-only stack opens as itself; any other text is a plain script that becomes the
    // script of a new stack.
    XoStack* stack = OpenScriptOnlyStack(path, source);
    if (stack != nullptr) {
        if (!stack->parseScript(false, true)) {
            XoScriptErrorListWrite(Xoparseerrors);
            return Stop(1);
        }
    } else if (!XoStackCreateFromScript(stack_name.get(), kXoEmptyString, stack) ||
               !stack->setScriptFromCommandLine(script.get())) {
        // The stack's report came first; the numbered parse errors follow it.
        XoScriptErrorListWrite(Xoparseerrors);
        return Stop(2);
    }
    run.stack.assign(stack);
    // The main stack is the default stack, to which each turn of the main loop returns.
    Xostaticdefaultstack.assign(stack);
    Xodefaultstack.assign(stack);

    XoAutoRef<XoName> message;
    if (Xoarguments.size() > 2) {
        if (!XoNameCreate(Xoarguments[2], message.out())) return 2;
    } else if (!XoNameCreateWithNativeChars("startup", 7, message.out())) {
        return 2;
    }
    XoParameter* parameters = nullptr;
    XoParameter** tail = &parameters;
    for (size_t i = 3; i < Xoarguments.size(); i++) {
        XoParameter* parameter = new (std::nothrow) XoParameter();
        if (parameter == nullptr) {
            XoParameterListDelete(parameters);
            return 2;
        }
        parameter->setValue(Xoarguments[i]);
        *tail = parameter;
        tail = &parameter->next;
    }
    uint32_t status = stack->sendMessage(message.get(), parameters);
    XoParameterListDelete(parameters);
    if (status == 0 && !Xoquit) {
        XoScriptErrorListWrite(Xoexecerrors);
        return Stop(1);
    }
    return 0;
}

void Close(void* data) {
    Run& run = *static_cast<Run*>(data);
    run.stack.clear();
    // An error of a later message that nothing caught (the main loop wrote those of its turns).
    bool failed = Xouncaughterrors > 0;
    if (XoScriptErrorListWrite(Xoexecerrors)) failed = true;
    if (failed && Xoexitcode == 0) Xoexitcode = 1;
}

// Whether the command line (-d or -display before the file) or the environment names a display.
bool DisplayNamed(int argc, char** argv) {
    const char* variable = std::getenv("DISPLAY");
    if (variable != nullptr && variable[0] != '\0') return true;
    for (int i = 1; i < argc; i++) {
        std::string_view argument = argv[i];
        if (argument == "-d" || argument == "-display") return true;
        // The options end at the file.
        if (argument.empty() || argument[0] != '-' || argument == "-") break;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    // Errors name the runner as it was started.
    Xocommandname = argc > 0 ? argv[0] : "tvrun";
    // Errors that nothing catches go to standard error whether or not a screen is open (with
    // one the engine would hand them to an "errorDialog" message that no script here shows).
    Xoerrorstostderr = true;
    std::vector<char*> arguments;
    arguments.push_back(argc > 0 ? argv[0] : const_cast<char*>("tvrun"));
    static char no_ui[] = "-ui";
    if (!DisplayNamed(argc, argv)) arguments.push_back(no_ui);
    for (int i = 1; i < argc; i++)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    Run run;
    XoEngineFrontEnd front_end{Load, Close, &run};
    return XoEngineMain(static_cast<int>(arguments.size() - 1), arguments.data(), environ, &front_end);
}
