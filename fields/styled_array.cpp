// The styled array form: its export as a callback of the export walker, and its import.
#include "fields/styled_array.h"

#include "fields/field.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/object_value_types.h"
#include "runtime/colour_parsing.h"
#include "runtime/display.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace {

// --- export -----------------------------------------------------------------------------------

constexpr const char* kAlignNames[] = {"left", "center", "right", "justify"};
// The index is the list style number, which occupies four bits of a paragraph's packed word.
// Values 10 to 15 have no entry, so StoreParagraphStyle checks the bound before it indexes.
constexpr const char* kListStyleNames[] = {
    "",    "disc", "circle", "square", "decimal", "lower latin", "upper latin", "lower roman", "upper roman",
    "skip"};

// Adds no reference handling of its own: the caller still owns its reference to the value
// afterwards, whether or not the store succeeded.
bool Store(XoArrayRef array, const char* key, XoValueRef value) {
    return XoArrayStoreValueWithNativeChars(array, false, key, uint32_t(std::strlen(key)), value);
}

// Takes over the caller's reference and gives it up on success and failure alike, so callers must
// not release or use the value afterwards. A null value counts as a failure, which lets a caller
// pass on the result of a creation that produced nothing.
bool StoreAndRelease(XoArrayRef array, const char* key, XoValueRef value) {
    if (value == nullptr) return false;
    bool stored = Store(array, key, value);
    XoValueRelease(value);
    return stored;
}

bool StoreText(XoArrayRef array, const char* key, const std::string& text) {
    XoStringRef string = nullptr;
    if (!XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string)) return false;
    return StoreAndRelease(array, key, string);
}

// A null string is stored as the empty string, so the key is present whenever the attribute's bit
// is set.
bool StoreString(XoArrayRef array, const char* key, XoStringRef string) {
    return Store(array, key, string != nullptr ? string : kXoEmptyString);
}

bool StoreInteger(XoArrayRef array, const char* key, int32_t value) {
    XoNumberRef number = nullptr;
    if (!XoNumberCreateWithInteger(value, number)) return false;
    return StoreAndRelease(array, key, number);
}

bool StoreBool(XoArrayRef array, const char* key, bool value) {
    return Store(array, key, value ? kXoTrue : kXoFalse);
}

// Drops the top byte and writes the other three in decimal, highest first: 0xFFFF8000 becomes
// "255,128,0".
std::string ColourText(uint32_t pixel) {
    return std::to_string((pixel >> 16) & 0xFF) + "," + std::to_string((pixel >> 8) & 0xFF) + "," +
           std::to_string(pixel & 0xFF);
}

