// The field's life: construction and copies, the per-card text records, open and close (the
// current card's paragraphs shown and handed back, each card's vertical scroll kept), the
// answers it gives its paragraphs as their owner, layout and the geometry of the text area.
#include "fields/field.h"

#include "controls/scrollbar.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/object_visitor.h"
#include "rendering/engine_fonts.h"
#include "script/parse/property_ids.h"
#include "stacks/card_layers.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <new>

XoObjectHandle Xofocusfield;
XoObjectHandle Xopressfield;

namespace {

uint16_t* CopyStops(const uint16_t* stops, uint16_t count) {
    if (count == 0 || stops == nullptr) return nullptr;
    auto* copy = new (std::nothrow) uint16_t[count];
    if (copy != nullptr) std::memcpy(copy, stops, count * sizeof(uint16_t));
    return copy;
}

int32_t* CopyAligns(const int32_t* aligns, uint16_t count) {
    if (count == 0 || aligns == nullptr) return nullptr;
    auto* copy = new (std::nothrow) int32_t[count];
    if (copy != nullptr) std::memcpy(copy, aligns, count * sizeof(int32_t));
    return copy;
}

} // namespace

XoField::XoField() {
    setFlag(true, kXoObjectFlagTraversalOn | kXoFieldFlagFixedLineHeight);
    setMarginValues(kXoFieldDefaultMargin, kXoFieldDefaultMargin, kXoFieldDefaultMargin,
                    kXoFieldDefaultMargin);
}

XoField::XoField(const XoField& source)
    : XoControl(source), XoParagraphOwner(source), m_first_indent(source.m_first_indent),
      m_scrollbar_width(source.m_scrollbar_width), m_text_direction(source.m_text_direction),
      m_cursor_movement(source.m_cursor_movement), m_mobile_types(source.m_mobile_types) {
    if ((m_tab_stops = CopyStops(source.m_tab_stops, source.m_tab_count)) != nullptr)
        m_tab_count = source.m_tab_count;
    if ((m_tab_aligns = CopyAligns(source.m_tab_aligns, source.m_tab_align_count)) != nullptr)
        m_tab_align_count = source.m_tab_align_count;
    if (m_tab_count == 0) setFlag(false, kXoFieldFlagTabStops);
    if (source.m_label != nullptr) m_label = XoValueRetainAs(source.m_label);
    copyCardData(source);
    for (bool vertical : {true, false}) {
        XoScrollbar* from = vertical ? source.m_vscrollbar : source.m_hscrollbar;
        if (from == nullptr) continue;
        auto* bar = new (std::nothrow) XoScrollbar(*from);
        if (bar == nullptr) {
            setFlag(false, vertical ? kXoFieldFlagVScrollbar : kXoFieldFlagHScrollbar);
            continue;
        }
        adoptScrollbar(bar, vertical);
    }
}

XoField::~XoField() {
    while (getOpenCount() > 0)
        close();
    storeParagraphs();
    while (m_card_data != nullptr) {
        XoCardData* record = m_card_data;
        record->removeFrom(m_card_data);
        delete record;
    }
    delete m_vscrollbar;
    delete m_hscrollbar;
    delete[] m_tab_stops;
    delete[] m_tab_aligns;
    XoValueRelease(m_label);
    closeTextFont();
    if (Xofocusfield.refersTo(this)) Xofocusfield.clear();
    if (Xopressfield.refersTo(this)) Xopressfield.clear();
}

XoField* XoField::From(XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeField ? static_cast<XoField*>(object)
                                                                            : nullptr;
}

uint32_t XoField::getTypeCode() const {
    return kXoObjectTypeField;
}

const char* XoField::getTypeName() const {
    return "field";
}

const XoPropertyTable* XoField::getPropertyTable() const {
    return &kXoFieldPropertyTable;
}

bool XoField::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onField(this);
}

