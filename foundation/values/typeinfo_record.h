// The type-info record: the kind in the low byte of the flags word, then the words of
// that kind. Not for use outside the foundation.
#pragma once

#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

inline constexpr uint32_t kXoTypeInfoFlagForeignHandler = 1u << 8;
inline constexpr uint32_t kXoTypeInfoFlagVariadic = 1u << 9;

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
            XoStringRef message;
        } error;
        void* words[18];
    };
};

inline XoTypeInfoRecord* XoTypeInfoRecordOf(XoTypeInfoRef type) { return static_cast<XoTypeInfoRecord*>(type); }
inline XoTypeInfoKind XoTypeInfoKindOf(XoTypeInfoRef type) { return XoTypeInfoKind(type->flags & 0xFF); }

// Registers the type-info kind with the value core; safe to call more than once.
void XoTypeInfoRegisterKind();

// A named type is read through its binding; any other type is itself.
XoTypeInfoRef XoTypeInfoFollowNamed(XoTypeInfoRef type);
