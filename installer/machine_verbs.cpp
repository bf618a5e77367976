// The machine verbs of "_internal": the running tasks that have a module loaded, whether a
// registry key or a file could be deleted, the confinement of the worker's writes, the mode of
// its executables, the real path of an install location, the interrupt and termination signals
// the faceless installer turns into a cancel, the notification balloon, and the verbs that do
// nothing here (bounce, bounceCancel) or wait for the graphics layer (vectorpath getbbox).
#include "exec/library_not_built.h"
#include "foundation/io/confined_writes.h"
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "installer/awaiting_worker.h"
#include "installer/installer_verbs.h"
#include "platform/win32api/file_replacement.h"
#include "platform/win32api/image_sections.h"
#include "platform/win32api/named_mutexes.h"
#include "platform/win32api/notifications.h"
#include "platform/win32api/process_modules.h"
#include "platform/win32api/registry_store.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/script_error_codes.h"

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

XoParseStatus ParseOne(XoScriptPoint& point, XoExpression*& r_expression) {
    return XoSyntaxExpression(point, kXoParseErrorPutValue, r_expression);
}

void SetBoolResult(XoExecContext& context, bool value) {
    context.setResult(value ? kXoTrueString : kXoFalseString);
}

// The engine path of a host path (the host text when it cannot be converted).
bool EnginePath(const std::string& host, XoStringRef& r_path) {
    if (XoSFilePathFromHost(host.c_str(), r_path)) return true;
    XoErrorReset();
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(host.data()),
                                   static_cast<uint32_t>(host.size()), kXoStringEncodingUTF8, false, r_path);
}

bool CanDeleteKey(XoStringRef key) {
    struct Hive {
        const char* prefix;
        uint32_t root;
    };
    static constexpr Hive kHives[] = {
        {"HKCU\\", kXoRegistryCurrentUser},
        {"HKCR\\", kXoRegistryClassesRoot},
        {"HKLM\\", kXoRegistryLocalMachine},
    };
    // The first five characters name the hive (a character that folds to one of its letters
    // counts as that letter); the key is the text after them.
    uint32_t length = XoStringGetLength(key);
    XoAutoRef<XoString> prefix;
    XoAutoRef<XoString> remainder;
    std::string rest;
    if (length < 5 || !XoStringCopySubstring(key, XoRange{0, 5}, prefix.out()) ||
        !XoStringCopySubstring(key, XoRange{5, length - 5}, remainder.out()) ||
        !XoInternalVerbUtf8(remainder.get(), rest))
        return false;
    for (const Hive& hive : kHives) {
        if (!XoStringIsEqualToCString(prefix.get(), hive.prefix, kXoStringOptionsNormalizedCaseless))
            continue;
        XoWin32RegistryPath path;
        size_t start = 0;
        while (start < rest.size()) {
            size_t end = rest.find('\\', start);
            if (end == std::string::npos) end = rest.size();
            if (end > start) path.push_back(rest.substr(start, end - start));
            start = end + 1;
        }
        long opened = XoWin32RegistryOpenKeyForDelete(hive.root, path);
        return opened == kXoRegistryOk || opened == kXoRegistryNotFound;
    }
    return false;
}

// The test or action on the resolved path's host form; false when the path has none.
template <typename Action> bool OnHostPath(XoStringRef path, Action action) {
    XoAutoRef<XoString> resolved;
    char* host = nullptr;
    if (!XoSystemResolvePath(path, resolved.out()) || !XoSFileCopyHostPath(resolved.get(), host)) {
        XoErrorReset();
        return false;
    }
    bool answer = action(host);
    XoMemoryDeleteArray(host);
    return answer;
}

// The first of the trapped signals that arrived (0: none yet).
std::atomic<int> s_caught_signal{0};

void OnTrappedSignal(int number) {
    int none = 0;
    s_caught_signal.compare_exchange_strong(none, number);
}

// The path with the symbolic links of its existing levels resolved and its missing levels
// appended as they are; empty when the deepest existing level cannot be resolved.
std::string RealPath(const std::string& host) {
    // The longest prefix that exists, ending before a separator.
    size_t end = host.size();
    struct stat info {};
    while (end > 0 && lstat(host.substr(0, end).c_str(), &info) != 0) {
        size_t slash = host.rfind('/', end - 1);
        if (slash == std::string::npos) return std::string();
        end = slash;
    }
    std::string existing = end == 0 ? std::string(1, '/') : host.substr(0, end);
    char buffer[PATH_MAX];
    if (realpath(existing.c_str(), buffer) == nullptr) return std::string();
    std::string resolved(buffer);
    // The root and a rest that begins with its own separator.
    if (resolved.size() == 1 && end < host.size()) resolved.clear();
    resolved.append(host, end, std::string::npos);
    return resolved;
}

} // namespace

