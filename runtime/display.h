// The runtime's interface (runtime/): the display the script language and the object model
// call (display.h), secure mode (secure_mode.h), the engine's start-up and main loop
// (engine_startup.h, main_loop.h) and the system paths (engine_paths.h). These headers include
// the foundation and the interfaces of the folders below the runtime.
//
// The display: colour parsing and the colour names, the abort key, the pending messages, the
// run-loop actions and the wait loop. This build's display has no windows: its waits sleep in
// the system interface's poll() on the notification queue's descriptor, deliver the pending
// messages that fall due and run what other threads posted. While a wait dispatches, the
// deletion pool has a level of its own, so objects deleted during the wait are freed when it
// ends.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/object_handle.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <vector>

class XoExecContext;
class XoObject;
class XoParameter;
class XoPattern;
struct XoImageBitmap;
class XoStack;
struct XoPlatformWindow;

// Kinds of pending screen updates run between turns of the main loop (and by waits).
enum : uint32_t {
    kXoPendingUpdateDeletions = 0x1, // the deletion pool's top level has objects to free
    kXoPendingUpdateScripts = 0x2,   // front or back scripts were flagged for removal
};
// Raises update kinds; XoPendingUpdatesFlush runs and clears those of the mask.
void XoPendingUpdatesRequest(uint32_t mask);
uint32_t XoPendingUpdatesGet();
void XoPendingUpdatesFlush(uint32_t mask);

// A message waiting for its time: id 0 for those the engine delays for itself (delayMessage:
// "idle" and the like), else the id a timed send or addMessage gave it. The parameters are owned.
struct XoPendingMessage {
    XoObjectHandle target;
    XoNameRef name = nullptr;
    double time = 0;
    XoParameter* parameters = nullptr;
    uint32_t id = 0;
};

// The most messages that may wait at once: a timed send beyond it is refused.
inline constexpr uint32_t kXoPendingMessagesLimit = 65535;

using XoRunloopCallback = void (*)(void* data);
struct XoRunloopAction;
struct XoMove;

// The features a display may have.
enum : uint32_t {
    kXoDisplayFeatureFileDialogs = 1,        // the system file and folder dialogs
    kXoDisplayFeatureColourDialog = 2,       // the system colour chooser
    kXoDisplayFeatureSelectionClipboard = 5, // a selection clipboard (the X PRIMARY selection)
};

