// The RTF writer: two walks of the export walker over the paragraphs, the first collecting the
// font, colour and list tables, the second writing an RTF 1 document with paragraph properties,
// character formatting in groups, link and metadata fields, and text escaped for RTF.
#include "fields/field.h"
#include "fields/rich_text.h"
#include "fields/rich_text_writer.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/object_value_types.h"
#include "services/clipboard/rtf_text_conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Style bits of the writer's own, set by stateOf from the engine's text style and text shift. The
// link bit has no control word in formatting; it only picks the kind of field that run opens.
enum : uint32_t {
    kItalic = 0x01,
    kBold = 0x02,
    kStrikeout = 0x04,
    kUnderline = 0x08,
    kSubscript = 0x10,
    kSuperscript = 0x20,
    kLinkStyle = 0x40,
};

// Minus one marks a value not yet written. stateOf does not produce it for these fields, so
// comparing against a fresh Format makes formatting write font, size and colour in full.
struct Format {
    uint32_t style = 0;
    int32_t font = -1;
    int32_t size = -1;
    int32_t colour = -1;

    bool operator==(const Format&) const = default;
};

// What is in force at one group level of the output. The strings are borrowed, not retained, and a
// background of -1 means none.
struct CharacterState {
    Format format;
    int32_t background = -1;
    XoStringRef link = nullptr;
    XoStringRef metadata = nullptr;
};

bool SameText(XoStringRef a, XoStringRef b) {
    // Covers two nulls as well. A null and an empty string count as different.
    if (a == b) return true;
    if (a == nullptr || b == nullptr) return false;
    return XoStringIsEqualTo(a, b, kXoStringOptionsExact);
}

// Drops the top byte, so pixels that differ only there share one colour table entry.
uint32_t RgbOf(uint32_t pixel) {
    return pixel & 0xFFFFFF;
}

// A list descriptor: levels in bits 0-3, then three bits a level for the style less one.
uint32_t LevelCount(uint32_t descriptor) {
    return descriptor & 15;
}
uint32_t LevelStyle(uint32_t descriptor, uint32_t level) {
    // Storing the style less one lets 1 to 8 fit in three bits. One level of style 4 is 3 << 4 | 1
    // = 0x31. The ninth level uses bits 28 to 30, so nine levels fit in 32 bits.
    return ((descriptor >> (4 + 3 * level)) & 7) + 1;
}
uint32_t WithLevel(uint32_t descriptor, uint32_t level, uint32_t style) {
    uint32_t shift = 4 + 3 * level;
    return (descriptor & ~(7u << shift)) | ((style - 1) & 7) << shift;
}

// Stands in paragraphLists for the list still being collected, whose number is not known until
// endList.
constexpr uint32_t kPendingList = 0xFFFFFFFFu;

// The first walk calls collect and collectRun to fill the font, colour and list tables; endList
// must then close the last list before the second walk writes through paragraphBegin, run and
// paragraphEnd. The second walk only looks entries up, and finds a paragraph's list by its
// position, so both walks must visit the same paragraphs in the same order.
struct RtfWriter {
    const XoField* field = nullptr;
    std::vector<XoNameRef> fonts;
    std::vector<uint32_t> colours;
    std::unordered_map<std::string, int32_t> fontOfKey;
    std::unordered_map<XoNameRef, int32_t> fontOfName;
    std::unordered_map<uint32_t, int32_t> colourOfRgb;
    std::vector<uint32_t> lists;
    uint32_t current = 0;
    std::vector<uint32_t> paragraphLists; // 1-based list numbers, 0 none
    std::string out;
    Format defaults;
    CharacterState stack[4];
    uint32_t depth = 0;
    uint32_t paragraphs = 0;

    // --- tables -----------------------------------------------------------------------------

    // Fonts are told apart caselessly: by their names in lower case.
    static std::string FontKey(XoNameRef name) {
        XoStringRef text = XoNameGetString(name);
        std::string key(XoStringGetLength(text), '\0');
        XoStringGetNativeChars(text, XoRangeMake(0, uint32_t(key.size())), key.data());
        // Only A to Z are folded; other bytes are compared as they are.
        for (char& c : key)
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
        return key;
    }

