// The tooltip window: its text, the waits before it shows and hides, and its size from the
// text's lines in the tooltip font.
#include "controls/tooltip.h"

#include "controls/control_text.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/object_value_types.h"
#include "objects/template_objects.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/object_painting.h"
#include "runtime/display.h"
#include "stacks/card.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// The stack modes of a palette-like window (its tips show though its window is not active) and
// of the tooltip's own popup window.
constexpr uint32_t kModePalette = 4;
constexpr uint32_t kModeTooltip = 14;
constexpr uint32_t kColourBack = 1;
// Each line's height beyond the font's, and the margin round its text.
constexpr int32_t kLineGap = 3;
// Added once to the widest line in showTip and halved for the left edge in render, so 8 leaves 4
// pixels on either side of the text.
constexpr int32_t kTextMargin = 8;
constexpr uint16_t kTargetSize = 16;

XoTooltip* s_tooltip = nullptr;

// The text's lines (split at line feeds).
std::vector<XoAutoRef<XoString>> Lines(XoStringRef text) {
    std::vector<XoAutoRef<XoString>> lines;
    uint32_t length = XoStringGetLength(text);
    // The extra unit keeps the buffer non-empty for an empty text; the loop never reads it,
    // because it tests i < length first.
    std::vector<XoUnichar> units(length + 1);
    XoStringGetChars(text, XoRange{0, length}, units.data());
    uint32_t start = 0;
    // The pass at i == length closes the last line, which has no line feed after it: for "ab", a
    // line feed and "cd", the lines are cut at i = 2 and i = 5. A trailing line feed therefore
    // adds an empty line.
    for (uint32_t i = 0; i <= length; i++) {
        if (i < length && units[i] != '\n') continue;
        XoAutoRef<XoString> line;
        if (XoStringCreateWithChars(units.data() + start, i - start, line.out())) lines.push_back(line);
        start = i + 1;
    }
    return lines;
}

void Schedule(XoTooltip* tip, const char* message, uint32_t delay) {
    if (Xoscreen != nullptr) Xoscreen->delayMessage(tip, XoNAME(message), delay);
}

void CancelAll(XoTooltip* tip) {
    if (Xoscreen != nullptr) Xoscreen->cancelMessages(tip, nullptr);
}

// The one control of the tip's card: as large as the window, it draws the tip.
class TooltipFace : public XoControl {
  public:
    explicit TooltipFace(XoTooltip* tip) : m_tip(tip) {}
    // A control's code that no class has: its card's layer finds it by id, no lookup by kind does.
    uint32_t getTypeCode() const override { return kXoObjectTypeField + 1; }
    void draw(XoContext* context, const XoRectangle&, bool, bool) override { m_tip->render(context); }
    bool hitTest(const XoRectangle&) override { return false; }

  private:
    XoTooltip* m_tip;
};

} // namespace

XoTooltip::XoTooltip() {
    setNameFromCString("Tool Tip");
    XoCard* card = nullptr;
    if (XoCard* templ = XoCard::From(XoTemplateObjectGet(kXoTemplateCard)); templ != nullptr) {
        // The template belongs to this stack only while it is being cloned; its parent is cleared
        // again straight after. Without a template or a clone, a plain new card takes its place.
        templ->setParent(this);
        card = templ->clone(false, false, this);
        templ->setParent(nullptr);
    }
    if (card == nullptr) card = new (std::nothrow) XoCard();
    if (card != nullptr) {
        card->setParent(this);
        appendCard(card);
        card->setIdValue(newId());
        m_face = new (std::nothrow) TooltipFace(this);
        if (m_face != nullptr) {
            // The id has to be set before the card gets the control, because the card's layer
            // finds it by id.
            m_face->setIdValue(newId());
            appendControl(m_face);
            card->addControl(m_face);
        }
    }
}

XoTooltip::~XoTooltip() {
    // Pending messages name this object as their target, so they are cancelled before it goes
    // away.
    CancelAll(this);
    XoValueRelease(m_tip_text);
    if (s_tooltip == this) s_tooltip = nullptr;
}

