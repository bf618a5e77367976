// Fuzz target of the engine's start-up command line and environment: the bytes are the program
// path, its arguments and the environment strings, and the whole of engine initialisation runs
// over them (no front end), then the ordered shutdown. The input is the arguments, the program
// path first, each ended by a NUL, then a record separator (0x1E) and the environment strings,
// NUL-separated. An independent reading of the option table decides whether initialisation must
// succeed; a refusal must write exactly its one error line, a success must leave "$0".."$n"
// holding the path and the non-option arguments, "$#" their count, the commandArguments array
// every argument, and the environment array each name's first value (with no "$" global of a
// name that begins with a digit or "#", so that the environment never overwrites an argument's
// global). Built with libFuzzer when TARVISH_FUZZ is on; a test runs its seed corpus.
#include "runtime/tests/fuzz/runtime_fuzz.h"

#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "runtime/c_strings.h"
#include "runtime/engine_startup.h"
#include "runtime/language_tables.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/interpreter/variables.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "command line fuzz: %s\n", what);
    std::abort();
}

void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

XoStringRef MakeText(const std::string& text) {
    XoStringRef string = nullptr;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                 kXoStringEncodingUTF8, false, string))
        Fail("no text");
    return string;
}

bool SameText(XoValueRef value, const std::string& expected) {
    if (value == nullptr || XoValueGetTypeCode(value) != kXoValueTypeCodeString) return false;
    XoAutoRef<XoString> text(MakeText(expected));
    return XoStringIsEqualTo(reinterpret_cast<XoStringRef>(value), text.get(), kXoStringOptionsExact);
}

// The value of the global of the UTF-8 name, or null when there is none.
XoValueRef GlobalValue(const std::string& name) {
    XoAutoRef<XoString> text(MakeText(name));
    XoAutoRef<XoName> key;
    if (!XoNameCreate(text.get(), key.out())) Fail("no name");
    XoVariable* variable = XoVariableFindGlobal(key.get());
    return variable != nullptr ? variable->getValue() : nullptr;
}

