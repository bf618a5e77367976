// The control base class: what every object that sits on a card shares (buttons, fields,
// images, graphics, scrollbars, players, EPS objects, magnifiers, colour palettes, widgets and
// groups). It adds to the object the last mouse position seen, the four text margins, the layer
// attributes the renderer keeps (layer mode, clip rectangle, the changed mark), the messages of a
// control's life (new..., delete..., focusIn and focusOut, mouseEnter and mouseLeave), its place
// on a card or in a group (attachNew), its answers to the card's lookups (by number, name and id,
// counting up to an object), its hit tests, the mouse on the embedded scrollbars of fields and
// groups, and what every control draws beside its content (the arrows of scrollbars and menu
// buttons, the focus border, the selection handles).
//
// Its record in stack files is the object base record (object_record.cpp), whose extended block
// carries the control's layer mode; the bitmap effects come with the visual effects.
//
// Drawing goes through the rendering layer's drawing context, which this header only names.
// Buttons answer the radio-family questions (isRadioStyle, getHiliteOnCard, setHiliteOnCard)
// that groups ask to keep one radio-style button of a family hilited.
#pragma once

#include "objects/object.h"
#include "objects/property_table.h"

#include <cstdint>
#include <vector>

class XoContext;  // the drawing context (rendering)
class XoCardData; // per-card data of buttons and fields (stacks/card_layers.h)
struct XoBitmapEffects;

// The layer modes of the layerMode property.
enum : uint8_t {
    kXoLayerModeStatic = 0,
    kXoLayerModeDynamic = 1,
    kXoLayerModeScrolling = 2,
    kXoLayerModeContainer = 3,
};

// The control's use of the state word (beside the object's).
inline constexpr uint32_t kXoControlStateCreatedByDrag = 0x4;
inline constexpr uint32_t kXoControlStateMovingSelection = 0x80;
inline constexpr uint32_t kXoControlStateResizeMask = 0xF00;
inline constexpr uint32_t kXoControlStateHScrollbarGrab = 0x4000;
inline constexpr uint32_t kXoControlStateVScrollbarGrab = 0x8000;
inline constexpr uint32_t kXoControlStateResizeMessage = 0x10000;
inline constexpr uint32_t kXoControlStateKeepLayer = 0x20000000;

// The placements of attachNew: made by a script (centred when not placed yet), pasted (moved by
// the paste offset), or kept where it is.
enum : uint32_t {
    kXoControlPlaceKeep = 0,
    kXoControlPlaceScript = 3,
    kXoControlPlacePaste = 11,
};

// The engine defaults the controls start from.
inline constexpr int16_t kXoControlDefaultMargin = 4;
inline constexpr uint16_t kXoControlDefaultSizeUnit = 8;
inline constexpr uint16_t kXoControlFocusBorderWidth = 2;
inline constexpr int16_t kXoControlPasteOffset = 32;

// The margins property's value: one value for all sides (flag 0) or four (flag 1), in the
// order left, top, right, bottom.
struct XoMargins {
    uint32_t four;
    int16_t values[4];
};

class XoControl : public XoObject {
  public:
    // Not placed yet (left and top -1), 128 by 32, the default margins, static layer mode.
    XoControl();
    // Margins, layer mode and clip are copied; focus, mouse position and layer attributes not.
    XoControl(const XoControl& source);
    // Forgets the control as the mouse control.
    ~XoControl() override;

