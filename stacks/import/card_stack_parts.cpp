// The conversion of an imported stack's parts: buttons and fields made from the templates with
// every property the part records carry, their per-card contents (a button's hilite or label, a
// field's text with the style runs of the style table), and the one-bit pictures, icons and
// cursors as images.
#include "controls/button.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "objects/template_objects.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "stacks/import/card_stack_build_internal.h"
#include "stacks/stack.h"

#include <algorithm>

namespace card_stack_import {

namespace {

// Flag bits inside kXoButtonFlagAlignMask. Left alignment has no bit of its own: it is what
// remains once the mask is cleared.
constexpr uint32_t kAlignCentre = 0x200;
constexpr uint32_t kAlignRight = 0x400;
constexpr uint16_t kPlain = 0x55;

// An empty reference means the string could not be made, so callers test get() before they hand it
// on.
XoAutoRef<XoString> NativeString(const std::string& text) {
    XoAutoRef<XoString> string;
    if (!XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string.out())) return {};
    return string;
}

// An empty name leaves the object with whatever the copied template carries, and so does a name
// that cannot be created.
void SetName(XoObject* object, const std::string& text) {
    if (text.empty()) return;
    XoAutoRef<XoName> name;
    if (XoNameCreateWithNativeChars(text.data(), uint32_t(text.size()), name.out()))
        object->setNameValue(name.get());
}

void SetScript(XoObject* object, const std::string& text) {
    if (text.empty()) return;
    if (XoAutoRef<XoString> script = NativeString(text); script.get() != nullptr)
        object->setScriptValue(script.get());
}

// The part's font id is looked up in the stack's font table. An unknown id with plain 12-point
// text returns early, while an unknown id with 14-point text gets "helvetica" at 14 points. A
// style word of 0xFFFF counts as plain in this test, because it is converted first.
void SetFont(XoObject* object, const XoHCStack& stack, const HCPart& part) {
    uint16_t style = XoHCTextStyleToStyle(part.textStyle);
    auto found = stack.m_fonts.find(part.fontId);
    std::string name;
    if (found != stack.m_fonts.end()) {
        name = found->second;
    } else if (part.textSize == 12 && style == kPlain) {
        return; // the template's font stays
    } else {
        name = "helvetica";
    }
    XoAutoRef<XoName> font;
    if (!XoNameCreateWithNativeChars(name.data(), uint32_t(name.size()), font.out())) return;
    object->setFontAttributes(kXoFontFlagTextFont | kXoFontFlagTextSize | kXoFontFlagTextStyle, font.get(),
                              part.textSize, style);
}

// What every converted part shares: name, script, ids, rectangle, the white first colour.
void SetCommon(XoExecContext& context, XoObject* object, const HCPart& part) {
    SetName(object, part.name);
    SetScript(object, part.script);
    // Each part takes a fresh id from the running maximum, as part ids may repeat from one layer
    // to another. The id from the file survives as the altid property.
    object->setIdValue(++XoHCImportMaxId);
    object->setUnsignedProperty(context, 0, kXoPropertyIdAltid, false, part.id);
    // The far edges count as part of the rectangle: left 10 and right 109 give a width of 100.
    // Reversed edges give 0 instead of wrapping to a huge unsigned size.
    XoRectangle rect{part.left, part.top, uint16_t(std::max(0, part.right - part.left + 1)),
                     uint16_t(std::max(0, part.bottom - part.top + 1))};
    object->setRect(rect);
    // 0xFFFF has bit 0x0800 set too but stands for "plain", so it has to be ruled out before the
    // bit is tested.
    if (part.textStyle != 0xFFFF && (part.textStyle & 0x0800)) {
        XoColor white{0xFFFF, 0xFFFF, 0xFFFF};
        object->setOwnColor(0, white, nullptr);
    }
}

// Clearing the mask first lets a later call replace an earlier choice. Values other than 1 and 255
// end up left-aligned. Buttons and fields both come through here.
void SetAlignment(XoObject* object, uint8_t alignment) {
    object->setFlag(false, kXoButtonFlagAlignMask);
    if (alignment == 1) object->setFlag(true, kAlignCentre);
    if (alignment == 255) object->setFlag(true, kAlignRight);
}

// One row per known button style: the shape and the flags that ConvertButton sets after it has
// cleared the template's own.
struct ButtonStyle {
    uint8_t hcStyle;
    XoButtonShape shape;
    uint32_t flags; // object and button flags to set
    // For these styles the part's alignment is skipped and its icon id is not taken as an icon; a
    // menu button uses that number for its chosen line instead.
    bool ignoresAlignmentAndIcon;
};

constexpr uint32_t kB = kXoObjectFlagShowBorder, kO = kXoObjectFlagOpaque, kS = kXoObjectFlagShadow,
                   k3 = kXoObjectFlagThreeD, kAB = kXoButtonFlagArmBorder, kHF = kXoButtonFlagHiliteFill,
                   kHB = kXoButtonFlagHiliteBorder;

// Looked up by hcStyle, not by position, since 7 has no row. A style without a row keeps its look
// flags cleared but still gets its alignment and icon.
constexpr ButtonStyle kButtonStyles[] = {
    {0, kXoButtonShapeRectangle, k3, false},
    {1, kXoButtonShapeRectangle, kO | k3 | kHF, false},
    {2, kXoButtonShapeRectangle, kB | kO | k3 | kAB | kHF | kHB, false},
    {3, kXoButtonShapeRoundRect, kB | kO | kHF, false},
    {4, kXoButtonShapeRectangle, kB | kO | kS | kHF | kHB, false},
    {5, kXoButtonShapeCheckbox, k3, true},
    {6, kXoButtonShapeRadio, k3, true},
    {8, kXoButtonShapeStandard, kB | kO | k3 | kAB | kHF | kHB, false},
    {9, kXoButtonShapeStandard, kB | kO | k3 | kAB | kHF | kHB | kXoButtonFlagDefault, false},
    {10, kXoButtonShapeOval, kHF, false},
    {11, kXoButtonShapeMenu, kB | kO | k3 | kAB, true},
};

} // namespace

