// The installer's project: the capsule in the executable's ".project" section (or, when the
// section's length word has its top bit set, in the file named like the executable with ".dat"
// appended), read section by section. The loader checks the prologue, the digest and the order
// of the sections, reads the main stack and the auxiliary stacks (binary or script-only) and
// keeps the start-up script, which runs in the main stack only once the whole capsule has been
// read and its digest matched; every failure leaves its text in "the result".
#pragma once

#include "foundation/values/value.h"

#include "script/interpreter/script_index.h"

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
    // The index of the stacks' scripts (script/interpreter/script_index.h), made when the
    // installer was built: the handlers of those scripts are parsed when first called.
    kXoCapsuleSectionScriptIndex = 11,
};

class XoStack;

struct XoInstallerProject {
    // The stacks read, joined to the dispatcher's main stacks (which own them).
    XoStack* main = nullptr;
    std::vector<XoStack*> auxiliaries;
    // The start-up scripts in capsule order, each up to its first NUL byte (native text), with
    // the main stack read before it, in which it runs.
    struct Startup {
        XoStack* stack = nullptr;
        std::string script;
    };
    std::vector<Startup> startups;
    // The script index, registered for the process once the whole capsule has been read.
    std::vector<XoScriptIndexScript> script_index;
};

// The bytes of the named section of the running executable.
bool XoSectionFindByName(const char* name, const uint8_t*& r_bytes, uint64_t& r_size);
// Reads the capsule of a ".project" section (its length word first); the ".dat" form reads the
// file at dat_path. False with the result set to the loader's text ("installer corrupted",
// "failed to read project prologue", "project checksum mismatch", "failed to read project
// script index (REASON)", ...), or with the result as it was when the capsule itself is damaged.
// A project read whole replaces the process's registered script indexes by its own.
bool XoInstallerReadProjectSection(const uint8_t* section, uint64_t size, XoStringRef dat_path,
                                   XoInstallerProject& r_project);
// Whether the capsule is the installer project's: the main stack "Installer" and its install
// wizard, the stack "InstallerUI" (another stack of the capsule, or a substack).
bool XoInstallerIsInstallerProject(const XoInstallerProject& project);
// Runs each start-up script, in order, in its main stack as a temporary handler (a stack that
// has gone by then runs nothing); a script's own outcome does not matter. False only when a
// script's text cannot be made.
bool XoInstallerRunStartupScripts(const XoInstallerProject& project);
// Reads the project of the running executable.
bool XoInstallerReadProject(XoInstallerProject& r_project);
// The running executable's path in the engine's form; false when it cannot be had.
bool XoInstallerExecutablePath(XoStringRef& r_path);
// The mode's start, the last step of engine start-up: reads the project, makes its main stack
// the default stack, runs the start-up script, sends "startUp" to the main stack's current card
// and opens the main stack unless the engine is quitting. 0 on success, 2 on failure (the
// result holds the reason).
uint32_t XoInstallerLoadProject();
