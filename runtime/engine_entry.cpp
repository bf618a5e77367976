// The program entry: the libraries, the argument and environment arrays, the initialisation
// fiber, the main-loop fibers (made again whenever a script changes the stack size) and, once
// the program quits, the ordered shutdown and the finalisers.
#include "runtime/engine_startup.h"
#include "services/clipboard/clipboard.h"
#include "services/printing/printer.h"

#include "exec/engine_do.h"
#include "exec/library_files.h"
#include "externals/external.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "modules/vm/extensions.h"
#include "modules/vm/module_link.h"
#include "network/proxy_script.h"
#include "network/socket.h"
#include "objects/message_path.h"
#include "objects/objects_lifecycle.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "rendering/engine_fonts.h"
#include "runtime/c_strings.h"
#include "runtime/display.h"
#include "runtime/engine_fiber.h"
#include "runtime/event_queue.h"
#include "runtime/main_loop.h"
#include "runtime/notify_queue.h"
#include "runtime/predefined_names.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

struct InitRun {
    XoInitOptions* options;
    const XoEngineFrontEnd* front_end;
};

XoFiber* s_main_fiber = nullptr;

void InitFiberMain(void* argument) {
    InitRun* run = static_cast<InitRun*>(argument);
    run->options->success = XoEngineInitialize(*run->options, run->front_end);
    XoFiber::SwitchTo(s_main_fiber, true);
}

void MainLoopFiberMain(void*) {
    int base_marker = 0;
    Xostackbase = &base_marker;
    // A script that changes the stackLimit ends this fiber after the turn.
    while (!Xoquit && XoMainLoopTurn())
        if (Xopendingstacklimit != Xostacklimit) break;
    XoFiber::SwitchTo(s_main_fiber, true);
}

std::string ExecutablePath(const char* fallback) {
    char buffer[4096];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (length <= 0) return fallback != nullptr ? fallback : "";
    return std::string(buffer, static_cast<size_t>(length));
}

void ReleaseString(XoStringRef& x_string) {
    XoValueRelease(x_string);
    x_string = nullptr;
}

} // namespace

[[noreturn]] void XoStartupFatalError() {
    const char* title = "Initialization Error";
    std::string message = "unknown reason";
    XoValueRef result = XoResultFetchValue();
    if (result != nullptr && XoValueGetTypeCode(result) == kXoValueTypeCodeString &&
        XoStringGetLength(reinterpret_cast<XoStringRef>(result)) > 0) {
        std::string text;
        if (XoStringCopyUTF8Text(reinterpret_cast<XoStringRef>(result), text)) message = text;
    }
    // Without windows on this host the message goes to standard error in either case.
    std::fprintf(stderr, "ERROR: %s: %s\n", title, message.c_str());
    std::fflush(stderr);
    std::fflush(stdout);
    std::_Exit(255);
}

int32_t XoEngineShutdown(const XoEngineFrontEnd* front_end) {
    if (front_end != nullptr && front_end->close != nullptr) front_end->close(front_end->data);
    // The open stacks close first.
    if (Xostacks != nullptr) Xostacks->closeAll();
    // Stacks, the run-loop actions and messages: nothing below sends one.
    if (Xoscreen != nullptr) Xoscreen->runRunloopActions();
    XoScriptListsClear();
    Xolockmessages = true;
    XoInterruptHandlerRemove();
    // Open files are closed, and the programs the engine still talks to stopped and forgotten
    // (their reader threads end before the notification queue does).
    XoFilesCloseAllOpenFiles();
    XoProcessKillAll();
    XoProcessTableClear();
    // The sockets, last first; the lookups still running are cancelled with the queue.
    XoSocketsShutdown();
    XoProxyScriptRelease();
    // The clipboards: the system one hands its data over while the display is still there.
    XoClipboardsDestroy();
    // The printers, their settings cleared.
    XoPrintersDestroy();
    // The event queue, the display and its pending messages; the notification queue ends with
    // the display.
    XoEventQueueFinalize();
    delete Xoscreen;
    Xoscreen = nullptr;
    XoNotifyFinalize();
    // The object model's state and the deletion pool.
    XoObjectsFinalize();
    // The externals, once the stacks and the dispatcher have let theirs go.
    XoExternalsUnloadAll();
    // The fonts, once nothing that measures or draws text is left.
    XoFontFinalize();
    XoSystemFinalize();
    ReleaseString(Xocmd);
    XoValueRelease(Xoenvironment);
    Xoenvironment = nullptr;
    XoValueRelease(Xocommandarguments);
    Xocommandarguments = nullptr;
    ReleaseString(Xocommandnametext);
    for (XoStringRef argument : Xoarguments)
        XoValueRelease(argument);
    Xoarguments.clear();
    ReleaseString(Xodisplayname);
    ReleaseString(Xostackfiletype);
    ReleaseString(Xofiletype);
    ReleaseString(Xoappcodepath);
    XoPredefinedNamesRelease();
    return Xoexitcode;
}

