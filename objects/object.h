// The object model's interface (objects/): the object base class, handles and proxies
// (object_handle.h), the ring lists (dl_list.h), visitors (object_visitor.h), the deletion pool
// (deletion_pool.h), behavior uses (parent_script.h), the message path's globals and script
// lists (message_path.h) and the objects along a path (message_path_list.h), property tables
// and the typed property access (property_table.h), the property value types
// (object_value_types.h), the drawing helpers (object_drawing.h), the id cache
// (object_id_cache.h) and custom property sets (custom_property_set.h). These headers include
// only the foundation; the script language and everything above call the object model through
// them.
//
// XoObject is the common base of everything that lives in a stack: the root at the top, stacks,
// cards, groups, every control and the clips. It holds the state they share (identity, owner,
// name, flags, rectangle, colours and patterns, script, custom properties, font attributes,
// tooltip, behavior, theme) and one table of virtual operations through which the engine talks
// to any object without knowing its class. Every class keeps the order of the operations below
// and appends its own after them (the property setters of the base table come last).
//
// Objects form a tree: an owner owns its children, every object keeps a weak handle to its
// owner. Objects deleted while scripts may run are queued on the deletion pool.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/dl_list.h"
#include "objects/object_handle.h"

#include <cstddef>
#include <cstdint>
#include <new>

class XoCustomPropertySet;
class XoExecContext;
class XoHandlerList;
class XoObjectInputStream;
class XoObjectOutputStream;
class XoObjectVisitor;
class XoParameter;
class XoParentScriptUse;
class XoScriptHandler;
struct XoDeletedObjectPoolNode;
struct XoExecValue;
struct XoFont;          // a resolved font (rendering)
struct XoNativeLayer;   // the platform layer of an object (module runtime)
struct XoParentScript;  // a behavior record (behavior registry)
struct XoPropertyTable; // a class's property rows, chained to its parent class's
struct XoStackWindow;   // the window record of a stack
struct XoUndoRecord;    // an entry of the undo list

// Object type codes. Codes of 48 and above are controls (groups included), of 50 and above
// controls other than groups; 45 and above take part in the selectable chain.
enum XoObjectType : uint32_t {
    kXoObjectTypeBase = 0,
    kXoObjectTypeStack = 41,
    kXoObjectTypeAudioClip = 43,
    kXoObjectTypeVideoClip = 44,
    kXoObjectTypeBackground = 45, // lookups only
    kXoObjectTypeCard = 46,
    kXoObjectTypeGroup = 48,
    kXoObjectTypeAnyControl = 49, // lookups only
    kXoObjectTypeButton = 50,
    kXoObjectTypeScrollbar = 52,
    kXoObjectTypePlayer = 53,
    kXoObjectTypeImage = 54,
    kXoObjectTypeGraphic = 55,
    kXoObjectTypeEps = 56,
    kXoObjectTypeMagnify = 57,
    kXoObjectTypeColors = 58,
    kXoObjectTypeWidget = 59,
    kXoObjectTypeField = 60,
};

// The persistent flags word (saved in stack files); every other bit belongs to a subclass.
enum : uint32_t {
    kXoObjectFlagFontInRecord = 0x8, // in a saved record only
    kXoObjectFlagHasScript = 0x10,
    kXoObjectFlagShowBorder = 0x20,
    kXoObjectFlagOpaque = 0x40,
    kXoObjectFlagShadow = 0x80,
    kXoObjectFlagThreeD = 0x100,
    kXoObjectFlagVisible = 0x800,
    kXoObjectFlagDisabled = 0x1000,
    kXoObjectFlagTraversalOn = 0x2000,
    kXoObjectFlagLockLocation = 0x8000000,
    kXoObjectFlagsDefault = 0x960, // visible, threeD, opaque, showBorder
};

// The run-time state word (never saved).
enum : uint32_t {
    kXoObjectStateEmbedded = 0x1, // part of another control: sent no messages
    kXoObjectStateSelected = 0x8,
    kXoObjectStateFocused = 0x10,
    kXoObjectStatePressed = 0x20,
    kXoObjectStateHilited = 0x40,
    kXoObjectStateEditMask = 0xF80, // being moved or resized by the edit tools
    kXoObjectStateDragging = 0x40000000,
    kXoObjectStateMenuPopped = 0x80000000,
};

// scriptFlags: a summary of the parsed script for frequent messages.
enum : uint8_t {
    kXoScriptFlagIdle = 0x1,
    kXoScriptFlagMouseWithin = 0x2,
    kXoScriptFlagMouseStillDown = 0x4,
    kXoScriptFlagParseFailed = 0x8,
    kXoScriptFlagOpenControl = 0x10,
    kXoScriptFlagPreOpenControl = 0x20,
    kXoScriptFlagResizeControl = 0x40,
    kXoScriptFlagCloseControl = 0x80,
};

