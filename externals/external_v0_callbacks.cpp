// The engine callbacks of version-0 externals, by code, and their security table. Every
// callback reports failure through retval and never raises a script error.
#include "externals/external.h"
#include "externals/external_calls_internal.h"
#include "externals/external_handlers.h"
#include "externals/external_v0.h"
#include "externals/tarvish_external.h"

#include "foundation//text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/control.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/library_loading.h"
#include "runtime/main_loop.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/property_ids.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Callback = XoExternalCallback;

// Serves the numbered calls a library makes into the engine. The slots of kCallbacks share one
// signature of three char pointers and a retval; thin templates fix encoding and lookup at compile
// time and pass on to common functions, which cast the pointers to records or handles where
// needed. Calls on variables and expressions work in the context from XoExternalCurrentContext and
// fail when there is none, while globals and card objects do without it. Where retval is written,
// 0 means success and 1 failure. Idle functions are the state kept between calls: they wait in
// s_idle_callbacks until run or dropped.
void Set(int* retval, int value) {
    if (retval != nullptr) *retval = value;
}

// Goes through a temporary string that is released on return. A failure may leave an engine error
// pending, which the callers reset.
bool MakeName(const char* text, bool utf8, XoNameRef& r_name) {
    XoAutoRef<XoString> string;
    return XoExternalStringFromC(text, utf8, string.out()) && XoNameCreate(string.get(), r_name);
}

// The value's text for the library as a malloc'd C string, or null.
char* ValueText(XoExecContext& context, XoValueRef value, bool utf8, size_t* r_length = nullptr) {
    XoAutoRef<XoString> text;
    // The error is reset here because null is all that a library gets to see of the failure.
    if (!XoExternalValueToString(context, value, text.out())) {
        XoErrorReset();
        return nullptr;
    }
    return XoExternalStringToC(text.get(), utf8, r_length);
}

// --- messages and evaluation ---------------------------------------------------------------

char* SendCardMessage(const char* text, bool utf8, int* retval) {
    // The target is the current card of the default stack, not the object whose handler is
    // running.
    XoObject* card = XoDefaultStackCurrentCard();
    XoAutoRef<XoString> script;
    if (card == nullptr || !XoExternalStringFromC(text, utf8, script.out())) {
        XoErrorReset();
        Set(retval, 1);
        return nullptr;
    }
    // The check is off only while the message runs. Restoring the saved value, not plain true,
    // keeps nested sends correct: an inner one puts back the false that the outer one set.
    bool saved = Xorecursioncheck;
    Xorecursioncheck = false;
    bool normal = card->doMessage(script.get(), nullptr, false);
    Xorecursioncheck = saved;
    Set(retval, normal ? 0 : 1);
    return nullptr;
}

char* Evaluate(const char* text, bool utf8, int* retval) {
    XoExecContext* context = XoExternalCurrentContext();
    XoAutoRef<XoString> expression;
    XoAutoRef<XoValueHeader> value;
    // Failure is reported first, so the early returns below need not set it; only a text that was
    // really copied turns it into 0.
    Set(retval, 1);
    if (context == nullptr || !XoExternalStringFromC(text, utf8, expression.out())) {
        XoErrorReset();
        return nullptr;
    }
    // The status belongs to the running handler, and the evaluation may change it. It is examined
    // for failure and then put back before any return; otherwise a failed expression would look
    // like a failure of the handler itself.
    uint32_t saved = context->status;
    bool evaluated = context->evaluateText(expression.get(), value.out());
    bool failed = !evaluated || context->status == kXoExecStatusError ||
                  context->status == kXoExecStatusNotHandled || context->status == kXoExecStatusNotFound;
    context->status = saved;
    if (failed) {
        XoErrorReset();
        return nullptr;
    }
    char* result = ValueText(*context, value.get(), utf8);
    if (result != nullptr) Set(retval, 0);
    return result;
}

// --- globals and the running handler's variables -------------------------------------------