XoParseStatus XoListTasksWithModuleVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

void XoListTasksWithModuleVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> module;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorListTasksModule, module.out())) return;
    XoAutoRef<XoString> list;
    std::vector<uint32_t> ids;
    if (!XoStringCreateMutable(0, list.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    if (XoWin32ListProcessIds(ids)) {
        for (uint32_t id : ids) {
            std::vector<std::string> modules;
            if (!XoWin32ListProcessModules(id, modules)) continue;
            for (const std::string& path : modules) {
                XoAutoRef<XoString> engine_path;
                if (!EnginePath(path, engine_path.out())) continue;
                if (!XoStringIsEqualTo(engine_path.get(), module.get(), kXoStringOptionsNormalizedCaseless))
                    continue;
                // The image and its file description (executables here carry none).
                XoAutoRef<XoString> image;
                if (!EnginePath(modules.front(), image.out()) ||
                    !XoStringAppendFormat(list.get(), XoStringIsEmpty(list.get()) ? "%@,%@" : "\n%@,%@",
                                          image.get(), kXoEmptyString)) {
                    context.status = kXoExecStatusError;
                    return;
                }
                break;
            }
        }
    }
    context.setResult(list.get());
}

XoParseStatus XoCanDeleteKeyVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

void XoCanDeleteKeyVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> key;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorCanDeleteKey, key.out())) return;
    SetBoolResult(context, CanDeleteKey(key.get()));
}

XoParseStatus XoCanDeleteFileVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

void XoCanDeleteFileVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> path;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorCanDeleteFile, path.out())) return;
    bool deletable = OnHostPath(path.get(), XoWin32CanDeleteFile);
    SetBoolResult(context, deletable);
}

XoParseStatus XoCanCreateInVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

// "true" when this user can make an entry in the folder now, else "false".
void XoCanCreateInVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> path;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, path.out())) return;
    SetBoolResult(context, OnHostPath(path.get(), XoWin32CanCreateIn));
}

XoParseStatus XoAwaitingWorkerVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

// The process name of the worker the engine started ahead of its words (awaiting_worker.h),
// handed over once; empty when there is none.
void XoAwaitingWorkerVerb::exec(XoExecContext& context) {
    XoStringRef name = nullptr;
    if (!XoInstallerTakeAwaitingWorker(name)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoAutoRef<XoString> held(name);
    context.setResult(held.get() != nullptr ? held.get() : kXoEmptyString);
}

XoParseStatus XoConfineWritesVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

// From now on the process's writes at and below the folder follow no symbolic link (the worker
// writes into folders another user may have planted links in). The result is empty, or
// "can't confine" when no level of the folder can be opened.
void XoConfineWritesVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> path;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, path.out())) return;
    bool confined = OnHostPath(path.get(), [](const char* host) { return XoSConfineWrites(host); });
    if (confined)
        context.setResult(kXoEmptyString);
    else
        context.setResultCString("can't confine");
}

XoParseStatus XoMakeExecutableVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

// Sets the file's mode to 0755 (the worker's executables and the uninstaller) by the system
// layer's confined chmod: in a confined folder a link at the file's place, or on the way to it,
// is refused, not followed. No process is started. The result is empty, or "can't change mode".
void XoMakeExecutableVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> path;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, path.out())) return;
    XoInstallerMakeExecutable(context, path.get());
}

void XoInstallerMakeExecutable(XoExecContext& context, XoStringRef path) {
    bool changed = OnHostPath(path, [](const char* host) { return XoSChangeMode(host, 0755) == 0; });
    if (changed)
        context.setResult(kXoEmptyString);
    else
        context.setResultCString("can't change mode");
}

XoParseStatus XoResolvePathVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

// The result is the path with every symbolic link of its existing levels resolved (what the
// engine's own folder reads as once a program runs from it), or empty when it has none.
void XoResolvePathVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> path;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPutValue, path.out())) return;
    std::string resolved;
    OnHostPath(path.get(), [&resolved](const char* host) {
        resolved = RealPath(host);
        return true;
    });
    XoAutoRef<XoString> answer;
    if (resolved.empty() || !EnginePath(resolved, answer.out())) {
        XoErrorReset();
        context.setResult(kXoEmptyString);
        return;
    }
    context.setResult(answer.get());
}

XoParseStatus XoTrapSignalsVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

