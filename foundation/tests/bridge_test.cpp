// The Java and Objective-C bridges on a host without either runtime: the binding signature
// check, the defined failures of the runtime operations, and the object and id types.
#include "foundation/io/foreign_value.h"
#include "foundation/io/java_bridge.h"
#include "foundation/io/objc_bridge.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/typeinfo.h"

#include "foundation/tests/io_test_support.h"

namespace {

using Type = XoAutoRef<XoTypeInfo>;

// Builds a handler type whose parameters are all passed in. A variadic handler gets one more field
// at the end, of the any type.
Type ForeignHandler(std::vector<XoTypeInfoRef> parameters, XoTypeInfoRef return_type, bool variadic = false) {
    std::vector<XoHandlerTypeFieldInfo> fields;
    for (XoTypeInfoRef type : parameters)
        fields.push_back({type, kXoHandlerTypeFieldModeIn});
    if (variadic) fields.push_back({kXoAnyTypeInfo, kXoHandlerTypeFieldModeVariadic});
    Type type;
    // An expectation, because the fatal assertions of the test library cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(
        XoForeignHandlerTypeInfoCreate(fields.data(), int32_t(fields.size()), return_type, type.out()));
    return type;
}

TEST(JavaBridge, BindingSignaturesAreCheckedExactly) {
    // The rows hold the addresses of the type variables, and the loop reads the types through them
    // when a row is run.
    struct Case {
        const char* what;
        std::vector<XoTypeInfoRef*> parameters;
        XoTypeInfoRef* return_type;
        const char* parameter_signature;
        const char* return_signature;
        XoJavaCallType call_type;
        bool matches;
    };
    // Parameters are matched in order against the types in the signature.
    // "([[ILjava/lang/String;Z)" holds three: an array, a class and a boolean; with only an object
    // and a boolean to match, the boolean meets the class and the check fails. Instance calls and
    // instance setters pass over their first parameter, the object itself, so "(I)" fits an object
    // followed by an int. Signature types left over after the last parameter do not fail the
    // check.
    const Case cases[] = {
        {"static (ID)J",
         {&kXoSInt32TypeInfo, &kXoDoubleTypeInfo},
         &kXoSInt64TypeInfo,
         "(ID)",
         "J",
         kXoJavaCallTypeStatic,
         true},
        {"second parameter without a signature type",
         {&kXoSInt32TypeInfo, &kXoDoubleTypeInfo},
         &kXoSInt64TypeInfo,
         "(I)",
         "J",
         kXoJavaCallTypeStatic,
         false},
        {"the instance is skipped",
         {&kXoJavaObjectTypeInfo, &kXoSInt32TypeInfo},
         &kXoNullTypeInfo,
         "(I)",
         "V",
         kXoJavaCallTypeInstance,
         true},
        {"a type without a code",
         {&kXoUInt8TypeInfo},
         &kXoNullTypeInfo,
         "(B)",
         "V",
         kXoJavaCallTypeStatic,
         false},
        {"an array takes an object",
         {&kXoJavaObjectTypeInfo, &kXoBoolTypeInfo},
         &kXoJavaObjectTypeInfo,
         "([[ILjava/lang/String;Z)",
         "[B",
         kXoJavaCallTypeStatic,
         false},
        {"arrays and classes",
         {&kXoJavaObjectTypeInfo, &kXoJavaObjectTypeInfo, &kXoBoolTypeInfo},
         &kXoJavaObjectTypeInfo,
         "([[ILjava/lang/String;Z)",
         "[B",
         kXoJavaCallTypeStatic,
         true},
        {"letters outside the table",
         {&kXoSInt32TypeInfo},
         &kXoNullTypeInfo,
         "(Q)",
         "V",
         kXoJavaCallTypeStatic,
         false},
        {"an unterminated class",
         {&kXoJavaObjectTypeInfo},
         &kXoNullTypeInfo,
         "(Ljava/lang/String)",
         "V",
         kXoJavaCallTypeStatic,
         false},
        {"surplus signature types",
         {&kXoSInt16TypeInfo},
         &kXoFloatTypeInfo,
         "(SSS)",
         "F",
         kXoJavaCallTypeStatic,
         true},
        {"a constructor returns an object",
         {},
         &kXoJavaObjectTypeInfo,
         "()",
         "V",
         kXoJavaCallTypeConstructor,
         true},
        {"a constructor returning an int",
         {},
         &kXoSInt32TypeInfo,
         "()",
         "I",
         kXoJavaCallTypeConstructor,
         false},
        {"a setter returns nothing",
         {&kXoJavaObjectTypeInfo, &kXoSInt8TypeInfo},
         &kXoNullTypeInfo,
         "(B)",
         "B",
         kXoJavaCallTypeSetter,
         true},
        {"a static setter returning a value",
         {&kXoSInt8TypeInfo},
         &kXoSInt8TypeInfo,
         "(B)",
         "B",
         kXoJavaCallTypeStaticSetter,
         false},
        {"an interface proxy is not checked",
         {&kXoUInt8TypeInfo},
         &kXoUInt8TypeInfo,
         "(Q)",
         "Q",
         kXoJavaCallTypeInterface,
         true},
        {"return codes differ", {}, &kXoDoubleTypeInfo, "()", "F", kXoJavaCallTypeStatic, false},
    };
    for (const Case& c : cases) {
        std::vector<XoTypeInfoRef> parameters;
        for (XoTypeInfoRef* type : c.parameters)
            parameters.push_back(*type);
        Type type = ForeignHandler(parameters, *c.return_type);
        // The string holders are temporaries that last until the call has returned, so their
        // references need no owner of their own.
        bool matches = XoJavaCheckSignature(type.get(), MakeString(c.parameter_signature).get(),
                                            MakeString(c.return_signature).get(), c.call_type);
        EXPECT_EQ(matches, c.matches) << c.what;
        XoAutoRef<XoError> error = CatchError();
        // The result and the error are checked apart: a mismatch must return false and raise an
        // error, and a match must leave none behind.
        EXPECT_EQ(bool(error), !c.matches) << c.what;
        if (error) {
            EXPECT_EQ(XoErrorGetType(error.get()), kXoJavaBindingStringSignatureErrorTypeInfo) << c.what;
        }
    }
    // An interface proxy has its types accepted unchecked, as the table shows, yet a variadic
    // handler is refused even there. That refusal must therefore come before the call type can
    // skip the check.
    Type variadic = ForeignHandler({kXoSInt32TypeInfo}, kXoNullTypeInfo, true);
    EXPECT_FALSE(XoJavaCheckSignature(variadic.get(), MakeString("(I)").get(), MakeString("V").get(),
                                      kXoJavaCallTypeInterface));
    EXPECT_EQ(CatchMessage(),
              "Java binding string does not match foreign handler signature or signature not supported");
}