// Builds the engine's style word from the file's. For example 0x0300 gives 0x57 and then 0x157,
// and 0x8100 gives 0x4057. The 0x0100 test assigns rather than adds, so it must stay ahead of the
// others or it would wipe their bits. Bits not tested here are dropped; 0x0800 is handled by
// SetCommon.
uint16_t XoHCTextStyleToStyle(uint16_t style) {
    if (style == 0xFFFF) return kPlain;
    uint16_t result = kPlain;
    if (style & 0x0100) result = 0x57;
    if (style & 0x0200) result |= 0x100;
    if (style & 0x0400) result |= 0x1000;
    if (style & 0x8000) result |= 0x4000;
    return result;
}

// Zero means no icon and stays zero. Resource ids are signed while part records hold them
// unsigned, so both are compared as 16-bit unsigned values: an icon with id -1 matches 65535.
// ConvertResourceImage numbers its images the same way, which is why a kept id finds its image.
uint32_t XoHCMapIconId(uint32_t id, const XoHCStack& stack) {
    if (id == 0) return 0;
    for (const HCResourceImage& icon : stack.m_icons)
        if (uint32_t(uint16_t(icon.id)) == id) return id;
    // The engine has no built-in icons of the old program's: every other id shows the
    // placeholder icon.
    return 330;
}

