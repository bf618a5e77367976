// Small helpers of the string tests: making strings of either storage and reading them back.
#pragma once

#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

using XoStringHolder = XoAutoRef<XoString>;

// Native storage from bytes.
inline XoStringHolder MakeNative(std::string_view text) {
    XoStringHolder string;
    EXPECT_TRUE(XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string.out()));
    return string;
}

// UTF-16 storage whatever the text, facts not computed.
inline XoStringHolder MakeUnicode(std::u16string_view text) {
    XoStringHolder string;
    EXPECT_TRUE(XoStringCreateUnicodeWithChars(text.data(), uint32_t(text.size()), string.out()));
    return string;
}

// Native when the text allows, else UTF-16.
inline XoStringHolder MakeChars(std::u16string_view text) {
    XoStringHolder string;
    EXPECT_TRUE(XoStringCreateWithChars(text.data(), uint32_t(text.size()), string.out()));
    return string;
}

inline XoStringHolder MakeMutable(std::string_view text) {
    XoStringHolder string;
    EXPECT_TRUE(XoStringCreateMutable(0, string.out()));
    EXPECT_TRUE(XoStringAppendNativeChars(string.get(), text.data(), uint32_t(text.size())));
    return string;
}

// A mutable string with its own UTF-16 buffer, whatever the text.
inline XoStringHolder MutableUnicode(std::u16string_view text) {
    XoStringHolder string;
    EXPECT_TRUE(XoStringCreateMutable(0, string.out()));
    EXPECT_TRUE(XoStringAppendChars(string.get(), u"\u4E2D", 1));
    EXPECT_TRUE(XoStringRemove(string.get(), XoRangeMake(0, 1)));
    EXPECT_TRUE(XoStringAppendChars(string.get(), text.data(), uint32_t(text.size())));
    return string;
}

// The text as UTF-16 units, whatever the storage.
inline std::u16string UnitsOf(XoStringRef string) {
    std::u16string units(XoStringGetLength(string), u'\0');
    XoStringGetChars(string, XoRangeMake(0, kXoRangeToEnd), units.data());
    return units;
}

// The text as native characters ("?" for units without a native form).
inline std::string NativeOf(XoStringRef string) {
    std::string chars(XoStringGetLength(string), '\0');
    XoStringGetNativeChars(string, XoRangeMake(0, kXoRangeToEnd), chars.data());
    return chars;
}

// Catches the pending error and tells whether it is the out-of-memory error.
inline bool CatchOutOfMemory() {
    XoErrorRef error;
    if (!XoErrorCatch(error)) return false;
    bool out_of_memory = XoErrorGetType(error) == kXoOutOfMemoryErrorTypeInfo;
    XoValueRelease(error);
    return out_of_memory;
}

#ifdef TARVISH_FAULT_INJECTION

// Runs each case on a fresh native string with the nth allocation failing, for n = 0, 1, ...
// until the case succeeds: every failed run must leave the out-of-memory error pending, and
// the successful run no error. Each case has a `name` and a `run` taking the string.
template <typename Case, size_t N> void ExpectAllocationFailuresReported(const Case (&cases)[N]) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 50);
            XoStringHolder fresh = MakeNative("\xE9t\xE9 text");
            XoMemoryFailAfter(n);
            bool succeeded = c.run(fresh.get());
            XoMemoryFailAfter(-1);
            if (succeeded) {
                EXPECT_FALSE(XoErrorIsPending());
                break;
            }
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
        }
    }
}

#endif