    // Object operations the control overrides.
    const XoPropertyTable* getPropertyTable() const override;
    // The first open resets the layer attributes and the transient state bits.
    void open() override;
    void close() override;
    // Only a control with traversal on takes the focus; "focusIn" and "focusOut" are sent.
    void focusIn() override;
    void focusOut() override;
    // Space, Return and Enter on a control that leaves them send "mouseUp" with 1.
    bool handleKeyDown(XoStringRef text, uint32_t key) override;
    // Remembers the position; a control under the mouse (or pressed) that is the mouse control
    // gets "mouseMove". Under the browse tool a control the mouse reaches becomes the mouse
    // control first ("mouseEnter").
    bool handleMouseMove(int16_t x, int16_t y) override;
    void handleMouseLeave() override;
    // "idle" under the browse tool: "mouseWithin" while the last mouse position is over the
    // control, "mouseStillDown" while the mouse is held in it, the control's own "idle"; asked
    // for again while any of them was sent.
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    // Under the pointer tool a press of button 1 edits the control (editMouseDown with tracking)
    // and its release ends the edit (editMouseUp); other presses are the object's.
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    // A move (kind 0) goes back by its offset unless the location is locked, a rectangle change
    // (kind 1) swaps the rectangles, a deleted control (kind 2) comes back to its card at its
    // number and joins the selection, a restored one (kind 3) is deleted again; each rewrites the
    // record to describe the reverse.
    void undo(XoUndoRecord* record) override;
    // A control read from a pickle joins the default stack's current card (only while that
    // stack is open as an editable top-level window): centred on the card when its centre lies
    // outside it, a new id, its "new" message; selected under the pointer tool.
    void paste() override;
    uint16_t getTransientMargin() const override;
    // The rectangle; an owning group recomputes its bounds.
    void setRect(const XoRectangle& rect) override;
    void select() override;
    void deselect() override;
    // The control's deletion: the deletability test, its delete message by type, then it leaves
    // its owner (the card's layer entry and the stack's control list, or its group). Freeing it
    // is the caller's.
    bool del(bool check_cant_delete) override;
    void SetShowBorder(XoExecContext& context, bool show) override;
    void SetShowFocusBorder(XoExecContext& context, bool show) override;
    void SetOpaque(XoExecContext& context, bool opaque) override;
    void SetShadow(XoExecContext& context, bool is_boolean, int16_t value) override;
    void SetInk(XoExecContext& context, int32_t ink) override;
    // Showing or hiding a control changes its owning group's bounds.
    void SetVisible(XoExecContext& context, uint32_t part, bool visible) override;