// Runs before and after the virtual machine counts as started: the flag is process-wide, so
// both halves live in one test, which stops the machine again at its end.
TEST(JavaBridge, RuntimeOperationsFailInTheirDefinedWays) {
    XoAutoRef<XoCustomValue> object;
    // Only the address matters: it stands for a Java object that nothing here reads as one.
    int dummy = 0;
    ASSERT_TRUE(XoJavaObjectCreate(&dummy, object.out()));
    EXPECT_EQ(XoJavaObjectGetObject(object.get()), &dummy);
    EXPECT_EQ(XoValueGetTypeInfo(object.get()), XoJavaGetObjectTypeInfo());

    XoAutoRef<XoString> name;
    // Each operation is wrapped to answer true for success, so a method id is compared with null.
    // The same four can then run in both states of the machine.
    const std::function<bool()> operations[] = {
        [&] {
            return XoJavaCallJNIMethod(kXoEmptyString, nullptr, kXoJavaCallTypeStatic, nullptr, nullptr, 0);
        },
        [&] {
            return XoJavaGetMethodId(kXoEmptyString, kXoEmptyString, kXoEmptyString, kXoEmptyString,
                                     kXoJavaCallTypeStatic) != nullptr;
        },
        [&] { return XoJavaGetJObjectClassName(&dummy, name.out()); },
        [&] { return XoJavaConvertJStringToStringRef(&dummy, name.out()); },
    };
    XoAutoRef<XoString> description;
    // Describing an object needs the machine to be started. The same call on the same object
    // succeeds after the loop, so its place before the loop matters.
    EXPECT_FALSE(XoValueCopyDescription(object.get(), description.out()));
    // The order of the two rounds matters: the machine is started in the second and nothing in the
    // loop stops it, so the round without it has to come first.
    for (bool initialized : {false, true}) {
        if (initialized) {
            ASSERT_TRUE(XoJavaVMInitialize());
        }
        for (const auto& operation : operations) {
            EXPECT_FALSE(operation());
            XoAutoRef<XoError> error = CatchError();
            if (initialized) {
                // Once the machine counts as started, the operations still fail, but quietly: the
                // caller sees only the false result. Before that, each raises the error that says
                // there is no Java runtime.
                EXPECT_FALSE(error);
            } else {
                ASSERT_TRUE(error);
                EXPECT_EQ(XoErrorGetType(error.get()), kXoJavaJRENotSupportedErrorTypeInfo);
            }
        }
    }
    ASSERT_TRUE(XoValueCopyDescription(object.get(), description.out()));
    EXPECT_EQ(TextOf(description.get()), "<java: not supported>");
    XoJavaVMFinalize();
}