// extraFlags, fontFlags, listenerFlags and internalFlags bits.
enum : uint8_t {
    kXoExtraFlagCantSelect = 0x1,
    kXoExtraFlagFocusBorderHidden = 0x4,
    kXoFontFlagTextFont = 0x1,
    kXoFontFlagTextStyle = 0x2,
    kXoFontFlagTextSize = 0x4,
    kXoFontFlagUnicode = 0x40,
    kXoFontFlagUnicodeInherited = 0x80,
    kXoListenerFlagHasListeners = 0x1,
    kXoListenerFlagPropertyChanged = 0x2,
    kXoListenerFlagInIdCache = 0x80,
    kXoInternalFlagReserved = 0x1,
    kXoInternalFlagIsBehavior = 0x2,
    kXoInternalFlagDeletionSuspended = 0x4,
    kXoInternalFlagRoot = 0x8, // the root of the object tree (the dispatcher)
};

// The name and id forms of getNameProperty (property ids of the base table).
enum XoObjectNameForm : uint32_t {
    kXoObjectNameName = 217,
    kXoObjectNameShortName = 218,
    kXoObjectNameAbbrevName = 219,
    kXoObjectNameLongName = 220,
    kXoObjectNameId = 221,
    kXoObjectNameShortId = 222,
    kXoObjectNameAbbrevId = 223,
    kXoObjectNameLongId = 224,
    kXoObjectNameLongNameByStackName = 743,
};

// Visitor flags of visit.
enum : uint32_t {
    kXoVisitRecursive = 0x1,
    kXoVisitPostOrder = 0x2,
    kXoVisitSubstacks = 0x4,
};

// A pattern slot: the image id and, while the object is open, its pattern.
struct XoObjectPattern {
    uint32_t imageId;
    void* pattern;
};

// The font attributes set on an object.
struct XoObjectFontAttributes {
    XoNameRef textFont;
    uint16_t textStyle;
    uint16_t textSize;
};

// A shape for hit tests: kind 3 a rectangle; kind 2 a bitmap mask.
struct XoObjectShape {
    uint32_t kind;
    XoRectangle rectangle;
    XoPoint origin;
    void* bitmap;
    double scale;
};

class XoObject : public XoDLList, public XoEngineAllocated {
  public:
    XoObject();
    // The copy made by copy, paste, clone and templates.
    XoObject(const XoObject& source);
    XoObject& operator=(const XoObject&) = delete;
    // Objects come from the small-block heap (XoEngineAllocated: a stack read from a file makes
    // thousands), the C allocator taking the larger ones.

