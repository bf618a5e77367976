// Type information: interning, named types and their binding, resolution, conformance,
// defaults, descriptions, handler types and their libffi call layouts, and clean failure when
// memory runs out.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/custom_types.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/list.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/set.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_layout.h"
#include "foundation/values/value_record.h"

#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Type = XoAutoRef<XoTypeInfo>;

// The buffer is sized by XoStringGetLength before the copy and XoStringGetNativeChars writes
// straight into it, so this helper suits text whose native form takes no more bytes than its
// length, as the plain ASCII strings of these tests do.
std::string Text(XoStringRef string) {
    std::string text(XoStringGetLength(string), '\0');
    XoStringGetNativeChars(string, XoRangeMake(0, kXoRangeToEnd), text.data());
    return text;
}

// The message of the pending error ("" when it has none), which is cleared; "<none>" when
// nothing is pending.
std::string TakeMessage() {
    XoErrorRef error;
    if (!XoErrorCatch(error)) return "<none>";
    std::string message = Text(XoErrorGetMessage(error));
    // The message is copied into a std::string before this release, as the error may hold the last
    // reference to it.
    XoValueRelease(error);
    return message;
}

// A failing description gives "<fails>" and leaves its error pending, so a test that expects one
// must still take it with TakeMessage.
std::string Describe(XoValueRef value) {
    XoAutoRef<XoString> description;
    if (!XoValueCopyDescription(value, description.out())) return "<fails>";
    return Text(description.get());
}

// Formats an address as %p does, since the description of an unnamed type holds its own address,
// which differs from run to run and can't be written into the expected text.
std::string Address(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return text;
}

// Like the creators below, this checks with EXPECT_TRUE and not ASSERT_TRUE: gtest's ASSERT macros
// return from the function without a value, which a function returning a Type can't do. A failed
// creation therefore marks the test as failed and lets it run on.
Type Builtin(XoTypeInfoKind kind) {
    Type type;
    EXPECT_TRUE(XoBuiltinTypeInfoCreate(kind, type.out()));
    return type;
}

// Interned by name without regard to case: while a reference is held, asking for the name again
// gives the same record, along with its binding. Tests that bind a name therefore use one of their
// own.
Type Named(const char* name) {
    Type type;
    EXPECT_TRUE(XoNamedTypeInfoCreate(XoNAME(name), type.out()));
    return type;
}

// Both the name and the target make up an alias's identity, so an alias "Count" for number and one
// for string are two records. Nothing is bound by the name, and several tests can use "Amount"
// without disturbing each other.
Type Alias(const char* name, XoTypeInfoRef target) {
    Type type;
    EXPECT_TRUE(XoAliasTypeInfoCreate(XoNAME(name), target, type.out()));
    return type;
}

Type Optional(XoTypeInfoRef base) {
    Type type;
    EXPECT_TRUE(XoOptionalTypeInfoCreate(base, type.out()));
    return type;
}

// The vector's size goes along as an explicit count, so no terminating entry is needed and an
// empty vector makes a handler without parameters. `foreign` picks the other creation function,
// and a foreign handler is a different type from a plain one with the same parameters and return
// type.
Type Handler(std::vector<XoHandlerTypeFieldInfo> parameters, XoTypeInfoRef return_type,
             bool foreign = false) {
    Type type;
    bool made = foreign ? XoForeignHandlerTypeInfoCreate(parameters.data(), int32_t(parameters.size()),
                                                         return_type, type.out())
                        : XoHandlerTypeInfoCreate(parameters.data(), int32_t(parameters.size()), return_type,
                                                  type.out());
    EXPECT_TRUE(made);
    return type;
}

// Each call makes a new type, even for equal fields, so a test that needs the same record twice
// must keep the reference it got.
Type Record(std::vector<XoRecordTypeFieldInfo> fields) {
    Type type;
    EXPECT_TRUE(XoRecordTypeInfoCreate(fields.data(), int32_t(fields.size()), type.out()));
    return type;
}

Type Custom(const char* name, XoTypeInfoRef base) {
    // A zeroed table on the stack is enough here, because the type info keeps a copy of the
    // callbacks and doesn't point back to this one.
    XoCustomTypeCallbacks callbacks = {};
    Type type;
    EXPECT_TRUE(XoNamedCustomTypeInfoCreate(XoNAME(name), base, &callbacks, type.out()));
    return type;
}

// Builds a descriptor that only borrows: `layout` points into `codes`, and no reference is taken
// on the base or bridge. The vector must stay alive and keep its size until the creating call has
// returned. A null base or bridge is replaced by kXoNullTypeInfo, which is how a descriptor says
// that it has none.
XoForeignTypeDescriptor Descriptor(const std::vector<uint8_t>& codes, size_t size, XoTypeInfoRef bridge,
                                   XoTypeInfoRef base = nullptr) {
    XoForeignTypeDescriptor descriptor = {};
    descriptor.size = size;
    descriptor.base = base != nullptr ? base : kXoNullTypeInfo;
    descriptor.bridge = bridge != nullptr ? bridge : kXoNullTypeInfo;
    descriptor.layout = codes.data();
    descriptor.layout_size = codes.size();
    descriptor.promoted_type = kXoNullTypeInfo;
    return descriptor;
}

// A named foreign type; the descriptor's codes are copied by the type info.
Type Foreign(const char* name, std::vector<uint8_t> codes, size_t size, XoTypeInfoRef bridge,
             XoTypeInfoRef base = nullptr) {
    // `codes` is this function's own copy, so the pointer the descriptor takes from it stays valid
    // through the creation below.
    XoForeignTypeDescriptor descriptor = Descriptor(codes, size, bridge, base);
    Type type;
    EXPECT_TRUE(XoNamedForeignTypeInfoCreate(XoNAME(name), &descriptor, type.out()));
    return type;
}