int XoEngineMainWithoutInterface(int argc, char** argv, const char* name, const XoEngineFrontEnd* front_end) {
    Xocommandname = argc > 0 ? argv[0] : name;
    std::vector<char*> arguments;
    arguments.push_back(argc > 0 ? argv[0] : const_cast<char*>(name));
    static char no_ui[] = "-ui";
    arguments.push_back(no_ui);
    for (int i = 1; i < argc; i++)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    return XoEngineMain(static_cast<int>(arguments.size() - 1), arguments.data(), environ, front_end);
}

namespace {

bool IsElevatedSlaveCommandLine(int argc, char** argv) {
    constexpr std::string_view kPrefix = "-elevated-slave";
    if (argc != 2 || argv[1] == nullptr) return false;
    std::string_view argument = argv[1];
    return argument.size() == kPrefix.size() + 8 && argument.substr(0, kPrefix.size()) == kPrefix;
}

} // namespace

int XoEngineMain(int argc, char** argv, char** envp, const XoEngineFrontEnd* front_end) {
    if (IsElevatedSlaveCommandLine(argc, argv)) return 0;
    XoSystemReserveStandardDescriptors();
    if (!XoFoundationInitialize() || !XoSInitialize() || !XoScriptInitialize() ||
        !XoScriptModulesInitialize())
        return 255;
    if (!XoSCommandLineCapture(argc, argv)) return 255;

    XoInitOptions options;
    try {
        options.arguments.push_back(ExecutablePath(argc > 0 ? argv[0] : nullptr));
        for (int i = 1; i < argc; i++)
            options.arguments.emplace_back(argv[i]);
        for (char** entry = envp; entry != nullptr && *entry != nullptr; entry++)
            options.environment.emplace_back(*entry);
    } catch (const std::bad_alloc&) {
        return 255;
    }

    s_main_fiber = XoFiber::ConvertThread();
    if (s_main_fiber == nullptr) return 255;
    InitRun run{&options, front_end};
    // The interrupt character is the abort key from the first handler on (the start-up message
    // runs on the initialisation fiber), and the user signals are counted rather than fatal. The
    // handler wakes waits through the notification queue, made here before any signal can come.
    XoNotifyWaitDescriptor();
    XoInterruptHandlerInstall();
    XoFiber* init = XoFiber::Create(Xostacklimit, InitFiberMain, &run);
    if (init == nullptr) return 255;
    XoFiber::SwitchTo(init);
    delete init;
    if (!options.success) XoStartupFatalError();

    while (!Xoquit) {
        uint32_t size = std::max(Xopendingstacklimit, kXoFiberMinimumSize);
        Xopendingstacklimit = size;
        XoFiber* fiber = nullptr;
        for (;;) {
            fiber = XoFiber::Create(size, MainLoopFiberMain, nullptr);
            if (fiber != nullptr) break;
            if (size < kXoFiberShrinkStep) return 255;
            size -= kXoFiberShrinkStep;
            Xopendingstacklimit = size;
            if (size < kXoFiberMinimumSize) return 255;
        }
        Xostacklimit = size;
        if (Xorecursionlimit > Xostacklimit - kXoFiberMinimumSize)
            Xorecursionlimit = Xostacklimit - kXoFiberMinimumSize;
        XoFiber::SwitchTo(fiber);
        delete fiber;
    }

    int base_marker = 0;
    Xostackbase = &base_marker;
    int32_t exit_code = XoEngineShutdown(front_end);
    Xostackbase = nullptr;
    delete s_main_fiber;
    s_main_fiber = nullptr;
    XoExtensionsFinalize();
    XoScriptModulesFinalize();
    XoScriptFinalize();
    XoSFinalize();
    XoFoundationFinalize();
    return exit_code & 0xFF;
}