    // Virtual operations, in the order of the table.
    // Closes every open level first, then frees what the object owns; every handle reads empty
    // afterwards.
    ~XoObject() override;
    void forgetMenuStack(XoObject* stack) override;
    virtual uint32_t getTypeCode() const;
    virtual const char* getTypeName() const;
    virtual const XoPropertyTable* getPropertyTable() const;
    virtual const XoPropertyTable* getModePropertyTable() const;
    virtual bool visit(uint32_t flags, uint32_t part, XoObjectVisitor* visitor);
    virtual bool visitSelf(XoObjectVisitor* visitor);
    virtual bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor);
    // The stack-file records: an IO status (0 normal, 2 error, 3 end).
    virtual uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version);
    virtual uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version);
    virtual uint32_t load(XoObjectInputStream& stream, uint32_t version);
    virtual uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length);
    // Counted: only the first open and the last close act. The first open assigns the id.
    virtual void open();
    virtual void close();
    virtual void focusIn();
    virtual bool focusNext();
    virtual bool focusPrevious();
    virtual void focusOut();
    virtual bool handleKeyDown(XoStringRef text, uint32_t key);
    virtual bool handleKeyUp(XoStringRef text, uint32_t key);
    // Step 8 of a key press: Escape closes the popped-up menu; Space, Return and Enter close
    // it, let the menu stack choose and send "mouseUp" 1; a mnemonic of the menu stack does the
    // same and activates its button. False without a menu up or when no key matched.
    bool menuKey(XoStringRef text, uint32_t key);
    virtual bool handleMouseMove(int16_t x, int16_t y);
    virtual bool moveMouseFocusTo(XoObject* control);
    virtual void handleMouseLeave();
    virtual bool handleDragStart();
    virtual bool handleMouseDown(uint16_t button);
    virtual bool handleMouseUp(uint16_t button, bool release);
    virtual bool handleDoubleDown(uint16_t button);
    virtual bool handleDoubleUp(uint16_t button);
    virtual void handleTimer(XoNameRef message, XoParameter* parameters);
    virtual uint16_t getTransientMargin() const;
    virtual void setRect(const XoRectangle& rect);
    virtual void select();
    virtual void deselect();
    virtual bool del(bool check_cant_delete);
    virtual void paste();
    virtual void undo(XoUndoRecord* record);
    virtual void freeUndo(XoUndoRecord* record);
    // Run before the object is deleted: it leaves the lists that name it and every handle to it
    // reads empty from now on.
    virtual void removeReferences();
    // The owner's stack, or Xodefaultstack's object without a live owner.
    virtual void getStack(XoObjectHandle& r_stack);
    // The object's own part of the message path, then the owner's.
    virtual uint32_t handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                                   XoObject* passed_from);
    // The object's popped-up menu (objects/object_input.cpp): popUpMenu makes the stack the
    // menu that is up (false while one is), grabs the mouse for this object's stack window and
    // has the dispatcher route every event here; closeMenu ends it (the grab released, a
    // cascade under the mouse closed first, the menu stack closed).
    bool popUpMenu(XoObject* menu_stack);
    // The opacity in percent (100 opaque): 100 less the blend level.
    uint8_t getOpacity() const { return m_opacity; }
    virtual void closeMenu(bool unfocus_menu, bool disarm);
    virtual void textLayoutChanged();
    virtual void layerToolChanged(uint32_t tool);
    virtual void layerChanged();
    virtual void layerVisibilityChanged(bool visible);
    virtual void layerGeometryChanged(const XoRectangle& rect);
    virtual void layerViewportChanged(const XoRectangle& rect);
    virtual void layerScrollChanged();
    virtual void layerOpen();
    virtual void layerClose();
    virtual void layerAttach();
    virtual void layerDetach();
    virtual bool getShape(XoObjectShape& r_shape);
    virtual void releaseShape(XoObjectShape& x_shape);
    virtual bool recomputeFont(XoFont* parent_font, bool force);
    // Properties through the property tables: false, with the error raised, when the property
    // does not exist or cannot be read (set).
    virtual bool getProperty(XoExecContext& context, uint32_t part, uint32_t property_id, XoNameRef index,
                             bool effective, XoExecValue& r_value);
    // The value is consumed.
    virtual bool setProperty(XoExecContext& context, uint32_t part, uint32_t property_id, XoNameRef index,
                             bool effective, XoExecValue value);
    // Custom properties: getProp and setProp handlers named after the set (the property as
    // parameter) or after the property answer first; otherwise the set's stored value (the
    // current set for an empty set name). A read of a property that no set holds gives empty.
    // An index path is not served (false).
    virtual bool getCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                   XoProperListRef path, XoValueRef& r_value);
    virtual bool setCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                   XoProperListRef path, XoValueRef value);
    // The rectangle; the effective form is shrunk by the transient margin on every side.
    virtual XoRectangle getRectangle(bool effective) const;
    virtual void relayerChild(XoObject* child, XoObject* before);
    virtual void removeChild(XoObject* child);
    virtual void addChild(XoObject* child, XoObject* before);
    virtual XoRectangle mapRectToLayer(const XoRectangle& rect) const;
    // Binds a behavior known by reference to its object: the stack named, found from this
    // object's stack (loading it when it is not in memory), or the button of the id in it. A
    // newly bound behavior resolves its own behavior in turn; a use already bound or blocked is
    // left alone, and nothing found blocks the use. True unless a newly bound behavior's own
    // resolution fails.
    virtual bool resolveParentScript();
    // Unless keep is set, queues the object on the deletion pool.
    virtual void scheduleDelete(bool keep);
    // True when the object has a live owner, runs no handler and shows no menu; otherwise error
    // 347 with the long name and false.
    virtual bool isDeletable(bool check_cant_delete);
    virtual bool imageChanged(XoObject* image, bool deleted);
    virtual uint32_t getMinimumStackFileVersion() const;
    // The property setters of the base table.
    // The name (line feeds become "_"); "nameChanged" is sent with the old and the new name
    // when it changed.
    virtual void SetName(XoExecContext& context, XoStringRef name);
    // The id: nothing for 0, the same id or an object without owner; refused while the stack
    // edits a group (710) or when a card or control of the stack has it (257); otherwise the
    // stack's id counter follows, per-card data and layer entries are renumbered, the object
    // leaves the id cache and "idChanged" is sent with the old and the new id.
    virtual void SetId(XoExecContext& context, uint32_t id);
    // Colours of a kind as a pixel 0xRRGGBB (null changes nothing; the name is dropped).
    virtual void SetForePixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetBackPixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetHilitePixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetBorderPixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetTopPixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetBottomPixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetShadowPixel(XoExecContext& context, const uint32_t* pixel);
    virtual void SetFocusPixel(XoExecContext& context, const uint32_t* pixel);
    // Colours of a kind with their name (null colour removes the slot); the pattern of the kind
    // goes.
    virtual void SetForeColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetBackColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetHiliteColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetBorderColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetTopColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetBottomColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetShadowColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    virtual void SetFocusColor(XoExecContext& context, const XoColor* colour, XoStringRef name);
    // Patterns of a kind (null or 0 removes the slot; 1..164 are the built-in patterns); the
    // colour of the kind goes.
    virtual void SetForePattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetBackPattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetHilitePattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetBorderPattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetTopPattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetBottomPattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetShadowPattern(XoExecContext& context, const uint32_t* pattern);
    virtual void SetFocusPattern(XoExecContext& context, const uint32_t* pattern);
    // Text attributes (null or 0 clears the own attribute).
    virtual void SetTextHeight(XoExecContext& context, const uint16_t* height);
    virtual void SetTextFont(XoExecContext& context, XoStringRef font);
    virtual void SetTextSize(XoExecContext& context, const uint16_t* size);
    virtual void SetTextStyle(XoExecContext& context, uint16_t style);
    // Flags, bytes and geometry.
    virtual void SetShowBorder(XoExecContext& context, bool show);
    virtual void SetShowFocusBorder(XoExecContext& context, bool show);
    virtual void SetBorderWidth(XoExecContext& context, uint16_t width);
    virtual void SetOpaque(XoExecContext& context, bool opaque);
    virtual void SetShadow(XoExecContext& context, bool is_boolean, int16_t value);
    virtual void SetThreeD(XoExecContext& context, bool three_d);
    virtual void SetVisible(XoExecContext& context, uint32_t part, bool visible);
    virtual void SetInvisible(XoExecContext& context, uint32_t part, bool invisible);
    virtual void SetEnabled(XoExecContext& context, uint32_t part, bool enabled);
    virtual void SetDisabled(XoExecContext& context, uint32_t part, bool disabled);
    virtual void SetInk(XoExecContext& context, int32_t ink);
    virtual void SetCantSelect(XoExecContext& context, bool cant_select);
    virtual void SetBlendLevel(XoExecContext& context, uint16_t level);
    virtual void SetWidth(XoExecContext& context, uint16_t width);
    virtual void SetEffectiveWidth(XoExecContext& context, uint16_t width);
    virtual void SetHeight(XoExecContext& context, uint16_t height);
    virtual void SetEffectiveHeight(XoExecContext& context, uint16_t height);
    virtual void SetRect(XoExecContext& context, const XoRectangle& rect);
    virtual void SetEffectiveRect(XoExecContext& context, const XoRectangle& rect);
    virtual void SetTheme(XoExecContext& context, int32_t theme);
    // The theme class, part and state the native theme is asked with.
    virtual uint32_t getThemeClass() const;
    virtual uint32_t getThemePart() const;
    virtual uint32_t getThemeState();

    // Identity, owner and flags.
    uint32_t getId() const { return m_id; }
    // Sets the id as stored (no message, no check); for readers and the id assignment.
    void setIdValue(uint32_t id) { m_id = id; }
    XoNameRef getName() const { return m_name; }
    XoObject* getParent() const { return m_parent.get(); }
    void setParent(XoObject* parent) { m_parent.assign(parent); }
    const XoRectangle& getRect() const { return m_rect; }
    void setRectAndGeometry(const XoRectangle& rect);
    uint32_t getFlags() const { return m_flags; }
    uint32_t getState() const { return m_state; }
    uint8_t getExtraFlags() const { return m_extra_flags; }
    uint8_t getScriptFlags() const { return m_script_flags; }
    uint8_t getInternalFlags() const { return m_internal_flags; }
    uint8_t getFontFlags() const { return m_font_flags; }
    void setInternalFlags(uint8_t flags) { m_internal_flags = flags; }
    bool isRoot() const { return (m_internal_flags & kXoInternalFlagRoot) != 0; }
    int32_t getScriptDepth() const { return m_script_depth; }
    uint32_t getOpenCount() const { return m_open_count; }
    // The mark of an object held by its stack's id cache.
    bool isInIdCache() const { return (m_listener_flags & kXoListenerFlagInIdCache) != 0; }
    void setInIdCache(bool cached) {
        m_listener_flags = static_cast<uint8_t>(cached ? m_listener_flags | kXoListenerFlagInIdCache
                                                       : m_listener_flags & ~kXoListenerFlagInIdCache);
    }
    XoObjectProxy* getProxy() const { return m_proxy; }
    // An object whose references were dropped (a deleted control the undo list kept) takes a
    // new proxy when it comes back, so that handles can name it again; false when memory ran out.
    bool ensureProxy();
    bool hasFlag(uint32_t mask) const { return (m_flags & mask) != 0; }
    bool hasState(uint32_t mask) const { return (m_state & mask) != 0; }
    // Set or clear bits; true only when some bit changed.
    bool changeFlag(bool set, uint32_t mask) { return Change(m_flags, set, mask); }
    bool changeState(bool set, uint32_t mask) { return Change(m_state, set, mask); }
    bool changeExtraFlags(bool set, uint8_t mask);
    void setFlag(bool set, uint32_t mask) { Change(m_flags, set, mask); }
    void setState(bool set, uint32_t mask) { Change(m_state, set, mask); }
    void setExtraFlags(bool set, uint8_t mask) { changeExtraFlags(set, mask); }
    // False marks the object as an embedded part of another control.
    void setIndependent(bool independent) { setState(!independent, kXoObjectStateEmbedded); }

    // Names and ids.
    bool hasName(XoNameRef name) const;
    void setNameValue(XoNameRef name);
    bool setNameFromCString(const char* text);
    // The name or id text of the form (kXoObjectName...); false for any other form, with the
    // output unset.
    bool getNameProperty(uint32_t form, uint32_t part, XoStringRef& r_text);
    bool getNamePropertyOfWhole(uint32_t form, XoStringRef& r_text) {
        return getNameProperty(form, 0, r_text);
    }

    // Tree queries.
    bool isVisible(bool effective) const;
    bool isSelectable(bool own_only) const;
    // The card of the object's stack with that id (the current card for 0); null without stacks.
    XoObject* getCard(uint32_t id);
    XoStackWindow* getStackWindow();
    void signalObjectListeners(uint32_t property_id);
    void signalObjectChange(uint32_t kinds);

    // Script, behavior and tooltip.
    XoStringRef getScript() const { return m_script; }
    // Replaces the script text: no parse, no message.
    void setScriptValue(XoStringRef script);
    XoHandlerList* getHandlerList() const { return m_handlers; }
    XoParentScriptUse* getBehaviorUse() const { return m_behavior; }
    // Takes over the use (null removes the behavior).
    void setBehaviorUse(XoParentScriptUse* use);
    XoStringRef getTooltip() const { return m_tooltip; }
    // Replaces the tooltip text (null is empty); no message.
    void setTooltipValue(XoStringRef tooltip);
    XoCustomPropertySet* getPropertySets() const { return m_property_sets; }
    void setPropertySets(XoCustomPropertySet* sets) { m_property_sets = sets; }
    // The list of sets itself, for the operations of custom_property_set.h.
    XoCustomPropertySet*& propertySets() { return m_property_sets; }

    // Colour and pattern slots (objects/object_colours.cpp): slot k is kind k (0 fore, 1 back,
    // 2 hilite, 3 border, 4 top, 5 bottom, 6 shadow, 7 focus); a slot holds a colour or a
    // pattern, never both. Positions count the set slots below.
    bool getColorIndex(uint32_t slot, uint32_t& r_position) const;
    bool getPatternIndex(uint32_t slot, uint32_t& r_position) const;
    // The own colour and its name (lent, null for a colour given by value); false when unset.
    bool getOwnColor(uint32_t slot, XoColor& r_colour, XoStringRef& r_name) const;
    // Sets the own colour (the name retained, may be null) and removes the pattern of the slot;
    // false when memory runs out.
    bool setOwnColor(uint32_t slot, const XoColor& colour, XoStringRef name);
    void removeOwnColor(uint32_t slot);
    // The own pattern as stored (built-in patterns 1..164 held as 137..300); false when unset.
    bool getOwnPattern(uint32_t slot, uint32_t& r_stored) const;
    bool setOwnPattern(uint32_t slot, uint32_t stored);
    void removeOwnPattern(uint32_t slot);
    // A pattern from text: empty removes it, an integer sets it (below 136 a built-in one);
    // otherwise error 359 with the text. Lines 1 to 8 of the text set slots 0 to 7 in turn,
    // the first failure ending it.
    bool setPatternFromText(XoExecContext& context, uint32_t slot, XoStringRef text);
    bool setPatternsFromLines(XoExecContext& context, XoStringRef text);
    // The first colour of the slot on this object or an owner (the root excluded) as
    // 0xFFRRGGBB; without one light gray (slot 1), the default highlight colour (slot 2), the
    // system highlight colour (slot 7), else 0.
    uint32_t getEffectivePixel(uint32_t slot) const;
    // The drawing colour or pattern of a colour index (0-14; 8-14 share slots 0-2): true with
    // the colour, false with the stored pattern (0 for nothing) and its origin.
    bool getColorOrPattern(uint32_t index, bool reversed, bool allow_theme, XoColor& r_colour,
                           uint32_t& r_pattern, int16_t& r_origin_x, int16_t& r_origin_y,
                           XoObject* theme_object, bool highlighted);

    // Font attributes (objects/object_fonts.cpp).
    // The own attributes: the font name (lent, null when unset), the size and the style, 0 when
    // unset.
    XoNameRef getOwnTextFont() const;
    uint16_t getOwnTextSize() const;
    uint16_t getOwnTextStyle() const;
    uint16_t getOwnTextHeight() const { return m_text_height; }
    // Sets the attributes of the mask (1 font, 2 style, 4 size); a null name, a 0 size or a 0
    // style clears its attribute. False when memory runs out.
    bool setFontAttributes(uint32_t mask, XoNameRef name, uint16_t size, uint16_t style);
    bool hasFontAttributes() const;
    void freeFontAttributes();
    // The attributes found on the object and its owners (mask 1 font, 2 style, 4 size), with
    // the engine's defaults (Helvetica, 14, plain) for what none sets. The name is lent.
    uint32_t getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const;
    uint16_t getEffectiveTextSize() const;
    uint16_t getEffectiveTextStyle() const;
    // The own text height, else four thirds of the effective size.
    uint16_t getEffectiveTextHeight() const;
    // The nearest non-zero theme of the object and its owners, else 1 (native).
    uint32_t getEffectiveTheme() const;
    // Moves this object's rectangle next to `to`: horizontal modes 1-5 and vertical modes 6-10.
    void alignRect(const XoRectangle& to, uint32_t horizontal_mode, uint32_t vertical_mode);

    // The stack-file base record (objects/object_record.cpp). Classes without extended data of
    // their own put an empty class tag before the base extended data and skip one on reading.
    uint32_t saveExtendedWithHeader(XoObjectOutputStream& stream, uint32_t part, uint32_t version);
    uint32_t loadExtendedWithHeader(XoObjectInputStream& stream, uint32_t version, uint32_t length);
    // Whether the record carries font data (index and text height), also asked when the font
    // table is collected.
    bool needsFontData() const;
    // The font-table entry of a record's index becomes the object's font attributes.
    void applyRecordFontIndex(uint16_t index);
    // Once a record's font is applied: font flags that name an attribute the record did not
    // give are cleared.
    void checkRecordFontFlags();
    // A behavior given by reference (a stack file's): used at once when the object is found
    // among the loaded stacks, else kept as a reference; raises Xobehaviorspending.
    bool setBehaviorReference(uint32_t object_id, XoNameRef stack_name);

    // Custom property sets in stack files (objects/property_set_records.cpp): the sets' records
    // in the class records, and for files older than 7000 the default set's flat array and the
    // nested arrays of the base record's extended block.
    uint32_t savePropertySets(XoObjectOutputStream& stream, uint32_t version) const;
    uint32_t loadPropertySets(XoObjectInputStream& stream, uint32_t version);
    uint32_t saveDefaultPropertySetLegacy(XoObjectOutputStream& stream) const;
    uint32_t loadDefaultPropertySetLegacy(XoObjectInputStream& stream);
    uint32_t saveNestedArrays(XoObjectOutputStream& stream) const;
    uint32_t loadNestedArrays(XoObjectInputStream& stream);
    bool propertySetsHaveNestedArrays() const;

    // Custom properties (objects/object_properties.cpp).
    // The name of the current set (the empty name without sets); lent.
    XoNameRef getCurrentPropertySetName() const;
    bool findPropertySet(XoNameRef name, bool current_when_empty, XoCustomPropertySet*& r_set) const;
    bool findOrCreatePropertySet(XoNameRef name, bool current_when_empty, XoCustomPropertySet*& r_set);
    // The getProp and setProp messages: 10 while messages are locked, or when the running
    // handler of this object has the message's name (a handler reading or setting its own
    // property reaches the stored value). getProp's value is what the handler left in the
    // result.
    uint32_t sendGetProp(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                         XoValueRef& r_value);
    uint32_t sendSetProp(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                         XoValueRef value);

    // Typed wrappers for engine code: a get writes its out value only on success; a set that
    // fails leaves the context's status at error.
    bool getBooleanProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                            bool& r_value);
    bool getIntegerProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                            int32_t& r_value);
    bool getUnsignedProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                             uint32_t& r_value);
    bool getDoubleProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                           double& r_value);
    bool getNumberProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                           XoNumberRef& r_value);
    bool getStringProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                           XoStringRef& r_value);
    bool getArrayProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                          XoArrayRef& r_value);
    bool getValueProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                          XoValueRef& r_value);
    bool getPointProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                          XoPoint& r_value);
    bool setBooleanProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                            bool value);
    bool setIntegerProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                            int32_t value);
    bool setUnsignedProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                             uint32_t value);
    bool setStringProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                           XoStringRef value);
    bool setValueProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                          XoValueRef value);
    bool setDataProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                         XoDataRef value);
    bool setPointProperty(XoExecContext& context, uint32_t part, uint32_t property_id, bool effective,
                          XoPoint value);
    // Sets the property (part 0, plain form) from the text in a fresh context of this object;
    // false when that context ends with an error, not handled or not found.
    bool setStringPropertyOK(uint32_t property_id, XoStringRef text);

    // The message path.
    // Sends the message: the engine's and scripts' way (send is true for the script command,
    // force delivers to disabled objects in the browse tool). Answers 0 error, 1 handled, 6
    // exit to top, 8 passed or 10 not handled.
    uint32_t sendMessage(XoNameRef message, XoParameter* parameters, bool change_default = true,
                         bool send = false, bool force = false);
    uint32_t sendMessageWithValue(XoNameRef message, XoValueRef value);
    uint32_t sendMessageWithTwoValues(XoNameRef message, XoValueRef first, XoValueRef second);
    uint32_t sendMessageWithThreeValues(XoNameRef message, XoValueRef first, XoValueRef second,
                                        XoValueRef third);
    uint32_t sendMessageWithFourValues(XoNameRef message, XoValueRef first, XoValueRef second,
                                       XoValueRef third, XoValueRef fourth);
    uint32_t sendMessageWithInteger(XoNameRef message, int32_t first);
    uint32_t sendMessageWithTwoIntegers(XoNameRef message, int32_t first, int32_t second);
    uint32_t sendMessageWithThreeIntegers(XoNameRef message, int32_t first, int32_t second, int32_t third);
    uint32_t sendMessageWithFourIntegers(XoNameRef message, int32_t first, int32_t second, int32_t third,
                                         int32_t fourth);
    // The module language's and externals' way: no lock is tested, no error reported.
    uint32_t dispatch(uint32_t kind, XoNameRef message, XoParameter* parameters);
    // Sends the message (no parameters) when the object or its behavior chain has a script flag
    // of the mask; 1 without sending otherwise.
    uint32_t sendIfScriptHandles(uint8_t mask, XoNameRef message);
    uint32_t handleInSelf(uint32_t kind, XoNameRef message, XoParameter* parameters);
    uint32_t handleInBehaviors(uint32_t kind, XoNameRef message, XoParameter* parameters);
    // Runs a handler of this object's script (under the recursion limit).
    uint32_t execHandler(XoScriptHandler* handler, XoParameter* parameters);
    // Runs a behavior's handler for this object.
    uint32_t execBehaviorHandler(XoScriptHandler* handler, XoParameter* parameters, XoParentScriptUse* use);
    // Flags the first node of the list whose object is this object as removed.
    void flagScriptNode(bool front);
    void reportError();
    void notifyMessageHandled(uint32_t kind, XoNameRef message, bool handled);
    // Sends "editScript" with the long id (and the argument, when not null) to the current card
    // of the object's stack.
    void editScript(XoStringRef argument);
    // Parses the script when needed; false when it does not parse.
    bool parseScript(bool report, bool force);
    // Whether parseScript without force would find nothing to do and answer true: asked inline
    // on every handler call, where the script is parsed already.
    bool scriptIsParsed() const {
        return m_handlers != nullptr && (m_script_flags & kXoScriptFlagParseFailed) == 0 &&
               !XoStringIsEmpty(m_script) && getParent() != nullptr;
    }
    bool hasHandler(XoNameRef message);
    // The handler of this object's own script (parsed on demand without report), or null.
    XoScriptHandler* findHandler(uint32_t kind, XoNameRef name);
    bool hasHandlerOfKind(uint32_t kind, XoNameRef name) { return findHandler(kind, name) != nullptr; }
    // Script text run as a temporary handler "message"; true when it ended normally.
    bool doMessage(XoStringRef text, XoParameter* parameters, bool clear_errors);
    // An expression evaluated as the temporary function "eval"; on failure out is "Error
    // parsing expression\n" and the context's status error.
    void evalExpression(XoExecContext& context, XoStringRef expression, XoValueRef& r_value);
    // The script depth, raised while handlers of (or run for) this object run.
    void raiseScriptDepth() { m_script_depth++; }
    void lowerScriptDepth() { m_script_depth--; }

    // The deletion pool's fields.
    XoDeletedObjectPoolNode* getPoolNode() const { return m_pool_node; }
    void setPoolNode(XoDeletedObjectPoolNode* node) { m_pool_node = node; }

  protected:
    // The accessors of the base property rows (objects/object_property_accessors.h).
    friend struct XoObjectProperties;
    static bool Change(uint32_t& x_word, bool set, uint32_t mask);

    // Fields, in order.
    uint32_t m_id = 0;
    XoObjectHandle m_parent;
    XoNameRef m_name;
    uint32_t m_flags = kXoObjectFlagsDefault;
    XoRectangle m_rect = {0, 0, 0, 0};
    XoColor* m_colors = nullptr;
    XoStringRef* m_color_names = nullptr;
    XoStringRef m_script;
    XoObjectPattern* m_patterns = nullptr;
    XoHandlerList* m_handlers = nullptr;
    XoCustomPropertySet* m_property_sets = nullptr;
    uint32_t m_state = 0;
    int32_t m_script_depth = 0;
    uint16_t m_text_height = 0;
    uint16_t m_color_flags = 0;
    uint16_t m_color_count = 0;
    uint16_t m_pattern_count = 0;
    uint16_t m_alt_id = 0;
    uint8_t m_script_flags = 0;
    uint8_t m_border_width = 2;
    int8_t m_shadow_offset = 4;
    uint8_t m_ink = 3;
    uint8_t m_extra_flags = 0;
    uint8_t m_opacity = 100;
    uint8_t m_font_flags = 0;
    uint8_t m_listener_flags = 0;
    uint8_t m_internal_flags = 0;
    uint32_t m_theme = 0;
    uint32_t m_theme_class = 0;
    XoStringRef m_tooltip;
    XoParentScriptUse* m_behavior = nullptr;
    XoObjectProxy* m_proxy;
    uint32_t m_open_count = 0;
    XoFont* m_font = nullptr;
    XoObjectFontAttributes* m_font_attributes = nullptr;
    XoDeletedObjectPoolNode* m_pool_node = nullptr;
    XoNativeLayer* m_native_layer = nullptr;

  private:
    void freeHandlerList();
    bool collectLongName(uint32_t form, uint32_t part, XoStringRef& r_text);
    // Sends the message along the path; the caller has found that it is sent
    // (XoCustomPropertyMessageIsSent).
    uint32_t sendPropertyMessage(XoExecContext& context, uint32_t kind, XoNameRef set_name,
                                 XoNameRef property_name, XoValueRef value);
};

