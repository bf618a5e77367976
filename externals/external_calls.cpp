// The frame of a running external call and the conversions the interfaces share.
#include "externals/external_calls_internal.h"

#include "foundation//text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/interpreter/variables.h"
#include "script/parse/node.h"

#include <cstdlib>
#include <cstring>

namespace {

// Keeps a stack of frames, one for each external call in progress, and converts text and variables
// between the engine and the libraries. An XoExternalCallScope pushes its own frame on
// construction and pops it on destruction, so nested calls each see their own context and strings.
// Strings passed to XoExternalRegister belong to the innermost frame, or to the loose list when no
// call is running. The variable functions work on a given context and put its status back when
// they fail, so a failed access does not become a script error.
XoExternalCallFrame* s_frame = nullptr;
std::vector<char*> s_loose_strings;

void FreeStrings(std::vector<char*>& x_strings) {
    for (char* text : x_strings)
        std::free(text);
    x_strings.clear();
}

// The reference expression of the variable in the context, or null (deleted by the caller).
XoExpression* FindReference(XoExecContext& context, XoNameRef name) {
    XoExpression* reference = nullptr;
    if (context.findVariable(name, reference) != kXoParseStatusNormal) {
        // The lookup may have set an expression even though its status is not normal; deleting
        // null is harmless.
        delete reference;
        return nullptr;
    }
    return reference;
}

} // namespace

XoExternalCallScope::XoExternalCallScope() {
    frame.context = XoExternalCallerContext();
    frame.it = frame.context != nullptr ? frame.context->getItVariable() : nullptr;
    // Remembering the outer frame lets an external's handler run script that calls another
    // external: the inner scope ends and the outer call's frame is current again.
    frame.outer = s_frame;
    s_frame = &frame;
}

XoExternalCallScope::~XoExternalCallScope() {
    s_frame = frame.outer;
    FreeStrings(frame.strings);
    // Loose strings are freed only when the outermost call ends; a nested call ending leaves them
    // alone.
    if (s_frame == nullptr) FreeStrings(s_loose_strings);
}

XoExternalCallFrame* XoExternalCurrentFrame() {
    return s_frame;
}

XoExecContext* XoExternalCurrentContext() {
    return s_frame != nullptr ? s_frame->context : nullptr;
}

XoExecContext* XoExternalCallerContext() {
    // The depth is a count, so the innermost context sits one below it: with a depth of 3 it is
    // entry 2.
    return Xoexeccontextdepth > 0 ? Xoexeccontexts[Xoexeccontextdepth - 1] : nullptr;
}

char* XoExternalCopyBytes(const char* bytes, size_t length) {
    // One extra byte holds the terminator: 3 bytes of text take 4. With a length of zero nothing
    // is read from bytes, which may then be null, and the result is an empty string.
    char* copy = static_cast<char*>(std::malloc(length + 1));
    if (copy == nullptr) return nullptr;
    if (length > 0) std::memcpy(copy, bytes, length);
    copy[length] = '\0';
    return copy;
}

// Takes ownership whatever happens. If the list cannot grow, the text is freed and null comes
// back, so a caller must go on with the returned pointer and not the one it passed in.
char* XoExternalRegister(char* text) {
    if (text == nullptr) return nullptr;
    std::vector<char*>& list = s_frame != nullptr ? s_frame->strings : s_loose_strings;
    try {
        list.push_back(text);
    } catch (const std::bad_alloc&) {
        std::free(text);
        return nullptr;
    }
    return text;
}

void XoExternalFreeLooseStrings() {
    FreeStrings(s_loose_strings);
}

bool XoExternalStringFromBytes(const char* bytes, size_t length, bool utf8, XoStringRef& r_string) {
    // Checked before the narrowing cast below, which would otherwise cut a 64-bit length such as
    // 0x100000003 down to 3.
    if (length > 0x7FFFFFFF) return false;
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes), uint32_t(length),
                                   utf8 ? kXoStringEncodingUTF8 : kXoStringEncodingNative, false, r_string);
}

bool XoExternalStringFromC(const char* text, bool utf8, XoStringRef& r_string) {
    if (text == nullptr) return false;
    // The length is found by strlen, so text with embedded NULs has to go through
    // XoExternalStringFromBytes instead.
    return XoExternalStringFromBytes(text, std::strlen(text), utf8, r_string);
}

char* XoExternalStringToC(XoStringRef string, bool utf8, size_t* r_length) {
    char* bytes = nullptr;
    uint32_t count = 0;
    bool made =
        utf8 ? XoStringConvertToUTF8(string, bytes, count) : XoStringConvertToNative(string, bytes, count);
    if (!made) {
        XoErrorReset();
        return nullptr;
    }
    // The converted bytes come from the engine's allocator, while a library releases its strings
    // with free(); hence the second, malloc'd copy. The length is written only when that copy
    // exists.
    char* copy = XoExternalCopyBytes(bytes, count);
    XoMemoryDeleteArray(bytes);
    if (copy != nullptr && r_length != nullptr) *r_length = count;
    return copy;
}

bool XoExternalValueToString(XoExecContext& context, XoValueRef value, XoStringRef& r_string) {
    if (value == nullptr) return XoStringCopy(kXoEmptyString, r_string);
    return context.convertToString(value, r_string);
}

bool XoExternalFetchVariable(XoExecContext& context, XoNameRef name, XoNameRef key, XoValueRef& r_value) {
    XoExpression* reference = FindReference(context, name);
    if (reference == nullptr) return false;
    XoExecValue value = XoExecValueMakeNull();
    // Evaluating the reference can set an error status; the saved one is restored on the failure
    // paths.
    uint32_t saved = context.status;
    reference->eval(context, value);
    delete reference;
    if (context.hasError()) {
        context.status = saved;
        XoExecValueRelease(value);
        return false;
    }
    XoValueRef whole = nullptr;
    if (!XoExecValueToValue(context, value.type, value.payload, whole)) {
        context.status = saved;
        return false;
    }
    if (key == nullptr) {
        r_value = whole;
        return true;
    }
    XoValueRef element = nullptr;
    // A key on a value that is not an array, or one the array lacks, still succeeds and gives the
    // empty string; false is kept for a variable that cannot be found or read.
    bool found = XoValueGetTypeCode(whole) == kXoValueTypeCodeArray &&
                 XoArrayFetchValue(static_cast<XoArrayRef>(whole), context.getCaseSensitive(), key, element);
    // The element is retained before the array is released, because the array may hold the only
    // other reference to it.
    r_value = XoValueRetain(found ? element : kXoEmptyString);
    XoValueRelease(whole);
    return true;
}

bool XoExternalStoreVariable(XoExecContext& context, XoNameRef name, XoNameRef key, XoValueRef value) {
    XoExpression* reference = FindReference(context, name);
    if (reference == nullptr) return false;
    uint32_t saved = context.status;
    bool stored = false;
    if (key == nullptr) {
        stored = XoExpressionPutValue(reference, context, value, kXoPutModeInto);
    } else {
        // With a key, the write goes through a container for the root variable extended by that
        // key, so only that element is replaced. The chain stops at the first step that fails,
        // leaving stored false.
        XoVariableReference* root = reference->rootVariable();
        XoContainer container;
        stored = root != nullptr && root->fillContainer(context, container) && container.appendKey(key) &&
                 container.putValue(context, value, kXoPutModeInto);
    }
    delete reference;
    if (!stored) context.status = saved;
    return stored;
}
