// The HTML writer: one walk of the export walker whose callback writes paragraphs as "<p>"
// elements with the engine's paragraph attributes, list paragraphs inside ol and ul elements,
// and runs as character tags nested in a fixed order. Every character outside printable ASCII
// is written as an entity.
#include "fields/field.h"
#include "fields/html_entities.h"
#include "fields/rich_text.h"
#include "fields/rich_text_writer.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "objects/object_value_types.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

enum TagKind : uint32_t {
    kTagA,
    kTagSpan,
    kTagI,
    kTagB,
    kTagStrike,
    kTagU,
    kTagSup,
    kTagSub,
    kTagCondensed,
    kTagExpanded,
    kTagThreeDBox,
    kTagBox,
    kTagFont,
    kTagCount
};

const char* const kTagNames[kTagCount] = {"a",   "span",      "i",        "b",         "strike", "u",   "sup",
                                          "sub", "condensed", "expanded", "threedbox", "box",    "font"};

// The values a tag is open with (all clear when it is not open).
struct TagValues {
    bool open = false;
    XoStringRef text = nullptr; // link text (a) or metadata (span)
    bool flag = false;          // href (a)
    int16_t shift = 0;
    bool hasColour = false, hasBackground = false, hasFace = false, hasSize = false;
    XoNameRef face = nullptr;
    uint16_t size = 0;
    uint32_t colour = 0, background = 0;
};

bool SameText(XoStringRef a, XoStringRef b) {
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return XoStringIsEqualTo(a, b, kXoStringOptionsExact);
}

bool SameValues(const TagValues& a, const TagValues& b) {
    if (a.open != b.open) return false;
    if (!a.open) return true;
    return SameText(a.text, b.text) && a.flag == b.flag && a.shift == b.shift && a.hasColour == b.hasColour &&
           a.hasBackground == b.hasBackground && a.hasFace == b.hasFace && a.hasSize == b.hasSize &&
           (!a.hasFace || a.face == b.face ||
            (a.face != nullptr && b.face != nullptr &&
             XoNameIsEqualTo(a.face, b.face, kXoStringOptionsExact))) &&
           a.size == b.size && (!a.hasColour || a.colour == b.colour) &&
           (!a.hasBackground || a.background == b.background);
}

const char* const kListTypes[10] = {"", "disc", "circle", "square", "1", "a", "A", "i", "I", "disc"};

bool IsOrdered(uint32_t style) {
    return style > kXoListStyleSquare && style != kXoListStyleSkip;
}

struct HtmlWriter {
    std::string out;
    bool effective = false;
    uint32_t listCount = 0;
    uint32_t listStyles[16] = {};
    TagValues open[kTagCount];
    std::vector<uint32_t> stack;