// Writes one key for each attribute the paragraph sets. With effective true, most keys are written
// even when their bit is clear, on the assumption that the walker has already laid the paragraph's
// values over the field's defaults. The list keys, listIndex and backgroundColor stay conditional
// in both forms. Once a store fails, ok stays false and the short-circuits skip the remaining
// ones.
bool StoreParagraphStyle(XoArrayRef array, const XoParagraphStyle& style, bool effective) {
    using S = XoParagraphStyle;
    bool ok = true;
    auto has = [&](uint8_t bits, uint8_t bit) { return (bits & bit) != 0; };
    bool list_indent = has(style.hasMore, S::kListIndent);
    if (has(style.has, S::kTextAlign) || effective)
        ok = ok && StoreText(array, "textAlign", kAlignNames[style.packed & 3]);
    // The packed word holds the alignment in bits 0 and 1, the list style in bits 2 to 5 and the
    // zero-based depth in bits 6 to 9. For example 82 is 2 + (4 << 2) + (1 << 6) and is written as
    // "right", "decimal" and listDepth 2.
    if (has(style.has, S::kListStyle)) {
        uint32_t list_style = (style.packed >> 2) & 15;
        ok = ok && StoreText(array, "listStyle", list_style < 10 ? kListStyleNames[list_style] : "") &&
             StoreInteger(array, "listDepth", int32_t(((style.packed >> 6) & 15) + 1));
        if (list_indent) ok = ok && StoreInteger(array, "listIndent", style.listIndent);
    }
    // A list indent replaces the first indent. The test on list_indent is needed beside the bit
    // test, because effective alone would otherwise write firstIndent as well.
    if ((has(style.has, S::kFirstIndent) || effective) && !list_indent)
        ok = ok && StoreInteger(array, "firstIndent", style.firstIndent);
    if (has(style.has, S::kLeftIndent) || effective)
        ok = ok && StoreInteger(array, "leftIndent", style.leftIndent);
    if (has(style.hasMore2, S::kListIndex)) ok = ok && StoreInteger(array, "listIndex", style.listIndex);
    if (has(style.has, S::kRightIndent) || effective)
        ok = ok && StoreInteger(array, "rightIndent", style.rightIndent);
    // The spacing is read as unsigned, so a field holding -1 is written as 65535 and not as a
    // negative number.
    if (has(style.has, S::kSpaceAbove) || effective)
        ok = ok && StoreInteger(array, "spaceAbove", uint16_t(style.spaceAbove));
    if (has(style.has, S::kSpaceBelow) || effective)
        ok = ok && StoreInteger(array, "spaceBelow", uint16_t(style.spaceBelow));
    if (has(style.has, S::kTabStops) || effective) {
        XoStringRef text = nullptr;
        ok = ok && XoFieldFormatTabList(false, style.tabs, style.tabCount, text) &&
             StoreAndRelease(array, "tabStops", text);
    }
    if (has(style.hasMore, S::kTabAlign) || effective) {
        XoStringRef text = nullptr;
        ok = ok && XoFieldFormatTabAlignments(style.tabAligns, style.tabAlignCount, text) &&
             StoreAndRelease(array, "tabAlign", text);
    }
    if (has(style.hasMore, S::kBackgroundColor))
        ok = ok && StoreText(array, "backgroundColor", ColourText(style.backgroundColor));
    if (has(style.hasMore, S::kBorderWidth) || effective)
        ok = ok && StoreInteger(array, "borderWidth", style.borderWidth);
    if (has(style.hasMore, S::kHGrid) || effective)
        ok = ok && StoreBool(array, "hGrid", (style.gridFlags & kXoParagraphGridH) != 0);
    if (has(style.hasMore, S::kVGrid) || effective)
        ok = ok && StoreBool(array, "vGrid", (style.gridFlags & kXoParagraphGridV) != 0);
    if (has(style.hasMore, S::kBorderColor) || effective)
        ok = ok && StoreText(array, "borderColor", ColourText(style.borderColor));
    if (has(style.hasMore, S::kDontWrap) || effective)
        ok = ok && StoreBool(array, "dontWrap", (style.gridFlags & kXoParagraphGridDontWrap) != 0);
    if (has(style.hasMore2, S::kPadding) || effective)
        ok = ok && StoreInteger(array, "padding", style.padding);
    // The hidden flag has no presence bit. The plain form therefore writes it only when it is
    // true, and the effective form writes it either way.
    bool hidden = (style.gridFlags & kXoParagraphGridHidden) != 0;
    if (hidden || effective) ok = ok && StoreBool(array, "hidden", hidden);
    return ok;
}

