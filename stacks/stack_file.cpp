// Stack files at their top level: reading a binary stack file from a stream, loading a stack
// from a file in every form, finding a stack's file by name along the search path, joining a
// loaded stack to the main stacks, and saving with the "~" backup.
#include "stacks/stack_file.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "objects/parent_script.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/engine_startup.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/font_table.h"
#include "stacks/import/card_stack_import.h"
#include "stacks/script_only_stack.h"
#include "stacks/stack.h"
#include "stacks/stack_file_header.h"
#include "stacks/stack_file_io.h"

#include <climits>
#include <new>
#include <string>
#include <vector>

#include <unistd.h>

uint32_t Xostackfileversion = kXoStackFileVersionNewest;

namespace {

constexpr uint8_t kFileTypeStack = 2;
constexpr uint8_t kFileTypeHome = 1;
constexpr uint32_t kVersionUTF8 = 7000;

const char* s_read_error = nullptr;

// The installer mode reads no home-stack files.
bool ModeReadsHomeStackFiles() {
    return false;
}

// The records of one file after its header: the charset, file type, obsolete string, the main
// stack and its substacks, the end byte.
uint32_t ReadBody(XoObjectInputStream& input, uint32_t version, XoStack* stack) {
    uint8_t kind = 0;
    XO_IO_TRY(XoIOReadUInt8(kind, input));
    if (kind != kXoStackFileRecordStack) return kXoIOStatusError;
    XO_IO_TRY(stack->loadObject(input, version, kind));
    XO_IO_TRY(stack->loadSubstacks(input, version));
    uint8_t end = 1;
    XO_IO_TRY(XoIOReadUInt8(end, input));
    return end == kXoStackFileRecordEnd ? kXoIOStatusOk : kXoIOStatusError;
}

bool StringOf(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}

std::string UTF8Of(XoStringRef string) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !XoStringConvertToUTF8(string, bytes, count)) return {};
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// Opens the path for reading when it resolves to an absolute path: the handle and that path.
bool TryOpen(const std::string& path, XoIOHandle*& r_stream, XoAutoRef<XoString>& r_resolved) {
    XoAutoRef<XoString> given, resolved;
    if (path.empty() || !StringOf(path, given.out()) || !XoSystemResolvePath(given.get(), resolved.out()))
        return false;
    XoIOHandle* stream = XoSystemOpenFile(resolved.get(), kXoFileOpenRead, false, false, 0);
    if (stream == nullptr) return false;
    r_stream = stream;
    r_resolved = std::move(resolved);
    return true;
}

// The folders of a search variable: split at ";" and, as this host writes them, at ":" (a drive
// prefix "C:" stays whole).
std::vector<std::string> SearchFolders(const std::string& value) {
    std::vector<std::string> folders;
    std::string folder;
    for (size_t i = 0; i <= value.size(); i++) {
        char c = i < value.size() ? value[i] : ';';
        bool drive = c == ':' && folder.size() == 1 && std::isalpha(static_cast<unsigned char>(folder[0]));
        if ((c == ';' || c == ':') && !drive) {
            if (!folder.empty()) folders.push_back(folder);
            folder.clear();
        } else {
            folder.push_back(c);
        }
    }
    return folders;
}

// Running with another effective user than the real one, or as the superuser.
bool ProcessIsElevated() {
    return geteuid() == 0 || geteuid() != getuid();
}

std::string EnvironmentValue(const char* name) {
    XoAutoRef<XoString> value;
    if (!XoSystemGet()->getEnv(XoSTR(name), value.out()) || value.get() == nullptr) return {};
    return UTF8Of(value.get());
}

// The backup protocol's file operations.
bool FileExists(XoStringRef path) {
    return XoSystemPathExists(path, true);
}

void ResultSet(const char* text) {
    XoResultSetCString(text);
}

bool ResultIsEmpty() {
    XoValueRef result = XoResultFetchValue();
    return result == nullptr || (XoValueGetTypeCode(result) == kXoValueTypeCodeString &&
                                 XoStringIsEmpty(reinterpret_cast<XoStringRef>(result)));
}

// Closes the stream, deletes the partial file and moves the backup (when one was made) back.
void SaveAbort(XoIOHandle*& x_stream, XoStringRef path, XoStringRef backup) {
    if (x_stream != nullptr) XoIOHandleClose(x_stream);
    XoSystemDeleteFile(path);
    if (backup != nullptr) XoSystemRenameFile(backup, path);
}

// Clears the blocked mark of every use in the tree that is still unbound: stacks loaded since
// may hold what those uses name.
class BehaviorUnblocker : public XoObjectVisitor {
  public:
    bool onObject(XoObject* object) override {
        XoParentScriptUse* use = object->getBehaviorUse();
        if (use != nullptr && use->getParentObject() == nullptr) use->unblock();
        return true;
    }
};

} // namespace