// The menu bars: the group used when the default stack names none of its own (defaultMenubar),
// and the group of the focused stack's menubar (none while it names none).
extern XoObjectHandle Xodefaultmenubar;
extern XoObjectHandle Xocurrentmenubar;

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

    // The abort key: true while Xoabort is set, or when an interrupt reached the engine since
    // the last test, interrupts are allowed and the default stack is not cantAbort; otherwise an
    // interrupt sets Xointerruptrequest instead. In a terminal the interrupt is the interrupt character
    // (Control-C, SIGINT) once the engine has started.
    virtual bool pollAbortKey();
    // Arms the abort poll before a message; a display with a user interface starts its timer.
    virtual void armAbortPoll(double period);

    // Pending messages, kept sorted by time (a message goes after those of the same time); a
    // double-ended queue, since they are mostly added at the end and taken from the front.
    // addMessage posts one due now with the next id and up to two parameter values (retained).
    virtual bool addMessage(XoObject* object, XoNameRef message, XoValueRef first, XoValueRef second);
    // Inserts a message with the next id, taking over the parameters (freed on failure);
    // answers the id, 0 when memory ran out.
    uint32_t addMessageWithId(XoObject* object, XoNameRef message, double time, XoParameter* parameters);
    // Cancels the object's messages of that name, then posts one `delay_ms` from now, id 0.
    virtual bool delayMessage(XoObject* object, XoNameRef message, double delay_ms);
    // Removes the object's messages (of that name, ignoring case, when one is given; whose first
    // parameter holds that very value when one is given) and those whose object is gone.
    virtual void cancelMessages(XoObject* object, XoNameRef message, XoValueRef value = nullptr);
    // Removes the first message with the id.
    void cancelMessageById(uint32_t id);
    // One line per message that has an id and a live object: id, time (as the context formats
    // numbers), name, the object's long id, separated by commas; lines joined by line feeds.
    bool listPendingMessages(XoExecContext& context, XoStringRef& r_list);
    // The timed send: refused (0) when kXoPendingMessagesLimit messages wait; otherwise the
    // new message's id. Takes over the parameters in either case.
    uint32_t sendInTime(XoObject* object, XoNameRef message, double time, XoParameter* parameters);
    // Delivers the first due message (at most one): with dispatch any, without only those of
    // id 0 other than "idle" (a due "idle" moves on by the idleRate). Lowers next to the time of
    // the first message it may deliver. True when it delivered one.
    bool handlePendingMessages(double& x_now, double& x_next, bool dispatch);
    uint32_t getPendingCount() const { return static_cast<uint32_t>(m_pending.size()); }
    const std::deque<XoPendingMessage>& getPendingMessages() const { return m_pending; }

    // Objects moving along a path of points (their centre follows it). With a duration (seconds)
    // the speed is the path's length over it; with 0 it is Xomovespeed pixels a second and the
    // duration is written back. An object not at the first point goes there at once; an existing
    // move of the object is replaced. Waits run the moves; at the end of its path an object is
    // sent "moveStopped" (queued while messages are locked) unless `no_message`.
    bool startMove(XoObject* object, const XoPoint* points, uint16_t count, double& x_duration,
                   bool no_message);
    // Ends the object's move; with `finish` the object goes to the last point.
    void stopMove(XoObject* object, bool finish);
    // One step of every move at `now`; `x_next` is lowered to the next step's time.
    void runMoves(double now, double& x_next);
    // Locked moves pause: unlocking shifts their start times by the time they were locked.
    void setLockMoves(bool lock);
    bool getLockMoves() const { return m_lock_moves; }
    // The long ids of the objects being moved, one per line.
    bool listMovingObjects(XoStringRef& r_list);
    bool hasMoves() const { return !m_moves.empty(); }

    // Run-loop actions: called on every pass of a wait. Adding the same callback and data again
    // counts a reference; removing lowers it and frees the action at 0.
    bool addRunloopAction(XoRunloopCallback callback, void* data, XoRunloopAction*& r_action);
    void removeRunloopAction(XoRunloopAction* action);
    void runRunloopActions();

    // Counted user signals (1 and 2, from SIGUSR1 and SIGUSR2 once the engine has started): each
    // is "signal" with "1" or "2" to the current card of the default stack.
    void raiseSignal(uint32_t which);
    void deliverSignals();

    // The wait: up to `seconds` (a negative duration is 0); with dispatch it delivers every due
    // message and the safe notifications and gives the deletion pool a level of its own; with
    // any_event it returns after the first thing it handled. True when the engine is quitting
    // or the abort key cut the wait short.
    virtual bool waitFor(double seconds, bool dispatch, bool any_event);
    // Wakes a sleeping wait (from any thread).
    virtual void breakWait();
    // Drops queued input of a kind (0 all, 1 mouse presses, 2 mouse releases, 3 key presses,
    // 4 key releases, any other nothing); a screen first queues what its windows were sent.
    virtual void flushEvents(uint32_t kind);
    // The id that stack windows carry for a window of the platform; 0 for none (a display
    // without windows knows none).
    virtual uint32_t getWindowId(XoPlatformWindow* window);
    // A snapshot of the screen (logical pixels; x -32768 lets the user choose the area), or of the
    // window with the id (0 for none), at the size when one is given: a new bitmap with the area
    // it covers written back. A display without a screen has no picture: false.
    virtual bool snapshot(XoRectangle& x_rect, uint32_t window_id, const XoPoint* size,
                          XoImageBitmap*& r_bitmap);
    // Stack windows: a display with a screen makes the window of a stack that opens in a window
    // mode and shows it (false when it made none: the headless display never does), and
    // destroys it when the stack closes.
    virtual bool createStackWindow(XoStack* stack);
    virtual void destroyStackWindow(XoStack* stack);
    // The content rectangle of the stack's window as the screen knows it (logical pixels, screen
    // coordinates); false without a window.
    virtual bool getStackWindowRect(XoStack* stack, XoRectangle& r_rect);
    // Moves and sizes the stack's window to the stack's rectangle (through its view).
    virtual void applyStackWindowRect(XoStack* stack);
    // Iconifies or restores the stack's window (a display without windows has none).
    virtual void setStackWindowIconic(XoStack* stack, bool iconic);
    // The window the first stack had now belongs to the second (which has taken it over).
    virtual void transferStackWindow(XoStack* from, XoStack* to);
    // Brings the stack's window to the front of the window order (with activate it also takes
    // the keyboard focus); a display without windows has none.
    virtual void raiseStackWindow(XoStack* stack, bool activate);
    // Shows the stack's window (raised) or takes it off the screen, as its visible property says.
    virtual void showStackWindow(XoStack* stack, bool shown);
    // Enables or disables the stack's window (a window a modal one blocks takes no input and no
    // focus).
    virtual void setStackWindowEnabled(XoStack* stack, bool enabled);
    // The opacity of the stack's window in percent (100 opaque), for a compositing screen.
    virtual void setStackWindowOpacity(XoStack* stack, uint8_t percent);
    // The stack's window takes its shape from the stack's window-shape image again, with the
    // decorations the stack has now: false when the display cannot change the window in place
    // (the stack then makes it again).
    virtual bool updateStackWindowShape(XoStack* stack);
    // The picture that follows the pointer while the engine's drag runs: the image with the id as
    // the stack finds it, with the pointer on its point `offset` (logical pixels), never taking
    // the pointer's events; false when the display shows none (no screen, no such image). It
    // stays until hidden (the drag's end) or another is shown.
    virtual bool showDragImage(XoStack* stack, uint32_t image_id, XoPoint offset);
    virtual void hideDragImage();
    // A screen's native events, read on every pass of a wait (translated into the engine's
    // event queue; only a dispatching wait delivers them), and the descriptor the wait sleeps
    // on beside the notifications (-1 for none). True when it read any.
    virtual bool pumpNativeEvents(bool dispatch);
    virtual int getEventDescriptor();
    // The beep sound: "internal" or "system" (either case) is kept and answers true, any other
    // name is refused. It reads "system" until one is set.
    virtual bool setBeepSound(XoStringRef sound);
    virtual bool getBeepSound(XoStringRef& r_sound);
    // Whether the display has a feature (kXoDisplayFeature…); the headless display has none.
    virtual bool hasFeature(uint32_t feature);

    // The interface's view of the screen (display_interface.cpp). Without a screen: the pointer
    // is where the last event left it (false: no position on a screen), the buttons and the
    // modifiers are those of the last event, no key is down, the screen rectangle is empty,
    // beeps and cursors do nothing, and the pointer cannot be moved.
    virtual bool queryMouse(XoPoint& r_screen_loc, uint32_t& r_buttons);
    virtual uint32_t queryModifiers();
    // The keys held down (the keyboard's state, as engine key codes), ascending.
    virtual bool queryKeysDown(std::vector<uint32_t>& r_keys);
    // Moves the pointer to a screen point (false when the display cannot).
    virtual bool setMouseLoc(XoPoint screen_loc);
    // The stack whose window is topmost at a screen point; none off every window, and always
    // none without a screen.
    virtual XoStack* getStackAtPoint(XoPoint screen_loc);
    // The first display's whole rectangle (its working area with `working`); false without one.
    virtual bool getScreenRectangle(bool working, XoRectangle& r_rect);
    // The pixel scale of the first display: its resolution over 96 dots per inch (1 for a
    // display without a screen).
    virtual double getScreenPixelScale();
    // Moves (never sizes) a window's rectangle onto the screen as a window of the mode opens:
    // top-level, modeless and palette windows onto the window-bounding rectangle (the working
    // area while it is empty), the others onto the working area; a window with a title bar keeps
    // its top 16 pixels below the top. Nothing without a screen rectangle.
    virtual void constrainToScreen(XoRectangle& x_rect, bool has_title, uint32_t mode, bool resizable);
    // The screen's depth, name, vendor and visual class (0-5; -1 unknown).
    virtual uint32_t getScreenDepth();
    virtual bool getScreenName(XoStringRef& r_name);
    virtual bool getScreenVendor(XoStringRef& r_vendor);
    virtual int32_t getScreenVisualClass();
    // Sounds the bell: an "internal" beep sound at the beep pitch for the beep duration, the
    // system's own bell otherwise (a display without a screen has none).
    virtual void beep();
    // The pitch (Hz) and duration (ms) of an "internal" beep: 440 and 100 until set; setting -1
    // gives 1440 and 1000.
    int16_t getBeepPitch() const { return m_beep_pitch; }
    void setBeepPitch(int16_t pitch) { m_beep_pitch = pitch == -1 ? 1440 : pitch; }
    int16_t getBeepDuration() const { return m_beep_duration; }
    void setBeepDuration(int16_t duration) { m_beep_duration = duration == -1 ? 1000 : duration; }
    // The stack's window takes the keyboard focus.
    virtual void setStackKeyFocus(XoStack* stack);
    // The cursor of the stack's window: a standard cursor (0-28) or a cursor image (its
    // argb pixels, width x height with its hot spot) made by makeCursor (0 when it cannot).
    virtual void showCursor(XoStack* stack, uint32_t cursor);
    virtual uint32_t makeCursor(const uint32_t* argb, uint32_t width, uint32_t height, int32_t hot_x,
                                int32_t hot_y);
    // Frees the standard cursors made so far, so that each is made again (from the cursor theme
    // in force) the next time a window shows it; cursors made from images stay.
    virtual void resetCursors();
    // The grab of an open menu: every press, release, move and key goes to the stack's window
    // (in its coordinates) until the grab is released, so that a click outside every window of
    // the engine still reaches the menu. A display without windows grabs nothing (false).
    virtual bool grabPointer(XoStack* stack);
    virtual void releasePointer();
    // The backdrop: a window under the engine's windows filled with the pattern (tiled from the
    // window's origin, at the display's pixel scale) when one is given, else with the colour; the
    // display holds a reference to the pattern while it shows it. A display without a screen has
    // none.
    virtual void showBackdrop(const XoColor& colour, XoPattern* pattern) { (void)colour, (void)pattern; }
    virtual void hideBackdrop() {}
    // Input methods (a display without windows has none): the composition of the stack's
    // window placed at a point of its card (the caret's top-left, and its height, where the input
    // method shows its candidates), or cancelled (what the input method composes is dropped);
    // and input methods switched on for text entry in the stack's window, or off.
    virtual void setImePosition(XoStack* stack, int16_t x, int16_t y, uint16_t height) {
        (void)stack, (void)x, (void)y, (void)height;
    }
    virtual void cancelImeComposition(XoStack* stack) { (void)stack; }
    virtual void activateIme(XoStack* stack, bool on) { (void)stack, (void)on; }
    // The menu bar (slot 84). A screen without a menu bar of its own refreshes the menus of the
    // buttons of the group in use: the current menu bar while it exists, else the default one
    // (a default that has gone takes the current one).
    virtual void updateMenubar(bool forced);
    // The stack whose window holds the grab, or null.
    XoObject* getPointerGrab() const { return m_grab.get(); }
    // A click since the last test (a press and its release): the test clears it.
    bool takeMouseClick();
    void noteMouseClick() { m_mouse_click = true; }
    // Set while simulated input runs, so that the pointer and modifiers are the simulated ones.
    bool isSimulatingInput() const { return m_simulated_input; }
    void setSimulatingInput(bool on) { m_simulated_input = on; }
    // The menu bar and task bar as shown or hidden (a screen without either keeps the flags).
    virtual void setMenubarShown(bool shown) { m_menubar_shown = shown; }
    bool isMenubarShown() const { return m_menubar_shown; }
    virtual void setTaskbarShown(bool shown) { m_taskbar_shown = shown; }
    bool isTaskbarShown() const { return m_taskbar_shown; }
    // The status icon (an image id, 0 none), its menu and tooltip: false, with nothing shown,
    // when the display has no notification area to put it in.
    virtual bool setStatusIcon(uint32_t image_id, XoStringRef menu, XoStringRef tooltip);

  protected:
    // Inserts after every message of the same or an earlier time; false when memory ran out.
    bool insertMessage(XoPendingMessage&& message);
    void clearMoves();

    std::deque<XoPendingMessage> m_pending;
    uint32_t m_message_id = 0;
    XoRunloopAction* m_actions = nullptr;
    uint32_t m_signals[2] = {0, 0};
    std::vector<XoMove*> m_moves;
    bool m_lock_moves = false;
    double m_lock_time = 0;
    XoStringRef m_beep_sound = nullptr;
    int16_t m_beep_pitch = 440;
    int16_t m_beep_duration = 100;
    bool m_mouse_click = false;
    bool m_simulated_input = false;
    bool m_menubar_shown = true;
    bool m_taskbar_shown = true;
    XoObjectHandle m_grab;
};

