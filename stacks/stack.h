// The stack: the document object of the engine. A stack owns its cards (one of them current), a
// ring of controls and groups that its cards show, its audio and video clips and, for a main
// stack, its substacks. Main stacks belong to the dispatcher (objects/dispatch.h); a main stack's
// owner is the home stack (the first main stack), the home stack's owner is the dispatcher, a
// substack's owner is its main stack.
//
// The stack's id doubles as its id counter: a new stack starts at 1001 and every object created
// in it takes the next number (XoStackNewId, objects/object.h). The counter never wraps: once it
// has reached the largest id, new objects take ids that no object of the stack has.
#pragma once

#include "foundation/values/value.h"
#include "foundation/values/value_record.h"
#include "graphics/geometry.h"
#include "objects/object.h"

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

class XoCard;
class XoContext;
class XoChunk;
class XoExpression;
class XoExternalHandlerList;
class XoGroup;
class XoObjectIdCache;

// Stack meanings of the persistent flags word.
enum : uint32_t {
    kXoStackFlagStyleMask = 0x7,
    kXoStackFlagCantDelete = 0x4000,
    kXoStackFlagAlwaysBuffer = 0x8000,
    kXoStackFlagCantAbort = 0x10000,
    kXoStackFlagCantModify = 0x40000,
    kXoStackFlagDynamicPaths = 0x80000,
    kXoStackFlagWindowManagerPlace = 0x100000,
    kXoStackFlagDecorations = 0x200000,
    kXoStackFlagHcAddressing = 0x400000,
    kXoStackFlagHcStack = 0x800000,
    kXoStackFlagResizable = 0x1000000,
    kXoStackFlagStartUpIconic = 0x4000000,
    kXoStackFlagFormatForPrinting = 0x8000000,
    kXoStackFlagDestroyWindow = 0x10000000,
    kXoStackFlagDestroyStack = 0x20000000,
    kXoStackFlagHasStackFiles = 0x80000000,
};

// Stack meanings of the run-time state word.
enum : uint32_t {
    kXoStackStatePositionSet = 0x2000,
    kXoStackStateOpening = 0x8000,
    kXoStackStateSuspended = 0x10000,
    kXoStackStateMarkedOnly = 0x20000,
    kXoStackStateIconified = 0x40000,
    kXoStackStateClosing = 0x400000,
    kXoStackStateBeingDeleted = 0x1000000,
    kXoStackStateEditMenus = 0x8000000,
    kXoStackStateMacCharset = 0x10000000, // read from a file in the Mac OS Roman set
};

// Stack meanings of flags bits that the stack record reads and writes.
enum : uint32_t {
    kXoStackFlagLinkColors = 0x20,
    kXoStackFlagOldFormat = 0x40, // set while a file older than 2700 is written or read
    kXoStackFlagMenubar = 0x20000,
    kXoStackFlagTitle = 0x2000000,
    kXoStackFlagRuntime = 0x40000000, // never saved
};

// The link colours of a stack's fields: each a colour and a name (none when null).
struct XoStackLinkColors {
    XoColor color;
    XoStringRef colorName;
    XoColor hiliteColor;
    XoStringRef hiliteColorName;
    XoColor visitedColor;
    XoStringRef visitedColorName;
    bool underline;
};

// stackFlags bits.
enum : uint32_t {
    kXoStackFlagsIgnoreMouseEvents = 0x20000,
    kXoStackFlagsBehaviorsPending = 0x40000,
    kXoStackFlagsModalBlocked = 0x100000,
    kXoStackFlagsModifiedMark = 0x200000,
    kXoStackFlagsSubstackHold = 0x400000,
    kXoStackFlagsBehaviorsRegistered = 0x800000,
    kXoStackFlagsFullscreen = 0x1000000,
};

class XoStack;

// The id counter of a new stack: its first object gets the next id.
constexpr uint32_t kXoStackFirstId = 1001;

// The codes a window-life attachment is called with: the stack is being deleted, its window was
// created, its window is going away.
enum : uint32_t {
    kXoStackAttachmentDeleted = 0,
    kXoStackAttachmentWindowCreated = 1,
    kXoStackAttachmentWindowGone = 2,
};
// An attachment's callback: (its data, the stack, the code); the answer of the last one called is
// what notifyAttachments answers.
using XoStackAttachmentCallback = bool (*)(void* data, XoStack* stack, uint32_t code);

// Decoration bits.
enum : uint16_t {
    kXoStackDecorationTitle = 0x1,
};

// stackBits bits.
enum : uint8_t {
    kXoStackBitsScrollingMenu = 0x1,
    kXoStackBitsScriptOnly = 0x2,
    kXoStackBitsBuiltMenu = 0x4, // made by createMenu: keys choose its items
};

