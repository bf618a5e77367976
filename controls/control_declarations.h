// What every control class with a stack-file record of its own declares alike: its type code,
// its visit, its record (loading starts after the kind byte) and its extended block.
#pragma once

#include "objects/control.h"

#define XO_CONTROL_RECORD_OVERRIDES                                                                          \
    uint32_t getTypeCode() const override;                                                                   \
    bool visitSelf(XoObjectVisitor* visitor) override;                                                       \
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version)        \
        override;                                                                                            \
    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;           \
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;                                   \
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;
