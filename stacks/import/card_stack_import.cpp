// The import as a whole: the log, the walk and the build over an in-memory copy of the file,
// the status window that shows the log, and the "import stack" command.
#include "stacks/import/card_stack_import.h"

#include "exec/library_interface_exec.h"
#include "exec/stored_properties.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/predefined_names.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/import/card_stack_model_internal.h"
#include "stacks/stack.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace card_stack_import {

namespace {

std::string s_log;

// The log reaches the hcImportStat property (which scripts may also set).
void PublishLog() {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithNativeChars(s_log.data(), uint32_t(s_log.size()), text.out())) return;
    XoExecContext context;
    XoEngineSetHcImportStat(context, nullptr, text.get());
}

} // namespace

void XoHCImportReport(const char* format, ...) {
    char line[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (!s_log.empty()) s_log += '\n';
    s_log += line;
}

void XoHCImportLogReset() {
    s_log.clear();
}

const std::string& XoHCImportLogText() {
    return s_log;
}

} // namespace card_stack_import

using namespace card_stack_import;

namespace {

std::string NativeText(XoStringRef string) {
    if (string == nullptr) return std::string();
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToNative(string, chars, count)) return std::string();
    std::string text(chars, count);
    XoMemoryDeallocate(chars);
    return text;
}

// Steps 1 to 4 of the import: the log begun, the file walked and built. Answers the status and
// whether the log grew past its first line.
uint32_t ImportBytes(XoStringRef path, std::span<const uint8_t> bytes, XoStack*& r_stack, bool& r_logged) {
    r_stack = nullptr;
    XoHCImportMaxId = 0;
    XoHCImportLogReset();
    std::string name = NativeText(path);
    XoHCImportReport("Loading stack %s...", name.c_str());
    size_t first_line = XoHCImportLogText().size();
    uint32_t status = kXoIOStatusError;
    {
        XoHCStack model(name);
        status = model.parse(bytes);
        if (status == kXoIOStatusOk) {
            r_stack = model.build();
            if (r_stack == nullptr) status = kXoIOStatusError;
        }
    }
    r_logged = XoHCImportLogText().size() > first_line;
    PublishLog();
    return status;
}

// Shows the log: the stack named "HyperCard Import Status", when the default stack finds one,
// opens over the default stack beside the imported stack.
void ShowStatusWindow(XoStack* imported) {
    if (Xolockerrordialogs) return;
    XoStack* default_stack = XoStack::From(Xodefaultstack.get());
    if (default_stack == nullptr) return;
    XoAutoRef<XoName> made;
    XoNameRef name = XoPredefinedName(kXoNameHyperCardImportStatus);
    if (name == nullptr) {
        // Before the engine's start-up made its names (a test, the fuzz target).
        const char* text = "HyperCard Import Status";
        if (!XoNameCreateWithNativeChars(text, uint32_t(std::strlen(text)), made.out())) return;
        name = made.get();
    }
    XoStack* status = default_stack->findStackByName(name);
    if (status == nullptr || status == imported) return;
    XoRectangle rect = default_stack->getRect();
    imported->openRect(imported->getRect(), 16, nullptr, 0, 0);
    status->openRect(rect, 3, nullptr, 0, 0);
}

} // namespace

uint32_t XoHCImportStackFromBytes(XoStringRef path, const uint8_t* bytes, uint32_t length,
                                  XoStack*& r_stack) {
    bool logged = false;
    return ImportBytes(path, std::span<const uint8_t>(bytes, length), r_stack, logged);
}

uint32_t XoHCParseStackBytes(const uint8_t* bytes, uint32_t length) {
    XoHCImportMaxId = 0;
    XoHCImportLogReset();
    XoHCStack model("");
    return model.parse(std::span<const uint8_t>(bytes, length));
}

XoStringRef XoHCImportCopyLog() {
    XoStringRef text = nullptr;
    const std::string& log = XoHCImportLogText();
    if (!XoStringCreateWithNativeChars(log.data(), uint32_t(log.size()), text)) return nullptr;
    return text;
}

uint32_t XoHCImportStack(XoStringRef path, XoIOHandle* stream, XoStack*& r_stack) {
    r_stack = nullptr;
    int64_t start = XoIOHandleTell(stream);
    int64_t size = XoIOHandleGetSize(stream);
    if (start < 0 || size < start || uint64_t(size - start) > kMaxInputSize) return kXoIOStatusError;
    std::vector<uint8_t> bytes(size_t(size - start));
    if (!bytes.empty() && XoIOHandleReadExact(bytes.data(), uint32_t(bytes.size()), stream) != kXoIOStatusOk)
        return kXoIOStatusError;
    bool logged = false;
    uint32_t status = ImportBytes(path, bytes, r_stack, logged);
    if (status == kXoIOStatusOk && logged) ShowStatusWindow(r_stack);
    return status;
}

void XoInterfaceExecImportStack(XoExecContext& context, XoStringRef file) {
    if (!context.ensureDiskAllowed()) return;
    XoIOHandle* handle = file != nullptr ? XoSystemOpenFile(file, kXoFileOpenRead, false, false, 0) : nullptr;
    if (handle == nullptr) return context.raiseError(kXoExecErrorImportOpen, file);
    XoStack* stack = nullptr;
    uint32_t status = XoHCImportStack(file, handle, stack);
    XoIOHandleClose(handle);
    if (status != kXoIOStatusOk || stack == nullptr)
        return context.raiseError(kXoExecErrorImportFailed, file);
    if (!stack->isOpen()) stack->openRect(stack->getRect(), 16, nullptr, 0, 0);
}