char* GetGlobal(const char* name, bool utf8, int* retval) {
    XoAutoRef<XoName> key;
    XoVariable* variable = nullptr;
    // The lookup runs only once the name exists. An unknown global is a failure here, not an empty
    // text.
    if (!MakeName(name, utf8, key.out()) || (variable = XoVariableFindGlobal(key.get())) == nullptr) {
        XoErrorReset();
        Set(retval, 1);
        return nullptr;
    }
    // A fresh context is enough for the conversion, since a global needs no running handler.
    XoExecContext context;
    char* result = ValueText(context, variable->getValue(), utf8);
    Set(retval, result != nullptr ? 0 : 1);
    return result;
}

char* SetGlobal(const char* name, const char* value, bool utf8, int* retval) {
    XoAutoRef<XoName> key;
    XoAutoRef<XoString> text;
    XoVariable* variable = nullptr;
    // The value is converted before the global is asked for, so unusable text does not reach the
    // variable table.
    if (!MakeName(name, utf8, key.out()) || !XoExternalStringFromC(value, utf8, text.out()) ||
        (variable = XoVariableEnsureGlobal(key.get())) == nullptr) {
        XoErrorReset();
        Set(retval, 1);
        return nullptr;
    }
    variable->setValue(text.get());
    Set(retval, 0);
    return nullptr;
}

// The variable's value (with an optional key) from the running handler, or null.
bool FetchVariable(const char* name, const char* key, bool utf8, XoValueRef& r_value) {
    XoExecContext* context = XoExternalCurrentContext();
    XoAutoRef<XoName> variable, element;
    if (context == nullptr || !MakeName(name, utf8, variable.out())) return false;
    // A null or empty key leaves element unset and means the whole variable: name "list" with key
    // "" reads list, with key "a" its element a.
    if (key != nullptr && key[0] != '\0' && !MakeName(key, utf8, element.out())) return false;
    return XoExternalFetchVariable(*context, variable.get(), element.get(), r_value);
}

// Follows the same key rule as FetchVariable, and likewise leaves any pending error for its caller
// to reset.
bool StoreVariable(const char* name, const char* key, XoValueRef value, bool utf8) {
    XoExecContext* context = XoExternalCurrentContext();
    XoAutoRef<XoName> variable, element;
    if (context == nullptr || !MakeName(name, utf8, variable.out())) return false;
    if (key != nullptr && key[0] != '\0' && !MakeName(key, utf8, element.out())) return false;
    return XoExternalStoreVariable(*context, variable.get(), element.get(), value);
}

char* GetVariable(const char* name, bool utf8, int* retval) {
    XoAutoRef<XoValueHeader> value;
    char* result = nullptr;
    if (FetchVariable(name, nullptr, utf8, value.out()))
        result = ValueText(*XoExternalCurrentContext(), value.get(), utf8);
    XoErrorReset();
    Set(retval, result != nullptr ? 0 : 1);
    return result;
}

char* SetVariable(const char* name, const char* value, bool utf8, int* retval) {
    XoAutoRef<XoString> text;
    // The && order matters: a value that fails to convert is never stored.
    bool stored =
        XoExternalStringFromC(value, utf8, text.out()) && StoreVariable(name, nullptr, text.get(), utf8);
    XoErrorReset();
    Set(retval, stored ? 0 : 1);
    return nullptr;
}

// Callbacks 19, 43 and 44: the value as chars and length (registered) in the third argument.
char* GetVariableEx(const char* name, const char* key, const char* out, bool utf8_names, bool utf8_value,
                    int* retval) {
    // The shared signature has const char pointers, but this one is the library's record and is
    // written to, hence both casts.
    auto* string = reinterpret_cast<XoExternalString*>(const_cast<char*>(out));
    XoAutoRef<XoValueHeader> value;
    size_t length = 0;
    char* text = nullptr;
    if (string != nullptr && FetchVariable(name, key, utf8_names, value.out()))
        text = XoExternalRegister(ValueText(*XoExternalCurrentContext(), value.get(), utf8_value, &length));
    XoErrorReset();
    // The record keeps its length as an int, so a text above 2147483647 bytes would come out
    // negative. On failure the record is left unwritten.
    if (text == nullptr || length > 0x7FFFFFFF) {
        Set(retval, 1);
        return nullptr;
    }
    string->buffer = text;
    string->length = int(length);
    Set(retval, 0);
    return nullptr;
}

