// Custom values and handler values: dispatch to the type's callbacks and their defaults,
// invocation with a list, and libffi closures through which native code calls handlers.
#include "foundation/io/custom_value.h"
#include "foundation/io/foreign_value.h"
#include "foundation/io/handler_value.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"

#include "foundation/tests/io_test_support.h"

#include <cstdio>
#include <ffi.h>

namespace {

using Type = XoAutoRef<XoTypeInfo>;

// A failed description becomes the text "<fails>", so the comparison in the calling test shows the
// failure instead of reading an unset string.
std::string Describe(XoValueRef value) {
    XoAutoRef<XoString> description;
    if (!XoValueCopyDescription(value, description.out())) return "<fails>";
    return TextOf(description.get());
}

// The text of %p differs between platforms, so the expected description is built at run time
// rather than spelled out.
std::string Address(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

// Without a name the type is anonymous. With one, the name is bound as well, and the caller has to
// unbind it when done. The EXPECT checks do not stop the helper, so a failed creation surfaces
// again in the caller.
Type CustomType(const XoCustomTypeCallbacks& callbacks, const char* name = nullptr) {
    Type type;
    if (name != nullptr)
        EXPECT_TRUE(XoNamedCustomTypeInfoCreate(XoNAME(name), kXoNullTypeInfo, &callbacks, type.out()));
    else
        EXPECT_TRUE(XoCustomTypeInfoCreate(kXoNullTypeInfo, &callbacks, type.out()));
    return type;
}

XoAutoRef<XoCustomValue> Custom(XoTypeInfoRef type, size_t payload = 16) {
    XoAutoRef<XoCustomValue> value;
    EXPECT_TRUE(XoValueCreateCustom(type, payload, value.out()));
    return value;
}

TEST(CustomValue, WithoutCallbacksIsEqualOnlyToItselfAndDescribesItsAddress) {
    Type type = CustomType({});
    XoAutoRef<XoCustomValue> a = Custom(type.get()), b = Custom(type.get());
    const uint8_t* payload = static_cast<const uint8_t*>(XoCustomValueGetPayloadPtr(a.get()));
    // The 16 is the default payload size of Custom. Nothing has written to the payload yet, so it
    // must start out as zeros.
    EXPECT_EQ(Bytes(payload, payload + 16), Bytes(16, 0));
    EXPECT_TRUE(XoValueIsEqualTo(a.get(), a.get()));
    EXPECT_FALSE(XoValueIsEqualTo(a.get(), b.get()));
    // The default hash follows the default equality: both depend on the address alone, so equal
    // values cannot have different hashes.
    EXPECT_EQ(XoValueHash(a.get()), XoHashPointer(a.get()));
    EXPECT_EQ(Describe(a.get()), "<custom: " + Address(a.get()) + ">");
    EXPECT_EQ(XoValueGetTypeInfo(a.get()), type.get());
    XoAutoRef<XoValueHeader> copy;
    // With no is_mutable callback the value counts as immutable, so its copy can be the very same
    // record.
    ASSERT_TRUE(XoValueCopy(a.get(), copy.out()));
    EXPECT_EQ(copy.get(), a.get());
    EXPECT_FALSE(XoValueIsMutable(a.get()));
    // The refusal is signalled only by the false result. A caller that looked for a pending error
    // would miss it.
    EXPECT_FALSE(XoValueMutableCopy(a.get(), copy.out()));
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_FALSE(XoValueIsUnique(a.get()));
}

// A payload holding one number; the callbacks count how often they run.
struct Counted {
    // Equality and hash both read this key and nothing else, so two values that compare equal also
    // hash equal. The mutable flag takes no part in either.
    int key;
    bool is_mutable;
};
// One counter serves the whole process and is not reset between tests, so a test has to compare
// against the number it saw at its start.
int g_destroyed = 0;

// Lambdas without captures convert to plain function pointers, which is why the destroy count
// lives in a global. The null copy and mutable_copy entries leave those operations to the
// defaults.
const XoCustomTypeCallbacks kCountedCallbacks = {
    .flags = 0,
    .destroy = [](XoValueRef) { ++g_destroyed; },
    .copy = nullptr,
    .equal =
        [](XoValueRef a, XoValueRef b) {
            // The cast to Counted holds only for payloads of at least sizeof(Counted) bytes that
            // were filled in first, as MakeCounted does.
            return static_cast<Counted*>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(a)))->key ==
                   static_cast<Counted*>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(b)))->key;
        },
    .hash =
        [](XoValueRef value) {
            return uint32_t(
                static_cast<Counted*>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(value)))->key);
        },
    .describe =
        [](XoValueRef, XoStringRef& r_description) {
            return XoStringCreateWithCString("counted", r_description);
        },
    .is_mutable =
        [](XoValueRef value) {
            return static_cast<Counted*>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(value)))
                ->is_mutable;
        },
    .mutable_copy = nullptr,
};

