// Script environments: code in another script language (JavaScript, the one alternate language
// of this engine) run by an interpreter hosted in the engine. An environment holds one
// interpreter (a Duktape heap of its own, under a cap on its memory and on the time of every
// run and call), exposes named host functions to the hosted script, runs script text and calls
// the script's functions. The hosted script has no file or network access of its own. The
// alternate-language path (`do … as "javascript"`) makes one environment per call; the network
// layer keeps one for a proxy auto-configuration script.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// A host function: the arguments as UTF-8 text, in the order written; it answers a result
// (true with r_result), or nothing (false: the script sees undefined).
using XoScriptHostFunction = bool (*)(void* context, const std::vector<std::string>& arguments,
                                      std::string& r_result);

class XoScriptEnvironment {
  public:
    virtual ~XoScriptEnvironment() = default;
    // Counted ownership: the creator holds one reference.
    virtual void retain() = 0;
    virtual void release() = 0;
    // Makes a host function available under exactly that (case-sensitive) name; false when it
    // cannot be defined.
    virtual bool defineFunction(const char* name, XoScriptHostFunction function, void* context) = 0;
    // Runs the text and answers the script's global variable "result" as text: empty when there
    // is none, or when the text fails, runs out of time or of memory.
    std::string run(const std::string& script) {
        std::string result;
        evaluate(script, result);
        return result;
    }
    // The same, telling whether the text ran to its end.
    virtual bool evaluate(const std::string& script, std::string& r_result) = 0;
    // Calls a global function of the script with text arguments; false when there is none or
    // the call fails, runs out of time or of memory.
    virtual bool call(const char* name, const std::vector<std::string>& arguments, std::string& r_result) = 0;
};

// The caps of an environment: seconds for each run or call, bytes of its heap.
struct XoScriptEnvironmentLimits {
    double seconds;
    size_t heap_bytes;
};
inline constexpr XoScriptEnvironmentLimits kXoAlternateLanguageLimits = {10.0, size_t{64} << 20};

// An environment for the language ("javascript", in any case), or null for any other language
// or when the interpreter cannot be made.
XoScriptEnvironment* XoScriptEnvironmentCreate(const char* language, const XoScriptEnvironmentLimits& limits);
// The installed languages, one a line.
std::string XoScriptEnvironmentLanguages();

// The alternate-language call of `do … as`: runs the script in a new environment for the
// language; r_result is the script's result, "alternate language not found" for a language
// that has none, or "execution error" when no result could be made.
void XoScriptEnvironmentDoAlternate(const std::string& script, const std::string& language,
                                    std::string& r_result);
