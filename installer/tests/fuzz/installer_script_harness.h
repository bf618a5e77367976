// The harness of the fuzz targets of the installer's own parsers, which are script: the back
// end's script (installer/project/InstallerUtilities.tvs) runs in a script object with one more
// handler, which sets the worker's state for an install folder and runs a parse step alone (the
// manifest's or the install record's) over the text. The answer (in a global variable) is the
// parse error and the lines accepted, each with the shortcut path the acting step would resolve for it; the
// targets check those lines against the install folder, the shortcut folders and the product's keys with
// checks of their own. Nothing is written: the parse steps only read special folders.
#pragma once

#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/objects_lifecycle.h"
#include "objects/script_object.h"
#include "platform/win32api/special_folders.h"
#include "platform/windows/system_interface.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "script/tests/fuzz/engine_fuzz_start.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

namespace xo_installer_fuzz {

// The install folder the parse steps check against.
constexpr const char* kInstallFolder = "/fuzz-machine/programs/Sample Notes";
constexpr const char* kProductTag = "SampleNotes";

constexpr const char* kEntryHandler = R"(
-- The harness's entry: the worker's state for the install folder, then one parse step.
command fuzzParse pKind, pText, pFolder, pAllUsers
   global gFuzzAnswer
   local tItems, tError, tOut, tShortcut
   put pFolder into sInstallPath
   put pFolder & "/.setup.txt" into sRecordFile
   put empty into sOptions
   put pAllUsers is true into sOptions["allusers"]
   put "SampleNotes" into sProductTag
   put empty into sWorkerError
   if pKind is "manifest" then
      put installerParseManifest(pText) into tItems
      put sWorkerError into tError
   else
      put installerParseRecord(pText) into tItems
      put sRecordError into tError
   end if
   set the itemDelimiter to tab
   repeat for each line tLine in tItems
      put empty into tShortcut
      if item 1 of tLine is "shortcut" then
         if pKind is "manifest" then put installerShortcutPath(item 2 of tLine, pAllUsers is true) into tShortcut
         else put installerShortcutTarget(item 2 of tLine, item 3 of tLine is true) into tShortcut
      end if
      put return & tShortcut & tab & tLine after tOut
   end repeat
   put tError & tOut into gFuzzAnswer
end fuzzParse
)";

inline std::string Utf8(XoStringRef string) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !XoStringConvertToUTF8(string, bytes, count)) return std::string();
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// The back end's script with the entry handler, parsed once; null when it does not parse.
inline XoScriptObject* HarnessObject() {
    static XoScriptObject* object = [] {
        std::ifstream file(TARVISH_INSTALLER_PROJECT "/InstallerUtilities.tvs", std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        // The script-only stack's header line becomes an empty line (the line numbers stay).
        text = text.substr(text.find('\n')) + kEntryHandler;
        XoAutoRef<XoString> script;
        auto* made = new (std::nothrow) XoScriptObject();
        if (made == nullptr ||
            !XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                     kXoStringEncodingUTF8, false, script.out()) ||
            !made->setScript(script.get()))
            std::abort();
        return made;
    }();
    return object;
}

struct Parsed {
    std::string error;
    // Each accepted line: the resolved shortcut path (empty for other items), then its fields.
    std::vector<std::vector<std::string>> lines;
};

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

