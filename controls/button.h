// The button control (object type 50): push buttons, check boxes, radio buttons and menu
// buttons. Beside the control state it keeps a label, a menu string (one item or tab a line,
// controls/menu_text.h parses it) or the name of a stack used as its menu, up to six icons, its
// hilite per card (a button of a shared group has one on every card unless sharedHilite is set),
// a radio family, a keyboard accelerator and a mnemonic.
//
// Its record (kind 8) in stack files:
//
//   byte 8, the object base record (its extended block: the hover icon id, a tag whose flag bit 0
//   announces the icon gravity, the gravity, then the base's own block); the armed, disabled,
//   hilited, icon and visited ids (u32 each) with the has-icons flag; the label with its flag;
//   labelWidth with its flag; the four margins unless they are the defaults; the menu name; the
//   text with its flag; family * 16 + menuMouseButton; the menu mode (modes above 5 stored one
//   lower); menuHistory for option and tabbed buttons with a menu; menuLines with its flag; the
//   accelerator text, key (u16), modifiers and mnemonic (u8 each); the custom property sets; then
//   one kind-9 record per card hilite.
//
// The drawing is controls/button_draw.cpp, the input controls/button_input.cpp, the property
// rows controls/button_properties.cpp.
#pragma once

#include "objects/control.h"
#include "objects/object_handle.h"

#include <cstdint>

class XoCardData;
class XoField;
class XoImage;
class XoStack;

// The button's meanings of the object's flags word.
inline constexpr uint32_t kXoButtonFlagStyleMask = 0x7;
inline constexpr uint32_t kXoButtonFlagLabelCentred = 0x200;
inline constexpr uint32_t kXoButtonFlagAlignMask = 0x600;
inline constexpr uint32_t kXoButtonFlagAutoArm = 0x4000;
inline constexpr uint32_t kXoButtonFlagAutoHilite = 0x8000;
inline constexpr uint32_t kXoButtonFlagSharedHilite = 0x10000;
inline constexpr uint32_t kXoButtonFlagShowIcon = 0x20000;
inline constexpr uint32_t kXoButtonFlagShowName = 0x40000;
inline constexpr uint32_t kXoButtonFlagDefault = 0x80000;
inline constexpr uint32_t kXoButtonFlagShowHilite = 0x100000;
inline constexpr uint32_t kXoButtonFlagHasLabel = 0x200000;
inline constexpr uint32_t kXoButtonFlagDefaultMargins = 0x400000;
inline constexpr uint32_t kXoButtonFlagHasText = 0x800000;
inline constexpr uint32_t kXoButtonFlagHasLabelWidth = 0x1000000;
inline constexpr uint32_t kXoButtonFlagHasIcons = 0x2000000;
inline constexpr uint32_t kXoButtonFlagHasMenuLines = 0x4000000;
inline constexpr uint32_t kXoButtonFlagArmFill = 0x10000000;
inline constexpr uint32_t kXoButtonFlagArmBorder = 0x20000000;
inline constexpr uint32_t kXoButtonFlagHiliteFill = 0x40000000;
inline constexpr uint32_t kXoButtonFlagHiliteBorder = 0x80000000;

// The button's use of the state word (beside the object's focused 0x10, pressed 0x20, hilited
// 0x40).
inline constexpr uint32_t kXoButtonStateArmed = 0x2000;
inline constexpr uint32_t kXoButtonStateMenuOpen = 0x4000;
inline constexpr uint32_t kXoButtonStateShownDefault = 0x10000;
inline constexpr uint32_t kXoButtonStatePressOwned = 0x20000;
inline constexpr uint32_t kXoButtonStateListScrolls = 0x40000;
inline constexpr uint32_t kXoButtonStateCascadePicked = 0x80000;
inline constexpr uint32_t kXoButtonStateMixed = 0x100000;
inline constexpr uint32_t kXoButtonStateClickMode = 0x200000;
inline constexpr uint32_t kXoButtonStateVisited = 0x400000;

// The shapes of the style bits.
enum XoButtonShape : uint32_t {
    kXoButtonShapeStandard = 0,
    kXoButtonShapeRoundRect = 1,
    kXoButtonShapeCheckbox = 3,
    kXoButtonShapeRadio = 4,
    kXoButtonShapeMenu = 5,
    kXoButtonShapeOval = 6,
    kXoButtonShapeRectangle = 7,
};