// Goes by the presence bits alone. In the effective form the style passed in already carries the
// bits of the field's colour, font, size and style, so those keys appear without a separate case
// here.
bool StoreCharacterStyle(XoArrayRef array, const XoBlockStyle& style, bool effective) {
    using S = XoBlockStyle;
    bool ok = true;
    if ((style.has & S::kTextColor) != 0)
        ok = ok && StoreText(array, "textColor", ColourText(style.textColor));
    if ((style.has & S::kBackgroundColor) != 0)
        ok = ok && StoreText(array, "backgroundColor", ColourText(style.backgroundColor));
    if ((style.has & S::kLinkText) != 0) ok = ok && StoreString(array, "linkText", style.linkText);
    if ((style.has & S::kImageSource) != 0) ok = ok && StoreString(array, "imageSource", style.imageSource);
    if ((style.has & S::kFontName) != 0 && style.fontName != nullptr)
        ok = ok && StoreString(array, "textFont", XoNameGetString(style.fontName));
    if ((style.has & S::kTextStyle) != 0)
        ok = ok && StoreText(array, "textStyle", XoTextStyleFormat(style.textStyle));
    if ((style.has & S::kTextSize) != 0) ok = ok && StoreInteger(array, "textSize", style.textSize);
    if ((style.hasMore & S::kTextShift) != 0) ok = ok && StoreInteger(array, "textShift", style.textShift);
    (void)effective; // the walker's defaults already hold the effective attributes
    return ok;
}

// Builds the nested arrays from the walker's events. Each paragraph goes through begin, any number
// of run and lineBreak calls, and then end. The newest run is held back in pending, because a line
// break that follows still has to change its text; it reaches runs when the next run starts or the
// paragraph ends.
struct ExportState {
    bool effective;
    // Not released by the destructor: XoFieldExportStyledArray either hands it to its caller or
    // releases it after a failed walk. The three arrays below are released here, which covers a
    // walk that stops halfway through a paragraph.
    XoArrayRef result = nullptr;
    XoArrayRef paragraph = nullptr;
    XoArrayRef runs = nullptr;
    XoArrayRef pending = nullptr;
    int32_t paragraphs = 0;
    int32_t runCount = 0;

    ~ExportState() {
        XoValueRelease(paragraph);
        XoValueRelease(runs);
        XoValueRelease(pending);
    }

    // The count is raised before the store, so the keys start at 1. Pending is cleared even when
    // the store fails, so the destructor cannot release it a second time.
    bool storePending() {
        if (pending == nullptr) return true;
        bool stored = XoArrayStoreValueAtIndex(runs, ++runCount, pending);
        XoValueRelease(pending);
        pending = nullptr;
        return stored;
    }

    // Relies on end having set paragraph and runs back to null, since new arrays are created
    // straight into those members. The paragraph number goes up here and serves as the key when
    // end stores the paragraph.
    bool begin(const XoFieldExportData& data) {
        ++paragraphs;
        runCount = 0;
        if (!XoArrayCreateMutable(paragraph) || !XoArrayCreateMutable(runs)) return false;
        if (data.hasParagraphAttributes || effective) {
            XoArrayRef style = nullptr;
            if (!XoArrayCreateMutable(style)) return false;
            if (!StoreParagraphStyle(style, data.paragraphStyle, effective)) {
                XoValueRelease(style);
                return false;
            }
            if (!StoreAndRelease(paragraph, "style", style)) return false;
        }
        XoStringRef metadata = data.paragraph->getMetadata();
        if (metadata != nullptr && !XoStringIsEmpty(metadata) && !Store(paragraph, "metadata", metadata))
            return false;
        return true;
    }

    // Stores the previous run first, since pending is about to be overwritten. If a paragraph is
    // laid out as "ab" and "cd", the run "ab" waits here, lineBreak turns it into "ab" plus a
    // vertical tab, and the run "cd" then pushes it out under key 1.
    bool run(const XoFieldExportData& data) {
        if (!storePending() || !XoArrayCreateMutable(pending)) return false;
        XoStringRef text = nullptr;
        if (!XoStringCopySubstring(data.text, XoRangeMake(data.start, data.length), text) ||
            !StoreAndRelease(pending, "text", text))
            return false;
        if (data.block != nullptr && (data.block->getFlags() & kXoBlockHasMetadata) != 0 &&
            !Store(pending, "metadata", data.block->getMetadata()))
            return false;
        if (data.hasCharacterAttributes || effective) {
            XoArrayRef style = nullptr;
            if (!XoArrayCreateMutable(style)) return false;
            if (!StoreCharacterStyle(style, data.characterStyle, effective)) {
                XoValueRelease(style);
                return false;
            }
            if (!StoreAndRelease(pending, "style", style)) return false;
        }
        return true;
    }

