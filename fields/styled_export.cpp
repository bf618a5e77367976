// The export walker over a range of paragraphs, its list numbering, the three plain-text forms,
// the plain import and the run sink of the importers.
#include "fields/styled_export.h"

#include "fields/field.h"
#include "foundation/text/string.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace {

// Keeps the high byte of each 16-bit channel and sets the top byte to 0xFF. Red 0xFFFF, green
// 0x8000 and blue 0 give 0xFFFF8000.
uint32_t PixelOfColour(const XoColor& colour) {
    return 0xFF000000u | uint32_t(colour.red >> 8) << 16 | uint32_t(colour.green >> 8) << 8 |
           uint32_t(colour.blue >> 8);
}

// The field's own values as the paragraph defaults of the effective form.
XoParagraphStyle EffectiveParagraphDefaults(const XoField& field) {
    // The presence bits are set only for attributes that the field itself has a value for.
    // Indents, spacing and the rest keep the initial values of XoParagraphStyle until a paragraph
    // sets them.
    XoParagraphStyle style;
    style.has = XoParagraphStyle::kTextAlign | XoParagraphStyle::kFirstIndent | XoParagraphStyle::kTabStops;
    style.hasMore = XoParagraphStyle::kTabAlign | XoParagraphStyle::kHGrid | XoParagraphStyle::kVGrid |
                    XoParagraphStyle::kDontWrap | XoParagraphStyle::kBorderColor;
    // Only the two alignment bits are filled in, so the defaults carry no list style or depth.
    style.packed = uint16_t(field.getTextAlign() & 3);
    style.gridFlags =
        uint8_t((field.getVGrid() ? kXoParagraphGridV : 0) | (field.getHGrid() ? kXoParagraphGridH : 0) |
                (field.getDontWrap() ? kXoParagraphGridDontWrap : 0));
    style.firstIndent = field.getFirstIndent();
    field.getTabStops(style.tabs, style.tabCount);
    field.getTabAligns(style.tabAligns, style.tabAlignCount);
    style.borderColor = PixelOfColour(field.getBorderColor());
    return style;
}

// The paragraph's own attributes over the defaults.
void OverlayParagraphStyle(XoParagraphStyle& x_base, const XoParagraphStyle& own) {
    // Marks the attribute as present in the base and tells the caller to copy its value, so bit
    // and value change together. Where the paragraph does not set the attribute, both stay as they
    // were.
    auto take = [](uint8_t own_bits, uint8_t bit, uint8_t& base_bits) {
        if ((own_bits & bit) == 0) return false;
        base_bits |= bit;
        return true;
    };
    using S = XoParagraphStyle;
    // Alignment and list data share the packed word but have separate presence bits, so each copy
    // masks out the other's part. With a base of 1 and an own list value of 80 (style 4, depth 1),
    // the list copy gives 81 and keeps the alignment.
    if (take(own.has, S::kTextAlign, x_base.has))
        x_base.packed = uint16_t((x_base.packed & ~3u) | (own.packed & 3));
    if (take(own.has, S::kListStyle, x_base.has))
        x_base.packed = uint16_t((x_base.packed & 3u) | (own.packed & ~3u));
    if (take(own.has, S::kFirstIndent, x_base.has)) x_base.firstIndent = own.firstIndent;
    // A list indent takes the place of the first indent, so the bit that the field's default or
    // the lines above may have set is cleared again. This step must therefore come after the first
    // indent is copied.
    if (take(own.hasMore, S::kListIndent, x_base.hasMore)) {
        x_base.listIndent = own.listIndent;
        x_base.has &= uint8_t(~S::kFirstIndent);
    }
    if (take(own.has, S::kLeftIndent, x_base.has)) x_base.leftIndent = own.leftIndent;
    if (take(own.has, S::kRightIndent, x_base.has)) x_base.rightIndent = own.rightIndent;
    if (take(own.has, S::kSpaceAbove, x_base.has)) x_base.spaceAbove = own.spaceAbove;
    if (take(own.has, S::kSpaceBelow, x_base.has)) x_base.spaceBelow = own.spaceBelow;
    if (take(own.has, S::kTabStops, x_base.has)) {
        x_base.tabs = own.tabs;
        x_base.tabCount = own.tabCount;
    }
    if (take(own.hasMore, S::kTabAlign, x_base.hasMore)) {
        x_base.tabAligns = own.tabAligns;
        x_base.tabAlignCount = own.tabAlignCount;
    }
    if (take(own.hasMore, S::kBackgroundColor, x_base.hasMore)) x_base.backgroundColor = own.backgroundColor;
    if (take(own.hasMore, S::kBorderWidth, x_base.hasMore)) x_base.borderWidth = own.borderWidth;
    if (take(own.hasMore, S::kBorderColor, x_base.hasMore)) x_base.borderColor = own.borderColor;
    // The grid flags share one byte, but each has its own presence bit. Replacing a single flag
    // lets a paragraph switch off a grid that the field has switched on, without disturbing the
    // others.
    auto grid = [&](uint8_t bit, uint8_t flag) {
        if (take(own.hasMore, bit, x_base.hasMore))
            x_base.gridFlags = uint8_t((x_base.gridFlags & ~flag) | (own.gridFlags & flag));
    };
    grid(S::kHGrid, kXoParagraphGridH);
    grid(S::kVGrid, kXoParagraphGridV);
    grid(S::kDontWrap, kXoParagraphGridDontWrap);
    // The hidden flag has no presence bit, so the paragraph's value always replaces the one in the
    // base.
    x_base.gridFlags =
        uint8_t((x_base.gridFlags & ~kXoParagraphGridHidden) | (own.gridFlags & kXoParagraphGridHidden));
    if (take(own.hasMore2, S::kPadding, x_base.hasMore2)) x_base.padding = own.padding;
    if (take(own.hasMore2, S::kMetadata, x_base.hasMore2)) x_base.metadata = own.metadata;
    if (take(own.hasMore2, S::kListIndex, x_base.hasMore2)) x_base.listIndex = own.listIndex;
}

