// Script-only stacks: a stack kept as plain text (script_only_text.h), with no saved cards or
// controls, serving as a library of handlers. These are the readers and the writer the
// dispatcher's loading and saving use, and the last-resort reading of a file that is only a
// script.
#pragma once

#include "foundation/text/encoding.h"
#include "foundation/values/value.h"

#include <cstdint>

class XoIOHandle;
class XoObject;
class XoStack;

// A new stack made of script-only text (after its mark, in the encoding the mark names): named
// by the header, script-only with the script and one card, invisible, keeping the text's line
// endings; a behavior named in the header is the stack of that name. Null when the text is not
// script-only.
XoStack* XoScriptOnlyStackParse(const uint8_t* bytes, uint32_t length, XoStringEncoding encoding);

// The same for text that may start with an encoding mark: the mark names the encoding (native
// without one) and is not part of the text.
XoStack* XoScriptOnlyStackParseMarked(const uint8_t* bytes, uint32_t length);

// Reads `count` bytes of the stream and makes a stack of them when they are script-only text: its
// parent is `parent`, else the dispatcher's first main stack, else the dispatcher; its file name
// is the given one. 2 only when the bytes cannot be read; 0 with a null stack when the text is
// not script-only.
uint32_t XoScriptOnlyStackRead(XoStringRef file_name, XoIOHandle* stream, uint32_t count, XoObject* parent,
                               XoStack*& r_stack);

// Saves a script-only stack to the file (its own file name when empty), UTF-8 after the mark
// EF BB BF with the stack's line endings. The file is written beside the target and renamed
// over it, so a failed save leaves the previous file as it was. A failure leaves its reason in
// the result and answers 2: "can't save into installer" (the mode's project stack), "stack
// does not have a filename", "can't open stack script file, bad
// path", "can't open stack script file, no permission", "can't open stack script file", "error
// writing stack script file", "can't save stack script file, name holds a quote or a line end".
// On success the stack's file name becomes the path and the answer is 0.
uint32_t XoScriptOnlyStackSave(XoStack* stack, XoStringRef file_name);
