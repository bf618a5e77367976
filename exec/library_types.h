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


// One (name, value) argument of a visual effect.
struct XoInterfaceVisualEffectArgument {
    XoStringRef name;
    XoStringRef value;
};
