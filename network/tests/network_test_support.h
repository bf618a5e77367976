// Helpers of the network tests: a scratch folder for the files URLs name, byte strings as
// values, and an object whose script answers the URL library's messages.
#pragma once

#include "foundation/io/system_process.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/script_object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Each test gets an empty folder of its own and a context; the system layer (which serves the
// files) is started around the test.
class NetworkTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        ASSERT_TRUE(XoSInitialize());
        char folder[] = "/tmp/tarvish_network_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        context.clearResult();
        // The URL library's answer is global; no test sees another's.
        XoVariableEnsureGlobal(XoNAME("Xourlresult"))->setValue(kXoEmptyString);
    }
    void TearDown() override {
        std::filesystem::remove_all(m_folder);
        context.clearResult();
        XoErrorReset();
        XoSFinalize();
        ScriptErrorsFixture::TearDown();
    }

    std::string Path(const std::string& name) const { return m_folder + "/" + name; }
    // "scheme:" and the path of the name in the folder.
    XoAutoRef<XoString> Url(const std::string& scheme, const std::string& name) const {
        return MakeNativeString(scheme + Path(name));
    }

    void WriteBytes(const std::string& name, const std::string& bytes) const {
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }
    std::string ReadBytes(const std::string& name) const {
        std::ifstream file(Path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    std::string Result() {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(context.convertToString(XoResultFetchValue(), text.out()));
        return Utf8(text.get());
    }

    // The value's text, or its bytes for data.
    static std::string Text(XoValueRef value) {
        if (XoValueGetTypeCode(value) == kXoValueTypeCodeData) {
            auto data = static_cast<XoDataRef>(value);
            return std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(data)), XoDataGetLength(data));
        }
        EXPECT_EQ(XoValueGetTypeCode(value), kXoValueTypeCodeString);
        return Utf8(static_cast<XoStringRef>(value));
    }

    static XoAutoRef<XoData> MakeData(const std::string& bytes) {
        XoAutoRef<XoData> data;
        EXPECT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          static_cast<uint32_t>(bytes.size()), data.out()));
        return data;
    }

    // A typed handle as a plain value handle.
    template <typename T> static XoAutoRef<XoValueHeader> Value(XoAutoRef<T> handle) {
        XoAutoRef<XoValueHeader> value;
        value.reset(handle.take());
        return value;
    }

    static std::string Global(const char* name) {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME(name))->getValue(), text.out()));
        return Utf8(text.get());
    }

    XoExecContext context;
    std::string m_folder;
};

// An object whose script records the URL messages it receives in the global gLog and answers
// getURL with the URL result "got <url>"; a handler for "fail.example" fails.
class UrlLibraryObject {
  public:
    UrlLibraryObject() {
        static constexpr const char* kScript =
            "global gLog\n"
            "on getURL pUrl\n"
            "  put gLog & \"getURL \" & pUrl & \";\" into gLog\n"
            "  if pUrl contains \"fail.example\" then throw \"failed\"\n"
            "  return empty with urlResult (\"got \" & pUrl)\n"
            "end getURL\n"
            "on putURL pValue, pUrl\n"
            "  put gLog & \"putURL \" & pValue & \" \" & pUrl & \";\" into gLog\n"
            "end putURL\n"
            "on postURL pData, pUrl\n"
            "  put gLog & \"postURL \" & pData & \" \" & pUrl & \";\" into gLog\n"
            "  return empty with urlResult \"posted\"\n"
            "end postURL\n"
            "on deleteURL pUrl\n"
            "  put gLog & \"deleteURL \" & pUrl & \";\" into gLog\n"
            "end deleteURL\n"
            "on loadURL pUrl, pMessage\n"
            "  put gLog & \"loadURL \" & pUrl & \" \" & pMessage & \";\" into gLog\n"
            "end loadURL\n"
            "on unloadURL pUrl\n"
            "  put gLog & \"unloadURL \" & pUrl & \";\" into gLog\n"
            "end unloadURL\n"
            "on getURLStatus pUrl\n"
            "  return \"cached\"\n"
            "end getURLStatus\n";
        EXPECT_TRUE(object.setScript(MakeNativeString(kScript).get()));
        XoVariableEnsureGlobal(XoNAME("gLog"))->setValue(kXoEmptyString);
        XoVariableEnsureGlobal(XoNAME("Xourlresult"))->setValue(kXoEmptyString);
    }

    XoScriptObject object;
};
