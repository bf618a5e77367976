// Variables, globals, containers, variable references and parameters.
#include "script/interpreter/variables.h"

#include "objects/parent_script.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/concat_text.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/stack_guard.h"
#include "script/nodes/operator_nodes.h"
#include "script/parse/script_errors.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <typeinfo>
#include <unordered_map>

// Stores and fetches script variables: a put or read resolves a variable reference to a variable
// plus a path of keys, then works on that variable's value, which is a real or a value handle.
// References with at most one subscript avoid building a container where they can; the rest
// collect their keys in one first. Values are reference-counted, so a string, byte string or array
// is changed in place when mutable and held by its variable alone, and copied otherwise. Puts
// report the change so that environment settings, the message box and watched variables can
// follow. Globals are shared through this list and a hash index, which are filled together and
// must be emptied together. The parsers at the end build the subscripts and parameter lists that
// the evaluation uses.
XoVariable* Xoglobals = nullptr;

namespace {

// Writes the text as UTF-8 to standard output, with a line feed unless it ends with one.
void ShowOnStandardOutput(XoStringRef text) {
    // The conversion allocates the bytes and this function frees them. Writing by count rather
    // than as a C string keeps text that contains a zero character whole.
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(text, bytes, count)) return;
    std::fwrite(bytes, 1, count, stdout);
    // The test for zero comes first because `count` is unsigned: for empty text `count - 1` would
    // wrap round and index far outside the buffer. Empty text therefore prints one line feed.
    if (count == 0 || bytes[count - 1] != '\n') std::fputc('\n', stdout);
    std::fflush(stdout);
    XoMemoryDeleteArray(bytes);
}

// The name's text as UTF-8, for the environment.
std::string NameText(XoNameRef name) {
    char* bytes = nullptr;
    uint32_t count = 0;
    // Failure gives an empty string, which callers treat as a name with no "$", so nothing is read
    // from or written to the environment for it.
    if (!XoStringConvertToUTF8(XoNameGetString(name), bytes, count)) return std::string();
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// "$1" ... "$n" and "$#" are the command line, never the environment.
bool MirrorsEnvironment(const std::string& text) {
    // The size test guards `text[1]` and also turns away a lone "$". So "$PATH" passes, while "$",
    // "$#", "$1" and "$12" do not; only the first character after "$" is looked at, so "$1abc" is
    // refused as well.
    return text.size() > 1 && text[0] == '$' && !(text[1] >= '0' && text[1] <= '9') && text[1] != '#';
}

// Native numbers other than reals become reals, and other payloads value handles, so that a
// variable holds only handles or reals.
bool NormalizeForStorage(XoExecContext& context, XoExecValue& x_value) {
    // The three native number cases convert the payload and fall out of the switch to the line
    // that retags the value as a real, so an integer 7 is stored as 7.0. The payload must be read
    // under its old type before that tag changes.
    switch (x_value.type) {
    case kXoExecValueTypeUnsigned:
        x_value.payload.real = x_value.payload.unsignedValue;
        break;
    case kXoExecValueTypeInteger:
        x_value.payload.real = x_value.payload.integer;
        break;
    case kXoExecValueTypeFloat:
        x_value.payload.real = x_value.payload.floatValue;
        break;
    default:
        // This relies on the order of the type constants: those up to kXoExecValueTypeNumber can
        // already be stored as they are. Other payloads are converted to a value handle, which can
        // fail.
        if (x_value.type == kXoExecValueTypeReal || x_value.type <= kXoExecValueTypeNumber) return true;
        return XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeValue);
    }
    x_value.type = kXoExecValueTypeReal;
    return true;
}

// The typed value as a handle (new reference); consumes it.
bool TakeValueHandle(XoExecContext& context, XoExecValue& x_value, XoValueRef& r_value) {
    // A null value reads as the empty string. It is retained like any other result, so the caller
    // can release what it gets without knowing which case it was.
    if (x_value.type == kXoExecValueTypeNull) {
        r_value = XoValueRetain(kXoEmptyString);
        return true;
    }
    if (!XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeValue)) return false;
    r_value = x_value.payload.value;
    // The reference moves to `r_value`. Leaving the old handle in `x_value` would let a later
    // release of it drop a reference that now belongs to the caller.
    x_value = XoExecValueMakeNull();
    return true;
}

void SetEmptyString(XoExecValue& r_value) {
    // The shared empty string is retained because whoever releases the value later gives up one
    // reference, as for any other handle.
    XoExecValueSetValue(r_value, XoValueRetain(kXoEmptyString));
}

// Tells the caller where the key is and whether an error is already recorded. kText means the text
// holder has it and kValue that the value handle has it. After kFailed the errors are in place and
// the caller just stops; after kTextFailed the caller must still raise the subscript error itself.
enum class SubscriptResult { kFailed, kText, kTextFailed, kValue };

// What the typed evaluation adds when a subscript fails: the subscript's code at the
// context's position.
void FailSubscript(XoExecContext& context) {
    // The position used is the context's, left by whatever failed inside the subscript. This
    // differs from failSubscriptKey, which first moves the position to the variable reference.
    Xoexecerrors.addAt(kXoExecErrorSubscript, context.line, context.column);
    context.status = kXoExecStatusError;
}

// Evaluates a subscript as the value-typed evaluation would (the same errors, under the
// subscript's error code), but where the key's text can be had without making the value and
// its string first, gives that text at once: a concatenation ("k" & i) appends its operands'
// texts, a computed number its formatted text. kTextFailed: memory ran out formatting the
// number (the key cannot be made, as when its name cannot).
SubscriptResult EvalSubscript(XoExecContext& context, XoExpression* subscript, XoValueRef& r_value,
                              XoConcatText& r_text) {
    // A missing subscript, or one nested too deep for the stack, skips the short cuts and goes to
    // evalExprAsValue below under the same error code. The stack must be asked before appendText
    // or eval recurses into the subscript.
    if (subscript != nullptr && !XoStackIsExhaustedForNesting()) {
        // The exact type is tested because the cast calls XoConcatOperator's own appendText. For
        // "k" & i with i holding 3, the pieces go straight into `r_text` and no joined string
        // value is made for the key.
        if (XoNodeIsExactly<XoConcatOperator>(subscript)) {
            if (!static_cast<XoConcatOperator*>(subscript)->appendText(context, r_text)) {
                FailSubscript(context);
                return SubscriptResult::kFailed;
            }
            return SubscriptResult::kText;
        }
        XoExecValue value = XoExecValueMakeNull();
        subscript->eval(context, value);
        if (context.hasError()) {
            // The evaluation may have left a partial result before it failed, so it is released
            // before the error is reported.
            XoExecValueRelease(value);
            FailSubscript(context);
            return SubscriptResult::kFailed;
        }
        // A real is formatted into `r_text` without making a number object. Other native number
        // types take the conversion below and come back as a value handle.
        if (value.type == kXoExecValueTypeReal) {
            return r_text.appendReal(context, value.payload.real) ? SubscriptResult::kText
                                                                  : SubscriptResult::kTextFailed;
        }
        XoExecValueConvertInPlace(context, value, kXoExecValueTypeValue);
        if (context.hasError()) {
            FailSubscript(context);
            return SubscriptResult::kFailed;
        }
        r_value = value.payload.value;
        return SubscriptResult::kValue;
    }
    if (!context.evalExprAsValue(subscript, kXoExecErrorSubscript, r_value)) return SubscriptResult::kFailed;
    return SubscriptResult::kValue;
}