// From now on the interrupt, termination and hang-up signals no longer stop the running script:
// each is noted for caughtSignal, so that the installer cancels and cleans up before it quits.
void XoTrapSignalsVerb::exec(XoExecContext& context) {
    struct sigaction action = {};
    action.sa_handler = OnTrappedSignal;
    sigemptyset(&action.sa_mask);
    for (int number : {SIGINT, SIGTERM, SIGHUP})
        sigaction(number, &action, nullptr);
    context.setResult(kXoEmptyString);
}

bool XoInstallerSignalCaught() {
    return s_caught_signal.load() != 0;
}

XoParseStatus XoCaughtSignalVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

// The result is "INT", "TERM" or "HUP" for the first trapped signal that arrived, else empty.
void XoCaughtSignalVerb::exec(XoExecContext& context) {
    switch (s_caught_signal.load()) {
    case SIGINT:
        context.setResultCString("INT");
        break;
    case SIGTERM:
        context.setResultCString("TERM");
        break;
    case SIGHUP:
        context.setResultCString("HUP");
        break;
    default:
        context.setResult(kXoEmptyString);
        break;
    }
}

XoParseStatus XoTakeMutexVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

// Takes the named mutex until the process ends. The result is empty when it is held, "busy"
// when another process holds it, else "failed".
void XoTakeMutexVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> name;
    if (!XoInternalVerbEvalString(context, m_expressions[0], name.out())) return;
    std::string text;
    if (!XoInternalVerbUtf8(name.get(), text)) {
        XoErrorReset();
        context.setResultCString("failed");
        return;
    }
    switch (XoWin32TakeNamedMutex(text)) {
    case XoNamedMutexResult::kTaken:
        context.clearResult();
        break;
    case XoNamedMutexResult::kBusy:
        context.setResultCString("busy");
        break;
    case XoNamedMutexResult::kFailed:
        context.setResultCString("failed");
        break;
    }
}

XoParseStatus XoUninstallerImageVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

// "It" becomes the running program's own image (never the file at its path, which may have been
// replaced or deleted since it started) without its payload: what the uninstaller copy needs.
// The result is empty, or "can't read the running program".
void XoUninstallerImageVerb::exec(XoExecContext& context) {
    std::vector<uint8_t> image;
    XoAutoRef<XoString> bytes;
    if (!XoWin32ReadImageWithoutSection(".payload", image) || image.size() > UINT32_MAX ||
        !XoStringCreateWithNativeChars(reinterpret_cast<const char*>(image.data()),
                                       static_cast<uint32_t>(image.size()), bytes.out())) {
        XoErrorReset();
        context.setIt(kXoEmptyString);
        context.setResultCString("can't read the running program");
        return;
    }
    context.setIt(bytes.get());
    context.clearResult();
}

XoParseStatus XoBounceVerb::parse(XoScriptPoint&) {
    return kXoParseStatusNormal;
}

void XoBounceVerb::exec(XoExecContext&) {}

XoParseStatus XoShowBalloonVerb::parse(XoScriptPoint& point) {
    if (ParseOne(point, m_expressions[0]) != kXoParseStatusNormal) return kXoParseStatusError;
    return ParseOne(point, m_expressions[1]);
}

void XoShowBalloonVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> title;
    XoAutoRef<XoString> message;
    if (!XoInternalVerbEvalString(context, m_expressions[0], title.out()) ||
        !XoInternalVerbEvalString(context, m_expressions[1], message.out()))
        return;
    // Only a program with a user interface has a status icon to show a balloon on.
    if (Xonoui) return;
    XoAutoRef<XoString> short_title;
    XoAutoRef<XoString> short_message;
    std::string title_text;
    std::string message_text;
    uint32_t title_length = XoStringGetLength(title.get());
    uint32_t message_length = XoStringGetLength(message.get());
    if (!XoStringCopySubstring(title.get(), XoRange{0, title_length < 63 ? title_length : 63},
                               short_title.out()) ||
        !XoStringCopySubstring(message.get(), XoRange{0, message_length < 255 ? message_length : 255},
                               short_message.out()) ||
        !XoInternalVerbUtf8(short_title.get(), title_text) ||
        !XoInternalVerbUtf8(short_message.get(), message_text))
        return;
    XoWin32ShowNotification(title_text, message_text);
}

XoParseStatus XoVectorPathBoundsVerb::parse(XoScriptPoint& point) {
    return ParseOne(point, m_expressions[0]);
}

void XoVectorPathBoundsVerb::exec(XoExecContext& context) {
    XoAutoRef<XoString> instructions;
    if (!context.evalExprAsString(m_expressions[0], kXoExecErrorPropertyList, instructions.out())) return;
    XoAutoRef<XoString> bounds;
    XoGraphicsEvalPathBounds(context, instructions.get(), bounds.out());
    if (context.hasError()) return;
    context.setResult(bounds.get());
}