bool XoStackFileRecordIsObject(uint8_t kind) {
    switch (kind) {
    case kXoStackFileRecordGroup:
    case kXoStackFileRecordButton:
    case kXoStackFileRecordField:
    case kXoStackFileRecordImage:
    case kXoStackFileRecordScrollbar:
    case kXoStackFileRecordMagnify:
    case kXoStackFileRecordColors:
    case kXoStackFileRecordGraphic:
    case kXoStackFileRecordEps:
    case kXoStackFileRecordAudioClip:
    case kXoStackFileRecordVideoClip:
    case kXoStackFileRecordPlayer:
    case kXoStackFileRecordWidget:
        return true;
    default:
        return false;
    }
}

void XoStackFileSetReadError(const char* text) {
    s_read_error = text;
}

uint32_t XoStackFileWrite(XoStack* stack, uint32_t version, XoObjectOutputStream& stream) {
    const uint8_t* header = nullptr;
    uint32_t header_length = 0;
    XoStackFileGetHeader(version, header, header_length);
    XO_IO_TRY(stream.write(header, header_length));
    XO_IO_TRY(XoIOWriteUInt8(0, stream));
    XO_IO_TRY(XoIOWriteUInt8(kFileTypeStack, stream));
    XO_IO_TRY(XoIOWriteLegacyString(nullptr, stream, 2, true));
    Xosaveoffset = {0, 0};
    XO_IO_TRY(stack->saveObject(stream, 0, false, version));
    return XoIOWriteUInt8(kXoStackFileRecordEnd, stream);
}

// Reading.

uint32_t XoDispatch::readStackFile(XoStringRef file_name, XoIOHandle* stream, XoObject* parent,
                                   XoStack*& r_stack, const char*& r_error) {
    r_stack = nullptr;
    r_error = nullptr;
    int64_t start = XoIOHandleTell(stream);
    int64_t size = XoIOHandleGetSize(stream);
    XoObjectInputStream input(stream, uint64_t(size > start ? size - start : 0), false);
    // 1. No header: not a binary stack file (a text-mode transfer leaves its text in the result).
    uint32_t version = 0;
    const char* header_error = nullptr;
    if (XoStackFileReadHeader(input, version, header_error) != kXoIOStatusOk) {
        if (header_error != nullptr) ResultSet(header_error);
        return kXoIOStatusOk;
    }
    // 2-5.
    if (version > kXoStackFileVersionNewest) {
        r_error = kXoStackFileErrorNewer;
        return kXoIOStatusError;
    }
    Xobehaviorspending = false;
    uint8_t charset = 0, file_type = 0;
    if (XoIOReadUInt8(charset, input) != kXoIOStatusOk || XoIOReadUInt8(file_type, input) != kXoIOStatusOk ||
        XoIOSkipLegacyString(input) != kXoIOStatusOk) {
        r_error = kXoStackFileErrorCorrupted;
        return kXoIOStatusError;
    }
    Xotranslatemac = charset != 0;
    // 6-7.
    XoStack* stack = nullptr;
    if (!XoModeCreateStack(stack)) {
        Xotranslatemac = false;
        r_error = kXoStackFileErrorCreate;
        return kXoIOStatusError;
    }
    XoObject* owner = parent;
    if (owner == nullptr) owner = getFirstStack() != nullptr ? static_cast<XoObject*>(getFirstStack()) : this;
    stack->setParent(owner);
    stack->setFilename(file_name);
    // 8-12.
    s_read_error = nullptr;
    uint32_t status = kXoIOStatusOk;
    if (ModeReadsHomeStackFiles() && file_type == kFileTypeHome) {
        status = XoIOSkipLegacyString(input);
        if (status == kXoIOStatusOk) status = XoIOSkipLegacyString(input);
    }
    if (status == kXoIOStatusOk) status = ReadBody(input, version, stack);
    Xotranslatemac = false;
    Xostackfontindex = -1;
    if (status != kXoIOStatusOk) {
        destroyStack(stack, false);
        r_error = s_read_error != nullptr ? s_read_error : kXoStackFileErrorCorrupted;
        s_read_error = nullptr;
        return kXoIOStatusError;
    }
    // The bytes after the end byte are not the file's: the stream stands just after it.
    input.giveBackUnread();
    r_stack = stack;
    return kXoIOStatusOk;
}

