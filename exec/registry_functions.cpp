// The registry functions of the script language: the secure-mode check (682 for reading and
// writing), the conversion of a value by its type, and the system interface's error text in
// "the result".
#include "exec/library_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"

namespace {

// The registry's own type codes, which Set hands to the system interface unchanged. Only the types
// that Set converts as text are listed; a value for any other code goes there as bytes.
enum : uint32_t {
    kTypeNone = 0,
    kTypeString = 1,
    kTypeExpandString = 2,
    kTypeLink = 6,
    kTypeMultiString = 7
};

bool TakesString(uint32_t type) {
    return type == kTypeString || type == kTypeExpandString || type == kTypeLink || type == kTypeMultiString;
}

// Marks only the status and records no error of its own. The functions below leave through it
// before they write any output, so after a failure the caller's variables are as they were.
void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// The error text (taken over) into the result, or the result emptied when there is none.
void Report(XoExecContext& context, XoStringRef error) {
    // Released when the function ends, so a caller gives up its reference and must not use the
    // text afterwards.
    XoAutoRef<XoString> held(error);
    if (error == nullptr)
        context.clearResult();
    else
        context.setResult(error);
}

// A value read as text: strings as they are, bytes as one character each.
bool TextOfValue(XoValueRef value, XoStringRef& r_text) {
    if (value == nullptr) return XoStringCopy(kXoEmptyString, r_text);
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeData) {
        auto data = static_cast<XoDataRef>(value);
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(XoDataGetBytePtr(data)),
                                             XoDataGetLength(data), r_text);
    }
    // The cast is unchecked: a value that is neither null nor data must be a string.
    return XoStringCopy(static_cast<XoStringRef>(value), r_text);
}

// Ends in one of three ways: a failure marks the status and leaves the outputs alone; an error
// text goes into the result, with an empty string and an empty type as outputs; a success empties
// the result and gives the value as text. A caller that does not want the type passes null for
// r_type.
void Query(XoExecContext& context, XoStringRef key, XoStringRef* r_type, XoStringRef& r_string) {
    if (!XoSecureModeCheckRegistryRead(context.line, context.column)) return Fail(context);
    XoAutoRef<XoValueHeader> value;
    XoAutoRef<XoString> type;
    XoStringRef error = nullptr;
    XoValueRef read = nullptr;
    XoStringRef type_name = nullptr;
    if (!XoSystemQueryRegistry(key, read, type_name, error)) {
        XoValueRelease(read);
        XoValueRelease(type_name);
        XoValueRelease(error);
        return Fail(context);
    }
    value.reset(read);
    type.reset(type_name);
    XoAutoRef<XoString> text;
    // An error text skips the conversion, so reaching the next line without one means that the
    // conversion itself failed.
    if (error != nullptr || !TextOfValue(value.get(), text.out())) {
        if (error == nullptr) return Fail(context);
        if (!XoStringCopy(kXoEmptyString, text.out())) return Fail(context);
        type.reset();
    }
    Report(context, error);
    // The caller owns the type it gets; the shared empty string is therefore retained before it is
    // handed out.
    if (r_type != nullptr) *r_type = type.get() != nullptr ? type.take() : XoValueRetainAs(kXoEmptyString);
    r_string = text.take();
}

// r_result tells whether the system interface took the value without an error text. The untyped
// command passes a null type name.
void Set(XoExecContext& context, XoStringRef key, XoValueRef value, XoStringRef type_name, bool& r_result) {
    if (!XoSecureModeCheckRegistryWrite(context.line, context.column)) return Fail(context);
    uint32_t type = XoRegistryTypeFromName(type_name);
    // Text types take the value as a string, the others as its bytes; "none" takes nothing.
    XoAutoRef<XoValueHeader> converted;
    if (TakesString(type) || type == kTypeNone) {
        XoStringRef text = nullptr;
        if (!TextOfValue(value, text)) return Fail(context);
        converted.reset(text);
    } else if (value != nullptr && XoValueGetTypeCode(value) == kXoValueTypeCodeData) {
        // converted releases what it holds, so the caller's data needs a reference of its own
        // here.
        converted.reset(XoValueRetain(value));
    } else {
        XoAutoRef<XoString> text;
        XoDataRef bytes = nullptr;
        // The bytes are the characters of the text, not a number it spells: "12" becomes the two
        // bytes 0x31 and 0x32.
        if (!TextOfValue(value, text.out()) ||
            !XoStringEncode(text.get(), kXoStringEncodingNative, false, bytes))
            return Fail(context);
        converted.reset(bytes);
    }
    XoStringRef error = nullptr;
    // A failed call only answers false: unlike in a query or a deletion, the status and the result
    // stay untouched.
    if (!XoSystemSetRegistry(key, converted.get(), type, error)) {
        XoValueRelease(error);
        r_result = false;
        return;
    }
    r_result = error == nullptr;
    Report(context, error);
}

} // namespace

void XoFilesEvalQueryRegistry(XoExecContext& context, XoStringRef key, XoStringRef& r_string) {
    Query(context, key, nullptr, r_string);
}

void XoFilesEvalQueryRegistryWithType(XoExecContext& context, XoStringRef key, XoStringRef& r_type,
                                      XoStringRef& r_string) {
    Query(context, key, &r_type, r_string);
}

void XoFilesEvalSetRegistry(XoExecContext& context, XoStringRef key, XoValueRef value, bool& r_result) {
    Set(context, key, value, nullptr, r_result);
}

void XoFilesEvalSetRegistryWithType(XoExecContext& context, XoStringRef key, XoValueRef value,
                                    XoStringRef type, bool& r_result) {
    Set(context, key, value, type, r_result);
}

void XoFilesEvalDeleteRegistry(XoExecContext& context, XoStringRef key, bool& r_result) {
    if (!XoSecureModeCheckRegistryWrite(context.line, context.column)) return Fail(context);
    XoStringRef error = nullptr;
    if (!XoSystemDeleteRegistry(key, error)) {
        XoValueRelease(error);
        return Fail(context);
    }
    r_result = error == nullptr;
    Report(context, error);
}

void XoFilesEvalListRegistry(XoExecContext& context, XoStringRef key, XoStringRef& r_string) {
    if (!XoSecureModeCheckRegistryRead(context.line, context.column)) return Fail(context);
    XoStringRef list = nullptr;
    XoStringRef error = nullptr;
    if (!XoSystemListRegistry(key, list, error)) {
        XoValueRelease(list);
        XoValueRelease(error);
        return Fail(context);
    }
    // A missing list becomes the empty string, so the caller gets a string even when an error text
    // is reported.
    if (list == nullptr && !XoStringCopy(kXoEmptyString, list)) {
        XoValueRelease(error);
        return Fail(context);
    }
    Report(context, error);
    r_string = list;
}