// Copies the button template and overwrites what the part record specifies. The result is null
// when there is no template or no memory; otherwise the new button is the caller's. Contents, the
// shared hilite and the menu come later, through AddButtonContent and FinishButton.
XoObject* ConvertButton(XoExecContext& context, const XoHCStack& stack, const HCPart& part) {
    XoButton* templ = static_cast<XoButton*>(XoTemplateObjectGet(kXoTemplateButton));
    XoButton* button = templ != nullptr ? new (std::nothrow) XoButton(*templ) : nullptr;
    if (button == nullptr) return nullptr;
    // The template may have any of these set, and the code below mostly only turns flags on, so
    // they must all be cleared first.
    button->setFlag(false, kXoButtonFlagStyleMask | kXoObjectFlagShowBorder | kXoObjectFlagOpaque |
                               kXoObjectFlagShadow | kXoButtonFlagAlignMask | kXoObjectFlagTraversalOn |
                               kXoButtonFlagAutoHilite | kXoButtonFlagSharedHilite | kXoButtonFlagShowIcon |
                               kXoButtonFlagShowName | kXoButtonFlagArmFill | kXoButtonFlagArmBorder |
                               kXoButtonFlagHiliteFill | kXoButtonFlagHiliteBorder);
    SetCommon(context, button, part);
    int16_t family = int16_t(part.moreFlags & 0x0F);
    button->setFamilyValue(family);
    // This bit is inverted: clear means that the hilite is shared by all cards. AddButtonContent
    // and FinishButton both branch on the resulting flag.
    if (!(part.moreFlags & 0x10)) button->setFlag(true, kXoButtonFlagSharedHilite);
    if (part.moreFlags & 0x80) button->setFlag(true, kXoButtonFlagShowName);
    // A button in a family hilites by itself even when its own auto-hilite bit is clear.
    if ((part.moreFlags & 0x20) || family != 0) button->setFlag(true, kXoButtonFlagAutoHilite);
    if (part.flags & 0x80) button->setFlag(false, kXoObjectFlagVisible);
    if (part.flags & 0x01) button->setFlag(true, kXoObjectFlagDisabled);
    const ButtonStyle* style = nullptr;
    for (const ButtonStyle& row : kButtonStyles)
        if (row.hcStyle == part.style) style = &row;
    // A style missing from the table counts as one that uses both alignment and icon.
    bool use_alignment_and_icon = style == nullptr || !style->ignoresAlignmentAndIcon;
    if (use_alignment_and_icon) SetAlignment(button, part.alignment);
    if (style != nullptr) {
        button->setFlag(true, uint32_t(style->shape) | style->flags);
        // For a menu button the record's icon field holds the chosen menu line and the title width
        // becomes the label's width. The table row made the part's alignment be skipped, so the
        // centred one is set here. The menu itself has to wait for FinishButton.
        if (part.style == 11) {
            button->setMenuModeValue(kXoButtonMenuOption);
            SetAlignment(button, 1);
            button->setLabelWidth(part.titleWidth);
            button->storeMenuHistory(part.iconId);
        }
    }
    uint32_t icon = use_alignment_and_icon ? XoHCMapIconId(part.iconId, stack) : 0;
    // A button with an icon gets a fixed 9-point font with text height 12 and ignores the part's
    // own font. Any other button gets four thirds of its text size as its height, in whole
    // numbers: 12 gives 16 and 10 gives 13.
    if (icon != 0) {
        button->setIconId(kXoButtonIconPlain, icon);
        button->setFlag(true, kXoButtonFlagShowIcon);
        XoAutoRef<XoName> font;
        if (XoNameCreateWithNativeChars("textfont", 8, font.out()))
            button->setFontAttributes(kXoFontFlagTextFont | kXoFontFlagTextSize | kXoFontFlagTextStyle,
                                      font.get(), 9, kPlain);
        uint16_t height = 12;
        button->XoObject::SetTextHeight(context, &height);
    } else {
        uint16_t height = uint16_t(part.textSize * 4 / 3);
        button->XoObject::SetTextHeight(context, &height);
        SetFont(button, stack, part);
    }
    return button;
}