struct XoStackView;
class XoStack : public XoObject {
  public:
    // A fresh stack: id 1001, 256 by 256 at 0,0, visible, opaque and resizable.
    XoStack();
    // The copy: see the copy rules in stack.cpp (name, copied settings, cards and controls with
    // their ids).
    XoStack(const XoStack& source);
    ~XoStack() override;

    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    bool visitSelf(XoObjectVisitor* visitor) override;
    bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override;
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    void removeReferences() override;
    void getStack(XoObjectHandle& r_stack) override;
    uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                           XoObject* passed_from) override;
    bool isDeletable(bool check_cant_delete) override;
    bool imageChanged(XoObject* image, bool deleted) override;

    // Input (stacks/stack_events.cpp): a stack that is open and not closing hands keys and
    // mouse events to its current card; keys the card leaves are the stack's own commands.
    // Focus in and out send "resumeStack" and "suspendStack" to the current card.
    void focusIn() override;
    bool focusNext() override;
    bool focusPrevious() override;
    void focusOut() override;
    bool handleKeyDown(XoStringRef text, uint32_t key) override;
    bool handleKeyUp(XoStringRef text, uint32_t key) override;
    bool handleMouseMove(int16_t x, int16_t y) override;
    bool moveMouseFocusTo(XoObject* control) override;
    void handleMouseLeave() override;
    bool handleDragStart() override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    // The tool that acts on the object: help stays help; outside the editing mode (1) every
    // other tool acts as browse; there the pointer acts only on a selectable object.
    uint32_t getTool(const XoObject* object) const;
    // Open (counted open or a window) and not closing.
    bool acceptsInput() const;
    // Cursors, the menu bar and mnemonics (stacks/stack_input.cpp). The tool's cursor is a
    // standard cursor number (0-28) or a cursor of the screen; setCursor shows the busy cursor
    // while busy, else the script's cursor when one is set, else the one asked for, and tells
    // the screen only when that changed (or when forced).
    uint32_t getToolCursor() const;
    void setCursor(uint32_t cursor, bool force);
    void resetCursor(bool force);
    void raiseFieldCursor();
    void lowerFieldCursor();
    void forgetStandardCursor();
    uint32_t getShownCursor() const { return m_cursor; }
    // Set by a field while it manages the cursor itself: the stack's moves leave it alone.
    void setKeepCursor(bool keep) { m_keep_cursor = keep; }
    bool getKeepCursor() const { return m_keep_cursor; }
    void updateMenubar();
    // The name of the group the stack uses as its menu bar (empty for none).
    XoNameRef getMenubarName() const { return m_menubar; }
    // Mnemonic buttons: the first entry of a key (lower-cased) whose button is visible and
    // enabled is activated by that key.
    void addMnemonic(XoObject* button, uint32_t key);
    void removeMnemonic(XoObject* button);
    XoObject* findMnemonic(uint32_t key) const;
    bool activateMnemonic(uint32_t key);
    // The stack's own keys once its card left them: editing keys, Return's default button,
    // card navigation by the arrow keys, the control-key commands and the mnemonics.
    bool handleStackKey(uint32_t key);
    // The stack's window takes the keyboard focus; with a control, its current card gives the
    // control the focus. Without one no control loses the focus.
    void setKeyFocus(XoObject* control);
    // The id the platform reports for the stack's window (0 without one).
    uint32_t getWindowId() const;
    bool hasWindow() const { return m_window != nullptr; }
    // Whether the stack shows its invisible objects (showInvisibles).
    bool getShowInvisibles() const { return m_show_invisibles != 0; }
    // The window a screen made for the stack (stacks/stack_window.cpp): realizeWindow asks the
    // screen for one when the stack opens in a window mode and shows it; unrealizeWindow gives
    // it back when the stack closes. syncFromWindow takes the window's rectangle (logical
    // pixels) as the stack's, sending "resizeStack" and "moveStack" as they changed.
    XoStackWindow* getWindow() const { return m_window; }
    void setWindow(XoStackWindow* window) { m_window = window; }
    void realizeWindow();
    void unrealizeWindow();
    void syncFromWindow(const XoRectangle& window_rect);
    uint16_t getDecorations() const { return m_decorations; }
    uint16_t getMinWidth() const { return m_min_width; }
    uint16_t getMinHeight() const { return m_min_height; }
    uint16_t getMaxWidth() const { return m_max_width; }
    uint16_t getMaxHeight() const { return m_max_height; }
    // The tile cache the stack asks its window for: the compositor type (0 none asked), the
    // limit in bytes and the tile size.
    uint32_t getCompositorType() const { return m_compositor_type; }
    uint32_t getCompositorCacheLimit() const { return m_compositor_cache_limit; }
    uint32_t getCompositorTileSize() const { return m_compositor_tile_size; }
    // This stack or the first of its substacks whose window has the id (none for 0).
    XoStack* findStackByWindowId(uint32_t id);

    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;

    // The stack record of stack files (stacks/stack_record.cpp): the kind byte 3, the base record
    // and the stack's own fields, its cards, controls and clips and, for a main stack, its
    // substacks. `part` is the card whose per-card data travel (0 in a stack file).
    uint32_t saveObject(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version);
    uint32_t saveFields(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version);
    // Read after the kind byte (any kind but 3 is 2).
    uint32_t loadObject(XoObjectInputStream& stream, uint32_t version, uint8_t kind);
    uint32_t loadFields(XoObjectInputStream& stream, uint32_t version);
    uint32_t loadSubstacks(XoObjectInputStream& stream, uint32_t version);
    // What the stack needs beside its rectangle for the record.
    uint32_t getIcon() const { return m_icon; }
    void setIcon(uint32_t icon) { m_icon = icon; }
    XoStringRef getTitle() const { return m_title; }
    void setTitle(XoStringRef title);
    const XoStackLinkColors* getLinkColors() const { return m_link_colors; }
    // Takes over the record (null removes it).
    void setLinkColors(XoStackLinkColors* colors);
    const XoRectangle& getViewRequestedRect() const { return m_view_requested_rect; }

    // The stack from an object or null when it is none.
    static XoStack* From(XoObject* object);

    // The id counter: the next id is one above the last one handed out. Once the counter has
    // reached the largest id it stays there, so that it is never below an id in use, and each
    // new id is the first one after the last handed out that no card, control (at any depth of
    // groups) or clip of the stack has, searched from the first id of a new stack up and around.
    uint32_t newId() { return newIdBesides({}); }
    // The same for objects on their way into the stack, which the search cannot find there: it
    // also passes over the ids of the pending objects and of their controls at any depth.
    uint32_t newIdBesides(std::span<XoObject* const> pending) {
        return m_id != UINT32_MAX ? ++m_id : freeId(pending);
    }
    uint32_t getAltIdValue() const { return m_alt_id; }
    void setAltIdValue(uint16_t id) { m_alt_id = id; }
    // The card or control (any kind) of this stack with the id, or null: from the id cache, else
    // by walking the cards and controls (a find is cached).
    XoObject* findCardOrControlById(uint32_t id) const;

    // The id cache (stacks/stack_id_cache.cpp): made on the first insertion; an object that
    // cannot be cached is found by walking.
    void cacheObject(XoObject* object) const;
    void uncacheObject(XoObject* object) const;
    XoObject* findCachedObject(uint32_t id) const;
    void deleteIdCache() const;

    // Cards: a ring in stack order, one of them current.
    XoCard* getCards() const { return m_cards; }
    XoCard* getCurrentCard() const { return m_current_card; }
    void setCurrentCard(XoCard* card) { m_current_card = card; }
    // Takes over the card: appended after the last (or after `after`), owned by this stack.
    void appendCard(XoCard* card, XoCard* after = nullptr);
    // Unlinks the card (the current card moves to its neighbour); the caller owns it.
    void removeCard(XoCard* card);
    // The number of changes of the card ring so far, and whether the card is in the ring: the
    // walk that answers it is skipped while the ring has not changed since `seen` was read (a
    // card reached from a card of an unchanged ring is in it). Walks whose handlers may delete
    // cards check with it at every step without walking the ring each time.
    uint32_t getCardRingChanges() const { return m_card_ring_changes; }
    bool ringHoldsCard(const XoCard* card, uint32_t seen) const;

    // Changing the current card (stacks/stack_card_change.cpp). Every change of the card an
    // open stack shows goes through setCard: the close messages of the card left, the pre-open
    // messages of the card entered, the open messages, the visit recorded in the recent-card
    // history when asked. It stops as soon as a handler has taken the stack elsewhere. The
    // answer is 0 only when a handler failed and the stack is still on the card of the failing
    // phase; 1 otherwise. A closed stack only changes its current card.
    uint32_t setCard(XoCard* card, bool add_to_history, bool dynamic_path);
    // A new card of the stack: the first card becomes current without messages; any other is
    // linked after the current card and the stack goes to it. Then "newCard" is sent to it; the
    // answer is that send's status.
    uint32_t insertCard(XoCard* card);
    // Takes the card out of the ring (its caller deletes it): the stack first goes to the next
    // card, and a stack left without a card gets a clone of the template card. The card leaves
    // the card histories.
    void takeOutCard(XoCard* card);
    // The card takes the stack's content area (the whole stack rectangle at 0,0).
    void sizeCard(XoCard* card) const;
    // Show cards, sort cards, mark cards (stacks/stack_card_walks.cpp): the walks move the
    // current card directly, without messages; only the final move goes through setCard.
    // Shows `count` passing cards after the current one (an abort raises 488 on the list).
    void showCards(XoExecContext& context, uint32_t count);
    // Sorts the card ring by the key expression (stable) and goes to the first card; false
    // without an expression.
    bool sortCards(XoExecContext& context, bool descending, uint32_t sort_type, XoExpression* key,
                   bool marked_only);
    // Sets the mark of every card where the expression is true (every card without one).
    void markCardsWhere(XoExecContext& context, XoExpression* condition, bool mark);
    // The find command (stacks/stack_find.cpp; the field's side is stacks/card_find.h). The
    // words of the text: in the whole and string modes the text itself, else its runs of
    // non-blank characters (the text itself when it has none).
    static bool splitFindWords(XoStringRef text, uint32_t mode, std::vector<XoAutoRef<XoString>>& r_words);
    // Whether every word is on the current card: in its fields, or in the field the expression
    // names when it lies on that card (its errors are not recorded).
    bool findInCard(XoExecContext& context, uint32_t mode, const std::vector<XoAutoRef<XoString>>& words,
                    XoChunk* field_expression, bool resume);
    // Walks the cards from the current one (a find after a hit goes on after it) to the first
    // card that holds every word and goes there; "not found" in the result otherwise.
    void find(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field_expression);
    // Sets the mark of every card a find would stop at; the current card stays.
    void markCardsByFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field_expression,
                         bool mark);

    // Opening in a window mode (stacks/stack_open.cpp). Until stacks have windows this is the
    // open of an engine without them: the mode is recorded, the current card opens and
    // the open messages are sent in their two passes ("preOpenStack", backgrounds,
    // "preOpenCard", groups; then "openStack", backgrounds, "openCard", groups). Mode 16 keeps
    // the mode of an open stack, else takes the style's. False when a handler failed while the
    // card of the messages was still current.
    bool openRect(const XoRectangle& rect, uint32_t mode, XoStack* owner, uint32_t position,
                  uint32_t alignment);
    // The window mode the style bits ask for: 1 top-level, else the style plus 2.
    uint32_t getStyleMode() const;
    uint32_t countCards() const;

    // The ring of controls and groups that the cards show, owned.
    XoObject* getControls() const { return m_controls; }
    void appendControl(XoObject* control);
    void removeControl(XoObject* control);

    // Substacks of a main stack, owned.
    XoStack* getSubstacks() const { return m_substacks; }
    void appendSubstack(XoStack* substack);
    void removeSubstack(XoStack* substack);
    // A main stack is one the dispatcher holds in its ring of main stacks.
    bool isMainStack() const;
    // This stack when it is a main stack, else its owner stack.
    XoStack* getMainStack();
    // The save a script asks for (stack_file.cpp): "saveStackRequest" goes to the current card;
    // a handler that takes it (neither passes nor leaves it unhandled) saves nothing and the
    // answer is success. Otherwise the main stack is saved to the file (empty: its own) in the
    // version (-1: the newest) and the writer's status is the answer.
    uint32_t requestSave(XoStringRef file_name, int32_t version);
    // This stack when the name matches; from a substack the search moves to its main stack; a
    // number n gives the n-th substack, any other name the first substack it matches.
    XoStack* findSubstackByName(XoNameRef name);
    // The family first, then every stack the dispatcher finds by that name.
    XoStack* findStackByName(XoNameRef name);
    XoStack* findStackByString(XoStringRef name);
    // The stack named in this stack's stack files, loaded from its file: the loaded stack's
    // substack of that name, else the loaded stack.
    XoStack* findStackInStackFiles(XoNameRef name);
    // The stack when it answers to the name: its name, or its file name made into a name.
    XoStack* matchesName(uint32_t type, XoNameRef name);

    // The file the stack was read from or is saved to (empty for none).
    XoStringRef getFileName() const { return m_file_name; }
    void setFilename(XoStringRef path);

    // Stack files: "name,file" lines.
    bool getStackFiles(XoStringRef& r_text) const;
    bool setStackFiles(XoStringRef text);
    // The file registered for the stack name (relative files are placed in the folder of this
    // stack's file); empty when none is.
    bool getStackFileFor(XoStringRef stack_name, XoStringRef& r_path) const;
    // The path placed in the folder of this stack's file (or its owner's): false for an empty
    // path or when that file name holds no "/". A leading "./" is dropped.
    bool resolveRelativePath(XoStringRef path, XoStringRef& r_resolved) const;

    // Copying and pasting.
    // A new main stack copied from this one, hanging from the home stack, placed off the
    // default stack and sent "newStack".
    XoStack* newStackFrom();
    // Pasting: a stack whose name the dispatcher already knows is renamed "Copy of NAME", then
    // "Copy (2) of NAME" and so on ("Unnamed" for an empty name); it becomes a main stack
    // centred on the default stack and is opened.
    void paste() override;

    // Opening and closing (stacks/stack_lifecycle.cpp). Until windows exist, opening is the
    // object-level open; it takes the stack off the list of stacks to destroy. Closing an open
    // stack sends "closeCard" and "closeStack" to its current card, closes that card, takes the
    // stack out of the open-stack list and runs the object-level close (a stack with substacks
    // only counts the open down: its substack hold keeps what the open resolved).
    void open() override;
    void close() override;
    bool isOpen() const { return getOpenCount() > 0; }

    // Compaction (stack_compact.cpp): every card drops the layer entries that name no control of
    // the stack, and the id cache is given up (lookups make it again at the size they need).
    // The answer is the number of layer entries dropped.
    uint32_t compact();

    // Deletion: a stack that can be deleted closes, is sent "deleteStack" (at its current card),
    // tells its attachments (code 0) and drops every reference to it; its substacks go first.
    bool del(bool check_cant_delete) override;
    // Queues the stack's main stack on Xotodestroy when that main stack asks for it
    // (destroyStack), is neither open nor the home stack and has no open substack; a transient
    // stack is never queued. The main loop deletes it between turns.
    void checkDestroy();

    // The substack hold: while a main stack has substacks it holds an object-level open that is
    // not counted as an open (stackFlags bit 22), so what the open resolves stays resolved. Only
    // a stack with substacks (or with force) takes or gives it back, and only once.
    void holdSubstackOpen(bool force);
    void releaseSubstackOpen(bool force);
    bool holdsSubstacksOpen() const { return (m_stack_flags & kXoStackFlagsSubstackHold) != 0; }

    // Window-life attachments, the most recently added first. Adding a pair already there
    // changes nothing; a stack with a window calls a new callback at once with code 1. False only
    // when memory runs out.
    bool addAttachment(void* data, XoStackAttachmentCallback callback);
    void removeAttachment(void* data, XoStackAttachmentCallback callback);
    // Calls every callback in list order; the last one's answer (true with none).
    bool notifyAttachments(uint32_t code);

    // Resolves the behavior references of the stack, its cards, its controls and, recursively,
    // its substacks; false at the first failure.
    bool resolveBehaviors();

    XoStringRef getExternals() const { return m_externals; }
    void setExternals(XoStringRef externals);
    // Called when the window is created: tells the attachments (code 1), then loads the
    // external libraries that `externals` names, one per line, unless some are loaded already.
    // Only while secure mode allows externals (the loader never looks in the current folder).
    void loadExternals();
    // Called when the window goes away: tells the attachments (code 2), then unloads the
    // externals.
    void unloadExternals();
    bool hasExternalsLoaded() const { return m_external_handlers != nullptr; }
    XoExternalHandlerList* getExternalHandlers() const { return m_external_handlers; }

    // Script-only stacks: sets the script (parsed on demand), marks the stack script-only and
    // gives it a first card when it has none.
    bool makeScriptOnly(XoStringRef script);
    // The script of a plain script file run from the command line: set and parsed at once. One
    // that does not parse writes "PROGRAM: Script parsing error at line L, column C" (the first
    // parse error's position; the parse errors stay listed) on standard error, one without
    // handlers "PROGRAM: Script has no handlers"; PROGRAM is the program's path as started. True
    // only when the script has handlers.
    bool setScriptFromCommandLine(XoStringRef script);
    bool isScriptOnly() const { return (m_stack_bits & kXoStackBitsScriptOnly) != 0; }

    uint32_t getStackFlags() const { return m_stack_flags; }
    // The mode the stack was opened in (kept while it is iconified, which getMode reports as 12).
    uint32_t getOpenedMode() const { return m_mode; }
    // A window that a modal window blocks is disabled (the modal-blocked flag set, the screen
    // told) and enabled again when nothing blocks it.
    void setWindowEnabled(bool enabled);
    bool isModalBlocked() const { return (m_stack_flags & kXoStackFlagsModalBlocked) != 0; }
    // Sets or clears the bits; true when something changed.
    bool changeStackFlags(bool set, uint32_t bits);
    bool getCantModify() const { return hasFlag(kXoStackFlagCantModify); }
    bool getHcAddressing() const { return hasFlag(kXoStackFlagHcAddressing); }
    bool getHcStack() const { return hasFlag(kXoStackFlagHcStack); }
    // 0 while the stack is not open, 12 while iconified, else the mode it was opened in.
    // The stack named by ownerStack (a sheet's or drawer's parent), or null.
    XoObject* getOwnerStackObject() const { return m_owner_stack.get(); }
    // The nested main loop of a modal stack or sheet: runs until the stack closes (true) or a
    // wait is aborted (error 624, the stack closed, false).
    bool runModalLoop();
    // The window title: the title when set, else the name, which a top-level stack follows
    // with the current card's number when it has more than one card ("Name (2)") and, when it
    // can be edited, with " *".
    bool getWindowTitle(XoStringRef& r_title) const;
    // The view of the stack on a screen of the rectangle given: its window's client area, the
    // part of the stack it shows and the transform between them (scale factor, full screen).
    XoStackView computeView(const XoRectangle& screen) const;
    bool isFullscreen() const { return (m_stack_flags & kXoStackFlagsFullscreen) != 0; }
    float getScaleFactor() const { return m_scale_factor; }
    // Makes the stack's window again (after a change a live window cannot take), when it has one.
    void recreateWindow();
    // The id of the image whose alpha shapes the window (0 none).
    uint32_t getWindowShape() const { return m_window_shape; }
    // A stack's window is drawn opaque unless a window shape is set; a stack that answers false
    // has its window always composed with the alpha its rendering leaves.
    virtual bool isOpaqueWindow() const { return true; }
    // The window takes its shape (and the decorations that go with it) again from the
    // window-shape image: in place when the screen can, else the window is made again; then the
    // whole stack is redrawn. Nothing without a window.
    void applyWindowShape();
    // Iconifying, as the window's screen reports it: the iconified mark and the engine's count
    // of iconified stacks, the open-stack list's top stack, then "iconifyStack" (or
    // "uniconifyStack", the stack brought to the front and redrawn) to the current card.
    // Nothing when the stack already is in that state.
    void iconify();
    void uniconify();
    void setIconified(bool iconified);
    bool isIconified() const { return hasState(kXoStackStateIconified); }
    // The `iconic` property: the mark, and an open stack's window iconified or restored.
    void setIconic(bool iconic);
    // This stack replaces the other, open stack in its window ("go ... in window"): the other's
    // card gets its close messages (false, nothing changed, when one fails), then this stack
    // takes the window with the other's look (style, visibility, decorations, rectangle, size
    // limits, mode, view), and the other keeps no window and no mode.
    bool takeWindow(XoStack* other);
    // Shown as a menu by the pulldown, popup or option command (not a button's menu): its
    // window takes the pointer, a release in it or a press elsewhere closes it.
    bool isShownAsMenu() const { return m_is_menu_stack != 0; }
    // Menus shown as stacks (stacks/stack_menus.cpp). createMenu makes a fresh stack the menu
    // of the controls: fixed at the size, one card with a border holding them as its layers,
    // every part embedded (sent no messages). setMenuItemOffset puts the vertical centre of the
    // n-th button (else the default) as the distance an option menu opens above its point.
    // menuMouseUp and menuKeyDown report the item chosen (its name when its menu's picks use
    // names, else its label; a list field's selected text and hilited line), with its number
    // among the card's controls left as it was when none, then hand the release or the key to
    // the card (a key of a menu not built by createMenu reports nothing).
    // findMenuItemByAccelerator finds the item of the key with the current modifiers through the
    // cascades ("File|Recent|One"; empty without one); false when memory runs out.
    void createMenu(std::span<XoObject* const> controls, uint16_t width, uint16_t height);
    bool isBuiltMenu() const;
    void setMenuItemOffset(uint32_t item, int16_t default_offset);
    int16_t getMenuItemOffset() const { return m_menu_item_offset; }
    void menuMouseUp(uint16_t button, XoStringRef& r_text, uint16_t& x_number);
    void menuKeyDown(XoStringRef text, uint32_t key, XoStringRef& r_text, uint16_t& x_number);
    bool findMenuItemByAccelerator(uint32_t key, XoStringRef& r_path, bool& r_disabled);
    // The window comes to the front without taking the focus.
    void raiseMenuWindow();
    // The mouse entered the stack's window: the tool's cursor, then "mouseEnter" to the card.
    void enter();
    // Menus taller than the working area (stacks/stack_menu_scroll.cpp). Opening marks a menu
    // stack as a scrolling menu and the fitting keeps its natural height as menuHeight when it
    // cuts it to the working area; the content then moves by menuScroll (0 or below). The
    // pointer within 8 pixels of the top (16 of the bottom) scrolls it item by item by the
    // stack's "internal" timer, slowly inside the window and fast beyond it, arrows show in
    // bands at the ends, the wheel scrolls one item per notch, and the keyboard's item is kept
    // in view. Closing puts the content and the height back.
    bool isScrollingMenu() const;
    // Whether the menu shows less than all its content (shortened or scrolled).
    bool isMenuShortened() const;
    int16_t getMenuScroll() const { return m_menu_scroll; }
    uint16_t getMenuHeight() const { return m_menu_height; }
    uint8_t getMenuScrollState() const { return m_menu_scroll_state; }
    // Every control moves down by delta (up when negative) and menuScroll with them.
    void scrollMenu(int32_t delta, bool redraw);
    // The pointer at a point of the stack: true while it rests in an arrow band of a scrolling
    // menu (the card must then see it far away).
    bool trackMenuScroll(int16_t x, int16_t y);
    // The item (the card's key focus when null) brought into view.
    void keepMenuItemVisible(XoObject* item);
    // A wheel key (0xFF1C-0xFF1F) of a scrolling menu scrolls it; false for other keys or menus.
    bool scrollMenuByWheel(uint32_t key);
    // The content scrolled back and the natural height restored.
    void restoreMenuSize();
    // The stack drawn into a window's context: the arrows of a shortened menu, then the card.
    void render(XoContext* context, const XoRectangle& dirty);
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    // The side of its owner a drawer slides out of (5 right, 7 top, 8 bottom, else left).
    uint32_t getWindowPosition() const { return m_window_position; }
    void setShownAsMenu(bool shown) { m_is_menu_stack = shown ? 1 : 0; }
    // The rectangle; a stack with a window moves and sizes the window with it. A new position
    // marks the stack as placed (kXoStackStatePositionSet: opening then leaves it where it is);
    // placeRect is the engine's own placement, which does not.
    void setRect(const XoRectangle& rect) override;
    void placeRect(const XoRectangle& rect);
    uint32_t getMode() const;
    bool isEditingGroup() const { return m_edited_group != nullptr; }
    XoObject* getEditedGroup() const { return m_edited_group; }
    // Editing a group in place (stacks/group_editing.cpp). Start: a running edit stops first
    // (else the selection is emptied and the stack loses the focus); the current card closes and
    // a scratch card with its id and the group's children as its layers takes the place of the
    // card ring, the group's children that of the control ring. Stop: the children go back into
    // the group in the scratch card's layer order (controls made meanwhile included), the rings
    // and the current card come back, and the card opens again. False when nothing changed.
    bool startEditingGroup(XoGroup* group);
    bool stopEditingGroup();
    // The real card ring (put aside while a group is edited).
    XoCard* getRealCards() const { return m_edited_group != nullptr ? m_saved_cards : m_cards; }

    // The cards of the stack (stack_cards.cpp). The filters: only marked cards count, and
    // only cards that show a group (a background) count.
    void setMark();
    void clearMark();
    // The stack's backgrounds (stacks/stack_backgrounds.cpp): groups among its controls (the
    // saved ones while a group is edited) and their nested groups. By position: "this" is the
    // edited group, else the current card's first background; next and previous go around the
    // control ring from it; first to tenth, last, middle and any count the groups in the
    // stack's controls (last, middle and any by the current card's count). By id (or alternate
    // id), and by name or number. Null when none.
    XoObject* findBackgroundByPosition(uint32_t position) const;
    XoObject* findBackgroundById(uint32_t id) const;
    XoObject* findBackgroundByName(XoStringRef text) const;
    void setBackgroundFilter(XoObject* group);
    void clearBackgroundFilter();
    bool cardPassesFilters(const XoCard* card) const;
    // The cards that pass the filters, up to and including `stop` (all of them without one).
    uint32_t countPassingCards(const XoObject* stop) const;
    // The groups the background lookups walk (nested ones counted, as "background N" finds them).
    uint32_t countBackgrounds() const;
    // A card reference: the form (this 10, first to tenth 11-20, last 21, next 22, previous 23,
    // middle 24, any 25, by id 27, by expression 28) and the text of the id and expression
    // forms. A stack without cards first gets one. Null when no card answers.
    XoCard* findCard(uint32_t form, XoStringRef text);
    // The id form: the current card when it has the id (filters or not), else the first card
    // of the ring with the id (or alternate id) that passes the filters.
    XoCard* findCardByIdFiltered(uint32_t id) const;
    // The expression form: "window" is the current card; a whole number n (rounded) the n-th
    // passing card; any other text the first passing card of that name.
    XoCard* findCardByNameOrNumber(XoStringRef text) const;
    // The card leaves the ring and is linked at the position (1 or less: first; beyond the
    // end: last).
    void moveCardTo(XoCard* card, uint32_t position);
    // Lookups in this stack (stacks/stack_lookup.cpp), null when nothing answers. The control
    // or group of the type (49 any) with the id: the id cache first (any object it holds of the
    // type, also one inside a group), then the control ring, each asked through its own find by
    // id (a group answers for itself and looks among its children only for images); with
    // recurse, a group's children and nested groups are searched too. A find is cached.
    XoObject* findControlById(uint32_t type, uint32_t id, bool recurse) const;
    // The first control of the ring that answers its find by name (a group: itself, then its
    // children); no cache.
    XoObject* findControlByName(uint32_t type, XoNameRef name) const;
    // The card with the id: the id cache first, else the card ring (the find cached).
    XoCard* findCardById(uint32_t id) const;
    // The card ring alone, without the cache (for ids about to be handed out).
    XoCard* findCardByIdInRing(uint32_t id) const;
    // The audio clips (43) or the video clips (any other type) by id, or by name: a name that
    // reads as a number n (16-bit, rounded) is the n-th clip.
    XoObject* findClipById(uint32_t type, uint32_t id) const;
    XoObject* findClipByName(uint32_t type, XoNameRef name) const;
    // The stack with the alternate id (none for 0): this stack, the family's main stack, its
    // substacks; findStackByAltId then asks every main stack's family.
    XoStack* findSubstackByAltId(uint32_t id);
    XoStack* findStackByAltId(uint32_t id);
    // Controls (and clips for 43 and 44) by id: this stack without recursion, its family (main
    // stack, then substacks), every main stack's family. Cards are not found here. By name: a
    // name that is a whole 32-bit number is tried as an id first; then this stack, its family and
    // every family by name.
    XoObject* findObjectById(uint32_t type, uint32_t id);
    XoObject* findObjectByIdInFamily(uint32_t type, uint32_t id);
    XoObject* findObjectByName(uint32_t type, XoNameRef name);
    XoObject* findObjectByNameInFamily(uint32_t type, XoNameRef name);
    // The clip rings: a clip appended takes the next id and the stack as its parent, then is sent
    // "newAudioclip" or "newVideoclip" (the answer is that send's status); a clip removed is
    // sent "deleteAudioclip" or "deleteVideoclip" first, then unlinked (its caller owns it).
    uint32_t appendAudioClip(XoObject* clip);
    void removeAudioClip(XoObject* clip);
    uint32_t appendVideoClip(XoObject* clip);
    void removeVideoClip(XoObject* clip);
    XoObject* getAudioClips() const { return m_audio_clips; }
    XoObject* getVideoClips() const { return m_video_clips; }
    // A point in this stack's coordinates moved into the other stack's, through the screen's.
    void mapPointToStack(const XoStack* other, XoPoint& x_point) const;
    // The line ends of the text a script-only stack was read from (XoLineEndingStyle), used
    // again when it is saved.
    uint32_t getLineEndings() const { return m_line_endings; }
    void setLineEndings(uint32_t style) { m_line_endings = uint8_t(style & 0x7); }
    // The cardIDs and cardNames rows: the ids (short names) of all cards in ring order, one
    // per line.
    void GetCardIds(XoExecContext& context, XoStringRef& r_list);
    void GetCardNames(XoExecContext& context, XoStringRef& r_list);

    // The stack's own property rows (the substacks, the main stack, stack files, externals, the
    // file name, destroyStack and destroyWindow).
    void GetMainStack(XoExecContext& context, XoStringRef& r_name);
    void SetMainStack(XoExecContext& context, XoStringRef name);
    void GetSubstackNames(XoExecContext& context, XoStringRef& r_names);
    // The substacks become the stacks the lines name, in order: a substack named keeps its
    // place in the family, any other name gives a copy of the stack the dispatcher finds (559
    // when there is none, and the other lines go on); every substack not named is deleted.
    void setSubstackNames(XoExecContext& context, XoStringRef names);
    void GetStackFilesProperty(XoExecContext& context, XoStringRef& r_text);
    void SetStackFilesProperty(XoExecContext& context, XoStringRef text);
    void GetExternalsProperty(XoExecContext& context, XoStringRef& r_text);
    void SetExternalsProperty(XoExecContext& context, XoStringRef text);
    void GetDestroyStack(XoExecContext& context, bool& r_destroy);
    void SetDestroyStack(XoExecContext& context, bool destroy);
    void GetDestroyWindow(XoExecContext& context, bool& r_destroy);
    void SetDestroyWindow(XoExecContext& context, bool destroy);
    // The name ("," becomes "_", empty "Untitled") and the id (the id counter, error 557 below
    // it), cantModify's browsing mode, the script-only mark.
    void SetName(XoExecContext& context, XoStringRef name) override;
    void SetId(XoExecContext& context, uint32_t id) override;
    // An open stack's window is shown or taken off the screen with its visible property.
    void SetVisible(XoExecContext& context, uint32_t part, bool visible) override;
    // The blend level is the window's opacity too; the one before the change is kept for the next
    // visual effect's fade.
    void SetBlendLevel(XoExecContext& context, uint16_t level) override;
    void followCantModify();
    void setScriptOnly(bool script_only);
    void GetRecentNames(XoExecContext& context, XoStringRef& r_list);
    void GetRecentCards(XoExecContext& context, XoStringRef& r_list);
    void GetModeProperty(XoExecContext& context, int16_t& r_mode);
    void GetCurrentCardProperty(XoExecContext& context, XoStringRef& r_name);
    void SetCurrentCardProperty(XoExecContext& context, XoStringRef value);

  private:
    // The controls the background lookups walk, the current card's first background, and the
    // group at an index among the groups of that ring (nested ones counted).
    XoObject* backgroundRing() const;
    XoObject* firstBackgroundOfCurrentCard() const;
    XoObject* findBackgroundAt(uint32_t index) const;
    // The rows of the window's look and behaviour (stacks/stack_window_properties.cpp) and the
    // stack rows of stacks/stack_properties.cpp that read the fields below.
    friend struct XoStackWindowRows;
    friend struct XoStackRows;

    bool listCards(uint32_t form, XoStringRef& r_list) const;
    uint32_t freeId(std::span<XoObject* const> pending);
    uint32_t appendClip(XoObject*& x_ring, XoObject* clip, XoNameRef message);
    void removeClip(XoObject*& x_ring, XoObject* clip, XoNameRef message);
    XoCard* findCardAtPosition(uint32_t position) const;
    bool ensureCard();
    // "Stack T" for the first stack named in the second T, then "Stack T.2", "Stack T.3" ...
    void nameFromClock();
    void deleteChildren();
    void leaveOwnerRing();
    // Leaves the open-stack and destroy lists; the top, static default and default stacks that
    // named this stack move on to another.
    void leaveEngineLists();
    // The libraries of `externals` (see loadExternals), without telling the attachments: a
    // closed stack loads them for a message without getting a window here.
    void loadExternalLibraries();
    void freeAttachments();
    // Ends a group's editing; quietly (a stack being deleted) sends nothing and opens nothing.
    bool endGroupEditing(bool quietly);

    // Fields, in order (those of later subsystems join them as they are built).
    XoStackWindow* m_window = nullptr;
    // What the screen was last told to show (none yet) and the mnemonic buttons.
    uint32_t m_cursor = 0xFFFFFFFF;
    bool m_keep_cursor = false;
    std::vector<std::pair<uint32_t, XoObjectHandle>> m_mnemonics;
    XoStack* m_substacks = nullptr;
    XoCard* m_cards = nullptr;
    XoCard* m_current_card = nullptr;
    XoObject* m_controls = nullptr;
    XoObject* m_edited_group = nullptr;
    // What editing a group puts aside.
    XoObject* m_saved_controls = nullptr;
    XoCard* m_saved_cards = nullptr;
    XoCard* m_saved_current_card = nullptr;
    XoObject* m_audio_clips = nullptr;
    XoObject* m_video_clips = nullptr;
    // The last id that freeId handed out (not saved: a stack read back searches from the start).
    uint32_t m_last_free_id = kXoStackFirstId;
    uint32_t m_background_filter = 0;
    uint32_t m_mode = 0;
    XoStringRef m_title;
    uint32_t m_window_position = 0;
    uint32_t m_window_alignment = 0;
    uint16_t m_min_width = 32;
    uint16_t m_min_height = 32;
    uint16_t m_max_width = 65535;
    uint16_t m_max_height = 65535;
    uint16_t m_decorations = 0x21F;
    int16_t m_menu_item_offset = 0;
    struct StackFile {
        XoStringRef stackName;
        XoStringRef file;
    };
    StackFile* m_stack_files = nullptr;
    uint16_t m_stack_file_count = 0;
    uint8_t m_window_blend_level = 100;
    XoStringRef m_externals;
    XoStringRef m_file_name;
    XoNameRef m_menubar;
    uint32_t m_stack_flags = 0;
    XoObjectHandle m_owner_stack;
    XoExternalHandlerList* m_external_handlers = nullptr;
    int32_t m_scroll = 0;
    uint8_t m_stack_bits = 0;
    uint8_t m_line_endings = 0;
    uint32_t m_show_invisibles = 0;
    uint8_t m_is_menu_stack = 0;
    int16_t m_menu_scroll = 0;
    uint16_t m_menu_height = 0;
    uint8_t m_menu_scroll_state = 0;
    uint32_t m_icon = 0;
    uint32_t m_window_shape = 0;
    XoStackLinkColors* m_link_colors = nullptr;
    // The rectangle a full-screen stack returns to (the view's requested rectangle).
    XoRectangle m_view_requested_rect = {0, 0, 0, 0};
    // The view's full-screen mode ("Interface.StackFullscreenMode") and scale factor.
    uint8_t m_fullscreen_mode = 0;
    float m_scale_factor = 1;
    // The document the stack stands for (an absolute path, or empty).
    XoStringRef m_document_file_name = nullptr;
    bool m_defer_screen_updates = false;
    // The tile cache of the stack's view: its compositor type (0 without a cache), its limit in
    // bytes and its tile size in pixels.
    uint32_t m_compositor_type = 0;
    uint32_t m_compositor_cache_limit = 0;
    uint32_t m_compositor_tile_size = 0;
    struct Attachment {
        Attachment* next;
        void* data;
        XoStackAttachmentCallback callback;
    };
    Attachment* m_attachments = nullptr;
    // Filled by lookups, which are const.
    mutable XoObjectIdCache* m_id_cache = nullptr;
    uint32_t m_card_ring_changes = 0;

    void freeStackFiles();
};