    void colour(uint32_t pixel) {
        char text[8];
        std::snprintf(text, sizeof text, "#%2.2X%2.2X%2.2X", (pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF,
                      pixel & 0xFF);
        out += text;
    }

    void number(int64_t value) { out += std::to_string(value); }

    // Code point by code point; attribute values escape only the double quote.
    void escape(XoStringRef text, uint32_t start, uint32_t length, bool attribute) {
        if (text == nullptr || length == 0) return;
        std::vector<XoUnichar> units(length);
        XoStringGetChars(text, XoRangeMake(start, length), units.data());
        for (uint32_t i = 0; i < length; ++i) {
            uint32_t c = units[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && units[i + 1] >= 0xDC00 &&
                units[i + 1] < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
                ++i;
            }
            if (c >= 160) {
                const char* name = XoHtmlEntityNameOf(c);
                out += '&';
                if (name != nullptr) {
                    out += name;
                } else {
                    out += '#';
                    number(c);
                }
                out += ';';
            } else if (c < 32 || c >= 127) {
                out += "&#";
                number(c);
                out += ';';
            } else if (attribute) {
                if (c == '"')
                    out += "&quot;";
                else
                    out += char(c);
            } else if (c == '&') {
                out += "&amp;";
            } else if (c == '<') {
                out += "&lt;";
            } else if (c == '>') {
                out += "&gt;";
            } else {
                out += char(c);
            }
        }
    }

    void escape(XoStringRef text, bool attribute) { escape(text, 0, XoStringGetLength(text), attribute); }

    void closeLevel() {
        --listCount;
        out += IsOrdered(listStyles[listCount]) ? "</ol>" : "</ul>";
    }

    // Closes items and levels down to `depth` open levels.
    void closeLists(uint32_t depth, uint32_t style) {
        if (listCount > 0 && (depth != listCount || style != kXoListStyleSkip)) out += "</li>\n";
        while (listCount > depth)
            closeLevel();
    }

    void openLists(uint32_t depth, uint32_t style, uint32_t index) {
        if (depth == 0) return;
        if (listCount == depth && style != kXoListStyleSkip && listStyles[listCount - 1] != style)
            closeLevel();
        while (listCount < depth) {
            out += IsOrdered(style) ? "<ol type=\"" : "<ul type=\"";
            out += kListTypes[style < 10 ? style : 0];
            out += "\">\n";
            listStyles[listCount++] = style;
        }
        if (style == kXoListStyleSkip) return;
        if (index != 0) {
            out += "<li value=\"";
            number(index);
            out += "\">";
        } else {
            out += "<li>";
        }
        out += '\n';
    }

    void attribute(const char* name) {
        out += ' ';
        out += name;
        out += "=\"";
    }

    void paragraphBegin(const XoFieldExportData& data) {
        using S = XoParagraphStyle;
        const XoParagraphStyle& p = data.paragraphStyle;
        uint32_t style = 0, depth = 0, index = 0;
        if (data.hasParagraphAttributes && (p.has & S::kListStyle) != 0 && ((p.packed >> 2) & 15) != 0) {
            style = (p.packed >> 2) & 15;
            depth = ((p.packed >> 6) & 15) + 1;
            index = (p.hasMore2 & S::kListIndex) != 0 ? p.listIndex : 0;
        }
        closeLists(depth, style);
        openLists(depth, style, index);
        if (!effective && !data.hasParagraphAttributes) {
            out += "<p>";
            return;
        }
        out += "<p";
        auto present = [&](uint8_t bits, uint8_t bit) { return effective || (bits & bit) != 0; };
        if ((p.hasMore2 & S::kMetadata) != 0 && p.metadata != nullptr) {
            attribute("metadata");
            escape(p.metadata, true);
            out += '"';
        }
        if (present(p.has, S::kTextAlign)) {
            static const char* const kAligns[4] = {"left", "center", "right", "justify"};
            attribute("align");
            out += kAligns[p.packed & 3];
            out += '"';
        }
        auto decimal = [&](const char* name, int64_t value) {
            attribute(name);
            number(value);
            out += '"';
        };
        if ((p.hasMore & S::kListIndent) != 0)
            decimal("listindent", p.listIndent);
        else if (present(p.has, S::kFirstIndent))
            decimal("firstindent", p.firstIndent);
        if (present(p.has, S::kLeftIndent)) decimal("leftindent", p.leftIndent);
        if (present(p.has, S::kRightIndent)) decimal("rightindent", p.rightIndent);
        if (present(p.has, S::kSpaceAbove)) decimal("spaceabove", p.spaceAbove);
        if (present(p.has, S::kSpaceBelow)) decimal("spacebelow", p.spaceBelow);
        if (present(p.has, S::kTabStops)) {
            attribute("tabstops");
            for (uint16_t i = 0; i < p.tabCount; ++i) {
                if (i > 0) out += ',';
                number(p.tabs[i]);
            }
            out += '"';
        }
        if (present(p.hasMore, S::kTabAlign)) {
            attribute("tabalign");
            XoStringRef text = nullptr;
            if (XoFieldFormatTabAlignments(p.tabAligns, p.tabAlignCount, text)) {
                escape(text, true);
                XoValueRelease(text);
            }
            out += '"';
        }
        if ((p.hasMore & S::kBackgroundColor) != 0) {
            attribute("bgcolor");
            colour(p.backgroundColor);
            out += '"';
        }
        if (present(p.hasMore, S::kBorderWidth)) decimal("borderwidth", p.borderWidth);
        if (present(p.hasMore, S::kBorderColor)) {
            attribute("bordercolor");
            colour(p.borderColor);
            out += '"';
        }
        if (present(p.hasMore2, S::kPadding)) decimal("padding", p.padding);
        if (present(p.hasMore, S::kHGrid))
            out += (p.gridFlags & kXoParagraphGridH) != 0 ? " hgrid" : " nohgrid";
        if (present(p.hasMore, S::kVGrid))
            out += (p.gridFlags & kXoParagraphGridV) != 0 ? " vgrid" : " novgrid";
        if (present(p.hasMore, S::kDontWrap))
            out += (p.gridFlags & kXoParagraphGridDontWrap) != 0 ? " nowrap" : " wrap";
        if ((p.gridFlags & kXoParagraphGridHidden) != 0) out += " hidden";
        out += '>';
    }

    void closeTop() {
        uint32_t kind = stack.back();
        stack.pop_back();
        out += "</";
        out += kTagNames[kind];
        out += '>';
        open[kind] = TagValues();
    }

    void closeAll() {
        while (!stack.empty())
            closeTop();
    }

    void wanted(const XoFieldExportData& data, TagValues (&want)[kTagCount]) const {
        using S = XoBlockStyle;
        if (!effective && !data.hasCharacterAttributes) return;
        const XoBlockStyle& c = data.characterStyle;
        if (effective || (c.has & S::kTextStyle) != 0) {
            uint16_t style = c.textStyle;
            want[kTagI].open = (style & (kXoTextStyleItalic | kXoTextStyleOblique)) != 0;
            want[kTagB].open = XoTextStyleGetWeight(style) == kXoTextStyleWeightBold;
            want[kTagStrike].open = (style & kXoTextStyleStrikeout) != 0;
            want[kTagU].open = (style & kXoTextStyleUnderline) != 0;
            want[kTagBox].open = (style & kXoTextStyleBox) != 0;
            want[kTagThreeDBox].open = (style & kXoTextStyleThreeDBox) != 0;
            want[kTagExpanded].open = XoTextStyleGetWidth(style) == kXoTextStyleWidthExpanded;
            want[kTagCondensed].open = XoTextStyleGetWidth(style) == kXoTextStyleWidthCondensed;
        }
        if (effective || (c.hasMore & S::kTextShift) != 0) {
            TagValues& tag = want[c.textShift < 0 ? kTagSup : kTagSub];
            tag.open = true;
            tag.shift = c.textShift;
        }
        TagValues& font = want[kTagFont];
        if (effective || (c.has & S::kTextColor) != 0) {
            font.open = font.hasColour = true;
            font.colour = c.textColor;
        }
        if ((c.has & S::kBackgroundColor) != 0) {
            font.open = font.hasBackground = true;
            font.background = c.backgroundColor;
        }
        if ((effective || (c.has & S::kFontName) != 0) && c.fontName != nullptr) {
            font.open = font.hasFace = true;
            font.face = c.fontName;
        }
        if ((effective || (c.has & S::kTextSize) != 0) && c.textSize != 0) {
            font.open = font.hasSize = true;
            font.size = c.textSize;
        }
        bool link_style = (c.has & S::kTextStyle) != 0 && (c.textStyle & kXoTextStyleLink) != 0;
        if ((c.has & S::kLinkText) != 0 || link_style) {
            want[kTagA].open = true;
            want[kTagA].text = (c.has & S::kLinkText) != 0 ? c.linkText : nullptr;
            want[kTagA].flag = link_style;
        }
        if ((c.has & S::kMetadata) != 0) {
            want[kTagSpan].open = true;
            want[kTagSpan].text = c.metadata;
        }
    }

    void openTag(uint32_t kind, const TagValues& values) {
        switch (kind) {
        case kTagA:
            if (values.text == nullptr) {
                out += "<a>";
                break;
            }
            out += values.flag ? "<a href=\"" : "<a name=\"";
            escape(values.text, true);
            out += "\">";
            break;
        case kTagSpan:
            out += "<span metadata=\"";
            escape(values.text, true);
            out += "\">";
            break;
        case kTagSup:
        case kTagSub:
            out += '<';
            out += kTagNames[kind];
            out += " shift=\"";
            number(values.shift);
            out += "\">";
            break;
        case kTagFont: {
            out += "<font";
            if (values.hasFace) {
                attribute("face");
                XoStringRef name = XoNameGetString(values.face);
                std::string native(XoStringGetLength(name), '\0');
                XoStringGetNativeChars(name, XoRangeMake(0, uint32_t(native.size())), native.data());
                out += native;
                out += '"';
            }
            if (values.hasSize) {
                attribute("size");
                number(values.size);
                out += '"';
            }
            if (values.hasColour) {
                attribute("color");
                colour(values.colour);
                out += '"';
            }
            if (values.hasBackground) {
                attribute("bgcolor");
                colour(values.background);
                out += '"';
            }
            out += '>';
            break;
        }
        default:
            out += '<';
            out += kTagNames[kind];
            out += '>';
            break;
        }
        open[kind] = values;
        stack.push_back(kind);
    }

    void run(const XoFieldExportData& data) {
        TagValues want[kTagCount];
        wanted(data, want);
        for (uint32_t kind = 0; kind < kTagCount; ++kind) {
            if (SameValues(want[kind], open[kind]) || !open[kind].open) continue;
            if (kind <= kTagSpan) {
                closeAll();
                continue;
            }
            while (open[kind].open)
                closeTop();
        }
        for (uint32_t kind = 0; kind < kTagCount; ++kind)
            if (want[kind].open && !SameValues(want[kind], open[kind])) openTag(kind, want[kind]);
        const XoBlockStyle& c = data.characterStyle;
        if ((c.has & XoBlockStyle::kImageSource) != 0 && c.imageSource != nullptr) {
            out += "<img src=\"";
            escape(c.imageSource, true);
            out += "\" char=\"";
            escape(data.text, data.start, data.length, true);
            out += "\">";
        } else {
            escape(data.text, data.start, data.length, false);
        }
    }

    void paragraphEnd(const XoFieldExportData& data) {
        closeAll();
        out += data.isLast && listCount == 0 ? "</p>" : "</p>\n";
        if (data.isLast) closeLists(0, 0);
    }
};

} // namespace

bool XoFieldExportHtmlParagraphs(const XoField* field, XoParagraph* first, int32_t start, int32_t end,
                                 bool effective, XoDataRef& r_data) {
    HtmlWriter writer;
    writer.effective = effective && field != nullptr;
    uint32_t flags = kXoFieldExportParagraphs | kXoFieldExportRuns | kXoFieldExportParagraphStyles |
                     kXoFieldExportCharacterStyles |
                     (writer.effective ? uint32_t(kXoFieldExportEffective) : 0u);
    if (!XoFieldExportParagraphs(field, flags, first, start, end, XoRichTextWriterCallback<HtmlWriter>,
                                 &writer))
        return false;
    return XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(writer.out.data()),
                                 uint32_t(writer.out.size()), r_data);
}