// The native characters of a subscript's value that is a string held as native text, else null.
const char* NativeKeyText(XoValueRef key, uint32_t& r_count) {
    // The characters are lent by `key`, so the caller must keep holding that value while it uses
    // them. `r_count` is set only when the result is not null.
    if (XoValueGetTypeCode(key) != kXoValueTypeCodeString) return nullptr;
    XoStringRef string = reinterpret_cast<XoStringRef>(key);
    const char* chars = XoStringGetNativeCharPtr(string);
    if (chars != nullptr) r_count = XoStringGetLength(string);
    return chars;
}

// Appends the key (or keys) a subscript's value names: a non-empty array is a
// multi-dimensional index, its elements 1, 2, ... in order; anything else names the key of its
// text. False when memory runs out.
bool AppendValueKeys(XoExecContext& context, XoContainer& x_container, XoValueRef key) {
    // An empty array does not count as an index with no keys: it falls through to the text
    // conversion below and adds one key. Without that, a subscript holding an empty array would
    // address the whole variable.
    if (XoValueGetTypeCode(key) == kXoValueTypeCodeArray && !XoValueIsEmpty(key)) {
        XoArrayRef keys = reinterpret_cast<XoArrayRef>(key);
        // Elements are fetched by number from 1, so an array holding "x" at 1 and "y" at 2 appends
        // "x" and then "y", as if both subscripts had been written out. If a step fails, keys
        // appended before it stay in the container, so the caller must discard the container and
        // not use its path.
        for (uint32_t k = 1; k <= XoArrayGetCount(keys); k++) {
            XoValueRef element;
            XoAutoRef<XoString> text;
            XoAutoRef<XoName> element_name;
            if (!XoArrayFetchValueAtIndex(keys, static_cast<int32_t>(k), element) ||
                !context.convertToString(element, text.out()) ||
                !XoNameCreate(text.get(), element_name.out()) || !x_container.appendKey(element_name.get()))
                return false;
        }
        return true;
    }
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> name;
    return context.convertToString(key, text.out()) && XoNameCreate(text.get(), name.out()) &&
           x_container.appendKey(name.get());
}

} // namespace

// Starts out writing to standard output. Being a plain function pointer, it can be pointed at
// another sink with the same signature.
XoMessageBoxSink XoMessageBoxShow = ShowOnStandardOutput;

// Variables.

XoVariable::XoVariable(XoNameRef name_) : name(XoValueRetainAs(name_)) {}

// Gives null when memory runs out instead of throwing, so callers must test the result. A new
// variable is not in the globals list or the index; XoVariableEnsureGlobal adds it there.
XoVariable* XoVariable::Create(XoNameRef name) {
    return new (std::nothrow) XoVariable(name);
}

XoVariable::~XoVariable() {
    XoExecValueRelease(value);
    XoValueRelease(name);
}

// Swaps a native real for a number object in place, for callers that need a handle. Any other
// stored type, null included, is left alone and counts as success. A real owns no reference, so
// nothing has to be released before the overwrite.
bool XoVariable::ensureValueHandle() {
    if (value.type != kXoExecValueTypeReal) return true;
    XoNumberRef number;
    if (!XoNumberCreateWithReal(value.payload.real, number)) return false;
    XoExecValueSetValue(value, number);
    return true;
}

XoValueRef XoVariable::getValue() {
    // An unset variable reads as its own name while `unquoted` is set, and as empty otherwise. The
    // returned handle is borrowed: it is not retained here, so a caller that keeps it beyond the
    // next change of the variable must retain it.
    if (value.type == kXoExecValueTypeNull)
        return unquoted ? static_cast<XoValueRef>(name) : static_cast<XoValueRef>(kXoEmptyString);
    // Reading can change how the value is stored, from a real to a number object. If that object
    // cannot be made, the caller gets the empty string and the real stays as it was.
    if (!ensureValueHandle()) return kXoEmptyString;
    return value.payload.value;
}

bool XoVariable::isArray() const {
    // The type test must come first: for a real the payload holds a number, not a pointer that
    // could be asked for its type code.
    return XoExecValueIsValueHandle(value.type) &&
           XoValueGetTypeCode(value.payload.value) == kXoValueTypeCodeArray;
}

// Gives the caller its own reference and returns true on every path. A key that is not there, or a
// path into a value that is not an array, reads as empty rather than as an error, so scripts can
// read entries they have not set.
bool XoVariable::evalTyped(XoExecContext& context, const XoNameRef* path, uint32_t length,
                           XoExecValue& r_value) {
    if (length == 0) {
        if (value.type == kXoExecValueTypeNull) {
            XoExecValueSetValue(r_value, XoValueRetain(unquoted ? static_cast<XoValueRef>(name)
                                                                : static_cast<XoValueRef>(kXoEmptyString)));
            return true;
        }
        XoExecValueCopy(value, r_value);
        return true;
    }
    XoValueRef element;
    if (isArray() && XoArrayFetchValueOnPath(reinterpret_cast<XoArrayRef>(value.payload.value),
                                             context.getCaseSensitive(), path, length, element)) {
        // The array lends the element, so it is retained before it is handed out; otherwise a
        // later change to the array could free it under the caller.
        XoExecValueSetValue(r_value, XoValueRetain(element));
        return true;
    }
    SetEmptyString(r_value);
    return true;
}

// The one-key form of evalTyped: it looks the entry up by the key's characters and hash, so
// reading a missing entry does not create a name for it. A variable that is not an array gives
// empty.
void XoVariable::evalTypedAtText(XoExecContext& context, const XoArrayTextKey& key, XoExecValue& r_value) {
    XoValueRef element;
    if (isArray() && XoArrayFetchValueWithTextKey(reinterpret_cast<XoArrayRef>(value.payload.value),
                                                  context.getCaseSensitive(), key, element)) {
        XoExecValueSetValue(r_value, XoValueRetain(element));
        return;
    }
    SetEmptyString(r_value);
}

void XoVariable::setValue(XoValueRef new_value) {
    // Retained before the old value is released, since the new value may be the old one itself or
    // be held only by it, such as an element of the array being replaced. This does not touch
    // `unquoted` and does not report the change; the put methods do both.
    XoValueRetain(new_value);
    XoExecValueRelease(value);
    XoExecValueSetValue(value, new_value);
}

void XoVariable::setReal(double number) {
    // The old handle is released while the type still says there is one. Setting the real first
    // would overwrite the pointer and leak its reference.
    XoExecValueRelease(value);
    value.payload.real = number;
    value.type = kXoExecValueTypeReal;
}