XoBlockStyle EffectiveCharacterDefaults(const XoField& field) {
    // Background colour, link, image source and text shift have no field default here. They show
    // up in the effective form only for blocks that set them.
    XoBlockStyle style;
    style.has = XoBlockStyle::kTextColor | XoBlockStyle::kFontName | XoBlockStyle::kTextStyle |
                XoBlockStyle::kTextSize;
    style.textColor = field.getEffectivePixel(0);
    field.getFontAttributes(style.fontName, style.textSize, style.textStyle);
    return style;
}

// Merges the presence bits and copies just the values the block sets, so the others keep the
// base's value. In the plain form the base is an empty style and the result is the block's own
// attributes.
void OverlayCharacterStyle(XoBlockStyle& x_base, const XoBlockStyle& own) {
    using S = XoBlockStyle;
    x_base.has |= own.has;
    x_base.hasMore |= own.hasMore;
    if ((own.has & S::kTextColor) != 0) x_base.textColor = own.textColor;
    if ((own.has & S::kBackgroundColor) != 0) x_base.backgroundColor = own.backgroundColor;
    if ((own.has & S::kLinkText) != 0) x_base.linkText = own.linkText;
    if ((own.has & S::kImageSource) != 0) x_base.imageSource = own.imageSource;
    if ((own.has & S::kMetadata) != 0) x_base.metadata = own.metadata;
    if ((own.has & S::kFontName) != 0) x_base.fontName = own.fontName;
    if ((own.has & S::kTextStyle) != 0) x_base.textStyle = own.textStyle;
    if ((own.has & S::kTextSize) != 0) x_base.textSize = own.textSize;
    if ((own.hasMore & S::kTextShift) != 0) x_base.textShift = own.textShift;
}

// Two nulls are equal, and a null differs from any string, even an empty one. Other strings are
// compared exactly, including their case.
bool SameString(XoStringRef left, XoStringRef right) {
    if (left == right) return true;
    if (left == nullptr || right == nullptr) return false;
    return XoStringIsEqualTo(left, right, kXoStringOptionsExact);
}

