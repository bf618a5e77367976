// The installer's project: the capsule in the executable's ".project" section (or, when the
// section's length word has its top bit set, in the file named like the executable with ".dat"
// appended), read section by section. The loader checks the prologue, the digest and the order
// of the sections and collects the main stack, the auxiliary stacks and the start-up script;
// every failure leaves its text in "the result".
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

enum XoCapsuleSectionType : uint32_t {
    kXoCapsuleSectionEnd = 0,
    kXoCapsuleSectionPrologue = 1,
    kXoCapsuleSectionDigest = 2,
    kXoCapsuleSectionMainStack = 3,
    kXoCapsuleSectionMainScriptStack = 4,
    kXoCapsuleSectionAuxiliaryStack = 7,
    kXoCapsuleSectionAuxiliaryScriptStack = 8,
    kXoCapsuleSectionStartupScript = 10,
};

// A stack of the project: its bytes (a binary stack file or script-only text).
struct XoProjectStack {
    std::vector<uint8_t> bytes;
    bool script_only;
};

struct XoInstallerProject {
    bool has_main = false;
    XoProjectStack main;
    std::vector<XoProjectStack> auxiliaries;
    // The start-up script up to its first NUL byte (native text), when the capsule has one.
    bool has_startup = false;
    std::string startup;
};

// The bytes of the named section of the running executable.
bool XoSectionFindByName(const char* name, const uint8_t*& r_bytes, uint64_t& r_size);
// Reads the capsule of a ".project" section (its length word first); the ".dat" form reads the
// file at dat_path. False with the result set to the loader's text ("installer corrupted",
// "failed to read project prologue", "project checksum mismatch", ...), or with the result as it
// was when the capsule itself is damaged.
bool XoInstallerReadProjectSection(const uint8_t* section, uint64_t size, XoStringRef dat_path,
                                   XoInstallerProject& r_project);
// Reads the project of the running executable.
bool XoInstallerReadProject(XoInstallerProject& r_project);