// The content text has two meanings. With a shared hilite, or with card id 0, it is the button's
// label. Otherwise it is the hilite on that one card, and only its first character counts: "1"
// hilites, while "0" or an empty text does not. ConvertButton must have run first, as it sets the
// flag tested here.
void AddButtonContent(XoObject* object, const HCContent& content, uint32_t card_id) {
    XoButton* button = static_cast<XoButton*>(object);
    if (button->hasFlag(kXoButtonFlagSharedHilite) || card_id == 0) {
        if (XoAutoRef<XoString> label = NativeString(content.text); label.get() != nullptr)
            button->setLabel(label.get());
        return;
    }
    button->setHilite(card_id, !content.text.empty() && content.text[0] == '1' ? 1 : 0);
}

void FinishButton(XoObject* object, const HCPart& part) {
    XoButton* button = static_cast<XoButton*>(object);
    // The shared hilite is stored under card id 0. Hilites that differ by card come from
    // AddButtonContent instead.
    if (button->hasFlag(kXoButtonFlagSharedHilite)) button->setHilite(0, (part.moreFlags & 0x40) ? 1 : 0);
    // A menu button's menu is made from its text now that the button has its place.
    if (part.style == 11) button->findMenu(true);
}

// Works like ConvertButton: copy the template, clear the flags the record decides, then set them
// from its two flag bytes. The order of the steps below matters where one bit overrides another.
// The text is added later by AddFieldContent.
XoObject* ConvertField(XoExecContext& context, const HCPart& part) {
    XoField* templ = static_cast<XoField*>(XoTemplateObjectGet(kXoTemplateField));
    XoField* field = templ != nullptr ? new (std::nothrow) XoField(*templ) : nullptr;
    if (field == nullptr) return nullptr;
    field->setFlag(false, kXoObjectFlagShowBorder | kXoObjectFlagOpaque | kXoObjectFlagShadow |
                              kXoFieldFlagAutoTab | kXoFieldFlagDontSearch | kXoFieldFlagDontWrap |
                              kXoFieldFlagLockText | kXoFieldFlagShowLines | kXoFieldFlagSharedText);
    SetCommon(context, field, part);
    int16_t margin = (part.moreFlags & 0x20) ? kXoFieldWideMargin : kXoFieldDefaultMargin;
    field->SetMargins(context, XoMargins{4, {margin, margin, margin, margin}});
    uint16_t line_height = part.lineHeight;
    field->XoObject::SetTextHeight(context, &line_height);
    uint8_t more = part.moreFlags, flags = part.flags;
    if (more & 0x10) field->setFlag(true, kXoFieldFlagMultipleHilites);
    // List behaviour needs the field to take the focus, so both flags are set together. The lock
    // test that follows leaves the focus alone for such a field, though a plain locked field loses
    // it.
    if (more & 0x80) field->setFlag(true, kXoFieldFlagListBehavior | kXoObjectFlagTraversalOn);
    if (more & 0x40) field->setFlag(true, kXoFieldFlagShowLines);
    if (flags & 0x01) {
        field->setFlag(true, kXoFieldFlagLockText);
        if (!(more & 0x80)) field->setFlag(false, kXoObjectFlagTraversalOn);
    }
    if (flags & 0x02) field->setFlag(true, kXoFieldFlagAutoTab);
    // Lines keep the part's line height unless the part lets them grow.
    field->setFlag(!(flags & 0x04), kXoFieldFlagFixedLineHeight);
    // Shared text locks the field as well, even when the lock bit 0x01 is clear.
    if (flags & 0x08) field->setFlag(true, kXoFieldFlagSharedText | kXoFieldFlagLockText);
    if (flags & 0x10) field->setFlag(true, kXoFieldFlagDontSearch);
    if (flags & 0x20) field->setFlag(true, kXoFieldFlagDontWrap);
    if (flags & 0x80) field->setFlag(false, kXoObjectFlagVisible);
    SetAlignment(field, part.alignment);
    switch (part.style) {
    case 0:
        field->setFlag(true, k3);
        break;
    case 1:
        field->setFlag(true, kO | k3);
        break;
    case 2:
        field->setFlag(true, kB | kO | k3);
        break;
    case 4:
        field->setFlag(true, kB | kO | kS);
        break;
    // The scrolling style. It has to come after the flag bits, because it takes back the ruled
    // lines that bit 0x40 may have turned on. A scrollbar is made only if the template brought
    // none, and it is kept out of the keyboard focus order.
    case 7:
        field->setFlag(true, kB | kO | k3);
        field->setFlag(false, kXoFieldFlagShowLines);
        if (field->getVScrollbar() == nullptr) field->setShowScrollbar(false, true);
        if (XoObject* bar = field->getVScrollbar()) bar->setFlag(false, kXoObjectFlagTraversalOn);
        field->setScrollbars(false);
        break;
    default:
        break;
    }
    return field;
}

