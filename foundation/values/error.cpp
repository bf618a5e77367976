// Error values, message templates and the pending error.
#include "foundation/values/error.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_record.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Builds reference-counted error values and keeps at most one of them pending in a file-level
// global. A raising function collects its variable key and value pairs into an information array,
// formats the message template against that array, stores both in a new record and makes that
// record the pending error. XoErrorPeek, XoErrorCatch and XoErrorReset then read, hand over or
// drop it, while XoErrorUnwind appends position frames to a given error. XoErrorsInitialize has to
// run before anything is raised, because it makes the built-in types and the out-of-memory error
// that is reused whenever memory runs out. XoErrorsFinalize releases them again.
XoTypeInfoRef kXoOutOfMemoryErrorTypeInfo = nullptr;
XoTypeInfoRef kXoGenericErrorTypeInfo = nullptr;
XoTypeInfoRef kXoUnboundTypeErrorTypeInfo = nullptr;
XoTypeInfoRef kXoUnimplementedErrorTypeInfo = nullptr;

namespace {

// One backtrace entry in a singly linked list owned by the error. The target is retained and may
// be null; row and column have no defaults, so whoever makes a frame must set them.
struct ErrorFrame {
    ErrorFrame* next = nullptr;
    XoValueRef target = nullptr;
    int32_t row;
    int32_t column;
};

// The record owns a reference to each of type, message and info, and info is null when no pairs
// were given. The message is already formatted, so later changes to info do not alter it.
struct ErrorRecord : XoError {
    XoTypeInfoRef type = nullptr;
    XoStringRef message = nullptr;
    XoArrayRef info = nullptr;
    ErrorFrame* backtrace = nullptr;
};

ErrorRecord* RecordOf(XoErrorRef error) {
    return static_cast<ErrorRecord*>(error);
}

// Owns one reference to the pending error; null means that none is pending.
XoErrorRef g_pending = nullptr;
// Made once at start-up so that reporting exhausted memory needs no allocation.
XoErrorRef g_out_of_memory = nullptr;

void FinalizeError(XoValueRef value) {
    ErrorRecord* error = static_cast<ErrorRecord*>(static_cast<XoErrorRef>(value));
    XoValueRelease(error->type);
    XoValueRelease(error->message);
    XoValueRelease(error->info);
    for (ErrorFrame* frame = error->backtrace; frame != nullptr;) {
        // The link is read before the frame holding it is freed.
        ErrorFrame* next = frame->next;
        XoValueRelease(frame->target);
        XoMemoryDeallocate(frame);
        frame = next;
    }
}

// Errors are equal when their types are: message and information are not compared.
bool EqualErrors(XoValueRef a, XoValueRef b) {
    return XoValueIsEqualTo(RecordOf(static_cast<XoErrorRef>(a))->type,
                            RecordOf(static_cast<XoErrorRef>(b))->type);
}

// Equality looks only at the type, and equal values must hash alike; a constant meets that rule,
// at the price of every error colliding.
uint32_t HashError(XoValueRef) {
    return 0;
}

bool DescribeError(XoValueRef value, XoStringRef& r_description) {
    r_description = XoValueRetainAs(RecordOf(static_cast<XoErrorRef>(value))->message);
    return true;
}

XoTypeInfoRef ErrorTypeInfo(XoValueRef value) {
    return RecordOf(static_cast<XoErrorRef>(value))->type;
}

const XoValueKindOperations kErrorOperations = {
    .finalize = FinalizeError,
    .copy = nullptr,
    .equal = EqualErrors,
    .hash = HashError,
    .describe = DescribeError,
    .type_info = ErrorTypeInfo,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// Stores the (key, value) pairs of a variable argument list into a new mutable array; a pair
// whose value is null is left out. Hands back null when there are no pairs at all.
bool InfoFromPairs(va_list pairs, XoArrayRef& r_info) {
    // Holds the partly built array, so an early return releases it.
    XoAutoRef<XoArray> info;
    for (;;) {
        const char* key = va_arg(pairs, const char*);
        // The key is tested before a value is read, so the list ends with a single null key and no
        // value after it.
        if (key == nullptr) break;
        XoValueRef value = va_arg(pairs, XoValueRef);
        // The value has already been taken from the list, so skipping the pair leaves the list
        // standing at the next key.
        if (value == nullptr) continue;
        // The array is made for the first pair that is kept, so a list whose values are all null
        // also gives a null array.
        if (!info && !XoArrayCreateMutable(info.out())) return false;
        XoAutoRef<XoName> name;
        if (!XoNameCreateWithNativeChars(key, uint32_t(strlen(key)), name.out()) ||
            !XoArrayStoreValue(info.get(), true, name.get(), value))
            return false;
    }
    r_info = info.take();
    return true;
}

// The text a value contributes to a message: a string is itself, anything else its description.
bool AppendValueText(XoStringRef message, XoValueRef value) {
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeString)
        return XoStringAppend(message, static_cast<XoStringRef>(value));
    XoStringRef description = nullptr;
    // Remembered to tell two failures apart: if the same error is still pending after the failed
    // call, the value simply adds no text; if a different one is pending, the failure is passed
    // on.
    XoErrorRef pending = XoErrorPeek();
    if (!XoValueCopyDescription(value, description)) {
        // A value without a description contributes nothing; running out of memory fails.
        return XoErrorPeek() == pending;
    }
    bool appended = XoStringAppend(message, description);
    XoValueRelease(description);
    return appended;
}

bool RaiseNew(XoTypeInfoRef type, XoStringRef message_template, va_list pairs) {
    XoErrorRef error = nullptr;
    // A null template selects the message stored in the type.
    bool created = message_template != nullptr
                       ? XoErrorCreateWithMessageV(error, type, message_template, pairs)
                       : XoErrorCreateV(error, type, pairs);
    if (!created) return false; // the failure left the out-of-memory error pending
    XoErrorThrow(error);
    // XoErrorThrow took its own reference, so the one from creation is dropped here.
    XoValueRelease(error);
    return false;
}

bool CreateBuiltinType(XoTypeInfoRef& r_constant, const char* id, const char* message) {
    XoAutoRef<XoName> name, domain;
    XoAutoRef<XoString> message_template;
    // The chain stops at the first failure, and r_constant is passed only to the last step, once
    // all its inputs exist.
    return XoNameCreateWithNativeChars(id, uint32_t(strlen(id)), name.out()) &&
           XoNameCreateWithNativeChars("runtime", 7, domain.out()) &&
           XoStringCreateWithCString(message, message_template.out()) &&
           XoNamedErrorTypeInfoCreate(name.get(), domain.get(), message_template.get(), r_constant);
}

} // namespace

