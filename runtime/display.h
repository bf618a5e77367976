// The runtime's interface (runtime/): the display the script language and the object model
// call (display.h), secure mode (secure_mode.h) and the system paths (system_paths.h). These
// headers include the foundation and the interfaces of the folders below the runtime.
//
// The display: colour parsing and the colour names, the abort-key poll, the pending messages and the wait
// loop. A display without windows (the headless display, this build's only one) keeps its pending messages in
// a queue that its waits deliver; while a wait dispatches, the deletion pool has a level of its own, so
// objects deleted during the wait are freed when it ends.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"

#include <cstdint>
#include <vector>

class XoObject;

// Kinds of pending screen updates run between turns of the main loop (and by waits).
enum : uint32_t {
    kXoPendingUpdateDeletions = 0x1, // the deletion pool's top level has objects to free
    kXoPendingUpdateScripts = 0x2,   // front or back scripts were flagged for removal
};
// Raises update kinds; XoPendingUpdatesFlush runs and clears those of the mask.
void XoPendingUpdatesRequest(uint32_t mask);
uint32_t XoPendingUpdatesGet();
void XoPendingUpdatesFlush(uint32_t mask);

class XoDisplay {
  public:
    XoDisplay();
    virtual ~XoDisplay();
    XoDisplay(const XoDisplay&) = delete;
    XoDisplay& operator=(const XoDisplay&) = delete;

    // A colour text (colour_parsing.h); true only for a complete parse.
    virtual bool parseColor(XoStringRef text, XoColor& r_colour);
    // 1 parsed, 0 failed. For a name or "#" form, r_name (when given) receives a new reference
    // to the text given; for the numeric forms it is set to null.
    int parseColorString(XoStringRef text, XoColor& r_colour, XoStringRef* r_name);
    // The named colours, one per line in table order.
    bool listColorNames(XoStringRef& r_text);
    // The colour of the screen pixel at (x, y), relative to the stack's window when a stack is
    // given. False, with the display's black, when no snapshot of the screen can be taken (the
    // headless display has no screen).
    virtual bool pickScreenColor(XoObject* stack, int16_t x, int16_t y, XoColor& r_colour);
    // Whether the abort key combination was pressed since the last poll (consumed).
    virtual bool pollAbortKey() = 0;
    // Arms the abort poll before a message; a display with a user interface starts its timer.
    virtual void armAbortPoll(double period);

    // Pending messages. addMessage posts a message due at once; delayMessage first cancels the
    // object's pending messages of that name; cancelMessages removes the object's messages
    // (of that name, ignoring case, when one is given). Values are retained by the queue.
    virtual bool addMessage(XoObject* object, XoNameRef message, XoValueRef first, XoValueRef second);
    virtual bool delayMessage(XoObject* object, XoNameRef message, double delay_ms);
    virtual void cancelMessages(XoObject* object, XoNameRef message);
    uint32_t getPendingCount() const { return static_cast<uint32_t>(m_pending.size()); }

    // Waits up to `seconds`; with dispatch, delivers the due pending messages and gives the
    // deletion pool a level of its own; with any_event it returns after the first delivery.
    // Answers true when the wait was interrupted by the abort key.
    virtual bool waitFor(double seconds, bool dispatch, bool any_event);
    // Delivers the pending messages that are due; answers how many were sent.
    uint32_t deliverDueMessages();

  protected:
    struct Pending;
    std::vector<Pending*> m_pending;
};

// The display without windows: an abort flag that requestAbort sets (the key combination of a
// terminal reaches it).
class XoHeadlessDisplay : public XoDisplay {
  public:
    bool pollAbortKey() override;
    void requestAbort() { m_abort = true; }

  private:
    bool m_abort = false;
};

// The engine's display, or null before start-up (waits then only sleep).
extern XoDisplay* Xoscreen;

// The wait of the running engine: through Xoscreen, or a plain sleep with the deletion pool's
// levels when there is none. True when interrupted.
bool XoScreenWaitFor(double seconds, bool dispatch, bool any_event);
// The abort poll of the running engine (false without a display).
bool XoScreenPollAbort();

// Set when a joined text could not be made (memory ran out): the engine is then stopping what
// it does, and input handles refuse to read.
extern uint8_t Xoabort;

// "%d,%d,%d" of the high bytes of the three channels.
bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string);
