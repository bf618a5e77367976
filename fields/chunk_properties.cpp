// Text chunk properties: the run attributes of a range (folded over its runs, set run by run
// after splitting the runs at the range's ends), the paragraph attributes of the paragraphs it
// touches, the row table, and the access that chooses the row's level.
#include "fields/chunk_properties.h"

#include "exec/interface_value_types.h"
#include "fields/chunk_properties_internal.h"
#include "fields/field.h"
#include "fields/field_ranges.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/object_value_types.h"
#include "rendering/text_style.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

using namespace xo_chunk;
using Target = XoPropertyTarget;

namespace {

// Sets the error status without raising a message, for refusals and failed allocations. Code that
// has an error number to report calls raiseError instead.
bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

// --- the run setter walk ----------------------------------------------------------------------

// Applies `set` to every run of the range, the runs split at its ends first (an empty range
// splits off an empty run at its start, which takes the value). Stops after the paragraph in
// which the context went into error.
template <typename Set>
void SetRuns(XoExecContext& context, const Target& target, bool layout_change, Set set) {
    XoField& field = FieldOf(target);
    uint32_t part = PartOf(target);
    int32_t start = ChunkOf(target).start, end = ChunkOf(target).end;
    XoParagraph* ring = field.paragraphsForCard(part);
    if (ring == nullptr) {
        Fail(context);
        return;
    }
    // start and end are passed by reference and come back counted from the first unit of the
    // paragraph found. From here on the loop works in paragraph positions.
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, start, end);
    XoFont* font = field.getTextFont();
    // The body runs before the test on end, so an empty range still gets one pass and its empty
    // run.
    do {
        if (paragraph->getBlocks() == nullptr && !paragraph->ensureBlocks()) {
            Fail(context);
            break;
        }
        paragraph->setOwner(&field);
        int32_t length = int32_t(paragraph->getLength());
        // A range that goes past this paragraph is cut at its length; the rest is handled in the
        // next pass.
        int32_t stop = std::min(end, length);
        // Runs are merged before one is looked up, because merging may remove a run that a pointer
        // already taken would refer to.
        paragraph->mergeBlocks();
        bool open = paragraph->isOpen();
        bool split = false;
        XoBlock* block = paragraph->getBlockAt(std::min(start, length), false, false);
        while (block != nullptr) {
            // With a run 0 to 10 and the range 3 to 7, this split leaves 0 to 3 alone and goes on
            // with 3 to 10. The split below then cuts off 7 to 10, and the setter sees 3 to 7
            // only. For the empty range 3 to 3 the second split also falls at 3 and leaves an
            // empty run there.
            if (block->getIndex() < start) {
                XoBlock* after = nullptr;
                if (!block->split(start, after)) {
                    Fail(context);
                    break;
                }
                split = true;
                block = after;
            }
            // Closed while its attributes change (a part split off an open run comes open), so
            // that opening it again makes its font from them.
            block->close();
            if (block->getEnd() > stop) {
                XoBlock* after = nullptr;
                // The larger of the two positions keeps the split from falling before the run's
                // own start.
                if (!block->split(std::max(stop, block->getIndex()), after)) {
                    Fail(context);
                    break;
                }
                split = true;
                // The part behind the range is not visited again, as the loop ends at stop. It was
                // split from a closed run, so it has to be opened here to match the rest of an
                // open paragraph.
                if (open) after->open(font);
            }
            set(*block);
            if (open) block->open(font);
            // The runs form a ring, so coming back to the first one ends the walk, as does
            // reaching the end of the paragraph or of the range.
            if (block->getEnd() >= length || block->getEnd() >= stop ||
                block->next() == paragraph->getBlocks())
                break;
            block = block->next();
        }
        // The lines were laid out over the runs as they stood before the split, so they are thrown
        // away and marked stale. Without a split the lines stay, and only the layout request below
        // is made.
        if (split) {
            paragraph->clearLines();
            paragraph->setState(paragraph->getState() | kXoParagraphLinesStale);
        }
        paragraph->setNeedsLayout(true);
        // The extra 1 is the paragraph break. With a first paragraph of 5 units, the range 3 to 9
        // becomes 0 to 3 in the second one. The range 3 to 6 covers just the break and becomes end
        // 0, so the second paragraph is left alone.
        start = std::max(start - (length + 1), 0);
        end -= length + 1;
        paragraph = paragraph->next();
        // Setting end to 0 is how the loop stops after a full turn of the ring or after an error.
        // A whole-text range with end INT32_MAX relies on the first of these.
        if (paragraph == ring || context.hasError()) end = 0;
    } while (end > 0);
    // Reached after an error in the loop too, since runs before the failure may already have
    // changed.
    XoFieldRangeChanged(&field, part, layout_change);
}

// --- run values ---------------------------------------------------------------------------------

// The values of the runs of the target's range folded (an absent one counting as the default).
template <typename T>
Fold<T> FoldRuns(const Target& target, std::optional<T> (*value)(const XoBlock&),
                 std::optional<T> fallback = {}) {
    Fold<T> fold;
    fold.fallback = fallback;
    ForEachRun(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end, false,
               [&](XoBlock& block) { return fold.add(value(block)); });
    return fold;
}

// A run whose font name is null counts as having no font, the same as a run that reports none.
std::optional<XoNameRef> RunFont(const XoBlock& block) {
    XoNameRef name = nullptr;
    if (!block.getFontName(name) || name == nullptr) return std::nullopt;
    return name;
}

// Hands the caller a retained string, or null when there is no name.
void DeliverName(std::optional<XoNameRef> name, XoStringRef& r_text) {
    r_text = name && *name != nullptr ? XoValueRetainAs(XoNameGetString(*name)) : nullptr;
}

// When the runs differ only r_mixed is set and r_text is left as it was. A null r_text with
// r_mixed false means that the range has no font of its own.
void GetTextFont(XoExecContext&, const Target& target, bool& r_mixed, XoStringRef& r_text) {
    Fold<XoNameRef> fold = FoldRuns<XoNameRef>(target, RunFont);
    r_mixed = fold.mixed;
    if (!fold.mixed) DeliverName(fold.result(), r_text);
}

void GetEffectiveTextFont(XoExecContext&, const Target& target, bool& r_mixed, XoStringRef& r_text) {
    Fold<XoNameRef> fold = FoldRuns<XoNameRef>(target, RunFont);
    r_mixed = fold.mixed;
    if (fold.mixed) return;
    std::optional<XoNameRef> name = fold.result();
    // No run supplied a font, so the field's font answers for the range. Its size and style come
    // out of the same call and are not used here.
    if (!name) {
        uint16_t size = 0, style = 0;
        XoNameRef field_font = nullptr;
        FieldOf(target).getFontAttributes(field_font, size, style);
        name = field_font;
    }
    DeliverName(name, r_text);
}

void SetTextFont(XoExecContext& context, const Target& target, XoStringRef text) {
    XoNameRef name = nullptr;
    // A null or empty text leaves name null, and the runs are then given a null font name. Only a
    // failed creation of a real name is an error, and it is caught before a run has been touched.
    if (text != nullptr && !XoStringIsEmpty(text) && !XoNameCreate(text, name)) {
        Fail(context);
        return;
    }
    SetRuns(context, target, true, [&](XoBlock& block) { block.setFontName(name); });
    // Drops the reference made above, once the walk no longer needs the name.
    XoValueRelease(name);
}

std::optional<uint16_t> RunSize(const XoBlock& block) {
    uint16_t size = 0;
    if (!block.getTextSize(size)) return std::nullopt;
    return size;
}

std::optional<int16_t> RunShift(const XoBlock& block) {
    int16_t shift = 0;
    if (!block.getShift(shift)) return std::nullopt;
    return shift;
}

// The plain getter of an optional run value: empty when no run carries one.
template <typename T, std::optional<T> (*kValue)(const XoBlock&)>
void GetRunOptional(XoExecContext&, const Target& target, bool& r_mixed, T*& r_value) {
    // r_value arrives pointing at storage of the caller. A value is written through it, while no
    // value is told by setting the pointer itself to null. For a mixed range neither happens.
    Fold<T> fold = FoldRuns<T>(target, kValue);
    r_mixed = fold.mixed;
    if (fold.mixed) return;
    if (std::optional<T> value = fold.result())
        *r_value = *value;
    else
        r_value = nullptr;
}

// The field's size is used when the fold over the runs yields none, so a range that is not mixed
// gets a number in r_size.
void GetEffectiveTextSize(XoExecContext&, const Target& target, bool& r_mixed, uint16_t& r_size) {
    Fold<uint16_t> fold = FoldRuns<uint16_t>(target, RunSize);
    r_mixed = fold.mixed;
    if (!fold.mixed) r_size = fold.result().value_or(FieldOf(target).getEffectiveTextSize());
}