char* SetVariableEx(const char* name, const char* key, const char* in, bool utf8_names, bool utf8_value,
                    int* retval) {
    auto* string = reinterpret_cast<const XoExternalString*>(in);
    XoAutoRef<XoString> text;
    // The length is explicit, so the bytes need no terminating NUL. A null buffer with length 0
    // stores empty text, a null buffer with length 5 is refused, and so is length -1. The sign
    // must be tested before the cast, which would turn -1 into a huge size.
    bool stored = string != nullptr && string->length >= 0 &&
                  (string->buffer != nullptr || string->length == 0) &&
                  XoExternalStringFromBytes(string->buffer, size_t(string->length), utf8_value, text.out()) &&
                  StoreVariable(name, key, text.get(), utf8_names);
    XoErrorReset();
    Set(retval, stored ? 0 : 1);
    return nullptr;
}

// Callbacks 21, 47 and 48: the elements of an array variable.
char* GetArray(const char* name, const char* out, bool utf8_keys, bool utf8_values, int* retval) {
    auto* record = reinterpret_cast<XoExternalStringArray*>(const_cast<char*>(out));
    XoAutoRef<XoValueHeader> value;
    if (record == nullptr || !FetchVariable(name, nullptr, utf8_keys, value.out())) {
        XoErrorReset();
        Set(retval, 1);
        return nullptr;
    }
    XoExecContext& context = *XoExternalCurrentContext();
    // A variable that is no array counts as one without elements, so this is a success with count
    // 0.
    if (XoValueGetTypeCode(value.get()) != kXoValueTypeCodeArray) {
        record->count = 0;
        Set(retval, 0);
        return nullptr;
    }
    auto* array = static_cast<XoArrayRef>(value.get());
    // On entry count is the room in the library's arrays. For an array of three elements, a first
    // call with count 0 gets 3 back and fills nothing; a second call with count 3 fills all three,
    // and one with count 2 fills two.
    if (record->count <= 0) {
        record->count = int(XoArrayGetCount(array));
        Set(retval, 0);
        return nullptr;
    }
    int filled = 0;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    // The room is tested before the iterator moves, so nothing is fetched that has no slot.
    while (filled < record->count && XoArrayIterate(array, position, key, element)) {
        // Either output array may be null; that half is skipped, so a library can ask for keys
        // alone.
        if (record->keys != nullptr)
            record->keys[filled] = XoExternalRegister(XoExternalStringToC(XoNameGetString(key), utf8_keys));
        if (record->values != nullptr) {
            size_t length = 0;
            char* text = XoExternalRegister(ValueText(context, element, utf8_values, &length));
            // An element without a text form becomes an empty text, and length is cleared with it
            // so that the pair agrees. The remaining elements are still delivered.
            if (text == nullptr) text = XoExternalRegister(XoExternalCopyBytes("", 0)), length = 0;
            record->values[filled].buffer = text;
            record->values[filled].length = int(length);
        }
        filled++;
    }
    // Elements that failed above do not fail the call, so their errors are cleared before success
    // is reported.
    XoErrorReset();
    record->count = filled;
    Set(retval, 0);
    return nullptr;
}

