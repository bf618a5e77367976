// Text chunk properties of the chunk's text itself: its text forms (plain, with list labels,
// formatted, Unicode, the styled array, RTF and HTML), replacing it from text, a styled array,
// RTF or HTML, its character and line index, where its laid-out text lies on the card, and
// whether it needs Unicode.
#include "exec/interface_value_types.h"
#include "fields/chunk_properties_internal.h"
#include "fields/field_ranges.h"
#include "fields/rich_text.h"
#include "fields/styled_array.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "objects/control.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <iterator>

using Target = XoPropertyTarget;

namespace {

bool Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

using Export = bool (XoField::*)(uint32_t, int32_t, int32_t, XoStringRef&);

void GetForm(XoExecContext& context, const Target& target, Export form, XoStringRef& r_text) {
    const XoFieldChunkTarget& chunk = xo_chunk::ChunkOf(target);
    if (!(xo_chunk::FieldOf(target).*form)(xo_chunk::PartOf(target), chunk.start, chunk.end, r_text)) {
        r_text = nullptr;
        Fail(context);
    }
}

void GetUnicodeForm(XoExecContext& context, const Target& target, Export form, XoDataRef& r_data) {
    r_data = nullptr;
    XoStringRef text = nullptr;
    GetForm(context, target, form, text);
    if (text == nullptr) return;
    XoControlEncodeUnicode(context, text, r_data);
    XoValueRelease(text);
}

// Replaces the range of the part's text by a paragraph list (taken over): the paragraph the range
// starts in keeps its attributes (unless it starts empty), the last new one takes the text after
// the range.
bool ReplaceWithParagraphs(XoField& field, uint32_t part, int32_t start, int32_t end, XoParagraph* list) {
    if (!field.replaceText(part, start, end, kXoEmptyString, false)) {
        XoParagraphDeleteRing(list);
        return false;
    }
    XoParagraph* ring = field.paragraphsForCard(part);
    if (ring == nullptr) {
        XoParagraphDeleteRing(list);
        return false;
    }
    int32_t at = start, unused = start;
    XoParagraph* paragraph = XoFieldParagraphAtIndex(ring, at, unused);
    XoParagraph* tail = paragraph->split(at);
    if (tail == nullptr) {
        XoParagraphDeleteRing(list);
        return false;
    }
    bool open = ring == field.getParagraphs() && paragraph->isOpen();
    while (list != nullptr) {
        XoParagraph* next = list;
        next->removeFrom(list);
        next->setOwner(&field);
        if (open) next->open(field.getTextFont());
        next->insertBefore(tail);
    }
    // The first new paragraph joins the one the range starts in; the last takes the rest.
    XoParagraph* last = tail->previous();
    bool single = last == paragraph->next();
    bool joined = paragraph->join(false);
    if (single || !joined) last = paragraph;
    joined = last->join(true) && joined;
    XoFieldRangeChanged(&field, part);
    return joined;
}

// The geometry of the chunk's laid-out text in card coordinates (zeros when the field does not
// show the part's text).
struct Geometry {
    int32_t left = 0, top = 0, width = 0, height = 0;
};

Geometry GeometryOf(const Target& target) {
    Geometry geometry;
    XoField& field = xo_chunk::FieldOf(target);
    uint32_t part = xo_chunk::PartOf(target);
    XoParagraph* ring = field.paragraphsForCard(part);
    if (ring == nullptr || ring != field.getParagraphs()) return geometry;
    field.relayout(false);
    uint16_t fixed = field.getFixedHeight();
    int32_t start = xo_chunk::ChunkOf(target).start, end = xo_chunk::ChunkOf(target).end;
    XoParagraph* first = XoFieldParagraphAtIndex(ring, start, end);
    auto line_height = [&](const XoLine* line) {
        return fixed != 0 ? int32_t(fixed) : line->getRoundedHeight();
    };
    // The top of the line holding an index, within its paragraph.
    auto line_top = [&](const XoParagraph& p, int32_t index) {
        int32_t y = p.getTopExtra();
        const XoLine* lines = p.getLines();
        if (lines == nullptr) return y;
        const XoLine* holder = p.getLineAt(index);
        for (const XoLine* line = lines; line != holder; line = line->next()) {
            y += line_height(line);
            if (line->next() == lines) break;
        }
        return y;
    };
    int32_t y0 = line_top(*first, start);
    geometry.top = field.getParagraphTop(first) + y0;
    float min_x = float(INT_MAX), max_x = float(INT_MIN);
    // An empty range has no character to measure: it is 0 wide at the text origin.
    if (start < end) {
        int32_t s = start, e = end;
        XoParagraph* p = first;
        do {
            int32_t left = 0, right = 0;
            p->getRangeExtent(s, e, left, right);
            if (left <= right) {
                min_x = std::min(min_x, float(left));
                max_x = std::max(max_x, float(right));
            }
            s = std::max(s, 0);
            p = p->next();
        } while (e > 0 && p != ring);
    }
    if (min_x > max_x) min_x = max_x = 0;
    geometry.left = int32_t(std::floor(float(field.getTextOriginX()) + min_x));
    geometry.width = int32_t(std::ceil(max_x - min_x));
    int32_t sum = 0;
    {
        int32_t e = end;
        XoParagraph* p = first;
        do {
            int32_t length = int32_t(p->getLength());
            sum += p->getTopExtra();
            const XoLine* lines = p->getLines();
            if (lines != nullptr) {
                const XoLine* holder = e > length ? nullptr : p->getLineAt(e);
                const XoLine* line = lines;
                do {
                    sum += line_height(line);
                    if (line == holder) break;
                    line = line->next();
                } while (line != lines);
            }
            if (e > length) sum += p->getBottomExtra();
            e -= length + 1;
            p = p->next();
        } while (e > 0 && p != ring);
    }
    geometry.height = sum - y0;
    return geometry;
}

} // namespace

