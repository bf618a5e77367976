// Loading, linking and calling assembled modules in tests.
#pragma once

#include "modules/vm/module_execute.h"
#include "modules/vm/tests/module_test_support.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"

#include <string>

// The dependency on the builtin module and the types most tests use, as definitions 0-7 and
// types 0-7: Number, String, any, Boolean, Double, UInt, Bool, List (so definition and type n
// are the same type); then type 8 optional Number and type 9 optional any.
inline const char kXoTestPrelude[] = "dependency __builtin__ 0\n"
                                     "import 0 type Number\n"
                                     "import 0 type String\n"
                                     "import 0 type any\n"
                                     "import 0 type Boolean\n"
                                     "import 0 type Double\n"
                                     "import 0 type UInt\n"
                                     "import 0 type Bool\n"
                                     "import 0 type List\n"
                                     "definition 0 Number external 0\n"
                                     "definition 1 String external 1\n"
                                     "definition 2 any external 2\n"
                                     "definition 3 Boolean external 3\n"
                                     "definition 4 Double external 4\n"
                                     "definition 5 UInt external 5\n"
                                     "definition 6 Bool external 6\n"
                                     "definition 7 List external 7\n"
                                     "type 0 defined 0\n"
                                     "type 1 defined 1\n"
                                     "type 2 defined 2\n"
                                     "type 3 defined 3\n"
                                     "type 4 defined 4\n"
                                     "type 5 defined 5\n"
                                     "type 6 defined 6\n"
                                     "type 7 defined 7\n"
                                     "type 8 optional 0\n"
                                     "type 9 optional 2\n";

// A linked module of the text (null, with the failure recorded, when it does not load or link).
inline XoScriptModule* XoTestLink(const std::string& text) {
    XoScriptModule* module = XoTestLoad(XoTestAssemble(text));
    EXPECT_NE(module, nullptr) << XoTestTakeErrorMessage();
    if (module == nullptr) return nullptr;
    if (!XoScriptEnsureModuleUsable(module)) {
        ADD_FAILURE() << "link: " << XoTestTakeErrorMessage();
        XoScriptReleaseModule(module);
        return nullptr;
    }
    return module;
}

// A module and its instance for the duration of a test.
class XoTestInstance {
  public:
    explicit XoTestInstance(const std::string& text) : m_module(XoTestLink(text)) {
        if (m_module != nullptr && !XoScriptCreateModuleInstance(m_module, m_instance)) m_instance = nullptr;
    }
    ~XoTestInstance() {
        releaseArguments();
        XoScriptReleaseInstance(m_instance);
        XoScriptReleaseModule(m_module);
    }
    XoTestInstance(const XoTestInstance&) = delete;
    XoTestInstance& operator=(const XoTestInstance&) = delete;

    XoScriptInstance* get() const { return m_instance; }
    XoScriptModule* module() const { return m_module; }
    explicit operator bool() const { return m_instance != nullptr; }

    // Calls the exported handler with the arguments, which it takes over; the result (one
    // reference) or null with the error pending. The arguments as the call left them are kept
    // until the next call.
    XoValueRef call(const char* name, std::vector<XoValueRef> arguments = {}) {
        releaseArguments();
        XoValueRef result = nullptr;
        XoNameRef handler = XoNAME(name);
        bool ok = XoScriptCallInstanceHandler(m_instance, handler, arguments.data(),
                                              uint32_t(arguments.size()), &result);
        m_arguments = arguments;
        return ok ? result : nullptr;
    }
    const std::vector<XoValueRef>& arguments() const { return m_arguments; }

  private:
    void releaseArguments() {
        for (XoValueRef argument : m_arguments)
            XoValueRelease(argument);
        m_arguments.clear();
    }

    XoScriptModule* m_module = nullptr;
    XoScriptInstance* m_instance = nullptr;
    std::vector<XoValueRef> m_arguments;
};

inline XoValueRef XoTestValue(XoValueRef value) {
    return XoValueRetain(value);
}

inline XoValueRef XoTestNumber(double value) {
    XoNumberRef number = nullptr;
    if (value == double(int32_t(value)))
        EXPECT_TRUE(XoNumberCreateWithInteger(int32_t(value), number));
    else
        EXPECT_TRUE(XoNumberCreateWithReal(value, number));
    return number;
}

inline XoValueRef XoTestString(const char* text) {
    XoStringRef string = nullptr;
    EXPECT_TRUE(XoStringCreateWithCString(text, string));
    return string;
}

// The description of a value, for comparing results.
inline std::string XoTestDescribe(XoValueRef value) {
    if (value == nullptr) return "<none>";
    XoStringRef description = nullptr;
    if (!XoValueCopyDescription(value, description)) return "<error>";
    std::string text = XoTestUtf8(description);
    XoValueRelease(description);
    return text;
}

// Calls the handler and answers its result's description, or "error: MESSAGE".
inline std::string XoTestOutcome(XoTestInstance& instance, const char* handler,
                                 std::vector<XoValueRef> arguments = {}) {
    XoValueRef result = instance.call(handler, arguments);
    if (result == nullptr) return "error: " + XoTestTakeErrorMessage();
    std::string text = XoTestDescribe(result);
    XoValueRelease(result);
    return text;
}