char* SetArray(const char* name, const char* in, bool utf8_keys, bool utf8_values, int* retval) {
    auto* record = reinterpret_cast<const XoExternalStringArray*>(in);
    XoAutoRef<XoArray> array;
    // The array is built aside and stored only when every item was good. One bad item therefore
    // leaves the variable as it was.
    bool ok = record != nullptr && record->count >= 0 && (record->values != nullptr || record->count == 0) &&
              XoArrayCreateMutable(array.out());
    // With ok in the condition the first bad item ends the loop, and the later steps are skipped
    // by the same flag.
    for (int i = 0; ok && i < record->count; ++i) {
        const XoExternalString& item = record->values[i];
        XoAutoRef<XoString> text;
        XoAutoRef<XoName> key;
        ok = item.length >= 0 && (item.buffer != nullptr || item.length == 0) &&
             XoExternalStringFromBytes(item.buffer, size_t(item.length), utf8_values, text.out());
        // A missing keys array or a null entry in it falls back to the position counted from 1:
        // the third item without a key is stored under 3.
        if (ok && record->keys != nullptr && record->keys[i] != nullptr)
            ok = MakeName(record->keys[i], utf8_keys, key.out());
        else if (ok)
            ok = XoNameCreateWithIndex(i + 1, key.out());
        ok = ok && XoArrayStoreValue(array.get(), false, key.get(), text.get());
    }
    // The flag for the keys also decides how the variable's own name is decoded.
    ok = ok && StoreVariable(name, nullptr, array.get(), utf8_keys);
    XoErrorReset();
    Set(retval, ok ? 0 : 1);
    return nullptr;
}

// --- fields and images of the default card -------------------------------------------------

enum class Lookup { Name, Number, Id };

// The comparison is exact: "true" limits the search to the card and "false" to the background,
// while null, "" or "TRUE" searches both.
uint32_t PartOf(const char* flag) {
    if (flag != nullptr && std::strcmp(flag, "true") == 0) return kXoCardPartCard;
    if (flag != nullptr && std::strcmp(flag, "false") == 0) return kXoCardPartBackground;
    return kXoCardPartAll;
}

XoObject* FindOnCard(const char* reference, const char* flag, uint32_t type, Lookup lookup, bool utf8) {
    XoCard* card = XoCard::From(XoDefaultStackCurrentCard());
    XoAutoRef<XoString> text;
    if (card == nullptr || !XoExternalStringFromC(reference, utf8, text.out())) {
        XoErrorReset();
        return nullptr;
    }
    uint32_t part = PartOf(flag);
    if (lookup == Lookup::Id) {
        char* end = nullptr;
        unsigned long id = std::strtoul(reference, &end, 10);
        // The whole text must be a number that fits 32 bits: "12" is taken as an id, but "12a"
        // stops at the a and is not.
        if (end != reference && *end == '\0' && id <= 0xFFFFFFFFul)
            return card->findById(uint32_t(id), type, part);
        // Only images have this second chance, and only when the text does not begin with a digit.
        // So "12a" finds nothing and is not tried as an expression.
        if (type == kXoObjectTypeImage && !(reference[0] >= '0' && reference[0] <= '9')) {
            // A reference that is no id names the image by a chunk expression.
            XoExecContext* caller = XoExternalCurrentContext();
            // Stands in when no handler is running, with the card as its object.
            XoExecContext local(card, nullptr, nullptr);
            XoObject* object = nullptr;
            bool found = XoDebuggerObjects.resolve(caller != nullptr ? *caller : local, text.get(), object);
            XoErrorReset();
            // An expression can resolve to an object of another kind; that counts as not found,
            // since callers rely on the type they asked for.
            return found && object != nullptr && object->getTypeCode() == type ? object : nullptr;
        }
        return nullptr;
    }
    // Names and numbers share this path; the text is handed on as it came.
    return card->findChild(kXoCardPositionExpression, text.get(), type, part);
}