namespace xo_chunk {

const XoPropertyEnumRow kEncodingRows[] = {{"native", 0, false}, {"unicode", 1, false}};
extern const XoPropertyEnumType kEncodingType;
const XoPropertyEnumType kEncodingType = {"Interface.Encoding", std::size(kEncodingRows), kEncodingRows};

void GetText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    GetForm(context, target, &XoField::exportAsText, r_text);
}

void SetText(XoExecContext& context, const Target& target, XoStringRef text) {
    const XoFieldChunkTarget& chunk = ChunkOf(target);
    if (!FieldOf(target).replaceText(PartOf(target), chunk.start, chunk.end, text, false)) Fail(context);
}

void GetUnicodeText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    GetUnicodeForm(context, target, &XoField::exportAsText, r_data);
}

void SetUnicodeText(XoExecContext& context, const Target& target, XoDataRef data) {
    XoStringRef text = nullptr;
    if (!XoControlDecodeUnicode(context, data, text)) return;
    SetText(context, target, text);
    XoValueRelease(text);
}

void GetPlainText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    GetForm(context, target, &XoField::exportAsPlainText, r_text);
}

void GetUnicodePlainText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    r_data = nullptr;
    if (context.status != kXoExecStatusNormal) {
        Fail(context);
        return;
    }
    GetUnicodeForm(context, target, &XoField::exportAsPlainText, r_data);
}

void GetFormattedText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    GetForm(context, target, &XoField::exportAsFormattedText, r_text);
}

void GetUnicodeFormattedText(XoExecContext& context, const Target& target, XoDataRef& r_data) {
    GetUnicodeForm(context, target, &XoField::exportAsFormattedText, r_data);
}

void GetRtfText(XoExecContext& context, const Target& target, XoStringRef& r_text) {
    GetForm(context, target, &XoField::exportRtf, r_text);
}

void SetRtfText(XoExecContext& context, const Target& target, XoStringRef text) {
    XoField& field = FieldOf(target);
    const XoFieldChunkTarget& chunk = ChunkOf(target);
    field.setState(true, kXoFieldStateImporting);
    XoParagraph* list = XoFieldRtfToParagraphs(&field, text);
    if (list == nullptr || !ReplaceWithParagraphs(field, PartOf(target), chunk.start, chunk.end, list))
        Fail(context);
    field.setState(false, kXoFieldStateImporting);
}

template <bool kEffective>
void GetHtmlForm(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    r_value = nullptr;
    const XoFieldChunkTarget& chunk = ChunkOf(target);
    XoDataRef data = nullptr;
    if (!FieldOf(target).exportHtml(PartOf(target), chunk.start, chunk.end, kEffective, data)) {
        Fail(context);
        return;
    }
    r_value = reinterpret_cast<XoValueRef>(data);
}