// The empty value arrives as a null pointer and is handed to the runs as size 0.
void SetTextSize(XoExecContext& context, const Target& target, const uint16_t* size) {
    SetRuns(context, target, true, [&](XoBlock& block) { block.setTextSize(size != nullptr ? *size : 0); });
}

void GetEffectiveTextShift(XoExecContext&, const Target& target, bool& r_mixed, int16_t& r_shift) {
    // With 0 as the fallback, a run that has no shift and one whose shift is set to 0 count as
    // equal and do not make the range mixed.
    Fold<int16_t> fold = FoldRuns<int16_t>(target, RunShift, int16_t(0));
    r_mixed = fold.mixed;
    if (!fold.mixed) r_shift = fold.result().value_or(0);
}

void SetTextShift(XoExecContext& context, const Target& target, const int16_t* shift) {
    SetRuns(context, target, true, [&](XoBlock& block) {
        if (shift != nullptr)
            block.setShift(*shift);
        else
            block.setShift(0);
    });
}

// Returns 0 for a run without a style. The callers below therefore read 0 as "none" and replace it
// with the field's style where they need an effective one.
uint16_t RunStyle(const XoBlock& block) {
    uint16_t style = 0;
    return block.getTextStyle(style) ? style : 0;
}

// Serves the plain and the effective form. If the field's style is 4, a run without a style next
// to a run with style 4 is mixed in the plain form (0 and 4) but uniform in the effective form (4
// and 4). r_storage is a 16-bit style word and is written only when the range is not mixed.
template <bool kEffective>
void GetTextStyle(XoExecContext&, const Target& target, bool& r_mixed, void* r_storage) {
    Fold<uint16_t> fold;
    uint16_t inherited = kEffective ? FieldOf(target).getEffectiveTextStyle() : 0;
    ForEachRun(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end, false,
               [&](XoBlock& block) {
                   uint16_t style = RunStyle(block);
                   return fold.add(style != 0 ? style : inherited);
               });
    r_mixed = fold.mixed;
    if (!fold.mixed) *static_cast<uint16_t*>(r_storage) = fold.result().value_or(inherited);
}

void SetTextStyle(XoExecContext& context, const Target& target, const void* storage) {
    uint16_t style = *static_cast<const uint16_t*>(storage);
    SetRuns(context, target, false, [&](XoBlock& block) {
        // Style 0 stands for no style of its own, so it takes the clearing call instead of being
        // stored as a value.
        if (style == 0)
            block.clearTextStyle();
        else
            block.setTextStyle(style);
    });
}

// The style word named by the key; false with error 346 raised when it is none.
bool StyleWord(XoExecContext& context, const Target& target, std::string& r_word) {
    // Without a key the empty string is tested, and it is also what the error reports.
    XoStringRef key = target.index != nullptr ? XoNameGetString(target.index) : kXoEmptyString;
    uint32_t length = XoStringGetLength(key);
    r_word.clear();
    for (uint32_t i = 0; i < length; ++i) {
        XoUnichar c = XoStringGetCharAtIndex(key, i);
        // A character outside ASCII becomes a question mark, so the test below works on one byte
        // per character. The original key, not this copy, goes into the error.
        r_word.push_back(c < 0x80 ? char(c) : '?');
    }
    bool holds = false;
    // Only the return value matters here, as it tells whether the word is known. What the test
    // puts in holds is thrown away.
    if (XoTextStyleTestWord(r_word, 0x55, holds)) return true;
    context.raiseError(kXoExecErrorTextStyleWord, key);
    return false;
}

// Folds whether the style word holds in the runs. A run without a style adds no value, so in the
// effective form the field's answer, set as the fallback, stands for it. An unknown word ends the
// call with the error raised by StyleWord and leaves the results untouched.
template <bool kEffective>
void GetTextStyleWord(XoExecContext& context, const Target& target, bool& r_mixed, bool*& r_holds) {
    std::string word;
    if (!StyleWord(context, target, word)) return;
    std::optional<bool> inherited;
    if (kEffective) {
        bool holds = false;
        XoTextStyleTestWord(word, FieldOf(target).getEffectiveTextStyle(), holds);
        inherited = holds;
    }
    Fold<bool> fold;
    fold.fallback = inherited;
    ForEachRun(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end, true,
               [&](XoBlock& block) {
                   uint16_t style = RunStyle(block);
                   if (style == 0) return fold.add(std::nullopt);
                   bool holds = false;
                   XoTextStyleTestWord(word, style, holds);
                   return fold.add(holds);
               });
    r_mixed = fold.mixed;
    if (fold.mixed) return;
    if (std::optional<bool> holds = fold.result())
        *r_holds = *holds;
    else
        r_holds = nullptr;
}

// Turns the optional answer of GetTextStyleWord into a plain one. The pointer starts at a local
// false, so a mixed range, an unknown word or a missing answer all give false in r_holds.
void GetEffectiveTextStyleWord(XoExecContext& context, const Target& target, bool& r_mixed, bool& r_holds) {
    bool value = false;
    bool* pointer = &value;
    GetTextStyleWord<true>(context, target, r_mixed, pointer);
    r_holds = pointer != nullptr && *pointer;
}

void SetTextStyleWord(XoExecContext& context, const Target& target, const bool* value) {
    std::string word;
    if (!StyleWord(context, target, word)) return;
    // The empty value is treated like false and takes the word out of the style.
    bool set = value != nullptr && *value;
    uint16_t inherited = FieldOf(target).getEffectiveTextStyle();
    SetRuns(context, target, false, [&](XoBlock& block) {
        uint16_t style = RunStyle(block);
        // A run without a style starts from the field's style, because its new word replaces the
        // inherited one as a whole. Adding italic to a plain run in a bold field thus keeps the
        // bold.
        if (style == 0) style = inherited;
        uint16_t changed = style;
        if (XoTextStyleChangeWord(word, style, set, changed)) block.setTextStyle(changed);
    });
}

// Colours are folded as their three components packed in one number.
using Packed = uint64_t;

// Red takes bits 32 to 47, green 16 to 31 and blue 0 to 15, so two colours are equal exactly when
// their numbers are. Red 0xFFFF, green 0x8000, blue 0 packs to 0xFFFF80000000.
Packed Pack(const XoColor& colour) {
    return Packed(colour.red) << 32 | Packed(colour.green) << 16 | Packed(colour.blue);
}

// A run's colour, or none.
std::optional<Packed> RunColour(const XoBlock& block, bool background) {
    XoColor colour{};
    if (!(background ? block.getBackgroundColor(colour) : block.getTextColor(colour))) return std::nullopt;
    return Pack(colour);
}

// Widens the 8-bit parts of a pixel to 16 bits, so that pixels and run colours can be compared in
// one fold. Multiplying by 257 repeats the byte: 0x80 becomes 0x8080 and 0xFF becomes 0xFFFF. The
// top byte of the pixel is ignored.
Packed PackPixel(uint32_t pixel) {
    return Pack(XoColor{uint16_t(((pixel >> 16) & 0xFF) * 257), uint16_t(((pixel >> 8) & 0xFF) * 257),
                        uint16_t((pixel & 0xFF) * 257)});
}

// A named colour without a name (the components), or with the empty name for none.
void DeliverColour(std::optional<Packed> colour, void* r_storage) {
    auto& record = *static_cast<XoInterfaceNamedColor*>(r_storage);
    if (!colour) {
        record = XoInterfaceNamedColorMake(XoColor{}, kXoEmptyString);
        return;
    }
    // The casts cut each shifted number to its low 16 bits, which undoes Pack.
    XoColor components{uint16_t(*colour >> 32), uint16_t(*colour >> 16), uint16_t(*colour)};
    record = XoInterfaceNamedColorMake(components, nullptr);
}

// In the effective form the field's pixel, 1 for the background and 0 for the text, stands for
// runs that have no colour. In the plain form such a range yields no colour, which DeliverColour
// hands over with the empty name.
template <bool kBackground, bool kEffective>
void GetRunColour(XoExecContext&, const Target& target, bool& r_mixed, void* r_storage) {
    Fold<Packed> fold;
    if (kEffective) fold.fallback = PackPixel(FieldOf(target).getEffectivePixel(kBackground ? 1 : 0));
    ForEachRun(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end, false,
               [&](XoBlock& block) { return fold.add(RunColour(block, kBackground)); });
    r_mixed = fold.mixed;
    if (!fold.mixed) DeliverColour(fold.result(), r_storage);
}