// Builds the card's text as a ring of paragraphs and gives it to the field only when complete.
// With "ab", a line feed, "cd" and one run at position 1, the loop appends "a" plain, "b" styled,
// a paragraph break, then "cd" in the same style.
void AddFieldContent(XoObject* object, const XoHCStack& stack, const HCContent& content, uint32_t card_id) {
    XoField* field = static_cast<XoField*>(object);
    XoParagraph* ring = XoFieldTextToParagraphs(field, kXoEmptyString);
    if (ring == nullptr) return;
    const std::string& text = content.text;
    // The runs cover [position, next position); the text before the first is plain.
    std::vector<std::pair<size_t, uint16_t>> runs;
    // Positions past the end are clamped to the text's size, so a damaged run can never make a
    // piece reach beyond the text.
    for (const auto& [position, style] : content.runs)
        runs.emplace_back(std::min<size_t>(position, text.size()), style);
    bool ok = true;
    size_t run = 0;
    size_t at = 0;
    size_t line_end = text.find('\n');
    while (ok && at < text.size()) {
        // After this, `run` is the first run starting beyond `at` and the one before it is in
        // force. Of several runs at the same position the last wins. As the next start is always
        // greater than `at`, the loop is sure to advance.
        while (run < runs.size() && runs[run].first <= at)
            ++run;
        size_t end = run < runs.size() ? runs[run].first : text.size();
        const HCStyle* style = nullptr;
        if (run > 0)
            if (auto found = stack.m_styles.find(runs[run - 1].second); found != stack.m_styles.end())
                style = &found->second;
        // Declared outside the condition because the record only points at its characters, which
        // must live until the append below.
        std::string font;
        XoFieldImportRun record;
        if (style != nullptr) {
            if (auto name = stack.m_fonts.find(style->fontId); name != stack.m_fonts.end()) {
                font = name->second;
                record.fontName = font.c_str();
            }
            // A size of 0xFFFF and a plain style are left unset in the record instead of being
            // written as values.
            if (style->textSize != 0xFFFF) record.textSize = style->textSize;
            uint16_t converted = XoHCTextStyleToStyle(style->textStyle);
            if (converted != kPlain) record.textStyle = converted;
        }
        // Line feeds end paragraphs; a run goes on in the next one.
        if (line_end < at) line_end = text.find('\n', at);
        // A piece stops at the next run or the next line feed, whichever is nearer. When `at`
        // already stands on a line feed the piece is empty and only the break is appended.
        size_t piece_end = std::min(end, line_end);
        if (piece_end > at) {
            record.chars = text.data() + at;
            record.count = uint32_t(piece_end - at);
            ok = XoFieldImportAppend(ring, nullptr, &record);
        }
        at = piece_end;
        if (ok && at < text.size() && text[at] == '\n') {
            ok = XoFieldImportAppend(ring, nullptr, nullptr);
            ++at;
        }
    }
    // Until it is installed the ring belongs to this function, so a failed append frees it and the
    // field keeps the text it had.
    if (!ok) {
        XoParagraphDeleteRing(ring);
        return;
    }
    field->installParagraphs(card_id, ring);
}

