// The global property table: the properties a script reads or sets without naming an object
// ("the itemDelimiter", "set the caseSensitive to true"). Its rows are property-table rows
// (objects/property_table.h) whose accessors take the key; they convert through the typed
// property access like every other row. Properties the engine knows but whose rows are not
// built yet answer the not-built error with their name.
#pragma once

#include "foundation/values/value.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoExecContext;

// The engine's global properties, searched from the first row.
extern const XoPropertyInfo* const XoGlobalPropertyTable;
extern const uint32_t XoGlobalPropertyTableCount;

// The first row whose property id is the id, whose effective flag is the given one (compared
// only for rows of a plain/effective pair) and whose array flag is `keyed`; null when none.
const XoPropertyInfo* XoGlobalPropertyFind(uint32_t property_id, bool effective, bool keyed);
// The name of a global property the engine knows but whose row is not built yet, or null.
const char* XoGlobalPropertyPendingName(uint32_t property_id);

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
void XoEngineGetCenturyCutoff(XoExecContext& context, XoNameRef key, int16_t& r_value);
void XoEngineSetCenturyCutoff(XoExecContext& context, XoNameRef key, int16_t value);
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