// The colour a named colour sets; null when it removes the colour.
const XoColor* ColourToSet(const XoInterfaceNamedColor& record) {
    // A null name and an empty one differ: null means that the components count, empty means no
    // colour. DeliverColour writes the same two forms, so a value that was read can be set again
    // unchanged.
    if (record.name != nullptr && XoStringIsEmpty(record.name)) return nullptr;
    return &record.colour;
}

template <bool kBackground>
void SetRunColour(XoExecContext& context, const Target& target, const void* storage) {
    const XoColor* colour = ColourToSet(*static_cast<const XoInterfaceNamedColor*>(storage));
    SetRuns(context, target, false, [&](XoBlock& block) {
        if (kBackground)
            block.setBackgroundColor(colour);
        else
            block.setTextColor(colour);
    });
    // The runs were set without a layout change, and the field is redrawn as a whole to show the
    // new colour.
    FieldOf(target).redrawAll();
}

// Link text, image source and metadata: the first run's.
XoBlock* FirstRun(const Target& target) {
    XoBlock* first = nullptr;
    ForEachRun(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end, false,
               [&](XoBlock& block) {
                   first = &block;
                   return false;
               });
    return first;
}

// A template argument for the getter and the setter below, so that the three run strings share one
// body each.
enum class RunString { kLink, kImage, kMetadata };

// Takes the string of the first run and does not compare it with the others, which is why there is
// no mixed result. The text is retained for the caller, and null stands for no run or no string.
template <RunString kWhich> void GetRunString(XoExecContext&, const Target& target, XoStringRef& r_text) {
    XoBlock* block = FirstRun(target);
    XoStringRef text = nullptr;
    if (block != nullptr) {
        text = kWhich == RunString::kLink    ? block->getLinkText()
               : kWhich == RunString::kImage ? block->getImageSource()
                                             : block->getMetadata();
    }
    r_text = text != nullptr ? XoValueRetainAs(text) : nullptr;
}

template <RunString kWhich>
void SetRunString(XoExecContext& context, const Target& target, XoStringRef text) {
    // An image on an empty range is ignored. Without this line SetRuns would split off an empty
    // run to carry it, as it does for link text and metadata.
    if (kWhich == RunString::kImage && ChunkOf(target).start == ChunkOf(target).end) return;
    // Null and the empty string both remove the value. Of the three strings only the image source
    // is reported as a layout change.
    XoStringRef value = text != nullptr && !XoStringIsEmpty(text) ? text : nullptr;
    SetRuns(context, target, kWhich == RunString::kImage, [&](XoBlock& block) {
        if (kWhich == RunString::kLink)
            block.setLinkText(value);
        else if (kWhich == RunString::kImage)
            block.setImageSource(value);
        else
            block.setMetadata(value);
    });
}

// Folds one bit of the run flags. It is either set or clear, so there is no empty answer, and a
// range without runs gives false.
template <uint32_t kBit> void GetRunFlag(XoExecContext&, const Target& target, bool& r_mixed, bool& r_flag) {
    Fold<bool> fold;
    ForEachRun(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end, false,
               [&](XoBlock& block) { return fold.add((block.getFlags() & kBit) != 0); });
    r_mixed = fold.mixed;
    if (!fold.mixed) r_flag = fold.result().value_or(false);
}

// Visited has no mixed form: over runs that differ it answers the first run's mark.
void GetVisited(XoExecContext& context, const Target& target, bool& r_flag) {
    XoBlock* block = FirstRun(target);
    (void)context;
    r_flag = block != nullptr && (block->getFlags() & kXoBlockVisited) != 0;
}

template <uint32_t kBit> void SetRunFlag(XoExecContext& context, const Target& target, bool flag) {
    SetRuns(context, target, false, [&](XoBlock& block) {
        // The template is used with the visited and the flagged bit; a bit other than visited goes
        // to the flagged mark.
        if (kBit == kXoBlockVisited)
            block.setVisited(flag);
        else
            block.setFlagged(flag);
    });
}

// --- the paragraph walks ----------------------------------------------------------------------

template <typename T, typename Get>
void FoldParagraphs(const Target& target, Get get, bool& r_mixed, std::optional<T>& r_value) {
    // Reads one value per paragraph and folds it. r_value is assigned even when the paragraphs
    // differ, so a caller that reports an optional value looks at r_mixed before it delivers.
    Fold<T> fold;
    ForEachParagraph(FieldOf(target), PartOf(target), ChunkOf(target).start, ChunkOf(target).end,
                     [&](XoParagraph& paragraph) { return fold.add(get(paragraph)); });
    r_mixed = fold.mixed;
    r_value = fold.result();
}

// Applies `set` (answering false on a refusal, which sets the error status) to each paragraph a
// set over the range reaches.
template <typename Set>
void SetParagraphs(XoExecContext& context, const Target& target, bool layout_change, Set set) {
    XoField& field = FieldOf(target);
    uint32_t part = PartOf(target);
    int32_t start = ChunkOf(target).start, end = ChunkOf(target).end;
    XoParagraph* ring = field.paragraphsForCard(part);
    if (ring == nullptr) {
        Fail(context);
        return;
    }
    // Only end is needed after this call: the set applies to whole paragraphs, wherever in the
    // first one the range begins.
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, start, end);
    while (true) {
        paragraph->mergeBlocks();
        if (!set(*paragraph)) {
            // The setter may have raised an error with its own number; the general status is added
            // only when it has not.
            if (!context.hasError()) Fail(context);
            break;
        }
        // Clearing an attribute can leave an empty record behind, which is dropped here. A setter
        // that refused has already left the loop, so its paragraph is not tidied or marked.
        paragraph->freeAttributesIfEmpty();
        paragraph->setNeedsLayout(true);
        end -= int32_t(paragraph->getLength()) + 1;
        paragraph = paragraph->next();
        // The walk goes on while end is 0, unlike SetRuns. With two paragraphs of 5 units and the
        // range 0 to 6, end becomes 0 after the first one. The second is then set too, because the
        // range ends at its start.
        if (end < 0 || paragraph == ring) break;
    }
    XoFieldRangeChanged(&field, part, layout_change);
}

// Tests the attribute bit and copes with a paragraph that has no attribute record, so after a true
// answer getAttributes can be followed without a further check.
bool Has(const XoParagraph& paragraph, uint32_t bit) {
    return paragraph.getAttributes() != nullptr && (paragraph.getAttributes()->flags & bit) != 0;
}

// Uses the same convention as GetRunOptional: write through the pointer for a value, set the
// pointer to null for none.
template <typename T> void DeliverOptional(const std::optional<T>& value, T*& r_value) {
    if (value)
        *r_value = *value;
    else
        r_value = nullptr;
}

// List style, depth, indent and index.
constexpr XoPropertyEnumRow kListStyleRows[] = {
    {"", 0, false},
    {"disc", 1, false},
    {"circle", 2, false},
    {"square", 3, false},
    {"decimal", 4, false},
    {"lower latin", 5, false},
    {"upper latin", 6, false},
    {"lower roman", 7, false},
    {"upper roman", 8, false},
    {"skip", 9, false},
};
// The numbers in the rows go to setListStyle as they are, so they have to agree with the
// paragraph's own style numbers.
const XoPropertyEnumType kListStyleType = {"Interface.ListStyle", std::size(kListStyleRows), kListStyleRows};

// The empty word is a second spelling of 0, next to left. The numbers run from 0 to 3, which is
// the range SetTextAlign keeps with its mask.
constexpr XoPropertyEnumRow kAlignRows[] = {
    {"left", 0, false}, {"", 0, false}, {"center", 1, false}, {"right", 2, false}, {"justify", 3, false},
};
const XoPropertyEnumType kAlignType = {"Interface.TextAlign", std::size(kAlignRows), kAlignRows};

// A paragraph without a list is not treated apart: its style number joins the fold like the
// others. r_style is assigned in the mixed case too.
void GetListStyle(XoExecContext&, const Target& target, bool& r_mixed, int32_t& r_style) {
    std::optional<int32_t> value;
    FoldParagraphs<int32_t>(
        target, [](XoParagraph& p) { return int32_t(p.getListStyle()); }, r_mixed, value);
    r_style = value.value_or(0);
}

void SetListStyle(XoExecContext& context, const Target& target, int32_t style) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) { return p.setListStyle(uint32_t(style)); });
}

// Scripts count depth from 1, so a paragraph whose getListDepth is 0 answers 1. A paragraph that
// is not a list has no depth, and the result is then empty.
void GetListDepth(XoExecContext&, const Target& target, bool& r_mixed, uint16_t*& r_depth) {
    std::optional<uint16_t> value;
    FoldParagraphs<uint16_t>(
        target,
        [](XoParagraph& p) -> std::optional<uint16_t> {
            if (!p.isListParagraph()) return std::nullopt;
            return uint16_t(p.getListDepth() + 1);
        },
        r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_depth);
}