// The values of "Interface.ButtonStyle" beyond the shapes.
enum : int32_t {
    kXoButtonStylePopup = 8,
    kXoButtonStyleTransparent = 9,
    kXoButtonStyleShadow = 10,
    kXoButtonStyleOpaque = 11,
};

// The menu modes (shared with the window modes of stacks).
enum : uint8_t {
    kXoButtonMenuNone = 0,
    kXoButtonMenuTabbed = 1,
    kXoButtonMenuPulldown = 7,
    kXoButtonMenuPopup = 8,
    kXoButtonMenuOption = 9,
    kXoButtonMenuCascade = 10,
    kXoButtonMenuComboBox = 11,
};

// The icon slots, in the record's order, then the hover icon (kept in the extended block).
enum XoButtonIconSlot : uint32_t {
    kXoButtonIconArmed = 0,
    kXoButtonIconDisabled = 1,
    kXoButtonIconHilited = 2,
    kXoButtonIconPlain = 3,
    kXoButtonIconVisited = 4,
    kXoButtonIconHover = 5,
    kXoButtonIconSlotCount = 6,
};

// What menuItemKind says.
enum : uint8_t {
    kXoButtonItemNone = 0,
    kXoButtonItemMenu = 1,
    kXoButtonItemSeparator = 2,
};

// Widths the drawing and the formatted sizes share.
inline constexpr uint16_t kXoButtonMarkWidth = 13;
inline constexpr uint16_t kXoButtonOptionArrowWidth = 12;
// The flags of a new button and of a button made as a menu.
inline constexpr uint32_t kXoButtonFlagsNew = 0xE005A200;
inline constexpr uint32_t kXoButtonFlagsCreatedMenu = 0x20142947;

// The optional pick hook: answers whether it consumed the pick.
using XoButtonPickHandler = bool (*)(XoObject* button, XoStringRef picked, XoStringRef previous);

// Engine-wide values of the buttons (one pointer, one pressed button at a time).
extern XoObjectHandle Xobuttonmenuowner; // the outermost button of the open menu chain
extern uint8_t Xobuttonmenudepth;
extern double Xobuttonmenuopentime; // milliseconds
extern XoPoint Xobuttonmenuopenpoint;
extern bool Xobuttonpressedinside;
extern bool Xobuttonpickinprogress;
extern uint16_t Xobuttonpressedtab;
extern uint16_t Xobuttonhoveredtab; // 0xFFFF none