// Decodes a BMAP block into an image. In format 2 every header field read here lies 4 bytes
// further on than in format 1. Null means no usable picture rectangle, an exhausted budget or no
// memory.
XoObject* ConvertPicture(const HCBitmap& bitmap, HCDecodeState& state, uint32_t format, uint64_t& x_budget) {
    ByteView block(bitmap.block.data(), bitmap.block.size());
    bool two = format == 2;
    size_t mask_rect = two ? 32 : 28, picture_rect = two ? 40 : 36;
    uint32_t mask_size = block.u32(two ? 56 : 52);
    size_t data = two ? 64 : 60;
    HCBitRows mask, picture;
    auto rect_at = [&](size_t at, HCBitRows& rows) {
        return XoHCBitmapRect(block.s16(at), block.s16(at + 2), block.s16(at + 4), block.s16(at + 6), rows);
    };
    bool has_picture = rect_at(picture_rect, picture);
    bool has_mask = rect_at(mask_rect, mask);
    if (!has_picture) return nullptr;
    // The size is charged before any row is decoded, so a block with huge rectangles costs
    // nothing. A 512 by 342 picture with an equal mask takes 350208 from the budget, which the
    // caller carries from bitmap to bitmap.
    uint64_t pixels =
        uint64_t(picture.width) * picture.height + (has_mask ? uint64_t(mask.width) * mask.height : 0);
    if (pixels > x_budget) {
        XoHCImportReport("Error: bitmap id %u goes past the import's picture limit", unsigned(bitmap.id));
        return nullptr;
    }
    x_budget -= pixels;
    if (has_mask) {
        // A mask rectangle without mask data means that the whole rectangle is opaque.
        if (mask_size == 0) {
            mask.bits.assign(size_t(mask.width / 8) * mask.height, 0xFF);
        } else {
            XoHCDecodeBitmap(block.sub(data, mask_size), mask, state);
        }
        // Decoding may stop early and leave rows missing. MakeImage reads rows without checking
        // the vector's size, so both pictures are padded with zero bits to their full size.
        mask.bits.resize(size_t(mask.width / 8) * mask.height, 0);
    }
    // The picture's data follows the mask's. The decoding order matters too, because both share
    // the pattern state. The length given is larger than what remains and is clipped by the view.
    XoHCDecodeBitmap(block.sub(data + mask_size, block.size()), picture, state);
    picture.bits.resize(size_t(picture.width / 8) * picture.height, 0);
    return MakeImage(picture, has_mask ? &mask : nullptr, bitmap.id, std::string(), bitmap.shown, 0);
}