bool XoErrorFormatMessage(XoStringRef message_template, XoArrayRef info, XoStringRef& r_message) {
    XoAutoRef<XoString> message;
    if (!XoStringCreateMutable(0, message.out())) return false;
    uint32_t length = XoStringGetLength(message_template);
    uint32_t i = 0;
    while (i < length) {
        XoUnichar unit = XoStringGetCharAtIndex(message_template, i);
        // The brace must have at least one character after it, so a template ending in "%{" keeps
        // those two characters as plain text.
        if (unit == '%' && i + 2 < length && XoStringGetCharAtIndex(message_template, i + 1) == '{') {
            uint32_t start = i + 2, end = start;
            while (end < length && XoStringGetCharAtIndex(message_template, end) != '}')
                ++end;
            // For "%{abc" the start is 2 and the end reaches the length 5, so "abc" is appended
            // without the "%{" and formatting stops.
            if (end == length) {
                // The template ended before the closing brace: the collected text stands as it is.
                if (!XoStringAppendSubstring(message.get(), message_template,
                                             XoRangeMake(start, end - start)))
                    return false;
                break;
            }
            XoAutoRef<XoString> key_text;
            XoAutoRef<XoName> key;
            if (!XoStringCopySubstring(message_template, XoRangeMake(start, end - start), key_text.out()) ||
                !XoNameCreate(key_text.get(), key.out()))
                return false;
            XoValueRef value = nullptr;
            // With no array, or when the lookup gives nothing, the placeholder just disappears
            // from the message; only a failure to append the value's text fails the format.
            if (info != nullptr && XoArrayFetchValue(info, false, key.get(), value) &&
                !AppendValueText(message.get(), value))
                return false;
            // Continues after the closing brace: in "%{reason}" the end is 8, so the next index is
            // 9.
            i = end + 1;
            continue;
        }
        // A doubled percent sign gives one and both are skipped, so "%%{x}" comes out as the
        // literal text "%{x}".
        if (unit == '%' && i + 1 < length && XoStringGetCharAtIndex(message_template, i + 1) == '%') {
            if (!XoStringAppendChar(message.get(), '%')) return false;
            i += 2;
            continue;
        }
        if (!XoStringAppendChar(message.get(), unit)) return false;
        ++i;
    }
    return XoStringCopyAndRelease(message.take(), r_message);
}