class XoButton : public XoControl {
  public:
    // The control's defaults, then: menuHistory 1, menuLines 5, menuMouseButton 1, the flags of
    // a new button (hiliteBorder, hiliteFill, armBorder, showName, sharedHilite, autoHilite,
    // traversal, centred label).
    XoButton();
    // Icon ids, texts, keys, menu settings and every per-card hilite; no menu, no entry field, no
    // pick hook.
    XoButton(const XoButton& source);
    ~XoButton() override;

    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    bool visitSelf(XoObjectVisitor* visitor) override;
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) override;
    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // The record after its kind byte, with the per-card records up to the first other byte.
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void focusIn() override;
    bool focusNext() override;
    bool focusPrevious() override;
    void focusOut() override;
    bool handleKeyDown(XoStringRef text, uint32_t key) override;
    bool handleKeyUp(XoStringRef text, uint32_t key) override;
    bool handleMouseMove(int16_t x, int16_t y) override;
    void handleMouseLeave() override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    uint16_t getTransientMargin() const override;
    void setRect(const XoRectangle& rect) override;
    void closeMenu(bool unfocus_menu, bool disarm) override;
    void forgetMenuStack(XoObject* stack) override;
    bool imageChanged(XoObject* image, bool deleted) override;
    void SetName(XoExecContext& context, XoStringRef name) override;
    void SetTextHeight(XoExecContext& context, const uint16_t* height) override;
    void SetTextFont(XoExecContext& context, XoStringRef font) override;
    void SetTextSize(XoExecContext& context, const uint16_t* size) override;
    void SetTextStyle(XoExecContext& context, uint16_t style) override;
    void SetEnabled(XoExecContext& context, uint32_t part, bool enabled) override;
    void SetDisabled(XoExecContext& context, uint32_t part, bool disabled) override;
    void SetShowBorder(XoExecContext& context, bool show) override;
    uint32_t getThemeClass() const override;
    uint32_t getThemeState() override;
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;
    XoControl* findByNumber(uint32_t type, uint32_t& x_counter) override;
    XoControl* findByName(uint32_t type, XoNameRef name) override;
    bool countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) override;
    bool hitTest(const XoRectangle& rect) override;
    // An icon-only button's shape is its icon's mask where the icon is drawn (empty without an
    // icon); any other button's is its rectangle.
    bool getShape(XoObjectShape& r_shape) override;
    void releaseShape(XoObjectShape& x_shape) override;
    void installAccelerator(XoObject* stack) override;
    void removeAccelerator(XoObject* stack) override;
    XoCardData* getCardData(uint32_t card_id, bool create) override;
    void takeCardData(XoCardData* list, uint32_t card_id) override;
    void maintainCardData() override;
    void removeCardData(uint32_t card_id) override;
    // The per-card records (a ring, or null).
    XoCardData* getCardDataList() const { return m_card_data; }

    // The object as a button, or null.
    static XoButton* From(XoObject* object);

    // Style and modes.
    XoButtonShape getShape() const { return XoButtonShape(m_flags & kXoButtonFlagStyleMask); }
    bool isMenuStyle() const { return getShape() == kXoButtonShapeMenu; }
    uint8_t getMenuMode() const { return m_menu_mode; }
    void setMenuModeValue(uint8_t mode) { m_menu_mode = mode; }
    bool isTabbed() const { return isMenuStyle() && m_menu_mode == kXoButtonMenuTabbed; }
    // The style read back ("Interface.ButtonStyle").
    int32_t getStyle() const;
    // Sets the style bits and the flags of the style.
    void setStyle(int32_t style);
    void setCreatedMenuFlags() { m_flags = kXoButtonFlagsCreatedMenu; }

    // Hilite per card (0 = the current card; a shared-hilite button always uses 0).
    bool getHilite(uint32_t card_id);
    // Value 0 false, 1 true, 2 mixed; answers whether the shown state changed.
    bool setHilite(uint32_t card_id, uint32_t value);
    void setHiliteAndRedraw(uint32_t card_id, uint32_t value);
    // Every other button of the current card with the same owner and family is unhilited.
    void unhiliteFamily();
    int16_t getFamily() const { return m_family; }
    void setFamilyValue(int16_t family) { m_family = family; }
    // The group owner's radio behaviour: its other radio buttons are unhilited.
    void tellGroupOfHilite(uint32_t card_id);
    // What groups ask of their buttons (their radio behaviour and hilitedButton rows).
    bool isRadioStyle() const override { return getShape() == kXoButtonShapeRadio; }
    bool getHiliteOnCard(uint32_t card_id) override { return getHilite(card_id); }
    void setHiliteOnCard(uint32_t card_id, bool hilite) override {
        setHiliteAndRedraw(card_id, hilite ? 1 : 0);
    }
    void setShownAsDefault(bool shown);
    // Sets or clears the default property; an open button becomes or stops being the card's
    // default button.
    void setDefault(bool is_default);

    // Activation by an accelerator, a mnemonic, Space and Return, or the library.
    void activate(uint32_t key);

    // Labels and texts.
    // The label when one is set, else the name.
    XoStringRef getEffectiveLabel() const;
    XoStringRef getLabel() const { return m_label; }
    // Stores the label (null or empty clears the label flag) with the effects of the property.
    void setLabel(XoStringRef label);
    XoStringRef getText() const { return m_text; }
    void setText(XoStringRef text);
    XoNameRef getMenuName() const { return m_menu_name; }
    void setMenuName(XoNameRef name);
    XoStringRef getAccelText() const { return m_accel_text; }
    void setAccelText(XoStringRef text);
    uint32_t getAccelKey() const { return m_accel_key; }
    uint8_t getAccelMods() const { return m_accel_mods; }
    void setAccelerator(uint32_t key, uint8_t mods);
    uint8_t getMnemonic() const { return m_mnemonic; }
    void setMnemonic(uint8_t mnemonic);
    uint16_t getLabelWidth() const { return m_label_width; }
    void setLabelWidth(uint16_t width);
    uint16_t getMenuHistory() const { return m_menu_history; }
    uint16_t getMenuLines() const { return m_menu_lines; }
    void setMenuLines(const uint16_t* lines);
    uint8_t getMenuMouseButton() const { return m_menu_mouse_button; }
    void setMenuMouseButton(uint8_t button) { m_menu_mouse_button = button; }
    void setMenuMode(uint8_t mode);
    uint8_t getMenuItemKind() const { return m_menu_item_kind; }
    uint8_t getIconGravity() const { return m_icon_gravity; }
    void setIconGravity(uint8_t gravity);
    bool getPickUsesName() const { return m_pick_uses_name; }
    void setPickHandler(XoButtonPickHandler handler) { m_pick_handler = handler; }
    uint8_t getMouseWithin() const { return m_mouse_within; }

    // Icons.
    uint32_t getIconId(XoButtonIconSlot slot) const;
    // Sets a slot; with any slot non-zero showIcon and the has-icons flag are set, else both are
    // cleared and the record freed.
    void setIconId(XoButtonIconSlot slot, uint32_t id);
    // The image whose id or name is given, looked up from the button.
    XoImage* resolveImage(uint32_t id) const;
    uint32_t resolveImageName(XoStringRef name) const;
    // Chooses and opens the icon the states ask for.
    void updateIcon();
    XoImage* getShownIcon() const;
    // Where the icon of an icon-only button is drawn: centred inside the margins.
    XoPoint iconOrigin(XoImage* icon) const;
    // The icon whose mask is an icon-only button's shape.
    XoImage* shapeIcon();
    bool hasIcons() const { return m_icons != nullptr; }
    void redrawUnlessIconOnly();
    bool isIconOnly() const;

    // Menus (controls/button_menu.cpp).
    // The menu stack (named or none); whether the menu is valid afterwards.
    bool findMenu(bool rebuild);
    XoObject* getMenu() const { return m_menu.get(); }
    void freeMenu(bool force);
    // Opens the menu (with grab the pointer is grabbed for its window); false when nothing opened.
    bool openMenu(bool grab);
    // The item of the open menus under a point of the button's stack (the deepest menu first);
    // r_over_menu says whether the point lies over any of them.
    XoButton* itemAt(XoPoint point, bool& r_over_menu);
    // The item under the point shows armed; a cascade item there opens its submenu.
    void trackMenu(XoPoint point);
    // The item is picked: the menus close, an option menu shows it, the pick is delivered.
    void pickItem(XoButton* item);
    // The keyboard inside an open menu (the focus of a menu is its item shown armed): the
    // focused item, the button whose menu is the deepest open one of the chain from this
    // button, moving the focus by a step (skipping separators and disabled items, wrapping),
    // the neighbouring pulldown of the card (step -1 the previous) and handing the open menu
    // over to another menu button.
    XoButton* getMenuFocus() const;
    XoButton* getDeepestMenu();
    XoButton* moveMenuFocus(int32_t step);
    XoButton* neighbourPulldown(int32_t step);
    void switchMenuTo(XoButton* other);
    // A key while the menu is open; answers whether it was taken.
    bool handleMenuKey(uint32_t key);
    // Sets pickUsesName on every item of the menu and of its cascades' menus.
    void setPickUsesName(bool flag);
    bool hasLiveMenu() const;
    // Sends the pick (the hook first): "menuPick" with the text and the previous text.
    uint32_t sendPick(XoStringRef picked, XoStringRef previous);
    void menuPicked(XoStringRef picked);
    void setMenuHistory(uint16_t number);
    void storeMenuHistory(uint16_t number);
    // Option and combo box buttons show the current item; answers whether the label changed.
    bool syncLabel();
    // The tabs of a tabbed button.
    uint32_t getTabCount() const { return m_tab_count; }
    XoStringRef getTab(uint32_t index) const { return index < m_tab_count ? m_tabs[index] : nullptr; }
    void setTabsFromText();
    void clearTabs();
    uint16_t getTabWidth(uint32_t index) const;
    uint16_t getTabsWidth() const;
    uint16_t hitTab(int16_t start_x) const;
    // The formatted sizes (0 for a closed button).
    int16_t getFormattedWidth();
    int16_t getFormattedHeight();
    // The current item's character range in the text (0, 0 when there is none).
    void getCurrentItemRange(uint32_t& r_offset, uint32_t& r_length) const;
    bool getSelectedChunk(XoStringRef& r_text);
    bool getSelectedLine(XoStringRef& r_text);
    bool getSelectedText(XoStringRef& r_text);

    // What the menu builder sets as it makes item buttons.
    void setFlagsValue(uint32_t flags) { m_flags = flags; }
    void setMenuItemKind(uint8_t kind) { m_menu_item_kind = kind; }
    void setMnemonicValue(uint8_t mnemonic) { m_mnemonic = mnemonic; }
    void setAcceleratorValue(uint32_t key, uint8_t mods) {
        m_accel_key = key;
        m_accel_mods = mods;
    }
    void setAccelTextValue(XoStringRef text);
    void setLabelValue(XoStringRef label);
    void setMenuValue(XoObject* menu);
    void setPickUsesNameValue(bool flag) { m_pick_uses_name = flag; }
    // The armed look of an item under the pointer (redrawn when it changes).
    void setArmedShown(bool armed);

    uint32_t getBorderWidthValue() const { return m_border_width; }
    int32_t getShadowOffset() const { return m_shadow_offset; }

    // The combo box's entry field (owned, embedded in the button), or null.
    XoField* getEntryField() const { return m_entry_field; }
    void setEntryFieldValue(XoField* field) { m_entry_field = field; }
    // Where the entry field lies in the button: the rectangle inside the border, less the arrow.
    XoRectangle getEntryFieldRect() const;

    // The button's redraw and the layout flag of the properties.
    void redraw();
    void layoutChanged();

  private:
    struct Icons;
    friend struct XoButtonInput;

    uint32_t saveFields(XoObjectOutputStream& stream, uint32_t part, uint32_t version);
    uint32_t loadFields(XoObjectInputStream& stream, uint32_t version);
    XoCardData* findCardEntry(uint32_t card_id);
    uint32_t effectiveCardId(uint32_t card_id) const;
    uint32_t currentCardId() const;
    void applyShownHilite(uint32_t value);
    void releaseIcons();
    // The mnemonic tables: the character of the label at the mnemonic.
    void removeMnemonic();
    void enterMnemonic();
    // The button's number among the buttons of its card (for the chunk texts).
    uint32_t numberOnCard();
    // The refresh after a font or enabled change.
    void refreshMenu();

    XoCardData* m_card_data = nullptr;
    Icons* m_icons = nullptr;
    XoStringRef m_label = nullptr;
    XoNameRef m_menu_name = nullptr;
    XoStringRef m_text = nullptr;
    XoObjectHandle m_menu;
    XoField* m_entry_field = nullptr;
    XoStringRef m_accel_text = nullptr;
    XoStringRef* m_tabs = nullptr;
    uint32_t m_tab_count = 0;
    uint32_t m_accel_key = 0;
    uint16_t m_menu_history = 1;
    uint16_t m_menu_lines = 5;
    uint16_t m_label_width = 0;
    int16_t m_family = 0;
    uint8_t m_menu_depth = 0;
    uint8_t m_menu_mouse_button = 1;
    uint8_t m_menu_mode = 0;
    uint8_t m_accel_mods = 0;
    uint8_t m_mnemonic = 0;
    uint8_t m_menu_item_kind = 0;
    uint8_t m_icon_gravity = 0;
    bool m_pick_uses_name = false;
    uint8_t m_mouse_within = 0;
    bool m_animation_pending = false;
    XoButtonPickHandler m_pick_handler = nullptr;
};

// The keys the stacks give the buttons: an accelerator of the open stacks (with the current
// modifiers), Return and Enter for the card's default button. True when a button took the key.
// Mnemonics are in the stack's own table (XoStack::addMnemonic), which activates the button.
bool XoButtonHandleAcceleratorKey(XoObject* stack, uint32_t key);
// Activates the object when it is a button (the stacks' activation hook).
void XoButtonActivateObject(XoObject* object, uint32_t key);
bool XoButtonHandleDefaultKey(XoObject* card, uint32_t key);
// An image by id (when not 0) or by name, in the given stack first, then the open stacks (the
// icons' lookup; resolve image uses it too).
XoImage* XoButtonFindImageInOpenStacks(uint32_t id, XoStringRef name, XoStack* first = nullptr);

// The button's property table (over the control's) and its value types.
extern const XoPropertyEnumType kXoButtonStyleType;
extern const XoPropertyEnumType kXoButtonMenuModeType;
extern const XoPropertyEnumType kXoButtonGravityType;
extern const XoPropertySetType kXoButtonAcceleratorModifiersType;
extern const XoPropertyCustomType kXoButtonIconType;
extern const XoPropertyTable kXoButtonPropertyTable;