TEST(ObjcBridge, ObjectsHoldTheNullIdAndAreEqual) {
    int dummy = 0;
    XoAutoRef<XoCustomValue> a, b;
    ASSERT_TRUE(XoObjcObjectCreateWithId(&dummy, a.out()));
    ASSERT_TRUE(XoObjcObjectCreateWithRetainedId(&dummy, b.out()));
    // The object was made with a real address, yet it gives back null: on this host no id is kept,
    // whichever of the two ways created it.
    EXPECT_EQ(XoObjcObjectGetId(a.get()), nullptr);
    EXPECT_EQ(XoObjcObjectGetRetainedId(a.get()), nullptr);
    EXPECT_TRUE(XoValueIsEqualTo(a.get(), b.get()));
    // Objects that compare equal must hash alike, and both hold null, so the hash is that of the
    // null pointer.
    EXPECT_EQ(XoValueHash(a.get()), XoHashPointer(nullptr));
    XoAutoRef<XoCustomValue> delegate;
    EXPECT_FALSE(XoObjcCreateDelegate(kXoEmptyString, kXoEmptyArray, delegate.out()));
    // Creating a delegate fails without an error, so a caller has to look at the result.
    EXPECT_FALSE(XoErrorIsPending());
    // The action proxy, in contrast, is created even without a target, and only its selector is
    // null.
    XoAutoRef<XoCustomValue> proxy(XoObjcObjectCreateActionProxy(nullptr, kXoNull));
    ASSERT_TRUE(proxy);
    EXPECT_EQ(XoObjcObjectGetActionProxySelector(), nullptr);
}

TEST(ObjcBridge, IdTypesImportNullObjectsAndExportTheirIds) {
    struct Case {
        XoTypeInfoRef* type;
        const char* name;
        const char* description;
    };
    // The three types differ in name and description. The checks in the loop hold for all of them
    // alike: each is a pointer in size, bridges to the same object type, and imports and exports
    // in the same way.
    const Case cases[] = {
        {&kXoObjcIdTypeInfo, "com.tarvish.objc.Id", "<objc id (nil)>"},
        {&kXoObjcRetainedIdTypeInfo, "com.tarvish.objc.RetainedId", "<objc retained id (nil)>"},
        {&kXoObjcAutoreleasedIdTypeInfo, "com.tarvish.objc.AutoreleasedId", "<objc autoreleased id (nil)>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TextOf(XoNameGetString(XoNamedTypeInfoGetName(*c.type))), c.name);
        const XoForeignTypeDescriptor& descriptor = *XoForeignTypeInfoGetDescriptor(*c.type);
        EXPECT_EQ(descriptor.size, sizeof(void*));
        EXPECT_EQ(descriptor.bridge, XoObjcObjectTypeInfo());
        int dummy = 0;
        // Import reads the id through a pointer to this variable. It starts as a non-null address
        // so that the nulls found later can only come from the bridge.
        void* id = &dummy;
        XoAutoRef<XoValueHeader> object;
        ASSERT_TRUE(descriptor.import_value(&descriptor, &id, false, object.out()));
        EXPECT_EQ(XoObjcObjectGetId(static_cast<XoCustomValueRef>(object.get())), nullptr);
        // Export writes into the same variable, which still holds the address of dummy; finding
        // null afterwards shows that the export really stored something.
        ASSERT_TRUE(descriptor.export_value(&descriptor, object.get(), false, &id));
        EXPECT_EQ(id, nullptr);
        XoAutoRef<XoForeignValue> value;
        // The value is made from the id just exported, now null, which is why the descriptions end
        // in "(nil)".
        ASSERT_TRUE(XoForeignValueCreate(*c.type, &id, value.out()));
        XoAutoRef<XoString> description;
        ASSERT_TRUE(XoValueCopyDescription(value.get(), description.out()));
        EXPECT_EQ(TextOf(description.get()), c.description);
    }
}

} // namespace