bool XoErrorCreateWithMessage(XoTypeInfoRef type, XoStringRef message_template, XoArrayRef info,
                              XoErrorRef& r_error) {
    XoStringRef message = nullptr;
    // The message is formatted before the record is allocated, so a failed allocation has only the
    // message to release. r_error is written only on success.
    if (!XoErrorFormatMessage(message_template, info, message)) return false;
    ErrorRecord* error = nullptr;
    if (!XoValueAllocateTyped(kXoValueTypeCodeError, error)) {
        XoValueRelease(message);
        return false;
    }
    // Type and info are retained for the record, while the message's existing reference simply
    // moves into it.
    error->type = XoValueRetainAs(type);
    error->message = message;
    error->info = info != nullptr ? XoValueRetainAs(info) : nullptr;
    error->backtrace = nullptr;
    r_error = error;
    return true;
}

bool XoErrorCreate(XoTypeInfoRef type, XoArrayRef info, XoErrorRef& r_error) {
    return XoErrorCreateWithMessage(type, XoErrorTypeInfoGetMessage(type), info, r_error);
}

bool XoErrorCreateWithMessageV(XoErrorRef& r_error, XoTypeInfoRef type, XoStringRef message_template,
                               va_list pairs) {
    XoArrayRef info = nullptr;
    if (!InfoFromPairs(pairs, info)) return false;
    bool created = XoErrorCreateWithMessage(type, message_template, info, r_error);
    // The new error holds its own reference to the array, so this one is released whether or not
    // creation succeeded.
    XoValueRelease(info);
    return created;
}

bool XoErrorCreateV(XoErrorRef& r_error, XoTypeInfoRef type, va_list pairs) {
    return XoErrorCreateWithMessageV(r_error, type, XoErrorTypeInfoGetMessage(type), pairs);
}

bool XoErrorCreateS(XoErrorRef& r_error, XoTypeInfoRef type, ...) {
    va_list pairs;
    va_start(pairs, type);
    bool created = XoErrorCreateV(r_error, type, pairs);
    va_end(pairs);
    return created;
}

bool XoErrorCreateWithMessageS(XoErrorRef& r_error, XoTypeInfoRef type, XoStringRef message_template, ...) {
    va_list pairs;
    va_start(pairs, message_template);
    bool created = XoErrorCreateWithMessageV(r_error, type, message_template, pairs);
    va_end(pairs);
    return created;
}

// The new error is retained and installed before the old one is released. Throwing the error that
// is already pending therefore cannot destroy it, and the global never points at a released value.
bool XoErrorThrow(XoErrorRef error) {
    XoValueRetain(error);
    XoErrorRef old = g_pending;
    g_pending = error;
    XoValueRelease(old);
    return false;
}