uint32_t XoTooltip::getThemeClass() const {
    return m_theme_class != 0 ? m_theme_class : 20;
}

bool XoTooltip::isShowing() const {
    // A window that is already closing counts as not showing, so closeWindow does not close it
    // twice and setTip waits for the delay instead of replacing it.
    return isOpen() && !hasState(kXoStackStateClosing);
}

void XoTooltip::closeWindow() {
    if (isShowing()) close();
}

void XoTooltip::setTip(XoStringRef text) {
    // Returning here leaves the shown bit alone, which is what keeps a text that was already shown
    // from coming up again.
    if (m_tip_text != nullptr && text != nullptr &&
        XoStringIsEqualTo(text, m_tip_text, kXoStringOptionsExact))
        return;
    if (text == nullptr || XoStringIsEmpty(text)) {
        clearTip();
        return;
    }
    // Releasing before retaining works because an equal text has already returned above, so `text`
    // cannot be the very string being released.
    XoValueRelease(m_tip_text);
    m_tip_text = XoValueRetainAs(text);
    setState(false, kXoTooltipStateShown);
    if (!isShowing()) {
        if (Xotooltipdelay != 0) Schedule(this, "internal", Xotooltipdelay);
        return;
    }
    // The window is closed and opened again so that showTip measures the new text. If showTip's
    // conditions no longer hold, the tip stays closed.
    closeWindow();
    showTip();
}

void XoTooltip::updatePosition(int16_t x, int16_t y, XoObject* card) {
    // Each move drops what was scheduled before, so the waits below count from the latest move.
    // The position is kept even without a text, ready for a later setTip.
    CancelAll(this);
    m_tip_x = x;
    m_tip_y = y;
    m_tip_card.assign(card);
    if (m_tip_text == nullptr) return;
    // An open tip gets its lifetime restarted; a closed one gets the opening delay, unless this
    // text has been shown. "internal2" needs no case of its own in handleTimer, where every name
    // but "internal" closes the window.
    if (isShowing())
        Schedule(this, "internal2", kXoTooltipLifetime);
    else if (!hasState(kXoTooltipStateShown) && Xotooltipdelay != 0)
        Schedule(this, "internal", Xotooltipdelay);
}

void XoTooltip::forgetCard(XoObject* card) {
    if (m_tip_card.refersTo(card)) m_tip_card.clear();
}

void XoTooltip::clearTip() {
    if (m_tip_text != nullptr) {
        setState(false, kXoTooltipStateShown);
        closeWindow();
        CancelAll(this);
    }
    XoValueRelease(m_tip_text);
    m_tip_text = nullptr;
}

// Unlike clearTip, this keeps the text and the shown bit. A tip hidden after it was shown
// therefore stays away until the text changes, while one hidden before that can still be scheduled
// by the next move.
void XoTooltip::hideTip() {
    m_font_chosen = false;
    freeFontAttributes();
    CancelAll(this);
    closeWindow();
}

void XoTooltip::handleTimer(XoNameRef message, XoParameter*) {
    if (XoNameIsEqualToCaseless(message, XoNAME("internal")))
        showTip();
    else
        closeWindow();
}

void XoTooltip::render(XoContext* context) {
    if (!isOpen() || context == nullptr) return;
    XoRectangle whole = {0, 0, m_rect.width, m_rect.height};
    // No native theme: the tip's own colour (set when it was shown) and the display's black.
    context->setInk(kXoInkSrcCopy);
    context->setOpacity(255);
    context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    XoContextSetObjectColour(context, this, kColourBack);
    context->fillRect(whole, false);
    if (XoFont* font =
            XoControlFontCreateInFont(kXoTooltipDefaultFont, kXoTooltipDefaultSize, kXoTextStylePlain)) {
        // This height and the step of h + kLineGap must match line_height in showTip, or the text
        // will not fit the window. With ascent plus descent of 12.4, h is 12, the baselines of two
        // lines are 12 and 27, and the window is 30 high.
        int32_t h = int32_t(std::floor(XoFontGetAscent(font) + XoFontGetDescent(font)));
        context->setForeground(context->getBlack());
        int32_t baseline = h;
        if (m_tip_text != nullptr)
            for (const XoAutoRef<XoString>& line : Lines(m_tip_text)) {
                context->drawText(float(kTextMargin / 2), int16_t(baseline), line.get(), font, false, 0, 0);
                baseline += h + kLineGap;
            }
        XoFontRelease(font);
    }
    // Drawn last, so that the background fill does not cover it.
    XoContextDrawObjectBorder(context, this, whole, 1);
}

