// Type information: resolution through aliases, named and optional types; conformance of one
// type to another; default values.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/list.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/set.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_record.h"

namespace {

// Strips aliases, then fills r_resolved from the first type that is not an alias. Optional types
// recurse, so an optional of an alias of a named type N bound to record R gives {true, N, R}. On
// failure an error is pending and r_resolved is left as it was.
bool Resolve(XoTypeInfoRef type, bool report_unbound_type, XoResolvedTypeInfo& r_resolved) {
    while (XoTypeInfoIsAlias(type))
        type = XoAliasTypeInfoGetTarget(type);
    switch (XoTypeInfoKindOf(type)) {
    case kXoTypeInfoKindNamed: {
        XoTypeInfoRef bound = XoNamedTypeInfoGetBoundTypeInfo(type);
        if (bound == nullptr)
            return report_unbound_type ? XoErrorThrowUnboundType(type)
                                       : XoErrorThrowGeneric(XoSTR("Can't resolve typeinfo: not bound"));
        // The named type is kept beside its bound type because the conformance rules compare names
        // by identity.
        r_resolved = {false, type, bound};
        return true;
    }
    case kXoTypeInfoKindOptional: {
        XoResolvedTypeInfo base;
        if (!Resolve(XoOptionalTypeInfoGetBaseTypeInfo(type), report_unbound_type, base)) return false;
        // Set after the recursion, since the other cases write the whole struct with is_optional
        // false.
        base.is_optional = true;
        r_resolved = base;
        return true;
    }
    default:
        r_resolved = {false, nullptr, type};
        return true;
    }
}

// A type info that stands for "none" in descriptors and base chains.
bool IsNone(XoTypeInfoRef type) {
    return type == nullptr || type == kXoNullTypeInfo;
}

const XoForeignTypeDescriptor& DescriptorOf(XoTypeInfoRef foreign) {
    return XoTypeInfoRecordOf(foreign)->foreign.descriptor;
}

// The next type up a chain of custom or foreign base types, or null when the chain ends
// (including at an unbound named type or a type of another kind).
XoTypeInfoRef NextBase(XoTypeInfoRef type, XoTypeInfoKind kind) {
    XoTypeInfoRef concrete = XoTypeInfoFollowNamed(type);
    // An unbound named type is still of the named kind after following, so it fails this test and
    // ends the chain without raising an error.
    if (XoTypeInfoKindOf(concrete) != kind) return nullptr;
    return kind == kXoTypeInfoKindCustom ? XoTypeInfoRecordOf(concrete)->custom.base
                                         : DescriptorOf(concrete).base;
}

// Whether the target's named type lies on the source's chain of base types.
bool BaseChainReaches(XoTypeInfoRef source, XoTypeInfoKind kind, XoTypeInfoRef target_named) {
    // The source itself is tested before its bases. A null target_named, from a target reached
    // without a name, never matches because the loop stops before x can be null.
    for (XoTypeInfoRef x = source; !IsNone(x); x = NextBase(x, kind))
        if (x == target_named) return true;
    return false;
}

// The return value only tells whether the check ran: false means a type could not be resolved and
// its error is pending. The answer goes to r_conforms, which stays false on every early exit.
bool HandlersConform(XoTypeInfoRef source, XoTypeInfoRef target, bool& r_conforms) {
    XoTypeInfoRecord* s = XoTypeInfoRecordOf(source);
    XoTypeInfoRecord* t = XoTypeInfoRecordOf(target);
    r_conforms = false;
    if (s->handler.parameter_count != t->handler.parameter_count) return true;
    bool conforms = false;
    // A result flows from source to target, so the source's return type must conform to the
    // target's.
    if (!XoTypeInfoCheckConformance(s->handler.return_type, t->handler.return_type, conforms)) return false;
    if (!conforms) return true;
    for (uint32_t i = 0; i < s->handler.parameter_count; ++i) {
        const XoHandlerTypeFieldInfo& sp = s->handler.parameters[i];
        const XoHandlerTypeFieldInfo& tp = t->handler.parameters[i];
        if (sp.mode != tp.mode) return true;
        // What goes in must fit the target's parameter; what comes out must fit the source's.
        if (sp.mode != kXoHandlerTypeFieldModeOut) {
            if (!XoTypeInfoCheckConformance(sp.type, tp.type, conforms)) return false;
            if (!conforms) return true;
        }
        // An in-out parameter passes through both checks. Number against any passes the first,
        // since any accepts it, but fails here, since any does not conform to number.
        if (sp.mode != kXoHandlerTypeFieldModeIn) {
            if (!XoTypeInfoCheckConformance(tp.type, sp.type, conforms)) return false;
            if (!conforms) return true;
        }
    }
    r_conforms = true;
    return true;
}

// Lets a rule store its answer and report a completed check in one return statement.
bool Decide(bool& r_conforms, bool conforms) {
    r_conforms = conforms;
    return true;
}

// The rules in order; the first that applies decides.
bool CheckResolvedConformance(const XoResolvedTypeInfo& s, const XoResolvedTypeInfo& t, bool& r_conforms) {
    // The null test matters: two types reached without a name both have a null named_type and must
    // not count as equal for that.
    if (s.named_type != nullptr && s.named_type == t.named_type) return Decide(r_conforms, true);
    // Must come before the any rule: null conforms to an optional type, but not to plain any. This
    // is the one rule that reads the target's optional flag.
    if (s.named_type == kXoNullTypeInfo) return Decide(r_conforms, t.is_optional);
    if (t.named_type == kXoAnyTypeInfo) return Decide(r_conforms, true);
    XoTypeInfoKind source_kind = XoTypeInfoKindOf(s.type);
    XoTypeInfoKind target_kind = XoTypeInfoKindOf(t.type);
    // A foreign source conforms by sharing a bridge type with a foreign target, by having the
    // target as its bridge, or through its base chain. Each path returns, so the later rules see
    // only sources of other kinds.
    if (source_kind == kXoTypeInfoKindForeign) {
        XoTypeInfoRef bridge = DescriptorOf(s.type).bridge;
        if (!IsNone(bridge) && target_kind == kXoTypeInfoKindForeign && bridge == DescriptorOf(t.type).bridge)
            return Decide(r_conforms, true);
        if (!IsNone(bridge) && bridge == t.named_type) return Decide(r_conforms, true);
        return Decide(r_conforms, BaseChainReaches(s.type, kXoTypeInfoKindForeign, t.named_type));
    }
    if (target_kind == kXoTypeInfoKindForeign) {
        XoTypeInfoRef bridge = DescriptorOf(t.type).bridge;
        // The reverse direction: a source that is not foreign fits a foreign target only if it is
        // the very type named as that target's bridge.
        return Decide(r_conforms, !IsNone(bridge) && bridge == s.named_type);
    }
    // Records are not compared field by field; only the earlier rules can accept one.
    if (source_kind == kXoTypeInfoKindRecord) return Decide(r_conforms, false);
    if (source_kind == kXoTypeInfoKindCustom)
        return Decide(r_conforms, BaseChainReaches(s.type, kXoTypeInfoKindCustom, t.named_type));
    if (source_kind == kXoTypeInfoKindHandler && target_kind == kXoTypeInfoKindHandler)
        return HandlersConform(s.type, t.type, r_conforms);
    return Decide(r_conforms, false);
}

// Defaults of the builtin kinds 0-9 by kind, read when asked for (later units make them).
using DefaultGetter = XoValueRef (*)();
// Indexed directly by kind, so the entries must keep the order of XoTypeInfoKind: name (3) comes
// before string (4).
constexpr DefaultGetter kBuiltinDefaults[] = {
    []() -> XoValueRef { return kXoNull; },         []() -> XoValueRef { return kXoFalse; },
    []() -> XoValueRef { return kXoZero; },         []() -> XoValueRef { return kXoEmptyName; },
    []() -> XoValueRef { return kXoEmptyString; },  []() -> XoValueRef { return kXoEmptyData; },
    []() -> XoValueRef { return kXoEmptyArray; },   []() -> XoValueRef { return kXoEmptyList; },
    []() -> XoValueRef { return XoSetGetEmpty(); }, []() -> XoValueRef { return kXoEmptyProperList; },
};

} // namespace

