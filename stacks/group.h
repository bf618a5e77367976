// The group: the container control of a card. A group owns an ordered list of child controls
// (the first child is the bottom one), draws them clipped to its area, routes keys and mouse
// events to them, keeps its rectangle around them (unless it is locked or clips to its
// rectangle), scrolls its content, and can make its radio-style buttons exclusive. A group whose
// background behaviour is on is a background: the layer lists of several cards name it
// (card_layers.h) and it is shared by them.
//
// Its record (kind 5) in stack files:
//
//   byte 5, the object base record (its extended block starts with a tag whose kind is the
//   clipsToRect bit), the label (when stored), the four margins (when not all the default), the
//   locked bounding rectangle moved by the save offset (when locked), the custom property sets,
//   the vertical and horizontal scrollbar records, each child's record, then byte 6.
//
// While its children are written the save offset (Xosaveoffset) holds the group's scroll, so
// children of a scrolled group are stored at their unscrolled places.
#pragma once

#include "objects/control.h"

#include <cstdint>

// The group's meanings of the object's flags word.
enum : uint32_t {
    kXoGroupFlagRadioBehavior = 0x4000,
    kXoGroupFlagTabGroupBehavior = 0x8000,
    kXoGroupFlagCantDelete = 0x10000,
    kXoGroupFlagDontSearch = 0x20000,
    kXoGroupFlagShowName = 0x40000,
    kXoGroupFlagMarginsStored = 0x80000,
    kXoGroupFlagLabelStored = 0x200000,
    kXoGroupFlagHScrollbar = 0x400000,
    kXoGroupFlagVScrollbar = 0x800000,
    // kXoGroupFlagNoBackgroundBehavior = 0x1000000 (card.h)
    kXoGroupFlagBoundingRectLocked = 0x2000000,
    kXoGroupFlagGroupedNotSelectable = 0x4000000,
    kXoGroupFlagUnboundedHScroll = 0x10000000,
    kXoGroupFlagUnboundedVScroll = 0x20000000,
    // kXoGroupFlagShared = 0x40000000 (card.h)
    // A new group: traversal, radio behaviour and not-a-background; no border, not opaque.
    kXoGroupFlagsNew =
        kXoObjectFlagVisible | kXoObjectFlagThreeD | kXoObjectFlagTraversalOn | 0x4000 | 0x1000000,
};

// The group options byte.
enum : uint8_t {
    kXoGroupOptionLockUpdates = 0x1,
    kXoGroupOptionClipsToRect = 0x2,
};

