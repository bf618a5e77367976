// The types that the command and function library's operations take beside foundation values:
// the execution context, nodes of the syntax tree and the object model's records. Most are
// defined with the subsystem that owns them; only the small records the library's signatures
// need by value are defined here.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"
#include "objects/object_handle.h"
#include "script/interpreter/exec_value.h"

#include <cstdint>

class XoChunk;
class XoContainer;
class XoExecContext;
class XoExpression;
class XoObject;
class XoParameter;
class XoScriptHandler;
class XoStatement;
class XoVariableReference;
struct XoFieldTextRecord;       // a text range of a field or button, for deletion
struct XoInterfaceVisualEffect; // a queued visual effect with its arguments
struct XoPaletteSettings;       // palette settings of image export
struct XoTextChunkMark;         // a text with a marked range
struct XoVariableChunk;         // a character range of a variable, for deletion

// Where "go" goes: the card (or, for "go home", the home stack), or a move through the recent
// cards by a count.
struct XoGoSpec;
struct XoInterfaceGoDestination {
    XoObject* card = nullptr;
    bool home = false;
    bool relative = false;
    double count = 1.0;
};

// File positions of reads and writes beside a zero-based offset (negative: back from the end).
inline constexpr int64_t kXoFilePositionEnd = INT64_MIN;
inline constexpr int64_t kXoFilePositionCurrent = INT64_MIN + 1;

// What an image or snapshot export writes: the format, the file and mask file (or none, for data
// put into a container), the metadata and the palette (0 none, 1 standard, 2 optimized with a
// colour count, 3 custom colours).
struct XoInterfaceExportRequest {
    uint32_t format = 0;
    XoStringRef file = nullptr;
    XoStringRef mask = nullptr;
    XoArrayRef metadata = nullptr;
    uint32_t paletteKind = 0;
    uint32_t colourCount = 256;
    XoStringRef colours = nullptr;
};

// One (name, value) argument of a visual effect.
struct XoInterfaceVisualEffectArgument {
    XoStringRef name;
    XoStringRef value;
};
