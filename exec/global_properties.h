// The global property table: the properties a script reads or sets without naming an object
// ("the itemDelimiter", "set the caseSensitive to true"). Each row maps a property id (with its
// effective and keyed forms) to a getter and a setter of one value type; the typed get and set
// here convert between the script's values and the accessor's native form. Properties the
// engine knows but whose rows are not built yet answer the not-built error with their name.
#pragma once

#include "exec/library_services.h"
#include "foundation/values/value.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoExecContext;

// Value types of the global rows.
enum XoGlobalPropertyType : uint32_t {
    kXoGlobalPropertyTypeAny = 0,
    kXoGlobalPropertyTypeBool = 1,
    kXoGlobalPropertyTypeInt16 = 2,
    kXoGlobalPropertyTypeInt32 = 3,
    kXoGlobalPropertyTypeUInt16 = 5,
    kXoGlobalPropertyTypeUInt32 = 8,
    kXoGlobalPropertyTypeDouble = 9,
    kXoGlobalPropertyTypeString = 11,
    kXoGlobalPropertyTypeCustom = 24,
    kXoGlobalPropertyTypeName = 36,
};

// A custom value type: a record of `size` bytes read from text and written as text. Parse and
// format answer false with the context's status at error; free releases what parse or a getter
// put into the record.
struct XoPropertyCustomType {
    const char* name;
    uint32_t size;
    bool (*parse)(XoExecContext& context, XoStringRef text, void* r_storage);
    bool (*format)(XoExecContext& context, const void* storage, XoStringRef& r_text);
    void (*free)(XoExecContext& context, void* x_storage);
};

// The accessor signatures by value type: context, key (null for an unkeyed row), value. An
// accessor reports failure by raising an error on the context. String getters hand over one
// reference (null reads as empty); string setters lend theirs.
using XoPropertyGetBool = void (*)(XoExecContext& context, XoNameRef key, bool& r_value);
using XoPropertySetBool = void (*)(XoExecContext& context, XoNameRef key, bool value);
using XoPropertyGetInt = void (*)(XoExecContext& context, XoNameRef key, int32_t& r_value);
using XoPropertySetInt = void (*)(XoExecContext& context, XoNameRef key, int32_t value);
using XoPropertyGetUInt = void (*)(XoExecContext& context, XoNameRef key, uint32_t& r_value);
using XoPropertySetUInt = void (*)(XoExecContext& context, XoNameRef key, uint32_t value);
using XoPropertyGetDouble = void (*)(XoExecContext& context, XoNameRef key, double& r_value);
using XoPropertySetDouble = void (*)(XoExecContext& context, XoNameRef key, double value);
using XoPropertyGetValue = void (*)(XoExecContext& context, XoNameRef key, XoValueRef& r_value);
using XoPropertySetValue = void (*)(XoExecContext& context, XoNameRef key, XoValueRef value);
using XoPropertyGetName = void (*)(XoExecContext& context, XoNameRef key, XoNameRef& r_value);
using XoPropertySetName = void (*)(XoExecContext& context, XoNameRef key, XoNameRef value);
using XoPropertyGetString = void (*)(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
using XoPropertySetString = void (*)(XoExecContext& context, XoNameRef key, XoStringRef value);
using XoPropertyGetCustom = void (*)(XoExecContext& context, XoNameRef key, void* r_storage);
using XoPropertySetCustom = void (*)(XoExecContext& context, XoNameRef key, const void* storage);

// The first row whose property id is the id, whose effective flag is the given one (compared
// only for rows of a plain/effective pair) and whose array flag is `keyed`; null when none.
const XoPropertyTableRow* XoGlobalPropertyFind(uint32_t property_id, bool effective, bool keyed);
// The name of a global property the engine knows but whose row is not built yet, or null.
const char* XoGlobalPropertyPendingName(uint32_t property_id);

// The typed get and set of a row: the getter's native value as an execution value, and the
// value converted to the row's type and handed to the setter. A failed conversion leaves the
// status at error (a range error with its line) and the setter uncalled. Both answer whether
// the context is free of errors afterwards.
bool XoGlobalPropertyInvokeGetter(XoExecContext& context, const XoPropertyTableRow& row, XoNameRef key,
                                  XoExecValue& r_value);
bool XoGlobalPropertyInvokeSetter(XoExecContext& context, const XoPropertyTableRow& row, XoNameRef key,
                                  XoValueRef value);

// The number format record and its custom type "Engine.NumberFormat".
struct XoNumberFormat {
    uint16_t length;
    uint16_t maximum;
    uint16_t minimum;
};
extern const XoPropertyCustomType kXoNumberFormatType;

// The accessors of the properties that belong to the running handler (context_properties.cpp).
void XoEngineGetCaseSensitive(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetCaseSensitive(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetFormSensitive(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetFormSensitive(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetCenturyCutoff(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoEngineSetCenturyCutoff(XoExecContext& context, XoNameRef key, int32_t value);
void XoEngineGetConvertOctals(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetConvertOctals(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetItemDelimiter(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetItemDelimiter(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoEngineGetColumnDelimiter(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetColumnDelimiter(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoEngineGetRowDelimiter(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetRowDelimiter(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoEngineGetLineDelimiter(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetLineDelimiter(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoEngineGetWholeMatches(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetWholeMatches(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetUseSystemDate(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetUseSystemDate(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetUseUnicode(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetUseUnicode(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetNumberFormat(XoExecContext& context, XoNameRef key, void* r_format);
void XoEngineSetNumberFormat(XoExecContext& context, XoNameRef key, const void* format);
void XoEngineGetScriptExecutionErrors(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineGetScriptParsingErrors(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