// A mutable array that only this variable holds is changed in place, so that filling an array
// key by key costs time in proportion to the keys added, not a copy of the whole array per key.
// A shared array is copied first (the other holders keep theirs as it was): null then.
XoArrayRef XoVariable::arrayToChangeInPlace() const {
    if (!isArray()) return nullptr;
    XoArrayRef array = reinterpret_cast<XoArrayRef>(value.payload.value);
    return XoArrayIsMutable(array) && XoValueGetRetainCount(array) == 1 ? array : nullptr;
}

// Stores at a path and takes its own reference to the value. If the variable holds something other
// than an array, a new array replaces it: with x holding "hello", storing at x["a"] leaves an
// array with one entry, and "hello" is gone. Reporting the change is left to the caller.
bool XoVariable::storeAtPath(const XoNameRef* path, uint32_t length, bool case_sensitive,
                             XoValueRef new_value) {
    if (length == 0) {
        setValue(new_value);
        return true;
    }
    // An array put into one of its own elements is also held by the caller's handle, so its count
    // is at least 2 and it takes the copying path. Storing it in place would make the array
    // contain itself.
    if (XoArrayRef own = arrayToChangeInPlace())
        return XoArrayStoreValueOnPath(own, case_sensitive, path, length, new_value);
    XoAutoRef<XoArray> array;
    if (isArray()) {
        if (!XoArrayMutableCopy(reinterpret_cast<XoArrayRef>(value.payload.value), array.out())) return false;
    } else if (!XoArrayCreateMutable(array.out())) {
        return false;
    }
    if (!XoArrayStoreValueOnPath(array.get(), case_sensitive, path, length, new_value)) return false;
    // The old value goes only after the copy has taken the new entry, so a failed copy or store
    // leaves the variable as it was.
    XoExecValueRelease(value);
    XoExecValueSetValue(value, array.take());
    return true;
}

void XoVariable::clearUnquoted() {
    if (!unquoted) return;
    unquoted = 0;
    // The name may also have been stored as the value itself. It is dropped together with the
    // flag, as otherwise the variable would go on reading as its name after a put. A value that
    // merely has the same text is a different handle and is kept.
    if (XoExecValueIsValueHandle(value.type) && value.payload.value == name) XoExecValueRelease(value);
}

// Makes the joined value and returns a new reference; storing it is up to the caller. Bytes put
// after an empty value stay bytes, so a byte string can be started from an unset variable, while
// bytes put after the text "ab" are converted and the result is text.
bool XoVariable::appendValue(XoExecContext& context, XoValueRef current, XoValueRef addition, bool before,
                             XoValueRef& r_value) {
    // Bytes join bytes; anything else joins as text.
    if (XoValueGetTypeCode(addition) == kXoValueTypeCodeData &&
        (XoValueGetTypeCode(current) == kXoValueTypeCodeData || XoValueIsEmpty(current))) {
        XoAutoRef<XoData> current_data;
        if (!context.convertToData(current, current_data.out())) return false;
        XoDataRef added = reinterpret_cast<XoDataRef>(addition);
        XoDataRef joined;
        if (!(before ? XoDataCreateWithData(joined, added, current_data.get())
                     : XoDataCreateWithData(joined, current_data.get(), added)))
            return false;
        r_value = joined;
        return true;
    }
    XoAutoRef<XoString> text;
    XoAutoRef<XoString> added;
    if (!context.convertToMutableString(current, text.out()) ||
        !context.convertToString(addition, added.out()))
        return false;
    if (!(before ? XoStringPrepend(text.get(), added.get()) : XoStringAppend(text.get(), added.get())))
        return false;
    r_value = text.take();
    return true;
}

// Must be true before textToChange is called, because that method casts the payload to a string
// without a check of its own.
bool XoVariable::holdsString() const {
    return XoExecValueIsValueHandle(value.type) && value.payload.value != nullptr &&
           XoValueGetTypeCode(value.payload.value) == kXoValueTypeCodeString;
}

// The string the variable holds, made mutable and held by the variable alone: an immutable
// string with no other holder becomes mutable without a copy; a shared one is copied once, and
// later puts find it mutable and unshared. Null (status error) when memory runs out.
XoStringRef XoVariable::textToChange(XoExecContext& context) {
    XoStringRef text = static_cast<XoStringRef>(value.payload.value);
    if (XoStringIsMutable(text) && XoValueGetRetainCount(text) == 1) return text;
    XoStringRef mutable_text = nullptr;
    if (!XoStringMutableCopy(text, mutable_text)) {
        context.status = kXoExecStatusError;
        return nullptr;
    }
    // The copy is complete before the old string is released, so running out of memory above
    // leaves the variable's text intact.
    XoExecValueRelease(value);
    XoExecValueSetValue(value, mutable_text);
    return mutable_text;
}

// Putting text before or after a variable that alone holds a string changes that string in
// place, so that building a text piece by piece costs time in proportion to what is added, not
// to what is already there. False (without an error) when the fast path does not apply.
XoDataRef XoVariable::dataToChange(XoExecContext& context) {
    // Null has two meanings here: the variable does not hold bytes, which is no error, or the copy
    // failed, in which case the context's status is set. Callers tell them apart by the status.
    if (!XoExecValueIsValueHandle(value.type) || value.payload.value == nullptr ||
        XoValueGetTypeCode(value.payload.value) != kXoValueTypeCodeData)
        return nullptr;
    XoDataRef data = static_cast<XoDataRef>(value.payload.value);
    if (XoDataIsMutable(data) && XoValueGetRetainCount(data) == 1) return data;
    XoDataRef mutable_data = nullptr;
    if (!XoDataMutableCopy(data, mutable_data)) {
        context.status = kXoExecStatusError;
        return nullptr;
    }
    XoExecValueRelease(value);
    XoExecValueSetValue(value, mutable_data);
    return mutable_data;
}