void SetListDepth(XoExecContext& context, const Target& target, const uint16_t* depth) {
    if (depth == nullptr) return;
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        // A depth outside 1 to 16 is refused before the paragraph's list data is changed. The
        // status is set here, so SetParagraphs finds the error and adds nothing.
        if (*depth < 1 || *depth > 16) {
            context.status = kXoExecStatusError;
            return false;
        }
        // Depth needs a list, so a paragraph that is not one is first given the disc style. An
        // empty depth was already ignored above and does not take a list away.
        if (!p.isListParagraph() && !p.setListStyle(kXoListStyleDisc)) return false;
        return p.setListDepth(*depth);
    });
}

void GetListIndent(XoExecContext&, const Target& target, bool& r_mixed, int16_t*& r_indent) {
    std::optional<int16_t> value;
    FoldParagraphs<int16_t>(
        target,
        [](XoParagraph& p) -> std::optional<int16_t> {
            if (!Has(p, kXoParagraphHasListIndent)) return std::nullopt;
            // The stored indent can be negative, and its size is what is reported: -12 reads as
            // 12. It is widened before abs so that the lowest 16-bit value does not overflow
            // there.
            return int16_t(std::abs(int32_t(p.getAttributes()->indent)));
        },
        r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_indent);
}

void SetListIndent(XoExecContext& context, const Target& target, const int16_t* indent) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        if (indent != nullptr) return p.setListIndent(*indent);
        // With no attribute record there is nothing to clear, and editAttributes is not asked for
        // one. A null from editAttributes further down is a failure and ends the walk.
        if (p.getAttributes() == nullptr) return true;
        XoParagraphAttributes* a = p.editAttributes();
        if (a == nullptr) return false;
        a->flags &= ~kXoParagraphHasListIndent;
        a->indent = 0;
        return true;
    });
}

// One reader for both forms: a paragraph without an index gives no value in the plain form and 0
// in the effective one.
template <bool kEffective> std::optional<uint16_t> ListIndexOf(const XoParagraph& p) {
    if (Has(p, kXoParagraphHasListIndex)) return uint16_t(p.getListIndex());
    return kEffective ? std::optional<uint16_t>(0) : std::nullopt;
}

void GetListIndex(XoExecContext&, const Target& target, bool& r_mixed, uint16_t*& r_index) {
    std::optional<uint16_t> value;
    FoldParagraphs<uint16_t>(target, ListIndexOf<false>, r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_index);
}

void GetEffectiveListIndex(XoExecContext&, const Target& target, bool& r_mixed, uint16_t& r_index) {
    std::optional<uint16_t> value;
    FoldParagraphs<uint16_t>(target, ListIndexOf<true>, r_mixed, value);
    r_index = value.value_or(0);
}

void SetListIndex(XoExecContext& context, const Target& target, const uint16_t* index) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        // An index of 0 is raised to 1, because 0 is the number passed for the empty value. A
        // script setting 0 therefore gets 1.
        return p.setListIndex(index != nullptr ? std::max<uint32_t>(*index, 1) : 0);
    });
}

// First, left and right indents; space above and below; border width and padding.
std::optional<int16_t> FirstIndentOf(const XoParagraph& p) {
    // The value is read only under its own mark, as the stored indent is shared with the list
    // indent. A paragraph with a vertical grid that is not a list answers 0 even when another
    // number is stored.
    if (!Has(p, kXoParagraphHasFirstIndent)) return std::nullopt;
    if (p.getVGrid() && !p.isListParagraph()) return int16_t(0);
    return p.getAttributes()->indent;
}

void GetFirstIndent(XoExecContext&, const Target& target, bool& r_mixed, int16_t*& r_indent) {
    std::optional<int16_t> value;
    FoldParagraphs<int16_t>(target, FirstIndentOf, r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_indent);
}

void GetEffectiveFirstIndent(XoExecContext&, const Target& target, bool& r_mixed, int16_t& r_indent) {
    std::optional<int16_t> value;
    FoldParagraphs<int16_t>(
        target,
        [](XoParagraph& p) {
            // A grid row's first indent is 0 whatever the paragraph sets, unless it is a list.
            return p.getVGrid() && !p.isListParagraph() ? int16_t(0) : int16_t(p.getFirstIndent());
        },
        r_mixed, value);
    r_indent = value.value_or(0);
}

void SetFirstIndent(XoExecContext& context, const Target& target, const int16_t* indent) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        if (indent == nullptr) {
            if (p.getAttributes() == nullptr) return true;
            XoParagraphAttributes* a = p.editAttributes();
            if (a == nullptr) return false;
            // Only the mark goes and the number stays, because the list indent reads the same
            // field under its own mark.
            a->flags &= ~kXoParagraphHasFirstIndent;
            return true;
        }
        // The stored indent is shared with the list indent, whose mark stays.
        XoParagraphAttributes* a = p.editAttributes();
        if (a == nullptr) return false;
        // Assigned straight to the record, so setting a first indent also changes the number that
        // a list indent of this paragraph would report.
        a->indent = *indent;
        a->flags |= kXoParagraphHasFirstIndent;
        return true;
    });
}

// A single-valued attribute read as its stored value when set.
template <uint32_t kBit, typename T> std::optional<T> AttributeOf(const XoParagraph& p) {
    if (!Has(p, kBit)) return std::nullopt;
    const XoParagraphAttributes& a = *p.getAttributes();
    // The switch is on the template argument, so each use comes down to one case. An attribute
    // missing from the list reads as unset even when its bit is there, so a new one needs a case
    // here.
    switch (kBit) {
    case kXoParagraphHasLeftIndent:
        return T(a.leftIndent);
    case kXoParagraphHasRightIndent:
        return T(a.rightIndent);
    case kXoParagraphHasSpaceAbove:
        return T(uint16_t(a.spaceAbove));
    case kXoParagraphHasSpaceBelow:
        return T(uint16_t(a.spaceBelow));
    case kXoParagraphHasBorderWidth:
        return T(a.borderWidth);
    case kXoParagraphHasPadding:
        return T(a.padding);
    case kXoParagraphHasTextAlign:
        return T(a.textAlign());
    default:
        return std::nullopt;
    }
}

template <uint32_t kBit, typename T>
void GetAttribute(XoExecContext&, const Target& target, bool& r_mixed, T*& r_value) {
    std::optional<T> value;
    FoldParagraphs<T>(target, AttributeOf<kBit, T>, r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_value);
}

// An unset attribute counts as 0 and not as a value of the field, so an unset paragraph next to
// one set to 0 is uniform. r_value is assigned whether or not the range is mixed.
template <uint32_t kBit, typename T>
void GetEffectiveAttribute(XoExecContext&, const Target& target, bool& r_mixed, T& r_value) {
    std::optional<T> value;
    FoldParagraphs<T>(
        target, [](XoParagraph& p) { return AttributeOf<kBit, T>(p).value_or(T(0)); }, r_mixed, value);
    r_value = value.value_or(T(0));
}

template <uint32_t kBit, typename T>
void SetAttribute(XoExecContext& context, const Target& target, const T* value) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        if (value == nullptr) return p.setAttributeValue(kBit, nullptr);
        // Going through 16 bits first keeps a negative number from filling the upper half: -1 is
        // passed as 0x0000FFFF. A null pointer in the line above is how the attribute is cleared.
        uint32_t stored = uint32_t(uint16_t(*value));
        return p.setAttributeValue(kBit, &stored);
    });
}

void GetTextAlign(XoExecContext&, const Target& target, bool& r_mixed, int32_t*& r_align) {
    std::optional<int32_t> value;
    FoldParagraphs<int32_t>(target, AttributeOf<kXoParagraphHasTextAlign, int32_t>, r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_align);
}

// Asks the paragraph for its alignment instead of reading the stored attribute, so a paragraph
// with none set also takes part with a number.
void GetEffectiveTextAlign(XoExecContext&, const Target& target, bool& r_mixed, int32_t& r_align) {
    std::optional<int32_t> value;
    FoldParagraphs<int32_t>(
        target, [](XoParagraph& p) { return int32_t(p.getTextAlign()); }, r_mixed, value);
    r_align = value.value_or(0);
}

void SetTextAlign(XoExecContext& context, const Target& target, const int32_t* align) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        if (align == nullptr) return p.setAttributeValue(kXoParagraphHasTextAlign, nullptr);
        // Keeps the two low bits, which hold the four values 0 to 3 of the alignment table.
        uint32_t value = uint32_t(*align) & 3;
        return p.setAttributeValue(kXoParagraphHasTextAlign, &value);
    });
}

