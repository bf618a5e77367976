// The script runner: opens a file (or standard input for "-") as a script-only stack, or, when
// its text is a plain script, makes that text the script of a new invisible main stack with one
// card (named after the file, the home stack); sends the stack a
// message (default "startup") with the remaining arguments as parameters, and exits 0. It
// runs without a user interface: what the script puts into the message box goes to standard
// output, and an execution error that no handler catches writes the engine's error line and
// then the numbered error lines on standard error and exits 1; a script that does not parse
// prints the parse error lines and exits 1.
//
//   tvrun FILE [MESSAGE [ARG...]]
#include "exec/engine_do.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/objects_lifecycle.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "stacks/script_only_stack.h"
#include "stacks/script_only_text.h"
#include "stacks/stack.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <new>
#include <sstream>
#include <string>

namespace {

bool ReadScript(const char* path, std::string& r_text) {
    std::ostringstream text;
    if (std::strcmp(path, "-") == 0) {
        text << std::cin.rdbuf();
    } else {
        std::ifstream file(path, std::ios::binary);
        if (!file) return false;
        text << file.rdbuf();
    }
    r_text = text.str();
    return true;
}

bool MakeString(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<uint32_t>(text.size()), kXoStringEncodingUTF8, false,
                                   r_string);
}

// The list's lines on standard error, each ended by a line feed.
void PrintErrors(const XoScriptErrorList& list) {
    XoStringRef text = list.getText();
    if (text == nullptr) return;
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(text, bytes, count)) return;
    std::fwrite(bytes, 1, count, stderr);
    if (count > 0 && bytes[count - 1] != '\n') std::fputc('\n', stderr);
    XoMemoryDeleteArray(bytes);
}

// The file's text as a script-only stack joined to the dispatcher's main stacks, or null when
// the text is not one.
XoStack* OpenScriptOnlyStack(const char* path, const std::string& source) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.data());
    uint32_t length = static_cast<uint32_t>(source.size());
    XoStringEncoding encoding = kXoStringEncodingNative;
    uint32_t mark = 0;
    XoScriptOnlyTextSniffMark(bytes, length, encoding, mark);
    XoStack* stack = XoScriptOnlyStackParse(bytes + mark, length - mark, encoding);
    if (stack == nullptr || Xodispatcher == nullptr) {
        delete stack;
        return nullptr;
    }
    Xodispatcher->appendStack(stack);
    if (std::strcmp(path, "-") != 0) {
        XoAutoRef<XoString> file_name;
        if (MakeString(path, file_name.out())) stack->setFilename(file_name.get());
    }
    return stack;
}

int Run(int argc, char** argv) {
    std::string source;
    if (!ReadScript(argv[1], source)) {
        std::fprintf(stderr, "tvrun: cannot read %s\n", argv[1]);
        return 2;
    }
    XoAutoRef<XoString> script;
    if (!MakeString(source, script.out())) return 2;

    std::string name = std::strcmp(argv[1], "-") == 0 ? "stdin" : argv[1];
    name = name.substr(name.find_last_of('/') + 1);
    name = name.substr(0, name.find('.'));
    XoAutoRef<XoString> stack_name;
    if (!MakeString(name, stack_name.out())) return 2;
    // A script-only stack opens as itself; any other text is a plain script that becomes the
    // script of a new stack.
    XoStack* object = OpenScriptOnlyStack(argv[1], source);
    if (object != nullptr) {
        if (!object->parseScript(false, true)) {
            PrintErrors(Xoparseerrors);
            return 1;
        }
    } else if (!XoStackCreateFromScript(stack_name.get(), script.get(), object)) {
        PrintErrors(Xoparseerrors);
        return 1;
    }

    XoAutoRef<XoName> message;
    XoAutoRef<XoString> message_text;
    if (!MakeString(argc > 2 ? argv[2] : "startup", message_text.out()) ||
        !XoNameCreate(message_text.get(), message.out()))
        return 2;
    XoParameter* parameters = nullptr;
    XoParameter** tail = &parameters;
    for (int i = 3; i < argc; i++) {
        XoAutoRef<XoString> argument;
        XoParameter* parameter = new (std::nothrow) XoParameter();
        if (parameter == nullptr || !MakeString(argv[i], argument.out())) {
            delete parameter;
            XoParameterListDelete(parameters);
            return 2;
        }
        parameter->setValue(argument.get());
        *tail = parameter;
        tail = &parameter->next;
    }

    uint32_t status = object->sendMessage(message.get(), parameters);
    // The stack stays with the dispatcher, which deletes it at shutdown (a script may have
    // deleted it already).
    XoParameterListDelete(parameters);
    if (status == 0) {
        PrintErrors(Xoexecerrors);
        return 1;
    }
    // "quit" ends the run with its exit code.
    return Xoquitrequested ? Xoquitexitcode : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("usage: tvrun FILE [MESSAGE [ARG...]]\n", stderr);
        return 2;
    }
    // Nested handler runs measure their depth from this frame.
    Xostackbase = __builtin_frame_address(0);
    // The system layer serves the files that scripts read and write ("file:" URLs).
    Xonoui = true;
    Xocommandname = argv[0];
    if (!XoFoundationInitialize() || !XoSInitialize() || !XoScriptInitialize() || !XoObjectsInitialize()) {
        std::fputs("tvrun: start-up failed\n", stderr);
        return 2;
    }
    int exit_code = Run(argc, argv);
    XoObjectsFinalize();
    XoScriptFinalize();
    XoSFinalize();
    XoFoundationFinalize();
    return exit_code;
}