// Tries to join without building a new value, and reports the change itself when it succeeds. On
// false the caller must look at the context's status: with no error set nothing was changed and
// the general path takes over; with an error set the put has failed.
bool XoVariable::appendInPlace(XoExecContext& context, XoValueRef addition, bool before) {
    if (XoValueGetTypeCode(addition) == kXoValueTypeCodeData) {
        // Bytes after bytes: added to the variable's own bytes, as text is below.
        if (before) return false;
        XoDataRef data = dataToChange(context);
        if (data == nullptr) return false;
        if (!XoDataAppend(data, static_cast<XoDataRef>(addition))) {
            context.failOutOfMemory();
            return false;
        }
        noteChanged(context);
        return true;
    }
    if (!holdsString()) return false;
    XoAutoRef<XoString> added;
    if (!context.convertToString(addition, added.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    // If the addition is the variable's own string, as in putting x after x, the caller's handle
    // raises its count to at least 2. The variable then gets a separate copy to change, and the
    // text being read is not the text being extended.
    XoStringRef text = textToChange(context);
    if (text == nullptr) return false;
    if (!(before ? XoStringPrepend(text, added.get()) : XoStringAppend(text, added.get()))) {
        context.failOutOfMemory();
        return false;
    }
    noteChanged(context);
    return true;
}

// Appends the pieces of a concatenation directly to the variable's string, without joining them
// first. It puts text after the variable, not before it. False without an error status means that
// the general put has to do the work.
bool XoVariable::appendConcatInPlace(XoExecContext& context, const XoConcatText& text) {
    clearUnquoted();
    // Bytes and bytes join as bytes, which the general put decides about.
    if (!holdsString() || text.dataPieces() == 2) return false;
    XoStringRef changed = textToChange(context);
    if (changed == nullptr) return false;
    if (!text.appendTo(changed)) {
        context.failOutOfMemory();
        return false;
    }
    notifyChanged(context, true);
    return true;
}

bool XoVariable::putTypedValue(XoExecContext& context, XoExecValue& x_value, const XoNameRef* path,
                               uint32_t length, uint32_t mode) {
    // Done before the current value is read. For an unset variable foo that reads as its name,
    // putting "x" after it would otherwise give "foox"; with the flag cleared, it gives "x".
    clearUnquoted();
    if (!NormalizeForStorage(context, x_value)) return false;
    // The common whole-variable put moves the value in without making a handle, so a real stays a
    // native real. Nulling `x_value` keeps the caller from releasing what the variable now owns.
    if (mode == kXoPutModeInto && length == 0) {
        XoExecValueRelease(value);
        value = x_value;
        x_value = XoExecValueMakeNull();
        noteChanged(context);
        return true;
    }
    XoAutoRef<XoValueHeader> added;
    if (!TakeValueHandle(context, x_value, added.out())) return false;
    if (mode == kXoPutModeInto) {
        if (!storeAtPath(path, length, context.getCaseSensitive(), added.get())) {
            context.failOutOfMemory();
            return false;
        }
        noteChanged(context);
        return true;
    }
    // Worth trying only for the whole variable: an element's text lives inside the array and goes
    // through the read, join and store below.
    if (length == 0 && appendInPlace(context, added.get(), mode == kXoPutModeBefore)) return true;
    // A false answer from appendInPlace covers both "does not apply" and "failed". Without this
    // test, a put that ran out of memory would be tried again by the slower path.
    if (context.status == kXoExecStatusError) return false;
    XoExecValue current_typed = XoExecValueMakeNull();
    // The current value is read as a separate reference, joined into a new value and stored over
    // the old one. With a["n"] holding "ab", putting "c" before it reads "ab", makes "cab" and
    // stores that at the same key.
    evalTyped(context, path, length, current_typed);
    XoAutoRef<XoValueHeader> current;
    XoAutoRef<XoValueHeader> joined;
    if (!TakeValueHandle(context, current_typed, current.out()) ||
        !appendValue(context, current.get(), added.get(), mode == kXoPutModeBefore, joined.out()) ||
        !storeAtPath(path, length, context.getCaseSensitive(), joined.get())) {
        context.failOutOfMemory();
        return false;
    }
    noteChanged(context);
    return true;
}

// The one-key form of putTypedValue. "Before" and "after" first turn the addition into the joined
// value, so that all modes end in the same single store. The key's characters are borrowed and
// must stay valid until that store is done.
bool XoVariable::putTypedValueAtText(XoExecContext& context, XoExecValue& x_value, const XoArrayTextKey& key,
                                     uint32_t mode) {
    clearUnquoted();
    if (!NormalizeForStorage(context, x_value)) return false;
    XoAutoRef<XoValueHeader> added;
    if (!TakeValueHandle(context, x_value, added.out())) return false;
    if (mode != kXoPutModeInto) {
        XoExecValue current_typed = XoExecValueMakeNull();
        evalTypedAtText(context, key, current_typed);
        XoAutoRef<XoValueHeader> current;
        XoAutoRef<XoValueHeader> joined;
        if (!TakeValueHandle(context, current_typed, current.out()) ||
            !appendValue(context, current.get(), added.get(), mode == kXoPutModeBefore, joined.out())) {
            context.failOutOfMemory();
            return false;
        }
        added = std::move(joined);
    }
    if (!storeAtText(key, context.getCaseSensitive(), added.get())) {
        context.failOutOfMemory();
        return false;
    }
    noteChanged(context);
    return true;
}

bool XoVariable::storeAtText(const XoArrayTextKey& key, bool case_sensitive, XoValueRef new_value) {
    // An unshared array is given the text key directly. Otherwise the key is made into a name,
    // using the hash already computed, and the general store with a path of length 1 handles the
    // copy or the new array.
    if (XoArrayRef own = arrayToChangeInPlace())
        return XoArrayStoreValueWithTextKey(own, case_sensitive, key, new_value);
    XoAutoRef<XoName> key_name;
    if (!XoNameCreateWithNativeCharsAndHash(key.chars, key.count, key.hash, key_name.out())) return false;
    XoNameRef path[] = {key_name.get()};
    return storeAtPath(path, 1, case_sensitive, new_value);
}

bool XoVariable::putValue(XoExecContext& context, XoValueRef new_value, const XoNameRef* path,
                          uint32_t length, uint32_t mode) {
    XoExecValue typed;
    // The extra reference is what putTypedValue consumes, so the caller still owns its `new_value`
    // afterwards.
    XoExecValueSetValue(typed, XoValueRetain(new_value));
    return putTypedValue(context, typed, path, length, mode);
}

void XoVariable::clear() {
    XoExecValueRelease(value);
    unquoted = 0;
    if (environment) {
        std::string text = NameText(name);
        // Adding 1 skips the "$", so clearing $HOME unsets HOME in the process environment and
        // does not leave it set to empty. Names such as $1 also carry the environment flag and are
        // filtered out here.
        if (MirrorsEnvironment(text)) unsetenv(text.c_str() + 1);
    }
}

void XoVariable::rename(XoNameRef new_name) {
    // Retaining first keeps the name alive when the new name is the one already held.
    XoValueRetain(new_name);
    XoValueRelease(name);
    name = new_name;
}

bool XoVariable::clearAtPath(XoExecContext& context, const XoNameRef* path, uint32_t length) {
    if (length == 0) {
        clear();
        return true;
    }
    // With no array there is no entry to remove, so this succeeds and keeps the value. Creating an
    // array here would destroy a plain string just because one of its supposed elements was
    // deleted.
    if (!isArray()) return true;
    if (XoArrayRef own = arrayToChangeInPlace())
        return XoArrayRemoveValueOnPath(own, context.getCaseSensitive(), path, length);
    // Other holders of a shared array must keep the entry, so it is removed from a copy, which
    // replaces the variable's value only once both steps have succeeded.
    XoAutoRef<XoArray> array;
    if (!XoArrayMutableCopy(reinterpret_cast<XoArrayRef>(value.payload.value), array.out()) ||
        !XoArrayRemoveValueOnPath(array.get(), context.getCaseSensitive(), path, length))
        return false;
    XoExecValueRelease(value);
    XoExecValueSetValue(value, array.take());
    return true;
}

// Passes the current value on to whatever follows this variable. The environment and message box
// are served whatever `changed` says; watched variables are checked only when it is true. The text
// conversion is skipped for ordinary variables, which keeps frequent puts cheap.
void XoVariable::notifyChanged(XoExecContext& context, bool changed) {
    if (environment || messageBox) {
        XoAutoRef<XoString> text;
        if (!context.convertToString(getValue(), text.out())) return;
        if (environment) {
            std::string key = NameText(name);
            if (MirrorsEnvironment(key)) {
                char* bytes = nullptr;
                uint32_t count = 0;
                if (XoStringConvertToUTF8(text.get(), bytes, count)) {
                    // setenv needs a zero-terminated string, which the converted bytes with their
                    // separate count are not taken to be, so they pass through a std::string. The
                    // final 1 makes it replace an existing setting.
                    setenv(key.c_str() + 1, std::string(bytes, count).c_str(), 1);
                    XoMemoryDeleteArray(bytes);
                }
            }
        }
        // The debugger's hook sends "msgchanged" and shows the text when nobody handles it.
        if (messageBox) XoDebuggerSetMessage(context, text.get());
    }
    if (changed && XoDebuggerWatchCount() > 0) XoDebuggerCheckWatchedVariables(context, *this);
}

// Globals.

namespace {

// The globals by the caseless hash of their names: a global is found without walking the list.
std::unordered_multimap<uint32_t, XoVariable*>& GlobalIndex() {
    // A function-local static is built on first use, so it is ready even if a global is made
    // during static initialisation. It holds borrowed pointers; the variables are owned by the
    // Xoglobals list.
    static std::unordered_multimap<uint32_t, XoVariable*> index;
    return index;
}

} // namespace

XoVariable* XoVariableFindGlobal(XoNameRef name) {
    if (name == nullptr) return nullptr;
    // Different names can share a hash, so each candidate's name is compared without regard to
    // case before it is accepted. The hash narrows the search but does not prove a match.
    auto [first, last] = GlobalIndex().equal_range(XoNameGetHash(name));
    for (auto entry = first; entry != last; ++entry)
        if (XoNameIsEqualToCaseless(entry->second->name, name)) return entry->second;
    return nullptr;
}

XoVariable* XoVariableFindGlobalByCString(const char* text) {
    // Walks the whole list, because the index is keyed by a name's hash and there is just a C
    // string here. The cost grows with the number of globals, unlike XoVariableFindGlobal.
    for (XoVariable* variable = Xoglobals; variable != nullptr; variable = variable->next)
        if (XoStringIsEqualToCString(XoNameGetString(variable->name), text, kXoStringOptionsCaseless))
            return variable;
    return nullptr;
}

XoVariable* XoVariableEnsureGlobal(XoNameRef name) {
    // A name that could not be made (memory ran out) names no global.
    if (name == nullptr) return nullptr;
    // Noted on every call, even when the global already exists and the next line returns it.
    XoHandlerListNoteGlobal(name);
    if (XoVariable* existing = XoVariableFindGlobal(name)) return existing;
    XoVariable* variable = XoVariable::Create(name);
    if (variable == nullptr) return nullptr;
    variable->global = 1;
    std::string text = NameText(name);
    if (!text.empty() && text[0] == '$') {
        // Set for every name starting with "$", including $1 and $#. Whether the environment is
        // really read or written is decided by MirrorsEnvironment each time, so the flag alone is
        // not enough.
        variable->environment = 1;
        if (MirrorsEnvironment(text)) {
            // The starting value comes from the environment through setValue, which does not
            // notify, so it is not written straight back. A variable missing from the environment,
            // or text that cannot be made, leaves the global unset.
            if (const char* setting = std::getenv(text.c_str() + 1)) {
                XoAutoRef<XoString> setting_text;
                if (XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(setting),
                                            static_cast<uint32_t>(std::string(setting).size()),
                                            kXoStringEncodingUTF8, false, setting_text.out()))
                    variable->setValue(setting_text.get());
            }
        }
    } else if (XoStringIsEqualToCString(XoNameGetString(name), "msg", kXoStringOptionsCaseless)) {
        variable->messageBox = 1;
    }
    // The index and the list must both get the variable: lookups by name use the index, while the
    // C string search and the final clean-up walk the list. New globals go to the head of the
    // list.
    GlobalIndex().emplace(XoNameGetHash(variable->name), variable);
    variable->next = Xoglobals;
    Xoglobals = variable;
    return variable;
}

XoVariable* XoVariableGetMessageBox() {
    return XoVariableEnsureGlobal(XoNAME("msg"));
}

void XoVariablesFinalize() {
    // The index is emptied before the variables are deleted, so that it does not keep pointers to
    // freed ones.
    GlobalIndex().clear();
    while (Xoglobals != nullptr) {
        // The next pointer is read before the delete, since it lives inside the variable being
        // freed.
        XoVariable* next = Xoglobals->next;
        delete Xoglobals;
        Xoglobals = next;
    }
}

// Containers.

void XoContainer::clearPath() {
    // The path is fetched before `extra` and `length` are reset, and the keys are released before
    // their block is freed. Resetting the capacity as well lets the container start again with its
    // inline keys.
    const XoNameRef* path = getPath();
    for (uint32_t i = 0; i < length; i++)
        XoValueRelease(path[i]);
    if (extra != nullptr) XoMemoryDeleteArray(extra);
    extra = nullptr;
    length = 0;
    capacity = 0;
}

bool XoContainer::appendKey(XoNameRef key) {
    // Short paths stay in the container itself and need no allocation. Each key is retained here,
    // and clearPath gives that reference back.
    if (length < kInlineKeys) {
        keys[length++] = XoValueRetainAs(key);
        return true;
    }
    // The first test catches the move out of the inline array, when `capacity` is still 0. With N
    // inline keys, the key after the Nth makes a block for N + 8, and the next growth comes when
    // that is full, to N + 16.
    if (length == kInlineKeys || length == capacity) {
        uint32_t new_capacity = length + 8;
        void* block;
        if (!XoMemoryNewArray(new_capacity, sizeof(XoNameRef), block)) return false;
        XoNameRef* grown = static_cast<XoNameRef*>(block);
        const XoNameRef* old = getPath();
        // The references move with the pointers and are not retained again, because clearPath
        // releases each key of the current path once.
        for (uint32_t i = 0; i < length; i++)
            grown[i] = old[i];
        if (extra != nullptr) XoMemoryDeleteArray(extra);
        extra = grown;
        capacity = new_capacity;
    }
    extra[length++] = XoValueRetainAs(key);
    return true;
}

bool XoContainer::evalTyped(XoExecContext& context, XoExecValue& r_value) {
    return variable->evalTyped(context, getPath(), length, r_value);
}

bool XoContainer::putTypedValue(XoExecContext& context, XoExecValue& x_value, uint32_t mode) {
    return variable->putTypedValue(context, x_value, getPath(), length, mode);
}

bool XoContainer::putValue(XoExecContext& context, XoValueRef value, uint32_t mode) {
    return variable->putValue(context, value, getPath(), length, mode);
}

// Clearing a container with no keys clears its whole variable; with keys it removes just that
// entry.
void XoContainer::clear(XoExecContext& context) {
    variable->clearAtPath(context, getPath(), length);
}

// Variable references.

XoVariableReference::XoVariableReference(XoScriptHandler* handler_, uint16_t index_, bool parameter_)
    : handler(handler_), index(index_), parameter(parameter_ ? 1 : 0) {}

XoVariableReference::XoVariableReference(XoVariable* variable_, uint16_t index_, bool script_local)
    : variable(variable_), index(index_), scriptLocal(script_local ? 1 : 0) {}

XoVariableReference::~XoVariableReference() {
    // The reference owns its subscript expressions and the array that holds them, but not the
    // variable or the handler it points to.
    for (uint32_t i = 0; i < subscriptCount; i++)
        delete subscripts[i];
    delete[] subscripts;
}

XoParseStatus XoVariableReference::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    return parseSubscripts(point);
}