// Tab stops and widths.
std::vector<int32_t> StopsOf(const XoParagraph& p, bool effective, bool widths) {
    std::vector<int32_t> list;
    const uint16_t* stops = nullptr;
    uint16_t count = 0;
    if (Has(p, kXoParagraphHasTabStops)) {
        stops = p.getAttributes()->tabs;
        count = p.getAttributes()->tabCount;
    } else if (effective) {
        p.owner().getTabStops(stops, count);
    }
    int32_t previous = 0;
    for (uint16_t i = 0; i < count; ++i) {
        list.push_back(widths ? int32_t(stops[i]) - previous : int32_t(stops[i]));
        previous = stops[i];
    }
    return list;
}

// The lists are folded as whole values, so one differing stop makes the range mixed. A mixed or
// empty result returns before r_list is touched, and only a real list allocates memory.
template <bool kWidths, bool kEffective>
void GetTabList(XoExecContext& context, const Target& target, bool& r_mixed,
                XoPropertyList<int32_t>& r_list) {
    std::optional<std::vector<int32_t>> value;
    FoldParagraphs<std::vector<int32_t>>(
        target, [](XoParagraph& p) { return StopsOf(p, kEffective, kWidths); }, r_mixed, value);
    if (r_mixed || !value || value->empty()) return;
    if (!XoPropertyListAllocate(uint32_t(value->size()), r_list)) {
        Fail(context);
        return;
    }
    std::copy(value->begin(), value->end(), r_list.items);
}

template <bool kWidths>
void SetTabList(XoExecContext& context, const Target& target, const XoPropertyList<int32_t>& list) {
    std::vector<uint32_t> values;
    for (uint32_t i = 0; i < list.count; ++i) {
        // The whole list is checked before the first paragraph is changed, so a number outside 0
        // to 65535 leaves the text as it was.
        if (list.items[i] < 0 || list.items[i] > 65535)
            return context.raiseError(kXoExecErrorPropertyRange, nullptr);
        values.push_back(uint32_t(list.items[i]));
    }
    std::vector<uint16_t> stops;
    // Turns widths into positions when kWidths is set, so what reaches the paragraphs is a list of
    // positions in both cases. A false answer ends the set with no paragraph changed.
    if (!XoInterfaceConvertTabStops(context, values, kWidths, stops)) return;
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        // The count is cut to 0xFFFF, since a plain cast of 65536 would wrap to 0.
        return p.setTabStopsValue(stops.data(), uint16_t(std::min<size_t>(stops.size(), 0xFFFF)));
    });
}

// Tab alignments: the field's custom record of a count and an array.
struct Aligns {
    // The record is reached by casting a void pointer, so the order and types of its fields must
    // match what kXoFieldTabAlignmentsType describes.
    uint32_t count;
    int32_t* items;
};

// Follows the same order as StopsOf: the paragraph's own list, then the field's in the effective
// form. When neither applies, the null pointer with count 0 makes an empty list.
std::vector<int32_t> AlignsOf(const XoParagraph& p, bool effective) {
    const int32_t* aligns = nullptr;
    uint16_t count = 0;
    if (Has(p, kXoParagraphHasTabAlign)) {
        aligns = p.getAttributes()->tabAligns;
        count = p.getAttributes()->tabAlignCount;
    } else if (effective) {
        p.owner().getTabAligns(aligns, count);
    }
    return std::vector<int32_t>(aligns, aligns + count);
}

template <bool kEffective>
void GetTabAlign(XoExecContext& context, const Target& target, bool& r_mixed, void* r_storage) {
    std::optional<std::vector<int32_t>> value;
    FoldParagraphs<std::vector<int32_t>>(
        target, [](XoParagraph& p) { return AlignsOf(p, kEffective); }, r_mixed, value);
    if (r_mixed) return;
    auto& aligns = *static_cast<Aligns*>(r_storage);
    // The record is emptied before the allocation, so a failure leaves a count of 0 and no array.
    // A mixed range has returned earlier and leaves the record alone.
    aligns = Aligns{0, nullptr};
    if (!value || value->empty()) return;
    void* memory = nullptr;
    if (!XoMemoryAllocate(value->size() * sizeof(int32_t), memory)) {
        Fail(context);
        return;
    }
    aligns.items = static_cast<int32_t*>(memory);
    std::copy(value->begin(), value->end(), aligns.items);
    aligns.count = uint32_t(value->size());
}

void SetTabAlign(XoExecContext& context, const Target& target, const void* storage) {
    const auto& aligns = *static_cast<const Aligns*>(storage);
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        // Cut for the same reason as the tab stops: a larger count would wrap when narrowed to 16
        // bits.
        return p.setTabAlignsValue(aligns.items, uint16_t(std::min<uint32_t>(aligns.count, 0xFFFF)));
    });
}

// Paragraph colours.
template <uint32_t kBit> std::optional<Packed> ParagraphColour(const XoParagraph& p) {
    if (!Has(p, kBit)) return std::nullopt;
    const XoParagraphAttributes& a = *p.getAttributes();
    // Any bit other than the background one reads the border colour. Pixels are packed like run
    // colours, so DeliverColour serves both.
    return PackPixel(kBit == kXoParagraphHasBackgroundColor ? a.backgroundColor : a.borderColor);
}

// Used for the plain and the effective rows alike, as no field colour is consulted for paragraphs.
template <uint32_t kBit>
void GetParagraphColour(XoExecContext&, const Target& target, bool& r_mixed, void* r_storage) {
    std::optional<Packed> value;
    FoldParagraphs<Packed>(target, ParagraphColour<kBit>, r_mixed, value);
    if (!r_mixed) DeliverColour(value, r_storage);
}

template <uint32_t kBit>
void SetParagraphColour(XoExecContext& context, const Target& target, const void* storage) {
    const XoColor* colour = ColourToSet(*static_cast<const XoInterfaceNamedColor*>(storage));
    uint32_t pixel = 0;
    if (colour != nullptr)
        pixel = 0xFF000000u | uint32_t(colour->red >> 8) << 16 | uint32_t(colour->green >> 8) << 8 |
                uint32_t(colour->blue >> 8);
    bool background = kBit == kXoParagraphHasBackgroundColor;
    // A border colour is reported as a layout change. A background colour is not, and the field is
    // redrawn below instead.
    SetParagraphs(context, target, !background, [&](XoParagraph& p) {
        return p.setAttributeValue(kBit, colour != nullptr ? &pixel : nullptr);
    });
    if (background) FieldOf(target).redrawAll();
}

// Grid flags, wrapping, hidden.
template <uint32_t kBit> std::optional<bool> GridOf(const XoParagraph& p) {
    // Whether the attribute is set and what it is set to are kept apart: the mark is in the
    // attribute flags, the value in gridFlags. A paragraph can therefore have a grid set to false,
    // which differs from having none.
    if (!Has(p, kBit)) return std::nullopt;
    uint8_t grid = p.getAttributes()->gridFlags;
    uint8_t flag = kBit == kXoParagraphHasHGrid   ? kXoParagraphGridH
                   : kBit == kXoParagraphHasVGrid ? kXoParagraphGridV
                                                  : kXoParagraphGridDontWrap;
    return (grid & flag) != 0;
}

template <uint32_t kBit> void GetGrid(XoExecContext&, const Target& target, bool& r_mixed, bool*& r_flag) {
    std::optional<bool> value;
    FoldParagraphs<bool>(target, GridOf<kBit>, r_mixed, value);
    if (!r_mixed) DeliverOptional(value, r_flag);
}

// Asks the paragraph's own accessors, so an unset attribute takes part with a definite value. A
// bit that is neither of the two grids means the wrapping flag.
template <uint32_t kBit>
void GetEffectiveGrid(XoExecContext&, const Target& target, bool& r_mixed, bool& r_flag) {
    std::optional<bool> value;
    FoldParagraphs<bool>(
        target,
        [](XoParagraph& p) {
            return kBit == kXoParagraphHasHGrid   ? p.getHGrid()
                   : kBit == kXoParagraphHasVGrid ? p.getVGrid()
                                                  : p.getDontWrap();
        },
        r_mixed, value);
    r_flag = value.value_or(false);
}

template <uint32_t kBit> void SetGrid(XoExecContext& context, const Target& target, const bool* flag) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) {
        uint32_t value = flag != nullptr && *flag ? 1 : 0;
        // False is stored as the value 0 with the attribute set; only the empty value removes the
        // attribute.
        return p.setAttributeValue(kBit, flag != nullptr ? &value : nullptr);
    });
}

