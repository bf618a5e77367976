// Optional words of statement syntax.
#pragma once

#include "script/parse/script_point.h"

#include <initializer_list>

// Reads the next token and consumes it when it is one of the words (r_found); otherwise the
// position is left as it was. kXoParseStatusError only when the tokenizer fails.
inline XoParseStatus XoSkipOneOf(XoScriptPoint& point, std::initializer_list<const char*> words,
                                 bool& r_found) {
    r_found = false;
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusError) return kXoParseStatusError;
    if (read != kXoParseStatusNormal) return kXoParseStatusNormal;
    for (const char* word : words)
        if (point.tokenIsCString(word)) {
            r_found = true;
            return kXoParseStatusNormal;
        }
    point.backUp();
    return kXoParseStatusNormal;
}