// Resolved attributes compared field by field (the effective walk).
bool SameCharacterStyle(const XoBlockStyle& a, const XoBlockStyle& b) {
    using S = XoBlockStyle;
    // The presence bits must agree before any value is looked at. From here on, testing the bit in
    // a is enough, and values whose bit is clear are not compared.
    if (a.has != b.has || a.hasMore != b.hasMore) return false;
    if ((a.has & S::kTextColor) != 0 && a.textColor != b.textColor) return false;
    if ((a.has & S::kBackgroundColor) != 0 && a.backgroundColor != b.backgroundColor) return false;
    if ((a.has & S::kLinkText) != 0 && !SameString(a.linkText, b.linkText)) return false;
    if ((a.has & S::kImageSource) != 0 && !SameString(a.imageSource, b.imageSource)) return false;
    if ((a.has & S::kMetadata) != 0 && !SameString(a.metadata, b.metadata)) return false;
    // Font names count as the same when they differ only in case. A null name matches nothing but
    // another null.
    if ((a.has & S::kFontName) != 0 && a.fontName != b.fontName &&
        !(a.fontName != nullptr && b.fontName != nullptr &&
          XoNameIsEqualTo(a.fontName, b.fontName, kXoStringOptionsCaseless)))
        return false;
    if ((a.has & S::kTextStyle) != 0 && a.textStyle != b.textStyle) return false;
    if ((a.has & S::kTextSize) != 0 && a.textSize != b.textSize) return false;
    if ((a.hasMore & S::kTextShift) != 0 && a.textShift != b.textShift) return false;
    return true;
}

// Tells whether the block sets something itself. The field's defaults do not count, even in the
// effective form, and a missing block has no attributes.
bool BlockHasOwnAttributes(const XoBlock* block) {
    return block != nullptr && (block->getFlags() & kXoBlockAttributeBits) != 0;
}

// The walk's state for one range.
struct Walk {
    const XoField* field;
    uint32_t flags;
    XoFieldExportCallback callback;
    void* context;
    XoParagraphStyle paragraphDefaults;
    XoBlockStyle characterDefaults;
    XoListNumbering numbering;
    XoFieldExportData data;

    // Starts from the defaults, which are empty except in the effective form, and lays the block's
    // own attributes on top. A null block gives the defaults alone.
    void characterStyleOf(const XoBlock* block, XoBlockStyle& r_style) const {
        r_style = characterDefaults;
        if (block == nullptr) return;
        XoBlockStyle own;
        block->exportStyle(own);
        OverlayCharacterStyle(r_style, own);
    }

    // Decides whether two neighbouring blocks need separate runs. Without character styles they
    // never do. In the plain form their own attributes are compared; in the effective form the
    // resolved ones are, so a block that explicitly sets the field's own text size joins a
    // neighbour that merely inherits it.
    bool differ(const XoBlock* first, const XoBlock* next) const {
        if ((flags & kXoFieldExportCharacterStyles) == 0) return false;
        if ((flags & kXoFieldExportEffective) == 0) return !first->sameAttributesAs(*next, true);
        XoBlockStyle a, b;
        characterStyleOf(first, a);
        characterStyleOf(next, b);
        return !SameCharacterStyle(a, b);
    }

    bool report(XoFieldExportEvent event) { return callback(context, event, data); }

    // The block passed in is the first of those joined into the run and speaks for all of them.
    // Whether the run is native or Unicode depends on the paragraph, so it is the same for all
    // runs of one paragraph.
    bool run(const XoParagraph& paragraph, const XoBlock* block, int32_t start, int32_t end) {
        data.block = block;
        data.start = uint32_t(start);
        data.length = uint32_t(end - start);
        if ((flags & kXoFieldExportCharacterStyles) != 0) {
            data.hasCharacterAttributes = BlockHasOwnAttributes(block);
            characterStyleOf(block, data.characterStyle);
        }
        return report(paragraph.isTextNative() ? kXoFieldExportEventNativeRun
                                               : kXoFieldExportEventUnicodeRun);
    }