// The payload is assigned after creation, so until that line runs the key is 0 and the value
// counts as immutable.
XoAutoRef<XoCustomValue> MakeCounted(XoTypeInfoRef type, int key, bool is_mutable = false) {
    XoAutoRef<XoCustomValue> value = Custom(type, sizeof(Counted));
    *static_cast<Counted*>(XoCustomValueGetPayloadPtr(value.get())) = {key, is_mutable};
    return value;
}

TEST(CustomValue, TheNamedTypesBindingSuppliesTheCallbacks) {
    Type named = CustomType(kCountedCallbacks, "test.custom.Counted");
    int destroyed = g_destroyed;
    {
        XoAutoRef<XoCustomValue> a = MakeCounted(named.get(), 7), b = MakeCounted(named.get(), 7),
                                 c = MakeCounted(named.get(), 8);
        EXPECT_TRUE(XoValueIsEqualTo(a.get(), b.get()));
        EXPECT_FALSE(XoValueIsEqualTo(a.get(), c.get()));
        EXPECT_EQ(XoValueHash(a.get()), 7u);
        EXPECT_EQ(Describe(a.get()), "counted");
        // Values of different types are never compared, whatever their payloads.
        Type other = CustomType(kCountedCallbacks);
        // The key equals that of a, so the equal callback would answer true. The false below can
        // only come from the difference in type.
        XoAutoRef<XoCustomValue> d = MakeCounted(other.get(), 7);
        EXPECT_FALSE(XoValueIsEqualTo(a.get(), d.get()));
    }
    // The block made four values: a, b and c of the named type and d of the other. Each must be
    // destroyed exactly once when the block ends.
    EXPECT_EQ(g_destroyed, destroyed + 4);
    XoNamedTypeInfoUnbind(named.get());
}

TEST(CustomValue, AMutableValueWithoutACopyCallbackCannotBeCopied) {
    Type type = CustomType(kCountedCallbacks);
    XoAutoRef<XoCustomValue> value = MakeCounted(type.get(), 1, true);
    EXPECT_TRUE(XoValueIsMutable(value.get()));
    XoAutoRef<XoValueHeader> copy;
    // A mutable value cannot stand in as its own copy, since later changes would show through it.
    // With no copy callback nothing else is left, so the call fails, again without an error.
    EXPECT_FALSE(XoValueCopy(value.get(), copy.out()));
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_FALSE(XoValueInter(value.get(), copy.out()));
}

TEST(CustomValue, UniqueTypesAreNeverInterned) {
    // Only the flag differs from the shared callbacks. The equal callback is still there and would
    // call two values with key 3 equal, so the false below shows that identity decides for such a
    // type.
    XoCustomTypeCallbacks callbacks = kCountedCallbacks;
    callbacks.flags = kXoCustomTypeFlagUnique;
    Type type = CustomType(callbacks);
    XoAutoRef<XoCustomValue> a = MakeCounted(type.get(), 3), b = MakeCounted(type.get(), 3);
    EXPECT_TRUE(XoValueIsUnique(a.get()));
    EXPECT_FALSE(XoValueIsEqualTo(a.get(), b.get()));
    XoAutoRef<XoValueHeader> unique;
    // The value already counts as unique, so interning hands back the same record rather than
    // looking for one with equal contents.
    ASSERT_TRUE(XoValueInter(a.get(), unique.out()));
    EXPECT_EQ(unique.get(), a.get());
}

// --- handler values --------------------------------------------------------------------------