    int32_t fontIndex(XoNameRef name) {
        if (name == nullptr) return -1;
        // Looks the name up directly first and builds the lower-case key only on a miss. Names
        // that differ in case end up cached with one index. A name not found is not cached, since
        // addFont may still add it.
        if (auto known = fontOfName.find(name); known != fontOfName.end()) return known->second;
        auto found = fontOfKey.find(FontKey(name));
        int32_t index = found == fontOfKey.end() ? -1 : found->second;
        if (index >= 0) fontOfName.emplace(name, index);
        return index;
    }

    int32_t colourIndex(uint32_t pixel) const {
        auto found = colourOfRgb.find(RgbOf(pixel));
        return found == colourOfRgb.end() ? -1 : found->second;
    }

    void addFont(XoNameRef name) {
        // The first spelling met is the one kept for the font table; later ones that differ only
        // in case resolve to it.
        if (name == nullptr || fontIndex(name) >= 0) return;
        fontOfKey.emplace(FontKey(name), int32_t(fonts.size()));
        fontOfName.emplace(name, int32_t(fonts.size()));
        fonts.push_back(name);
    }

    void addColour(uint32_t pixel) {
        // The position in the table is recorded only when the colour is new, so the map and the
        // vector stay in step.
        if (colourOfRgb.emplace(RgbOf(pixel), int32_t(colours.size())).second)
            colours.push_back(RgbOf(pixel));
    }

    // Ends the current list: its paragraphs take its (shared) number in the table.
    void endList() {
        if (current == 0) return;
        // Lists with equal descriptors share one table entry. If 0x31 is already first in the
        // table, another list that ends as 0x31 takes number 1 and adds nothing. Pending entries
        // belong to the list ending here, because earlier ones were settled when theirs ended.
        auto found = std::find(lists.begin(), lists.end(), current);
        uint32_t number = uint32_t(found - lists.begin()) + 1;
        if (found == lists.end()) lists.push_back(current);
        for (uint32_t& entry : paragraphLists)
            if (entry == kPendingList) entry = number;
        current = 0;
    }

    void collect(const XoFieldExportData& data) {
        using S = XoParagraphStyle;
        const XoParagraphStyle& p = data.paragraphStyle;
        addColour(p.borderColor);
        if ((p.hasMore & S::kBackgroundColor) != 0) addColour(p.backgroundColor);
        // The packed word holds the alignment in bits 0-1, the list style in bits 2-5 and the
        // level in bits 6-9. The level is held to 8, as RTF lists have nine levels.
        uint32_t style = (p.has & S::kListStyle) != 0 ? (p.packed >> 2) & 15 : 0;
        uint32_t level = std::min<uint32_t>((p.packed >> 6) & 15, 8);
        if (style == kXoListStyleNone) {
            endList();
            paragraphLists.push_back(0);
            return;
        }
        if (style != kXoListStyleSkip) {
            // A level that already has another style cannot be described by the same entry, so a
            // new list begins.
            if (current != 0 && LevelCount(current) > level && LevelStyle(current, level) != style) endList();
            // A deeper level extends the descriptor: 0x31 with a paragraph at level 1 of style 1
            // becomes 0x32. A level jumped over keeps zero bits and so reads as style 1.
            if (LevelCount(current) < level + 1)
                current = WithLevel((current & ~15u) | (level + 1), level, style);
        } else if (current == 0) {
            // A paragraph without a marker of its own joins the current list; when there is none,
            // it starts one with disc markers.
            current = WithLevel(level + 1, level, kXoListStyleDisc);
        }
        paragraphLists.push_back(kPendingList);
    }