// The dispatcher's walks over every main stack's family (the main stack, then its substacks):
// controls and clips by id, and by name with a whole number tried as an id first.
XoObject* XoStackFindObjectInAllStacksById(uint32_t type, uint32_t id);
XoObject* XoStackFindObjectInAllStacksByName(uint32_t type, XoNameRef name);

// The number of iconified stacks.
extern uint32_t Xoiconifiedstacks;
// The delays of menu scrolling (milliseconds): with the pointer on an arrow, beyond the window.
extern uint32_t Xomenuscrollslowdelay;
extern uint32_t Xomenuscrollfastdelay;

// Where a stack opening in the window mode goes against the reference rectangle R (screen
// coordinates): dialogs centred on R, a sheet hanging from R's top centre, menus under or above
// R (a popup at the pointer, an option menu with its current item over R's middle, a cascade
// beside R), a drawer beside its owner on the side `position` names (5 right, 7 top, 8 bottom,
// else left), cut to the owner's length. A pulldown goes above R when it would reach past the
// working area (when one is given) and fits above. False when the mode does not move the stack.
bool XoStackPlaceForMode(uint32_t mode, const XoRectangle& reference, bool has_owner, uint32_t position,
                         int16_t menu_item_offset, const XoRectangle* working_area, XoRectangle& x_rect);
// Keeps a menu of the mode on the working area W, 8 pixels in from its edges: one taller than
// W fills it, one that overflows goes against the button R, a cascade that had to move goes
// to R's other side.
void XoStackFitMenu(uint32_t mode, const XoRectangle& reference, const XoRectangle& working_area,
                    XoRectangle& x_rect);

// A window's rectangle moved (not sized) to lie inside the bounds, its top at least 16 pixels
// below theirs when it has a title bar; one larger than the space keeps its left or top edge on
// the limit.
XoRectangle XoStackConstrainToBounds(const XoRectangle& rect, const XoRectangle& bounds, bool has_title);

// The rows of the stack window's look and behaviour, below the stack's own rows.
extern const XoPropertyTable kXoStackWindowPropertyTable;

// A new invisible main stack with one card whose script is the text (the engine's way to run a
// plain script file, with setScriptFromCommandLine after it): named after the name, appended to
// the dispatcher's main stacks. The script is parsed: on failure the stack is deleted again, the
// parse errors say why and the answer is false.
bool XoStackCreateFromScript(XoStringRef name, XoStringRef script, XoStack*& r_stack);