// Runs the parse step ("manifest" or "record") over the text; aborts when the handler stops
// with an execution error (the worker would report "Internal error.").
inline Parsed Parse(const char* kind, XoStringRef text, bool all_users) {
    XoAutoRef<XoName> message;
    XoAutoRef<XoString> kind_text;
    XoAutoRef<XoString> folder;
    if (!XoNameCreateWithNativeChars("fuzzParse", 9, message.out()) ||
        !XoStringCreateWithCString(kind, kind_text.out()) ||
        !XoStringCreateWithCString(kInstallFolder, folder.out()))
        std::abort();
    XoResultClear();
    Xoexecerrors.clear();
    uint32_t status = HarnessObject()->sendMessageWithFourValues(
        message.get(), kind_text.get(), text, folder.get(), all_users ? kXoTrueString : kXoFalseString);
    if (status != 1 || !Xoexecerrors.isEmpty()) {
        std::fprintf(stderr, "the %s parse step stopped (%u): %s\n", kind, status,
                     Utf8(Xoexecerrors.getText()).c_str());
        std::abort();
    }
    XoVariable* global = XoVariableFindGlobalByCString("gFuzzAnswer");
    if (global == nullptr) std::abort();
    XoAutoRef<XoString> text_answer;
    if (!XoValueConvertToString(global->getValue(), text_answer.out())) std::abort();
    std::string answer = Utf8(text_answer.get());
    XoResultClear();
    XoErrorReset();
    Parsed parsed;
    size_t end = answer.find('\n');
    parsed.error = answer.substr(0, end);
    while (end != std::string::npos) {
        size_t start = end + 1;
        end = answer.find('\n', start);
        parsed.lines.push_back(
            Fields(answer.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    }
    return parsed;
}

// A path the worker may act on: absolute, in normal form (no empty, "." or ".." level, no
// trailing "/"), without a control character or a double quote.
inline bool NormalPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path == "/" || path.back() == '/') return false;
    for (unsigned char c : path)
        if (c < 32 || c == 127 || c == '"') return false;
    size_t start = 1;
    for (;;) {
        size_t slash = path.find('/', start);
        std::string level =
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (level.empty() || level == "." || level == "..") return false;
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

// The path lies strictly inside the folder (compared with case, as the file system does).
inline bool StrictlyInside(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() + 1 && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

inline std::string Lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// A registry key of the product's own (names compare without case, as the store does): in the
// current user's or the machine's hive, "Software\<tag>" or its uninstall entry, or below them;
// no empty level. With parents, the keys on the way to those count too.
inline bool ProductKey(const std::string& key, bool parents) {
    for (unsigned char c : key)
        if (c < 32 || c == 127 || c == '"') return false;
    std::string lower = Lower(key);
    if (lower.find("\\\\") != std::string::npos || lower.empty() || lower.back() == '\\') return false;
    std::string rest;
    for (const char* hive : {"hkey_current_user\\", "hkey_local_machine\\"})
        if (lower.compare(0, std::string(hive).size(), hive) == 0)
            rest = lower.substr(std::string(hive).size());
    if (rest.empty()) return false;
    std::string tag = Lower(kProductTag);
    for (const std::string& own :
         {"software\\" + tag, "software\\microsoft\\windows\\currentversion\\uninstall\\" + tag}) {
        if (rest == own || rest.compare(0, own.size() + 1, own + "\\") == 0) return true;
        if (parents && own.compare(0, rest.size() + 1, rest + "\\") == 0) return true;
    }
    return false;
}

// The shortcut folders for all users or for this user.
inline std::vector<std::string> ShortcutFolders(bool all_users) {
    std::vector<std::string> folders;
    for (uint32_t number : all_users ? std::vector<uint32_t>{kXoFolderCommonDesktop, kXoFolderCommonPrograms}
                                     : std::vector<uint32_t>{kXoFolderDesktop, kXoFolderPrograms}) {
        std::string folder;
        if (XoWin32GetSpecialFolder(number, folder)) folders.push_back(folder);
    }
    return folders;
}

inline bool InsideAShortcutFolder(const std::string& path, bool all_users) {
    if (!NormalPath(path)) return false;
    for (const std::string& folder : ShortcutFolders(all_users))
        if (StrictlyInside(path, folder)) return true;
    return false;
}

inline void Require(bool condition) {
    if (!condition) std::abort();
}

// The fuzzer's own machine: the special folders point into a folder that does not exist. The
// temporary folder stays the real one: libFuzzer's -fork and -merge keep their work there (the
// parse steps never write).
inline void SetFuzzMachine() {
    setenv("HOME", "/fuzz-machine/home", 1);
    setenv("XDG_DATA_HOME", "/fuzz-machine/home/.local/share", 1);
    setenv("XDG_CONFIG_HOME", "/fuzz-machine/home/.config", 1);
    setenv("TARVISH_SYSTEM_ROOT", "/fuzz-machine/system", 1);
}

// The stand-alone fuzzer's start: its machine, then the foundation, the system layer, the script
// state, the object model and the system interface (the unit tests start them as their runner
// does).
inline int StartStandaloneEngine() {
    SetFuzzMachine();
    XoFuzzStartEngine();
    if (!XoSystemInitialize()) std::abort();
    return 0;
}

} // namespace xo_installer_fuzz