    // The runs of [start, stop) of a non-empty paragraph.
    bool runs(XoParagraph& paragraph, int32_t start, int32_t stop) {
        int32_t length = int32_t(paragraph.getLength());
        XoStringRef text = paragraph.getTextRef();
        // Lines are fetched only when line breaks are wanted. With a null pointer the loop below
        // cuts at block borders alone and reports no breaks.
        const XoLine* lines = (flags & kXoFieldExportLineBreaks) != 0 ? paragraph.getLines() : nullptr;
        const XoLine* line = lines;
        if (line != nullptr) {
            // Skips the lines that end at or before the start. Lines form a ring, so meeting the
            // head again means the last line has been reached.
            while (line->getEnd() <= start && line->next() != lines)
                line = line->next();
        }
        XoBlock* head = paragraph.getBlocks();
        XoBlock* block = head;
        // The next non-empty block after one, or null at the ring's end.
        auto next_block = [&](XoBlock* from) -> XoBlock* {
            for (XoBlock* b = from->next(); b != head; b = b->next())
                if (b->getSize() > 0) return b;
            return nullptr;
        };
        if (block != nullptr) {
            // Finds the first block with text beyond the start. If the paragraph has blocks but
            // none reaches that far, there is nothing to report, which is not a failure.
            while (block != nullptr && (block->getEnd() <= start || block->getSize() == 0))
                block = next_block(block);
            if (block == nullptr) return true;
        }
        // A paragraph without any blocks is handled as a single stretch over its whole length.
        auto block_end = [&](const XoBlock* b) { return b != nullptr ? b->getEnd() : length; };
        int32_t position = start;
        // Each pass takes the longest run that crosses neither the range's end, nor a line end,
        // nor a change of attributes. For "ab", a vertical tab and "cd", with lines ending at 3
        // and 5, the first pass reports "ab" and a line break, and the second reports "cd" and no
        // break.
        while (position < stop) {
            XoBlock* first = block;
            int32_t limit = stop;
            if (line != nullptr) limit = std::min(limit, line->getEnd());
            int32_t run_end = std::min(block_end(block), limit);
            while (run_end < limit && block != nullptr) {
                XoBlock* following = next_block(block);
                // The comparison is with the block that opened the run, not with the latest one
                // joined, because its attributes are the ones reported.
                if (following == nullptr || differ(first, following)) break;
                block = following;
                run_end = std::min(block_end(block), limit);
            }
            // Ends the loop when no progress is possible, for instance when the last line ends at
            // or before the current position. Without it the loop would never finish.
            if (run_end <= position) break;
            bool at_line_end = line != nullptr && run_end == line->getEnd();
            int32_t shown_end = run_end;
            bool left_out = false;
            // A vertical tab that ends a line is left out of the run, since the line break event
            // stands for it. Position still moves past it below, as it takes run_end and not
            // shown_end.
            if (at_line_end && XoStringGetCharAtIndex(text, uint32_t(run_end - 1)) == 0x0B) {
                --shown_end;
                left_out = true;
            }
            // A line that holds only its vertical tab has nothing to show, so just the break is
            // reported.
            if (shown_end > position && !run(paragraph, first, position, shown_end)) return false;
            if (at_line_end) {
                // The end of the paragraph's last line is no break, because the paragraph end
                // covers it. The exception is a last line that closes with a vertical tab: the
                // character was left out above and would otherwise be lost.
                if ((run_end < length || left_out) && !report(kXoFieldExportEventLineBreak)) return false;
                if (line->next() != lines) line = line->next();
            }
            position = run_end;
            // When a line ends in the middle of a block, the block stays current and the next run
            // goes on inside it.
            if (block != nullptr && position >= block->getEnd()) {
                block = next_block(block);
                if (block == nullptr) break;
            }
        }
        return true;
    }

    void paragraphData(XoParagraph& paragraph) {
        data.paragraph = &paragraph;
        data.text = paragraph.getTextRef();
        // Says whether the paragraph itself sets anything, even when the style filled in below
        // also contains the field's defaults.
        data.hasParagraphAttributes = paragraph.hasAttributes();
        if ((flags & kXoFieldExportParagraphStyles) != 0) {
            data.paragraphStyle = paragraphDefaults;
            XoParagraphStyle own;
            paragraph.exportStyle(own);
            OverlayParagraphStyle(data.paragraphStyle, own);
        }
    }
};

} // namespace

