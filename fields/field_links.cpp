// Links in field text: a press on a character of a link run (a run with the link style; the
// neighbouring runs of the same link text with it) marks the link's runs pressed, so
// they draw in the stack's link hilite colour while the pointer stays over the link; a release
// over it marks the link visited and sends "linkClicked" with its link text (the link's own
// text when the runs have none).
#include "fields/field.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "rendering/text_style.h"

#include <algorithm>

namespace {

// Each run of [start, end) in the paragraph.
template <typename Visit> void ForEachRun(XoParagraph* paragraph, int32_t start, int32_t end, Visit visit) {
    XoBlock* head = paragraph->getBlocks();
    if (head == nullptr) return;
    XoBlock* run = head;
    do {
        if (run->getIndex() < end && run->getEnd() > start) visit(run);
        run = run->next();
    } while (run != head);
}

} // namespace

bool XoField::linkAtPoint(int16_t x, int16_t y, XoParagraph*& r_paragraph, int32_t& r_start,
                          int32_t& r_end) const {
    int32_t top = 0;
    XoParagraph* paragraph = paragraphAtY(y, top);
    if (paragraph == nullptr || y < top || y >= top + paragraph->getHeight(m_fixed_height)) return false;
    int32_t start = 0, end = 0;
    paragraph->getIndexAtPoint(x - getTextOriginX(), y - top, m_fixed_height, false, true, start, end);
    if (end <= start) return false;
    XoBlock* run = paragraph->getBlockAt(start, false, false);
    uint16_t style = uint16_t(getEffectiveTextStyle());
    if (run == nullptr) return false;
    run->getTextStyle(style);
    if (!XoTextStyleIsSet(style, kXoTextStyleIdLink)) return false;
    paragraph->getLinkRange(run, start, end);
    r_paragraph = paragraph;
    r_start = start;
    r_end = end;
    return true;
}

void XoField::showLinkPressed(bool pressed) {
    XoParagraph* paragraph = lineAt(m_link_line);
    if (paragraph == nullptr) return;
    bool changed = false;
    ForEachRun(paragraph, m_link_start, m_link_end, [&](XoBlock* run) {
        if (((run->getFlags() & kXoBlockLinkPressed) != 0) == pressed) return;
        run->setLinkPressed(pressed);
        changed = true;
    });
    if (changed) redrawAll();
}

bool XoField::pressLinkAt(int16_t x, int16_t y) {
    forgetLink();
    XoParagraph* paragraph = nullptr;
    int32_t start = 0, end = 0;
    if (!linkAtPoint(x, y, paragraph, start, end)) return false;
    m_link_line = lineNumberOf(paragraph);
    m_link_start = start;
    m_link_end = end;
    showLinkPressed(true);
    return true;
}

void XoField::trackLinkTo(int16_t x, int16_t y) {
    if (m_link_line == 0) return;
    XoParagraph* paragraph = nullptr;
    int32_t start = 0, end = 0;
    bool over = linkAtPoint(x, y, paragraph, start, end) && lineNumberOf(paragraph) == m_link_line &&
                start == m_link_start;
    showLinkPressed(over);
}

void XoField::forgetLink() {
    showLinkPressed(false);
    m_link_line = 0;
    m_link_start = m_link_end = 0;
}

bool XoField::releaseLink(bool inside) {
    XoParagraph* paragraph = lineAt(m_link_line);
    if (paragraph == nullptr) return false;
    m_link_start = std::min(m_link_start, int32_t(paragraph->getLength()));
    m_link_end = std::clamp(m_link_end, m_link_start, int32_t(paragraph->getLength()));
    bool pressed = false;
    XoAutoRef<XoString> link;
    ForEachRun(paragraph, m_link_start, m_link_end, [&](XoBlock* run) {
        if ((run->getFlags() & kXoBlockLinkPressed) != 0) pressed = true;
        if (link.get() == nullptr && run->getLinkText() != nullptr)
            link.reset(XoValueRetainAs(run->getLinkText()));
    });
    if (!inside || !pressed) {
        forgetLink();
        return false;
    }
    ForEachRun(paragraph, m_link_start, m_link_end, [&](XoBlock* run) {
        run->setLinkPressed(false);
        run->setVisited(true);
    });
    if (link.get() == nullptr || XoStringIsEmpty(link.get()))
        XoStringCopySubstring(paragraph->getTextRef(),
                              XoRange{uint32_t(m_link_start), uint32_t(m_link_end - m_link_start)},
                              link.out());
    m_link_line = 0;
    redrawAll();
    XoObjectHandle alive(this);
    uint32_t status = sendMessageWithValue(XoNAME("linkClicked"), link.get());
    return !alive.isValid() || status == 1;
}