    void collectRun(const XoFieldExportData& data) {
        const XoBlockStyle& c = data.characterStyle;
        if ((c.has & XoBlockStyle::kFontName) != 0) addFont(c.fontName);
        if ((c.has & XoBlockStyle::kTextColor) != 0) addColour(c.textColor);
        if ((c.has & XoBlockStyle::kBackgroundColor) != 0) addColour(c.backgroundColor);
    }

    // --- output -----------------------------------------------------------------------------

    void append(const char* format, int64_t value) {
        // The format must take exactly one long long. The buffer holds 63 characters, and anything
        // longer would be cut.
        char text[64];
        std::snprintf(text, sizeof text, format, static_cast<long long>(value));
        out += text;
    }

    // Native bytes escaped for RTF.
    void escapeNative(const uint8_t* bytes, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            uint8_t byte = bytes[i];
            // Backslash and braces are RTF syntax, so they go out as hex like the control bytes:
            // an opening brace becomes 7B. Byte 11 is the line break inside a paragraph.
            if (byte >= 32 && byte <= 127 && byte != '\\' && byte != '{' && byte != '}') {
                out += char(byte);
            } else if (byte == 11) {
                out += "\\line ";
            } else {
                append("\\'%02llX", byte);
            }
        }
    }

    // UTF-16 text: stretches with a native form as escaped bytes, the rest as Unicode escapes.
    void escapeUnicode(const XoUnichar* units, uint32_t length) {
        std::vector<uint8_t> bytes(length);
        uint32_t position = 0;
        while (position < length) {
            uint32_t next = 0, count = 0;
            XoTextNextNativeRun(units + position, length - position, bytes.data(), next, count);
            // Stepping at least one unit keeps the loop from standing still.
            if (next == 0) next = 1;
            if (count > 0) {
                escapeNative(bytes.data(), count);
            } else {
                // The question mark is the substitute shown by readers that cannot take the
                // Unicode escape: unit 0x4E2D is written with the number 20013. A surrogate pair
                // goes out as two escapes.
                for (uint32_t i = 0; i < next; ++i)
                    append("\\u%lld?", units[position + i]);
            }
            position += next;
        }
    }

    void escapeString(XoStringRef text, uint32_t start, uint32_t length) {
        if (text == nullptr || length == 0) return;
        // Native text is copied and escaped in one go; other text goes through escapeUnicode,
        // which looks for native stretches itself.
        if (XoStringIsNative(text)) {
            std::string native(length, '\0');
            XoStringGetNativeChars(text, XoRangeMake(start, length), native.data());
            escapeNative(reinterpret_cast<const uint8_t*>(native.data()), native.size());
            return;
        }
        std::vector<XoUnichar> units(length);
        XoStringGetChars(text, XoRangeMake(start, length), units.data());
        escapeUnicode(units.data(), length);
    }

    // Writes only what differs between the two states, so the caller must pass as the first one
    // what is really in force at this point of the output. The space that ends each control word
    // is a delimiter, not text.
    void formatting(const CharacterState& from, const CharacterState& to) {
        const Format &a = from.format, &b = to.format;
        auto bit = [&](uint32_t mask, const char* on, const char* off) {
            if ((a.style & mask) != (b.style & mask)) out += (b.style & mask) != 0 ? on : off;
        };
        bit(kItalic, "\\i ", "\\i0 ");
        bit(kBold, "\\b ", "\\b0 ");
        bit(kStrikeout, "\\strike ", "\\strike0 ");
        bit(kUnderline, "\\ul ", "\\ul0 ");
        // Subscript and superscript exclude each other in RTF, so both bits are compared together,
        // and one word turns off whichever was on.
        if ((a.style & (kSubscript | kSuperscript)) != (b.style & (kSubscript | kSuperscript)))
            out += (b.style & kSubscript) != 0     ? "\\sub "
                   : (b.style & kSuperscript) != 0 ? "\\super "
                                                   : "\\nosupersub ";
        if (a.font != b.font) append("\\f%lld ", b.font);
        if (a.size != b.size) append("\\fs%lld ", b.size);
        // Colour numbers are one higher than the table index because the header leaves entry 0
        // empty for the automatic colour.
        if (a.colour != b.colour) append("\\cf%lld ", b.colour + 1);
        // Going back to no background writes nothing here; closing the group that set it restores
        // the earlier state.
        if (from.background != to.background && to.background != -1) {
            append("\\cb%lld", to.background + 1);
            append("\\chcbpat%lld ", to.background + 1);
        }
    }

    CharacterState stateOf(const XoBlockStyle& c) {
        using S = XoBlockStyle;
        CharacterState state;
        uint16_t style = (c.has & S::kTextStyle) != 0 ? c.textStyle : 0;
        if ((style & (kXoTextStyleItalic | kXoTextStyleOblique)) != 0) state.format.style |= kItalic;
        if (XoTextStyleGetWeight(style) == kXoTextStyleWeightBold) state.format.style |= kBold;
        if ((style & kXoTextStyleStrikeout) != 0) state.format.style |= kStrikeout;
        if ((style & kXoTextStyleUnderline) != 0) state.format.style |= kUnderline;
        if ((style & kXoTextStyleLink) != 0) state.format.style |= kLinkStyle;
        // A positive shift lowers the text and a negative one raises it.
        if ((c.hasMore & S::kTextShift) != 0 && c.textShift > 0) state.format.style |= kSubscript;
        if ((c.hasMore & S::kTextShift) != 0 && c.textShift < 0) state.format.style |= kSuperscript;
        // An unset font, or one absent from the table, falls back to entry 0, which keeps -1 out
        // of the output. Colours are treated the same way below.
        state.format.font = std::max(0, (c.has & S::kFontName) != 0 ? fontIndex(c.fontName) : 0);
        // One and a half times the size, in the half-points RTF counts: 14 gives 336 >> 4 = 21,
        // that is 10.5 points. Fractions are dropped, so 15 gives 22.
        state.format.size = ((c.has & S::kTextSize) != 0 ? c.textSize : 0) * 24 >> 4;
        state.format.colour = std::max(0, (c.has & S::kTextColor) != 0 ? colourIndex(c.textColor) : 0);
        if ((c.has & S::kBackgroundColor) != 0)
            state.background = std::max(0, colourIndex(c.backgroundColor));
        if ((c.has & S::kLinkText) != 0) state.link = c.linkText;
        if ((c.has & S::kMetadata) != 0) state.metadata = c.metadata;
        return state;
    }

    CharacterState defaultState() {
        XoBlockStyle style;
        // Without a field nothing is marked as set, so stateOf supplies its fallbacks: font 0,
        // size 0 and colour 0.
        if (field != nullptr) {
            style.has = XoBlockStyle::kTextColor | XoBlockStyle::kFontName | XoBlockStyle::kTextStyle |
                        XoBlockStyle::kTextSize;
            style.textColor = field->getEffectivePixel(0);
            field->getFontAttributes(style.fontName, style.textSize, style.textStyle);
        }
        return stateOf(style);
    }

    void levelText(uint32_t style, uint32_t level) {
        static const char* const kMarkers[3] = {"disc", "circle", "square"};
        static const int32_t kBullets[3] = {8226, 9702, 9642};
        // RTF's numbering codes, indexed by how far the style lies past decimal: 0 is arabic, 4
        // and 3 are lower and upper case letters, 2 and 1 are lower and upper case roman.
        static const int32_t kFormats[5] = {0, 4, 3, 2, 1};
        // Both branches leave the level's group open, so that header can add the character
        // formatting before closing it.
        if (style <= kXoListStyleSquare) {
            out += "{\\listlevel\\levelnfc23\\leveljc0\\levelstartat1\\levelfollow0{\\*\\levelmarker \\{";
            out += kMarkers[style - 1];
            out += "\\}}";
            // The leading 01 is the length of the marker text, one character. The dot is not a
            // second one: it is the substitute for the Unicode escape.
            append("{\\leveltext\\'01\\u%lld.;}{\\levelnumbers;}", kBullets[style - 1]);
        } else {
            append("{\\listlevel\\levelnfc%lld",
                   kFormats[std::min<uint32_t>(style, kXoListStyleUpperRoman) - kXoListStyleDecimal]);
            out += "\\leveljc0\\levelstartat1\\levelfollow0";
            // The marker text is two characters long, the level's number and a dot. The 01 in the
            // second group says that the number stands at position 1.
            append("{\\leveltext\\'02\\'0%lld.;}{\\levelnumbers\\'01;}", level);
        }
    }

    void header() {
        out += "{\\rtf1\\ansi ";
        if (!fonts.empty()) {
            out += "{\\fonttbl";
            // A font's place in the vector is the number runs refer to, so the order must not
            // change after collecting.
            for (size_t i = 0; i < fonts.size(); ++i) {
                append("{\\f%lld\\fnil \\fcharset0 ", int64_t(i));
                XoStringRef name = XoNameGetString(fonts[i]);
                std::string native(XoStringGetLength(name), '\0');
                XoStringGetNativeChars(name, XoRangeMake(0, uint32_t(native.size())), native.data());
                escapeNative(reinterpret_cast<const uint8_t*>(native.data()), native.size());
                out += ";}";
            }
            out += "}\n";
        }
        if (!colours.empty()) {
            // The semicolon straight after the keyword makes the empty entry 0 that the added one
            // in colour numbers allows for.
            out += "{\\colortbl;";
            for (uint32_t rgb : colours) {
                append("\\red%lld", (rgb >> 16) & 0xFF);
                append("\\green%lld", (rgb >> 8) & 0xFF);
                append("\\blue%lld;", rgb & 0xFF);
            }
            out += "}\n";
        }
        if (!lists.empty()) {
            // Comparing with a state where nothing is set makes each level carry the complete
            // default formatting.
            CharacterState initial;
            CharacterState defaults_state = defaultState();
            out += "{\\*\\listtable";
            for (size_t n = 0; n < lists.size(); ++n) {
                out += "{\\list\n";
                for (uint32_t i = 0; i < LevelCount(lists[n]); ++i) {
                    levelText(LevelStyle(lists[n], i), i);
                    formatting(initial, defaults_state);
                    out += "}\n";
                }
                append("\\listid%lld}\n", int64_t(n + 1));
            }
            out += "}\n{\\*\\listoverridetable";
            // One override for each list, under the same number, so the number kept in
            // paragraphLists can be used directly to name the list.
            for (size_t n = 1; n <= lists.size(); ++n) {
                append("{\\listoverride\\listid%lld", int64_t(n));
                append("\\listoverridecount0\\ls%lld}\n", int64_t(n));
            }
            out += "}\n";
        }
    }

    void paragraphBegin(const XoFieldExportData& data) {
        using S = XoParagraphStyle;
        const XoParagraphStyle& p = data.paragraphStyle;
        // The paragraph mark is written before each paragraph but the first, so three paragraphs
        // get two marks. The reset that follows stops properties of the paragraph before from
        // carrying over.
        if (paragraphs == 0)
            header();
        else
            out += "\\par ";
        out += "\\pard ";
        if ((p.hasMore & S::kBackgroundColor) != 0)
            append("\\cbpat%lld ", std::max(0, colourIndex(p.backgroundColor)) + 1);
        if ((p.hasMore & S::kBorderWidth) != 0 && p.borderWidth != 0) {
            // Lengths in paragraph properties are multiplied by 20, the twips in a point: a border
            // width of 2 is written as 40.
            append("\\box\\brdrw%lld", p.borderWidth * 20);
            append("\\brdrcf%lld", std::max(0, colourIndex(p.borderColor)) + 1);
            append("\\brdsp%lld ", ((p.hasMore2 & S::kPadding) != 0 ? p.padding : 0) * 20);
        }
        uint32_t style = (p.has & S::kListStyle) != 0 ? (p.packed >> 2) & 15 : 0;
        uint32_t list_depth = ((p.packed >> 6) & 15) + 1;
        int32_t first = (p.has & S::kFirstIndent) != 0 ? p.firstIndent : 0;
        int32_t left = (p.has & S::kLeftIndent) != 0 ? p.leftIndent : 0;
        int32_t fi = first, li = left;
        if (style != kXoListStyleNone) {
            if ((p.hasMore & S::kListIndent) != 0 && p.listIndent != 0) {
                // The marker hangs to the left of the text, and each level moves the text in by
                // one list indent. With left indent 0, list indent 20 and the second level, the
                // first line gets -20 and the left edge 40, written as -400 and 800.
                fi = -std::abs(int32_t(p.listIndent));
                li = left + int32_t(list_depth) * std::abs(int32_t(p.listIndent));
            } else {
                // Without a list indent the first indent serves as the hanging width, made
                // negative whatever its sign.
                fi = -std::abs(first);
            }
        }
        if (fi != 0) append("\\fi%lld ", fi * 20);
        if (li != 0) append("\\li%lld ", li * 20);
        if ((p.has & S::kRightIndent) != 0 && p.rightIndent != 0) append("\\ri%lld ", p.rightIndent * 20);
        // The paragraph's ordinal picks the list number stored by the first walk, which is why the
        // counter goes up only at the end of this method.
        uint32_t number = paragraphs < paragraphLists.size() ? paragraphLists[paragraphs] : 0;
        if (number != 0 && number != kPendingList && style != kXoListStyleNone) {
            append("\\tx%lld", -fi * 20);
            append("\\ls%lld", number);
            append("\\ilvl%lld", std::min<uint32_t>(list_depth - 1, 8));
            // A plain copy of the marker for readers that do not know RTF lists; others skip this
            // group. The formatting written inside ends with the group, so the state stack is left
            // alone.
            out += "{\\listtext\\tab";
            formatting(stack[depth], defaultState());
            if (style <= kXoListStyleSquare) {
                static const int32_t kBullets[3] = {8226, 9702, 9642};
                append("\\u%lld.\\tab}", kBullets[style - 1]);
            } else if (style == kXoListStyleSkip) {
                out += "\\tab}";
            } else {
                out += ' ';
                XoStringRef label = nullptr;
                // The number behind the label comes from the walker, which is asked for numbering
                // only on the second walk. A label that was made is released here.
                if (formatListLabel(style, data.listNumber, label)) {
                    escapeString(label, 0, XoStringGetLength(label));
                    XoValueRelease(label);
                }
                out += "\\tab}";
            }
        }
        uint32_t align = (p.has & S::kTextAlign) != 0 ? p.packed & 3 : 0;
        if (align == 1) out += "\\qc ";
        if (align == 2) out += "\\qr ";
        if ((p.has & S::kSpaceAbove) != 0 && p.spaceAbove != 0) append("\\sb%lld ", p.spaceAbove * 20);
        if ((p.has & S::kSpaceBelow) != 0 && p.spaceBelow != 0) append("\\sa%lld ", p.spaceBelow * 20);
        ++paragraphs;
    }

    // Neighbouring levels differ in the one thing whose group was opened between them, so
    // comparing them tells how many braces to write: two for a link or metadata field, one for a
    // background.
    void closeGroups() {
        for (; depth > 0; --depth) {
            const CharacterState &state = stack[depth], &below = stack[depth - 1];
            if (!SameText(state.metadata, below.metadata)) out += "}}";
            if (!SameText(state.link, below.link)) out += "}}";
            if (state.background != below.background) out += "}";
        }
    }

    void push() {
        // The new level starts as a copy of the one below, as a new RTF group does. At most three
        // are open above the base: link, metadata and background.
        if (depth + 1 < std::size(stack)) {
            stack[depth + 1] = stack[depth];
            ++depth;
        }
    }

    // A field instruction's argument: the text in the field's escaping.
    void argument(XoStringRef text) {
        // The text must not be null, as its length is read; run checks this before calling.
        out += '"';
        escapeString(text, 0, XoStringGetLength(text));
        out += '"';
    }

    void run(const XoFieldExportData& data) {
        CharacterState state = stateOf(data.characterStyle);
        CharacterState& top = stack[depth];
        // The groups nest in a fixed order, link outside metadata outside background, so a change
        // in any of them closes them all and the ones still needed are opened again. If only the
        // font or style changes, the open groups stay.
        if (!SameText(state.link, top.link) || !SameText(state.metadata, top.metadata) ||
            state.background != top.background)
            closeGroups();
        // Read from the stack anew, since closing groups may have lowered the depth and top would
        // then name a level already closed.
        if (!SameText(state.link, stack[depth].link) && state.link != nullptr) {
            out += "{\\field{\\*\\fldinst ";
            out += (state.format.style & kLinkStyle) != 0 ? "HYPERLINK" : "TVANCHOR";
            out += ' ';
            argument(state.link);
            out += "}{\\fldrslt ";
            push();
            // Only the link is recorded on the new level, which leaves the other values as they
            // were outside; the tests below rely on that to see what remains to be opened.
            stack[depth].link = state.link;
        }
        if (!SameText(state.metadata, stack[depth].metadata) && state.metadata != nullptr) {
            out += "{\\field{\\*\\fldinst TVMETADATA ";
            argument(state.metadata);
            out += "}{\\fldrslt ";
            push();
            stack[depth].metadata = state.metadata;
        }
        if (state.background != stack[depth].background && state.background != -1) {
            out += '{';
            push();
        }
        // Formatting goes out inside the innermost group, so it lapses when that group closes. The
        // level then takes the complete state for the next run to compare with.
        formatting(stack[depth], state);
        stack[depth] = state;
        escapeString(data.text, data.start, data.length);
    }

    void paragraphEnd(const XoFieldExportData& data) {
        // Fields and backgrounds do not span paragraphs; a link that goes on is opened again by
        // the next run. The newline only breaks up the output, as RTF readers ignore it.
        closeGroups();
        if (!data.isLast) out += '\n';
    }
};