// Gives the number a paragraph shows, or 0 when it shows none. Must be called once for each
// paragraph in document order, because the counters and styles of the 16 levels carry over from
// call to call. Dirty records that a number has been given since the deeper levels were last
// cleared.
uint32_t XoListNumbering::number(const XoParagraph& paragraph) {
    uint32_t style = paragraph.getListStyle();
    if (style == kXoListStyleNone) {
        if (dirty) {
            std::fill(std::begin(styles), std::end(styles), uint8_t(0));
            dirty = false;
        }
        return 0;
    }
    uint32_t depth = std::min<uint32_t>(paragraph.getListDepth(), 15);
    // Coming back to a level forgets the styles of the deeper ones, so a nested list starts again
    // at 1. Decimal paragraphs at depths 0, 1, 0, 1 are numbered 1, 1, 2, 1.
    if (dirty) {
        for (uint32_t d = depth + 1; d < 16; ++d)
            styles[d] = 0;
        dirty = false;
    }
    // Bullets and the skip style show no number and leave their level's counter alone, so a
    // numbered paragraph after them at that depth counts on.
    if (style <= kXoListStyleSquare || style == kXoListStyleSkip) return 0;
    // A different numbering style at the same depth is a new list and starts from 0 before the
    // count below.
    if (styles[depth] != style) counters[depth] = 0;
    styles[depth] = uint8_t(style);
    uint32_t index = paragraph.getListIndex();
    // An explicit index sets the counter instead of being shown just once: after a paragraph with
    // index 5, the next one without an index gets 6.
    counters[depth] = index != 0 ? index : counters[depth] + 1;
    dirty = true;
    return counters[depth];
}

// Walks the range in the order paragraph begin, runs with their line breaks, paragraph end, and
// reports the kinds of event that flags ask for. The first false from the callback stops the walk
// and is returned. A null first paragraph reports nothing and succeeds.
bool XoFieldExportParagraphs(const XoField* field, uint32_t flags, XoParagraph* first, int32_t start,
                             int32_t end, XoFieldExportCallback callback, void* context) {
    if (first == nullptr) return true;
    Walk walk{field, flags, callback, context, {}, {}, {}, {}};
    // The effective values come from the field, so without one the flag is dropped. Both copies of
    // the flags have to change, because Walk tests its own.
    if (field == nullptr) flags = walk.flags &= ~uint32_t(kXoFieldExportEffective);
    if ((flags & kXoFieldExportEffective) != 0) {
        if ((flags & kXoFieldExportParagraphStyles) != 0)
            walk.paragraphDefaults = EffectiveParagraphDefaults(*field);
        if ((flags & kXoFieldExportCharacterStyles) != 0)
            walk.characterDefaults = EffectiveCharacterDefaults(*field);
    }
    start = std::max(start, 0);
    end = std::max(end, start);
    XoParagraph* paragraph = first;
    // Makes both offsets relative to the paragraph that holds the start; each one skipped costs
    // its length plus one for the separator. For "abc" and "de", a start of 3 stays at the end of
    // the first paragraph, and 4 becomes 0 in the second.
    while (start > int32_t(paragraph->getLength()) && paragraph->next() != first) {
        int32_t step = int32_t(paragraph->getLength()) + 1;
        start -= step;
        end -= step;
        paragraph = paragraph->next();
    }
    // Numbers continue from the paragraphs before the range.
    if ((flags & kXoFieldExportNumbering) != 0)
        for (XoParagraph* before = first; before != paragraph; before = before->next())
            walk.numbering.number(*before);
    // An empty range normally reports nothing. If its paragraph has attributes of its own, begin
    // and end are still reported, so those attributes are not lost.
    if (start == end && !paragraph->hasAttributes()) return true;
    while (true) {
        int32_t length = int32_t(paragraph->getLength());
        // A range that takes in a separator also reaches the paragraph after it. With "abc" and
        // "de" and an end of 4, the first paragraph is not the last; the end becomes 0 in the
        // second, which is reported without runs.
        bool last = end <= length || paragraph->next() == first;
        walk.data.isLast = last;
        walk.data.listNumber = (flags & kXoFieldExportNumbering) != 0 ? walk.numbering.number(*paragraph) : 0;
        walk.paragraphData(*paragraph);
        // Cleared before the begin event, and again before the end event, so that neither shows
        // the block or the offsets of an earlier run.
        walk.data.block = nullptr;
        walk.data.start = 0;
        walk.data.length = 0;
        if ((flags & kXoFieldExportParagraphs) != 0 && !walk.report(kXoFieldExportEventParagraphBegin))
            return false;
        int32_t stop = std::min(end, length);
        if ((flags & kXoFieldExportRuns) != 0 && length > 0 && start < stop &&
            !walk.runs(*paragraph, start, stop))
            return false;
        walk.data.block = nullptr;
        walk.data.start = 0;
        walk.data.length = 0;
        if ((flags & kXoFieldExportParagraphs) != 0 && !walk.report(kXoFieldExportEventParagraphEnd))
            return false;
        if (last) return true;
        // Turns the end into an offset within the next paragraph, which is then covered from its
        // beginning.
        end -= length + 1;
        start = 0;
        paragraph = paragraph->next();
    }
}