bool XoErrorCreateAndThrow(XoTypeInfoRef type, ...) {
    va_list pairs;
    va_start(pairs, type);
    // The result is ignored because it is false in every case, and va_end still has to run.
    RaiseNew(type, nullptr, pairs);
    va_end(pairs);
    return false;
}

bool XoErrorCreateAndThrowWithMessage(XoTypeInfoRef type, XoStringRef message_template, ...) {
    va_list pairs;
    va_start(pairs, message_template);
    RaiseNew(type, message_template, pairs);
    va_end(pairs);
    return false;
}

bool XoErrorThrowGeneric(XoStringRef reason) {
    // The key must match the "%{reason}" placeholder in the type's template. A null reason is left
    // out as a pair, which gives an empty message.
    return XoErrorCreateAndThrow(kXoGenericErrorTypeInfo, "reason", reason, nullptr);
}

bool XoErrorThrowGenericWithMessage(XoStringRef message_template, ...) {
    va_list pairs;
    va_start(pairs, message_template);
    RaiseNew(kXoGenericErrorTypeInfo, message_template, pairs);
    va_end(pairs);
    return false;
}

bool XoErrorThrowUnimplemented(XoStringRef reason) {
    return XoErrorCreateAndThrow(kXoUnimplementedErrorTypeInfo, "reason", reason, nullptr);
}

bool XoErrorThrowUnboundType(XoTypeInfoRef named_type) {
    // The key fills "%{type}" in the template registered for this type.
    return XoErrorCreateAndThrow(kXoUnboundTypeErrorTypeInfo, "type", XoNamedTypeInfoGetName(named_type),
                                 nullptr);
}

bool XoErrorThrowOutOfMemory() {
    if (g_out_of_memory == nullptr) {
        // Memory ran out before the foundation could prepare for it: nothing can be reported.
        std::fputs("tarvish: out of memory during start-up\n", stderr);
        std::abort();
    }
    return XoErrorThrow(g_out_of_memory);
}

bool XoErrorIsPending() {
    return g_pending != nullptr;
}
bool XoErrorIsPendingOutOfMemory() {
    // Compares types, not the shared instance, so a separately created error of this type counts
    // too.
    return g_pending != nullptr && XoErrorGetType(g_pending) == kXoOutOfMemoryErrorTypeInfo;
}
// The result is lent: a caller that needs it beyond the next change of the pending error must
// retain it, as XoErrorAllocateQuietly does.
XoErrorRef XoErrorPeek() {
    return g_pending;
}

// Moves the global's reference to the caller, who must release it. With nothing pending, r_error
// is left untouched.
bool XoErrorCatch(XoErrorRef& r_error) {
    if (g_pending == nullptr) return false;
    r_error = g_pending;
    g_pending = nullptr;
    return true;
}

void XoErrorReset() {
    XoErrorRef old = g_pending;
    // Cleared before the release, so the global never refers to a value being destroyed.
    g_pending = nullptr;
    XoValueRelease(old);
}

// Like the other readers of a record, this lends its result without retaining it.
XoTypeInfoRef XoErrorGetType(XoErrorRef error) {
    return RecordOf(error)->type;
}
XoNameRef XoErrorGetDomain(XoErrorRef error) {
    return XoErrorTypeInfoGetDomain(RecordOf(error)->type);
}
XoStringRef XoErrorGetMessage(XoErrorRef error) {
    return RecordOf(error)->message;
}
XoArrayRef XoErrorGetInfo(XoErrorRef error) {
    return RecordOf(error)->info;
}

uint32_t XoErrorGetDepth(XoErrorRef error) {
    uint32_t depth = 0;
    for (ErrorFrame* frame = RecordOf(error)->backtrace; frame != nullptr; frame = frame->next)
        ++depth;
    return depth;
}

