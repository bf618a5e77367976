// The tooltip window: the one engine-wide stack "Tool Tip" (one card) that shows the tool tip of
// the control under the pointer. The control the pointer enters gives it its text, every pointer
// move over a card its position; after the pointer has rested for the toolTipDelay the window
// opens beside the pointer, sized to the text's lines, and it closes five seconds after the last
// move. Keys, clicks and leaving the card clear or hide it. A text shown once is not shown again
// until the text changes. The wait is the toolTipDelay setting (Xotooltipdelay, milliseconds; 0
// turns tips off).
#pragma once

#include "exec/interface_settings.h"
#include "objects/control.h"
#include "objects/object_handle.h"
#include "stacks/stack.h"

#include <cstdint>

// The shown-for-this-text bit of the state word.
inline constexpr uint32_t kXoTooltipStateShown = 0x8000;
// How long a shown tip stays after the last pointer move (milliseconds).
inline constexpr uint32_t kXoTooltipLifetime = 5000;
// The tip's colour and font when no native theme gives them.
inline constexpr uint8_t kXoTooltipDefaultColour[3] = {255, 255, 207};
inline constexpr const char* kXoTooltipDefaultFont = "Helvetica";
inline constexpr uint16_t kXoTooltipDefaultSize = 12;

class XoTooltip : public XoStack {
  public:
    // Named "Tool Tip", no text, no card of the pointer, one card copied from the template card.
    XoTooltip();
    ~XoTooltip() override;

    // "internal" shows the tip; any other timer message closes the window.
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    uint32_t getThemeClass() const override;
    // Only while open: the window's rectangle in the tooltip colour, the lines in black from 4
    // pixels in, each (ascent + descent + 3) below the one before, a one-pixel border round it.
    // The tip's card draws it through the one control it holds (so that the window shows it as
    // it shows any card).
    void render(XoContext* context);

    // The text to show: the same text changes nothing, an empty one clears the tip; a new text
    // while the window is open shows at once, else after the delay.
    void setTip(XoStringRef text);
    // A pointer move over the card (in the card's stack coordinates): the wait starts again.
    void updatePosition(int16_t x, int16_t y, XoObject* card);
    // A card being deleted.
    void forgetCard(XoObject* card);
    void clearTip();
    void hideTip();
    // Opens the window beside the pointer when there is a text, a card under the pointer whose
    // stack's window is active (or a palette-like stack of mode 4), and the pointer on the card.
    void showTip();

    XoStringRef getTipText() const { return m_tip_text; }
    XoPoint getTipPosition() const { return {m_tip_x, m_tip_y}; }
    // Whether the window is open (and not closing).
    bool isShowing() const;

  private:
    void closeWindow();

    XoStringRef m_tip_text = nullptr;
    int16_t m_tip_x = 0;
    int16_t m_tip_y = 0;
    XoObjectHandle m_tip_card;
    // The control of the tip's card that draws the tip (owned by the stack's control ring).
    XoControl* m_face = nullptr;
    bool m_font_chosen = false;
};

// The engine's tooltip, made on first use; null when it cannot be made.
XoTooltip* XoTooltipGet();
// The tooltip if it exists (for callers that only clear or hide).
XoTooltip* XoTooltipFind();
// Deletes it (the object model's shutdown).
void XoTooltipFree();
