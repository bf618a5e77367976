// The styled array: a field's text as a script array. Keys 1 to n hold the paragraphs, each an
// array with "style" (its attributes), "metadata" and "runs" (keys 1 to m, each run with "text",
// "metadata" and "style", its character attributes). The export is a callback of the export
// walker; the import builds a new paragraph list and never fails: elements of the wrong shape
// are skipped and values that do not convert are ignored.
#pragma once

#include "fields/paragraph.h"
#include "foundation/values/value.h"

#include <cstdint>

class XoField;

// How deep sequences may nest inside a styled array (deeper elements are skipped).
inline constexpr uint32_t kXoStyledArrayNestingLimit = 64;

// The array of the range [start, end) of the ring from `first` (with one separator after each
// paragraph): in the formatted form each laid-out line end inside a paragraph adds a vertical tab
// to the run that ends there; the effective form writes the attributes with the field's values
// for those a paragraph or run does not set. False when memory runs out.
bool XoFieldExportStyledArray(const XoField& field, XoParagraph* first, int32_t start, int32_t end,
                              bool formatted, bool effective, XoArrayRef& r_array);

// A new paragraph list owned by `owner` from a styled array; null when the array is not a
// sequence keyed 1 to n or yields no paragraph (or memory runs out).
XoParagraph* XoFieldImportStyledArray(XoParagraphOwner* owner, XoArrayRef array);
