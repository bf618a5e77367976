// The project loader: the section callback of the capsule reader with the loader's texts, the
// stacks read through the dispatcher, and the start that follows.
#include "installer/project_loader.h"

#include "exec/engine_do.h"
#include "foundation/io/system_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/awaiting_worker.h"
#include "installer/capsule.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "platform/win32api/image_sections.h"
#include "platform/x11/single_instance.h"
#include "platform/x11/x11_screen.h"
#include "runtime/display.h"
#include "runtime/engine_startup.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/script_only_stack.h"
#include "stacks/stack.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

struct LoaderState {
    bool end_seen = false;
    XoInstallerProject* project = nullptr;
};

// A stack from its section's bytes: a binary stack file or script-only text, joined to the
// dispatcher's main stacks.
XoStack* ReadStack(const std::vector<uint8_t>& bytes, bool script_only) {
    if (Xodispatcher == nullptr) return nullptr;
    XoStack* stack = nullptr;
    if (script_only) {
        stack = XoScriptOnlyStackParseMarked(bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (stack != nullptr) Xodispatcher->appendStack(stack);
        return stack;
    }
    XoIOHandle* stream = XoIOHandleCreateForData(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (stream == nullptr) return nullptr;
    const char* error = nullptr;
    if (Xodispatcher->readStackFile(kXoEmptyString, stream, nullptr, stack, error) != kXoIOStatusOk)
        stack = nullptr;
    stream->close();
    if (stack != nullptr) stack = Xodispatcher->addLoadedStack(kXoEmptyString, stack);
    return stack;
}

// The section's bytes, read in pieces: the buffer grows only as bytes arrive, so a length word
// that claims more than the capsule holds costs no memory.
bool ReadAll(XoIOHandle* stream, uint32_t length, std::vector<uint8_t>& r_bytes) {
    constexpr uint32_t kPiece = 65536;
    r_bytes.clear();
    while (r_bytes.size() < length) {
        size_t at = r_bytes.size();
        uint32_t piece = std::min<uint32_t>(kPiece, static_cast<uint32_t>(length - at));
        r_bytes.resize(at + piece);
        if (XoIOHandleReadExact(r_bytes.data() + at, piece, stream) != kXoIOStatusOk) return false;
    }
    return true;
}

bool Refuse(const char* text) {
    XoResultSetCString(text);
    return false;
}

bool HandleSection(void* user, const uint8_t* digest, uint32_t type, uint32_t length, XoIOHandle* stream) {
    auto* state = static_cast<LoaderState*>(user);
    if (state->end_seen) return Refuse("unexpected data encountered");
    XoInstallerProject& project = *state->project;
    std::vector<uint8_t> bytes;
    switch (type) {
    case kXoCapsuleSectionEnd:
        state->end_seen = true;
        return true;
    case kXoCapsuleSectionPrologue:
        if (length < 8 || !ReadAll(stream, 8, bytes)) return Refuse("failed to read project prologue");
        return true;
    case kXoCapsuleSectionDigest:
        if (length < 16 || !ReadAll(stream, 16, bytes)) return Refuse("failed to read project checksum");
        if (std::memcmp(bytes.data(), digest, 16) != 0) return Refuse("project checksum mismatch");
        return true;
    case kXoCapsuleSectionMainStack:
    case kXoCapsuleSectionMainScriptStack: {
        XoStack* stack = nullptr;
        if (!ReadAll(stream, length, bytes) ||
            (stack = ReadStack(bytes, type == kXoCapsuleSectionMainScriptStack)) == nullptr)
            return Refuse("failed to read project stack");
        // The installer's own stack, the first main stack: the mode refuses to save into it.
        if (project.main == nullptr) XoModeSetProjectStack(stack);
        project.main = stack;
        Xodefaultstack.assign(stack);
        Xostaticdefaultstack.assign(stack);
        return true;
    }
    case kXoCapsuleSectionAuxiliaryStack:
    case kXoCapsuleSectionAuxiliaryScriptStack: {
        XoStack* stack = nullptr;
        if (!ReadAll(stream, length, bytes) ||
            (stack = ReadStack(bytes, type == kXoCapsuleSectionAuxiliaryScriptStack)) == nullptr)
            return Refuse("failed to read auxillary stack");
        project.auxiliaries.push_back(stack);
        return true;
    }
    case kXoCapsuleSectionStartupScript: {
        if (!ReadAll(stream, length, bytes)) return Refuse("failed to read startup script");
        // A start-up script needs the main stack it runs in.
        if (project.main == nullptr) return Refuse("unexpected data encountered");
        auto end = std::find(bytes.begin(), bytes.end(), 0);
        project.startups.push_back({project.main, std::string(bytes.begin(), end)});
        return true;
    }
    case kXoCapsuleSectionScriptIndex: {
        const char* error = nullptr;
        if (!ReadAll(stream, length, bytes)) return Refuse("failed to read project script index (truncated)");
        std::vector<XoScriptIndexScript> scripts;
        if (!XoScriptIndexRead(bytes.data(), bytes.size(), scripts, error)) {
            std::string text = std::string("failed to read project script index (") + error + ")";
            return Refuse(text.c_str());
        }
        for (XoScriptIndexScript& script : scripts)
            project.script_index.push_back(std::move(script));
        return true;
    }
    default:
        return Refuse("unrecognized section encountered");
    }
}

// This start's arguments after the program name as one command line.
std::string XoInstallerCommandLine() {
    std::vector<std::string> words;
    for (size_t i = 1; i < Xoarguments.size(); i++) {
        char* bytes = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToWellFormedUTF8(Xoarguments[i], bytes, count)) continue;
        words.emplace_back(bytes, count);
        XoMemoryDeleteArray(bytes);
    }
    return XoSingleInstanceCommandLine(words);
}

} // namespace