    // Adds a vertical tab to the run that has just ended. No run is pending when the paragraph's
    // first line holds nothing but its own vertical tab, because the walker reports no empty run;
    // an empty run is made to carry the break.
    bool lineBreak() {
        if (pending == nullptr) {
            if (!XoArrayCreateMutable(pending) || !Store(pending, "text", kXoEmptyString)) return false;
        }
        // The longer text is assembled in a new string and put back under the same key. The string
        // already stored is not altered, which matters because it may be the shared empty-string
        // constant.
        XoValueRef old = nullptr;
        XoStringRef text = nullptr;
        XoArrayFetchValueWithNativeChars(pending, false, "text", 4, old);
        if (!XoStringCreateMutable(0, text)) return false;
        bool ok = (old == nullptr || XoStringAppend(text, static_cast<XoStringRef>(old))) &&
                  XoStringAppendChar(text, 0x0B);
        if (!ok) {
            XoValueRelease(text);
            return false;
        }
        return StoreAndRelease(pending, "text", text);
    }

    // The runs array is stored even when it is empty. The import recognises a paragraph by its
    // "runs" key, so an empty paragraph survives an export followed by an import.
    bool end() {
        if (!storePending() || !Store(paragraph, "runs", runs)) return false;
        bool stored = XoArrayStoreValueAtIndex(result, paragraphs, paragraph);
        XoValueRelease(paragraph);
        XoValueRelease(runs);
        paragraph = runs = nullptr;
        return stored;
    }
};

// The walker hands back the context pointer it was given, here the ExportState. Returning false
// ends the walk and makes the whole export fail.
bool ExportCallback(void* context, XoFieldExportEvent event, const XoFieldExportData& data) {
    auto& state = *static_cast<ExportState*>(context);
    switch (event) {
    case kXoFieldExportEventParagraphBegin:
        return state.begin(data);
    case kXoFieldExportEventParagraphEnd:
        return state.end();
    case kXoFieldExportEventLineBreak:
        return state.lineBreak();
    case kXoFieldExportEventNativeRun:
    case kXoFieldExportEventUnicodeRun:
        return state.run(data);
    }
    return false;
}

// --- import -----------------------------------------------------------------------------------

XoValueRef Fetch(XoArrayRef array, const char* key) {
    // The result is borrowed from the array, and none of the callers release it. A failed lookup
    // gives null, which the import treats as an absent key.
    XoValueRef value = nullptr;
    if (!XoArrayFetchValueWithNativeChars(array, false, key, uint32_t(std::strlen(key)), value))
        return nullptr;
    return value;
}

XoArrayRef FetchArray(XoArrayRef array, const char* key) {
    XoValueRef value = Fetch(array, key);
    return value != nullptr && XoValueIsArray(value) ? reinterpret_cast<XoArrayRef>(value) : nullptr;
}

XoArrayRef ElementAt(XoArrayRef array, int32_t index) {
    XoValueRef value = nullptr;
    if (!XoArrayFetchValueAtIndex(array, index, value) || !XoValueIsArray(value)) return nullptr;
    return reinterpret_cast<XoArrayRef>(value);
}

// The string form of a value (a new reference), or null without a pending error.
XoStringRef StringOf(XoValueRef value) {
    // Arrays are turned away before any conversion is tried. The string returned otherwise belongs
    // to the caller, which is why the callers hold it in an XoAutoRef.
    if (value == nullptr || XoValueIsArray(value)) return nullptr;
    XoStringRef text = nullptr;
    if (!XoValueConvertToString(value, text)) {
        XoErrorReset();
        return nullptr;
    }
    return text;
}

