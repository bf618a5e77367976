// The field's caret: one engine-wide caret (Xocaretfield) shown in the focused, unlocked field
// at the caret paragraph's insertion point, drawn last over the text as a one-pixel line in the
// field's foreground colour, and blinking by the "internal" timer at the blink rate (half a
// cycle, from the display's settings).
#include "fields/field.h"

#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "stacks/stack.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

// State lives in three places: Xocaretfield names the owner, Xocaretvisible holds the blink phase,
// and the field's m_caret_box remembers the area last marked for redraw. showCaret, hideCaret and
// the "internal" tick in handleTimer change that state and mark boxes dirty. drawCaret does the
// painting and only reads the state. A list field takes a separate path through drawCaret and gets
// a frame around its focused paragraph instead.
XoObjectHandle Xocaretfield;
bool Xocaretvisible = false;

namespace {

// The caret's rectangle in card coordinates, clipped to the text rectangle (empty when outside).
XoRectangle CaretBox(XoField* field) {
    XoParagraphRect caret = field->getCaretRectangle();
    XoRectangle area = field->getTextRect();
    int32_t left = std::max<int32_t>(caret.x, area.x),
            right = std::min<int32_t>(caret.x + 1, area.x + area.width);
    // The line reaches one pixel above and below the caret before clipping: y 20 with height 14
    // gives top 19 and bottom 35, so 16 pixels.
    int32_t top = std::max<int32_t>(caret.y - 1, area.y);
    int32_t bottom = std::min<int32_t>(caret.y + caret.height + 1, area.y + area.height);
    // Tested while the values are still signed; a negative difference cast to uint16_t would
    // become a huge size, -3 turning into 65533.
    if (right <= left || bottom <= top) return XoRectangle{0, 0, 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// Only a caret in a window blinks: without one nobody sees it, and the timer would keep a
// faceless run waiting for ever.
void ScheduleBlink(XoField* field) {
    XoObjectHandle stack;
    field->getStack(stack);
    XoStack* owner = XoStack::From(stack.get());
    // With a blink rate of 0 no tick is queued, so the caret stays steadily visible.
    if (Xoscreen != nullptr && Xoblinkrate > 0 && owner != nullptr && owner->hasWindow())
        Xoscreen->delayMessage(field, XoNAME("internal"), Xoblinkrate);
}

void RedrawBox(XoField* field, const XoRectangle& box) {
    if (box.width == 0 || box.height == 0) return;
    XoObjectHandle stack;
    field->getStack(stack);
    if (stack.get() != nullptr) XoRedrawDirtyStackRect(stack.get(), box);
}

} // namespace

bool XoField::caretWanted() const {
    return getOpenCount() > 0 && m_focus_paragraph != nullptr && hasState(kXoObjectStateFocused) &&
           !hasFlag(kXoFieldFlagLockText) && !hasFlag(kXoFieldFlagListBehavior);
}

void XoField::showCaret() {
    if (!caretWanted()) {
        hideCaret();
        return;
    }
    // The previous owner must hide before Xocaretfield is reassigned, because hideCaret does
    // nothing for a field that is no longer the owner, and its pending tick would not be
    // cancelled.
    if (XoField* other = From(Xocaretfield.get()); other != nullptr && other != this) other->hideCaret();
    // m_caret_box still holds the old position here; dirtying it before it is overwritten erases
    // the line left there when the caret has moved.
    RedrawBox(this, m_caret_box);
    m_caret_box = CaretBox(this);
    Xocaretfield.assign(this);
    Xocaretvisible = true;
    RedrawBox(this, m_caret_box);
    // The blink starts over from a shown caret.
    ScheduleBlink(this);
}

void XoField::hideCaret() {
    if (!Xocaretfield.refersTo(this)) return;
    // Ownership is dropped before the box is marked, so the repaint finds no caret to draw.
    Xocaretfield.clear();
    Xocaretvisible = false;
    RedrawBox(this, m_caret_box);
    if (Xoscreen != nullptr) Xoscreen->cancelMessages(this, XoNAME("internal"));
}

void XoField::drawListFocus(XoContext* context) {
    if (!hasState(kXoObjectStateFocused) || m_focus_paragraph == nullptr ||
        m_focus_paragraph->getLength() == 0 || Xolookandfeel == kXoLookAndFeelMacintosh || isPopupList())
        return;
    bool windows = Xolookandfeel == kXoLookAndFeelWindows95;
    int32_t inset = windows ? 2 : 1, grow = windows ? 1 : 2;
    XoRectangle area = getTextRect();
    int32_t top = std::max<int32_t>(getParagraphTop(m_focus_paragraph) - grow, area.y);
    int32_t bottom = std::min<int32_t>(getParagraphTop(m_focus_paragraph) +
                                           m_focus_paragraph->getHeight(m_fixed_height) + grow,
                                       area.y + area.height);
    int32_t left = area.x + inset, right = area.x + area.width - inset;
    // A frame needs two pixels each way for its opposite sides to be distinct.
    if (right - left < 2 || bottom - top < 2) return;
    XoRectangle frame{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
    context->save();
    XoContextSetObjectColour(context, this, 0);
    if (windows) {
        // Dotted: every other pixel along the four sides.
        std::vector<XoRectangle> dots;
        for (int32_t x = left; x < right; x += 2) {
            dots.push_back({int16_t(x), int16_t(top), 1, 1});
            dots.push_back({int16_t(x), int16_t(bottom - 1), 1, 1});
        }
        // The horizontal rows already cover the corners, so the sides start two pixels down and
        // stop before the bottom row: top 0 and bottom 8 give y 2, 4 and 6.
        for (int32_t y = top + 2; y < bottom - 1; y += 2) {
            dots.push_back({int16_t(left), int16_t(y), 1, 1});
            dots.push_back({int16_t(right - 1), int16_t(y), 1, 1});
        }
        // fillRects gets its count as a uint16_t, hence the batches: 130000 dots go out as 60000,
        // 60000 and 10000.
        for (size_t at = 0; at < dots.size(); at += 60000)
            context->fillRects(dots.data() + at, uint16_t(std::min<size_t>(60000, dots.size() - at)));
    } else {
        // right and bottom are exclusive, so the far sides sit at right - 1 and bottom - 1.
        for (const XoRectangle& side : {XoRectangle{frame.x, frame.y, frame.width, 1},
                                        XoRectangle{frame.x, int16_t(bottom - 1), frame.width, 1},
                                        XoRectangle{frame.x, frame.y, 1, frame.height},
                                        XoRectangle{int16_t(right - 1), frame.y, 1, frame.height}})
            context->fillRect(side, false);
    }
    context->restore();
}

void XoField::drawCaret(XoContext* context) {
    if (isListField()) return drawListFocus(context);
    if (!Xocaretfield.refersTo(this) || !Xocaretvisible || !caretWanted()) return;
    XoRectangle box = CaretBox(this);
    // CaretBox returns all zeros when clipped away, so testing the width is enough.
    if (box.width == 0) return;
    XoContextSetObjectColour(context, this, 0);
    context->fillRect(box, false);
}

void XoField::handleTimer(XoNameRef message, XoParameter* parameters) {
    if (XoNameIsEqualToCaseless(message, XoNAME("internal2"))) {
        dragScrollTick();
        return;
    }
    if (!XoNameIsEqualToCaseless(message, XoNAME("internal"))) {
        XoControl::handleTimer(message, parameters);
        return;
    }
    // Returning without ScheduleBlink ends the chain of ticks; a later showCaret starts it again.
    if (!Xocaretfield.refersTo(this) || !caretWanted()) return;
    Xocaretvisible = !Xocaretvisible;
    RedrawBox(this, m_caret_box);
    m_caret_box = CaretBox(this);
    RedrawBox(this, m_caret_box);
    ScheduleBlink(this);
}
