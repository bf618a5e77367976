// The card: one page of a stack. A card owns no controls: the stack's control ring holds the
// controls and groups, and each card keeps an ordered list of layer entries (card_layers.h)
// naming by id those it shows, bottom layer first. A group whose shared flag is set (a
// background) is named by the layer lists of several cards; opening a card makes it the parent
// of every control it shows. The card offers the messages that pass it to its background
// groups before its stack, finds and counts its controls for chunk expressions
// (card_lookup.cpp) and writes and reads its record (record kind 4):
//
//   byte 4, the object base record, the custom property sets, then per layer entry byte 7 and
//   the id (bottom first), with no end marker: the first byte that is not 7 is left to the
//   caller.
//
// A closed card keeps layer entries that hold only ids and resolves them on demand; an open
// card's entries hold weak handles to their controls.
#pragma once

#include "exec/random_generator.h"
#include "graphics/geometry.h"
#include "objects/object.h"
#include "stacks/card_layers.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class XoContext;
class XoStack;

// The card's meanings of the object's flags word.
enum : uint32_t {
    kXoCardFlagCantDelete = 0x4000,
    kXoCardFlagMarked = 0x8000,
    kXoCardFlagDontSearch = 0x10000,
};

// The card's use of the state word: set while the card is being deleted.
inline constexpr uint32_t kXoCardStateBeingDeleted = 0x1;
// Set while the mouse is grabbed by a press on the card or lies in the card's rectangle.
inline constexpr uint32_t kXoCardStateMouseWithin = 0x8000;
// Set while a rubber-band selection runs.
inline constexpr uint32_t kXoCardStateRubberBand = 0xF00;
// The running rubber band's selection rectangle (card coordinates, both corners included), which
// the card draws over its controls while kXoCardStateRubberBand is set.
extern XoRectangle Xorubberband;

// The record kind of a card in stack files and pickles.
inline constexpr uint8_t kXoCardRecordKind = 4;
// The theme class a card without one of its own reports (the window class).
inline constexpr uint32_t kXoCardThemeClassWindow = 21;

// The group bits the card reads: background behavior off; shared (a background shown on
// several cards).
enum : uint32_t {
    kXoGroupFlagNoBackgroundBehavior = 0x1000000,
    kXoGroupFlagShared = 0x40000000,
};

// The part filters of the lookups: all layers, background controls, card controls.
enum : uint32_t {
    kXoCardPartAll = 0,
    kXoCardPartBackground = 45,
    kXoCardPartCard = 46,
};

// The chunk positions of findChild: this, first to tenth, last, middle, any, by id, by
// expression.
enum : uint32_t {
    kXoCardPositionThis = 10,
    kXoCardPositionFirst = 11,
    kXoCardPositionTenth = 20,
    kXoCardPositionLast = 21,
    kXoCardPositionNext = 22,
    kXoCardPositionPrevious = 23,
    kXoCardPositionMiddle = 24,
    kXoCardPositionAny = 25,
    kXoCardPositionId = 27,
    kXoCardPositionExpression = 28,
};

// The index an ordinal position names: first to tenth give 0 to 9; last, middle and any ask
// `total` for the count and give count - 1, half the count or a random index below it. False
// for any other position, or when there is nothing to choose from.
template <typename Total> bool XoCardPositionIndex(uint32_t position, Total total, uint32_t& r_index) {
    if (position >= kXoCardPositionFirst && position <= kXoCardPositionTenth) {
        r_index = position - kXoCardPositionFirst;
        return true;
    }
    if (position != kXoCardPositionLast && position != kXoCardPositionMiddle &&
        position != kXoCardPositionAny)
        return false;
    uint32_t count = total();
    if (count == 0) return false;
    r_index = position == kXoCardPositionLast     ? count - 1
              : position == kXoCardPositionMiddle ? count / 2
                                                  : uint32_t(XoRandomInteger(int32_t(count)));
    return true;
}

// The test a walk of group messages runs after each group (a card change goes on only while
// the stack is still on the card the phase is about).
struct XoCardSendGuard {
    bool (*holds)(const void* data);
    const void* data;
};