char* GetField(const char* reference, const char* flag, Lookup lookup, bool utf8, int* retval) {
    XoObject* field = FindOnCard(reference, flag, kXoObjectTypeField, lookup, utf8);
    if (field == nullptr) {
        Set(retval, 1);
        return nullptr;
    }
    // The context is made on the field itself and not taken from the running handler, so the call
    // also works without one.
    XoExecContext context(field, nullptr, nullptr);
    XoAutoRef<XoString> text;
    if (!field->getStringProperty(context, 0, kXoPropertyIdText, false, text.out())) {
        XoErrorReset();
        Set(retval, 1);
        return nullptr;
    }
    char* result = XoExternalStringToC(text.get(), utf8);
    Set(retval, result != nullptr ? 0 : 1);
    return result;
}

char* SetField(const char* reference, const char* flag, const char* value, Lookup lookup, bool utf8,
               int* retval) {
    XoObject* field = FindOnCard(reference, flag, kXoObjectTypeField, lookup, utf8);
    XoAutoRef<XoString> text;
    // The field must exist and the text must convert before anything is set, so a failure here
    // leaves the field's text alone.
    if (field == nullptr || !XoExternalStringFromC(value, utf8, text.out())) {
        XoErrorReset();
        Set(retval, 1);
        return nullptr;
    }
    XoExecContext context(field, nullptr, nullptr);
    bool set = field->setStringProperty(context, 0, kXoPropertyIdText, false, text.get());
    XoErrorReset();
    Set(retval, set ? 0 : 1);
    return nullptr;
}

char* ShowImage(const char* reference, const char* flag, Lookup lookup, bool utf8, int* retval) {
    XoControl* image = XoControl::From(FindOnCard(reference, flag, kXoObjectTypeImage, lookup, utf8));
    if (image == nullptr) {
        Set(retval, 1);
        return nullptr;
    }
    // Only a redraw is requested; no property of the image is changed.
    XoRedrawControl(image);
    Set(retval, 0);
    return nullptr;
}

// --- the run loop, libraries and texts -----------------------------------------------------

char* AddRunloopAction(const char* callback, const char* context, const char* out, int* retval) {
    auto** handle = reinterpret_cast<XoRunloopAction**>(const_cast<char*>(out));
    XoRunloopAction* action = nullptr;
    // The callback and its context arrive as char pointers and are passed on without being read
    // here. Without a display there is no loop to add to, and the call fails.
    if (callback == nullptr || Xoscreen == nullptr ||
        !Xoscreen->addRunloopAction(reinterpret_cast<XoRunloopCallback>(const_cast<char*>(callback)),
                                    const_cast<char*>(context), action)) {
        Set(retval, 1);
        return nullptr;
    }
    // The handle is optional, but a caller that passes null has nothing to give
    // RemoveRunloopAction later.
    if (handle != nullptr) *handle = action;
    Set(retval, 0);
    return nullptr;
}

char* RemoveRunloopAction(const char* handle, const char*, const char*, int* retval) {
    // A null handle or a missing display is ignored, and success is reported all the same.
    if (handle != nullptr && Xoscreen != nullptr)
        Xoscreen->removeRunloopAction(reinterpret_cast<XoRunloopAction*>(const_cast<char*>(handle)));
    Set(retval, 0);
    return nullptr;
}

char* RunloopWait(const char*, const char*, const char*, int* retval) {
    // Without a display this returns at once, with success.
    if (Xoscreen != nullptr) Xoscreen->waitFor(60.0, true, true);
    Set(retval, 0);
    return nullptr;
}

// The window handles of this engine are not handed to externals: no stack owns one.
char* ConvertRect(const char*, const char*, const char*, int* retval) {
    Set(retval, 1);
    return nullptr;
}

char* LoadLibrary(const char* path, const char* out, const char*, int* retval) {
    auto** handle = reinterpret_cast<void**>(const_cast<char*>(out));
    // Loaded by the externals' own rules: "./" before a relative path, never the current folder.
    XoAutoRef<XoString> name;
    XoCustomValueRef library = path != nullptr && XoExternalStringFromC(path, true, name.out())
                                   ? XoExternalLoadLibrary(name.get())
                                   : nullptr;
    XoErrorReset();
    // With nowhere to put the handle the library could never be unloaded by its caller, so the
    // reference is given up again.
    if (library == nullptr || handle == nullptr) {
        XoLibraryRelease(library);
        Set(retval, 1);
        return nullptr;
    }
    *handle = library;
    Set(retval, 0);
    return nullptr;
}

