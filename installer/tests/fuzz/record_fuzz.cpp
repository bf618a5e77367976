// Fuzz target of the install record parser (the parse step of the uninstall, in script): the
// bytes as ".setup.txt", decoded as the worker reads it. A record is taken whole or refused
// whole; every line taken must be one the installer may have made: files, executables, the
// uninstaller and both ends of a rename in normal form inside the install folder, folders inside
// it or on the way to it, kept files (the user's, moved aside) inside its ".setup.kept", a
// shortcut inside its base folder, registry keys among the product's own (or on the way to them)
// and values in them. A last line without its line end is taken only when it passes too.
#include "installer/tests/fuzz/installer_fuzz.h"
#include "installer/tests/fuzz/installer_script_harness.h"

#include "foundation/values/data.h"
#include "platform/windows/io_handle.h"

#include <algorithm>

namespace {

using namespace xo_installer_fuzz;

void CheckLine(const std::vector<std::string>& fields) {
    Require(fields.size() >= 3);
    const std::string& shortcut = fields[0];
    const std::string& type = fields[1];
    const std::string& path = fields[2];
    std::string folder = kInstallFolder;
    if (type == "folder") {
        Require(NormalPath(path) &&
                (path == folder || StrictlyInside(path, folder) || StrictlyInside(folder, path)));
    } else if (type == "file" || type == "executable" || type == "uninstaller") {
        Require(NormalPath(path) && StrictlyInside(path, folder));
    } else if (type == "rename") {
        Require(fields.size() >= 4 && NormalPath(path) && StrictlyInside(path, folder));
        Require(NormalPath(fields[3]) && StrictlyInside(fields[3], folder));
    } else if (type == "kept") {
        // A file that was there before the install, kept in the install folder's ".setup.kept".
        Require(fields.size() >= 4 && NormalPath(path) && StrictlyInside(path, folder));
        Require(NormalPath(fields[3]) && StrictlyInside(fields[3], folder + "/.setup.kept"));
    } else if (type == "shortcut") {
        // A shortcut inside its base folder, or the base folder itself (named by its kind alone)
        // when the install had to make it.
        bool all_users = fields.size() >= 4 && Lower(fields[3]) == "true";
        bool base = (path == "Desktop" || path == "Programs") && NormalPath(shortcut);
        if (base) {
            std::vector<std::string> folders = ShortcutFolders(all_users);
            Require(std::find(folders.begin(), folders.end(), shortcut) != folders.end());
        } else {
            Require(InsideAShortcutFolder(shortcut, all_users));
        }
    } else if (type == "registry key") {
        Require(ProductKey(path, true));
    } else if (type == "registry value") {
        size_t last = path.rfind('\\');
        Require(last != std::string::npos && ProductKey(path.substr(0, last), false));
    } else {
        std::abort();
    }
}

} // namespace

int XoRecordFuzzInput(const uint8_t* data, size_t size) {
    XoAutoRef<XoData> bytes;
    XoAutoRef<XoString> text;
    if (!XoDataCreateWithBytes(data, uint32_t(size), bytes.out()) ||
        !XoSystemDecodeTextFile(bytes.get(), text.out())) {
        XoErrorReset();
        return 0;
    }
    Parsed parsed = Parse("record", text.get(), false);
    if (!parsed.error.empty()) {
        Require(parsed.error == "Internal error (couldn't read install record)" && parsed.lines.empty());
        return 0;
    }
    for (const std::vector<std::string>& fields : parsed.lines)
        CheckLine(fields);
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return xo_installer_fuzz::StartStandaloneEngine();
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoRecordFuzzInput(data, size);
}
#endif