XoParseStatus XoVariableReference::parseSubscripts(XoScriptPoint& point) {
    for (;;) {
        uint32_t type;
        XoParseStatus read = point.nextToken(type);
        // A line end or the end of the text is not consumed by reading it.
        if (read != kXoParseStatusNormal)
            return read == kXoParseStatusError ? kXoParseStatusError : kXoParseStatusNormal;
        // A token that is not "[" belongs to whatever follows the variable, so it is stepped back
        // over and the reference ends here, possibly with no subscripts at all.
        if (type != kXoTokenTypeLeftBracket) {
            point.backUp();
            return kXoParseStatusNormal;
        }
        XoExpression* subscript = nullptr;
        // The two limits are tested before the parse, so a forbidden subscript or a 256th one is
        // an error as soon as its "[" is read. The subscript may have been made before a failure
        // and is not yet owned by the reference, hence the delete.
        if (noSubscripts || subscriptCount == 255 ||
            point.parseExpression(false, true, subscript) != kXoParseStatusNormal) {
            delete subscript;
            Xoparseerrors.add(kXoParseErrorSubscript, point);
            return kXoParseStatusError;
        }
        XoExpression** grown = new (std::nothrow) XoExpression*[subscriptCount + 1];
        if (grown == nullptr) {
            delete subscript;
            return kXoParseStatusError;
        }
        for (uint32_t i = 0; i < subscriptCount; i++)
            grown[i] = subscripts[i];
        grown[subscriptCount] = subscript;
        delete[] subscripts;
        // The subscript joins the reference before its "]" is checked. If the bracket is missing,
        // the destructor frees it, and no separate clean-up is needed on that path.
        subscripts = grown;
        subscriptCount++;
        if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeRightBracket) {
            Xoparseerrors.add(kXoParseErrorSubscriptBracket, point);
            return kXoParseStatusError;
        }
    }
}