// Takes a number value directly and otherwise tries to parse the value's string form. Missing
// values, arrays, empty strings and text that is no number all give false, and a parsing error is
// cleared so that it does not stay pending for the script.
bool NumberOf(XoValueRef value, double& r_value) {
    if (value == nullptr) return false;
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeNumber) {
        r_value = XoNumberFetchAsReal(reinterpret_cast<XoNumberRef>(value));
        return true;
    }
    XoAutoRef<XoString> text(StringOf(value));
    if (!text || XoStringIsEmpty(text.get())) return false;
    if (XoTypeConvertStringToReal(text.get(), r_value, false)) return true;
    XoErrorReset();
    return false;
}

bool ColourOf(XoValueRef value, XoColor& r_colour) {
    XoAutoRef<XoString> text(StringOf(value));
    if (!text) return false;
    // The screen parses the colour when there is one, and the general parser does so otherwise.
    // Only a result of exactly 1 counts as a colour; with anything else the attribute is left
    // alone.
    int parsed = Xoscreen != nullptr ? Xoscreen->parseColorString(text.get(), r_colour, nullptr)
                                     : XoColourParseString(text.get(), r_colour, nullptr);
    return parsed == 1;
}

// Applies the character attributes of a style array to the run that received a piece.
void ApplyCharacterStyle(XoBlock& block, XoArrayRef style) {
    XoColor colour{};
    if (ColourOf(Fetch(style, "textColor"), colour)) block.setTextColor(&colour);
    if (ColourOf(Fetch(style, "backgroundColor"), colour)) block.setBackgroundColor(&colour);
    double number = 0;
    // The range is checked before the cast, because converting a double that does not fit is
    // undefined. A shift of 40000 is ignored rather than wrapped, and 12.9 becomes 12.
    if (NumberOf(Fetch(style, "textShift"), number) && number >= -32768 && number <= 32767)
        block.setShift(int16_t(number));
    if (NumberOf(Fetch(style, "textSize"), number) && number >= 0 && number <= 65535)
        block.setTextSize(uint16_t(number));
    // Only the part before the first comma is used as the font name, so "Helvetica,Bold" gives
    // "Helvetica". Without a comma the loop runs to the end and the whole text is taken.
    if (XoAutoRef<XoString> font(StringOf(Fetch(style, "textFont"))); font) {
        uint32_t length = XoStringGetLength(font.get());
        uint32_t comma = 0;
        while (comma < length && XoStringGetCharAtIndex(font.get(), comma) != ',')
            ++comma;
        XoAutoRef<XoString> piece;
        XoAutoRef<XoName> name;
        if (XoStringCopySubstring(font.get(), XoRangeMake(0, comma), piece.out()) &&
            XoNameCreate(piece.get(), name.out()))
            block.setFontName(name.get());
        else
            XoErrorReset();
    }
    if (XoAutoRef<XoString> text(StringOf(Fetch(style, "textStyle"))); text) {
        std::string native;
        XoAutoRef<XoString> copy;
        uint32_t length = XoStringGetLength(text.get());
        bool plain = true;
        // The style parser takes native characters, so the text is narrowed one character at a
        // time. The first character outside ASCII stops the loop and leaves plain false, and the
        // whole style is then ignored.
        for (uint32_t i = 0; i < length && plain; ++i) {
            XoUnichar c = XoStringGetCharAtIndex(text.get(), i);
            plain = c < 0x80;
            native.push_back(char(c));
        }
        uint16_t word = 0;
        std::string bad;
        if (plain && XoTextStyleParse(native, word, bad)) {
            // A style that parses to no bits at all is applied by clearing the block's style, not
            // by setting a word of 0.
            if (word == 0)
                block.clearTextStyle();
            else
                block.setTextStyle(word);
        }
    }
    // Here the presence of the key decides. A value without a string form, such as an array, still
    // sets an empty link text, while a missing key leaves the block unchanged. The image source
    // below follows the same rule.
    if (XoValueRef link = Fetch(style, "linkText")) {
        XoAutoRef<XoString> text(StringOf(link));
        block.setLinkText(text ? text.get() : kXoEmptyString);
    }
    if (XoValueRef source = Fetch(style, "imageSource")) {
        XoAutoRef<XoString> text(StringOf(source));
        block.setImageSource(text ? text.get() : kXoEmptyString);
    }
}