// One body answers both hidden and its opposite. A hidden paragraph gives true with kVisible
// false, and true != true, so false, with kVisible true.
template <bool kVisible> void GetHidden(XoExecContext&, const Target& target, bool& r_mixed, bool& r_flag) {
    std::optional<bool> value;
    FoldParagraphs<bool>(
        target, [](XoParagraph& p) { return p.isHidden(); }, r_mixed, value);
    r_flag = value.value_or(false) != kVisible;
}

// The comparison is its own inverse, so it turns the visible flag back into the hidden one:
// setting visible to true calls setHidden(false).
template <bool kVisible> void SetHidden(XoExecContext& context, const Target& target, bool flag) {
    SetParagraphs(context, target, true, [&](XoParagraph& p) { return p.setHidden(flag != kVisible); });
}

// Paragraph metadata: empty, not "mixed", when the paragraphs differ.
void GetParagraphMetadata(XoExecContext&, const Target& target, XoStringRef& r_text) {
    bool mixed = false;
    std::optional<XoStringRef> value;
    FoldParagraphs<XoStringRef>(
        target, [](XoParagraph& p) { return p.getMetadata(); }, mixed, value);
    r_text = !mixed && value && *value != nullptr ? XoValueRetainAs(*value) : nullptr;
}

// The text is passed on as it comes, null included, and the change is reported as one that does
// not affect layout.
void SetParagraphMetadata(XoExecContext& context, const Target& target, XoStringRef text) {
    SetParagraphs(context, target, false, [&](XoParagraph& p) { return p.setMetadata(text); });
}

// --- flagged ranges ---------------------------------------------------------------------------

struct Ranges {
    // Counts ranges, not numbers: pairs holds twice as many entries.
    uint32_t count;
    int32_t* pairs; // first, last per range (memory primitives)
};

// A target for a sub-range of the chunk.
XoFieldChunkTarget SubRange(const Target& target, int32_t start, int32_t end) {
    // The key and part are carried over, so the result can be passed to the same functions as the
    // original target.
    XoFieldChunkTarget sub;
    sub.object = target.object;
    sub.part = target.part;
    sub.index = target.index;
    sub.start = start;
    sub.end = end;
    return sub;
}

} // namespace

namespace xo_chunk {

// Walks the runs of the chunk and joins neighbouring flagged ones into one range. A range ends
// with its paragraph, so flagged text over two paragraphs gives two ranges. The numbers are
// characters counted from the chunk's start, the first being 1.
void GetFlaggedRanges(XoExecContext& context, const Target& target, void* r_storage) {
    auto& ranges = *static_cast<Ranges*>(r_storage);
    ranges = Ranges{0, nullptr};
    XoField& field = FieldOf(target);
    XoParagraph* ring = field.paragraphsForCard(PartOf(target));
    // A part without paragraphs has no ranges and is no error here, whereas the setter fails on
    // it.
    if (ring == nullptr) return;
    int32_t chunk_start = ChunkOf(target).start, chunk_end = ChunkOf(target).end;
    int32_t base_chars = XoFieldUnitsToChars(ring, chunk_start);
    std::vector<int32_t> pairs;
    int32_t start = chunk_start, end = chunk_end;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, start, end);
    int32_t offset = chunk_start - start; // the text index of the paragraph's first unit
    while (true) {
        int32_t length = int32_t(paragraph->getLength());
        int32_t stop = std::min(end, length);
        XoBlock* head = paragraph->getBlocks();
        if (length > 0 && head != nullptr) {
            XoBlock* block = paragraph->getBlockAt(start, false, false);
            // An empty chunk that lies where a run begins looks at the run before it. If that run
            // is flagged the answer is the pair 1, 0, an empty range that the setter skips.
            if (start == stop && block != head && block->getIndex() == start && block->getSize() > 0)
                block = block->previous();
            int32_t open_from = -1, open_to = -1;
            // Ends the range being collected, if there is one; open_from below 0 means there is
            // none. In a chunk starting at unit 10 with one unit per character, flagged units 12
            // to 15 give 1 + 12 - 10 = 3 and 15 - 10 = 5, that is characters 3, 4 and 5.
            auto close = [&]() {
                if (open_from < 0) return;
                pairs.push_back(1 + XoFieldUnitsToChars(ring, offset + open_from) - base_chars);
                pairs.push_back(XoFieldUnitsToChars(ring, offset + open_to) - base_chars);
                open_from = open_to = -1;
            };
            while (block != nullptr) {
                // Runs of no length are passed over: they neither start a range nor break one that
                // goes on behind them.
                if (block->getSize() > 0) {
                    if ((block->getFlags() & kXoBlockFlagged) != 0) {
                        // Runs are not split for reading, so the ends of the first and last one
                        // are cut to the chunk here.
                        if (open_from < 0) open_from = std::max(block->getIndex(), start);
                        open_to = std::min(block->getEnd(), stop);
                    } else {
                        close();
                    }
                }
                block = block->next();
                if (block == head || block->getIndex() >= stop) break;
            }
            close();
        }
        end -= length + 1;
        // Keeps offset at the text index of the next paragraph's first unit, break included, as
        // the conversion to characters works on the whole text.
        offset += length + 1;
        start = 0;
        paragraph = paragraph->next();
        if (end <= 0 || paragraph == ring) break;
    }
    if (pairs.empty()) return;
    void* memory = nullptr;
    if (!XoMemoryAllocate(pairs.size() * sizeof(int32_t), memory)) {
        Fail(context);
        return;
    }
    // The array passes to the caller with the record. The record was emptied at the top, so a
    // failed allocation above leaves it without ranges.
    ranges.pairs = static_cast<int32_t*>(memory);
    std::copy(pairs.begin(), pairs.end(), ranges.pairs);
    ranges.count = uint32_t(pairs.size() / 2);
}

// Replaces the marks of the chunk: it clears the flag on the whole chunk, then sets it on each
// range given. An empty list thus removes the marks. Positions are characters from the chunk's
// start, as GetFlaggedRanges returns them.
void SetFlaggedRanges(XoExecContext& context, const Target& target, const void* storage) {
    const auto& ranges = *static_cast<const Ranges*>(storage);
    XoParagraph* ring = FieldOf(target).paragraphsForCard(PartOf(target));
    if (ring == nullptr) {
        Fail(context);
        return;
    }
    int32_t chunk_start = ChunkOf(target).start, chunk_end = ChunkOf(target).end;
    SetRuns(context, target, false, [](XoBlock& block) { block.setFlagged(false); });
    int32_t base_chars = XoFieldUnitsToChars(ring, chunk_start);
    // A character position counted from the chunk's first character, in units of the text.
    auto units_of = [&](int64_t chars) {
        // Added in 64 bits and then clamped, so a large number from a script cannot wrap round
        // before the conversion.
        return XoFieldCharsToUnits(ring, int32_t(std::clamp<int64_t>(base_chars + chars, 0, INT32_MAX)));
    };
    for (uint32_t i = 0; i < ranges.count && !context.hasError(); ++i) {
        // The first character counts from 1 and the last is included, so only the first is
        // lowered. In a chunk starting at character 10 the pair 3, 5 becomes 12 to 15. A first
        // position of 0 or less is taken as the start of the chunk.
        int32_t from = units_of(std::max<int64_t>(int64_t(ranges.pairs[2 * i]) - 1, 0));
        int32_t to = units_of(std::max<int64_t>(ranges.pairs[2 * i + 1], 0));
        // Ends the loop and does not just pass over this range, so the ranges have to come in
        // ascending order for later ones to be applied.
        if (from >= chunk_end) break;
        to = std::min(to, chunk_end);
        // An empty range must not reach SetRuns, which would split off an empty run for it and
        // flag that.
        if (to <= from) continue;
        SetRuns(context, SubRange(target, from, to), false, [](XoBlock& block) { block.setFlagged(true); });
    }
}

} // namespace xo_chunk

namespace {
// INT32_MAX stands for the end of the text; the walks stop when they have gone once round the ring
// of paragraphs.
XoFieldChunkTarget WholeText(const Target& target) {
    return SubRange(target, 0, INT32_MAX);
}
} // namespace

// The field's form of the property: the chunk code runs over the whole text, so characters count
// from the start of the text.
void XoFieldGetFlaggedRanges(XoExecContext& context, const Target& target, void* r_storage) {
    xo_chunk::GetFlaggedRanges(context, WholeText(target), r_storage);
}

void XoFieldSetFlaggedRanges(XoExecContext& context, const Target& target, const void* storage) {
    xo_chunk::SetFlaggedRanges(context, WholeText(target), storage);
}