// The display without windows, with a test hook: requestAbort makes the next abort-key test
// answer true.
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
void XoScreenBreakWait();
// The abort poll of the running engine (false without a display).
bool XoScreenPollAbort();

// Set when a joined text could not be made (memory ran out): the engine is then stopping what
// it does, and input handles refuse to read. Each main-loop turn clears it.
extern uint8_t Xoabort;
// The abort key was seen while interrupts were not allowed (the `interrupt` function); the
// lock-state reset of each turn clears it.
extern uint8_t Xointerruptrequest;

// The per-message locks a script may raise while it handles a message: lockMessages,
// lockErrorDialogs (and the object that set it), the display's move lock, the interrupt
// request and lockRecent. A delivered pending message runs with them lowered and the waiting handler gets its
// own back after; the main loop lowers them between turns.
struct XoMessageLocks {
    bool messages;
    bool error_dialogs;
    XoObjectHandle error_dialogs_object;
    bool moves;
    uint8_t interrupt;
    bool recent;
    uint16_t drag_speed;
};
XoMessageLocks XoMessageLocksSave(const XoDisplay& display);
// Unlocks messages, error dialogs and moves (of the display, when there is one), clears the
// interrupt request and sets the dragSpeed to 0; the object that locked error dialogs is kept.
void XoMessageLocksLower(XoDisplay* display);
void XoMessageLocksRestore(const XoMessageLocks& locks, XoDisplay& display);
// `allowinterrupts`: whether the abort key aborts the running handler.
extern bool Xoallowinterrupts;
// How many waits run (nested).
extern uint32_t Xowaitdepth;
// The `idlerate` in milliseconds: how far a due "idle" moves while a wait does not dispatch.
extern uint32_t Xoidlerate;
// The `movespeed` (pixels a second of a move without a duration) and the `syncrate`
// (milliseconds between the steps of moves).
extern uint32_t Xomovespeed;
extern uint32_t Xosyncrate;

// The terminal's interrupt and the user signals: installed by engine start-up. The first
// interrupt is taken to the abort key; a second one before the engine looked at the first ends
// the process as usual. SIGUSR1 and SIGUSR2 are the display's user signals 1 and 2.
void XoInterruptHandlerInstall();
void XoInterruptHandlerRemove();
// Raises an interrupt as the terminal would (tests, and the handler itself).
void XoInterruptRaise();

// "%d,%d,%d" of the high bytes of the three channels.
bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string);