// Finds the variable for this moment of the run: a bound variable, or the object's own copy of a
// script local, or a slot of the fixed handler or, failing that, the running one. Null means that
// no handler or no parameter container exists, and callers must test for it.
XoVariable* XoVariableReference::getVariable(XoExecContext& context) {
    if (variable != nullptr) {
        // A behavior's handler running for an object reads and writes that object's copies of
        // the behavior's script locals.
        if (scriptLocal && context.parentScriptUse != nullptr)
            if (XoVariable* own = context.parentScriptUse->getVariable(index); own != nullptr) return own;
        return variable;
    }
    XoScriptHandler* running = handler != nullptr ? handler : context.handler;
    if (running == nullptr) return nullptr;
    if (parameter) {
        XoContainer* container = running->getParameterContainer(index);
        // For a parameter passed by reference this is the caller's variable without its path. Code
        // that needs the exact place must use the parameter's container too.
        return container != nullptr ? container->variable : nullptr;
    }
    return running->getLocal(index);
}

XoContainer* XoVariableReference::getParameterContainer(XoExecContext& context) {
    if (!parameter) return nullptr;
    XoScriptHandler* running = handler != nullptr ? handler : context.handler;
    return running != nullptr ? running->getParameterContainer(index) : nullptr;
}

// Builds the full address of the reference. If the caller passed a["x"] by reference for p, then
// p["y"] starts with the key "x" from the parameter and adds "y", giving a["x"]["y"]. On failure
// the container may hold part of a path and must be discarded.
bool XoVariableReference::fillContainer(XoExecContext& context, XoContainer& x_container) {
    XoVariable* target = getVariable(context);
    if (target == nullptr) {
        context.raiseNotBuilt("variable outside a running handler");
        return false;
    }
    XoContainer* container = &x_container;
    container->variable = target;
    // A parameter passed by reference starts from the caller's path.
    if (XoContainer* from = getParameterContainer(context)) {
        for (uint32_t i = 0; i < from->getLength(); i++)
            if (!container->appendKey(from->getPath()[i])) {
                context.status = kXoExecStatusError;
                return false;
            }
    }
    for (uint32_t i = 0; i < subscriptCount; i++) {
        // Declared inside the loop so that each subscript starts with an empty text and no value,
        // and what the last one held is released.
        XoAutoRef<XoValueHeader> key;
        XoConcatText text;
        bool appended = true;
        switch (EvalSubscript(context, subscripts[i], key.out(), text)) {
        case SubscriptResult::kFailed:
            return false;
        case SubscriptResult::kText: {
            XoAutoRef<XoName> name;
            appended = text.makeName(name.out()) && container->appendKey(name.get());
            break;
        }
        case SubscriptResult::kTextFailed:
            appended = false;
            break;
        case SubscriptResult::kValue:
            appended = AppendValueKeys(context, *container, key.get());
            break;
        }
        if (!appended) {
            failSubscriptKey(context);
            return false;
        }
    }
    return true;
}

void XoVariableReference::failSubscriptKey(XoExecContext& context) {
    // Evaluating the subscript may have moved the context's position, so it is set back to this
    // reference before the error is raised.
    context.line = line;
    context.column = column;
    context.raiseError(kXoExecErrorSubscript, nullptr);
}

// The key of a reference's one subscript: its native text and the text's hash when it has one
// (lent by `text` or `value`), else none and the key is in the container.
struct XoSubscriptKey {
    XoAutoRef<XoValueHeader> value;
    XoConcatText text;
    XoArrayTextKey native{}; // chars null when the key has no native text
};

// Produces the key in one of two forms: as native text in `r_key`, or, when there is none, as
// names in `r_container`, which is then complete with its variable. Callers choose by testing
// `native.chars`. False means that the error has already been recorded.
bool XoVariableReference::evalOneKey(XoExecContext& context, XoVariable* target, XoSubscriptKey& r_key,
                                     XoContainer& r_container) {
    const char* chars = nullptr;
    uint32_t count = 0;
    switch (EvalSubscript(context, subscripts[0], r_key.value.out(), r_key.text)) {
    case SubscriptResult::kFailed:
        return false;
    case SubscriptResult::kText:
        chars = r_key.text.nativeChars(count);
        break;
    case SubscriptResult::kTextFailed:
        failSubscriptKey(context);
        return false;
    case SubscriptResult::kValue:
        chars = NativeKeyText(r_key.value.get(), count);
        break;
    }
    if (chars != nullptr) {
        r_key.native = XoArrayTextKeyOf(chars, count);
        return true;
    }
    r_container.variable = target;
    XoAutoRef<XoName> name;
    // A value handle is present only after the kValue result, so it tells the two remaining cases
    // apart. An array used as a subscript arrives here, since it has no native text, and may
    // append several keys.
    bool appended = r_key.value.get() != nullptr
                        ? AppendValueKeys(context, r_container, r_key.value.get())
                        : r_key.text.makeName(name.out()) && r_container.appendKey(name.get());
    if (!appended) failSubscriptKey(context);
    return appended;
}