namespace {

// --- the table --------------------------------------------------------------------------------

constexpr uint32_t kChar = 1;
// Some properties, such as metadata and the background colour, have a row at both levels under one
// id. The level is therefore part of the lookup.
constexpr uint32_t kLine = 2;

// The text forms, indices and geometry (chunk_text_forms.cpp).
} // namespace

namespace xo_chunk {
// Declared here so that the table can take their addresses. The parameters have to match the
// definitions exactly, as a differing list would declare another overload and show up only when
// linking.
void GetText(XoExecContext& context, const Target& target, XoStringRef& r_text);
void SetText(XoExecContext& context, const Target& target, XoStringRef text);
void GetUnicodeText(XoExecContext& context, const Target& target, XoDataRef& r_data);
void SetUnicodeText(XoExecContext& context, const Target& target, XoDataRef data);
void GetPlainText(XoExecContext& context, const Target& target, XoStringRef& r_text);
void GetUnicodePlainText(XoExecContext& context, const Target& target, XoDataRef& r_data);
void GetFormattedText(XoExecContext& context, const Target& target, XoStringRef& r_text);
void GetUnicodeFormattedText(XoExecContext& context, const Target& target, XoDataRef& r_data);
void GetRtfText(XoExecContext& context, const Target& target, XoStringRef& r_text);
void SetRtfText(XoExecContext& context, const Target& target, XoStringRef text);
void GetHtmlText(XoExecContext& context, const Target& target, XoValueRef& r_value);
void SetHtmlText(XoExecContext& context, const Target& target, XoValueRef value);
void GetEffectiveHtmlText(XoExecContext& context, const Target& target, XoValueRef& r_value);
void GetStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array);
void SetStyledText(XoExecContext& context, const Target& target, XoArrayRef array);
void GetEffectiveStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array);
void GetFormattedStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array);
void GetEffectiveFormattedStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array);
void GetCharIndex(XoExecContext& context, const Target& target, uint32_t& r_index);
void GetLineIndex(XoExecContext& context, const Target& target, uint32_t& r_index);
void GetFormattedTop(XoExecContext& context, const Target& target, int32_t& r_value);
void GetFormattedLeft(XoExecContext& context, const Target& target, int32_t& r_value);
void GetFormattedWidth(XoExecContext& context, const Target& target, int32_t& r_value);
void GetFormattedHeight(XoExecContext& context, const Target& target, int32_t& r_value);
void GetFormattedRect(XoExecContext& context, const Target& target, XoPropertyWideRect& r_rect);
void GetEncoding(XoExecContext& context, const Target& target, int32_t& r_encoding);
// The extern is needed, since a constant at namespace scope is otherwise private to its own source
// file.
extern const XoPropertyEnumType kEncodingType;
} // namespace xo_chunk