// The context of the test handlers: what they add to their first argument, and a switch that
// makes them fail.
struct AdderContext {
    double addend;
    bool fail;
    // This points to a counter owned by the test. The release callback writes through it, so the
    // counter must outlive every handler that uses it.
    int* released;
};

// On success the caller owns the reference in r_result. On failure false is returned with an error
// pending, r_result is not set and the arguments are left as they were.
bool AdderInvoke(void* context, XoValueRef* arguments, uint32_t count, XoValueRef& r_result) {
    AdderContext* adder = static_cast<AdderContext*>(context);
    if (adder->fail) return XoErrorThrowGeneric(XoSTR("adder refused"));
    double sum = adder->addend;
    // Arguments that are not numbers are skipped, not refused. With addend 0.5, the arguments 2
    // and true give 2.5.
    for (uint32_t i = 0; i < count; ++i)
        if (XoValueGetTypeCode(arguments[i]) == kXoValueTypeCodeNumber)
            sum += XoNumberFetchAsReal(static_cast<XoNumberRef>(arguments[i]));
    XoNumberRef number;
    if (!XoNumberCreateWithReal(sum, number)) return false;
    // The first argument is an in-out one: it comes back doubled.
    if (count > 0 && XoValueGetTypeCode(arguments[0]) == kXoValueTypeCodeNumber) {
        XoNumberRef doubled;
        if (!XoNumberCreateWithReal(2 * XoNumberFetchAsReal(static_cast<XoNumberRef>(arguments[0])),
                                    doubled)) {
            // The sum has not been handed over yet, so it must be released here or it would leak.
            XoValueRelease(number);
            return false;
        }
        // The slot owns its reference. The old argument is released only once its replacement
        // exists, so a failed allocation above cannot leave a dead reference in the slot.
        XoValueRelease(arguments[0]);
        arguments[0] = doubled;
    }
    r_result = number;
    return true;
}

// The release callback counts through the pointer in the context because the context itself is
// gone afterwards. A null describe gives the default text "<handler>".
const XoHandlerCallbacks kAdderCallbacks = {
    .context_size = sizeof(AdderContext),
    .release = [](void* context) { ++*static_cast<AdderContext*>(context)->released; },
    .invoke = AdderInvoke,
    .describe = nullptr,
};

Type HandlerType(std::vector<XoHandlerTypeFieldInfo> parameters, XoTypeInfoRef return_type) {
    Type type;
    EXPECT_TRUE(
        XoHandlerTypeInfoCreate(parameters.data(), int32_t(parameters.size()), return_type, type.out()));
    return type;
}

// The context passed on is a parameter that dies when this function returns, so the handler works
// on its own copy of context_size bytes. The released pointer inside that copy still leads to the
// caller's counter.
XoAutoRef<XoHandler> MakeAdder(XoTypeInfoRef type, AdderContext context) {
    XoAutoRef<XoHandler> handler;
    EXPECT_TRUE(XoHandlerCreate(type, &kAdderCallbacks, &context, handler.out()));
    return handler;
}

// The cast is unchecked, so the caller must already know that the value is a number.
double NumberOf(XoValueRef value) {
    return XoNumberFetchAsReal(static_cast<XoNumberRef>(value));
}

// Each number's local reference ends with its loop turn, so the list has to hold its own. The list
// is mutable on return.
XoAutoRef<XoProperList> NumberList(std::vector<double> numbers) {
    XoAutoRef<XoProperList> list;
    EXPECT_TRUE(XoProperListCreateMutable(list.out()));
    for (double n : numbers) {
        XoAutoRef<XoNumber> number;
        EXPECT_TRUE(XoNumberCreateWithReal(n, number.out()));
        EXPECT_TRUE(XoProperListPushElementOntoBack(list.get(), number.get()));
    }
    return list;
}