    // The control's own operations, in the order every control class keeps.
    virtual void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite);
    virtual bool isSelf(XoObject* object);
    // A copy of the control; with attach it is placed on its owner (attachNew with the
    // placement) and gets its id there. The base class cannot be cloned: it says so on the
    // standard error and answers null.
    virtual XoControl* clone(bool attach, uint32_t placement, bool invisible);
    // The lookups of cards and groups (type 49 is any control, 51 a button as a menu).
    virtual XoControl* findByNumber(uint32_t type, uint32_t& x_counter);
    virtual XoControl* findByName(uint32_t type, XoNameRef name);
    virtual XoControl* findById(uint32_t type, uint32_t id, bool also_alt_id);
    // Counts the controls of the type up to `stop`; true when it was reached.
    virtual bool countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter);
    // Appends the control, then a group's children bottom first (nested groups within): the
    // order in which the lookups by number count, each control counting for the types it
    // answers isOfType for (a button as a menu aside).
    virtual void listInLayerOrder(std::vector<XoObject*>& x_list);
    virtual bool hitTest(const XoRectangle& rect);
    virtual void installAccelerator(XoObject* stack);
    virtual void removeAccelerator(XoObject* stack);
    virtual XoCardData* getCardData(uint32_t card_id, bool create);
    virtual void takeCardData(XoCardData* list, uint32_t card_id);
    virtual void maintainCardData();
    virtual void removeCardData(uint32_t card_id);
    virtual bool hscroll(int32_t delta, bool redraw);
    virtual bool vscroll(int32_t delta, bool redraw);
    virtual void readScrollbars();
    virtual void resetScrollbars();
    virtual void setScrollbars(bool move_only);
    virtual void flipHorizontal();
    virtual void flipVertical();
    virtual void scrollbarDeleted(XoObject* scrollbar);
    virtual XoControl* findAt(int16_t x, int16_t y);
    // Radio families (buttons override these): a button of the radio style; its hilite on the
    // card (card id, 0 the current card); setting it redraws a button that changes.
    virtual bool isRadioStyle() const;
    virtual bool getHiliteOnCard(uint32_t card_id);
    virtual void setHiliteOnCard(uint32_t card_id, bool hilite);
    virtual void drawSelectionHandles(XoContext* context);
    // The rectangle grown by the transient margin on every side.
    virtual XoRectangle getEffectiveRect() const;
    virtual void SetLeftMargin(XoExecContext& context, int16_t margin);
    virtual void SetRightMargin(XoExecContext& context, int16_t margin);
    virtual void SetTopMargin(XoExecContext& context, int16_t margin);
    virtual void SetBottomMargin(XoExecContext& context, int16_t margin);
    virtual void SetMargins(XoExecContext& context, const XoMargins& margins);

    // The object as a control, or null when it is none.
    static XoControl* From(XoObject* object);
    // Whether the control answers to a lookup type (49 any control, 51 a button as a menu).
    bool isOfType(uint32_t type) const;

    // Places a new control on its owner: kind 3 centres a control not placed yet on its card,
    // kind 11 moves it by the paste offset; a control without an id gets one from its stack;
    // `invisible` hides it; a group owner takes it as its top child, otherwise the stack takes
    // it into its control list and its card as the top layer. Then its "new" message is sent.
    void attachNew(uint32_t kind, bool invisible);
    // "new" and the type name ("newButton", ...); a group also gets "newBackground".
    void sendNewMessage();
    // The control under the mouse becomes the mouse control ("mouseEnter"); the one before it
    // leaves first ("mouseLeave").
    void mouseEnter();
    static void mouseLeaveNow();
    // "dragMove" while a drag of another program is over the engine's windows or the engine's
    // own drag runs, else "mouseMove".
    static XoNameRef moveMessage();
    // The tool that acts on the control: its stack's tool for it (browse without a stack).
    uint32_t getActingTool();
    // The card whose layer holds this control (through its groups), or null.
    XoObject* getOwningCard() const;
    // The stack of the control, or null.
    XoObject* getOwningStack() const;
    // Visits the control's children and points each one's owner at its container.
    void setOwnerOfChildren();
    // The owning group (unless it locks its updates) recomputes its bounds; true when its
    // rectangle changed.
    bool updateOwningGroup(bool dragging);
    // Redraws the control when it is open: its effective rectangle joins its stack's update region.
    void redrawIfOpen();
    // How cards and groups draw a child (control_drawing.cpp): nothing for a closed control, a
    // hidden one (unless the stack shows invisible objects) or one whose effective rectangle misses
    // the dirty rectangle; otherwise draw runs clipped to the dirty rectangle (and the layer clip),
    // at full opacity with the copy ink, the context's state saved around it.
    void drawClipped(XoContext* context, const XoRectangle& dirty);
    // The arrow of scrollbars and menu buttons in the square (x, y, size): direction 0 up, 1 down,
    // 2 left, 3 right; with `background` the square is filled and bordered, raised or pressed.
    void drawArrow(XoContext* context, int16_t x, int16_t y, uint16_t size, uint32_t direction,
                   bool background, bool pressed);
    // The focus colour's border round the rectangle (none under the Windows 95 look or when the
    // control hides its focus border).
    void drawFocusBorder(XoContext* context, const XoRectangle& dirty);

    // The mouse on the embedded scrollbars of scrolling controls (control_scrollbars.cpp), the
    // two passed in (either may be null); each answers whether a scrollbar took the event.
    // A press (or double press) on a shown scrollbar under the last mouse position grabs it;
    // the moves and the release then go to it, and after each the control reads its scroll back
    // (readScrollbars), the moves also sent as "mouseMove". A move over a scrollbar that nothing
    // grabs is taken as the control's own (its "mouseMove"; a group's goes to its card); a move
    // elsewhere tells both scrollbars that the mouse left them.
    bool scrollbarMouseMove(int16_t x, int16_t y, XoControl* hbar, XoControl* vbar);
    bool scrollbarMouseDown(uint16_t button, XoControl* hbar, XoControl* vbar);
    bool scrollbarMouseUp(uint16_t button, XoControl* hbar, XoControl* vbar);
    bool scrollbarDoubleDown(uint16_t button, XoControl* hbar, XoControl* vbar);
    bool scrollbarDoubleUp(uint16_t button, XoControl* hbar, XoControl* vbar);
    // The scrollbar that holds the mouse (by the grab bits), or null.
    XoControl* grabbingScrollbar(XoControl* hbar, XoControl* vbar) const;

    // The eight handle squares of a selected rectangle, in the order top-left, top-middle,
    // top-right, middle-left, middle-right, bottom-left, bottom-middle, bottom-right.
    static void GetHandleRects(const XoRectangle& rect, XoRectangle r_handles[8]);

    // The edit tools (control_editing.cpp). The press: "mouseDown", and unless a handler took it
    // the control is selected (Shift adds it, or takes it out when no handle is hit) and, while
    // the button is held and with `track`, a handle under the mouse starts a resize (the old
    // rectangle recorded for undo) and anywhere else the selection starts moving (duplicated on
    // the first move with the duplicate modifier). The release ends it: "moveControl" after a
    // real move (recorded for undo), "resizeControl" after a resize, the "new" message of a
    // control made by dragging; with `send` then "mouseUp" (or "mouseRelease").
    void editMouseDown(bool track);
    void editMouseUp(bool send, bool release);
    // The edges a handle at the point drags (0x100 left, 0x200 right, 0x400 top, 0x800 bottom;
    // 0 for none, and always with the location locked). hitHandle keeps the distances from the
    // point to the dragged edges for resizeByHandle.
    uint32_t handleAt(int16_t x, int16_t y, XoPoint* r_offset) const;
    uint32_t hitHandle(int16_t x, int16_t y);
    // The dragged edges follow the mouse, snapped to the grid (Shift keeps the shape of the
    // press, Alt makes a square, crossing the opposite edge flips the control, `centered` moves
    // the opposite edge the other way); the owning group recomputes its bounds.
    void resizeByHandle(int16_t x, int16_t y);

    // Margins and layer attributes.
    int16_t getLeftMargin() const { return m_left_margin; }
    int16_t getRightMargin() const { return m_right_margin; }
    int16_t getTopMargin() const { return m_top_margin; }
    int16_t getBottomMargin() const { return m_bottom_margin; }
    bool hasDefaultMargins() const;
    void setMarginValues(int16_t left, int16_t right, int16_t top, int16_t bottom);
    uint8_t getLayerMode() const { return m_layer_mode; }
    void setLayerModeValue(uint8_t mode) { m_layer_mode = mode & 0x7; }
    bool layerAttributesChanged() const { return m_layer_attributes_changed; }
    void markLayerAttributesChanged() { m_layer_attributes_changed = true; }
    void resetLayerAttributes();
    bool getLayerClip(XoRectangle& r_clip) const;
    // Sets the clip (null clears it); true when what the control shows changed.
    bool setLayerClip(const XoRectangle* clip);
    XoPoint getMousePosition() const { return {m_mouse_x, m_mouse_y}; }
    void setMousePosition(int16_t x, int16_t y) {
        m_mouse_x = x;
        m_mouse_y = y;
    }

  protected:
    // What every clone shares: the new copy (null when it could not be made), placed on its
    // owner with attach; null when placing it deleted it (a "new" handler may).
    static XoControl* attachClone(XoControl* copy, bool attach, uint32_t placement, bool invisible);
    // Reports the delete message of the type and whether the control may leave its owner.
    bool sendDeleteMessages();
    // A deleted control kept by the undo list goes back to its owner (a group, or its card at
    // the number it had there) and joins the selection.
    bool restoreDeleted(uint16_t number);
    bool scrollbarPress(uint16_t button, bool twice, XoControl* hbar, XoControl* vbar);
    bool scrollbarRelease(uint16_t button, bool twice, XoControl* hbar, XoControl* vbar);

    int16_t m_mouse_x = 0;
    int16_t m_mouse_y = 0;
    int16_t m_left_margin = kXoControlDefaultMargin;
    int16_t m_right_margin = kXoControlDefaultMargin;
    int16_t m_top_margin = kXoControlDefaultMargin;
    int16_t m_bottom_margin = kXoControlDefaultMargin;
    XoBitmapEffects* m_bitmap_effects = nullptr;
    uint32_t m_layer_id = 0;
    XoRectangle m_layer_clip_rect = {0, 0, 0, 0};
    bool m_layer_attributes_changed = true;
    uint8_t m_layer_mode = kXoLayerModeStatic;
    uint8_t m_computed_layer_mode = 0;
    bool m_layer_clip_set = false;
    uint8_t m_computed_layer_flags = 0;
};

// The control the mouse is over (the browse tool's mouse tracking).
extern XoObjectHandle Xomousecontrol;

// The unicode forms of the control's texts (tooltip, label): UTF-16 in host byte order. False,
// with the context's status at error, when the text cannot be encoded or the data decoded.
bool XoControlEncodeUnicode(XoExecContext& context, XoStringRef text, XoDataRef& r_data);
bool XoControlDecodeUnicode(XoExecContext& context, XoDataRef data, XoStringRef& r_text);

// The control table's value types: "Interface.Margins" and "Interface.LayerMode".
extern const XoPropertyCustomType kXoControlMarginsType;
extern const XoPropertyEnumType kXoControlLayerModeType;
// The control's property table (over the object's).
extern const XoPropertyTable kXoControlPropertyTable;