// One subscript whose key has native text reads the entry by that text: no name is found or
// made for it (the array's entries are found by their keys' texts and hashes alone).
void XoVariableReference::evalOneSubscript(XoExecContext& context, XoVariable* target, XoExecValue& r_value) {
    XoSubscriptKey key;
    XoContainer container;
    if (!evalOneKey(context, target, key, container)) return;
    if (key.native.chars != nullptr)
        target->evalTypedAtText(context, key.native, r_value);
    else
        container.evalTyped(context, r_value);
}

// A put into one subscript whose key has native text stores by that text: the array finds the
// entry by its key's text and hash, and only a new entry makes the key's name.
bool XoVariableReference::putOneSubscript(XoExecContext& context, XoVariable* target, XoExecValue& x_value,
                                          uint32_t mode) {
    XoSubscriptKey key;
    XoContainer container;
    if (!evalOneKey(context, target, key, container)) {
        // The put owns the value from the start, so a subscript that fails must release it; the
        // caller will not.
        XoExecValueRelease(x_value);
        return false;
    }
    if (key.native.chars == nullptr) return container.putTypedValue(context, x_value, mode);
    // The key's slot and name-table bucket are fetched while the value is made ready to store.
    if (target->isArray())
        XoArrayPrefetchForTextKey(reinterpret_cast<XoArrayRef>(target->value.payload.value), key.native);
    return target->putTypedValueAtText(context, x_value, key.native, mode);
}

bool XoVariableReference::evalContainer(XoExecContext& context, XoContainer*& r_container) {
    // Made on the heap because it outlives this call. On success the caller owns it and must
    // delete it, as XoExpressionPutTypedValue does; on failure it is deleted here and
    // `r_container` is left untouched.
    XoContainer* container = new (std::nothrow) XoContainer();
    if (container == nullptr) {
        context.status = kXoExecStatusError;
        return false;
    }
    if (!fillContainer(context, *container)) {
        delete container;
        return false;
    }
    r_container = container;
    return true;
}

void XoVariableReference::eval(XoExecContext& context, XoExecValue& r_value) {
    // The cheap cases come first: a whole variable, then a whole parameter, then one subscript on
    // a variable. Parameters with subscripts are kept out of the one-subscript case because their
    // keys have to follow the caller's path, which only fillContainer adds.
    if (subscriptCount == 0 && !parameter) {
        XoVariable* target = getVariable(context);
        if (target == nullptr) {
            context.raiseNotBuilt("variable outside a running handler");
            return;
        }
        target->evalTyped(context, nullptr, 0, r_value);
        return;
    }
    // A parameter without subscripts reads its slot as it is (the caller's path for one passed
    // by reference): no container needs to be made.
    if (subscriptCount == 0) {
        if (XoContainer* slot = getParameterContainer(context);
            slot != nullptr && slot->variable != nullptr) {
            slot->evalTyped(context, r_value);
            return;
        }
    }
    // A parameter is excluded here on purpose: for p["y"] with p standing for a["x"], looking up
    // "y" directly in the variable would read a["y"].
    if (subscriptCount == 1 && !parameter) {
        XoVariable* target = getVariable(context);
        if (target == nullptr) {
            context.raiseNotBuilt("variable outside a running handler");
            return;
        }
        evalOneSubscript(context, target, r_value);
        return;
    }
    // The container lives only for this read: on the stack, not the heap.
    XoContainer container;
    if (!fillContainer(context, container)) return;
    container.evalTyped(context, r_value);
}

XoVariable* XoExpressionWholeVariable(XoExpression* expression, XoExecContext& context) {
    XoVariableReference* reference = expression->rootVariable();
    // The pointer comparison also covers a null root, since `expression` is not null. Parameters
    // are refused because one passed by reference may stand for a single element, and the variable
    // alone would then be too much.
    if (reference != expression || reference->hasSubscripts() || reference->parameter) return nullptr;
    return reference->getVariable(context);
}

// Consumes `x_value` whichever way it ends, so callers must not use it afterwards. It chooses
// among the same short cuts as a read: the whole variable, one subscript, a container on the
// stack, and a heap container for expressions that are not a plain reference.
bool XoExpressionPutTypedValue(XoExpression* expression, XoExecContext& context, XoExecValue& x_value,
                               uint32_t mode) {
    XoVariableReference* reference = expression->rootVariable();
    if (reference == expression && !reference->hasSubscripts() && !reference->parameter) {
        XoVariable* target = reference->getVariable(context);
        if (target == nullptr) {
            XoExecValueRelease(x_value);
            return false;
        }
        return target->putTypedValue(context, x_value, nullptr, 0, mode);
    }
    if (reference == expression && reference->subscriptCount == 1 && !reference->parameter) {
        XoVariable* target = reference->getVariable(context);
        if (target == nullptr) {
            XoExecValueRelease(x_value);
            return false;
        }
        return reference->putOneSubscript(context, target, x_value, mode);
    }
    // What is left for this branch is a parameter, with or without subscripts, or a variable with
    // two or more subscripts.
    if (reference == expression) {
        // A variable with subscripts: its container lives only for this put, on the stack.
        XoContainer container;
        if (!reference->fillContainer(context, container)) {
            XoExecValueRelease(x_value);
            return false;
        }
        return container.putTypedValue(context, x_value, mode);
    }
    XoContainer* container;
    if (!expression->evalContainer(context, container)) {
        XoExecValueRelease(x_value);
        return false;
    }
    bool done = container->putTypedValue(context, x_value, mode);
    // evalContainer hands over ownership, so the container is deleted whether or not the put
    // succeeded.
    delete container;
    return done;
}

bool XoExpressionPutValue(XoExpression* expression, XoExecContext& context, XoValueRef value, uint32_t mode) {
    XoExecValue typed;
    // Takes an extra reference for the typed put to consume; the caller keeps its own.
    XoExecValueSetValue(typed, XoValueRetain(value));
    return XoExpressionPutTypedValue(expression, context, typed, mode);
}

// Parameters.

XoParameter::~XoParameter() {
    // The expression and the value belong to the parameter. The container does not: neither this
    // nor clear() deletes it, so it has to outlive its use here.
    delete expression;
    XoExecValueRelease(value);
}