uint32_t XoDispatch::loadStackFromStream(XoStringRef file_name, XoIOHandle* stream, XoStack*& r_stack) {
    r_stack = nullptr;
    XoResultClear();
    int64_t start = XoIOHandleTell(stream);
    XoStack* stack = nullptr;
    const char* error = nullptr;
    if (readStackFile(file_name, stream, nullptr, stack, error) != kXoIOStatusOk) {
        ResultSet(error);
        return kXoIOStatusError;
    }
    if (stack != nullptr) {
        r_stack = addLoadedStack(file_name, stack);
        return kXoIOStatusOk;
    }
    // 4. Script-only text.
    int64_t size = XoIOHandleGetSize(stream);
    if (XoIOHandleSeekSet(stream, start) != kXoIOStatusOk || size < start || size - start > INT32_MAX ||
        XoScriptOnlyStackRead(file_name, stream, uint32_t(size - start), nullptr, stack) != kXoIOStatusOk) {
        ResultSet(kXoStackFileErrorScriptOnly);
        return kXoIOStatusError;
    }
    if (stack != nullptr) {
        r_stack = addLoadedStack(file_name, stack);
        return kXoIOStatusOk;
    }
    // 5. A plain script becomes a stack only when it is given as one (the engine's own command
    // line), never because no stack is open yet.
    // 6. An old card stack is imported; the new stack is already among the main stacks.
    if (XoIOHandleSeekSet(stream, start) == kXoIOStatusOk &&
        XoHCImportStack(file_name, stream, stack) == kXoIOStatusOk && stack != nullptr) {
        r_stack = stack;
        return kXoIOStatusOk;
    }
    ResultSet(kXoStackFileErrorNotAStack);
    return kXoIOStatusError;
}

XoStack* XoDispatch::addLoadedStack(XoStringRef file_name, XoStack* stack) {
    XoStack* open = nullptr;
    if (XoStack* first = getFirstStack()) {
        XoStack* each = first;
        do {
            if (each->hasName(stack->getName())) {
                open = each;
                break;
            }
            each = static_cast<XoStack*>(each->next());
        } while (each != first);
    }
    if (open == nullptr) {
        appendStack(stack);
        stack->holdSubstackOpen(false);
        if (Xobehaviorspending) {
            // The mark stays: the pass over the stacks loaded later looks at it.
            stack->resolveBehaviors();
            stack->changeStackFlags(true, kXoStackFlagsBehaviorsPending);
        }
        return stack;
    }
    XoAutoRef<XoName> name(XoValueRetainAs(stack->getName()));
    destroyStack(stack, false);
    if (XoStringIsEqualTo(open->getFileName(), file_name, kXoStringOptionsCaseless)) return open;
    // Another file holds a stack of that name: the scripts decide, then the name is looked up.
    XoStack* default_stack = XoStack::From(Xodefaultstack.get());
    if (default_stack != nullptr && default_stack->getCurrentCard() != nullptr)
        default_stack->getCurrentCard()->sendMessageWithTwoValues(
            XoNAME("reloadStack"), XoNameGetString(open->getName()), file_name);
    if (XoStack* first = getFirstStack()) {
        XoStack* each = first;
        do {
            if (each->hasName(name.get())) return each;
            each = static_cast<XoStack*>(each->next());
        } while (each != first);
    }
    return nullptr;
}

void XoDispatch::resolvePendingBehaviors() {
    XoStack* stack = getFirstStack();
    if (stack == nullptr) return;
    do {
        if ((stack->getStackFlags() & kXoStackFlagsBehaviorsPending) != 0) {
            BehaviorUnblocker unblocker;
            stack->visit(kXoVisitRecursive | kXoVisitSubstacks, 0, &unblocker);
            stack->resolveBehaviors();
        }
        stack = static_cast<XoStack*>(stack->next());
    } while (stack != getFirstStack());
}

uint32_t XoDispatch::loadStackFile(XoStringRef name, XoStack*& r_stack) {
    r_stack = nullptr;
    std::string given = UTF8Of(name);
    if (given.empty()) return kXoIOStatusError;
    std::string leaf =
        given.substr(given.find_last_of('/') == std::string::npos ? 0 : given.find_last_of('/') + 1);
    std::vector<std::string> candidates = {given, leaf};
    // The search folders only where the mode allows them, and never in an elevated process: a
    // stack planted in a folder of the environment would run with its rights.
    if (XoModeSearchesStackFolders() && !ProcessIsElevated()) {
        for (const char* variable : {"XoPATH", "PATH"})
            for (const std::string& folder : SearchFolders(EnvironmentValue(variable)))
                candidates.push_back(folder + "/" + leaf);
        std::string home = EnvironmentValue("HOME");
        if (!home.empty() && home.back() == '/') home.pop_back();
        if (!home.empty())
            for (const char* under : {"/", "/stacks/", "/components/"})
                candidates.push_back(home + under + leaf);
    }
    for (const std::string& candidate : candidates) {
        XoIOHandle* stream = nullptr;
        XoAutoRef<XoString> path;
        if (!TryOpen(candidate, stream, path)) continue;
        uint32_t status = loadStackFromStream(path.get(), stream, r_stack);
        XoLogicalFontTableFinish();
        XoIOHandleClose(stream);
        return status;
    }
    return kXoIOStatusError;
}

