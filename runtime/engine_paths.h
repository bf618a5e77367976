// Engine paths: "/" separators, a drive letter and a colon, or two leading slashes for a share.
// The normaliser and the small path tests and joins that the file services share.
#pragma once

#include "foundation/values/value.h"

// Drops "." components, resolves ".." against the component before it (two ".." stay, and a
// ".." right after the root or a drive is dropped), and collapses doubled slashes except the
// two that open a share name. A trailing separator stays.
bool XoPathNormalize(XoStringRef path, XoStringRef& r_normalized);

// Begins (caseless) with "http://", "https://" or "ftp://".
bool XoPathIsURL(XoStringRef path);
// Non-empty and begins with "/", or has ":" as its second character.
bool XoPathIsAbsolute(XoStringRef path);
// The last character is "/", or the path is a bare drive (a letter and a colon).
bool XoPathEndsWithSeparator(XoStringRef path);
// Folder and name joined by exactly one "/" (none after a bare drive); an empty part gives the
// other.
bool XoPathJoin(XoStringRef folder, XoStringRef name, XoStringRef& r_path);
