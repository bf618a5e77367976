// What the externals' handler calls share: the frame of the running call (the calling context,
// its "it" and the strings the engine lent the library), and the conversions between values
// and the C strings that cross the boundary.
#pragma once

#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class XoExecContext;
class XoVariable;

struct XoExternalCallFrame {
    // The context of the handler that called the external; null when no handler runs (a message
    // the engine sent by itself).
    XoExecContext* context = nullptr;
    XoVariable* it = nullptr;
    // Strings the engine allocated for the library during the call (freed when it ends).
    std::vector<char*> strings;
    XoExternalCallFrame* outer = nullptr;
};

// Installs a frame for a handler call (the calling context is the one whose call is in
// progress) and removes it again, freeing its strings.
class XoExternalCallScope {
  public:
    XoExternalCallScope();
    ~XoExternalCallScope();
    XoExternalCallScope(const XoExternalCallScope&) = delete;
    XoExternalCallScope& operator=(const XoExternalCallScope&) = delete;
    XoExternalCallFrame frame;
};

XoExternalCallFrame* XoExternalCurrentFrame();
// The calling context of the running call, or null.
XoExecContext* XoExternalCurrentContext();
// The context of the handler whose call is in progress (the debugger's context stack), or null.
XoExecContext* XoExternalCallerContext();

// A malloc'd copy (freed by the library with free(), or by the engine when registered).
char* XoExternalCopyBytes(const char* bytes, size_t length);
// Hands the string to the running call, which frees it when it ends (outside a call it is
// freed at the next call's end or at unloading); answers the string.
char* XoExternalRegister(char* text);
void XoExternalFreeLooseStrings();

// Text of the C string: UTF-8 or native characters.
bool XoExternalStringFromC(const char* text, bool utf8, XoStringRef& r_string);
bool XoExternalStringFromBytes(const char* bytes, size_t length, bool utf8, XoStringRef& r_string);
// A malloc'd NUL-terminated copy of the string as UTF-8 or native characters (the length leaves
// the terminator out).
char* XoExternalStringToC(XoStringRef string, bool utf8, size_t* r_length = nullptr);
// The value's text as the context converts it (the empty string for nothing).
bool XoExternalValueToString(XoExecContext& context, XoValueRef value, XoStringRef& r_string);

// The variable of that name visible to the context's handler, with an optional array key:
// read (false when there is none) and write.
bool XoExternalFetchVariable(XoExecContext& context, XoNameRef name, XoNameRef key, XoValueRef& r_value);
bool XoExternalStoreVariable(XoExecContext& context, XoNameRef name, XoNameRef key, XoValueRef value);