class XoGroup : public XoControl {
  public:
    XoGroup();
    // A copy with copies of the children (keeping their ids with keep_ids, else without ids),
    // the scroll, the label and the bounding rectangle; no focus, lockUpdates off.
    XoGroup(const XoGroup& source, bool keep_ids);
    XoGroup(const XoGroup& source) : XoGroup(source, false) {}
    // Deletes the children.
    ~XoGroup() override;

    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    bool visitSelf(XoObjectVisitor* visitor) override;
    // The children in order; the first that answers false stops the walk.
    bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override;
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) override;
    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;
    // Opens (closes) every child with the group; the first open clears the focus and grab state
    // and computes the bounds.
    void open() override;
    void close() override;
    // Keyboard traversal among the children.
    void focusIn() override;
    bool focusNext() override;
    bool focusPrevious() override;
    // The same walks from the first (last) child even while one has the focus: the card's
    // second try when no layer took the focus, so that Tab wraps inside the group.
    bool focusNextFrom(bool from_start);
    bool focusPreviousFrom(bool from_end);
    void focusOut() override;
    bool handleKeyDown(XoStringRef text, uint32_t key) override;
    bool handleKeyUp(XoStringRef text, uint32_t key) override;
    // Mouse routing: the child under the mouse takes the events.
    bool handleMouseMove(int16_t x, int16_t y) override;
    void handleMouseLeave() override;
    bool handleDragStart() override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    uint16_t getTransientMargin() const override;
    // A move carries the children along; a resize (or a move of the top-left corner alone)
    // keeps them where they are. "resizeControl" is sent when the size changed.
    void setRect(const XoRectangle& rect) override;
    bool del(bool check_cant_delete) override;
    void removeReferences() override;
    void textLayoutChanged() override;
    bool recomputeFont(XoFont* parent_font, bool force) override;
    // Child management: moves the child before `before` (null: to the top), takes it off, or
    // adds it before `before` (null: at the top). Each recomputes the bounds.
    void relayerChild(XoObject* child, XoObject* before) override;
    void removeChild(XoObject* child) override;
    void addChild(XoObject* child, XoObject* before) override;
    bool resolveParentScript() override;
    // Queues the group alone: its destructor deletes the children.
    void scheduleDelete(bool keep) override;
    // Error 347 when the group has no owner, runs a handler or cannot be deleted; else every
    // child must be deletable.
    bool isDeletable(bool check_cant_delete) override;
    void SetTextSize(XoExecContext& context, const uint16_t* size) override;
    void SetShowBorder(XoExecContext& context, bool show) override;
    void SetBorderWidth(XoExecContext& context, uint16_t width) override;
    void SetDisabled(XoExecContext& context, uint32_t part, bool disabled) override;
    void SetEnabled(XoExecContext& context, uint32_t part, bool enabled) override;

    bool isSelf(XoObject* object) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;
    XoControl* findByNumber(uint32_t type, uint32_t& x_counter) override;
    XoControl* findByName(uint32_t type, XoNameRef name) override;
    XoControl* findById(uint32_t type, uint32_t id, bool also_alt_id) override;
    bool countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) override;
    void listInLayerOrder(std::vector<XoObject*>& x_list) override;
    bool hitTest(const XoRectangle& rect) override;
    void installAccelerator(XoObject* stack) override;
    void removeAccelerator(XoObject* stack) override;
    void maintainCardData() override;
    void removeCardData(uint32_t card_id) override;
    bool hscroll(int32_t delta, bool redraw) override;
    bool vscroll(int32_t delta, bool redraw) override;
    // The own scrollbars (group_scrollbars.cpp): placed along the right and bottom edges, set to
    // the scroll and the content, read back after the user moved a thumb.
    void readScrollbars() override;
    void resetScrollbars() override;
    void setScrollbars(bool move_only) override;
    void scrollbarDeleted(XoObject* scrollbar) override;
    XoControl* findAt(int16_t x, int16_t y) override;
    // The drawing (group_drawing.cpp): the back colour of an opaque group, the children clipped
    // to the content, the own scrollbars, then the border with the label's gap and the label.
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    // The open children's handles (visible ones, unless invisible objects are shown), then the
    // group's own when it is selected; none for a group without children.
    void drawSelectionHandles(XoContext* context) override;
    // Keeps the radio-style buttons exclusive, only with radio behaviour on and for a radio-style
    // child: when `control` is hilited on the card (0 the current card), or pressed while the
    // group's last mouse position lies inside it, every other radio-style child button gets its
    // hilite on that card cleared. Buttons call it when their hilite turns on.
    void radioBehavior(uint32_t card_id, XoControl* control);
    // The first child button hilited on the card, skipping the one that holds the group's mouse
    // press; its number among the child buttons (from 1) in r_number. Null when none.
    XoControl* getHilitedButton(uint32_t card_id, int16_t* r_number = nullptr) const;
    void SetLeftMargin(XoExecContext& context, int16_t margin) override;
    void SetRightMargin(XoExecContext& context, int16_t margin) override;
    void SetTopMargin(XoExecContext& context, int16_t margin) override;
    void SetBottomMargin(XoExecContext& context, int16_t margin) override;
    void SetMargins(XoExecContext& context, const XoMargins& margins) override;
    // The group's rectangle, within its parent group's visible rectangle.
    virtual XoRectangle getVisibleRect() const;

    // The own scrollbars (group_scrollbars.cpp). A record's scrollbar becomes the vertical (or
    // horizontal) one: embedded, with the group's disabled bit (the vertical one gives its
    // width to scrollbarWidth).
    void adoptScrollbar(XoControl* scrollbar, bool vertical);
    // Shows (a copy of the template scrollbar) or removes the horizontal or vertical scrollbar.
    void setShowScrollbar(bool horizontal, bool show);
    XoControl* getHScrollbar() const { return m_hscrollbar; }
    XoControl* getVScrollbar() const { return m_vscrollbar; }

    // The group from an object, or null when it is none.
    static XoGroup* From(XoObject* object);
    // The record, kind byte included, and the record after its kind byte.
    uint32_t saveObject(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version);
    uint32_t loadObject(XoObjectInputStream& stream, uint32_t version);

    // Children.
    XoControl* getFirstChild() const { return m_children; }
    bool hasChildren() const { return m_children != nullptr; }
    uint32_t countChildren() const;
    static XoControl* Next(XoControl* child) { return static_cast<XoControl*>(child->next()); }
    // Makes the controls (a ring, first at the bottom) the children and attaches the group to
    // the parent (a card takes it at its stored layer number); a group moving to another stack
    // takes a new id there.
    void makeGroup(XoControl* controls, XoObject* parent);
    // Every child's parent becomes the group.
    void setControls(XoControl* first);
    // Takes over the children list (the group keeps no children afterwards).
    XoControl* takeControls();
    // Appends the control at the top (opened as often as the group is open).
    void appendControl(XoControl* control);
    // Unlinks the control (closed when the group is open); its parent becomes the stack.
    void removeControl(XoControl* control, bool clear_focus);
    // Clears the focus references that name the child, up through the owning groups.
    void clearFocusOf(XoObject* child);
    // The control of the type and id among the children and in nested groups.
    XoControl* findDeep(uint32_t type, uint32_t id);
    // Chunk lookups among the children (ordinal positions of card.h).
    XoControl* findChildByOrdinal(uint32_t type, uint32_t position);
    XoControl* findChildById(uint32_t type, uint32_t id);
    XoControl* findChildByName(uint32_t type, XoStringRef name_or_number);
    // Counts the controls of the type among the children and nested groups.
    uint32_t countChildrenOfType(uint32_t type);
    // Every child without an id gets one from the stack; nested groups too.
    void assignIds();
    // The open and close messages of the nested groups ("preOpenControl", "openControl",
    // "closeControl"), sent to the groups that handle them; false stops.
    bool sendOpenControl(bool pre_open);
    bool sendCloseControl();
    XoControl* getKeyFocusedChild() const { return m_key_focused; }
    // The control (a child, or inside a nested group) is the one the group and the groups
    // between give the focus to when it next arrives.
    void aimFocusAt(XoObject* control);
    XoControl* getMouseFocusedChild() const;
    // The child under the point takes the mouse focus, from the top child down; true when one
    // took it. Without editing each child is given the move; with editing (the handle pass of
    // the pointer tool) only a selected child with a selection handle under the point takes it
    // (and the move), and nested groups are searched the same way.
    bool findMouseFocus(int16_t x, int16_t y, bool editing);
    void clearMouseFocus();
    // A copy made with the choice of keeping the children's ids.
    XoGroup* cloneKeepingIds(bool attach, uint32_t placement, bool keep_ids, bool invisible);
    // The number of the group among the controls of its card (0xFFFF before the first ask).
    uint16_t getLayerNumber() const { return m_layer_number; }
    void setLayerNumber(uint16_t number) { m_layer_number = number; }

    // Geometry (group_geometry.cpp). Recomputes the bounds after a change of the children,
    // margins, border, label or bounding rectangle: true when the caller should redraw.
    bool computeBounds(bool dragging);
    XoRectangle computeChildrenRect() const;
    XoRectangle getContentRect() const;
    void anchorChildren();
    // Moves every child and the bounding rectangle.
    void moveChildren(int32_t dx, int32_t dy);
    // A child's rectangle or visibility changed: the rectangle the children occupy is computed
    // again.
    void forgetChildrenRect() { m_children_rect_valid = false; }
    const XoRectangle& getBoundingRect() const { return m_bounding_rect; }
    void setBoundingRect(const XoRectangle& rect) { m_bounding_rect = rect; }
    int32_t getHScroll() const { return m_hscroll; }
    int32_t getVScroll() const { return m_vscroll; }
    uint16_t getScrollbarWidth() const { return m_scrollbar_width; }
    void setScrollbarWidthValue(uint16_t width) { m_scrollbar_width = width; }
    uint8_t getOptions() const { return m_options; }
    void setOption(bool set, uint8_t option) {
        m_options = uint8_t(set ? m_options | option : m_options & ~option);
    }
    XoStringRef getLabel() const { return m_label; }
    void setLabelValue(XoStringRef label);

  private:
    // The border (with the label's gap) and the label.
    void drawFrame(XoContext* context);
    bool isChild(const XoObject* object) const;
    // Links the control in front of `before` (at the top when that is no child).
    void linkChild(XoControl* control, XoObject* before);
    uint32_t readChildren(XoObjectInputStream& stream, uint32_t version);
    bool routeKeyToChild(XoControl* child, XoStringRef text, uint32_t key);
    // A traversal found the child: the key focus moves to it (or waits for the group's focus).
    bool moveKeyFocusTo(XoControl* child);

    XoControl* m_children = nullptr;
    XoControl* m_key_focused = nullptr;
    XoControl* m_focus_on_entry = nullptr;
    XoControl* m_pending_focus = nullptr;
    XoObjectHandle m_mouse_focused;
    XoControl* m_vscrollbar = nullptr;
    XoControl* m_hscrollbar = nullptr;
    int32_t m_hscroll = 0;
    int32_t m_vscroll = 0;
    uint16_t m_scrollbar_width = 20;
    XoStringRef m_label;
    XoRectangle m_bounding_rect = {0, 0, 0, 0};
    uint16_t m_layer_number = 0xFFFF;
    uint8_t m_mouse_grabbed = 0;
    uint8_t m_options = 0;
    // The union of the visible children's rectangles, kept while it is known (valid only when a
    // visible child exists): adding a child widens it, any other change of the children forgets
    // it, so that a group of many children does not walk them all on every addition.
    mutable XoRectangle m_children_rect = {0, 0, 0, 0};
    mutable bool m_children_rect_valid = false;
};

class XoStack;
// Run after a stack is read: a group of its control ring on no card, or on two or more, becomes
// shared.
void XoGroupMarkShared(XoStack* stack);