void GetHtmlText(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    GetHtmlForm<false>(context, target, r_value);
}

void GetEffectiveHtmlText(XoExecContext& context, const Target& target, XoValueRef& r_value) {
    GetHtmlForm<true>(context, target, r_value);
}

void SetHtmlText(XoExecContext& context, const Target& target, XoValueRef value) {
    XoField& field = FieldOf(target);
    if (field.hasState(kXoFieldStateImporting)) {
        context.setResultCString("can't set HTMLtext while images are loading");
        return;
    }
    const XoFieldChunkTarget& chunk = ChunkOf(target);
    field.setState(true, kXoFieldStateImporting);
    XoParagraph* list = XoFieldHtmlToParagraphs(&field, value);
    if (list == nullptr || !ReplaceWithParagraphs(field, PartOf(target), chunk.start, chunk.end, list))
        Fail(context);
    field.setState(false, kXoFieldStateImporting);
}

template <bool kFormatted, bool kEffective>
void GetStyledForm(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    r_array = nullptr;
    const XoFieldChunkTarget& chunk = ChunkOf(target);
    if (!FieldOf(target).exportStyledArray(PartOf(target), chunk.start, chunk.end, kFormatted, kEffective,
                                           r_array))
        Fail(context);
}

void GetStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    GetStyledForm<false, false>(context, target, r_array);
}

void GetEffectiveStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    GetStyledForm<false, true>(context, target, r_array);
}

void GetFormattedStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    GetStyledForm<true, false>(context, target, r_array);
}

void GetEffectiveFormattedStyledText(XoExecContext& context, const Target& target, XoArrayRef& r_array) {
    GetStyledForm<true, true>(context, target, r_array);
}

void SetStyledText(XoExecContext& context, const Target& target, XoArrayRef array) {
    XoField& field = FieldOf(target);
    const XoFieldChunkTarget& chunk = ChunkOf(target);
    field.setState(true, kXoFieldStateImporting);
    XoParagraph* list = XoFieldImportStyledArray(&field, array);
    if (list == nullptr) list = XoFieldTextToParagraphs(&field, kXoEmptyString);
    if (list == nullptr || !ReplaceWithParagraphs(field, PartOf(target), chunk.start, chunk.end, list))
        Fail(context);
    field.setState(false, kXoFieldStateImporting);
}

void GetCharIndex(XoExecContext& context, const Target& target, uint32_t& r_index) {
    XoParagraph* ring = FieldOf(target).paragraphsForCard(PartOf(target));
    if (ring == nullptr) {
        Fail(context);
        return;
    }
    r_index = uint32_t(XoFieldUnitsToChars(ring, ChunkOf(target).start)) + 1;
}

void GetLineIndex(XoExecContext& context, const Target& target, uint32_t& r_index) {
    XoParagraph* ring = FieldOf(target).paragraphsForCard(PartOf(target));
    if (ring == nullptr) {
        Fail(context);
        return;
    }
    int32_t start = ChunkOf(target).start, end = start;
    uint32_t number = 1;
    XoFieldParagraphAtIndex(ring, start, end, &number);
    r_index = number;
}

void GetFormattedTop(XoExecContext&, const Target& target, int32_t& r_value) {
    r_value = GeometryOf(target).top;
}

void GetFormattedLeft(XoExecContext&, const Target& target, int32_t& r_value) {
    r_value = GeometryOf(target).left;
}

void GetFormattedWidth(XoExecContext&, const Target& target, int32_t& r_value) {
    r_value = GeometryOf(target).width;
}

void GetFormattedHeight(XoExecContext&, const Target& target, int32_t& r_value) {
    r_value = GeometryOf(target).height;
}

void GetFormattedRect(XoExecContext&, const Target& target, XoPropertyWideRect& r_rect) {
    Geometry geometry = GeometryOf(target);
    r_rect = XoPropertyWideRect{geometry.left, geometry.top, geometry.width, geometry.height};
}

void GetEncoding(XoExecContext& context, const Target& target, int32_t& r_encoding) {
    XoStringRef text = nullptr;
    GetForm(context, target, &XoField::exportAsText, text);
    if (text == nullptr) return;
    r_encoding = XoStringCanBeNative(text) ? 0 : 1;
    XoValueRelease(text);
}

} // namespace xo_chunk
