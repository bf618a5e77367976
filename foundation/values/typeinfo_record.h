// The type-info record: the kind in the low byte of the flags word, then the words of that
// kind. Not for use outside the foundation.
#pragma once

#include "foundation/values/custom_types.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <ffi.h>

inline constexpr uint32_t kXoTypeInfoFlagForeignHandler = 1u << 8;
inline constexpr uint32_t kXoTypeInfoFlagVariadic = 1u << 9;
inline constexpr uint32_t kXoTypeInfoKindMask = 0xFF;

// A call interface prepared for one ABI, in the handler type's list of layouts.
struct XoHandlerTypeLayout {
    XoHandlerTypeLayout* next;
    ffi_abi abi;
    ffi_cif cif;
};

struct XoTypeInfoRecord : XoTypeInfo {
    union {
        struct {
            XoNameRef name;
            XoTypeInfoRef bound; // retained, or null while unbound
        } named;
        struct {
            XoNameRef name;
            XoTypeInfoRef target;
        } alias;
        struct {
            XoTypeInfoRef base;
        } optional;
        struct {
            XoNameRef domain;
            XoStringRef message; // interned
        } error;
        struct {
            XoCustomTypeCallbacks callbacks;
            XoTypeInfoRef base; // retained, or null
        } custom;
        struct {
            XoRecordTypeFieldInfo* fields; // names and types retained
            uint32_t field_count;
        } record;
        struct {
            XoHandlerTypeFieldInfo* parameters; // types retained
            uint32_t parameter_count;
            XoTypeInfoRef return_type;
            // Built on first request for a layout: the return type's libffi type, then one
            // per parameter.
            ffi_type** native_types;
            XoHandlerTypeLayout* layouts;
        } handler;
        struct {
            // The layout points at the type info's own copy of the codes; base, bridge and
            // promoted types are retained.
            XoForeignTypeDescriptor descriptor;
            // A builtin libffi type for one layout code, else a structure type owned here.
            ffi_type* layout_type;
        } foreign;
        void* words[18];
    };
};
static_assert(sizeof(XoTypeInfoRecord) == sizeof(XoValueHeader) + 18 * sizeof(void*));

inline XoTypeInfoRecord* XoTypeInfoRecordOf(XoTypeInfoRef type) {
    return static_cast<XoTypeInfoRecord*>(type);
}
inline XoTypeInfoKind XoTypeInfoKindOf(XoTypeInfoRef type) {
    return XoTypeInfoKind(type->flags & kXoTypeInfoKindMask);
}

// Registers the type-info kind with the value core; safe to call more than once.
void XoTypeInfoRegisterKind();

// A named type is read through its binding; any other type (and an unbound named type) is
// itself.
XoTypeInfoRef XoTypeInfoFollowNamed(XoTypeInfoRef type);

// Resolution that reports an unbound named type with the unbound-type error (naming it),
// as native layouts and callbacks do.
bool XoTypeInfoResolveReportingUnbound(XoTypeInfoRef type, XoResolvedTypeInfo& r_resolved);

// Conformance that tells a resolution failure (false, error pending) from a type that does
// not conform (true, r_conforms false).
bool XoTypeInfoCheckConformance(XoTypeInfoRef source, XoTypeInfoRef target, bool& r_conforms);

// The native layouts a type info owns (typeinfo_layout.cpp).
bool XoForeignTypeInfoBuildLayoutType(XoTypeInfoRecord* type);
void XoForeignTypeInfoFreeLayoutType(XoTypeInfoRecord* type);
void XoHandlerTypeInfoFreeLayouts(XoTypeInfoRecord* type);