bool XoTypeInfoResolve(XoTypeInfoRef type, XoResolvedTypeInfo& r_resolved) {
    return Resolve(type, false, r_resolved);
}

bool XoTypeInfoResolveReportingUnbound(XoTypeInfoRef type, XoResolvedTypeInfo& r_resolved) {
    return Resolve(type, true, r_resolved);
}

bool XoTypeInfoCheckConformance(XoTypeInfoRef source, XoTypeInfoRef target, bool& r_conforms) {
    // Runs before resolution, so an unbound named type conforms to itself without raising an
    // error.
    if (source == target) return Decide(r_conforms, true);
    XoResolvedTypeInfo s, t;
    if (!XoTypeInfoResolve(source, s) || !XoTypeInfoResolve(target, t)) return false;
    return CheckResolvedConformance(s, t, r_conforms);
}

bool XoTypeInfoConforms(XoTypeInfoRef source, XoTypeInfoRef target) {
    bool conforms = false;
    return XoTypeInfoCheckConformance(source, target, conforms) && conforms;
}

bool XoResolvedTypeInfoConforms(const XoResolvedTypeInfo& source, const XoResolvedTypeInfo& target) {
    bool conforms = false;
    // Both sides are already resolved, yet an error can still become pending here, because handler
    // rules resolve return and parameter types.
    return CheckResolvedConformance(source, target, conforms) && conforms;
}

// Walks aliases and bindings until a kind decides. An alias of the number type leads to the named
// type, then to kind 2, and gives kXoZero. An unbound type gives nullptr and, unlike resolution,
// raises no error here.
XoValueRef XoTypeInfoGetDefault(XoTypeInfoRef type) {
    for (;;) {
        switch (XoTypeInfoKindOf(type)) {
        case kXoTypeInfoKindAlias:
            type = XoAliasTypeInfoGetTarget(type);
            continue;
        case kXoTypeInfoKindNamed:
            type = XoNamedTypeInfoGetBoundTypeInfo(type);
            if (type == nullptr) return nullptr;
            continue;
        case kXoTypeInfoKindOptional:
            // Returned without looking at the base type. This is the null value, distinct from
            // nullptr, which means there is no default.
            return kXoNull;
        default:
            // Keeps the index within the ten table entries; kinds from custom (10) upwards fall
            // through to nullptr.
            if (XoTypeInfoKindOf(type) <= kXoTypeInfoKindProperList)
                return kBuiltinDefaults[XoTypeInfoKindOf(type)]();
            return nullptr; // any, and the kinds without a default
        }
    }
}