bool XoSectionFindByName(const char* name, const uint8_t*& r_bytes, uint64_t& r_size) {
    return XoWin32FindImageSection(name, r_bytes, r_size);
}

bool XoInstallerReadProjectSection(const uint8_t* section, uint64_t size, XoStringRef dat_path,
                                   XoInstallerProject& r_project) {
    if (section == nullptr || size < 4) return Refuse("installer corrupted");
    uint32_t word = uint32_t(section[0]) | uint32_t(section[1]) << 8 | uint32_t(section[2]) << 16 |
                    uint32_t(section[3]) << 24;
    // The length word counts itself and may not claim more than the section holds.
    bool external = (word & 0x80000000u) != 0;
    if (word <= 16 || (!external && word > size)) return Refuse("installer corrupted");
    XoInstallerProject project;
    LoaderState state{false, &project};
    XoCapsule* capsule = nullptr;
    if (!XoCapsuleOpen(HandleSection, &state, capsule)) return false;
    bool added = external ? XoCapsuleAddFile(capsule, dat_path, 0, true)
                          : XoCapsuleAddBuffer(capsule, section + 4, word - 4, true);
    bool read = added && XoCapsuleProcess(capsule);
    XoCapsuleClose(capsule);
    if (!read) return false;
    XoScriptIndexClearRegistered();
    for (XoScriptIndexScript& script : project.script_index)
        XoScriptIndexRegisterScript(std::move(script));
    project.script_index.clear();
    r_project = std::move(project);
    return true;
}

bool XoInstallerReadProject(XoInstallerProject& r_project) {
    const uint8_t* section = nullptr;
    uint64_t size = 0;
    if (!XoSectionFindByName(".project", section, size)) return Refuse("installer corrupted");
    // "%@.dat": the executable's engine path with ".dat" appended.
    XoAutoRef<XoString> executable;
    XoAutoRef<XoString> dat;
    if (!XoInstallerExecutablePath(executable.out())) return Refuse("installer corrupted");
    if (!XoStringFormat(dat.out(), "%@.dat", executable.get())) return false;
    return XoInstallerReadProjectSection(section, size, dat.get(), r_project);
}

bool XoInstallerExecutablePath(XoStringRef& r_path) {
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return false;
    program[length] = 0;
    return XoSFilePathFromHost(program, r_path);
}

bool XoInstallerIsInstallerProject(const XoInstallerProject& project) {
    if (project.main == nullptr || !XoNameIsEqualToCaseless(project.main->getName(), XoNAME("Installer")))
        return false;
    XoNameRef wizard = XoNAME("InstallerUI");
    for (XoStack* stack : project.auxiliaries)
        if (stack != nullptr && XoNameIsEqualToCaseless(stack->getName(), wizard)) return true;
    XoStack* substack = project.main->findSubstackByName(wizard);
    return substack != nullptr && substack != project.main;
}

bool XoInstallerRunStartupScripts(const XoInstallerProject& project) {
    // Every stack is held first: an earlier script may delete the stack of a later one.
    std::vector<XoObjectHandle> stacks;
    stacks.reserve(project.startups.size());
    for (const XoInstallerProject::Startup& startup : project.startups)
        stacks.emplace_back(startup.stack);
    for (size_t i = 0; i < project.startups.size(); i++) {
        const std::string& text = project.startups[i].script;
        XoAutoRef<XoString> script;
        if (!XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), script.out()))
            return false;
        if (XoObject* stack = stacks[i].get(); stack != nullptr)
            stack->doMessage(script.get(), nullptr, true);
    }
    return true;
}

uint32_t XoInstallerLoadProject() {
    XoInstallerProject project;
    if (!XoInstallerReadProject(project)) return 2;
    // A capsule without a main stack has nothing to start.
    XoStack* main = XoStack::From(Xodefaultstack.get());
    if (main == nullptr || main != project.main) return Refuse("failed to read project stack") ? 0 : 2;
    // A faceless install's worker starts now, while this one runs its start-up and checks the
    // location; only the installer project's scripts take it over, so a capsule of its own never
    // has one (nor sees it among its processes).
    if (XoInstallerIsInstallerProject(project)) XoInstallerStartAwaitingWorker();
    // A worker started ahead of its words waits for them here: its capsule is read and no script
    // has run. Without words it ends at once, as it began.
    XoAwaitedWords awaited = XoInstallerAwaitWords();
    if (awaited == XoAwaitedWords::kNone || awaited == XoAwaitedWords::kRefused) {
        Xoquit = true;
        Xoexitcode = awaited == XoAwaitedWords::kNone ? 0 : 1;
        return 0;
    }
    if (!XoInstallerRunStartupScripts(project)) return 2;
    // Behaviors that name a stack of the capsule read after theirs are found now.
    Xodispatcher->resolvePendingBehaviors();
    XoObjectHandle started(main);
    // A main stack that handles "relaunch" runs once on a screen: a running instance that takes
    // this start's command line ends this process at once. A start without a user interface
    // does its own work (it has no window to bring forward).
    if (XoX11ScreenIsShown(Xoscreen) && main->hasHandler(XoNAME("relaunch")) &&
        XoSingleInstanceRelaunch(XoNameGetString(main->getName()), XoInstallerCommandLine())) {
        Xoquit = true;
        Xoexitcode = 0;
        return 0;
    }
    if (XoCard* card = main->getCurrentCard()) card->sendMessage(XoNAME("startUp"), nullptr);
    if (!Xoquit && started.isValid()) main->open();
    return 0;
}