// The stack's id counter (stacks/stack.cpp): the stack's own id is the highest id in use in it.
// The next object id of a stack (its newId); 0 when the object is no stack.
uint32_t XoStackNewId(XoObject* stack);
// The card or control (any kind) of the stack with the id, or null (also when the object is no
// stack): the id setter's check that a new id is unused.
XoObject* XoStackFindCardOrControlById(XoObject* stack, uint32_t id);

// What the id, layer and number rows ask of stacks and cards (objects/stack_services.cpp; the
// stack and card classes serve them). Ids: whether the stack edits a group in place, the
// highest id in use and raising it, whether a card or control of the stack has an id, the
// renumbering of an object's per-card data and layer entries to its new id, and leaving the
// stack's id cache. Cards: an object's layer among all the card's controls (counted from 1),
// moving it to a layer (false when the card refuses), its number among the card's objects of
// its own type.
// The card of the stack with the id (the current card for 0), or null.
XoObject* XoStackGetCard(XoObject* stack, uint32_t id);
bool XoStackIsEditingGroup(XoObject* stack);
uint32_t XoStackGetIdCounter(XoObject* stack);
void XoStackSetIdCounter(XoObject* stack, uint32_t id);
bool XoStackHasObjectWithId(XoObject* stack, uint32_t id);
void XoStackRenumberObject(XoObject* stack, XoObject* object, uint32_t new_id);
void XoStackUncacheObject(XoObject* stack, XoObject* object);
uint32_t XoCardGetLayerOf(XoObject* card, XoObject* object);
bool XoCardSetLayerOf(XoObject* card, XoObject* object, uint32_t layer);
uint32_t XoCardGetNumberOf(XoObject* card, XoObject* object);

// The base object's property table.
extern const XoPropertyTable kXoObjectPropertyTable;