char* UnloadLibrary(const char* handle, const char*, const char*, int* retval) {
    // Gives up the reference that LoadLibrary handed out; the handle must not be used through this
    // caller's reference afterwards.
    XoLibraryRelease(reinterpret_cast<XoCustomValueRef>(const_cast<char*>(handle)));
    Set(retval, 0);
    return nullptr;
}

char* ResolveSymbol(const char* handle, const char* name, const char* out, int* retval) {
    auto** pointer = reinterpret_cast<void**>(const_cast<char*>(out));
    void* symbol =
        handle != nullptr && name != nullptr
            ? XoLibraryLookupCString(reinterpret_cast<XoCustomValueRef>(const_cast<char*>(handle)), name)
            : nullptr;
    // The out pointer is written only on success, so a failed lookup leaves the library's variable
    // as it was.
    if (symbol == nullptr || pointer == nullptr) {
        Set(retval, 1);
        return nullptr;
    }
    *pointer = symbol;
    Set(retval, 0);
    return nullptr;
}

char* LibraryPath(const char* handle, const char*, const char*, int* retval) {
    char* path =
        handle != nullptr
            ? XoLibraryCopyNativePathUTF8(reinterpret_cast<XoCustomValueRef>(const_cast<char*>(handle)))
            : nullptr;
    if (path == nullptr) {
        Set(retval, 1);
        return nullptr;
    }
    // The path comes from the engine's array allocator, while texts for the library are malloc'd.
    // It is copied, and the original is released whether or not the copy succeeded.
    char* copy = XoExternalCopyBytes(path, std::strlen(path));
    XoMemoryDeleteArray(path);
    Set(retval, copy != nullptr ? 0 : 1);
    return copy;
}

char* ConvertText(const char* text, bool from_utf8, int* retval) {
    XoAutoRef<XoString> string;
    char* result = nullptr;
    // The target encoding is always the opposite of the source: slot 55 goes from native to UTF-8,
    // slot 56 back.
    if (text != nullptr && XoExternalStringFromC(text, from_utf8, string.out()))
        result = XoExternalRegister(XoExternalStringToC(string.get(), !from_utf8));
    XoErrorReset();
    Set(retval, result != nullptr ? 0 : 1);
    return result;
}

// --- the table -----------------------------------------------------------------------------

// Idle functions installed by externals, each with the stack it was installed on.
struct IdleCallback {
    // A handle and not a plain pointer, because the stack may be deleted while the entry waits;
    // get() then gives null and the entry is removed at the next run.
    XoObjectHandle stack;
    void (*function)();
};
// Shared by installing, running and dropping. Duplicates are kept, so a function installed twice
// on a stack runs twice.
std::vector<IdleCallback> s_idle_callbacks;

