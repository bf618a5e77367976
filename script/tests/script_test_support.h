// Helpers shared by the script tests: strings from UTF-16 or native literals, the text of a value
// and clean error lists around each test.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <string_view>

inline XoAutoRef<XoString> MakeString(std::u16string_view text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), string.out()));
    return string;
}

inline XoAutoRef<XoString> MakeNativeString(std::string_view text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), string.out()));
    return string;
}

// The string's text as UTF-8 (for messages and comparisons).
inline std::string Utf8(XoStringRef string) {
    std::string out;
    if (string == nullptr) return "<null>";
    uint32_t length = XoStringGetLength(string);
    for (uint32_t i = 0; i < length; i++) {
        char32_t c = XoStringGetCharAtIndex(string, i);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The codes of an error list's lines, joined by ","; with `skip_not_built` the lines of the
// not-built error (999) are left out.
inline std::string ErrorCodes(XoScriptErrorList& list, bool skip_not_built = false) {
    std::istringstream lines(Utf8(list.getText()));
    std::string line, out;
    while (std::getline(lines, line)) {
        std::string code = line.substr(0, line.find(','));
        if (skip_not_built && code == "999") continue;
        if (!out.empty()) out += ',';
        out += code;
    }
    return out;
}

// Whether one line of the error list has the code.
inline bool ErrorListHasCode(XoScriptErrorList& list, const char* code) {
    std::string codes = ",";
    codes.append(ErrorCodes(list));
    codes.append(",");
    std::string wanted = ",";
    wanted.append(code);
    wanted.append(",");
    return codes.find(wanted) != std::string::npos;
}

inline std::string ParseErrors() {
    return Utf8(Xoparseerrors.getText());
}
inline std::string ExecErrors() {
    return Utf8(Xoexecerrors.getText());
}

// Empties both error lists before and after each test, so that no test sees another's lines.
class ScriptErrorsFixture : public testing::Test {
  protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    static void Clear() {
        ASSERT_TRUE(Xoparseerrors.clear());
        ASSERT_TRUE(Xoexecerrors.clear());
        Xoerrorlock = 0;
        // The result outlives a test: each starts with the empty result a fresh engine has.
        XoResultClear();
    }
};