// Builds the new paragraph list while walk goes through the elements. The list is a ring whose
// head is the first paragraph, so ring->previous() is the last one, where text is added. A
// paragraph's blocks are merged once, just before the next paragraph is appended or at the very
// end of the import.
struct ImportState {
    XoParagraphOwner* owner;
    XoParagraph* ring = nullptr;
    // True when the next element without "runs" has to open a paragraph of its own. Neighbouring
    // bare runs share one paragraph, and a paragraph element sets this again.
    bool paragraphDue = true;
    // Set when a paragraph or a piece of text cannot be made, or attributes cannot be carried
    // over. The loops test it and stop, and the caller then deletes the whole ring. Input of the
    // wrong shape does not set it.
    bool failed = false;

    XoParagraph* append() {
        auto* paragraph = new (std::nothrow) XoParagraph;
        if (paragraph == nullptr || !paragraph->isValid()) {
            delete paragraph;
            failed = true;
            return nullptr;
        }
        paragraph->setOwner(owner);
        paragraph->appendTo(ring);
        return paragraph;
    }

    // The run's text into the last paragraph, cut at line feeds.
    void readRun(XoArrayRef run, uint32_t depth) {
        if (failed || depth > kXoStyledArrayNestingLimit) return;
        if (XoArrayIsSequence(run)) {
            uint32_t count = XoArrayGetCount(run);
            for (uint32_t i = 1; i <= count && !failed; ++i)
                if (XoArrayRef element = ElementAt(run, int32_t(i))) readRun(element, depth + 1);
            return;
        }
        if (ring == nullptr && append() == nullptr) return;
        XoArrayRef style = FetchArray(run, "style");
        XoAutoRef<XoString> metadata(StringOf(Fetch(run, "metadata")));
        XoAutoRef<XoString> text(StringOf(Fetch(run, "text")));
        // The "unicodeText" key is consulted only when "text" is missing, has no string form or is
        // empty.
        if (!text || XoStringIsEmpty(text.get())) text.reset(StringOf(Fetch(run, "unicodeText")));
        if (!text) return;
        uint32_t length = XoStringGetLength(text.get());
        uint32_t start = 0;
        // The bound includes length, so a trailing line feed is honoured. For "a\n" the first pass
        // adds "a" and opens a paragraph, and the second starts at 2, finds nothing to add and
        // leaves that paragraph empty.
        while (start <= length && !failed) {
            uint32_t stop = start;
            while (stop < length && XoStringGetCharAtIndex(text.get(), stop) != '\n')
                ++stop;
            if (stop > start) {
                XoAutoRef<XoString> piece;
                // Looked up again for each piece, because every line feed makes a different
                // paragraph the last one.
                XoParagraph* last = ring->previous();
                XoBlock* block = nullptr;
                if (XoStringCopySubstring(text.get(), XoRangeMake(start, stop - start), piece.out()))
                    block = last->appendText(piece.get());
                if (block == nullptr) {
                    failed = true;
                    return;
                }
                if (style != nullptr) ApplyCharacterStyle(*block, style);
                if (metadata && !XoStringIsEmpty(metadata.get())) block->setMetadata(metadata.get());
            }
            if (stop >= length) break;
            // A line feed starts a paragraph like the one before, without its list index.
            XoParagraph* previous = ring->previous();
            previous->mergeBlocks();
            XoParagraph* next = append();
            if (next == nullptr) return;
            // List index 0 stands for "not set". Copying an explicit index would repeat the same
            // number on each new paragraph; clearing it lets the numbering count on.
            if (!next->copyAttributes(*previous) || !next->setListIndex(0)) failed = true;
            start = stop + 1;
        }
    }