bool CollectCallback(void* context, XoFieldExportEvent event, const XoFieldExportData& data) {
    auto& writer = *static_cast<RtfWriter*>(context);
    // Running out of memory is turned into a false result here, so the exception does not travel
    // through the walker.
    try {
        if (event == kXoFieldExportEventParagraphBegin) writer.collect(data);
        if (event == kXoFieldExportEventNativeRun || event == kXoFieldExportEventUnicodeRun)
            writer.collectRun(data);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

bool XoFieldExportRtfParagraphs(const XoField* field, XoParagraph* first, int32_t start, int32_t end,
                                XoStringRef& r_text) {
    RtfWriter writer;
    writer.field = field;
    // Effective values come from the field, so they are asked for only when there is one.
    uint32_t effective = field != nullptr ? uint32_t(kXoFieldExportEffective) : 0;
    uint32_t collect_flags = kXoFieldExportParagraphs | kXoFieldExportRuns | kXoFieldExportParagraphStyles |
                             kXoFieldExportCharacterStyles | effective;
    try {
        if (!XoFieldExportParagraphs(field, collect_flags, first, start, end, CollectCallback, &writer))
            return false;
        // A list that runs up to the last paragraph is still pending at this point; without this
        // call it would be missing from the table and its paragraphs would be written without a
        // list.
        writer.endList();
        if (!XoFieldExportParagraphs(field, collect_flags | kXoFieldExportNumbering, first, start, end,
                                     XoRichTextWriterCallback<RtfWriter>, &writer))
            return false;
        // A range with no paragraphs has not written the header yet; adding it here makes the
        // closing brace match and gives an empty document.
        if (writer.paragraphs == 0) writer.header();
        writer.out += "\n}";
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The result is set only here, after both walks have succeeded; the earlier returns do not
    // touch it. Characters outside ASCII were escaped on the way, so the bytes can be read as
    // native text.
    return XoStringCreateWithNativeChars(writer.out.data(), uint32_t(writer.out.size()), r_text);
}