bool XoField::visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    bool result = true;
    for (XoCardData* record = m_card_data; record != nullptr;) {
        bool wanted =
            hasFlag(kXoFieldFlagSharedText) ? record->getId() == 0 : part == 0 || record->getId() == part;
        if (wanted) {
            XoParagraph* ring =
                record == m_shown && m_paragraphs != nullptr ? m_paragraphs : record->peekParagraphs();
            result = true;
            if (ring != nullptr) {
                XoParagraph* paragraph = ring;
                do {
                    if (!paragraph->visit(flags, part, *visitor)) {
                        result = false;
                        break;
                    }
                    paragraph = paragraph->next();
                } while (paragraph != ring);
            }
        }
        record = static_cast<XoCardData*>(record->next());
        if (record == m_card_data) break;
    }
    return result;
}

void XoField::copyCardData(const XoField& source) {
    for (const XoCardData* record = source.m_card_data; record != nullptr;) {
        auto* copy = new (std::nothrow) XoCardData(*record);
        if (copy == nullptr) break;
        const XoParagraph* ring = record == source.m_shown && source.m_paragraphs != nullptr
                                      ? source.m_paragraphs
                                      : record->peekParagraphs();
        if (ring != nullptr) {
            XoParagraph* paragraphs = XoParagraphCopyRing(ring);
            if (paragraphs == nullptr) {
                delete copy;
                break;
            }
            for (XoParagraph* p = paragraphs;;) {
                p->setOwner(this);
                p = p->next();
                if (p == paragraphs) break;
            }
            copy->setParagraphs(paragraphs);
        }
        copy->appendTo(m_card_data);
        record = static_cast<const XoCardData*>(record->next());
        if (record == source.m_card_data) break;
    }
}

XoControl* XoField::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoField(*this), attach, placement, invisible);
}

// --- per-card text ----------------------------------------------------------------------------

uint32_t XoField::cardIdFor(uint32_t card_id) {
    if (hasFlag(kXoFieldFlagSharedText)) return 0;
    if (card_id != 0) return card_id;
    XoObject* card = getCard(0);
    return card != nullptr ? card->getId() : 0;
}

XoCardData* XoField::findCardData(uint32_t card_id, bool create) {
    uint32_t id = cardIdFor(card_id);
    for (XoCardData* record = m_card_data; record != nullptr;) {
        if (record->getId() == id) return record;
        record = static_cast<XoCardData*>(record->next());
        if (record == m_card_data) break;
    }
    if (!create) return nullptr;
    auto* record = new (std::nothrow) XoCardData(id);
    if (record != nullptr) record->appendTo(m_card_data);
    return record;
}

XoParagraph* XoField::paragraphsForCard(uint32_t card_id) {
    XoCardData* record = findCardData(card_id, true);
    if (record == nullptr) return nullptr;
    if (record == m_shown && m_paragraphs != nullptr) return m_paragraphs;
    return record->getParagraphs();
}

void XoField::removeCardData(uint32_t card_id) {
    if (hasFlag(kXoFieldFlagSharedText) || card_id == 0) return;
    XoCardData* record = findCardData(card_id, false);
    if (record == nullptr || record == m_shown) return;
    record->removeFrom(m_card_data);
    delete record;
}

void XoField::maintainCardData() {
    if (!hasFlag(kXoFieldFlagSharedText)) return;
    // With shared text only the record of id 0 stays.
    for (XoCardData* record = m_card_data; record != nullptr;) {
        XoCardData* following = static_cast<XoCardData*>(record->next());
        bool last = following == m_card_data;
        if (record->getId() != 0 && record != m_shown) {
            record->removeFrom(m_card_data);
            delete record;
        }
        if (last || m_card_data == nullptr) break;
        record = following;
    }
}

bool XoField::storeCardScroll(uint32_t card_id, int32_t scroll) {
    for (CardScroll& entry : m_card_scroll) {
        if (entry.card == card_id) {
            entry.scroll = scroll;
            return true;
        }
    }
    m_card_scroll.push_back({card_id, scroll});
    return true;
}

bool XoField::takeCardScroll(uint32_t card_id, int32_t& r_scroll) {
    for (const CardScroll& entry : m_card_scroll) {
        if (entry.card == card_id) {
            r_scroll = entry.scroll;
            return true;
        }
    }
    return false;
}

// --- open and close ---------------------------------------------------------------------------

void XoField::openTextFont() {
    closeTextFont();
    XoNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    XoObject::getFontAttributes(name, size, style);
    XoFont* font = nullptr;
    if (XoFontCreate(name, XoFontStyleFromTextStyle(style), size, font)) m_text_font = font;
}