    void readParagraph(XoArrayRef element) {
        XoValueRef runs = Fetch(element, "runs");
        bool runs_array = XoValueIsArray(runs);
        XoArrayRef run_list = runs_array ? reinterpret_cast<XoArrayRef>(runs) : nullptr;
        // Accepts an empty array, an array keyed 1 to n, or an empty value. Anything else, such as
        // "runs" holding the text "abc", skips the element before a paragraph has been added for
        // it.
        if (runs_array ? !XoArrayIsEmpty(run_list) && !XoArrayIsSequence(run_list) : !XoValueIsEmpty(runs))
            return;
        if (ring != nullptr) ring->previous()->mergeBlocks();
        XoParagraph* paragraph = append();
        if (paragraph == nullptr) return;
        // The style has to be in place before the runs are read, because a line feed inside a run
        // copies this paragraph's attributes to the paragraph it opens.
        if (XoArrayRef style = FetchArray(element, "style")) paragraph->applyStyleArray(style);
        if (XoAutoRef<XoString> metadata(StringOf(Fetch(element, "metadata")));
            metadata && !XoStringIsEmpty(metadata.get()))
            paragraph->setMetadata(metadata.get());
        if (run_list != nullptr) {
            uint32_t count = XoArrayGetCount(run_list);
            for (uint32_t i = 1; i <= count && !failed; ++i)
                if (XoArrayRef run = ElementAt(run_list, int32_t(i))) readRun(run, 1);
        }
        // Bare runs that follow start a new paragraph instead of extending this one.
        paragraphDue = true;
    }

    // Sorts the elements into nested sequences, paragraphs (those with a "runs" key) and bare
    // runs. Two bare runs "a" and "b", then a paragraph element, then a bare run "c" give three
    // paragraphs: "ab", the element's own, and "c".
    void walk(XoArrayRef array, uint32_t depth) {
        uint32_t count = XoArrayGetCount(array);
        for (uint32_t i = 1; i <= count && !failed; ++i) {
            XoArrayRef element = ElementAt(array, int32_t(i));
            // Values that are not arrays are passed over without ending the walk.
            if (element == nullptr) continue;
            if (XoArrayIsSequence(element)) {
                // Sequences inside sequences are walked in place, down to the nesting limit.
                if (depth < kXoStyledArrayNestingLimit) walk(element, depth + 1);
                continue;
            }
            if (Fetch(element, "runs") != nullptr) {
                readParagraph(element);
                continue;
            }
            if (paragraphDue) {
                if (ring != nullptr) ring->previous()->mergeBlocks();
                if (append() == nullptr) return;
                paragraphDue = false;
            }
            readRun(element, depth);
        }
    }
};

} // namespace

bool XoFieldExportStyledArray(const XoField& field, XoParagraph* first, int32_t start, int32_t end,
                              bool formatted, bool effective, XoArrayRef& r_array) {
    uint32_t flags = kXoFieldExportParagraphs | kXoFieldExportRuns | kXoFieldExportParagraphStyles |
                     kXoFieldExportCharacterStyles;
    if (formatted) flags |= kXoFieldExportLineBreaks;
    if (effective) flags |= kXoFieldExportEffective;
    ExportState state{effective};
    if (!XoArrayCreateMutable(state.result)) return false;
    // A failure can come after several paragraphs have been stored. The partial result is released
    // and r_array stays untouched, so the caller has nothing to clean up.
    if (!XoFieldExportParagraphs(&field, flags, first, start, end, ExportCallback, &state)) {
        XoValueRelease(state.result);
        return false;
    }
    r_array = state.result;
    return true;
}

XoParagraph* XoFieldImportStyledArray(XoParagraphOwner* owner, XoArrayRef array) {
    if (array == nullptr || !XoArrayIsSequence(array)) return nullptr;
    ImportState state{owner};
    state.walk(array, 1);
    if (state.failed) {
        // Nothing is returned from a failed import: the paragraphs built so far are deleted
        // together.
        XoParagraphDeleteRing(state.ring);
        return nullptr;
    }
    // The other paragraphs were merged when their successor was appended; the last one has no
    // successor.
    if (state.ring != nullptr) state.ring->previous()->mergeBlocks();
    return state.ring;
}
