// List builders: accumulate text, joining the appended values with a delimiter. The first
// element is never preceded by the delimiter; an empty element still produces its delimiter.
//
// Appending needs a mutable builder (an immutable one fails with a pending error) and leaves the
// builder unchanged when it fails.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstdarg>
#include <cstdint>

// The empty immutable builder with the line-feed delimiter.
extern XoListRef kXoEmptyList;

bool XoListCreateMutable(char delimiter, XoListRef& r_list);
// The delimiter string is retained.
bool XoListCreateMutableWithDelimiterString(XoStringRef delimiter, XoListRef& r_list);

// A boolean appends "true" or "false", a string itself, a name its text, a list builder its
// text, and any other value its "%@" formatting.
bool XoListAppend(XoListRef list, XoValueRef value);
bool XoListAppendNativeChars(XoListRef list, const char* chars, uint32_t count);
// Formats with XoStringFormat, then appends the result as one element.
bool XoListAppendFormat(XoListRef list, const char* format, ...);
bool XoListAppendFormatV(XoListRef list, const char* format, va_list arguments);
bool XoListAppendSubstring(XoListRef list, XoStringRef string, XoRange range);

bool XoListCopy(XoListRef list, XoListRef& r_copy);
bool XoListCopyAndRelease(XoListRef list, XoListRef& r_copy);
// The joined text; kXoEmptyString when nothing has been appended.
bool XoListCopyAsString(XoListRef list, XoStringRef& r_string);
bool XoListCopyAsStringAndRelease(XoListRef list, XoStringRef& r_string);
// Nothing has been appended (appending an empty text makes the builder non-empty).
bool XoListIsEmpty(XoListRef list);