char* InstallIdle(const char* function, const char*, const char*, int*) {
    XoObject* stack = Xodefaultstack.get();
    if (function == nullptr || stack == nullptr) return nullptr;
    // An exception must not unwind through the library's frames, so running out of memory just
    // leaves the function uninstalled.
    try {
        s_idle_callbacks.push_back(
            IdleCallback{XoObjectHandle(stack), reinterpret_cast<void (*)()>(const_cast<char*>(function))});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Schedules an idle message for the stack, timed by the current Xoidlerate.
    if (Xoscreen != nullptr) Xoscreen->delayMessage(stack, XoNAME("idle"), Xoidlerate);
    return nullptr;
}

char* SetIdleRate(const char* rate, const char*, const char*, int*) {
    // The number itself travels in the pointer argument: a rate of 200 arrives as address 200,
    // which is never dereferenced.
    Xoidlerate = uint32_t(reinterpret_cast<uintptr_t>(rate));
    return nullptr;
}

// Leaves retval untouched, so the library sees whatever it had stored there.
char* Empty(const char*, const char*, const char*, int*) {
    return nullptr;
}

char* DisplayQuery(const char*, const char*, const char*, int* retval) {
    Set(retval, 1);
    return nullptr;
}

// The table holds plain function pointers, which cannot carry an extra argument. Each instance of
// these templates is a separate function with the encoding or lookup built in.
template <bool kUTF8> char* Send(const char* a, const char*, const char*, int* r) {
    return SendCardMessage(a, kUTF8, r);
}
template <bool kUTF8> char* Eval(const char* a, const char*, const char*, int* r) {
    return Evaluate(a, kUTF8, r);
}
template <bool kUTF8> char* GetG(const char* a, const char*, const char*, int* r) {
    return GetGlobal(a, kUTF8, r);
}
template <bool kUTF8> char* SetG(const char* a, const char* b, const char*, int* r) {
    return SetGlobal(a, b, kUTF8, r);
}
template <Lookup kLookup, bool kUTF8> char* GetF(const char* a, const char* b, const char*, int* r) {
    return GetField(a, b, kLookup, kUTF8, r);
}
template <Lookup kLookup, bool kUTF8> char* SetF(const char* a, const char* b, const char* c, int* r) {
    return SetField(a, b, c, kLookup, kUTF8, r);
}
template <Lookup kLookup, bool kUTF8> char* ShowI(const char* a, const char* b, const char*, int* r) {
    return ShowImage(a, b, kLookup, kUTF8, r);
}
template <bool kUTF8> char* GetV(const char* a, const char*, const char*, int* r) {
    return GetVariable(a, kUTF8, r);
}
template <bool kUTF8> char* SetV(const char* a, const char* b, const char*, int* r) {
    return SetVariable(a, b, kUTF8, r);
}
template <bool kNames, bool kValues> char* GetVEx(const char* a, const char* b, const char* c, int* r) {
    return GetVariableEx(a, b, c, kNames, kValues, r);
}
template <bool kNames, bool kValues> char* SetVEx(const char* a, const char* b, const char* c, int* r) {
    return SetVariableEx(a, b, c, kNames, kValues, r);
}
// The record is the third argument; the second is ignored for arrays, as there is no element key.
template <bool kKeys, bool kValues> char* GetA(const char* a, const char*, const char* c, int* r) {
    return GetArray(a, c, kKeys, kValues, r);
}
template <bool kKeys, bool kValues> char* SetA(const char* a, const char*, const char* c, int* r) {
    return SetArray(a, c, kKeys, kValues, r);
}
template <bool kFromUTF8> char* Convert(const char* a, const char*, const char*, int* r) {
    return ConvertText(a, kFromUTF8, r);
}

constexpr Lookup kName = Lookup::Name;
constexpr Lookup kNumber = Lookup::Number;
constexpr Lookup kId = Lookup::Id;

// The position is the code a library calls by, so entries must not be moved or removed, and an
// unused code still needs a function. Slots 3 to 22 take native text; slots 28 to 50 repeat them
// in UTF-8, the variable and array calls twice, once with UTF-8 and once with native values.
const Callback kCallbacks[kXoExternalCallbackCount] = {
    InstallIdle,           // 0
    Empty,                 // 1
    SetIdleRate,           // 2
    Send<false>,           // 3
    Send<false>,           // 4
    Eval<false>,           // 5
    GetG<false>,           // 6
    SetG<false>,           // 7
    GetF<kName, false>,    // 8
    GetF<kNumber, false>,  // 9
    GetF<kId, false>,      // 10
    SetF<kName, false>,    // 11
    SetF<kNumber, false>,  // 12
    SetF<kId, false>,      // 13
    ShowI<kName, false>,   // 14
    ShowI<kNumber, false>, // 15
    ShowI<kId, false>,     // 16
    GetV<false>,           // 17
    SetV<false>,           // 18
    GetVEx<false, false>,  // 19
    SetVEx<false, false>,  // 20
    GetA<false, false>,    // 21
    SetA<false, false>,    // 22
    AddRunloopAction,      // 23
    RemoveRunloopAction,   // 24
    RunloopWait,           // 25
    ConvertRect,           // 26
    ConvertRect,           // 27
    Send<true>,            // 28
    Eval<true>,            // 29
    GetG<true>,            // 30
    SetG<true>,            // 31
    GetF<kName, true>,     // 32
    GetF<kNumber, true>,   // 33
    GetF<kId, true>,       // 34
    SetF<kName, true>,     // 35
    SetF<kNumber, true>,   // 36
    SetF<kId, true>,       // 37
    ShowI<kName, true>,    // 38
    ShowI<kNumber, true>,  // 39
    ShowI<kId, true>,      // 40
    GetV<true>,            // 41
    SetV<true>,            // 42
    GetVEx<true, true>,    // 43
    GetVEx<true, false>,   // 44
    SetVEx<true, true>,    // 45
    SetVEx<true, false>,   // 46
    GetA<true, true>,      // 47
    GetA<true, false>,     // 48
    SetA<true, true>,      // 49
    SetA<true, false>,     // 50
    LoadLibrary,           // 51
    UnloadLibrary,         // 52
    ResolveSymbol,         // 53
    DisplayQuery,          // 54
    Convert<false>,        // 55
    Convert<true>,         // 56
    LibraryPath,           // 57
    Empty,                 // 58
};

int CanAccessFiles() {
    return XoSecureModeCanAccessDisk() ? 1 : 0;
}
int CanAccessHost(const char*) {
    // Either permission is enough, and the host passed in plays no part. The conditional applies
    // to the whole || expression.
    return XoSecureModeCanAccessNetwork() || XoModeCanAccessUrl() ? 1 : 0;
}
int Allowed() {
    return 1;
}

// Filled by position; the second three entries repeat the first three.
const XoExternalSecurityTable kSecurity = {
    CanAccessFiles, CanAccessHost, Allowed, CanAccessFiles, CanAccessHost, Allowed,
};

} // namespace