// Each builtin constant is itself a named type, bound to the unnamed builtin of its kind. The
// table checks that in both directions: from the constant to its name and binding, and from the
// name back to the very same record.
TEST(TypeInfo, BuiltinConstantsAreNamedBindings) {
    struct Row {
        XoTypeInfoRef constant;
        const char* id;
        XoTypeInfoKind kind;
    };
    const Row rows[] = {
        {kXoNullTypeInfo, "tarvish.lang.undefined", kXoTypeInfoKindNull},
        {kXoBooleanTypeInfo, "tarvish.lang.boolean", kXoTypeInfoKindBoolean},
        {kXoNumberTypeInfo, "tarvish.lang.number", kXoTypeInfoKindNumber},
        {kXoStringTypeInfo, "tarvish.lang.string", kXoTypeInfoKindString},
        {kXoNameTypeInfo, "tarvish.lang.name", kXoTypeInfoKindName},
        {kXoDataTypeInfo, "tarvish.lang.data", kXoTypeInfoKindData},
        {kXoArrayTypeInfo, "tarvish.lang.array", kXoTypeInfoKindArray},
        {kXoListTypeInfo, "tarvish.lang.stringlist", kXoTypeInfoKindList},
        {kXoSetTypeInfo, "tarvish.lang.set", kXoTypeInfoKindSet},
        {kXoProperListTypeInfo, "tarvish.lang.list", kXoTypeInfoKindProperList},
        {kXoAnyTypeInfo, "tarvish.lang.any", kXoTypeInfoKindAny},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_TRUE(XoTypeInfoIsNamed(row.constant));
        EXPECT_EQ(Text(XoNameGetString(XoNamedTypeInfoGetName(row.constant))), row.id);
        // Comparing addresses works because builtin type infos are interned: asking for the kind
        // again gives the record that the constant is bound to.
        EXPECT_EQ(XoNamedTypeInfoGetBoundTypeInfo(row.constant), Builtin(row.kind).get());
        EXPECT_EQ(Named(row.id).get(), row.constant);
    }
    // The function form must give the same record as the constant, since code compares type infos
    // by address whichever form it got them from.
    EXPECT_EQ(XoNumberTypeInfo(), kXoNumberTypeInfo);
    EXPECT_EQ(XoAnyTypeInfo(), kXoAnyTypeInfo);
    // Values report the builtin named types; a type info reports the undefined type.
    EXPECT_EQ(XoValueGetTypeInfo(kXoZero), kXoNumberTypeInfo);
    EXPECT_EQ(XoValueGetTypeInfo(kXoEmptyString), kXoStringTypeInfo);
    EXPECT_EQ(XoValueGetTypeInfo(kXoNumberTypeInfo), kXoNullTypeInfo);
}

