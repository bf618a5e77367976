// Enumeration types of properties: named rows mapping texts to 32-bit values, and the two
// conversions between an execution value and a row.
#pragma once

#include "foundation/values/value.h"
#include "script/interpreter/exec_value.h"

#include <cstdint>

class XoExecContext;

struct XoPropertyEnumRow {
    const char* name;
    int32_t value;
    bool output_only; // given on get, never matched on set
};

struct XoPropertyEnumType {
    const char* name; // such as "Interface.TextAlign"
    uint32_t count;
    const XoPropertyEnumRow* rows;
};

// The value of the first row (output-only rows skipped) whose name equals the value's text
// caselessly. No match adds execution error 855 and sets the status to error; a value without a
// string form sets the status to error without a line.
bool XoExecValueParseEnum(XoExecContext& context, const XoPropertyEnumType& type, XoValueRef value,
                          int32_t& r_value);
// The name of the first row with the value as a string (type 3); false, with nothing written,
// when no row has it.
bool XoExecValueFormatEnum(XoExecContext& context, const XoPropertyEnumType& type, int32_t value,
                           XoExecValue& r_value);