// Tells whether the object has idle functions installed, which is true even when its state keeps
// them from running now. On the way it removes entries of deleted stacks, whichever object it was
// called for.
bool XoExternalsRunIdleCallbacks(XoObject* object) {
    bool installed = false;
    // The functions are gathered first and called after the scan. One of them may install another
    // and make the shared vector reallocate, which would break a loop running over it.
    std::vector<void (*)()> due;
    for (size_t i = 0; i < s_idle_callbacks.size();) {
        XoObject* stack = s_idle_callbacks[i].stack.get();
        if (stack == nullptr) {
            // The index stays put, because the next entry slides into this place; advancing would
            // skip it.
            s_idle_callbacks.erase(s_idle_callbacks.begin() + ptrdiff_t(i));
            continue;
        }
        if (stack == object) {
            installed = true;
            due.push_back(s_idle_callbacks[i].function);
        }
        i++;
    }
    XoStack* stack = XoStack::From(object);
    // Functions run only for an open stack with the browse tool, so they rest while the stack is
    // being edited.
    if (stack == nullptr || !stack->isOpen() || stack->getTool(stack) != kXoToolBrowse) return installed;
    for (void (*function)() : due)
        function();
    return installed;
}

// Drops the entries of all stacks at once. The entries point into library code, so none may remain
// to be run once that code is unloaded.
void XoExternalsDropIdleCallbacks() {
    s_idle_callbacks.clear();
}

// The table has static storage, so the library may keep the pointer for as long as the program
// runs.
const void* XoExternalV0CallbackTable() {
    return kCallbacks;
}

const void* XoExternalV0SecurityTable() {
    return &kSecurity;
}
