// Fuzz entry point of the whole engine: any bytes become the script of an object (UTF-8 text),
// which is compiled and sent "startup" as the script runner does. The run is made safe to repeat
// unattended: secure mode forbids every category (no file, process or network access), and a
// display stand-in presses the abort key once a small budget of polls or a fraction of a second
// is used up, which ends every loop, wait, handler call and "do". Each input starts from fresh
// script state (error lists, globals, the result).
#include "exec/engine_do.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/objects_lifecycle.h"
#include "objects/script_object.h"
#include "runtime/display.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "script/tests/fuzz/engine_fuzz_start.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Ends a run: the abort key counts as pressed after this many polls or this much time.
constexpr uint32_t kPollBudget = 2000;
constexpr std::chrono::milliseconds kTimeBudget{250};
// Every category of secure mode.
constexpr uint32_t kForbidEverything = 0x7F;

class BudgetDisplay : public XoDisplay {
  public:
    void start() {
        m_polls = 0;
        m_deadline = std::chrono::steady_clock::now() + kTimeBudget;
    }
    bool parseColor(XoStringRef, XoColor&) override { return false; }
    bool pollAbortKey() override {
        return ++m_polls > kPollBudget || std::chrono::steady_clock::now() > m_deadline;
    }

  private:
    uint32_t m_polls = 0;
    std::chrono::steady_clock::time_point m_deadline;
};

} // namespace

#ifdef TARVISH_FUZZER_ENTRY
// The stand-alone fuzzer starts the foundation, the system layer and the script state itself;
// the seed test starts them as the script runner does.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return XoFuzzStartEngine();
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithBytes(data, static_cast<uint32_t>(size), kXoStringEncodingUTF8, false,
                                 text.out())) {
        XoErrorReset();
        return 0;
    }
    BudgetDisplay display;
    display.start();
    XoDisplay* saved_screen = Xoscreen;
    uint32_t saved_mask = Xosecuremode;
    const void* saved_base = Xostackbase;
    Xoscreen = &display;
    Xosecuremode = kForbidEverything;
    // Recursion is measured from here when no driver frame set a base.
    if (Xostackbase == nullptr) Xostackbase = __builtin_frame_address(0);

    XoScriptObject* object = new (std::nothrow) XoScriptObject();
    if (object != nullptr) {
        if (object->setScript(text.get())) {
            XoAutoRef<XoName> message;
            if (XoNameCreateWithNativeChars("startup", 7, message.out()))
                object->sendMessage(message.get(), nullptr);
        }
        delete object;
    }
    XoErrorReset();

    Xostackbase = saved_base;
    Xosecuremode = saved_mask;
    Xoscreen = saved_screen;
    Xoexitall = false;
    Xoquit = false;
    // Fresh script state for the next input.
    XoObjectsFinalize();
    XoScriptFinalize();
    if (!XoScriptInitialize() || !XoObjectsInitialize()) std::abort();
    return 0;
}
