// Fuzz target of the worker's manifest parser (the parse step of the install, in script): the
// bytes as "manifest.txt", parsed for this user and for all users. Every line accepted must be
// one the worker may act on: files, folders, executables, the uninstaller and both ends of a
// rename in normal form inside the install folder, registry keys among the product's own in the
// hive of the option, a shortcut inside its base folder, no ignored type passed on.
#include "installer/tests/fuzz/installer_fuzz.h"
#include "installer/tests/fuzz/installer_script_harness.h"

namespace {

using namespace xo_installer_fuzz;

void CheckItem(const std::vector<std::string>& fields, bool all_users) {
    Require(fields.size() >= 3);
    const std::string& shortcut = fields[0];
    const std::string& type = fields[1];
    const std::string& path = fields[2];
    const std::string hive = all_users ? "hkey_local_machine\\" : "hkey_current_user\\";
    if (type == "folder") {
        Require(NormalPath(path) && (path == kInstallFolder || StrictlyInside(path, kInstallFolder)));
    } else if (type == "file" || type == "executable" || type == "uninstaller") {
        Require(NormalPath(path) && StrictlyInside(path, kInstallFolder));
    } else if (type == "rename") {
        Require(fields.size() >= 4);
        Require(NormalPath(path) && StrictlyInside(path, kInstallFolder));
        Require(NormalPath(fields[3]) && StrictlyInside(fields[3], kInstallFolder));
    } else if (type == "registry key") {
        Require(ProductKey(path, false) && Lower(path).compare(0, hive.size(), hive) == 0);
    } else if (type == "registry value") {
        Require(fields.size() >= 6 && ProductKey(path, false) &&
                Lower(path).compare(0, hive.size(), hive) == 0);
        for (unsigned char c : fields[5])
            Require(c >= 32 && c != 127 && c != '"' && c != '\\');
    } else if (type == "shortcut") {
        // A plug-in shortcut is never made; any other resolves inside its base folder.
        if (path.compare(0, 8, "Plugins/") != 0) Require(InsideAShortcutFolder(shortcut, all_users));
    } else {
        std::abort();
    }
}

} // namespace

int XoManifestFuzzInput(const uint8_t* data, size_t size) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithBytes(data, uint32_t(size), kXoStringEncodingNative, false, text.out())) {
        XoErrorReset();
        return 0;
    }
    for (bool all_users : {false, true}) {
        Parsed parsed = Parse("manifest", text.get(), all_users);
        if (!parsed.error.empty()) {
            // An unknown type, or a line that names what it may not (its number and the cause).
            Require((parsed.error == "Internal error (illegal manifest item type found)." ||
                     parsed.error.compare(0, 20, "The manifest's line ") == 0) &&
                    parsed.lines.empty());
            continue;
        }
        for (const std::vector<std::string>& fields : parsed.lines)
            CheckItem(fields, all_users);
    }
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return xo_installer_fuzz::StartStandaloneEngine();
}
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoManifestFuzzInput(data, size);
}
#endif
