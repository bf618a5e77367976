// Fuzz entry point of the tokenizer: any bytes become script text that is read to its end with
// every scanning operation (tokens, line skipping, stepping back, keyword lookup, token names).
//
// Input: the first byte holds flags (bit 0 escapes, bit 1 server mode, bit 2 the rest is native
// text rather than UTF-16 in little-endian order); the rest is the text.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#ifdef TARVISH_FUZZER_ENTRY
// The stand-alone fuzzer starts the foundation and the script state itself; inside the test
// binary they are already running.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!XoFoundationInitialize() || !XoScriptInitialize()) std::abort();
    return 0;
}
#endif

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t flags = data[0];
    data++;
    size--;
    XoAutoRef<XoString> text;
    bool made;
    if (flags & 4) {
        made = XoStringCreateWithNativeChars(reinterpret_cast<const char*>(data), static_cast<uint32_t>(size),
                                             text.out());
    } else {
        std::vector<XoUnichar> units(size / 2);
        for (size_t i = 0; i < units.size(); i++)
            units[i] = static_cast<XoUnichar>(data[2 * i] | (data[2 * i + 1] << 8));
        made = XoStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), text.out());
    }
    if (!made) {
        XoErrorReset();
        return 0;
    }

    XoScriptPoint point;
    if (!point.initFromStringWithObject(text.get(), nullptr, nullptr)) std::abort();
    point.setEscapes(flags & 1);
    point.setServerMode(flags & 2);
    // Every call either consumes text or ends the line, so the text is read in a bounded number
    // of steps; more means the tokenizer stopped moving.
    size_t budget = 8 * size + 64;
    uint32_t tokens = 0;
    for (;;) {
        if (budget-- == 0) std::abort();
        uint32_t type;
        XoParseStatus status = point.nextToken(type);
        if (status == kXoParseStatusEndOfText) break;
        if (point.getPosition() > point.getEnd()) std::abort();
        if (status == kXoParseStatusNormal) {
            if (point.getTokenLength() < 0 || point.getTokenText() + point.getTokenLength() > point.getEnd())
                std::abort();
            const XoKeywordRow* row;
            point.lookupKeyword(kXoKeywordTableFactor, row);
            if (point.getTokenName() == nullptr) XoErrorReset();
            if (++tokens % 3 == 0) {
                // Stepping back and reading again gives the same token.
                int32_t length = point.getTokenLength();
                point.backUp();
                if (point.nextToken(type) != kXoParseStatusNormal || point.getTokenLength() != length)
                    std::abort();
            }
            continue;
        }
        // A line end, or an error that leaves the position at the offending line: go on after it.
        if (point.skipToEndOfLine() == kXoParseStatusEndOfText) break;
    }
    Xoparseerrors.clear();
    return 0;
}