namespace {
// Level 0 is the frame added first, since XoErrorUnwind appends at the end. A level at or beyond
// the depth gives null: with two frames, level 2 steps past both.
ErrorFrame* FrameAtLevel(XoErrorRef error, uint32_t level) {
    ErrorFrame* frame = RecordOf(error)->backtrace;
    while (frame != nullptr && level-- > 0)
        frame = frame->next;
    return frame;
}
} // namespace

XoValueRef XoErrorGetTargetAtLevel(XoErrorRef error, uint32_t level) {
    ErrorFrame* frame = FrameAtLevel(error, level);
    return frame != nullptr ? frame->target : nullptr;
}

int32_t XoErrorGetRowAtLevel(XoErrorRef error, uint32_t level) {
    ErrorFrame* frame = FrameAtLevel(error, level);
    // Row 0 is also the answer for a level that does not exist; compare the level with
    // XoErrorGetDepth to tell the cases apart.
    return frame != nullptr ? frame->row : 0;
}

int32_t XoErrorGetColumnAtLevel(XoErrorRef error, uint32_t level) {
    ErrorFrame* frame = FrameAtLevel(error, level);
    return frame != nullptr ? frame->column : 0;
}

bool XoErrorUnwind(XoErrorRef error, XoValueRef target, int32_t row, int32_t column) {
    void* block = nullptr;
    // Allocating first means that a failure leaves the backtrace as it was and the target
    // unretained.
    if (!XoMemoryAllocate(sizeof(ErrorFrame), block)) return false;
    ErrorFrame* frame = static_cast<ErrorFrame*>(block);
    *frame = ErrorFrame{nullptr, target != nullptr ? XoValueRetain(target) : nullptr, row, column};
    // Walks the links themselves rather than the frames, so an empty list needs no special case:
    // the new frame is then written straight into the record's backtrace field.
    ErrorFrame** link = &RecordOf(error)->backtrace;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = frame;
    return true;
}

// --- the errors unit -------------------------------------------------------------------------

bool XoErrorsInitialize() {
    // The order matters: the error kind is registered before any error is allocated, the type-info
    // kind before the types, and the types before the error that uses one.
    XoValueRegisterKind(kXoValueTypeCodeError, &kErrorOperations);
    // Error types are type infos, made before the type-information unit starts.
    XoTypeInfoRegisterKind();
    // Stops at the first type that cannot be made; constants already set keep their values until
    // XoErrorsFinalize releases them. Until the last step below succeeds, XoErrorThrowOutOfMemory
    // aborts the process.
    if (!CreateBuiltinType(kXoOutOfMemoryErrorTypeInfo, "tarvish.lang.OutOfMemoryError", "out of memory") ||
        !CreateBuiltinType(kXoGenericErrorTypeInfo, "tarvish.lang.GenericError", "%{reason}") ||
        !CreateBuiltinType(kXoUnboundTypeErrorTypeInfo, "tarvish.lang.UnboundTypeError",
                           "attempt to use unbound named type %{type}") ||
        !CreateBuiltinType(kXoUnimplementedErrorTypeInfo, "tarvish.lang.UnimplementedError", "%{reason}"))
        return false;
    return XoErrorCreate(kXoOutOfMemoryErrorTypeInfo, nullptr, g_out_of_memory);
}

void XoErrorsFinalize() {
    // Errors hold references to their types, so the pending and out-of-memory errors are let go
    // before the type constants.
    XoErrorReset();
    XoValueRelease(g_out_of_memory);
    g_out_of_memory = nullptr;
    // Iterates over the addresses of the constants so that each global itself can be set to null
    // after its release.
    for (XoTypeInfoRef* type : {&kXoOutOfMemoryErrorTypeInfo, &kXoGenericErrorTypeInfo,
                                &kXoUnboundTypeErrorTypeInfo, &kXoUnimplementedErrorTypeInfo}) {
        XoValueRelease(*type);
        *type = nullptr;
    }
}