namespace {

// Makes a row found at character level. Leaving out the setter gives a read-only property, for
// which XoFieldAccessChunkProperty raises the not-settable error.
template <auto G, auto S = nullptr> constexpr XoPropertyInfo C(uint32_t id) {
    return XoPropertyRow<G, S>(id).inMode(kChar);
}
// The same with an explicit type, for enumerations and for records whose functions take a void
// pointer.
template <auto G, auto S = nullptr, typename T> constexpr XoPropertyInfo C(uint32_t id, const T& type) {
    return XoPropertyRow<G, S>(id, type).inMode(kChar);
}
// The paragraph-level counterpart; its functions reach whole paragraphs instead of the exact
// range.
template <auto G, auto S = nullptr> constexpr XoPropertyInfo P(uint32_t id) {
    return XoPropertyRow<G, S>(id).inMode(kLine);
}
template <auto G, auto S = nullptr, typename T> constexpr XoPropertyInfo P(uint32_t id, const T& type) {
    return XoPropertyRow<G, S>(id, type).inMode(kLine);
}

using XoIntList = XoPropertyList<int32_t>;

// Plain and effective forms are separate rows with the same id, and the effective ones carry no
// setter. The keyed rows for the text style handle a single style word, while the rows without a
// key take the whole style.
constexpr XoPropertyInfo kChunkRows[] = {
    C<&xo_chunk::GetText, &xo_chunk::SetText>(kXoPropertyIdText),
    C<&xo_chunk::GetUnicodeText, &xo_chunk::SetUnicodeText>(kXoPropertyIdUnicodetext),
    C<&xo_chunk::GetPlainText>(kXoPropertyIdPlaintext),
    C<&xo_chunk::GetUnicodePlainText>(kXoPropertyIdUnicodeplaintext),
    C<&xo_chunk::GetFormattedText>(kXoPropertyIdFormattedtext),
    C<&xo_chunk::GetUnicodeFormattedText>(kXoPropertyIdUnicodeformattedtext),
    C<&xo_chunk::GetRtfText, &xo_chunk::SetRtfText>(kXoPropertyIdRtftext),
    C<&xo_chunk::GetHtmlText, &xo_chunk::SetHtmlText>(kXoPropertyIdHtmltext).plainForm(),
    C<&xo_chunk::GetEffectiveHtmlText>(kXoPropertyIdHtmltext).effectiveForm(),
    C<&xo_chunk::GetStyledText, &xo_chunk::SetStyledText>(kXoPropertyIdStyledtext).plainForm(),
    C<&xo_chunk::GetEffectiveStyledText>(kXoPropertyIdStyledtext).effectiveForm(),
    C<&xo_chunk::GetFormattedStyledText>(kXoPropertyIdFormattedstyledtext).plainForm(),
    C<&xo_chunk::GetEffectiveFormattedStyledText>(kXoPropertyIdFormattedstyledtext).effectiveForm(),
    C<&xo_chunk::GetCharIndex>(kXoPropertyIdCharindex),
    C<&xo_chunk::GetLineIndex>(kXoPropertyIdLineindex),
    C<&xo_chunk::GetFormattedTop>(kXoPropertyIdFormattedtop),
    C<&xo_chunk::GetFormattedLeft>(kXoPropertyIdFormattedleft),
    C<&xo_chunk::GetFormattedWidth>(kXoPropertyIdFormattedwidth),
    C<&xo_chunk::GetFormattedHeight>(kXoPropertyIdFormattedheight),
    C<&xo_chunk::GetFormattedRect>(kXoPropertyIdFormattedrect),
    C<&GetRunString<RunString::kLink>, &SetRunString<RunString::kLink>>(kXoPropertyIdLinktext),
    C<&GetRunString<RunString::kImage>, &SetRunString<RunString::kImage>>(kXoPropertyIdImagesource),
    C<&GetRunString<RunString::kMetadata>, &SetRunString<RunString::kMetadata>>(kXoPropertyIdMetadata),
    P<&GetParagraphMetadata, &SetParagraphMetadata>(kXoPropertyIdMetadata),
    C<&GetVisited, &SetRunFlag<kXoBlockVisited>>(kXoPropertyIdVisited),
    C<&xo_chunk::GetEncoding>(kXoPropertyIdEncoding, xo_chunk::kEncodingType),
    C<&GetRunFlag<kXoBlockFlagged>, &SetRunFlag<kXoBlockFlagged>>(kXoPropertyIdFlagged),
    C<&xo_chunk::GetFlaggedRanges, &xo_chunk::SetFlaggedRanges>(kXoPropertyIdFlaggedranges,
                                                                kXoFieldRangesType),
    P<&GetListStyle, &SetListStyle>(kXoPropertyIdListstyle, kListStyleType),
    P<&GetListDepth, &SetListDepth>(kXoPropertyIdListdepth),
    P<&GetListIndent, &SetListIndent>(kXoPropertyIdListindent),
    P<&GetListIndex, &SetListIndex>(kXoPropertyIdListindex).plainForm(),
    P<&GetEffectiveListIndex>(kXoPropertyIdListindex).effectiveForm(),
    P<&GetFirstIndent, &SetFirstIndent>(kXoPropertyIdFirstindent).plainForm(),
    P<&GetEffectiveFirstIndent>(kXoPropertyIdFirstindent).effectiveForm(),
    P<&GetAttribute<kXoParagraphHasLeftIndent, int16_t>, &SetAttribute<kXoParagraphHasLeftIndent, int16_t>>(
        kXoPropertyIdLeftindent)
        .plainForm(),
    P<&GetEffectiveAttribute<kXoParagraphHasLeftIndent, int16_t>>(kXoPropertyIdLeftindent).effectiveForm(),
    P<&GetAttribute<kXoParagraphHasRightIndent, int16_t>, &SetAttribute<kXoParagraphHasRightIndent, int16_t>>(
        kXoPropertyIdRightindent)
        .plainForm(),
    P<&GetEffectiveAttribute<kXoParagraphHasRightIndent, int16_t>>(kXoPropertyIdRightindent).effectiveForm(),
    P<&GetTextAlign, &SetTextAlign>(kXoPropertyIdTextalign, kAlignType).plainForm(),
    P<&GetEffectiveTextAlign>(kXoPropertyIdTextalign, kAlignType).effectiveForm(),
    P<&GetAttribute<kXoParagraphHasSpaceAbove, uint16_t>, &SetAttribute<kXoParagraphHasSpaceAbove, uint16_t>>(
        kXoPropertyIdSpaceabove)
        .plainForm(),
    P<&GetEffectiveAttribute<kXoParagraphHasSpaceAbove, uint16_t>>(kXoPropertyIdSpaceabove).effectiveForm(),
    P<&GetAttribute<kXoParagraphHasSpaceBelow, uint16_t>, &SetAttribute<kXoParagraphHasSpaceBelow, uint16_t>>(
        kXoPropertyIdSpacebelow)
        .plainForm(),
    P<&GetEffectiveAttribute<kXoParagraphHasSpaceBelow, uint16_t>>(kXoPropertyIdSpacebelow).effectiveForm(),
    P<&GetTabList<false, false>, &SetTabList<false>>(kXoPropertyIdTabstops).byCommas().plainForm(),
    P<&GetTabList<false, true>>(kXoPropertyIdTabstops).byCommas().effectiveForm(),
    P<&GetTabAlign<false>, &SetTabAlign>(kXoPropertyIdTabalign, kXoFieldTabAlignmentsType).plainForm(),
    P<&GetTabAlign<true>>(kXoPropertyIdTabalign, kXoFieldTabAlignmentsType).effectiveForm(),
    P<&GetAttribute<kXoParagraphHasBorderWidth, uint8_t>, &SetAttribute<kXoParagraphHasBorderWidth, uint8_t>>(
        kXoPropertyIdBorderwidth)
        .plainForm(),
    P<&GetEffectiveAttribute<kXoParagraphHasBorderWidth, uint8_t>>(kXoPropertyIdBorderwidth).effectiveForm(),
    P<&GetParagraphColour<kXoParagraphHasBackgroundColor>,
      &SetParagraphColour<kXoParagraphHasBackgroundColor>>(kXoPropertyIdBackcolor, kXoInterfaceNamedColorType)
        .plainForm(),
    P<&GetParagraphColour<kXoParagraphHasBackgroundColor>>(kXoPropertyIdBackcolor, kXoInterfaceNamedColorType)
        .effectiveForm(),
    P<&GetParagraphColour<kXoParagraphHasBorderColor>, &SetParagraphColour<kXoParagraphHasBorderColor>>(
        kXoPropertyIdBordercolor, kXoInterfaceNamedColorType)
        .plainForm(),
    P<&GetParagraphColour<kXoParagraphHasBorderColor>>(kXoPropertyIdBordercolor, kXoInterfaceNamedColorType)
        .effectiveForm(),
    P<&GetGrid<kXoParagraphHasHGrid>, &SetGrid<kXoParagraphHasHGrid>>(kXoPropertyIdHgrid).plainForm(),
    P<&GetEffectiveGrid<kXoParagraphHasHGrid>>(kXoPropertyIdHgrid).effectiveForm(),
    P<&GetGrid<kXoParagraphHasVGrid>, &SetGrid<kXoParagraphHasVGrid>>(kXoPropertyIdVgrid).plainForm(),
    P<&GetEffectiveGrid<kXoParagraphHasVGrid>>(kXoPropertyIdVgrid).effectiveForm(),
    P<&GetGrid<kXoParagraphHasDontWrap>, &SetGrid<kXoParagraphHasDontWrap>>(kXoPropertyIdDontwrap)
        .plainForm(),
    P<&GetEffectiveGrid<kXoParagraphHasDontWrap>>(kXoPropertyIdDontwrap).effectiveForm(),
    P<&GetAttribute<kXoParagraphHasPadding, uint8_t>, &SetAttribute<kXoParagraphHasPadding, uint8_t>>(
        kXoPropertyIdPadding)
        .plainForm(),
    P<&GetEffectiveAttribute<kXoParagraphHasPadding, uint8_t>>(kXoPropertyIdPadding).effectiveForm(),
    P<&GetTabList<true, false>, &SetTabList<true>>(kXoPropertyIdTabwidths).byCommas().plainForm(),
    P<&GetTabList<true, true>>(kXoPropertyIdTabwidths).byCommas().effectiveForm(),
    P<&GetHidden<false>, &SetHidden<false>>(kXoPropertyIdHidden),
    P<&GetHidden<true>, &SetHidden<true>>(kXoPropertyIdVis),
    C<&GetRunColour<false, false>, &SetRunColour<false>>(kXoPropertyIdFirstcolor, kXoInterfaceNamedColorType)
        .plainForm(),
    C<&GetRunColour<false, true>>(kXoPropertyIdFirstcolor, kXoInterfaceNamedColorType).effectiveForm(),
    C<&GetRunColour<true, false>, &SetRunColour<true>>(kXoPropertyIdBackcolor, kXoInterfaceNamedColorType)
        .plainForm(),
    C<&GetRunColour<true, true>>(kXoPropertyIdBackcolor, kXoInterfaceNamedColorType).effectiveForm(),
    C<&GetTextFont, &SetTextFont>(kXoPropertyIdTextfont).plainForm(),
    C<&GetEffectiveTextFont>(kXoPropertyIdTextfont).effectiveForm(),
    C<&GetRunOptional<uint16_t, RunSize>, &SetTextSize>(kXoPropertyIdTextsize).plainForm(),
    C<&GetEffectiveTextSize>(kXoPropertyIdTextsize).effectiveForm(),
    C<&GetTextStyle<false>, &SetTextStyle>(kXoPropertyIdTextstyle, kXoObjectTextStyleType).plainForm(),
    C<&GetTextStyle<true>>(kXoPropertyIdTextstyle, kXoObjectTextStyleType).effectiveForm(),
    C<&GetRunOptional<int16_t, RunShift>, &SetTextShift>(kXoPropertyIdTextshift).plainForm(),
    C<&GetEffectiveTextShift>(kXoPropertyIdTextshift).effectiveForm(),
    C<&GetTextStyleWord<false>, &SetTextStyleWord>(kXoPropertyIdTextstyle).keyed().plainForm(),
    C<&GetEffectiveTextStyleWord>(kXoPropertyIdTextstyle).keyed().effectiveForm(),
};

} // namespace

const XoPropertyTable kXoFieldChunkPropertyTable = {nullptr, std::size(kChunkRows), kChunkRows};

// Finds the row for a property and calls its getter or setter on the range. The level asked for is
// tried first and the other one after it. A background colour at line level therefore goes to the
// paragraphs, while a text font, which has only a character row, goes to the runs of the line.
bool XoFieldAccessChunkProperty(XoExecContext& context, XoField* field, uint32_t part, int32_t start,
                                int32_t end, bool line_level, uint32_t property_id, XoNameRef index,
                                bool effective, bool get, XoExecValue& x_value) {
    // An empty key counts as no key, so it selects the row for the whole value.
    bool is_array = index != nullptr && !XoNameIsEmpty(index);
    uint32_t first = line_level ? kLine : kChar;
    uint32_t second = line_level ? kChar : kLine;
    const XoPropertyInfo* row =
        XoPropertyTableLookup(&kXoFieldChunkPropertyTable, property_id, effective, is_array, first);
    // The other level is tried only when no row was found. A row that lacks the getter or setter
    // is still the answer, and it leads to the error below.
    if (row == nullptr)
        row = XoPropertyTableLookup(&kXoFieldChunkPropertyTable, property_id, effective, is_array, second);
    if (row == nullptr || (get ? row->getter == nullptr : row->setter == nullptr)) {
        // A value to be set has been handed over by the caller, so it is released when no setter
        // will receive it.
        if (!get) XoExecValueRelease(x_value);
        context.raiseError(get ? kXoExecErrorPropertyNotReadable : kXoExecErrorPropertyNotSettable, nullptr);
        return false;
    }
    XoFieldChunkTarget target;
    target.object = field;
    target.part = part;
    target.index = is_array ? index : nullptr;
    // A negative start becomes 0, and an end before the start becomes the start. The range -3 to
    // -1 is thus the empty range 0 to 0, and the walks do not meet a reversed one.
    target.start = std::max(start, 0);
    target.end = std::max(end, target.start);
    return get ? XoPropertyInvokeGetter(context, *row, target, x_value)
               : XoPropertyInvokeSetter(context, *row, target, x_value);
}
