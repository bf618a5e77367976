// The project loader's reading half: the section callback of the capsule reader with the loader's
// texts. Handing the stacks to the dispatcher and sending "startUp" follow once stacks can be
// read from a stream.
#include "installer/project_loader.h"

#include "foundation/io/system_files.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "installer/capsule.h"
#include "platform/win32api/image_sections.h"
#include "script/interpreter/exec_context.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

struct LoaderState {
    bool end_seen = false;
    XoInstallerProject* project = nullptr;
};

bool ReadAll(XoIOHandle* stream, uint32_t length, std::vector<uint8_t>& r_bytes) {
    r_bytes.resize(length);
    return length == 0 || XoIOHandleReadExact(r_bytes.data(), length, stream) == kXoIOStatusOk;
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
    case kXoCapsuleSectionMainScriptStack:
        if (!ReadAll(stream, length, bytes)) return Refuse("failed to read project stack");
        project.has_main = true;
        project.main = {std::move(bytes), type == kXoCapsuleSectionMainScriptStack};
        return true;
    case kXoCapsuleSectionAuxiliaryStack:
    case kXoCapsuleSectionAuxiliaryScriptStack:
        if (!ReadAll(stream, length, bytes)) return Refuse("failed to read auxillary stack");
        project.auxiliaries.push_back({std::move(bytes), type == kXoCapsuleSectionAuxiliaryScriptStack});
        return true;
    case kXoCapsuleSectionStartupScript: {
        if (!ReadAll(stream, length, bytes)) return Refuse("failed to read startup script");
        // A start-up script needs the main stack it runs in.
        if (!project.has_main) return Refuse("unexpected data encountered");
        auto end = std::find(bytes.begin(), bytes.end(), 0);
        project.has_startup = true;
        project.startup.assign(bytes.begin(), end);
        return true;
    }
    default:
        return Refuse("unrecognized section encountered");
    }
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
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0) return Refuse("installer corrupted");
    program[length] = 0;
    if (!XoSFilePathFromHost(program, executable.out()) ||
        !XoStringFormat(dat.out(), "%@.dat", executable.get()))
        return false;
    return XoInstallerReadProjectSection(section, size, dat.get(), r_project);
}