TEST(TypeInfo, InterningGivesIdentityForEqualTypes) {
    Type number = Builtin(kXoTypeInfoKindNumber);
    // Two separate strings with equal text: one made from a C string, the other a mutable string
    // grown by the 9 characters of "test %{x}". The "error" row below passes only if error types
    // are interned by the content of their message, not by its address.
    XoAutoRef<XoString> message_a, message_b;
    ASSERT_TRUE(XoStringCreateWithCString("test %{x}", message_a.out()));
    ASSERT_TRUE(XoStringCreateMutable(0, message_b.out()));
    ASSERT_TRUE(XoStringAppendNativeChars(message_b.get(), "test %{x}", 9));
    auto error = [](XoStringRef message) {
        Type type;
        EXPECT_TRUE(XoErrorTypeInfoCreate(XoNAME("test"), message, type.out()));
        return type;
    };
    XoHandlerTypeFieldInfo in_number = {kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn};
    XoHandlerTypeFieldInfo out_number = {kXoNumberTypeInfo, kXoHandlerTypeFieldModeOut};
    XoHandlerTypeFieldInfo variadic = {kXoAnyTypeInfo, kXoHandlerTypeFieldModeVariadic};

    // One way to make a type, another that must lead to the same record, and one that must not.
    // `same` is null where no second call can give an equal type, as for records and for types
    // with an empty name.
    struct Row {
        const char* what;
        std::function<Type()> make;
        std::function<Type()> same;      // an equal type info, made again
        std::function<Type()> different; // a type info that must not be the same record
    };
    const Row rows[] = {
        {"builtin", [] { return Builtin(kXoTypeInfoKindNumber); },
         [] { return Builtin(kXoTypeInfoKindNumber); }, [] { return Builtin(kXoTypeInfoKindString); }},
        {"named, caseless", [] { return Named("test.Interned"); }, [] { return Named("TEST.interned"); },
         [] { return Named("test.Other"); }},
        {"alias", [] { return Alias("Count", kXoNumberTypeInfo); },
         [] { return Alias("count", kXoNumberTypeInfo); }, [] { return Alias("Count", kXoStringTypeInfo); }},
        {"optional", [] { return Optional(kXoNumberTypeInfo); }, [] { return Optional(kXoNumberTypeInfo); },
         [] { return Optional(kXoStringTypeInfo); }},
        {"handler", [&] { return Handler({in_number}, kXoNullTypeInfo); },
         [&] { return Handler({in_number}, kXoNullTypeInfo); },
         [&] { return Handler({out_number}, kXoNullTypeInfo); }},
        {"handler and variadic handler", [&] { return Handler({in_number}, kXoNullTypeInfo); },
         [&] { return Handler({in_number}, kXoNullTypeInfo); },
         [&] {
             return Handler({in_number, variadic}, kXoNullTypeInfo);
         }},
        {"handler and foreign handler", [&] { return Handler({in_number}, kXoNumberTypeInfo); },
         [&] { return Handler({in_number}, kXoNumberTypeInfo); },
         [&] { return Handler({in_number}, kXoNumberTypeInfo, true); }},
        {"error", [&] { return error(message_a.get()); }, [&] { return error(message_b.get()); },
         [&] { return error(kXoEmptyString); }},
        // Record types are equal only to themselves.
        {"record",
         [] {
             return Record({{XoNAME("x"), kXoNumberTypeInfo}});
         },
         nullptr,
         [] {
             return Record({{XoNAME("x"), kXoNumberTypeInfo}});
         }},
        {"empty-named type", [] { return Named(""); }, nullptr, [] { return Named(""); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // `first` is held for the whole pass. Were it released before the others are made, its
        // memory could be used again and a new type could turn up at the same address, which would
        // make the comparisons below meaningless.
        Type first = row.make();
        if (row.same) {
            Type again = row.same();
            EXPECT_EQ(again.get(), first.get());
            EXPECT_EQ(XoValueHash(again.get()), XoValueHash(first.get()));
        }
        Type other = row.different();
        EXPECT_NE(other.get(), first.get());
        // Equality must be as strict as identity: two types that are different records may not
        // compare equal either, not even two records with the same fields.
        EXPECT_FALSE(XoValueIsEqualTo(other.get(), first.get()));
    }
    // An optional of an optional adds nothing and gives the plain optional, so optionality is
    // never nested. The temporaries live to the end of the statement, so both sides are alive
    // while their addresses are compared.
    EXPECT_EQ(Optional(Optional(kXoNumberTypeInfo).get()).get(), Optional(kXoNumberTypeInfo).get());
    // Caseless interning must not fold the name itself: a name that is new here keeps the spelling
    // it was created with.
    EXPECT_EQ(Text(XoNameGetString(XoNamedTypeInfoGetName(Named("TEST.Interned2").get()))), "TEST.Interned2");
}

TEST(TypeInfo, NamedTypesBindOnceAndUnbind) {
    Type named = Named("test.Binding");
    XoTypeInfoRef resolved;
    EXPECT_FALSE(XoNamedTypeInfoIsBound(named.get()));
    EXPECT_FALSE(XoNamedTypeInfoResolve(named.get(), resolved));
    EXPECT_EQ(TakeMessage(), "Can't resolve typeinfo: not bound");

    ASSERT_TRUE(XoNamedTypeInfoBind(named.get(), kXoNumberTypeInfo));
    // Resolving a named type goes one step only. test.Binding gives kXoNumberTypeInfo, which is
    // itself a named type, and not the unnamed number type behind it; XoTypeInfoResolve is the
    // call that follows the whole chain.
    ASSERT_TRUE(XoNamedTypeInfoResolve(named.get(), resolved));
    EXPECT_EQ(resolved, kXoNumberTypeInfo);

    // A second binding fails and names the type offered (when it has a name) and the named type.
    struct Row {
        XoTypeInfoRef offered;
        const char* message;
    };
    // The three rows cover what the message can say about the offered type: a named type and an
    // alias give their names, while a bare builtin has none and leaves a gap before the colon
    // ("typeinfo : already bound").
    Type alias = Alias("Offered", kXoStringTypeInfo);
    Type unnamed = Builtin(kXoTypeInfoKindString);
    const Row rows[] = {
        {kXoStringTypeInfo, "Can't bind typeinfo tarvish.lang.string: already bound to test.Binding"},
        {alias.get(), "Can't bind typeinfo Offered: already bound to test.Binding"},
        {unnamed.get(), "Can't bind typeinfo : already bound to test.Binding"},
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(XoNamedTypeInfoBind(named.get(), row.offered));
        EXPECT_EQ(TakeMessage(), row.message);
        // A refused binding must leave the first one in place, so this is checked after every
        // attempt.
        EXPECT_EQ(XoNamedTypeInfoGetBoundTypeInfo(named.get()), kXoNumberTypeInfo);
    }

    // After unbinding, the name is as it was before it was bound: a second unbind fails with an
    // error and the bound type is null.
    ASSERT_TRUE(XoNamedTypeInfoUnbind(named.get()));
    EXPECT_FALSE(XoNamedTypeInfoUnbind(named.get()));
    EXPECT_EQ(TakeMessage(), "Can't unbind typeinfo: not bound");
    EXPECT_EQ(XoNamedTypeInfoGetBoundTypeInfo(named.get()), nullptr);
}

TEST(TypeInfo, NamedErrorTypesKeepTheirBinding) {
    XoAutoRef<XoString> message;
    ASSERT_TRUE(XoStringCreateWithCString("bad %{thing}", message.out()));
    Type first, again;
    ASSERT_TRUE(
        XoNamedErrorTypeInfoCreate(XoNAME("test.BadThing"), XoNAME("test"), message.get(), first.out()));
    // Making the named error type again with the same domain and message is accepted and gives the
    // same record. Only a different error type under that name counts as a second binding, as the
    // empty message below shows.
    ASSERT_TRUE(
        XoNamedErrorTypeInfoCreate(XoNAME("test.BadThing"), XoNAME("test"), message.get(), again.out()));
    EXPECT_EQ(first.get(), again.get());
    EXPECT_EQ(XoErrorTypeInfoGetDomain(first.get()), XoNAME("test"));
    EXPECT_EQ(Text(XoErrorTypeInfoGetMessage(first.get())), "bad %{thing}");
    EXPECT_TRUE(XoTypeInfoIsError(XoNamedTypeInfoGetBoundTypeInfo(first.get())));

    // The same name for another error type is a second binding.
    Type other;
    EXPECT_FALSE(
        XoNamedErrorTypeInfoCreate(XoNAME("test.BadThing"), XoNAME("test"), kXoEmptyString, other.out()));
    EXPECT_EQ(TakeMessage(), "Can't bind typeinfo : already bound to test.BadThing");

    XoErrorRef error;
    // The arguments after the type are pairs of a key and a value, ended by a null. Here "thing"
    // fills the %{thing} of the type's message, so "bad %{thing}" becomes "bad input".
    ASSERT_TRUE(XoErrorCreateS(error, first.get(), "thing", XoSTR("input"), nullptr));
    EXPECT_EQ(Text(XoErrorGetMessage(error)), "bad input");
    XoValueRelease(error);
}

TEST(TypeInfo, ResolutionThroughAliasesNamedAndOptionalTypes) {
    // The unnamed builtin behind the constant, where each chain ending in number must arrive.
    // Resolution reports it apart from the named type passed on the way.
    XoTypeInfoRef number = XoNamedTypeInfoGetBoundTypeInfo(kXoNumberTypeInfo);
    Type alias = Alias("Amount", kXoNumberTypeInfo);
    Type optional_alias = Optional(alias.get());
    // The inner optional is a temporary that goes at the end of this statement, so the alias must
    // keep its target alive by itself.
    Type alias_of_optional = Alias("MaybeAmount", Optional(kXoNumberTypeInfo).get());
    Type unnamed = Builtin(kXoTypeInfoKindString);
    // What a full resolution should give. An alias is passed through without being reported, so
    // `named_type` is the number type and not "Amount". For "alias of optional" the path is alias,
    // optional (which sets is_optional), the named number type, then its builtin. A bare builtin
    // has no named type on its path and gives null there.
    struct Row {
        const char* what;
        XoTypeInfoRef type;
        XoResolvedTypeInfo expected;
    };
    const Row rows[] = {
        {"named", kXoNumberTypeInfo, {false, kXoNumberTypeInfo, number}},
        {"alias", alias.get(), {false, kXoNumberTypeInfo, number}},
        {"optional alias", optional_alias.get(), {true, kXoNumberTypeInfo, number}},
        {"alias of optional", alias_of_optional.get(), {true, kXoNumberTypeInfo, number}},
        {"unnamed", unnamed.get(), {false, nullptr, unnamed.get()}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XoResolvedTypeInfo resolved;
        ASSERT_TRUE(XoTypeInfoResolve(row.type, resolved));
        EXPECT_EQ(resolved.is_optional, row.expected.is_optional);
        EXPECT_EQ(resolved.named_type, row.expected.named_type);
        EXPECT_EQ(resolved.type, row.expected.type);
    }

    Type unbound = Named("test.Unresolved");
    // Here the unbound type sits under an alias under an optional, and the failure must come up
    // through both with the same message.
    Type optional_unbound = Optional(Alias("Lost", unbound.get()).get());
    for (XoTypeInfoRef type : {unbound.get(), optional_unbound.get()}) {
        // Filled in beforehand, so that the check after the failing call can tell an untouched
        // result from one that was partly written.
        XoResolvedTypeInfo resolved = {true, kXoAnyTypeInfo, kXoAnyTypeInfo};
        EXPECT_FALSE(XoTypeInfoResolve(type, resolved));
        EXPECT_EQ(TakeMessage(), "Can't resolve typeinfo: not bound");
        EXPECT_EQ(resolved.type, kXoAnyTypeInfo); // untouched
    }
}

TEST(TypeInfo, ConformanceTable) {
    Type optional_number = Optional(kXoNumberTypeInfo);
    Type optional_any = Optional(kXoAnyTypeInfo);
    Type alias = Alias("Amount", kXoNumberTypeInfo);
    // Custom types: B's base is A, C's base is B.
    Type custom_a = Custom("test.CustomA", kXoNullTypeInfo);
    Type custom_b = Custom("test.CustomB", custom_a.get());
    Type custom_c = Custom("test.CustomC", custom_b.get());
    // Foreign types: F1 and F2 bridge to numbers; F3 derives from F1 without a bridge.
    Type f1 = Foreign("test.F1", {kXoForeignLayoutCodeSInt32}, 4, kXoNumberTypeInfo);
    Type f2 = Foreign("test.F2", {kXoForeignLayoutCodeUInt32}, 4, kXoNumberTypeInfo);
    // F3 has F1 as its base but no bridge of its own. It conforms to F1 through the base, not the
    // other way round. F3 and F4 both lack a bridge, and two missing bridges must not count as a
    // shared one.
    Type f3 = Foreign("test.F3", {kXoForeignLayoutCodePointer}, sizeof(void*), nullptr, f1.get());
    Type f4 = Foreign("test.F4", {kXoForeignLayoutCodePointer}, sizeof(void*), nullptr);
    // Two records with the same field, to show that record types conform by identity and not by
    // structure.
    Type record = Record({{XoNAME("x"), kXoNumberTypeInfo}});
    Type record_twin = Record({{XoNAME("x"), kXoNumberTypeInfo}});
    auto in = [](XoTypeInfoRef type) { return XoHandlerTypeFieldInfo{type, kXoHandlerTypeFieldModeIn}; };
    auto out = [](XoTypeInfoRef type) { return XoHandlerTypeFieldInfo{type, kXoHandlerTypeFieldModeOut}; };
    auto inout = [](XoTypeInfoRef type) {
        return XoHandlerTypeFieldInfo{type, kXoHandlerTypeFieldModeInOut};
    };
    // These pairs test the direction in which parameters are compared. For an in parameter the
    // source's type must conform to the target's, for an out parameter the target's to the
    // source's, and for in-out both must hold. Number conforms to any but any doesn't conform to
    // number, so in passes from number to any, out passes from any to number, and in-out fails
    // both ways. The return type follows the rule of in.
    Type h_in_number = Handler({in(kXoNumberTypeInfo)}, kXoNumberTypeInfo);
    Type h_in_any = Handler({in(kXoAnyTypeInfo)}, kXoNumberTypeInfo);
    Type h_out_number = Handler({out(kXoNumberTypeInfo)}, kXoNumberTypeInfo);
    Type h_out_any = Handler({out(kXoAnyTypeInfo)}, kXoNumberTypeInfo);
    Type h_inout_number = Handler({inout(kXoNumberTypeInfo)}, kXoNumberTypeInfo);
    Type h_inout_any = Handler({inout(kXoAnyTypeInfo)}, kXoNumberTypeInfo);
    Type h_returns_any = Handler({in(kXoNumberTypeInfo)}, kXoAnyTypeInfo);
    Type h_two = Handler({in(kXoNumberTypeInfo), in(kXoNumberTypeInfo)}, kXoNumberTypeInfo);

    struct Row {
        const char* what;
        XoTypeInfoRef source;
        XoTypeInfoRef target;
        bool conforms;
    };
    const Row rows[] = {
        {"undefined to optional", kXoNullTypeInfo, optional_number.get(), true},
        {"undefined to non-optional", kXoNullTypeInfo, kXoNumberTypeInfo, false},
        // The undefined rule comes before the any rule: only an optional any holds nothing.
        {"undefined to any", kXoNullTypeInfo, kXoAnyTypeInfo, false},
        {"undefined to optional any", kXoNullTypeInfo, optional_any.get(), true},
        {"number to any", kXoNumberTypeInfo, kXoAnyTypeInfo, true},
        {"record to any", record.get(), kXoAnyTypeInfo, true},
        {"custom to any", custom_c.get(), kXoAnyTypeInfo, true},
        {"handler to any", h_in_number.get(), kXoAnyTypeInfo, true},
        {"number to optional number", kXoNumberTypeInfo, optional_number.get(), true},
        {"optional number to number", optional_number.get(), kXoNumberTypeInfo, true},
        {"alias to its target", alias.get(), kXoNumberTypeInfo, true},
        {"number to string", kXoNumberTypeInfo, kXoStringTypeInfo, false},
        {"any to number", kXoAnyTypeInfo, kXoNumberTypeInfo, false},
        {"custom to its base", custom_b.get(), custom_a.get(), true},
        {"custom to its base's base", custom_c.get(), custom_a.get(), true},
        {"custom base to derived", custom_a.get(), custom_c.get(), false},
        {"custom to number", custom_c.get(), kXoNumberTypeInfo, false},
        {"record to itself", record.get(), record.get(), true},
        {"record to an equal-looking record", record.get(), record_twin.get(), false},
        {"foreign to foreign of the same bridge", f1.get(), f2.get(), true},
        {"foreign to its bridge", f1.get(), kXoNumberTypeInfo, true},
        {"bridge to foreign", kXoNumberTypeInfo, f1.get(), true},
        {"string to foreign", kXoStringTypeInfo, f1.get(), false},
        {"foreign to its base", f3.get(), f1.get(), true},
        {"foreign base to derived", f1.get(), f3.get(), false},
        {"foreigns without bridges", f3.get(), f4.get(), false},
        {"foreign without a bridge to number", f4.get(), kXoNumberTypeInfo, false},
        {"handler, in parameter widening", h_in_number.get(), h_in_any.get(), true},
        {"handler, in parameter narrowing", h_in_any.get(), h_in_number.get(), false},
        {"handler, out parameter narrowing", h_out_any.get(), h_out_number.get(), true},
        {"handler, out parameter widening", h_out_number.get(), h_out_any.get(), false},
        {"handler, in-out must fit both ways", h_inout_number.get(), h_inout_any.get(), false},
        {"handler, in-out the other way", h_inout_any.get(), h_inout_number.get(), false},
        {"handler, modes differ", h_in_number.get(), h_out_number.get(), false},
        {"handler, counts differ", h_in_number.get(), h_two.get(), false},
        {"handler, return widening", h_in_number.get(), h_returns_any.get(), true},
        {"handler, return narrowing", h_returns_any.get(), h_in_number.get(), false},
        {"handler to number", h_in_number.get(), kXoNumberTypeInfo, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(XoTypeInfoConforms(row.source, row.target), row.conforms);
        // Not conforming is an ordinary answer and must leave no error behind. An error is for a
        // type that can't be resolved, as in the cases after the table.
        EXPECT_FALSE(XoErrorIsPending());
        XoResolvedTypeInfo source, target;
        ASSERT_TRUE(XoTypeInfoResolve(row.source, source));
        ASSERT_TRUE(XoTypeInfoResolve(row.target, target));
        // The identity shortcut aside, the resolved forms decide the same way.
        if (row.source != row.target) {
            EXPECT_EQ(XoResolvedTypeInfoConforms(source, target), row.conforms);
        }
    }

    // Unbound types fail conformance with the resolution error, unless they are identical.
    Type unbound = Named("test.UnboundConformance");
    // The identity check comes before any resolution, so an unbound type conforms to itself even
    // though nothing is known about it.
    EXPECT_TRUE(XoTypeInfoConforms(unbound.get(), unbound.get()));
    EXPECT_FALSE(XoTypeInfoConforms(unbound.get(), kXoAnyTypeInfo));
    EXPECT_EQ(TakeMessage(), "Can't resolve typeinfo: not bound");
    EXPECT_FALSE(XoTypeInfoConforms(kXoNumberTypeInfo, unbound.get()));
    EXPECT_EQ(TakeMessage(), "Can't resolve typeinfo: not bound");
    // The counts and modes of the two handlers agree, so the comparison gets as far as the
    // parameter types, and there the unbound one makes it fail with the resolution error and not
    // with a plain false.
    Type h_unbound = Handler({in(unbound.get())}, kXoNumberTypeInfo);
    EXPECT_FALSE(XoTypeInfoConforms(h_in_number.get(), h_unbound.get()));
    EXPECT_EQ(TakeMessage(), "Can't resolve typeinfo: not bound");
}

TEST(TypeInfo, Defaults) {
    Type bound = Named("test.DefaultNumber");
    ASSERT_TRUE(XoNamedTypeInfoBind(bound.get(), kXoNumberTypeInfo)); // a named type bound to a named type
    Type optional = Optional(kXoStringTypeInfo);
    Type alias = Alias("Amount", kXoNumberTypeInfo);
    Type unbound = Named("test.NoDefault");
    Type record = Record({{XoNAME("x"), kXoNumberTypeInfo}});
    Type handler = Handler({}, kXoNullTypeInfo);
    // A null `expected` means that the type has no default at all. That is different from kXoNull,
    // which is a real value and the default of the undefined type and of an optional.
    struct Row {
        const char* what;
        XoTypeInfoRef type;
        XoValueRef expected;
    };
    const Row rows[] = {
        {"undefined", kXoNullTypeInfo, kXoNull},
        {"boolean", kXoBooleanTypeInfo, kXoFalse},
        {"number", kXoNumberTypeInfo, kXoZero},
        {"name", kXoNameTypeInfo, kXoEmptyName},
        {"string", kXoStringTypeInfo, kXoEmptyString},
        {"data", kXoDataTypeInfo, kXoEmptyData},
        {"array", kXoArrayTypeInfo, kXoEmptyArray},
        {"list builder", kXoListTypeInfo, kXoEmptyList},
        {"set", kXoSetTypeInfo, XoSetGetEmpty()},
        {"proper list", kXoProperListTypeInfo, kXoEmptyProperList},
        {"optional", optional.get(), kXoNull},
        {"alias", alias.get(), kXoZero},
        {"named through named", bound.get(), kXoZero},
        {"any", kXoAnyTypeInfo, nullptr},
        {"unbound", unbound.get(), nullptr},
        {"record", record.get(), nullptr},
        {"handler", handler.get(), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Compared by address, not by equality: a default must be the shared constant itself, not
        // a new value that looks like it. "named through named" goes from test.DefaultNumber to
        // the number type to its builtin, and still ends at kXoZero.
        EXPECT_EQ(XoTypeInfoGetDefault(row.type), row.expected);
    }
}

TEST(TypeInfo, Descriptions) {
    Type alias = Alias("Amount", kXoNumberTypeInfo);
    Type optional_alias = Optional(alias.get());
    Type optional_named = Optional(kXoNumberTypeInfo);
    EXPECT_EQ(Describe(kXoNumberTypeInfo), "<type: tarvish.lang.number>");
    // Only a named type shows a name here. An alias is described as unnamed, although it carries
    // one, and is told apart by its address.
    EXPECT_EQ(Describe(alias.get()), "<type: unnamed[" + Address(alias.get()) + "]>");
    // The address is that of the optional itself, not of the type it wraps. This holds even for an
    // optional of the named number type, whose name doesn't appear.
    EXPECT_EQ(Describe(optional_alias.get()),
              "<type: optional unnamed[" + Address(optional_alias.get()) + "]>");
    EXPECT_EQ(Describe(optional_named.get()),
              "<type: optional unnamed[" + Address(optional_named.get()) + "]>");
}

TEST(TypeInfo, HandlerParametersAndTheVariadicTail) {
    auto field = [](XoTypeInfoRef type, XoHandlerTypeFieldMode mode) {
        return XoHandlerTypeFieldInfo{type, mode};
    };
    const XoHandlerTypeFieldInfo in_number = field(kXoNumberTypeInfo, kXoHandlerTypeFieldModeIn);
    const XoHandlerTypeFieldInfo out_string = field(kXoStringTypeInfo, kXoHandlerTypeFieldModeOut);
    const XoHandlerTypeFieldInfo rest = field(kXoAnyTypeInfo, kXoHandlerTypeFieldModeVariadic);

    // The variadic entry sets a flag and isn't counted as a parameter: two entries go in, and the
    // count is 1 with only the number at index 0.
    Type variadic = Handler({in_number, rest}, kXoNullTypeInfo, true);
    EXPECT_TRUE(XoHandlerTypeInfoIsVariadic(variadic.get()));
    EXPECT_TRUE(XoHandlerTypeInfoIsForeign(variadic.get()));
    ASSERT_EQ(XoHandlerTypeInfoGetParameterCount(variadic.get()), 1u);
    EXPECT_EQ(XoHandlerTypeInfoGetParameterType(variadic.get(), 0), kXoNumberTypeInfo);
    EXPECT_EQ(XoHandlerTypeInfoGetParameterMode(variadic.get(), 0), kXoHandlerTypeFieldModeIn);

    // A negative count reads up to the first parameter without a type.
    const XoHandlerTypeFieldInfo terminated[] = {in_number, out_string, {nullptr, kXoHandlerTypeFieldModeIn}};
    Type counted;
    // The array has three entries, and the count of -1 makes the null type of the third one end
    // the list, which leaves two parameters.
    ASSERT_TRUE(XoHandlerTypeInfoCreate(terminated, -1, kXoStringTypeInfo, counted.out()));
    EXPECT_FALSE(XoHandlerTypeInfoIsVariadic(counted.get()));
    EXPECT_FALSE(XoHandlerTypeInfoIsForeign(counted.get()));
    ASSERT_EQ(XoHandlerTypeInfoGetParameterCount(counted.get()), 2u);
    EXPECT_EQ(XoHandlerTypeInfoGetParameterMode(counted.get(), 1), kXoHandlerTypeFieldModeOut);
    EXPECT_EQ(XoHandlerTypeInfoGetReturnType(counted.get()), kXoStringTypeInfo);
    // Accessors read a named handler type through its binding.
    Type named = Named("test.NamedHandler");
    ASSERT_TRUE(XoNamedTypeInfoBind(named.get(), counted.get()));
    EXPECT_EQ(XoHandlerTypeInfoGetParameterCount(named.get()), 2u);

    // The ways to misplace the variadic entry: alone, where it is last but also first; first with
    // a parameter after it; and in the middle. All give the same error.
    const std::vector<XoHandlerTypeFieldInfo> misplaced[] = {
        {rest},
        {rest, in_number},
        {in_number, rest, out_string},
    };
    for (const auto& parameters : misplaced) {
        Type type;
        EXPECT_FALSE(XoHandlerTypeInfoCreate(parameters.data(), int32_t(parameters.size()), kXoNullTypeInfo,
                                             type.out()));
        EXPECT_EQ(TakeMessage(), "Variadic parameter cannot be first, and must be last");
        // A failed creation must leave the caller's reference empty, so that nothing is released
        // that was never made.
        EXPECT_FALSE(type);
    }
}

TEST(TypeInfo, RecordCustomAndForeignAccessors) {
    const XoRecordTypeFieldInfo fields[] = {
        {XoNAME("x"), kXoNumberTypeInfo}, {XoNAME("label"), kXoStringTypeInfo}, {nullptr, nullptr}};
    Type record;
    // As with handlers, -1 reads fields up to the entry of nulls, so two are found.
    ASSERT_TRUE(XoRecordTypeInfoCreate(fields, -1, record.out()));
    ASSERT_EQ(XoRecordTypeInfoGetFieldCount(record.get()), 2u);
    EXPECT_EQ(XoRecordTypeInfoGetFieldName(record.get(), 1), XoNAME("label"));
    EXPECT_EQ(XoRecordTypeInfoGetFieldType(record.get(), 1), kXoStringTypeInfo);

    // The custom type keeps its own copy of the callback table.
    XoCustomTypeCallbacks callbacks = {};
    callbacks.flags = kXoCustomTypeFlagUnique;
    // A lambda without captures turns into a plain function pointer, which the callback table
    // needs. The odd result 7 shows below that the stored table still calls this very function.
    callbacks.hash = [](XoValueRef) { return 7u; };
    Type custom;
    ASSERT_TRUE(
        XoNamedCustomTypeInfoCreate(XoNAME("test.Accessed"), kXoNullTypeInfo, &callbacks, custom.out()));
    // Changing the caller's table after the creation shows that the type info has a copy: the
    // stored flags must still be kXoCustomTypeFlagUnique.
    callbacks.flags = 0;
    const XoCustomTypeCallbacks* stored = XoCustomTypeInfoGetCallbacks(custom.get());
    EXPECT_NE(stored, &callbacks);
    EXPECT_EQ(stored->flags, kXoCustomTypeFlagUnique);
    EXPECT_EQ(stored->hash(kXoNull), 7u);
    EXPECT_EQ(XoCustomTypeInfoGetBaseTypeInfo(custom.get()), kXoNullTypeInfo);
    // Creating a named custom type gives two type infos: the one returned is the name, and the
    // custom type itself is what that name is bound to. The accessors above take the name and look
    // through it.
    EXPECT_TRUE(XoTypeInfoIsNamed(custom.get()));
    EXPECT_TRUE(XoTypeInfoIsCustom(XoNamedTypeInfoGetBoundTypeInfo(custom.get())));

    // So does the foreign type, with its layout codes and references on its types.
    std::vector<uint8_t> codes = {kXoForeignLayoutCodeSInt8, kXoForeignLayoutCodeSInt16};
    // The size of 4 is that of a C struct with these members: one byte for the int8, one byte of
    // padding, then two for the int16.
    XoForeignTypeDescriptor descriptor = Descriptor(codes, 4, kXoProperListTypeInfo);
    // Measured just before the creation, so that the check for one more reference, and the one for
    // the old count after the reset, see only what this foreign type takes and gives back.
    uint32_t bridge_references = XoValueGetRetainCount(kXoProperListTypeInfo);
    Type foreign;
    ASSERT_TRUE(XoForeignTypeInfoCreate(&descriptor, foreign.out()));
    EXPECT_EQ(XoValueGetRetainCount(kXoProperListTypeInfo), bridge_references + 1);
    // Overwrites the code in the vector's own memory. The type info must still read SInt8 at index
    // 0, which it can only do from a copy.
    codes[0] = kXoForeignLayoutCodeDouble;
    const XoForeignTypeDescriptor* copy = XoForeignTypeInfoGetDescriptor(foreign.get());
    EXPECT_NE(copy->layout, codes.data());
    ASSERT_EQ(copy->layout_size, 2u);
    EXPECT_EQ(copy->layout[0], kXoForeignLayoutCodeSInt8);
    EXPECT_EQ(copy->bridge, kXoProperListTypeInfo);
    // This type has no name that could hold it, so the reset lets go of the last reference, and
    // with it the type must give up the one on its bridge.
    foreign.reset();
    EXPECT_EQ(XoValueGetRetainCount(kXoProperListTypeInfo), bridge_references);
}

// --- native call layouts ---------------------------------------------------------------------

double Scale(int32_t factor, double value) {
    return factor * value;
}

// Must match the layout that the fixture declares for it, SInt8 then SInt16 in 4 bytes: `small` at
// offset 0, `wide` at offset 2 after a byte of padding. A change here needs the same change there,
// or the call passes the wrong bytes.
struct Pair {
    int8_t small;
    int16_t wide;
};
int32_t SumPair(Pair pair) {
    return pair.small + pair.wide;
}

// Values and out parameters travel by address.
int32_t MeasureInto(XoStringRef text, XoValueRef* r_length) {
    *r_length = kXoOne;
    // The out parameter gets a fixed marker and the length is returned, so for "four" the test
    // sees 1 in one place and 4 in the other, and a mix-up of the two can't pass.
    return int32_t(XoStringGetLength(text));
}

// gtest makes a new fixture object for each test, so these foreign types are created again each
// time and released when the test ends. Each size given here must agree with the codes beside it.
class TypeInfoLayout : public testing::Test {
  protected:
    Type sint32 = Foreign("test.layout.sint32", {kXoForeignLayoutCodeSInt32}, 4, kXoNumberTypeInfo);
    Type dbl = Foreign("test.layout.double", {kXoForeignLayoutCodeDouble}, 8, kXoNumberTypeInfo);
    Type pair = Foreign("test.layout.pair", {kXoForeignLayoutCodeSInt8, kXoForeignLayoutCodeSInt16}, 4,
                        kXoProperListTypeInfo);

    static XoHandlerTypeFieldInfo In(XoTypeInfoRef type) { return {type, kXoHandlerTypeFieldModeIn}; }
};

TEST_F(TypeInfoLayout, CallsThroughAPreparedLayout) {
    Type handler = Handler({In(sint32.get()), In(dbl.get())}, dbl.get(), true);
    ffi_cif* layout;
    ASSERT_TRUE(XoHandlerTypeInfoGetLayoutType(handler.get(), FFI_DEFAULT_ABI, layout));
    EXPECT_EQ(layout->nargs, 2u);
    EXPECT_EQ(layout->rtype, &ffi_type_double);
    int32_t factor = 3;
    double value = 2.5, result = 0;
    // libffi takes an array of pointers to the arguments, not the arguments themselves, in the
    // order of the parameters.
    void* arguments[] = {&factor, &value};
    ffi_call(layout, reinterpret_cast<void (*)()>(Scale), &result, arguments);
    // 3 * 2.5 is exactly 7.5 in binary floating point, so a plain equality check is enough.
    EXPECT_EQ(result, 7.5);

    // Prepared once per ABI, then reused.
    ffi_cif* again;
    // The second call hands out the same pointer, so the layout is shared and a caller must not
    // change or free it.
    ASSERT_TRUE(XoHandlerTypeInfoGetLayoutType(handler.get(), FFI_DEFAULT_ABI, again));
    EXPECT_EQ(again, layout);
}

TEST_F(TypeInfoLayout, AggregatesTravelAsStructures) {
    ffi_type* structure = XoForeignTypeInfoGetLayoutType(pair.get());
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(structure->type, FFI_TYPE_STRUCT);
    // A foreign type with a single code uses libffi's own type for it, not a structure with one
    // member.
    EXPECT_EQ(XoForeignTypeInfoGetLayoutType(sint32.get()), &ffi_type_sint32);

    Type handler = Handler({In(pair.get())}, sint32.get(), true);
    ffi_cif* layout;
    ASSERT_TRUE(XoHandlerTypeInfoGetLayoutType(handler.get(), FFI_DEFAULT_ABI, layout));
    // Checked only after the handler's layout has been prepared, because libffi fills in the size
    // and alignment of a structure type while it prepares a call that uses it.
    EXPECT_EQ(structure->size, sizeof(Pair));
    Pair argument = {-5, 1000};
    // libffi widens an integer result that is smaller than a register to ffi_arg, so the result
    // buffer must be an ffi_arg even though SumPair returns an int32_t. The cast below brings it
    // back: -5 + 1000 gives 995.
    ffi_arg result = 0;
    void* arguments[] = {&argument};
    ffi_call(layout, reinterpret_cast<void (*)()>(SumPair), &result, arguments);
    EXPECT_EQ(int32_t(result), 995);
}

TEST_F(TypeInfoLayout, ValuesAndOutParametersTravelByAddress) {
    XoHandlerTypeFieldInfo out_number = {kXoNumberTypeInfo, kXoHandlerTypeFieldModeOut};
    // The out parameter is foreign too, yet travels by address.
    XoHandlerTypeFieldInfo out_foreign = {sint32.get(), kXoHandlerTypeFieldModeOut};
    Type handler = Handler({In(kXoStringTypeInfo), out_number}, sint32.get(), true);
    ffi_cif* layout;
    ASSERT_TRUE(XoHandlerTypeInfoGetLayoutType(handler.get(), FFI_DEFAULT_ABI, layout));
    EXPECT_EQ(layout->arg_types[0], &ffi_type_pointer);
    EXPECT_EQ(layout->arg_types[1], &ffi_type_pointer);
    XoStringRef text = XoSTR("four");
    XoValueRef length = nullptr;
    // The function expects the address of `length`, and libffi wants the address of each argument,
    // so the pointer needs a variable of its own whose address goes into the array. Passing
    // &length directly would hand the function the null stored in it as its out pointer.
    XoValueRef* length_slot = &length;
    void* arguments[] = {&text, &length_slot};
    ffi_arg result = 0;
    ffi_call(layout, reinterpret_cast<void (*)()>(MeasureInto), &result, arguments);
    EXPECT_EQ(int32_t(result), 4);
    EXPECT_EQ(length, kXoOne);

    Type void_handler = Handler({out_foreign}, kXoNullTypeInfo, true);
    ASSERT_TRUE(XoHandlerTypeInfoGetLayoutType(void_handler.get(), FFI_DEFAULT_ABI, layout));
    // A handler whose return type is the undefined type has no result, which libffi expresses as
    // void.
    EXPECT_EQ(layout->rtype, &ffi_type_void);
    EXPECT_EQ(layout->arg_types[0], &ffi_type_pointer);
}

TEST_F(TypeInfoLayout, Failures) {
    // An unbound type names itself in the unbound-type error.
    Type unbound = Named("test.layout.Unbound");
    // A handler type can be made with an unbound parameter. The binding is needed only when the
    // layout is asked for, and a failed attempt doesn't stop a later one from succeeding once the
    // name is bound.
    Type with_unbound = Handler({In(unbound.get())}, kXoNullTypeInfo);
    ffi_cif* layout = nullptr;
    EXPECT_FALSE(XoHandlerTypeInfoGetLayoutType(with_unbound.get(), FFI_DEFAULT_ABI, layout));
    EXPECT_EQ(TakeMessage(), "attempt to use unbound named type test.layout.Unbound");
    Type unbound_handler = Named("test.layout.UnboundHandler");
    EXPECT_FALSE(XoHandlerTypeInfoGetLayoutType(unbound_handler.get(), FFI_DEFAULT_ABI, layout));
    EXPECT_EQ(TakeMessage(), "attempt to use unbound named type test.layout.UnboundHandler");
    // Binding it later lets the layout be built.
    ASSERT_TRUE(XoNamedTypeInfoBind(unbound.get(), kXoStringTypeInfo));
    EXPECT_TRUE(XoHandlerTypeInfoGetLayoutType(with_unbound.get(), FFI_DEFAULT_ABI, layout));

    // The handler itself can be laid out, so the ABI value beyond libffi's range is the only
    // reason for the failure.
    Type good = Handler({In(sint32.get())}, kXoNullTypeInfo);
    EXPECT_FALSE(XoHandlerTypeInfoGetLayoutType(good.get(), ffi_abi(FFI_LAST_ABI + 7), layout));
    EXPECT_EQ(TakeMessage(), "unexpected libffi failure");

    // Layout codes without a libffi type leave a foreign type with no native layout.
    for (std::vector<uint8_t> codes :
         {std::vector<uint8_t>{40}, std::vector<uint8_t>{kXoForeignLayoutCodeUInt8, 40},
          std::vector<uint8_t>{}}) {
        // Creation succeeds even with codes that can't be laid out: an unknown one alone, an
        // unknown one after a valid one, and none at all. The gap shows up later, as a null layout
        // type and as a failure of any handler that takes the type by value.
        Type odd = Foreign("test.layout.Odd", codes, 1, nullptr);
        EXPECT_EQ(XoForeignTypeInfoGetLayoutType(odd.get()), nullptr);
        Type handler = Handler({In(odd.get())}, kXoNullTypeInfo);
        EXPECT_FALSE(XoHandlerTypeInfoGetLayoutType(handler.get(), FFI_DEFAULT_ABI, layout));
        EXPECT_EQ(TakeMessage(), "unexpected libffi failure");
        // The next pass binds the same name to a type with other codes, which would be a second
        // binding. Named finds the record that `odd` still holds, so this undoes the binding made
        // above.
        ASSERT_TRUE(XoNamedTypeInfoUnbind(Named("test.layout.Odd").get()));
    }
}

TEST(TypeInfo, HandlerAbiCodes) {
    // Codes 0 to 6 all map to the default ABI, and 7 is the first to be refused. `abi` starts at
    // another constant, so that a call which forgets to write it is noticed wherever the two
    // differ, and the check after the refusal shows that it stays as it was.
    for (uint32_t code = 0; code <= 6; ++code) {
        ffi_abi abi = FFI_FIRST_ABI;
        ASSERT_TRUE(XoHandlerAbiToLayoutAbi(code, abi));
        EXPECT_EQ(abi, FFI_DEFAULT_ABI);
    }
    ffi_abi abi = FFI_FIRST_ABI;
    EXPECT_FALSE(XoHandlerAbiToLayoutAbi(7, abi));
    EXPECT_EQ(TakeMessage(), "invalid abi specified");
    EXPECT_EQ(abi, FFI_FIRST_ABI);
}

#ifdef TARVISH_FAULT_INJECTION
// Runs each operation with the n-th allocation failing, for n = 0, 1, ... until it succeeds.
// Every failure must leave a pending error (LeakSanitizer checks that nothing leaks).
TEST(TypeInfoFaults, CreationAndLayoutsFailCleanly) {
    // The names, strings and codes are made before any failure is switched on, so that the counted
    // allocations are those of the operations alone.
    XoNameRef name = XoNAME("test.faults.Named");
    XoNameRef field = XoNAME("x");
    XoStringRef message = XoSTR("fault %{x}");
    std::vector<uint8_t> codes = {kXoForeignLayoutCodeSInt8, kXoForeignLayoutCodeDouble};
    XoForeignTypeDescriptor descriptor = Descriptor(codes, 16, kXoProperListTypeInfo);
    XoCustomTypeCallbacks callbacks = {};
    // Turns a creation into a plain yes or no and releases what was made. `type` is taken by
    // reference because the order in which arguments are evaluated isn't fixed: by value, it could
    // be read before the creation has set it. After a failure it is left alone, as it may hold
    // nothing valid.
    auto made = [](bool created, XoTypeInfoRef& type) {
        if (created) XoValueRelease(type);
        return created;
    };
    const std::function<bool()> operations[] = {
        [&] {
            XoTypeInfoRef t;
            return made(XoNamedTypeInfoCreate(name, t), t);
        },
        [&] {
            XoTypeInfoRef t;
            return made(XoAliasTypeInfoCreate(name, kXoNumberTypeInfo, t), t);
        },
        [&] {
            XoTypeInfoRef t;
            return made(XoOptionalTypeInfoCreate(kXoDataTypeInfo, t), t);
        },
        [&] {
            XoRecordTypeFieldInfo fields[] = {{field, kXoNumberTypeInfo}, {name, kXoStringTypeInfo}};
            XoTypeInfoRef t;
            return made(XoRecordTypeInfoCreate(fields, 2, t), t);
        },
        [&] {
            XoTypeInfoRef t;
            // The error, custom and foreign operations all bind the same name, one after another.
            // This works only because releasing the type in `made` also ends its binding; a
            // reference left over from one operation would make the next fail as a second binding.
            return made(XoNamedErrorTypeInfoCreate(name, field, message, t), t);
        },
        [&] {
            XoTypeInfoRef t;
            return made(XoNamedCustomTypeInfoCreate(name, kXoNullTypeInfo, &callbacks, t), t);
        },
        [&] {
            XoTypeInfoRef t;
            return made(XoNamedForeignTypeInfoCreate(name, &descriptor, t), t);
        },
        [&] {
            XoAutoRef<XoTypeInfo> foreign;
            // This operation goes through three creations in a row, so a failure can strike in any
            // of them. The auto references release whatever was already made on each way out.
            if (!XoForeignTypeInfoCreate(&descriptor, foreign.out())) return false;
            XoHandlerTypeFieldInfo parameters[] = {{foreign.get(), kXoHandlerTypeFieldModeIn},
                                                   {kXoStringTypeInfo, kXoHandlerTypeFieldModeInOut}};
            XoAutoRef<XoTypeInfo> handler;
            ffi_cif* layout;
            return XoForeignHandlerTypeInfoCreate(parameters, 2, kXoNumberTypeInfo, handler.out()) &&
                   XoHandlerTypeInfoGetLayoutType(handler.get(), FFI_DEFAULT_ABI, layout);
        },
    };
    for (const auto& operation : operations) {
        // An operation that makes k allocations fails for n = 0 to k - 1 and succeeds at n = k, so
        // each of its allocations gets its turn to fail.
        for (long n = 0;; ++n) {
            // Ends the loop for an operation that fails for some reason other than the injected
            // one, which would otherwise go on forever.
            ASSERT_LT(n, 100) << "the operation never succeeded";
            XoMemoryFailAfter(n);
            bool succeeded = operation();
            // Switched off before the result is looked at, so that reading the error and the
            // checks below can't run into an injected failure themselves.
            XoMemoryFailAfter(-1);
            if (succeeded) {
                // A success must leave nothing pending, not even from an allocation that failed
                // and was worked around on the way.
                EXPECT_FALSE(XoErrorIsPending());
                break;
            }
            EXPECT_NE(TakeMessage(), "<none>") << "failure " << n;
        }
    }
}
#endif

} // namespace
