// Helpers of the object-model tests: an object class whose type word and id the test chooses
// and that notes its destruction, a small tree built in the test, and the log that scripts write
// into the global gLog.
#pragma once

#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "objects/parent_script.h"
#include "objects/root_object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>
#include <string>

class TestObject : public XoObject {
  public:
    TestObject(const char* type, uint32_t code, uint32_t id, XoObject* owner) : m_type(type), m_code(code) {
        setIdValue(id);
        setParent(owner);
    }
    ~TestObject() override {
        if (destroyed != nullptr) *destroyed = true;
    }
    const char* getTypeName() const override { return m_type; }
    uint32_t getTypeCode() const override { return m_code; }
    uint32_t getMinimumStackFileVersion() const override { return version; }
    // An object of the stack's type is its own stack.
    void getStack(XoObjectHandle& r_stack) override {
        if (m_code == kXoObjectTypeStack)
            r_stack.assign(this);
        else
            XoObject::getStack(r_stack);
    }
    void layerOpen() override { opens++; }
    void layerClose() override { closes++; }

    // Replaces the script and parses it (the test fails when it does not parse).
    void script(const std::string& text) {
        setScriptValue(MakeNativeString(text).get());
        EXPECT_TRUE(parseScript(false, true)) << ParseErrors();
    }
    uint32_t send(const char* message, bool send_flag = false, bool force = false) {
        return sendMessage(XoNAME(message), nullptr, true, send_flag, force);
    }

    bool* destroyed = nullptr;
    uint32_t version = 2400;
    int opens = 0;
    int closes = 0;

  private:
    const char* m_type;
    uint32_t m_code;
};

class ObjectTreeFixture : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        root = new XoRootObject();
        owner = new TestObject("card", kXoObjectTypeCard, 1002, root);
        owner->setNameFromCString("Intro");
        first = new TestObject("button", kXoObjectTypeButton, 1005, owner);
        second = new TestObject("button", kXoObjectTypeButton, 1006, owner);
        ClearLog();
    }
    void TearDown() override {
        XoScriptListsClear();
        Xolockmessages = false;
        for (XoObject* object : {static_cast<XoObject*>(first), static_cast<XoObject*>(second),
                                 static_cast<XoObject*>(owner), static_cast<XoObject*>(root)})
            delete object;
        ClearLog();
        ScriptErrorsFixture::TearDown();
    }

    // "second" serves as the behavior of "first".
    void useSecondAsBehavior() { first->setBehaviorUse(XoParentScriptAcquireFor(first, second)); }

    static void ClearLog() { XoVariableEnsureGlobal(XoNAME("gLog"))->setValue(kXoEmptyString); }
    static std::string Log() {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME("gLog"))->getValue(), text.out()));
        return Utf8(text.get());
    }
    // A handler of the kind that appends the word to the log, then passes when asked.
    static std::string Logger(const char* kind, const char* message, const char* word, bool pass = false) {
        return std::string(kind) + " " + message + "\n  global gLog\n  put \"" + word + ";\" after gLog\n" +
               (pass ? std::string("  pass ") + message + "\n" : "") + "end " + message + "\n";
    }

    XoRootObject* root = nullptr;
    TestObject* owner = nullptr;
    TestObject* first = nullptr;
    TestObject* second = nullptr;
};