bool WholeInteger(const std::string& text) {
    if (text.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long long value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' && value >= INT32_MIN && value <= INT32_MAX;
}

struct Expectation {
    bool succeeds = true;
    std::string error; // the one line a refusal writes, "%s" made the program path
    std::vector<std::string> non_options;
    bool forbids_files = false;
};

// The option table, read on its own terms.
Expectation ReadOptions(const std::vector<std::string>& arguments) {
    Expectation expected;
    const std::string& program = arguments[0];
    auto refuse = [&](const char* reason) {
        expected.succeeds = false;
        expected.error = program + ": " + reason + "\n";
        return expected;
    };
    for (size_t i = 1; i < arguments.size(); i++) {
        const std::string& word = arguments[i];
        bool has_next = i + 1 < arguments.size();
        bool next_is_option = has_next && !arguments[i + 1].empty() && arguments[i + 1][0] == '-';
        if (word == "-d" || word == "-display") {
            if (!has_next || next_is_option) return refuse("bad display name");
            i++;
        } else if (word == "-g" || word == "-geometry") {
            if (!has_next) return refuse("bad geometry");
            i++;
        } else if (word == "-v" || word == "-visualid") {
            if (!has_next || next_is_option || !WholeInteger(arguments[i + 1]))
                return refuse("bad visual id");
            i++;
        } else if (word == "-f" || word == "-files") {
            expected.forbids_files = true;
        } else if (word == "-m" || word == "-mmap" || word == "-n" || word == "-nopixmaps" || word == "-x" ||
                   word == "-xftoff" || word == "-s" || word == "-sharedoff" || word == "+s" ||
                   word == "+sharedon" || word == "-u" || word == "-ui") {
        } else {
            // "-h" among them: "$0" is a global by the time the options are read.
            expected.non_options.push_back(word);
        }
    }
    return expected;
}

struct EnvironmentEntry {
    XoAutoRef<XoString> name;
    std::string value;
    bool global = false;
};

// The names in order of first appearance with their first value; those with "=" first.
std::vector<EnvironmentEntry> ReadEnvironment(const std::vector<std::string>& environment) {
    std::vector<EnvironmentEntry> entries;
    auto add = [&](const std::string& name_bytes, const std::string& value, bool with_equals) {
        XoAutoRef<XoString> name(MakeText(name_bytes));
        for (const EnvironmentEntry& entry : entries)
            if (XoStringIsEqualTo(entry.name.get(), name.get(), kXoStringOptionsExact)) return;
        EnvironmentEntry entry;
        if (with_equals && !XoStringIsEmpty(name.get())) {
            XoUnichar first = XoStringGetCharAtIndex(name.get(), 0);
            entry.global = first != '#' && !(first >= '0' && first <= '9') && XoTextIsSingleToken(name.get());
        }
        entry.name.reset(name.take());
        entry.value = value;
        entries.push_back(std::move(entry));
    };
    for (const std::string& text : environment) {
        size_t equals = text.find('=');
        if (equals != std::string::npos) add(text.substr(0, equals), text.substr(equals + 1), true);
    }
    for (const std::string& text : environment)
        if (text.find('=') == std::string::npos) add(text, std::string(), false);
    return entries;
}

void CheckStarted(const std::vector<std::string>& arguments, const Expectation& expected,
                  const std::vector<EnvironmentEntry>& environment) {
    // "$0" is the program path, then the non-option arguments; "$#" counts them all.
    Check(SameText(GlobalValue("$0"), arguments[0]), "$0");
    for (size_t i = 0; i < expected.non_options.size(); i++)
        Check(SameText(GlobalValue(DollarName(i + 1)), expected.non_options[i]), "$n");
    Check(GlobalValue(DollarName(expected.non_options.size() + 1)) == nullptr, "one $ global too many");
    XoValueRef count = GlobalValue("$#");
    Check(count != nullptr && XoValueGetTypeCode(count) == kXoValueTypeCodeNumber &&
              XoNumberFetchAsInteger(reinterpret_cast<XoNumberRef>(count)) ==
                  int32_t(expected.non_options.size() + 1),
          "$#");
    Check(Xoarguments.size() == expected.non_options.size() + 1, "the argument list");
    // Every argument, options included, under the keys 1, 2, ...
    Check(Xocommandarguments != nullptr && XoArrayGetCount(Xocommandarguments) == arguments.size() - 1,
          "commandArguments count");
    for (size_t i = 1; i < arguments.size(); i++) {
        XoValueRef value = nullptr;
        Check(XoArrayFetchValueAtIndex(Xocommandarguments, int32_t(i), value) &&
                  SameText(value, arguments[i]),
              "commandArguments entry");
    }
    Check(Xoenvironment != nullptr && XoArrayGetCount(Xoenvironment) == environment.size(),
          "environment count");
    for (const EnvironmentEntry& entry : environment) {
        XoAutoRef<XoName> key;
        XoValueRef value = nullptr;
        Check(XoNameCreate(entry.name.get(), key.out()) &&
                  XoArrayFetchValue(Xoenvironment, true, key.get(), value) && SameText(value, entry.value),
              "environment value");
        if (!entry.global) continue;
        // A global of each such name; two names that differ only in case share it.
        std::string name;
        Check(XoStringCopyUTF8Text(entry.name.get(), name), "name text");
        Check(GlobalValue(DollarName(name)) != nullptr, "environment global");
    }
    bool no_files = false;
    for (const EnvironmentEntry& entry : environment) {
        if (!XoStringIsEqualToCString(entry.name.get(), "XONOFILES", kXoStringOptionsExact)) continue;
        XoAutoRef<XoString> value(MakeText(entry.value));
        no_files = XoStringIsEmpty(value.get()) || XoStringGetCharAtIndex(value.get(), 0) != '0';
    }
    Check((Xosecuremode == kXoSecureModeAll) == (expected.forbids_files || no_files), "secure mode");
}

void Split(const uint8_t* data, size_t size, std::vector<std::string>& r_arguments,
           std::vector<std::string>& r_environment) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    size_t separator = bytes.find('\x1e');
    std::string_view line = bytes.substr(0, separator);
    std::string_view rest =
        separator == std::string_view::npos ? std::string_view() : bytes.substr(separator + 1);
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find('\0', start);
        if (end == std::string_view::npos) end = line.size();
        r_arguments.emplace_back(line.substr(start, end - start));
        start = end + 1;
    }
    start = 0;
    while (start < rest.size()) {
        size_t end = rest.find('\0', start);
        if (end == std::string_view::npos) end = rest.size();
        if (end > start) r_environment.emplace_back(rest.substr(start, end - start));
        start = end + 1;
    }
    if (r_arguments.empty()) r_arguments.emplace_back("tarvish");
}

} // namespace

int XoCommandLineFuzzInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    XoInitOptions options;
    Split(data, size, options.arguments, options.environment);
    Expectation expected = ReadOptions(options.arguments);
    std::vector<EnvironmentEntry> environment = ReadEnvironment(options.environment);

    // The error lines go to a buffer of their own.
    char* written = nullptr;
    size_t written_size = 0;
    FILE* errors = open_memstream(&written, &written_size);
    if (errors == nullptr) return 0;
    FILE* saved_stderr = stderr;
    uint32_t saved_mask = Xosecuremode;
    const void* saved_base = Xostackbase;
    Xosecuremode = 0;
    stderr = errors;
    Check(XoScriptInitialize(), "script start");
    bool started = XoEngineInitialize(options, nullptr);
    stderr = saved_stderr;
    std::fclose(errors);
    std::string error_text(written, written_size);
    std::free(written);

    Check(started == expected.succeeds, started ? "a refused command line started" : "start-up failed");
    // A refusal writes its one line; a start writes nothing.
    Check(error_text == expected.error, "the error text");
    if (started) CheckStarted(options.arguments, expected, environment);

    XoEngineShutdown(nullptr);
    XoScriptFinalize();
    XoErrorReset();
    Xosecuremode = saved_mask;
    Xostackbase = saved_base;
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize() && XoSInitialize();
    return started ? XoCommandLineFuzzInput(data, size) : 0;
}
#endif