// --- the plain text forms ---------------------------------------------------------------------

namespace {

struct TextSink {
    uint32_t flags;
    XoStringRef text;
    bool ok = true;
};

// Writes one tab for each level of depth, then the bullet or number, then a closing tab. The skip
// style gets the tabs without a label. The number comes from data.listNumber, which the walk fills
// in only under the numbering flag, the same flag that the callback tests before calling this.
bool AppendLabel(XoStringRef text, const XoFieldExportData& data) {
    const XoParagraph& paragraph = *data.paragraph;
    uint32_t style = paragraph.getListStyle();
    if (style == kXoListStyleNone) return true;
    for (uint32_t i = 0; i < paragraph.getListDepth(); ++i)
        if (!XoStringAppendChar(text, '\t')) return false;
    if (style <= kXoListStyleSquare) {
        if (!XoStringAppendChar(text, listBulletChar(style, true))) return false;
    } else if (style != kXoListStyleSkip) {
        XoStringRef label = nullptr;
        if (!formatListLabel(style, data.listNumber, label)) return false;
        bool appended = XoStringAppend(text, label);
        XoValueRelease(label);
        if (!appended) return false;
    }
    return XoStringAppendChar(text, '\t');
}

bool TextCallback(void* context, XoFieldExportEvent event, const XoFieldExportData& data) {
    auto& sink = *static_cast<TextSink*>(context);
    switch (event) {
    case kXoFieldExportEventParagraphBegin:
        if ((sink.flags & kXoFieldExportNumbering) != 0) sink.ok = AppendLabel(sink.text, data);
        break;
    case kXoFieldExportEventParagraphEnd:
        // The line feed goes between paragraphs and not after the last, so the text does not gain
        // an extra empty line.
        if (!data.isLast) sink.ok = XoStringAppendChar(sink.text, '\n');
        break;
    case kXoFieldExportEventLineBreak:
        sink.ok = XoStringAppendChar(sink.text, '\n');
        // Continuation lines of a list paragraph get depth + 1 tabs: as many as precede the label
        // plus the one that follows it. At depth 1 that makes two.
        if (sink.ok && data.paragraph->isListParagraph())
            for (uint32_t i = 0; sink.ok && i <= data.paragraph->getListDepth(); ++i)
                sink.ok = XoStringAppendChar(sink.text, '\t');
        break;
    case kXoFieldExportEventNativeRun:
    case kXoFieldExportEventUnicodeRun:
        sink.ok = data.length == 0 ||
                  XoStringAppendSubstring(sink.text, data.text, XoRangeMake(data.start, data.length));
        break;
    }
    return sink.ok;
}

} // namespace

// What the text contains depends on the flags: without paragraph events, for example, no line
// feeds are put between paragraphs. On success the caller owns the new string; on failure it is
// released here and r_text stays unchanged.
bool XoFieldExportText(const XoField* field, uint32_t flags, XoParagraph* first, int32_t start, int32_t end,
                       XoStringRef& r_text) {
    TextSink sink{flags, nullptr};
    if (!XoStringCreateMutable(0, sink.text)) return false;
    if (!XoFieldExportParagraphs(field, flags, first, start, end, TextCallback, &sink) || !sink.ok) {
        XoValueRelease(sink.text);
        return false;
    }
    r_text = sink.text;
    return true;
}

// --- import -----------------------------------------------------------------------------------

