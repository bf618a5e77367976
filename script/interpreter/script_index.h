// Script indexes: what a whole parse of a script found, kept so that a later parse of the same
// text can make each handler when it is first needed. An index belongs to one text (its length
// in UTF-16 units and a 128-bit hash of those units) and says that the text parsed without an error
// with explicitVariables off; for each handler, in text order, it holds where the handler-list
// parse read the handler word (offset, line and column), where it went on after the handler's
// "end" line, the handler's end line and statement count, and the globals its parse made, in
// order. A handler list that finds the index of its text checks every handler word where the
// index puts it and reads the declarations between handlers as before; the handlers themselves
// are parsed at their first call (handler.h). Anything that does not match makes the list parse
// the text whole, as without an index.
//
// The form (the installer's capsule carries it, tools/script_index.cpp makes it), little-endian:
//   "TVSX", version (u32, 1), script count (u32);
//   each script: unit count (u32), hash (16 bytes), handler count (u32);
//   each handler: kind (u8: 1-6, bit 7 for "private", which only commands and functions take),
//     start offset (u32), line, column (u16 each), resume offset (u32), line, column (u16 each),
//     end line (u16), statement count (u32), global count (u16), each global as a UTF-8 name
//     (u16 length of 1-255, its bytes).
// Offsets lie within the text, each handler's start after the previous one's resume, its resume
// after its start; the form ends with its last handler.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t kXoScriptIndexVersion = 1;

struct XoScriptIndexPosition {
    uint32_t offset = 0;
    uint16_t line = 0;
    uint16_t column = 0;
};

struct XoScriptIndexHandler {
    uint8_t kind = 0;
    bool is_private = false;
    XoScriptIndexPosition start;
    XoScriptIndexPosition resume;
    uint16_t end_line = 0;
    uint32_t statements = 0;
    std::vector<std::string> globals;
};

struct XoScriptIndexScript {
    uint32_t units = 0;
    uint8_t hash[16] = {};
    std::vector<XoScriptIndexHandler> handlers;
};

// The hash of the units (as little-endian UTF-16 bytes).
void XoScriptIndexHash(const XoUnichar* units, uint32_t count, uint8_t r_hash[16]);

// Reads the form whole; false with a text saying what is wrong ("bad header", "unknown
// version", "truncated", ...) and r_scripts empty.
bool XoScriptIndexRead(const uint8_t* bytes, size_t length, std::vector<XoScriptIndexScript>& r_scripts,
                       const char*& r_error);
void XoScriptIndexWrite(const std::vector<XoScriptIndexScript>& scripts, std::string& r_bytes);

// The process's indexes: the installer registers its capsule's, which every handler list then
// consults. Register reads the form (false with the reader's error, nothing registered).
bool XoScriptIndexRegister(const uint8_t* bytes, size_t length, const char*& r_error);
void XoScriptIndexRegisterScript(XoScriptIndexScript script);
void XoScriptIndexClearRegistered();
// The registered index of the text, or null.
const XoScriptIndexScript* XoScriptIndexFind(const XoUnichar* units, uint32_t count);

// Recording: while a recorder is set, each handler list that parses a text whole without an
// error appends its index (tools/script_index.cpp makes the capsule's form this way). A text
// whose parse ran with explicitVariables on, or with preserveVariables on, is not recorded.
void XoScriptIndexSetRecorder(std::vector<XoScriptIndexScript>* recorder);
std::vector<XoScriptIndexScript>* XoScriptIndexGetRecorder();
