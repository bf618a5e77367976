// The accessors of the global properties that belong to the running handler: they read and
// write the execution context they are handed, so a change lasts as long as that context (the
// handler's run) and is seen by neither its caller nor the handlers it calls. Also the custom
// type of the number format.
#include "exec/global_properties.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "script/interpreter/exec_context.h"

namespace {

XoStringRef Retained(XoStringRef string) {
    return string != nullptr ? XoValueRetainAs(string) : nullptr;
}

bool ParseNumberFormat(XoExecContext&, XoStringRef text, void* r_storage) {
    auto* format = static_cast<XoNumberFormat*>(r_storage);
    XoNumberFormatParse(text, format->length, format->maximum, format->minimum);
    return true;
}

bool FormatNumberFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto* format = static_cast<const XoNumberFormat*>(storage);
    if (!XoNumberFormatBuild(format->length, format->maximum, format->minimum, r_text)) {
        context.status = kXoExecStatusError;
        return false;
    }
    return true;
}

void FreeNumberFormat(XoExecContext&, void*) {}

} // namespace

const XoPropertyCustomType kXoNumberFormatType = {"Engine.NumberFormat", sizeof(XoNumberFormat),
                                                  ParseNumberFormat, FormatNumberFormat, FreeNumberFormat};

// The compare options are stored inverted: a set bit means not sensitive.
void XoEngineGetCaseSensitive(XoExecContext& context, XoNameRef, bool& r_value) {
    r_value = context.getCaseSensitive();
}
void XoEngineSetCaseSensitive(XoExecContext& context, XoNameRef, bool value) {
    context.setCaseSensitive(value);
}
void XoEngineGetFormSensitive(XoExecContext& context, XoNameRef, bool& r_value) {
    r_value = context.getFormSensitive();
}
void XoEngineSetFormSensitive(XoExecContext& context, XoNameRef, bool value) {
    context.setFormSensitive(value);
}

void XoEngineGetCenturyCutoff(XoExecContext& context, XoNameRef, int16_t& r_value) {
    r_value = static_cast<int16_t>(context.centuryCutoff);
}
void XoEngineSetCenturyCutoff(XoExecContext& context, XoNameRef, int16_t value) {
    context.centuryCutoff = static_cast<uint16_t>(value);
}

void XoEngineGetConvertOctals(XoExecContext& context, XoNameRef, bool& r_value) {
    r_value = context.convertOctals != 0;
}
void XoEngineSetConvertOctals(XoExecContext& context, XoNameRef, bool value) {
    context.convertOctals = value ? 1 : 0;
}
void XoEngineGetWholeMatches(XoExecContext& context, XoNameRef, bool& r_value) {
    r_value = context.wholeMatches != 0;
}
void XoEngineSetWholeMatches(XoExecContext& context, XoNameRef, bool value) {
    context.wholeMatches = value ? 1 : 0;
}
void XoEngineGetUseSystemDate(XoExecContext& context, XoNameRef, bool& r_value) {
    r_value = context.useSystemDate != 0;
}
void XoEngineSetUseSystemDate(XoExecContext& context, XoNameRef, bool value) {
    context.useSystemDate = value ? 1 : 0;
}
void XoEngineGetUseUnicode(XoExecContext& context, XoNameRef, bool& r_value) {
    r_value = context.useUnicode != 0;
}
void XoEngineSetUseUnicode(XoExecContext& context, XoNameRef, bool value) {
    context.useUnicode = value ? 1 : 0;
}

// Any string is a delimiter, the empty string and several characters included.
void XoEngineGetItemDelimiter(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    r_value = Retained(context.itemDelimiter);
}
void XoEngineSetItemDelimiter(XoExecContext& context, XoNameRef, XoStringRef value) {
    context.setItemDelimiter(value);
}
void XoEngineGetColumnDelimiter(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    r_value = Retained(context.columnDelimiter);
}
void XoEngineSetColumnDelimiter(XoExecContext& context, XoNameRef, XoStringRef value) {
    context.setColumnDelimiter(value);
}
void XoEngineGetRowDelimiter(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    r_value = Retained(context.rowDelimiter);
}
void XoEngineSetRowDelimiter(XoExecContext& context, XoNameRef, XoStringRef value) {
    context.setRowDelimiter(value);
}
void XoEngineGetLineDelimiter(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    r_value = Retained(context.lineDelimiter);
}
void XoEngineSetLineDelimiter(XoExecContext& context, XoNameRef, XoStringRef value) {
    context.setLineDelimiter(value);
}

void XoEngineGetNumberFormat(XoExecContext& context, XoNameRef, void* r_format) {
    auto* format = static_cast<XoNumberFormat*>(r_format);
    format->length = context.numberFormatWidth;
    format->maximum = context.numberFormatTrailing;
    format->minimum = context.numberFormatForce;
}
void XoEngineSetNumberFormat(XoExecContext& context, XoNameRef, const void* format) {
    const auto* record = static_cast<const XoNumberFormat*>(format);
    context.numberFormatWidth = record->length;
    context.numberFormatTrailing = record->maximum;
    context.numberFormatForce = record->minimum;
}

// This system carries no error texts (errors are reported by number): both lists read as empty.
void XoEngineGetScriptExecutionErrors(XoExecContext&, XoNameRef, XoStringRef& r_value) {
    r_value = nullptr;
}
void XoEngineGetScriptParsingErrors(XoExecContext&, XoNameRef, XoStringRef& r_value) {
    r_value = nullptr;
}
