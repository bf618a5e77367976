// UTF-8 text of foundation strings, as binding strings, the module assembler and tests read and
// write it.
#pragma once

#include "foundation/values/value.h"

#include <string>
#include <string_view>

// The string's UTF-8 bytes (empty for null or when memory runs out).
std::string XoScriptUtf8Of(XoStringRef string);
bool XoScriptStringCreateWithUtf8(std::string_view text, XoStringRef& r_string);