// Every condition that fails returns silently with the shown bit still clear, so a later pointer
// move can schedule another try.
void XoTooltip::showTip() {
    // 1-2.
    XoCard* card = XoCard::From(m_tip_card.get());
    if (m_tip_text == nullptr || card == nullptr) return;
    const XoRectangle& area = card->getRect();
    // The right and bottom edges are outside: a card at x = 0 with width 400 accepts 0 to 399.
    if (m_tip_x < area.x || m_tip_y < area.y || m_tip_x >= area.x + area.width ||
        m_tip_y >= area.y + area.height)
        return;
    XoStack* stack = XoStack::From(card->getParent());
    if (stack == nullptr) return;
    if (stack->getMode() != kModePalette && !stack->hasState(kXoObjectStateFocused) &&
        !Xofocusedstack.refersTo(stack))
        return;
    // 3. The pointer's 16-pixel square in screen coordinates.
    const XoRectangle& window = stack->getRect();
    // The tip position is relative to the stack's window, so a window at x = 100 and a tip at x =
    // 30 give 130 on the screen.
    XoRectangle target{int16_t(window.x + m_tip_x), int16_t(window.y + m_tip_y), kTargetSize, kTargetSize};
    setParent(Xodispatcher);
    // 5-6. No native theme: the engine's tooltip colour and font.
    setOwnColor(kColourBack,
                XoColor{uint16_t(kXoTooltipDefaultColour[0] * 257),
                        uint16_t(kXoTooltipDefaultColour[1] * 257),
                        uint16_t(kXoTooltipDefaultColour[2] * 257)},
                nullptr);
    XoNameRef font = XoNAME(kXoTooltipDefaultFont);
    setFontAttributes(7, font, kXoTooltipDefaultSize, kXoTextStylePlain);
    m_font_chosen = true;
    // 7.
    XoControlFontMetrics metrics;
    XoControlFontMetricsInFont(kXoTooltipDefaultFont, kXoTooltipDefaultSize, kXoTextStylePlain, metrics);
    int32_t line_height = int32_t(std::floor(metrics.ascent + metrics.descent)) + kLineGap;
    int32_t width = 0, height = 0;
    for (const XoAutoRef<XoString>& line : Lines(m_tip_text)) {
        width = std::max(width, XoControlStringWidthInFont(kXoTooltipDefaultFont, kXoTooltipDefaultSize,
                                                           kXoTextStylePlain, line.get()) +
                                    kTextMargin);
        height += line_height;
    }
    // 8. A popup under the pointer's square.
    setRectAndGeometry(XoRectangle{target.x, int16_t(target.y + target.height), uint16_t(std::max(width, 1)),
                                   uint16_t(std::max(height, 1))});
    // The face copies its size from m_rect, so this has to follow the call that sets the window's
    // rectangle.
    if (m_face != nullptr) m_face->setRectAndGeometry(XoRectangle{0, 0, m_rect.width, m_rect.height});
    openRect(target, kModeTooltip, nullptr, 0, 0);
    // Set only once the window has been opened; from here on updatePosition stops scheduling this
    // text.
    setState(true, kXoTooltipStateShown);
}

XoTooltip* XoTooltipGet() {
    if (s_tooltip == nullptr) s_tooltip = new (std::nothrow) XoTooltip();
    return s_tooltip;
}

XoTooltip* XoTooltipFind() {
    return s_tooltip;
}

void XoTooltipFree() {
    XoTooltip* tip = s_tooltip;
    // Cleared before the teardown, so XoTooltipFind answers null while the tip is being hidden and
    // deleted.
    s_tooltip = nullptr;
    if (tip == nullptr) return;
    tip->hideTip();
    delete tip;
}
