// The character entity names of HTML text: the 252 names of HTML 4.01 and "apos", by code point
// (for writing) and by name (for reading, case-sensitive).
#pragma once

#include <cstdint>
#include <string_view>

// The name of the code point, or null when it has none ("apos" is never written).
const char* XoHtmlEntityNameOf(uint32_t codepoint);
// The code point of a name, or 0 when the name is not an entity.
uint32_t XoHtmlEntityCodepointOf(std::string_view name);