XoObject* MakeImage(const HCBitRows& picture, const HCBitRows* mask, uint32_t id, const std::string& name,
                    bool shown, uint32_t cut_width) {
    // The image covers picture and mask together: a picture from 32 to 96 with a mask from 0 to 64
    // gives 0 to 96. A cut width turns this off and trims the right edge instead.
    int32_t left = picture.left, top = picture.top;
    int32_t right = left + int32_t(cut_width != 0 ? cut_width : picture.width),
            bottom = top + int32_t(picture.height);
    if (mask != nullptr && cut_width == 0) {
        left = std::min(left, mask->left);
        top = std::min(top, mask->top);
        right = std::max(right, mask->left + int32_t(mask->width));
        bottom = std::max(bottom, mask->top + int32_t(mask->height));
    }
    XoImageBitmap* bitmap = nullptr;
    if (!XoImageBitmapCreate(uint32_t(right - left), uint32_t(bottom - top), bitmap)) return nullptr;
    // Row by row: the picture's and the mask's rows where they cover the line, bits read in
    // place.
    auto row_of = [](const HCBitRows* rows, int32_t y) -> const uint8_t* {
        if (rows == nullptr || y < rows->top || y >= rows->top + int32_t(rows->height)) return nullptr;
        return rows->bits.data() + size_t(y - rows->top) * (rows->width / 8);
    };
    auto bit = [](const HCBitRows& rows, const uint8_t* line, int32_t x) {
        if (line == nullptr || x < rows.left || x >= rows.left + int32_t(rows.width)) return false;
        uint32_t cx = uint32_t(x - rows.left);
        return ((line[cx >> 3] >> (7 - (cx & 7))) & 1) != 0;
    };
    bool transparent = false;
    for (int32_t y = top; y < bottom; ++y) {
        // The stride is in bytes and the pixels are 32 bits wide, hence the division.
        uint32_t* row = bitmap->pixels + size_t(y - top) * (bitmap->stride / 4);
        const uint8_t* picture_line = row_of(&picture, y);
        const uint8_t* mask_line = row_of(mask, y);
        for (int32_t x = left; x < right; ++x) {
            bool black = bit(picture, picture_line, x);
            // The mask widened by the picture's black; without one only black is drawn.
            bool inside = black || (mask != nullptr && bit(*mask, mask_line, x));
            row[x - left] = black ? 0xFF000000 : inside ? 0xFFFFFFFF : 0x00000000;
            transparent |= !inside;
        }
    }
    // Each pixel is either fully opaque or fully clear, so there is never partial alpha.
    bitmap->has_transparency = transparent;
    bitmap->has_partial_alpha = false;
    XoImage* templ = XoImage::From(XoTemplateObjectGet(kXoTemplateImage));
    XoImage* image = templ != nullptr ? new (std::nothrow) XoImage(*templ) : nullptr;
    if (image == nullptr) {
        XoImageBitmapDestroy(bitmap);
        return nullptr;
    }
    image->setIdValue(id);
    SetName(image, name);
    image->setFlag(shown, kXoObjectFlagVisible);
    image->setFlag(true, 4); // the display's depth in bytes
    image->setRect(XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    // The result is kept in a variable because the bitmap is released whether or not the image
    // took it.
    bool done = image->setBitmap(bitmap, false);
    XoImageBitmapDestroy(bitmap);
    if (!done) {
        delete image;
        return nullptr;
    }
    // Set again so that the image ends with the computed rectangle whatever setBitmap did to it.
    image->setRect(XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)});
    return image;
}

// `x_x` and `x_y` are the running place in a grid 512 pixels wide: sixteen icons or thirty-two
// cursors fill a row before it wraps. The resource must hold 128 bytes for an icon or 68 for a
// cursor, which parseResources makes sure of; nothing is checked here.
XoObject* ConvertResourceImage(const HCResourceImage& resource, bool cursor, int32_t& x_x, int32_t& x_y) {
    uint32_t side = cursor ? 16 : 32;
    uint32_t row_bytes = side / 8;
    // Rows on the 32-pixel grid; the image is cut to the resource's side.
    HCBitRows picture, mask;
    picture.width = mask.width = 32;
    picture.height = mask.height = side;
    picture.bits.assign(size_t(4) * side, 0);
    mask.bits.assign(size_t(4) * side, 0);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t b = 0; b < row_bytes; ++b) {
            // For a cursor, row 3 and byte 1 copy data byte 7 to picture byte 13, and data byte 39
            // to the same place in the mask. The right half of each 32-pixel row stays zero and is
            // cut off.
            picture.bits[y * 4 + b] = resource.data[y * row_bytes + b];
            if (cursor) mask.bits[y * 4 + b] = resource.data[32 + y * row_bytes + b];
        }
    XoImage* image = static_cast<XoImage*>(MakeImage(
        picture, cursor ? &mask : nullptr, uint32_t(uint16_t(resource.id)), resource.name, true, side));
    if (image != nullptr) {
        image->setRect(XoRectangle{int16_t(x_x), int16_t(x_y), uint16_t(side), uint16_t(side)});
        if (cursor) {
            ByteView data(resource.data.data(), resource.data.size());
            // The resource stores the vertical coordinate first, at byte 64, and the horizontal
            // one at byte 66.
            image->setHotSpot(data.s16(66), data.s16(64));
        }
    }
    // The place moves on even when no image could be made, which leaves a gap.
    x_x += int32_t(side);
    if (x_x >= 512) {
        x_x = 0;
        x_y += int32_t(side);
    }
    return image;
}

} // namespace card_stack_import
