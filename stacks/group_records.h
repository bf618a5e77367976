// Reading a control record of a class into its parent (a stack or a group), shared by the
// stack's and the group's child records.
#pragma once

#include "objects/object.h"
#include "stacks/object_stream.h"

#include <cstdint>
#include <new>

// Reads the record of a control of class T (after its kind byte) with `parent` as its owner.
// Null, with the IO status in r_status, when memory runs out or the record does not read.
template <typename T>
T* XoReadControlRecord(XoObject* parent, XoObjectInputStream& stream, uint32_t version, uint32_t& r_status) {
    auto* control = new (std::nothrow) T();
    if (control == nullptr) {
        r_status = 2; // the IO status of an error (object_stream.h)
        return nullptr;
    }
    control->setParent(parent);
    r_status = control->load(stream, version);
    if (r_status == kXoIOStatusOk) return control;
    delete control;
    return nullptr;
}