TEST(HandlerValue, InvokesWithItsContextAndReleasesItOnce) {
    int released = 0;
    Type type = HandlerType({{kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn}}, kXoNumberTypeInfo);
    {
        XoAutoRef<XoHandler> handler = MakeAdder(type.get(), {10, false, &released});
        EXPECT_EQ(static_cast<AdderContext*>(XoHandlerGetContext(handler.get()))->addend, 10);
        EXPECT_EQ(XoHandlerGetCallbacks(handler.get()), &kAdderCallbacks);
        EXPECT_EQ(Describe(handler.get()), "<handler>");
        EXPECT_EQ(XoValueGetTypeInfo(handler.get()), type.get());
        XoAutoRef<XoHandler> other = MakeAdder(type.get(), {10, false, &released});
        // Both handlers have the same type, callbacks and context contents, yet they differ:
        // handlers compare by identity, and the hash below follows the address.
        EXPECT_FALSE(XoValueIsEqualTo(handler.get(), other.get()));
        EXPECT_EQ(XoValueHash(handler.get()), XoHashPointer(handler.get()));

        XoAutoRef<XoNumber> five;
        ASSERT_TRUE(XoNumberCreateWithInteger(5, five.out()));
        // The adder releases whatever is in slot 0 and stores a new number there, so the array
        // needs a reference of its own beside the one held by five.
        XoValueRef arguments[] = {XoValueRetain(five.get())};
        XoAutoRef<XoValueHeader> result;
        ASSERT_TRUE(XoHandlerInvoke(handler.get(), arguments, 1, result.out()));
        EXPECT_EQ(NumberOf(result.get()), 15);
        // The slot no longer holds five but the doubled value 10, and this releases that
        // replacement.
        XoValueRelease(arguments[0]);
    }
    EXPECT_EQ(released, 2);
}

TEST(HandlerValue, InvokingWithAListHandsBackTheArgumentsAfterTheCall) {
    // Declared before the handler because locals are destroyed in reverse order, and the release
    // callback still writes to this counter.
    int released = 0;
    Type type = HandlerType({{kXoNumberTypeInfo, kXoHandlerTypeFieldModeInOut}}, kXoNumberTypeInfo);
    XoAutoRef<XoHandler> handler = MakeAdder(type.get(), {1, false, &released});
    XoAutoRef<XoProperList> list = NumberList({3, 4});
    // The reference moves out of list, because the call may put a different list in the slot.
    // Resetting list from the slot afterwards takes ownership of whatever is there.
    XoProperListRef slot = list.take();
    XoValueRef result = nullptr;
    EXPECT_EQ(XoHandlerTryToInvokeWithList(handler.get(), slot, result), nullptr);
    list.reset(slot);
    XoAutoRef<XoValueHeader> held(result);
    // The sum is 1 + 3 + 4. The list then holds 6 and 4, since only the first argument is doubled,
    // and it comes back immutable although it was built mutable.
    EXPECT_EQ(NumberOf(result), 8);
    EXPECT_FALSE(XoProperListIsMutable(list.get()));
    ASSERT_EQ(XoProperListGetLength(list.get()), 2u);
    EXPECT_EQ(NumberOf(XoProperListFetchElementAtIndex(list.get(), 0)), 6);
    EXPECT_EQ(NumberOf(XoProperListFetchElementAtIndex(list.get(), 1)), 4);
}

TEST(HandlerValue, AFailingInvocationWithAListReturnsTheErrorAndKeepsTheList) {
    int released = 0;
    Type type = HandlerType({}, kXoNumberTypeInfo);
    XoAutoRef<XoHandler> handler = MakeAdder(type.get(), {0, true, &released});
    XoAutoRef<XoProperList> list = NumberList({3});
    // Here list keeps its ownership and the slot merely borrows, which works only because a
    // failing call leaves the slot alone, as checked below.
    XoProperListRef slot = list.get();
    // Starting from a value other than nullptr shows that the failing call itself clears the
    // result.
    XoValueRef result = kXoNull;
    // The error is returned as an owned reference and no longer pending, so it must be released by
    // the caller and cannot disturb a later call.
    XoAutoRef<XoError> error(XoHandlerTryToExternalInvokeWithList(handler.get(), slot, result));
    ASSERT_TRUE(error);
    EXPECT_EQ(TextOf(XoErrorGetMessage(error.get())), "adder refused");
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(slot, list.get());
    EXPECT_EQ(NumberOf(XoProperListFetchElementAtIndex(list.get(), 0)), 3);
}