// Writing.

XoStackFileTypeScope::XoStackFileTypeScope() : m_saved(Xofiletype), m_active(Xostackfiletype != nullptr) {
    if (m_active) Xofiletype = XoValueRetainAs(Xostackfiletype);
}

void XoStackFileTypeScope::restore() {
    if (!m_active) return;
    m_active = false;
    XoValueRelease(Xofiletype);
    Xofiletype = m_saved;
}

uint32_t XoStack::requestSave(XoStringRef file_name, int32_t version) {
    if (XoCard* card = getCurrentCard()) {
        XoObjectHandle self(this);
        uint32_t status = card->sendMessage(XoNAME("saveStackRequest"), nullptr, true, false, false);
        if (status != kXoMessageStatusPassed && status != kXoMessageStatusNotHandled) return kXoIOStatusOk;
        if (!self.isValid()) return kXoIOStatusError;
    }
    if (Xodispatcher == nullptr) return kXoIOStatusError;
    return Xodispatcher->saveStack(getMainStack(), file_name, version);
}

uint32_t XoDispatch::saveStack(XoStack* stack, XoStringRef file_name, int32_t version) {
    if (stack->isScriptOnly()) return XoScriptOnlyStackSave(stack, file_name);
    uint32_t chosen = version < 0 ? kXoStackFileVersionNewest : uint32_t(version);
    if (chosen > kVersionUTF8 && XoObjectComputeMinimumStackFileVersion(stack) <= kVersionUTF8)
        chosen = kVersionUTF8;
    uint32_t status = saveStackFile(stack, file_name, chosen);
    XoLogicalFontTableFinish();
    return status;
}

uint32_t XoDispatch::saveStackFile(XoStack* stack, XoStringRef file_name, uint32_t version) {
    // 1-3.
    if (!XoModeMaySaveStack(stack)) {
        ResultSet(kXoStackFileErrorInstaller);
        return kXoIOStatusError;
    }
    XoStringRef path = file_name != nullptr && !XoStringIsEmpty(file_name) ? file_name : stack->getFileName();
    if (path == nullptr || XoStringIsEmpty(path)) {
        ResultSet(kXoStackFileErrorNoFilename);
        return kXoIOStatusError;
    }
    XoAutoRef<XoString> target(XoValueRetainAs(path));
    if (XoSystemPathExists(target.get(), false) || XoSystemFileIsReadOnly(target.get())) {
        ResultSet(kXoStackFileErrorNoPermission);
        return kXoIOStatusError;
    }
    // 4. The stack-file type is the file type of the file made, until it is open.
    XoStackFileTypeScope file_type;
    // 5. The previous file becomes the backup. A "~" file standing alone is what an earlier
    // failed recovery left: it is the only copy, so it stays.
    XoAutoRef<XoString> backup;
    if (FileExists(target.get())) {
        if (!XoStringFormat(backup.out(), "%@~", target.get())) {
            ResultSet(kXoStackFileErrorBackup);
            return kXoIOStatusError;
        }
        if (FileExists(backup.get())) XoSystemDeleteFile(backup.get());
        if (!XoSystemGet()->backupFile(target.get(), backup.get())) {
            ResultSet(kXoStackFileErrorBackup);
            return kXoIOStatusError;
        }
    }
    // 6.
    XoIOHandle* file = XoSystemOpenFile(target.get(), kXoFileOpenWrite, false, false, 0);
    file_type.restore();
    if (file == nullptr) {
        ResultSet(kXoStackFileErrorOpen);
        SaveAbort(file, target.get(), backup.get());
        return kXoIOStatusError;
    }
    // 7-9.
    uint32_t status = kXoIOStatusOk;
    {
        XoObjectOutputStream output(file);
        XoResultClear();
        status = XoStackFileWrite(stack, version, output);
        if (status == kXoIOStatusOk) status = output.flush();
        if (status != kXoIOStatusOk && ResultIsEmpty()) ResultSet(kXoStackFileErrorWrite);
    }
    if (status == kXoIOStatusOk && XoIOHandleFlush(file) != kXoIOStatusOk) {
        ResultSet(kXoStackFileErrorWrite);
        status = kXoIOStatusError;
    }
    if (status != kXoIOStatusOk) {
        SaveAbort(file, target.get(), backup.get());
        return kXoIOStatusError;
    }
    XoIOHandleClose(file);
    // 10. Read and write for whom the mask allows; a stack file is no program.
    XoSystemChangePermissions(target.get(), uint16_t(0666 & ~XoSystemGetUMask()));
    // 12.
    stack->setFilename(target.get());
    if (backup.get() != nullptr) XoSystemDeleteFile(backup.get());
    return kXoIOStatusOk;
}
