// The type, type conversion, foreign and Java modules.
#include "modules/standard/tests/standard_test_support.h"

#include "foundation/io/java_bridge.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"

#include <cstring>

XoTypeInfoRef XoUTF8StringTypeInfo();
XoTypeInfoRef XoWStringTypeInfo();
XoTypeInfoRef XoNativeCStringTypeInfo();

// The handlers that ask whether a value is defined or of some type accept null and answer it.
// XoTypeEvalIsEmpty does not: its Target parameter is any without being optional, so null is
// refused as the argument is passed, and the error names both the parameter and the handler.
TEST(StandardTypes, Type) {
    // Empty means a list, array, string, data or name with nothing in it. The values 0 and false
    // have no contents to be missing and count as not empty. A name is not a string although both
    // hold text, and {} is an array but not a list. In the comparisons with nothing only null is
    // equal: neither 1 nor "" is.
    XoStandardRunCases(
        "com.tarvish.type",
        {
            {"XoTypeEvalIsEmpty", {"[]", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsEmpty", {"{}", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsEmpty", {"\"\"", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsEmpty", {"data:", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsEmpty", {"name:\"\"", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsEmpty", {"0", "_"}, "[<null>, false]"},
            {"XoTypeEvalIsEmpty", {"false", "_"}, "[<null>, false]"},
            {"XoTypeEvalIsEmpty",
             {"null", "_"},
             "error: Value is not of correct type for passing as argument - expected type <type: "
             "tarvish.lang.any> for passing to parameter Target of com.tarvish.type.XoTypeEvalIsEmpty"},
            {"XoTypeEvalIsNotEmpty", {"[1]", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsDefined", {"null", "_"}, "[<null>, false]"},
            {"XoTypeEvalIsDefined", {"0", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsNotDefined", {"null", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsABoolean", {"null", "_"}, "[<null>, false]"},
            {"XoTypeEvalIsABoolean", {"true", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsANumber", {"null", "_"}, "[<null>, false]"},
            {"XoTypeEvalIsANumber", {"1.5", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsAString", {"\"x\"", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsAString", {"name:\"x\"", "_"}, "[<null>, false]"},
            {"XoTypeEvalIsAData", {"data:00", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsAnArray", {"{}", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsAList", {"[]", "_"}, "[<null>, true]"},
            {"XoTypeEvalIsAList", {"{}", "_"}, "[<null>, false]"},
            {"XoNothingEvalIsEqualToNothing", {"null", "null", "_"}, "[<null>, true]"},
            {"XoNothingEvalIsEqualToNothing", {"1", "null", "_"}, "[<null>, false]"},
            {"XoNothingEvalIsNothingEqualTo", {"null", "\"\"", "_"}, "[<null>, false]"},
            {"XoNothingEvalIsNotEqualToNothing", {"1", "null", "_"}, "[<null>, true]"},
            {"XoNothingEvalIsNothingNotEqualTo", {"null", "null", "_"}, "[<null>, false]"},
            {"XoNothingEvalIsNothingEqualToNothing", {"null", "null", "_"}, "[<null>, true]"},
            {"XoNothingEvalIsNothingNotEqualToNothing", {"null", "null", "_"}, "[<null>, false]"},
        });
}

// These handlers return their result directly, so it is the only element of the outcome list. For
// a split that gives a list inside a list, and [[]] means one returned value that is an empty
// list.
TEST(StandardTypes, TypeConvert) {
    // Splitting keeps empty pieces, so "a,b,,c" gives four elements, and combining those four with
    // the same delimiter gives the text back. Splitting "" gives no elements rather than one empty
    // one, and combining an empty list gives "". A delimiter can be longer than one char. Elements
    // are not converted to text: the number 1 in the list is an error.
    XoStandardRunCases(
        "com.tarvish.typeconvert",
        {
            {"XoTypeConvertExecSplitStringByDelimiter",
             {"\"a,b,,c\"", "\",\""},
             "[[\"a\", \"b\", \"\", \"c\"]]"},
            {"XoTypeConvertExecSplitStringByDelimiter", {"\"\"", "\",\""}, "[[]]"},
            {"XoTypeConvertExecSplitStringByDelimiter", {"\"a::b\"", "\"::\""}, "[[\"a\", \"b\"]]"},
            {"XoTypeConvertExecCombineListWithDelimiter",
             {"[\"a\", \"b\", \"\", \"c\"]", "\",\""},
             "[\"a,b,,c\"]"},
            {"XoTypeConvertExecCombineListWithDelimiter", {"[]", "\",\""}, "[\"\"]"},
            {"XoTypeConvertExecCombineListWithDelimiter",
             {"[\"a\", 1]", "\",\""},
             "error: cannot combine list with non-string elements"},
        });
}

// Without a Java runtime every conversion fails with its own error; wrapping keeps the pointer.
TEST(StandardTypes, Java) {
    // XoJavaStringToJString gives its result through an out parameter, while StringToJString
    // returns it and so takes one argument. Both have to end in the same error.
    XoStandardRunCases(
        "com.tarvish.java",
        {
            {"XoJavaStringToJString", {"\"abc\"", "_"}, "error: Could not convert String to Java string"},
            {"XoJavaDataToJByteArray", {"data:01", "_"}, "error: Could not convert Data to Java byte array"},
            {"StringToJString", {"\"abc\""}, "error: Could not convert String to Java string"},
        });
    // These handlers pass pointers and Java objects to each other, which literals cannot express,
    // so the module is spelled out. Types, definitions and constants refer to one another by
    // index, so an inserted line means renumbering its users. In each handler r0 is a pointer
    // reset to null, r1 the object wrapped from it, r2 the output of the second call and r3 takes
    // the unused results. Wrapping has to come first because the second call reads r1.
    XoTestInstance instance(std::string(
        "module test.java\ndependency __builtin__ 0\ndependency com.tarvish.java 0\n"
        "import 0 type any\nimport 1 handler XoJavaWrapJObject\nimport 1 handler XoJavaUnwrapJObject\n"
        "import 1 handler XoJavaStringFromJString\nimport 1 handler XoJavaGetClassName\n"
        "import 1 handler XoJavaDataFromJByteArray\nimport 1 type JObject\nimport 0 type Pointer\n"
        "type 0 defined 0\ntype 1 optional 0\ntype 2 defined 6\ntype 3 defined 7\ntype 4 optional 3\n"
        "type 5 handler () returns 1\n"
        "export RoundTrip 8\nexport StringOf 9\nexport ClassOf 10\nexport DataOf 11\n"
        "definition 0 any external 0\ndefinition 1 Wrap external 1\ndefinition 2 Unwrap external 2\n"
        "definition 3 StringFrom external 3\ndefinition 4 ClassName external 4\ndefinition 5 DataFrom "
        "external 5\n"
        "definition 6 JObject external 6\ndefinition 7 Pointer external 7\n"
        "definition 8 RoundTrip handler 5 locals (4 tPointer, 2 tObject, 4 tBack, 1 tNothing)\n"
        "  reset r0\n  invoke 1 r3 r0 r1\n  invoke 2 r3 r1 r2\n  return r1\nend handler\n"
        "definition 9 StringOf handler 5 locals (4 tPointer, 2 tObject, 1 tString, 1 tNothing)\n"
        "  reset r0\n  invoke 1 r3 r0 r1\n  invoke 3 r3 r1 r2\n  return r2\nend handler\n"
        "definition 10 ClassOf handler 5 locals (4 tPointer, 2 tObject, 1 tString, 1 tNothing)\n"
        "  reset r0\n  invoke 1 r3 r0 r1\n  invoke 4 r3 r1 r2\n  return r2\nend handler\n"
        "definition 11 DataOf handler 5 locals (4 tPointer, 2 tObject, 1 tString, 1 tNothing)\n"
        "  reset r0\n  invoke 1 r3 r0 r1\n  invoke 5 r3 r1 r2\n  return r2\nend handler\n"));
    ASSERT_TRUE(instance);
    // RoundTrip returns the wrapped object from r1 and not the pointer that was unwrapped into r2,
    // so the checks below look at the object itself.
    XoValueRef object = instance.call("RoundTrip");
    ASSERT_NE(object, nullptr) << XoTestTakeErrorMessage();
    EXPECT_EQ(XoValueGetTypeInfo(object), XoJavaGetObjectTypeInfo());
    // The pointer that went in was null and has to come out unchanged. A null pointer inside still
    // makes a proper object, so object itself is not null.
    EXPECT_EQ(XoJavaObjectGetObject(static_cast<XoCustomValueRef>(object)), nullptr);
    XoValueRelease(object);
    // The three remaining handlers wrap the same null pointer successfully and then fail in their
    // second call, each with its own message.
    EXPECT_EQ(XoTestOutcome(instance, "StringOf"), "error: Could not convert Java string to String");
    EXPECT_EQ(XoTestOutcome(instance, "ClassOf"), "error: Could not get Java object class name");
    EXPECT_EQ(XoTestOutcome(instance, "DataOf"), "error: Could not convert Java byte array to Data");
}

// The three NUL-terminated string types: exported through a foreign call, and their datum
// operations.
TEST(StandardTypes, ZStrings) {
    // The module binds strlen from the C library as a foreign handler that takes ZStringUTF8, so
    // calling it makes the VM export a string to a C buffer. The two handlers differ only in the
    // constant they load: value 0 is plain text, and value 1 has a NUL between a and b.
    XoTestInstance instance(std::string(
        "module test.zstring\ndependency __builtin__ 0\ndependency com.tarvish.foreign 0\n"
        "value 0 \"abc\"\nvalue 1 \"a\\x00b\"\n"
        "import 0 type any\nimport 1 type ZStringUTF8\nimport 1 type UIntSize\n"
        "type 0 defined 0\ntype 1 defined 1\ntype 2 defined 2\ntype 3 optional 0\n"
        "type 4 foreign-handler (in 1 pText) returns 2\ntype 5 handler () returns 3\n"
        "export Plain 4\nexport WithNul 5\n"
        "definition 0 any external 0\ndefinition 1 ZStringUTF8 external 1\ndefinition 2 UIntSize external 2\n"
        "definition 3 Length foreign-handler 4 \"libc.so.6>strlen\"\n"
        "definition 4 Plain handler 5 locals (3 tText, 3 tLength)\n"
        "  assign-constant r0 0\n  invoke 3 r1 r0\n  return r1\nend handler\n"
        "definition 5 WithNul handler 5 locals (3 tText, 3 tLength)\n"
        "  assign-constant r0 1\n  invoke 3 r1 r0\n  return r1\nend handler\n"));
    ASSERT_TRUE(instance);
    XoValueRef length = instance.call("Plain");
    ASSERT_NE(length, nullptr) << XoTestTakeErrorMessage();
    // strlen counted three bytes, so the buffer held "abc" with its terminator. The number comes
    // back as an ordinary script value that the test releases.
    EXPECT_EQ(XoStandardDescribe(length), "3");
    XoValueRelease(length);
    // A NUL inside the text would end the C string early, and strlen would see a length of 1. The
    // export refuses such text instead of cutting it short.
    EXPECT_EQ(XoTestOutcome(instance, "WithNul"),
              "error: cannot export char U+0000 in nul-terminated string buffer");

    // From here the descriptors are called directly, without the VM. The same steps must hold for
    // all three encodings, so nothing in the loop looks at the bytes of the buffer.
    for (XoTypeInfoRef type : {XoNativeCStringTypeInfo(), XoWStringTypeInfo(), XoUTF8StringTypeInfo()}) {
        ASSERT_NE(type, nullptr);
        const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(type);
        // The bridge type is what script code sees, and each of the three converts to and from an
        // ordinary string.
        EXPECT_EQ(descriptor->bridge, kXoStringTypeInfo);
        void* datum = nullptr;
        void* copy = nullptr;
        // empty stays null throughout and stands for a string that is not there, as opposed to a
        // buffer that holds "".
        void* empty = nullptr;
        // The value is a shared constant, and false tells the export not to release it.
        ASSERT_TRUE(descriptor->export_value(descriptor, XoSTR("abc"), false, &datum));
        ASSERT_TRUE(descriptor->copy(descriptor, &datum, &copy));
        // The copy must be a buffer of its own, since the two pointers are disposed of separately.
        EXPECT_NE(datum, copy);
        bool equal = false;
        ASSERT_TRUE(descriptor->equal(descriptor, &datum, &copy, equal));
        EXPECT_TRUE(equal);
        // equal still holds true from the comparison above, so the check also fails if the
        // operation leaves its output unwritten.
        ASSERT_TRUE(descriptor->equal(descriptor, &datum, &empty, equal));
        EXPECT_FALSE(equal);
        // Started at 1 so that the expected 0 for a null string must have been written by the
        // call.
        uint32_t hash = 1;
        ASSERT_TRUE(descriptor->hash(descriptor, &empty, hash));
        EXPECT_EQ(hash, 0u);
        EXPECT_FALSE(descriptor->defined(&empty));
        XoValueRef back = nullptr;
        // The copy is passed with true and is not finalized afterwards, because the import takes
        // it over. datum, which was not passed on, is finalized by hand at the end of the loop
        // body.
        ASSERT_TRUE(descriptor->import_value(descriptor, &copy, true, back));
        EXPECT_EQ(XoStandardDescribe(back), "\"abc\"");
        XoValueRelease(back);
        descriptor->finalize(&datum);
    }
    // UTF-8 keeps the bytes of non-ASCII text.
    const XoForeignTypeDescriptor* utf8 = XoForeignTypeInfoGetDescriptor(XoUTF8StringTypeInfo());
    // The single native byte E9 stands for é, code point U+00E9. In UTF-8 its upper bits go into
    // C3 and its lower six, 29 in hex, into A9, so one input byte becomes two.
    XoStringRef text = nullptr;
    ASSERT_TRUE(XoStringCreateWithCString("\xE9", text));
    void* datum = nullptr;
    ASSERT_TRUE(utf8->export_value(utf8, text, false, &datum));
    // The comparison runs up to the terminator, so it checks the end of the buffer as well as the
    // two bytes.
    EXPECT_STREQ(static_cast<const char*>(datum), "\xC3\xA9");
    utf8->finalize(&datum);
    XoValueRelease(text);
}

// The foreign module's names: each bound to its foundation type info or an alias of another.
TEST(StandardTypes, ForeignNames) {
    XoScriptModule* module = nullptr;
    ASSERT_TRUE(XoScriptLookupModule(XoNAME("com.tarvish.foreign"), module));
    // The expected types are held as functions and called inside the loop. Several names share one
    // function, such as Float64 with CDouble and TvSInt with TvIndex: these are different names
    // for the same type.
    const struct {
        const char* name;
        XoTypeInfoRef (*expected)();
    } names[] = {
        {"Bool", XoForeignBoolTypeInfo},
        {"UInt8", XoForeignUInt8TypeInfo},
        {"SInt64", XoForeignSInt64TypeInfo},
        {"Float32", XoForeignFloatTypeInfo},
        {"Float64", XoForeignDoubleTypeInfo},
        {"Pointer", XoForeignPointerTypeInfo},
        {"NaturalFloat", XoForeignNaturalFloatTypeInfo},
        {"CBool", XoForeignCBoolTypeInfo},
        {"CSLongLong", XoForeignCSLongLongTypeInfo},
        {"TvSInt", XoForeignSIntTypeInfo},
        {"TvUInt", XoForeignUIntTypeInfo},
        {"ZStringNative", XoNativeCStringTypeInfo},
        {"ZStringUTF16", XoWStringTypeInfo},
        {"ZStringUTF8", XoUTF8StringTypeInfo},
        {"Int32", XoForeignSInt32TypeInfo},
        {"CInt", XoForeignCSIntTypeInfo},
        {"CDouble", XoForeignDoubleTypeInfo},
        {"TvIndex", XoForeignSIntTypeInfo},
        {"TvUIndex", XoForeignUIntTypeInfo},
        {"IntPtr", XoForeignSIntPtrTypeInfo},
    };
    for (const auto& entry : names) {
        XoScriptDefinition* definition = nullptr;
        // The name is streamed into each check because the loop runs one body for all entries, and
        // a failure would otherwise not tell which one it was.
        ASSERT_TRUE(XoScriptLookupExportedDefinition(module, XoNAME(entry.name), 0, definition))
            << entry.name;
        // The definition does not hold its type directly but an index into the type table of the
        // module it was found in.
        uint32_t type = reinterpret_cast<const XoScriptForeignHandlerDefinition*>(definition)->type;
        XoResolvedTypeInfo resolved;
        // Both sides are resolved before they are compared. An alias has a type info of its own,
        // so comparing the unresolved pointers could fail for two names of the same type.
        ASSERT_TRUE(XoTypeInfoResolve(module->types[type]->typeinfo, resolved)) << entry.name;
        XoResolvedTypeInfo expected;
        ASSERT_TRUE(XoTypeInfoResolve(entry.expected(), expected)) << entry.name;
        EXPECT_EQ(resolved.type, expected.type) << entry.name;
    }
}