TEST(HandlerValue, FunctionAddressesAreMadeOncePerAbi) {
    int released = 0;
    Type type = HandlerType({{kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn}}, kXoNumberTypeInfo);
    XoAutoRef<XoHandler> handler = MakeAdder(type.get(), {0, false, &released});
    void *cdecl_address, *again, *abi4, *stdcall_address;
    ASSERT_TRUE(XoHandlerGetFunctionPtr(handler.get(), cdecl_address));
    ASSERT_TRUE(XoHandlerGetFunctionPtrWithAbi(handler.get(), 0, again));
    ASSERT_TRUE(XoHandlerGetFunctionPtrWithAbi(handler.get(), 4, abi4));
    // ABI numbers 0 and 4 both lead to the default address, while 1 has an address of its own that
    // a second request must return unchanged.
    EXPECT_EQ(again, cdecl_address);
    EXPECT_EQ(abi4, cdecl_address);
    ASSERT_TRUE(XoHandlerGetFunctionPtrWithAbi(handler.get(), 1, stdcall_address));
    ASSERT_TRUE(XoHandlerGetFunctionPtrWithAbi(handler.get(), 1, again));
    EXPECT_EQ(again, stdcall_address);
    EXPECT_NE(stdcall_address, cdecl_address);
    EXPECT_FALSE(XoHandlerGetFunctionPtrWithAbi(handler.get(), 7, again));
    EXPECT_EQ(CatchMessage(), "invalid abi specified");
}

TEST(HandlerValue, NativeCodeCallsTheHandlerWithValues) {
    int released = 0;
    Type type = HandlerType(
        {{kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn}, {kXoAnyTypeInfo, kXoHandlerTypeFieldModeIn}},
        kXoNumberTypeInfo);
    XoAutoRef<XoHandler> handler = MakeAdder(type.get(), {0.5, false, &released});
    void* address;
    ASSERT_TRUE(XoHandlerGetFunctionPtr(handler.get(), address));
    // The cast must match the handler type exactly, two value arguments and a value result,
    // because nothing checks the signature when the call is made.
    auto function = reinterpret_cast<XoValueRef (*)(XoValueRef, XoValueRef)>(address);
    XoAutoRef<XoNumber> two;
    ASSERT_TRUE(XoNumberCreateWithInteger(2, two.out()));
    // Small integers are shared: the call must leave the count it found.
    uint32_t references = XoValueGetRetainCount(two.get());
    XoAutoRef<XoValueHeader> result(function(two.get(), kXoTrue));
    ASSERT_TRUE(result);
    EXPECT_EQ(NumberOf(result.get()), 2.5);
    // The adder releases argument 0 and puts 4 in its place. An unchanged count shows that the
    // released reference was the closure's own, not the one held by two.
    EXPECT_EQ(XoValueGetRetainCount(two.get()), references);
}

// Native signature int (int, double): the handler sees engine numbers and its result goes
// back as a C int.
TEST(HandlerValue, ForeignArgumentsAndResultsCrossAsNativeData) {
    int released = 0;
    Type type = HandlerType(
        {{kXoSInt32TypeInfo, kXoHandlerTypeFieldModeIn}, {kXoDoubleTypeInfo, kXoHandlerTypeFieldModeIn}},
        kXoSInt32TypeInfo);
    XoAutoRef<XoHandler> adder = MakeAdder(type.get(), {-100, false, &released});
    void* address;
    ASSERT_TRUE(XoHandlerGetFunctionPtr(adder.get(), address));
    auto function = reinterpret_cast<int (*)(int, double)>(address);
    EXPECT_EQ(function(7, 2.25), -90); // -100 + 7 + 2.25, truncated toward zero
    EXPECT_FALSE(XoErrorIsPending());

    // A result the native type cannot hold: zero, and the export error stays pending.
    XoAutoRef<XoHandler> big = MakeAdder(type.get(), {1e12, false, &released});
    ASSERT_TRUE(XoHandlerGetFunctionPtr(big.get(), address));
    // The sum 1e12 + 1 + 1 is far above 2147483647, the largest 32-bit signed integer.
    EXPECT_EQ(reinterpret_cast<int (*)(int, double)>(address)(1, 1), 0);
    XoAutoRef<XoError> error = CatchError();
    ASSERT_TRUE(error);
    EXPECT_EQ(XoErrorGetType(error.get()), kXoForeignExportErrorTypeInfo);
}