void XoField::closeTextFont() {
    XoFontRelease(m_text_font);
    m_text_font = nullptr;
}

void XoField::attachParagraphs() {
    if (m_paragraphs == nullptr) return;
    XoParagraph* paragraph = m_paragraphs;
    do {
        paragraph->setOwner(this);
        paragraph->open(m_text_font);
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
}

void XoField::detachParagraphs() {
    if (m_paragraphs == nullptr) return;
    XoParagraph* paragraph = m_paragraphs;
    do {
        while (paragraph->isOpen())
            paragraph->close();
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
}

void XoField::storeParagraphs() {
    if (m_paragraphs == nullptr) return;
    detachParagraphs();
    XoParagraph* paragraphs = m_paragraphs;
    m_paragraphs = nullptr;
    m_focus_paragraph = m_anchor_paragraph = nullptr;
    if (m_shown != nullptr) {
        m_shown->setParagraphs(paragraphs);
    } else {
        XoParagraphDeleteRing(paragraphs);
    }
    m_shown = nullptr;
}

void XoField::open() {
    XoControl::open();
    for (XoScrollbar* bar : {m_vscrollbar, m_hscrollbar})
        if (bar != nullptr) bar->open();
    if (getOpenCount() == 1) openTextFont();
    XoCardData* record = findCardData(0, true);
    if (record == nullptr) return;
    if (record == m_shown && m_paragraphs != nullptr) return;
    if (m_paragraphs != nullptr) {
        // Another card was shown: its scroll and paragraphs go back to it.
        if (m_vscrollbar != nullptr && m_shown != nullptr) storeCardScroll(m_shown->getId(), m_vscroll);
        storeParagraphs();
    }
    XoParagraph* paragraphs = record->getParagraphs();
    if (paragraphs == nullptr) return;
    m_paragraphs = record->takeParagraphs();
    m_shown = record;
    attachParagraphs();
    resetSelectionState();
    relayout(true);
    int32_t scroll = 0;
    if (m_vscrollbar != nullptr && takeCardScroll(record->getId(), scroll)) vscroll(scroll, false);
    resetScrollbars();
}

void XoField::close() {
    uint32_t was_open = getOpenCount();
    XoControl::close();
    if (was_open == 1 && getOpenCount() == 0) {
        if (Xofocusfield.refersTo(this)) Xofocusfield.clear();
        if (Xopressfield.refersTo(this)) Xopressfield.clear();
        if (m_vscrollbar != nullptr && m_shown != nullptr) storeCardScroll(m_shown->getId(), m_vscroll);
        storeParagraphs();
        closeTextFont();
        m_hscroll = m_vscroll = 0;
    }
    for (XoScrollbar* bar : {m_vscrollbar, m_hscrollbar})
        if (bar != nullptr && bar->getOpenCount() > getOpenCount()) bar->close();
}

void XoField::resetSelectionState() {
    m_hscroll = m_vscroll = 0;
    m_focus_paragraph = m_anchor_paragraph = m_paragraphs;
    m_anchor_index = 0;
    if (m_paragraphs == nullptr) return;
    XoParagraph* paragraph = m_paragraphs;
    do {
        paragraph->setFocusedIndex(0);
        paragraph->setSelection(kXoParagraphNoIndex, kXoParagraphNoIndex);
        paragraph->setAnchorIndex(kXoParagraphNoIndex);
        paragraph->setState(paragraph->getState() &
                            uint8_t(~(kXoParagraphSelectedFromStart | kXoParagraphSelectedToEnd)));
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
}

void XoField::signalTextChanged() {
    if (hasState(kXoFieldStateSendingTextChanged)) return;
    signalObjectListeners(kXoPropertyIdText);
    setState(true, kXoFieldStateSendingTextChanged);
    XoObjectHandle alive(this);
    sendMessage(XoNAME("textChanged"), nullptr);
    if (alive.isValid()) setState(false, kXoFieldStateSendingTextChanged);
}

// --- what the paragraphs read -------------------------------------------------------------------

void XoField::getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const {
    XoObject::getFontAttributes(r_name, r_size, r_style);
}

uint32_t XoField::getTextAlign() const {
    return (getFlags() & kXoFieldFlagTextAlignMask) >> 9;
}

void XoField::getTabStops(const uint16_t*& r_stops, uint16_t& r_count) const {
    if (m_tab_count > 0) {
        r_stops = m_tab_stops;
        r_count = m_tab_count;
        return;
    }
    XoParagraphOwner::getTabStops(r_stops, r_count);
}

void XoField::getTabAligns(const int32_t*& r_aligns, uint16_t& r_count) const {
    r_aligns = m_tab_aligns;
    r_count = m_tab_align_count;
}

XoColor XoField::getBorderColor() const {
    uint32_t pixel = getEffectivePixel(3);
    auto wide = [](uint32_t byte) { return uint16_t((byte & 0xFF) * 257); };
    return XoColor{wide(pixel >> 16), wide(pixel >> 8), wide(pixel)};
}

// --- layout -----------------------------------------------------------------------------------

void XoField::relayout(bool force) {
    if (m_paragraphs == nullptr) return;
    int32_t widest = 0, ascent = 0, descent = 0;
    XoParagraph* paragraph = m_paragraphs;
    do {
        paragraph->layout(force, false);
        int32_t w = 0, a = 0, d = 0;
        paragraph->getMaxMetrics(w, a, d);
        widest = std::max(widest, w);
        ascent = std::max(ascent, a);
        descent = std::max(descent, d);
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    m_text_width = uint16_t(std::clamp(widest, 0, 65535));
    m_max_ascent = uint16_t(std::clamp(ascent, 0, 65535));
    m_max_descent = uint16_t(std::clamp(descent, 0, 65535));
    if (hasFlag(kXoFieldFlagFixedLineHeight)) {
        m_fixed_height = getEffectiveTextHeight();
        m_max_ascent = uint16_t(std::max(int32_t(m_fixed_height) - int32_t(m_max_descent), 0));
    } else {
        m_fixed_height = 0;
    }
    int64_t height = 0;
    paragraph = m_paragraphs;
    do {
        height += paragraph->getHeight(m_fixed_height);
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    m_text_height = int32_t(std::min<int64_t>(height, INT32_MAX));
    if (Xopressfield.refersTo(this)) Xopressfield.clear();
    setScrollbars(false);
}

void XoField::layoutChanged(bool to_top) {
    if (m_paragraphs == nullptr) return;
    int32_t h = m_hscroll, v = m_vscroll;
    relayout(true);
    m_hscroll = m_vscroll = 0;
    if (!to_top) {
        hscroll(h, false);
        vscroll(v, false);
    }
    resetScrollbars();
    redrawAll();
}

void XoField::redrawAll() {
    redrawIfOpen();
}

void XoField::textLayoutChanged() {
    layoutChanged(false);
}

bool XoField::recomputeFont(XoFont* parent_font, bool force) {
    bool changed = XoControl::recomputeFont(parent_font, force);
    if (getOpenCount() == 0) return changed;
    XoFont* before = XoFontRetain(m_text_font);
    openTextFont();
    bool font_changed = before != m_text_font;
    XoFontRelease(before);
    if (m_paragraphs != nullptr) {
        XoParagraph* paragraph = m_paragraphs;
        do {
            font_changed = paragraph->updateFonts(m_text_font) || font_changed;
            paragraph = paragraph->next();
        } while (paragraph != m_paragraphs);
    }
    return changed || font_changed;
}

// --- geometry ---------------------------------------------------------------------------------

int32_t XoField::getTextAreaWidth() const {
    int32_t width = m_rect.width;
    if (m_border_width != 0) width += 4 - 2 * m_border_width;
    if (hasFlag(kXoObjectFlagShadow)) width -= m_shadow_offset;
    if (m_vscrollbar != nullptr) width -= m_scrollbar_width;
    return width >= 1 && width <= 65534 ? width : 0;
}

int32_t XoField::getTextAreaHeight() const {
    int32_t height = m_rect.height;
    if (m_border_width != 0) height += 4 - 2 * m_border_width;
    if (hasFlag(kXoObjectFlagShadow)) height -= m_shadow_offset;
    if (m_hscrollbar != nullptr) height -= m_scrollbar_width;
    return height >= 1 && height <= 65534 ? height : 0;
}

int32_t XoField::getLayoutWidth() const {
    return std::max(getTextAreaWidth() - m_left_margin - m_right_margin, 1);
}

int32_t XoField::getTextOriginX() const {
    return m_rect.x + m_left_margin + m_border_width - m_hscroll - 2;
}

int32_t XoField::getTextOriginY() const {
    // The entry field of a combo box centres its text in its height.
    XoObject* owner = getParent();
    if (owner != nullptr && owner->getTypeCode() == kXoObjectTypeButton && m_paragraphs != nullptr)
        return m_rect.y + (int32_t(m_rect.height) - m_text_height) / 2 - m_top_margin;
    return m_rect.y + m_border_width - 6;
}

XoRectangle XoField::getTextRect() const {
    int32_t bw = m_border_width;
    int32_t x = m_rect.x + bw, y = m_rect.y + bw;
    int32_t width = std::max<int32_t>(m_rect.width - 2 * bw, 0);
    int32_t height = std::max<int32_t>(m_rect.height - 2 * bw, 0);
    if (hasFlag(kXoObjectFlagShadow) && width > m_shadow_offset && height > m_shadow_offset) {
        width -= m_shadow_offset;
        height -= m_shadow_offset;
    }
    if (m_hscrollbar != nullptr && height > m_scrollbar_width) height -= m_scrollbar_width - 1;
    if (m_vscrollbar != nullptr && width > m_scrollbar_width) width -= m_scrollbar_width - 1;
    return XoRectangle{int16_t(x), int16_t(y), uint16_t(width), uint16_t(height)};
}

int32_t XoField::getVisibleWidth() const {
    int32_t width = getTextRect().width;
    if (m_border_width == 0) width -= 1;
    if (m_border_width >= 2 && !hasFlag(kXoObjectFlagShowBorder)) width += m_vscrollbar != nullptr ? 2 : 4;
    return width;
}

int32_t XoField::getVisibleHeight() const {
    int32_t height = getTextRect().height;
    if (m_border_width == 0) height -= 1;
    if (m_border_width >= 2 && !hasFlag(kXoObjectFlagShowBorder)) height += m_hscrollbar != nullptr ? 2 : 4;
    return height;
}

int32_t XoField::getParagraphTop(const XoParagraph* target) const {
    int32_t y = getTextOriginY() + m_top_margin - m_vscroll;
    if (m_paragraphs == nullptr) return y;
    const XoParagraph* paragraph = m_paragraphs;
    do {
        if (paragraph == target) return y;
        y += paragraph->getHeight(m_fixed_height);
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    return y;
}

// --- stored values ----------------------------------------------------------------------------

void XoField::setScrollbarWidthValue(uint16_t width) {
    m_scrollbar_width = width;
}

void XoField::setLabel(XoStringRef label) {
    XoStringRef value = label != nullptr ? XoValueRetainAs(label) : nullptr;
    XoValueRelease(m_label);
    m_label = value;
}

bool XoField::setTabStops(const uint16_t* stops, uint16_t count) {
    uint16_t* copy = CopyStops(stops, count);
    if (count > 0 && copy == nullptr) return false;
    delete[] m_tab_stops;
    m_tab_stops = copy;
    m_tab_count = copy != nullptr ? count : 0;
    setFlag(m_tab_count > 0, kXoFieldFlagTabStops);
    return true;
}

bool XoField::setTabAligns(const int32_t* aligns, uint16_t count) {
    int32_t* copy = CopyAligns(aligns, count);
    if (count > 0 && copy == nullptr) return false;
    delete[] m_tab_aligns;
    m_tab_aligns = copy;
    m_tab_align_count = copy != nullptr ? count : 0;
    return true;
}

XoParagraph* XoParagraphCopyRing(const XoParagraph* ring) {
    XoParagraph* copy = nullptr;
    if (ring == nullptr) return nullptr;
    const XoParagraph* paragraph = ring;
    do {
        auto* made = new (std::nothrow) XoParagraph(*paragraph);
        if (made == nullptr || !made->isValid()) {
            delete made;
            XoParagraphDeleteRing(copy);
            return nullptr;
        }
        made->appendTo(copy);
        paragraph = paragraph->next();
    } while (paragraph != ring);
    return copy;
}