namespace {

// Returns a paragraph that has its owner but is not linked to an existing ring; that is up to the
// caller. One that was allocated but reports itself invalid is deleted and treated like a failed
// allocation.
XoParagraph* NewParagraph(XoParagraphOwner* owner) {
    auto* paragraph = new (std::nothrow) XoParagraph;
    if (paragraph == nullptr || !paragraph->isValid()) {
        delete paragraph;
        return nullptr;
    }
    paragraph->setOwner(owner);
    return paragraph;
}

// Import pixels have red in the lowest byte. Multiplying by 257 repeats the byte in both halves of
// the 16-bit channel, so 0x80 becomes 0x8080 and 0xFF reaches the full 0xFFFF.
XoColor ColourOfImportPixel(int32_t bgr) {
    auto wide = [](uint32_t byte) { return uint16_t((byte & 0xFF) * 257); };
    return XoColor{wide(uint32_t(bgr)), wide(uint32_t(bgr) >> 8), wide(uint32_t(bgr) >> 16)};
}

// Swaps the outer bytes, because paragraph styles keep red in bits 16 to 23, and sets the top
// byte: 0x00112233 becomes 0xFF332211.
uint32_t StylePixelOfImport(int32_t bgr) {
    uint32_t value = uint32_t(bgr);
    return 0xFF000000u | (value & 0xFF) << 16 | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

} // namespace

// Has two separate uses. With a run, its text and attributes go to the end of the last paragraph
// and record is not looked at. Without a run, a new paragraph is opened, styled from record if
// there is one. The ring must already hold a paragraph, since the last one supplies the place for
// the text or the owner.
bool XoFieldImportAppend(XoParagraph*& x_ring, const XoFieldImportParagraph* record,
                         const XoFieldImportRun* run) {
    if (x_ring == nullptr) return false;
    XoParagraph* last = x_ring->previous();
    if (run != nullptr) {
        XoStringRef text = nullptr;
        // The native flag decides how the untyped chars pointer is read, so it must match the type
        // of the characters behind it.
        bool made =
            run->native
                ? XoStringCreateWithNativeChars(static_cast<const char*>(run->chars), run->count, text)
                : XoStringCreateWithChars(static_cast<const XoUnichar*>(run->chars), run->count, text);
        if (!made) return false;
        XoBlock* block = last->appendText(text);
        XoValueRelease(text);
        if (block == nullptr) return false;
        // The setter stands before "&& done" in each line, so the remaining attributes are still
        // applied after one has failed. A false result can therefore mean that the text was added
        // with some attributes missing.
        bool done = true;
        // The colours use -1 for "not given", because 0 is a real colour, black. For text size and
        // style further down, 0 means not given.
        if (run->textColor != -1) {
            XoColor colour = ColourOfImportPixel(run->textColor);
            done = block->setTextColor(&colour) && done;
        }
        if (run->backgroundColor != -1) {
            XoColor colour = ColourOfImportPixel(run->backgroundColor);
            done = block->setBackgroundColor(&colour) && done;
        }
        if (run->hasShift) done = block->setShift(run->shift) && done;
        if (run->linkText != nullptr) done = block->setLinkText(XoNameGetString(run->linkText)) && done;
        if (run->metadata != nullptr) done = block->setMetadata(run->metadata) && done;
        if (run->fontName != nullptr) {
            XoNameRef name = nullptr;
            if (XoNameCreateWithNativeChars(run->fontName, uint32_t(std::strlen(run->fontName)), name)) {
                done = block->setFontName(name) && done;
                XoValueRelease(name);
            } else {
                done = false;
            }
        }
        if (run->textSize != 0) done = block->setTextSize(run->textSize) && done;
        if (run->textStyle != 0) done = block->setTextStyle(run->textStyle) && done;
        return done;
    }
    // No more text will come for this paragraph once another is opened, so its blocks are merged
    // now.
    last->mergeBlocks();
    XoParagraph* paragraph = NewParagraph(last->getOwner());
    if (paragraph == nullptr) return false;
    if (record != nullptr) {
        XoParagraphStyle style;
        using S = XoParagraphStyle;
        // In the record 0 means "not given" for all but the colours, which use -1, and the
        // metadata, which is left out when null or empty. Only given values get a presence bit.
        if (record->alignment != 0) {
            style.has |= S::kTextAlign;
            style.packed = uint16_t(record->alignment & 3);
        }
        if (record->listStyle != 0) {
            style.has |= S::kListStyle;
            // Levels in the record count from 1 and the packed depth from 0; the clamp also keeps
            // the depth within its four bits. Level 3 with list style 4 gives (2 << 6) + (4 << 2)
            // = 144, and a level of 0 is treated as 1.
            uint32_t depth = std::clamp<uint32_t>(record->listLevel, 1, 16) - 1;
            style.packed = uint16_t(style.packed | (record->listStyle & 15) << 2 | depth << 6);
        }
        if (record->borderWidth != 0) {
            style.hasMore |= S::kBorderWidth;
            // Large widths are limited, not wrapped: 300 becomes 255, where a plain cast would
            // give 44. The padding is treated the same way.
            style.borderWidth = uint8_t(std::min<uint32_t>(record->borderWidth, 255));
        }
        if (record->padding != 0) {
            style.hasMore2 |= S::kPadding;
            style.padding = uint8_t(std::min<uint32_t>(record->padding, 255));
        }
        // Brings a 32-bit measure into the 16 bits of the style, so 40000 becomes 32767 instead of
        // turning negative.
        auto indent = [](int32_t value) { return int16_t(std::clamp<int32_t>(value, -32768, 32767)); };
        if (record->firstIndent != 0) {
            style.has |= S::kFirstIndent;
            style.firstIndent = indent(record->firstIndent);
        }
        if (record->leftIndent != 0) {
            style.has |= S::kLeftIndent;
            style.leftIndent = indent(record->leftIndent);
        }
        if (record->rightIndent != 0) {
            style.has |= S::kRightIndent;
            style.rightIndent = indent(record->rightIndent);
        }
        if (record->spaceAbove != 0) {
            style.has |= S::kSpaceAbove;
            style.spaceAbove = indent(record->spaceAbove);
        }
        if (record->spaceBelow != 0) {
            style.has |= S::kSpaceBelow;
            style.spaceBelow = indent(record->spaceBelow);
        }
        if (record->backgroundColor != -1) {
            style.hasMore |= S::kBackgroundColor;
            style.backgroundColor = StylePixelOfImport(record->backgroundColor);
        }
        if (record->borderColor != -1) {
            style.hasMore |= S::kBorderColor;
            style.borderColor = StylePixelOfImport(record->borderColor);
        }
        if (record->metadata != nullptr && !XoStringIsEmpty(record->metadata)) {
            style.hasMore2 |= S::kMetadata;
            style.metadata = record->metadata;
        }
        // The style is imported before the paragraph joins the ring, so after a failure it can be
        // deleted on its own and the ring gains no half-made paragraph.
        if (!paragraph->importStyle(style)) {
            delete paragraph;
            return false;
        }
    }
    paragraph->appendTo(x_ring);
    return true;
}

// Makes one paragraph for each stretch between line feeds, so "a\n\nb" gives three, the middle one
// empty. Empty text still gives one empty paragraph. The caller gets the head of the ring, or null
// when something could not be created.
XoParagraph* XoFieldTextToParagraphs(XoParagraphOwner* owner, XoStringRef text) {
    XoParagraph* ring = NewParagraph(owner);
    if (ring == nullptr) return nullptr;
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    // Running up to and including length gives a trailing line feed its pass, which ends with the
    // new last paragraph left empty.
    while (start <= length) {
        uint32_t stop = start;
        while (stop < length && XoStringGetCharAtIndex(text, stop) != '\n')
            ++stop;
        bool done = true;
        if (stop > start) {
            XoStringRef piece = nullptr;
            done = XoStringCopySubstring(text, XoRangeMake(start, stop - start), piece);
            done = done && ring->previous()->appendText(piece) != nullptr;
            XoValueRelease(piece);
        }
        // With neither record nor run, the call merges the finished paragraph and opens one
        // without attributes, which the next pass fills through ring->previous().
        if (done && stop < length) done = XoFieldImportAppend(ring, nullptr, nullptr);
        if (!done) {
            XoParagraphDeleteRing(ring);
            return nullptr;
        }
        if (stop >= length) break;
        start = stop + 1;
    }
    // The last paragraph is not followed by another append, so its blocks are merged here.
    ring->previous()->mergeBlocks();
    return ring;
}