// Calls the closure through libffi with `count` pointer arguments and a return slot filled
// with a marker, and hands back what the slot holds afterwards.
uint64_t CallWithPointers(void* address, uint32_t count, ffi_type* return_type) {
    std::vector<ffi_type*> types(count, &ffi_type_pointer);
    std::vector<XoValueRef> values(count, kXoNull);
    std::vector<void*> arguments(count);
    // libffi wants the address of each argument's storage, not the argument itself. Both vectors
    // have their final size already, so these pointers stay valid.
    for (uint32_t i = 0; i < count; ++i)
        arguments[i] = &values[i];
    ffi_cif cif;
    // The cif keeps a pointer to the type array instead of copying it, so types must live until
    // the call is over.
    EXPECT_EQ(ffi_prep_cif(&cif, FFI_DEFAULT_ABI, count, return_type, types.data()), FFI_OK);
    // No byte of the marker is zero, so a result of 0 proves that the closure wrote all eight
    // bytes. A slot left untouched would be noticed.
    uint64_t slot = 0xA5A5A5A5A5A5A5A5u;
    ffi_call(&cif, reinterpret_cast<void (*)()>(address), &slot, arguments.data());
    return slot;
}

TEST(HandlerValue, ClosuresRefuseWhatTheyCannotCarryAndReturnZero) {
    int released = 0;
    struct Case {
        const char* what;
        std::vector<XoHandlerTypeFieldInfo> parameters;
        XoTypeInfoRef return_type;
        const char* message;
    };
    std::vector<XoHandlerTypeFieldInfo> seventeen(17, {kXoAnyTypeInfo, kXoHandlerTypeFieldModeIn});
    const Case cases[] = {
        {"17 parameters", seventeen, kXoAnyTypeInfo,
         "closures only supported for handlers with at most 16 parameters"},
        {"an out parameter",
         {{kXoAnyTypeInfo, kXoHandlerTypeFieldModeIn}, {kXoAnyTypeInfo, kXoHandlerTypeFieldModeOut}},
         kXoAnyTypeInfo,
         "closures only support in arguments"},
        {"a failing handler", {{kXoAnyTypeInfo, kXoHandlerTypeFieldModeIn}}, kXoAnyTypeInfo, "adder refused"},
        {"a failing handler with a native result",
         {{kXoAnyTypeInfo, kXoHandlerTypeFieldModeIn}},
         kXoSInt64TypeInfo,
         "adder refused"},
    };
    for (const Case& c : cases) {
        Type type = HandlerType(c.parameters, c.return_type);
        // Every handler here would fail with "adder refused". The first two cases expect other
        // messages, which shows that the closure turns the call down before the handler runs.
        XoAutoRef<XoHandler> handler = MakeAdder(type.get(), {0, true, &released});
        void* address;
        // Even a signature that closures cannot carry gets an address. The refusal comes only when
        // the address is called.
        ASSERT_TRUE(XoHandlerGetFunctionPtr(handler.get(), address)) << c.what;
        bool native_result = c.return_type == kXoSInt64TypeInfo;
        EXPECT_EQ(CallWithPointers(address, uint32_t(c.parameters.size()),
                                   native_result ? &ffi_type_sint64 : &ffi_type_pointer),
                  0u)
            << c.what;
        // Taking the error in each round keeps it from being mistaken for the error of the next
        // case.
        EXPECT_EQ(CatchMessage(), c.message) << c.what;
    }
}

#ifdef TARVISH_FAULT_INJECTION
TEST(HandlerValueFaults, CreationAndClosuresFailCleanly) {
    int released = 0;
    Type type = HandlerType({{kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn}}, kXoNumberTypeInfo);
    // Everything the attempt creates is local to the lambda, so each repetition starts afresh. The
    // type is made outside, which keeps its allocations out of the sweep.
    SweepAllocationFailures([&] {
        XoAutoRef<XoHandler> handler;
        AdderContext context = {0, false, &released};
        void* address;
        return XoHandlerCreate(type.get(), &kAdderCallbacks, &context, handler.out()) &&
               XoHandlerGetFunctionPtrWithAbi(handler.get(), 1, address);
    });
    Type custom = CustomType({});
    SweepAllocationFailures([&] {
        XoAutoRef<XoCustomValue> value;
        return XoValueCreateCustom(custom.get(), 8, value.out());
    });
}
#endif

} // namespace
