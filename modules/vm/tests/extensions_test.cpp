// Extensions: the conversions of script values to module types and back, and the resource
// paths of loaded extensions.
#include "modules/vm/extensions.h"
#include "modules/vm/tests/module_vm_support.h"

#include "exec/library_engine.h"
#include "foundation/io/foreign_value.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "script/interpreter/exec_context.h"

#include <gtest/gtest.h>

namespace {

// Takes over the caller's reference to `value`, which is what lets the case table create its
// values inline. `converted` starts as null because it is released on the failure path too.
std::string FromScript(XoValueRef value, XoTypeInfoRef type) {
    XoExecContext context;
    XoValueRef converted = nullptr;
    std::string outcome = XoExtensionConvertFromScriptType(context, value, type, converted)
                              ? XoTestDescribe(converted)
                              : "error: " + XoTestTakeErrorMessage();
    XoValueRelease(converted);
    XoValueRelease(value);
    return outcome;
}

TEST(Extensions, ConvertFromScriptValues) {
    XoTypeInfoRef optional_number = nullptr;
    ASSERT_TRUE(XoOptionalTypeInfoCreate(kXoNumberTypeInfo, optional_number));
    XoArrayRef keyed = nullptr;
    XoValueRef elements[] = {XoTestString("a"), XoTestString("b")};
    XoNameRef keys[] = {XoNAME("1"), XoNAME("2")};
    // The keys "1" and "2" run in sequence from 1, which is what lets the proper list case below
    // turn this array into a list.
    ASSERT_TRUE(XoArrayCreate(true, keys, elements, 2, keyed));
    struct Case {
        XoValueRef value;
        XoTypeInfoRef type;
        std::string outcome;
    };
    // A conversion can succeed with an empty result: an empty string becomes null for an optional
    // number, and a string that is not empty becomes the empty array. XoTestValue supplies a
    // reference for FromScript to release, so `keyed` is still held by the test afterwards.
    const Case cases[] = {
        {XoTestString("12.5"), kXoNumberTypeInfo, "12.500000"},
        {XoTestString(""), optional_number, XoTestDescribe(kXoNull)},
        {XoTestString("twelve"), kXoNumberTypeInfo, "error: cannot convert value"},
        {XoTestString("TRUE"), kXoBooleanTypeInfo, XoTestDescribe(kXoTrue)},
        {XoTestString("maybe"), kXoBooleanTypeInfo, "error: cannot convert value"},
        {XoTestNumber(7), kXoStringTypeInfo, "\"7\""},
        {XoTestValue(kXoTrue), kXoStringTypeInfo, "\"true\""},
        {XoTestString("not empty"), kXoArrayTypeInfo, XoTestDescribe(kXoEmptyArray)},
        {XoTestValue(keyed), kXoProperListTypeInfo, "[\"a\", \"b\"]"},
        {XoTestValue(XoNAME("Word")), kXoAnyTypeInfo, "\"Word\""},
        {XoTestNumber(3), kXoDoubleTypeInfo, "<foreign double 3>"},
        {XoTestString("x"), kXoPointerTypeInfo, "error: cannot convert value"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.outcome);
        EXPECT_EQ(FromScript(test.value, test.type), test.outcome);
    }
    // The test still holds its own references to the elements after building the array, so they
    // are released separately from it.
    for (XoValueRef element : elements)
        XoValueRelease(element);
    XoValueRelease(keyed);
    XoValueRelease(optional_number);
}

TEST(Extensions, ConvertToScriptValues) {
    XoExecContext context;
    // A proper list becomes an array keyed 1 to n; a foreign value its bridge value.
    double real = 2.5;
    XoForeignValueRef foreign = nullptr;
    ASSERT_TRUE(XoForeignValueCreate(kXoDoubleTypeInfo, &real, foreign));
    XoValueRef items[] = {XoTestString("a"), foreign};
    XoProperListRef list = nullptr;
    ASSERT_TRUE(XoProperListCreate(items, 2, list));
    // The conversion works in place: `value` goes in as the list and comes out as the array. Only
    // `value` is released afterwards, since the list's reference went with the conversion.
    XoValueRef value = list;
    ASSERT_TRUE(XoExtensionConvertToScriptType(context, value));
    // Checked with ASSERT because the cast below is valid only for an array.
    ASSERT_EQ(XoValueGetTypeCode(value), kXoValueTypeCodeArray);
    XoValueRef element = nullptr;
    ASSERT_TRUE(XoArrayFetchValue(static_cast<XoArrayRef>(value), false, XoNAME("2"), element));
    // A plain number shows that the foreign double was unwrapped; left as it was, it would read
    // `<foreign double 2.5>`. The element is not released here, so it is described before the
    // array goes.
    EXPECT_EQ(XoTestDescribe(element), "2.500000");
    XoValueRelease(value);
    for (XoValueRef item : items)
        XoValueRelease(item);
    // A type info has no script form.
    XoValueRef type = XoTestValue(kXoNumberTypeInfo);
    EXPECT_FALSE(XoExtensionConvertToScriptType(context, type));
    EXPECT_EQ(XoTestTakeErrorMessage(), "unrepresentable value");
    // After a failed conversion the caller still owns the value it passed in.
    XoValueRelease(type);
}

TEST(Extensions, ResourceFilesOfTheRunningModule) {
    // Outside module code there is no current module, so nothing resolves.
    XoStringRef path = nullptr;
    EXPECT_FALSE(XoExtensionResolveResourceFile(XoSTR("images/icon.png"), path));
    // Linked directly instead of being loaded as an extension, this module has no resource path to
    // give.
    XoScriptModule* module = XoTestLink("module test.plain\n");
    ASSERT_NE(module, nullptr);
    EXPECT_FALSE(XoExtensionGetResourcePath(module, path));
    XoScriptReleaseModule(module);
}

// The engine calls below report through the result: an empty string for success, otherwise the
// message.
std::string ResultText() {
    return XoTestDescribe(XoResultFetchValue());
}

// A widget module whose instance a widget still holds is in use; once released it unloads.
TEST(Extensions, WidgetInUse) {
    std::vector<uint8_t> bytes = XoTestAssemble("module test.gadget\nkind widget\n");
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data));
    XoExecContext context;
    // Cleared first so that text left in the result earlier cannot be taken for the outcome of the
    // load.
    XoResultClear();
    XoEngineExecLoadExtensionFromData(context, data, nullptr);
    XoValueRelease(data);
    EXPECT_EQ(ResultText(), XoTestDescribe(kXoEmptyString));
    XoScriptModule* module = nullptr;
    ASSERT_TRUE(XoScriptLookupModule(XoNAME("test.gadget"), module));
    XoScriptInstance* instance = nullptr;
    // The live instance is what makes the first unload fail; the module itself stays loaded.
    ASSERT_TRUE(XoScriptCreateModuleInstance(module, instance));
    // The capitals are deliberate: unloading finds `test.gadget` whatever the case of the name it
    // is given.
    XoValueRef name = XoTestString("Test.Gadget");
    XoEngineExecUnloadExtension(context, static_cast<XoStringRef>(name));
    EXPECT_EQ(ResultText(), "\"module in use\"");
    XoScriptReleaseInstance(instance);
    // The result still holds "module in use" from the refused attempt, so it is cleared before the
    // retry.
    XoResultClear();
    XoEngineExecUnloadExtension(context, static_cast<XoStringRef>(name));
    EXPECT_EQ(ResultText(), XoTestDescribe(kXoEmptyString));
    // The empty result alone would not prove the unload; the name must also have stopped
    // resolving.
    EXPECT_FALSE(XoScriptLookupModule(XoNAME("test.gadget"), module));
    XoValueRelease(name);
}

} // namespace
