// The HTML and RTF forms of styled text: writers over a range of a paragraph ring (callbacks of
// the export walker) and readers that build a new paragraph list owned by a field. The HTML
// form is the engine's own dialect of "<p>" elements with paragraph attributes and nested
// character tags; the RTF form is an RTF 1 document with font, colour and list tables.
#pragma once

#include "fields/paragraph.h"
#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

class XoField;

// The HTML of the range [start, end) of the ring from `first`, as native-encoded bytes (the text
// is pure ASCII but for font names); the effective form writes the field's values for the
// attributes a paragraph or run does not set. False when memory runs out.
bool XoFieldExportHtmlParagraphs(const XoField* field, XoParagraph* first, int32_t start, int32_t end,
                                 bool effective, XoDataRef& r_data);

// A new paragraph list owned by the field from HTML: a native string is read as its native
// bytes, a Unicode string as UTF-8, a name as its string, data as bytes (native until a meta tag
// says UTF-8); any other value reads as empty. Never fails but for memory (null); the list holds
// at least one paragraph.
XoParagraph* XoFieldHtmlToParagraphs(XoField* field, XoValueRef value);

// The RTF document of the range [start, end) of the ring from `first`. False when memory runs out.
bool XoFieldExportRtfParagraphs(const XoField* field, XoParagraph* first, int32_t start, int32_t end,
                                XoStringRef& r_text);

struct XoFieldImportParagraph;
struct XoFieldImportRun;
using XoRtfSink = bool (*)(void* context, const XoFieldImportParagraph* paragraph,
                           const XoFieldImportRun* run);

// Reads an RTF document, handing paragraph starts and runs to the sink. False when the reading
// stopped on an error (what was handed out stays) or the sink refused.
bool XoRtfRead(const uint8_t* bytes, size_t length, XoRtfSink sink, void* context);

// A new paragraph list owned by the field from RTF text (its native bytes); at least one
// paragraph; null when memory runs out.
XoParagraph* XoFieldRtfToParagraphs(XoField* field, XoStringRef rtf);