class XoCard : public XoObject {
  public:
    // Show-border is cleared; no layers.
    XoCard();
    // A new layer entry per entry of the source, naming the same ids (not the source's resolved
    // controls); focus, default buttons and saved card data start empty.
    XoCard(const XoCard& source);
    // Closes the card when open, then deletes its layer entries and saved card data; the
    // controls are not touched.
    ~XoCard() override;

    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    // The card's rows (card_properties.cpp) over the object's.
    const XoPropertyTable* getPropertyTable() const override;
    // A part id that is not this card's skips the card (the walk goes on).
    bool visit(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override;
    bool visitSelf(XoObjectVisitor* visitor) override;
    // The control of each layer entry, bottom first; an entry whose control is gone answers true.
    bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override;
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) override;
    // The card's extended block starts with an empty record of its own (tag type 0, length 0).
    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;
    // Resolves the layers (dropping entries whose controls are gone), opens the object, then
    // makes itself the parent of every control it shows and opens them.
    void open() override;
    // Closes the object, every control it shows, and releases the entries' handles.
    void close() override;
    // The script's delete: "closeCard", then "deleteCard" to the card; the card leaves its
    // stack's card ring and its controls that are not shared groups are deleted with it.
    bool del(bool check_cant_delete) override;
    // The card's own handlers; then, for a message travelling the path that the card did not
    // handle, its background groups from the top layer down; then its stack.
    uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                           XoObject* passed_from) override;
    // Input routing (card_events.cpp): keys go to the control with the keyboard focus, else
    // they are the card's key messages; mouse events go to the control under the mouse or the
    // one that took the press, else they are the card's mouse messages. Focus walks the layers
    // (tabbing wraps); a card without layers sends "focusOut" but takes no focus itself.
    void focusIn() override;
    bool focusNext() override;
    bool focusPrevious() override;
    // The focus to the first control that takes it, or backward from the last.
    bool focusFirst() { return focusWalk(true, true); }
    bool focusLast() { return focusWalk(false, true); }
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
    // The layer whose control is or holds the control takes the keyboard focus.
    void setKeyFocus(XoObject* control);
    // The control under the point takes the mouse focus; true when one took the move.
    bool findMouseFocus(int16_t x, int16_t y, bool handles_only);
    // The rubber band: the control is selected or deselected as the band's move from the old to
    // the new rectangle took it in or left it out (each changed control's rectangle joins the
    // changed area); "objectSelectionStarted" goes to the card at the first change.
    void selectInRect(XoObject* control, const XoRectangle& old_rect, const XoRectangle& new_rect,
                      XoRectangle& x_changed);
    // "idle": "mouseStillDown" while a press on the card is held, then the card's own "idle".
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    bool isMouseGrabbed() const { return m_mouse_grabbed != 0; }
    // A press the card took ends without its release (a popped-up menu took the release).
    void releaseMouseGrab() { m_mouse_grabbed = 0; }
    void textLayoutChanged() override;
    void layerToolChanged(uint32_t tool) override;
    void layerScrollChanged() override;
    void layerAttach() override;
    void layerDetach() override;
    bool getShape(XoObjectShape& r_shape) override;
    void releaseShape(XoObjectShape& x_shape) override;
    void relayerChild(XoObject* child, XoObject* before) override;
    void removeChild(XoObject* child) override;
    void addChild(XoObject* child, XoObject* before) override;
    // Refused (error 347 with the long name) without a stack, while a handler of the card runs,
    // when cantDelete is set and asked about, or while the stack edits a group; else every
    // control it shows, shared groups aside, must be deletable.
    bool isDeletable(bool check_cant_delete) override;
    // A card without a theme class of its own draws as a window (class 21).
    uint32_t getThemeClass() const override;

    // The record, kind byte included. The card's controls are written by the stack record.
    uint32_t saveObject(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version);
    // The record after its kind byte. Below version 2700 the card is made opaque with ink 3;
    // its top is always 0 afterwards.
    uint32_t loadObject(XoObjectInputStream& stream, uint32_t version);

    // A copy of the card in the stack (the default stack when none). With attach it gets a new
    // id and joins the stack after its current card, which it becomes ("newCard" is sent); a
    // new card (attach without controls) also gets the current card's backgrounds. With its
    // controls, the copy shows copies of them with new ids, and the same shared groups when the
    // card is in the default stack; a card showing a control whose class cannot copy itself yet
    // is refused (null).
    XoCard* clone(bool attach, bool with_controls, XoStack* stack);
    // A clone of the template card (a fresh default card when there is none) in the stack, as
    // clone makes it: with attach it joins the stack as a new card; without, the caller places
    // it (a stack's replacement first card).
    static XoCard* CloneTemplate(bool attach, XoStack* stack);

    // Pickled cards (stacks/card_paste.cpp) carry the controls they show after their record:
    // each control's record, bottom layer first. Loading binds each entry to a new control of
    // the kind read (any other kind fails with 2). Such a card is the only owner of those
    // controls until it is pasted; deleteUnpastedControls frees them.
    uint32_t saveControls(XoObjectOutputStream& stream, uint32_t part, uint32_t version);
    uint32_t loadControls(XoObjectInputStream& stream, uint32_t version);
    void deleteUnpastedControls();
    // A pickled card joins the default stack (nothing when it cannot be modified): a new id, its
    // per-card data keyed 0 re-keyed to it, each control a new id in the stack's control ring,
    // then the stack adds it after its current card and goes to it.
    void paste() override;

    // Drawing and geometry (card_drawing.cpp). The card's rectangle is (0, 0) and its stack's
    // size: setSize gives it a size, syncSizeWithStack takes the stack's when it differs.
    void setSize(uint16_t width, uint16_t height);
    void syncSizeWithStack();
    // The stack's update region takes the rectangle; layerDirtyRect grows it by half the
    // selection-handle size plus one first (so that handles drawn around it are repainted).
    void dirtyRect(const XoRectangle& rect);
    void layerDirtyRect(const XoRectangle& rect);
    // The whole card over the dirty rectangle: the background, the controls bottom layer first,
    // the border, the selection handles.
    void draw(XoContext* context, const XoRectangle& dirty);
    // The card's back colour, else its stack's, else the default background, over the rectangle.
    void drawBackground(XoContext* context, const XoRectangle& dirty);
    // With show-border (not when printing): nothing when the dirty rectangle lies inside the card
    // shrunk by the border width; a 3-D border with threeD, else a plain one.
    void drawBorder(XoContext* context, const XoRectangle& dirty);
    // The selection handles of the open, shown controls.
    void drawSelection(XoContext* context, const XoRectangle& dirty);

    // Layers.
    XoObjectReference* getLayers() const { return m_layers; }
    bool hasLayers() const { return m_layers != nullptr; }
    // The control becomes a child of the card at the top layer (opened when the card is open).
    XoObjectReference* addControl(XoObject* control);
    // Takes the control off the card (false when it is not on it). With clearFocus the focus
    // pointers naming it are cleared; without, the entry is remembered for a relayer that
    // follows. An open card closes the control and hands it to the stack.
    bool removeControl(XoObject* control, bool clear_focus);
    // Every entry forgets its control, then entries whose control the stack no longer has are
    // deleted.
    void resolveLayers();
    void releaseLayerHandles();
    // Compaction: the entries whose controls are gone, and any second entry naming a control
    // the card shows already, are dropped. The answer is the number of entries dropped.
    uint32_t compactLayers();
    XoObjectReference* findObjectReference(XoObject* control) const;
    bool hasObjectId(uint32_t id) const;
    // The card filters of the stack: false when only marked cards count and the card is not
    // marked; true for group id 0; else whether the card shows that group.
    bool countMe(uint32_t group_id, bool marked_only) const;
    // The card when the type is 46 and the name is its name (or "card" and its name in quotes).
    XoCard* matchName(uint32_t type, XoNameRef name);
    // The card when the type is 46 and the id is its id (or its alternate id when asked).
    XoCard* matchId(uint32_t type, uint32_t id, bool also_alt_id);
    bool isMarked() const { return hasFlag(kXoCardFlagMarked); }
    void setMarked(bool marked) { setFlag(marked, kXoCardFlagMarked); }
    // The first entry with the old id takes the new one (a control's id was set).
    void changeObjectId(uint32_t old_id, uint32_t new_id);
    // Every entry is bound again to its control, so that each entry has the control's id.
    void refreshLayerIds();
    // Clears the focus pointers that name the control's entry.
    void clearFocusOf(XoObject* control);
    // The control of the focused entry, descending into groups (none without one).
    XoObject* getKeyFocusedControl() const;
    XoObject* getMouseFocusedControl() const;

    // The open and close messages of groups: "preOpenBackground"/"openBackground" (with the
    // group's id) to the card for each background group not on `other`, "preOpenControl" /
    // "openControl" to groups that handle them, and the close forms. False at the first send
    // that fails, or once the guard (when given) no longer holds after a group's messages.
    bool sendOpenBackgrounds(bool pre_open, XoCard* other, const XoCardSendGuard* guard = nullptr);
    bool sendCloseBackgrounds(XoCard* other, const XoCardSendGuard* guard = nullptr);
    bool sendOpenControls(bool pre_open, const XoCardSendGuard* guard = nullptr);
    bool sendCloseControls(const XoCardSendGuard* guard = nullptr);

    // Lookups of the card's controls (card_lookup.cpp). Types are object type codes, 49 any
    // control; parts are kXoCardPart...; none for types 46 and below.
    // Counts the controls of the type in layer order up to `stop`: true when it was reached,
    // the counter then holding its number, else the count.
    bool count(uint32_t type, uint32_t part, XoObject* stop, uint32_t& r_count, bool use_hc_addressing);
    // The n-th control of the type (from 1).
    XoObject* findByNumber(int32_t n, uint32_t type, uint32_t part);
    // A chunk reference: position (kXoCardPosition...) with its expression text.
    XoObject* findChild(uint32_t position, XoStringRef expression, uint32_t type, uint32_t part);
    XoObject* findByOrdinal(uint32_t position, uint32_t type, uint32_t part);
    XoObject* findById(uint32_t id, uint32_t type, uint32_t part);
    XoObject* findByName(XoStringRef name, uint32_t type, uint32_t part);
    // The control at a layer (1 to 65535, counting controls inside groups too).
    XoObject* getControlAtLayer(int32_t layer);
    // The find command on this card (stacks/card_find.h): false for a card marked dontSearch;
    // else each field in number order is searched for the word (a field in a group marked
    // dontSearch is skipped). With `resume`, the fields before the found field are passed over
    // and the search goes on after its hit; only the first field searched resumes.
    bool find(uint32_t mode, XoStringRef word, bool resume);

    // The card's properties (card_properties.cpp). The union of the rectangles of the visible
    // controls it shows, else an empty rectangle at its centre.
    XoRectangle getFormattedRect();
    // The list property of the id (groupIDs, backgroundNames, controlIDs, ...): ids or short
    // names, one per line; empty when a name cannot be made.
    bool getControlList(uint32_t property, XoStringRef& r_list);
    // The button with the default look, else the one that had it when the card opened.
    XoObject* getDefaultButton() const {
        return m_default_button != nullptr ? m_default_button : m_old_default_button;
    }
    // A button becomes the one with the default look; a closing button is forgotten as the
    // current and as the remembered one.
    void setDefaultButton(XoObject* button) { m_default_button = button; }
    void forgetDefaultButton(XoObject* button) {
        if (m_default_button == button) m_default_button = nullptr;
        if (m_old_default_button == button) m_old_default_button = nullptr;
    }

    // The card from an object known to be one (type 46), else null.
    static XoCard* From(XoObject* object);
    XoCard* nextCard() const { return static_cast<XoCard*>(next()); }
    XoCard* previousCard() const { return static_cast<XoCard*>(previous()); }

  private:
    bool copyControlsTo(XoCard* copy, XoStack* stack, bool foreign);
    // The per-card data of the copied controls and shared backgrounds for the copy (its id
    // given): what they show on this card they show there (stacks/card_clone_data.cpp).
    void copyCardDataTo(XoCard* copy, bool foreign);
    // The walks of the lookups on a closed card resolve the layers first and release them after.
    class LayerWalk;

    XoObject* stackObject() const;
    void dropEntry(XoObjectReference* entry);
    void clearFocusPointers(XoObjectReference* entry);
    void linkEntry(XoObjectReference* entry, XoObjectReference* below);
    // The part filter and hcAddressing of the lookups.
    bool passesPart(XoObject* control, uint32_t type, uint32_t part) const;
    uint32_t scopePart(uint32_t type, uint32_t part) const;
    void adoptForLookup(XoObject* control);
    XoObject* findNumbered(uint32_t index, uint32_t type, uint32_t part);
    // The index of an open card's controls for the lookups by number over all layers (not of
    // buttons as menus): every control in the order the walk counts them, with the layer it
    // lies in, and per type asked for the positions of that type's controls. It holds while
    // the ring change count (dl_list.h) is the one it was made at; a lookup that finds it out
    // of date walks the layers, and the next one with the count unchanged makes it again.
    struct ControlIndex {
        uint64_t changes = 0;
        std::vector<XoObject*> controls;
        std::vector<XoObject*> layers;
        std::vector<std::pair<uint32_t, std::vector<uint32_t>>> kinds;
    };
    // The index for the lookup, made when due; null when the lookup walks.
    ControlIndex* indexFor(uint32_t type, uint32_t part);
    // The positions in the index of the controls of the type.
    const std::vector<uint32_t>& indexedKind(ControlIndex& index, uint32_t type);
    template <typename Ask> XoObject* findInLayers(uint32_t type, uint32_t part, Ask ask);
    // Input routing helpers (card_events.cpp).
    uint32_t tool() const;
    bool focusWalk(bool forward, bool from_end);
    void gainFocus(XoObjectReference* entry);
    void loseFocus(XoObjectReference* entry);
    // "dragMove" or "mouseMove" to the card itself; no "mouseMove" for a move to where the
    // card's last move was (a release's, or a hover resync).
    uint32_t sendMoveMessage(int16_t x, int16_t y);
    uint32_t sendButtonMessage(const char* message, uint16_t button);

    XoObjectReference* m_layers = nullptr;
    XoObjectReference* m_key_focused = nullptr;
    XoObjectReference* m_old_key_focused = nullptr;
    XoObjectReference* m_mouse_focused = nullptr;
    XoObject* m_default_button = nullptr;
    XoObject* m_old_default_button = nullptr;
    uint8_t m_mouse_grabbed = 0;
    // Where the card's last move was, forgotten when the mouse leaves; whether the move that
    // runs goes to the same point.
    XoPoint m_last_move = {INT16_MIN, INT16_MIN};
    bool m_move_repeats = false;
    XoCardData* m_saved_card_data = nullptr;
    uint32_t m_foreground_layer_id = 0;
    uint32_t m_background_layer_id = 0;
    uint8_t m_card_flags = 0;
    std::unique_ptr<ControlIndex> m_index;
    // The ring change count at the last lookup that walked for want of an index.
    uint64_t m_index_missed_at = ~uint64_t(0);
    // The groups among the layers, bottom first, for passing messages to the background groups
    // without walking every layer: kept while controls other than groups come and go, made
    // again after any other change of the layers. Not kept while an entry does not resolve.
    std::vector<XoObjectHandle> m_layer_groups;
    bool m_layer_groups_valid = false;
    // The layer groups, made when due; null when an entry does not resolve (the layers walk).
    const std::vector<XoObjectHandle>* layerGroups();
    // A layer entry came or went: the groups stay as they are only when its control is a
    // control other than a group.
    void noteLayerChange(const XoObject* control);
    // The background groups from the top layer down, given the message; the status.
    uint32_t passToBackgroundGroups(uint32_t kind, XoNameRef message, XoParameter* parameters,
                                    XoObject* passed_from, uint32_t status);
};
