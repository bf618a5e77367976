// The export walker: every text form a field gives out (plain text, text with list labels,
// formatted text, the styled array, the clipboard's text) is one walk over a range of paragraphs
// that reports paragraph beginnings and ends, the line breaks of laid-out lines and the runs of
// equally styled text to a callback. The walker numbers list paragraphs as it goes and hands
// each run out as the paragraph's own string with an offset and a length; only the callbacks
// copy. Also the plain import (a text cut at line feeds into paragraphs) and the run sink that
// the importers feed.
#pragma once

#include "fields/block.h"
#include "fields/paragraph.h"
#include "fields/paragraph_attributes.h"
#include "foundation/values/value.h"

#include <cstdint>

class XoField;

// The walker's option bits.
enum XoFieldExportFlags : uint32_t {
    kXoFieldExportParagraphs = 0x01,
    kXoFieldExportLineBreaks = 0x02,
    kXoFieldExportRuns = 0x04,
    kXoFieldExportNumbering = 0x08,
    kXoFieldExportParagraphStyles = 0x10,
    kXoFieldExportCharacterStyles = 0x20,
    kXoFieldExportEffective = 0x40,

    kXoFieldExportPlainText = 0x05,
    kXoFieldExportPlainTextWithLabels = 0x1D,
    kXoFieldExportFormattedText = 0x1F,
};

enum XoFieldExportEvent : uint32_t {
    kXoFieldExportEventParagraphBegin = 0,
    kXoFieldExportEventParagraphEnd = 1,
    kXoFieldExportEventLineBreak = 2,
    kXoFieldExportEventNativeRun = 3,
    kXoFieldExportEventUnicodeRun = 4,
};

// What the callback reads with every report (owned by the walker).
struct XoFieldExportData {
    const XoParagraph* paragraph = nullptr;
    // Set when the paragraph has attributes of its own; the style holds the defaults overlaid by
    // the paragraph's own attributes.
    bool hasParagraphAttributes = false;
    XoParagraphStyle paragraphStyle;
    // Set when the run's first block has attributes of its own.
    bool hasCharacterAttributes = false;
    XoBlockStyle characterStyle;
    // The run's first block (null for a paragraph without runs) and its text.
    const XoBlock* block = nullptr;
    XoStringRef text = nullptr;
    uint32_t start = 0;
    uint32_t length = 0;
    // The paragraph reported is the last of the range.
    bool isLast = false;
    // The list number (with numbering; 0 for unnumbered paragraphs).
    uint32_t listNumber = 0;
};

using XoFieldExportCallback = bool (*)(void* context, XoFieldExportEvent event,
                                       const XoFieldExportData& data);

// The numbering state of lists while a walk goes.
struct XoListNumbering {
    bool dirty = false;
    uint8_t styles[16] = {};
    uint32_t counters[16] = {};

    // The number of the paragraph (0 for unnumbered ones), advancing the state.
    uint32_t number(const XoParagraph& paragraph);
};

// Walks the paragraphs of the ring from `first` over the range [start, end) counted with one
// separator after each paragraph; false as soon as the callback answers false. `field` gives the
// effective defaults (may be null without kXoFieldExportEffective).
bool XoFieldExportParagraphs(const XoField* field, uint32_t flags, XoParagraph* first, int32_t start,
                             int32_t end, XoFieldExportCallback callback, void* context);

// The text forms over a ring: plain text (0x05), with list labels (0x1D) and formatted (0x1F).
// The list label of a list paragraph: one tab fewer than its depth, then its bullet or number
// and a tab. Formatted text puts a line feed at each line break, followed in a list paragraph by
// as many tabs as its depth.
bool XoFieldExportText(const XoField* field, uint32_t flags, XoParagraph* first, int32_t start, int32_t end,
                       XoStringRef& r_text);

// The paragraphs of a text (cut at line feeds), owned by `owner`; an empty text gives one empty
// paragraph and a final line feed an empty last one. Null when memory runs out.
XoParagraph* XoFieldTextToParagraphs(XoParagraphOwner* owner, XoStringRef text);

// The import records of the run sink. Colours are 0x00BBGGRR, or -1 for none.
struct XoFieldImportRun {
    int32_t textColor = -1;
    int32_t backgroundColor = -1;
    const char* fontName = nullptr;
    uint16_t textSize = 0;
    uint16_t textStyle = 0;
    bool hasShift = false;
    int16_t shift = 0;
    XoNameRef linkText = nullptr;
    XoStringRef metadata = nullptr;
    bool native = true;
    const void* chars = nullptr;
    uint32_t count = 0;
};
struct XoFieldImportParagraph {
    uint32_t alignment = 0; // 0 absent, 1 center, 2 right, 3 justify
    uint32_t listStyle = 0;
    uint32_t listLevel = 0; // 1-based
    uint32_t borderWidth = 0;
    uint32_t padding = 0;
    int32_t firstIndent = 0;
    int32_t leftIndent = 0;
    int32_t rightIndent = 0;
    int32_t spaceAbove = 0;
    int32_t spaceBelow = 0;
    int32_t backgroundColor = -1;
    int32_t borderColor = -1;
    XoStringRef metadata = nullptr;
};
// With a run: its characters are appended to the last paragraph with its attributes. Without
// one: the last paragraph's equal runs merge and a new paragraph (with the record's attributes)
// is appended. `x_ring` must hold at least one paragraph. False when memory runs out.
bool XoFieldImportAppend(XoParagraph*& x_ring, const XoFieldImportParagraph* paragraph,
                         const XoFieldImportRun* run);