XoParseStatus XoParameter::parse(XoScriptPoint& point) {
    // The position is saved before the expression is read, both for the parse error below, when
    // the point has already moved on, and for errors raised when the argument is evaluated.
    point.getNodePosition(line, column);
    if (point.parseExpression(false, false, expression) != kXoParseStatusNormal) {
        Xoparseerrors.addAt(kXoParseErrorParameterExpression, line, column);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoParameter::setValue(XoValueRef new_value) {
    // Retained first in case the new value is the one already held or depends on it.
    XoValueRetain(new_value);
    XoExecValueRelease(value);
    XoExecValueSetValue(value, new_value);
}

void XoParameter::setTypedValue(XoExecValue& x_value) {
    XoExecValueRelease(value);
    // Moves the value without a conversion, so a native real stays native. The source is nulled
    // because it no longer owns the reference.
    value = x_value;
    x_value = XoExecValueMakeNull();
}

void XoParameter::clear() {
    container = nullptr;
    XoExecValueRelease(value);
}

bool XoParameter::evalTyped(XoExecContext& context, XoExecValue& r_value) {
    // A container means that the parameter stands for the caller's own variable or element, and it
    // takes priority over `value`. Its current contents are read at each call, so changes made
    // through the reference are seen.
    if (container != nullptr) return container->evalTyped(context, r_value);
    if (value.type == kXoExecValueTypeNull) {
        SetEmptyString(r_value);
        return true;
    }
    XoExecValueCopy(value, r_value);
    return true;
}

bool XoParameter::evalExpressionTyped(XoExecContext& context, XoExecValue& r_value) {
    if (expression == nullptr) {
        SetEmptyString(r_value);
        return true;
    }
    // Evaluated into a local so that `r_value` is untouched when the expression fails. A partial
    // result is released before the parameter's own error is added at the position saved while
    // parsing.
    XoExecValue result = XoExecValueMakeNull();
    expression->eval(context, result);
    if (context.hasError()) {
        XoExecValueRelease(result);
        context.line = line;
        context.column = column;
        context.raiseError(kXoExecErrorParameter, nullptr);
        return false;
    }
    r_value = result;
    return true;
}

void XoParameterListDelete(XoParameter* first) {
    while (first != nullptr) {
        XoParameter* next = first->next;
        delete first;
        first = next;
    }
}

uint32_t XoParameterListCountReferences(XoParameter* first) {
    uint32_t count = 0;
    // Counts arguments that have a variable at their root, whether or not the variable is the
    // whole expression. Empty parameters have no expression and are passed over.
    for (; first != nullptr; first = first->next)
        if (first->expression != nullptr && first->expression->rootVariable() != nullptr) count++;
    return count;
}

// The parameter lists of the parsers: expressions separated by commas up to the line end.

XoParseStatus XoStatement::parseParameterList(XoScriptPoint& point, XoParameter*& r_head) {
    XoParameter* head = nullptr;
    // `tail` points at the link to fill next, first the head and then each parameter's `next`, so
    // the list keeps source order with no special case for its first element.
    XoParameter** tail = &head;
    for (;;) {
        uint32_t type;
        XoParseStatus read = point.nextToken(type);
        // The line end here also covers an empty list and a trailing comma. "a,,b" gives three
        // parameters with the middle one empty, while "a," gives only one, as no parameter is made
        // until another token is read.
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) break;
        if (read == kXoParseStatusError) {
            XoParameterListDelete(head);
            return kXoParseStatusError;
        }
        XoParameter* parameter = new (std::nothrow) XoParameter();
        if (parameter == nullptr) {
            XoParameterListDelete(head);
            return kXoParseStatusError;
        }
        *tail = parameter;
        // Linked into the list before it is parsed, so the error paths below free this parameter
        // along with the others by deleting from the head.
        tail = &parameter->next;
        if (type == kXoTokenTypeComma) {
            // An empty parameter.
            point.getNodePosition(parameter->line, parameter->column);
            continue;
        }
        point.backUp();
        if (parameter->parse(point) != kXoParseStatusNormal) {
            XoParameterListDelete(head);
            Xoparseerrors.add(kXoParseErrorParameter, point);
            return kXoParseStatusError;
        }
        read = point.nextToken(type);
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) break;
        // A structure word ("else" of a one-line "if") ends the list.
        const XoKeywordRow* structure;
        if (read == kXoParseStatusNormal &&
            point.lookupKeyword(kXoKeywordTableCommand, structure) == kXoParseStatusNormal &&
            structure->token_type != kXoFactorTypeCommand) {
            // The word is given back so that the statement around this one can read it. The test
            // comes only after a complete parameter, where a comma or the line end would otherwise
            // be needed.
            point.backUp();
            break;
        }
        if (read != kXoParseStatusNormal || type != kXoTokenTypeComma) {
            XoParameterListDelete(head);
            Xoparseerrors.add(kXoParseErrorMissingComma, point);
            return kXoParseStatusError;
        }
    }
    // Set on success alone; every error path has already freed the list, and the caller's pointer
    // is left as it was.
    r_head = head;
    return kXoParseStatusNormal;
}

XoParseStatus XoExpression::parseParameters(XoScriptPoint& point, XoParameter*& r_parameters) {
    uint32_t type;
    if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeLeftParen) {
        Xoparseerrors.add(kXoParseErrorMissingLeftParen, point);
        return kXoParseStatusError;
    }
    XoParameter* head = nullptr;
    XoParameter** tail = &head;
    // A line end, a comment or the end of the text where a parameter or ")" belongs ends the
    // list with error 125. Stepping back over it instead would step back over the "(" or ","
    // before it and read that again, for ever.
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorArgumentCount, point);
        return kXoParseStatusError;
    }
    // "()" is settled before the loop because the loop makes a parameter before it reads a token,
    // and would otherwise give one empty parameter.
    if (type == kXoTokenTypeRightParen) {
        r_parameters = nullptr;
        return kXoParseStatusNormal;
    }
    // The first token of the first parameter is given back so that the loop can start each
    // parameter the same way.
    point.backUp();
    for (;;) {
        XoParameter* parameter = new (std::nothrow) XoParameter();
        if (parameter == nullptr) {
            XoParameterListDelete(head);
            return kXoParseStatusError;
        }
        *tail = parameter;
        // The parameter is made before its token is read, so "(a,)" gives two parameters, the
        // second empty, and "(,)" gives two empty ones. parseParameterList differs here: its
        // trailing comma adds nothing.
        tail = &parameter->next;
        if (point.nextToken(type) != kXoParseStatusNormal) {
            XoParameterListDelete(head);
            Xoparseerrors.add(kXoParseErrorArgumentCount, point);
            return kXoParseStatusError;
        }
        if (type == kXoTokenTypeComma || type == kXoTokenTypeRightParen) {
            // An empty parameter.
            point.getNodePosition(parameter->line, parameter->column);
        } else {
            point.backUp();
            if (parameter->parse(point) != kXoParseStatusNormal) {
                XoParameterListDelete(head);
                Xoparseerrors.add(kXoParseErrorArgument, point);
                return kXoParseStatusError;
            }
            // Reads the separator into the same `type` that the empty case already holds, so both
            // cases go on to the tests below with the token that follows the parameter.
            if (point.nextToken(type) != kXoParseStatusNormal) {
                XoParameterListDelete(head);
                Xoparseerrors.add(kXoParseErrorArgumentCount, point);
                return kXoParseStatusError;
            }
        }
        // The closing parenthesis is consumed, so parsing goes on after it.
        if (type == kXoTokenTypeRightParen) break;
        if (type != kXoTokenTypeComma) {
            XoParameterListDelete(head);
            Xoparseerrors.add(kXoParseErrorArgumentSeparator, point);
            return kXoParseStatusError;
        }
    }
    r_parameters = head;
    return kXoParseStatusNormal;
}
