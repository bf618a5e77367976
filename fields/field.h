// The field control (object type 60): a control that shows, lays out and edits styled text made
// of paragraphs. Its text is kept per card (one XoCardData record per card id, or one record of
// id 0 for shared text); while the field is open the record of the current card lends its
// paragraphs to the field, which owns them for layout (as their XoParagraphOwner) until it closes
// or the card changes. The field also keeps the vertical scroll of each card it was shown on, its
// tab stops and alignments, its label and its two embedded scrollbars.
//
// Its record (kind 10) in stack files:
//
//   byte 10, the object base record; the left, right, top and bottom margins and the first
//   indent (i16 each); with flag 0x4000000 the tab count and the tab stops (u16 each); the custom
//   property sets; the text records (kind 11, one per card, or the id-0 record only for shared
//   text); then the vertical and the horizontal scrollbar records (kind 15). Its extended block
//   starts with a tag whose kind is a mask (1 text direction, 2 tab alignments, 4 keyboard type,
//   8 return-key type) and holds those values before the object's own extended data.
#pragma once

#include "fields/paragraph.h"
#include "fields/paragraph_owner.h"
#include "objects/control.h"
#include "objects/object_handle.h"

#include <cstdint>
#include <utility>
#include <vector>

class XoCardData;
class XoImage;
class XoExpression;
class XoScrollbar;

// The field's meanings of the object's flags word.
inline constexpr uint32_t kXoFieldFlagVGrid = 0x1;
inline constexpr uint32_t kXoFieldFlagHGrid = 0x2;
inline constexpr uint32_t kXoFieldFlagTextAlignMask = 0x600;
inline constexpr uint32_t kXoFieldFlagAutoTab = 0x4000;
inline constexpr uint32_t kXoFieldFlagDontSearch = 0x8000;
inline constexpr uint32_t kXoFieldFlagDontWrap = 0x10000;
inline constexpr uint32_t kXoFieldFlagFixedLineHeight = 0x20000;
inline constexpr uint32_t kXoFieldFlagLockText = 0x40000;
inline constexpr uint32_t kXoFieldFlagShowLines = 0x80000;
inline constexpr uint32_t kXoFieldFlagSharedText = 0x100000;
inline constexpr uint32_t kXoFieldFlagListBehavior = 0x200000;
inline constexpr uint32_t kXoFieldFlagHScrollbar = 0x400000;
inline constexpr uint32_t kXoFieldFlagVScrollbar = 0x800000;
inline constexpr uint32_t kXoFieldFlagMultipleHilites = 0x1000000;
inline constexpr uint32_t kXoFieldFlagNoncontiguousHilites = 0x2000000;
inline constexpr uint32_t kXoFieldFlagTabStops = 0x4000000;
inline constexpr uint32_t kXoFieldFlagNoAutoHilite = 0x10000000;
inline constexpr uint32_t kXoFieldFlagToggleHilites = 0x20000000;
inline constexpr uint32_t kXoFieldFlagThreeDHilite = 0x40000000;
inline constexpr uint32_t kXoFieldFlagAutoArm = 0x80000000;

// The field's use of the state word (beside the object's and the control's).
inline constexpr uint32_t kXoFieldStateImporting = 0x2;
inline constexpr uint32_t kXoFieldStateMouseDown = 0x20;
inline constexpr uint32_t kXoFieldStateSelecting = 0x2000;
inline constexpr uint32_t kXoFieldStateCursorSet = 0x10000;
inline constexpr uint32_t kXoFieldStateEdited = 0x20000;
inline constexpr uint32_t kXoFieldStateDragOver = 0x100000;
inline constexpr uint32_t kXoFieldStateDragMayStart = 0x200000;
inline constexpr uint32_t kXoFieldStateFocusByPress = 0x2000000;
inline constexpr uint32_t kXoFieldStateSendingTextChanged = 0x4000000;

// The engine's field defaults.
inline constexpr int16_t kXoFieldDefaultMargin = 8;
inline constexpr int16_t kXoFieldWideMargin = 14;
inline constexpr uint16_t kXoFieldDefaultScrollbarWidth = 20;

// The styles ("Interface.FieldStyle").
enum XoFieldStyle : int32_t {
    kXoFieldStyleScrolling = 0,
    kXoFieldStyleRectangle = 1,
    kXoFieldStyleTransparent = 2,
    kXoFieldStyleShadow = 3,
    kXoFieldStyleOpaque = 4,
};

// The field that owns text input and the text selection, and the one that took the last press.
extern XoObjectHandle Xofocusfield;
extern XoObjectHandle Xopressfield;
// The field that shows the caret, and whether the caret is in its shown phase of the blink.
extern XoObjectHandle Xocaretfield;
extern bool Xocaretvisible;
// The field that started a drag.
extern XoObjectHandle Xodragfield;
// The field an input method composes in (field_composition.cpp), null when none composes.
extern XoObjectHandle Xocomposingfield;

class XoField : public XoControl, public XoParagraphOwner {
  public:
    // Closed, no card data; traversal on and fixed line heights; margins 8; text direction auto.
    XoField();
    // The control part, the first indent, the text direction, cursor movement and keyboard
    // types, the scrollbar width, tab stops and alignments, the label, a copy of every text
    // record and of the scrollbars; not the scroll, the selection or the per-card scrolls.
    XoField(const XoField& source);
    ~XoField() override;

    static XoField* From(XoObject* object);

    // Object and control operations the field overrides.
    uint32_t getTypeCode() const override;
    const char* getTypeName() const override;
    const XoPropertyTable* getPropertyTable() const override;
    bool visitSelf(XoObjectVisitor* visitor) override;
    bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override;
    uint32_t save(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                  uint32_t version) override;
    uint32_t saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) override;
    // The record after its kind byte.
    uint32_t load(XoObjectInputStream& stream, uint32_t version) override;
    uint32_t loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) override;
    void open() override;
    void close() override;
    void setRect(const XoRectangle& rect) override;
    void textLayoutChanged() override;
    bool recomputeFont(XoFont* parent_font, bool force) override;
    uint32_t getMinimumStackFileVersion() const override;
    // The border, the text area and the scrollbars; while focused with a border, the focus
    // border round it (field_draw.cpp).
    void draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) override;
    // The focus border's width while focused, unless the look is "Windows 95", the border width
    // is 0 or the focus border is hidden.
    uint16_t getTransientMargin() const override;
    XoControl* clone(bool attach, uint32_t placement, bool invisible) override;
    void removeCardData(uint32_t card_id) override;
    void maintainCardData() override;
    bool hscroll(int32_t delta, bool redraw) override;
    bool vscroll(int32_t delta, bool redraw) override;
    void readScrollbars() override;
    void resetScrollbars() override;
    void setScrollbars(bool move_only) override;
    void scrollbarDeleted(XoObject* scrollbar) override;
    void focusIn() override;
    void focusOut() override;
    bool handleKeyDown(XoStringRef text, uint32_t key) override;
    bool handleMouseMove(int16_t x, int16_t y) override;
    void handleMouseLeave() override;
    bool handleMouseDown(uint16_t button) override;
    bool handleMouseUp(uint16_t button, bool release) override;
    bool handleDoubleDown(uint16_t button) override;
    bool handleDoubleUp(uint16_t button) override;
    void handleTimer(XoNameRef message, XoParameter* parameters) override;
    // Replays an undo record of the field's typing or deleting (kinds 4 to 6), rewriting it to
    // describe the reverse; other kinds go to the control (field_editing.cpp).
    void undo(XoUndoRecord* record) override;
    void freeUndo(XoUndoRecord* record) override;
    // Setters that lay the text out again.
    void SetTextHeight(XoExecContext& context, const uint16_t* height) override;
    void SetTextFont(XoExecContext& context, XoStringRef font) override;
    void SetTextSize(XoExecContext& context, const uint16_t* size) override;
    void SetTextStyle(XoExecContext& context, uint16_t style) override;
    void SetShowBorder(XoExecContext& context, bool show) override;
    void SetBorderWidth(XoExecContext& context, uint16_t width) override;
    void SetOpaque(XoExecContext& context, bool opaque) override;
    void SetShadow(XoExecContext& context, bool is_boolean, int16_t value) override;
    void SetThreeD(XoExecContext& context, bool three_d) override;
    void SetEnabled(XoExecContext& context, uint32_t part, bool enabled) override;
    void SetDisabled(XoExecContext& context, uint32_t part, bool disabled) override;
    void SetWidth(XoExecContext& context, uint16_t width) override;
    void SetEffectiveWidth(XoExecContext& context, uint16_t width) override;
    void SetHeight(XoExecContext& context, uint16_t height) override;
    void SetEffectiveHeight(XoExecContext& context, uint16_t height) override;
    void SetRect(XoExecContext& context, const XoRectangle& rect) override;
    void SetEffectiveRect(XoExecContext& context, const XoRectangle& rect) override;
    void SetLeftMargin(XoExecContext& context, int16_t margin) override;
    void SetRightMargin(XoExecContext& context, int16_t margin) override;
    void SetTopMargin(XoExecContext& context, int16_t margin) override;
    void SetBottomMargin(XoExecContext& context, int16_t margin) override;
    void SetMargins(XoExecContext& context, const XoMargins& margins) override;

    // What the paragraphs ask of their owner.
    void getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const override;
    XoFont* getTextFont() const override { return m_text_font; }
    uint32_t getTextAlign() const override;
    int16_t getFirstIndent() const override { return m_first_indent; }
    void getTabStops(const uint16_t*& r_stops, uint16_t& r_count) const override;
    void getTabAligns(const int32_t*& r_aligns, uint16_t& r_count) const override;
    bool getHGrid() const override { return hasFlag(kXoFieldFlagHGrid); }
    bool getVGrid() const override { return hasFlag(kXoFieldFlagVGrid); }
    bool getDontWrap() const override { return hasFlag(kXoFieldFlagDontWrap); }
    int32_t getLeftMargin() const override { return m_left_margin; }
    XoColor getBorderColor() const override;
    int32_t getLayoutWidth() const override;
    int32_t getTextDirection() const override { return m_text_direction; }
    bool hasFixedLineHeight() const override { return hasFlag(kXoFieldFlagFixedLineHeight); }
    XoParagraph* getParagraphs() const override { return m_paragraphs; }
    // Inline images (field_images.cpp): the image control a run's source names in the field's
    // stack, and its size while it exists.
    XoObject* openInlineImage(XoStringRef source) override;
    void closeInlineImage(XoObject* image) override;
    void getInlineImageSize(XoObject* image, int32_t& r_width, int32_t& r_height) const override;
    // The image a run shows when it still exists, else null.
    XoImage* liveInlineImage(const XoObject* image) const;

    // Per-card text. The record of a card (id 0 with shared text; id 0 otherwise means the
    // current card), made empty when missing and `create` is set.
    XoCardData* findCardData(uint32_t card_id, bool create);
    XoCardData* getCardDataList() const { return m_card_data; }
    // The paragraphs of a card: the shown ones for the shown card, else the record's (made when
    // missing); null when memory runs out.
    XoParagraph* paragraphsForCard(uint32_t card_id);
    // The id the field's text is kept under for a card: 0 with shared text, else the card's
    // (0 meaning the current card).
    uint32_t cardIdFor(uint32_t card_id);
    // Whether the field shows text now (open, with paragraphs).
    bool isShowingText() const { return m_paragraphs != nullptr; }

    // Layout: every shown paragraph laid out (forced or where needed), the text's width, height
    // and line metrics summed, the scrollbars updated.
    void relayout(bool force);
    // After a change of the field-wide layout inputs: everything laid out again, the scroll
    // kept (clamped), the scrollbars updated and the field redrawn; with `to_top` the scroll goes
    // back to 0.
    void layoutChanged(bool to_top);
    void redrawAll();
    int32_t getTextHeight() const { return m_text_height; }
    uint16_t getTextWidth() const { return m_text_width; }
    // The fixed line height (0 when lines take their own heights).
    uint16_t getFixedHeight() const { return m_fixed_height; }
    uint16_t getMaxAscent() const { return m_max_ascent; }
    uint16_t getMaxDescent() const { return m_max_descent; }

    // Geometry of the text area.
    int32_t getTextAreaWidth() const;
    int32_t getTextAreaHeight() const;
    XoRectangle getTextRect() const;
    int32_t getTextOriginX() const;
    int32_t getTextOriginY() const;
    // The visible width and height scrolling clamps against.
    int32_t getVisibleWidth() const;
    int32_t getVisibleHeight() const;
    int32_t getHScroll() const { return m_hscroll; }
    int32_t getVScroll() const { return m_vscroll; }
    // The y of a paragraph's top in field coordinates (paragraph y plus the text origin).
    int32_t getParagraphTop(const XoParagraph* paragraph) const;

    // Text: the plain text of a card's paragraphs (joined by line feeds) and replacing it (the
    // text split at line feeds, U+2029 and CR LF; the attributes of the first paragraph kept for
    // all, the caret put at the start). With `formatted`, single line feeds become spaces and
    // empty lines separate paragraphs.
    bool getText(uint32_t card_id, XoStringRef& r_text);
    bool setText(uint32_t card_id, XoStringRef text, bool formatted);
    // The plain text with a label before each list paragraph.
    bool getPlainText(uint32_t card_id, XoStringRef& r_text);
    // The text forms of a range of a card's text, counted with one separator after each
    // paragraph (fields/field_text_forms.cpp, through the export walker): plain text, with list
    // labels, formatted (a line feed at each wrapped line's end) and the styled array.
    bool exportAsText(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text);
    bool exportAsPlainText(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text);
    bool exportAsFormattedText(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text);
    bool exportStyledArray(uint32_t card_id, int32_t start, int32_t end, bool formatted, bool effective,
                           XoArrayRef& r_array);
    // The whole text of a card replaced by a styled array (one empty paragraph when the array
    // yields none), and by a paragraph list (taken over).
    bool setStyledText(uint32_t card_id, XoArrayRef array);
    // The HTML (native-encoded data) and RTF forms of a range, and the whole text replaced from
    // them (fields/field_text_forms.cpp over fields/rich_text.h).
    bool exportHtml(uint32_t card_id, int32_t start, int32_t end, bool effective, XoDataRef& r_data);
    bool exportRtf(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text);
    bool setHtmlText(uint32_t card_id, XoValueRef value);
    bool setRtfText(uint32_t card_id, XoStringRef rtf);
    bool installParagraphs(uint32_t card_id, XoParagraph* ring);
    // 0 when every paragraph's text is native, 1 when every one is Unicode, else -1.
    int32_t getEncoding(uint32_t card_id);
    // After sharedtext changed on an open field: the record that now applies takes the shown
    // paragraphs, and the one shown before takes the text the other held.
    void switchSharedText();
    // The text with each wrapped line ending in a line feed (the field must be open).
    bool getFormattedText(XoStringRef& r_text);
    // The heights of the pages the text fills at the text area's height, and each page's first
    // and last character (1-based).
    bool getPageHeights(std::vector<int32_t>& r_heights, std::vector<std::pair<int32_t, int32_t>>* r_ranges);
    // The caret and selection reset: the caret at the start of the first paragraph, the scroll 0.
    void resetSelectionState();
    // "textChanged" to the field, unless one is being sent.
    void signalTextChanged();

    // Editing and selection (field_input.cpp), the entry points of keys and the mouse in card
    // coordinates. keyDown takes the key code and the typed text after the script had its say:
    // arrows (Shift extends, Control moves by words), Home and End (Control: the whole text),
    // Page Up and Down, Backspace and Delete (Control: by words), Return (a new paragraph unless
    // "returnInField" is handled) and typed text; a locked field swallows the editing keys.
    bool keyDown(XoStringRef text, uint32_t key);
    bool mouseDownAt(int16_t x, int16_t y, uint16_t button);
    bool mouseMoveTo(int16_t x, int16_t y);
    bool mouseUpAt(int16_t x, int16_t y, uint16_t button);
    // The caret at an index of a shown paragraph; with `extend` the anchor stays.
    void placeCaret(XoParagraph* paragraph, int32_t index, bool extend);
    bool getCaretPosition(XoParagraph*& r_paragraph, int32_t& r_index) const;
    bool hasSelection() const;
    void clearSelection();
    // The paragraph and index under a point in card coordinates.
    bool indexAtPoint(int32_t x, int32_t y, XoParagraph*& r_paragraph, int32_t& r_index) const;
    // The caret's rectangle in card coordinates.
    XoParagraphRect getCaretRectangle();
    void scrollToCaret();
    bool typeText(XoStringRef text);
    bool deleteAtCaret(bool forwards, bool word);
    bool newParagraph();
    bool moveCaretBy(uint32_t kind, bool extend);
    bool moveCaretByLine(int32_t lines, bool extend);

    // Text ranges (field_ranges.cpp; the index model is fields/field_ranges.h's). Replaces a range
    // of a card's text by the text (line feeds make paragraphs): the runs around it keep their
    // styles, and the new text takes the style of the first character it replaces (or of the
    // run it is typed into). A start of kXoFieldIndexEnd appends. The edited bit is cleared, the
    // undo list too when it holds this field's record, unless `keep_undo`; when the card's text
    // is shown the found box and the selection go, the caret stands after the new text and the
    // text is laid out and redrawn. Without `replaced_style` the new text takes the style of the
    // text before the range instead.
    bool replaceText(uint32_t card_id, int32_t start, int32_t end, XoStringRef text, bool keep_undo,
                     bool replaced_style = true);
    // Sorts a card's lines (paragraphs, which keep their styles; a last empty line stays last)
    // by the sort command's order, kind and key; other chunk types sort the plain text, which
    // replaces the field's (field_sort.cpp). False when the sort fails.
    bool sortLines(XoExecContext& context, uint32_t card_id, uint32_t chunk_type, bool ascending,
                   uint32_t kind, XoExpression* key);
    // The selection of the shown text as indices (graphemes when asked); false when nothing is
    // shown. An empty range is the caret. A list field's is its run of hilited lines.
    bool getSelectedRange(int32_t& r_start, int32_t& r_end, bool in_chars) const;
    // The plain text of the selection (empty without one); a list field's hilited lines.
    bool getSelectedText(XoStringRef& r_text);
    // Selects a range of the shown text, the caret at its end; the field becomes the focus field.
    // A list field hilites the lines the range touches instead.
    // With `notify` the caret is scrolled into view and the field redrawn.
    bool setSelection(int32_t start, int32_t end, bool take_focus, bool notify);

    // The clipboard (field_editing.cpp). The selected parts of the text as a new paragraph list
    // (null without a selection); the selection pickled as styled text; copy and cut of the
    // selection to the system clipboard (cleared first); copy and cut of a range of a card's
    // text when the field shows that card. Pasting inserts a paragraph list at the caret in
    // place of the selection with one undo record (an unlocked, open field of a stack that may
    // be changed only); the list is deleted afterwards when asked, whatever happens.
    XoParagraph* copySelectedParagraphs() const;
    bool selectionAsStyledData(XoDataRef& r_data) const;
    bool copySelection();
    bool cutSelection();
    bool copyRange(uint32_t card_id, int32_t start, int32_t end);
    bool cutRange(uint32_t card_id, int32_t start, int32_t end);
    bool pasteParagraphs(XoParagraph* paragraphs, bool delete_after);

    // Carries out an action of the key-binding tables (field_key_bindings.h) for the key and its
    // typed text (field_editing.cpp); false when the field does not take the key.
    bool doKeyAction(uint32_t action, XoStringRef text, uint32_t key);
    // The caret (field_caret.cpp): shown in the focused, unlocked field at the caret paragraph's
    // insertion point, blinking at the blink rate; drawn last over the text.
    void showCaret();
    void hideCaret();
    void drawCaret(XoContext* context);
    // A focused list field frames the line the keys move (dotted under the "Windows 95" look).
    void drawListFocus(XoContext* context);
    // Input-method composition (field_composition.cpp): the text an input method composes stands
    // in the field at the caret (no undo record, no "textChanged"), underlined, with the caret
    // at the composition's cursor, until it ends. Offsets count UTF-16 units of the composition;
    // the cursor is set in bytes (two to a unit). Ending with `commit` deletes the composed text
    // (the input method's result is typed after it); without, the composed text stays as one
    // undoable typing. Cancelling deletes it. `notify` tells the input method (the mode's
    // XoModeUpdateIme).
    void beginComposition();
    void endComposition(bool commit, bool notify);
    void cancelComposition(bool notify);
    bool replaceCompositionText(const XoUnichar* chars, uint32_t count);
    void setCompositionCursor(uint32_t bytes);
    void setConvertedClause(int32_t start, int32_t end);
    bool getCompositionRange(int32_t& r_start, int32_t& r_end) const;
    void deleteCompositionText();
    // The caret rectangle (card coordinates) at an offset of the composition (-1 its cursor);
    // false past its end. Without composed text, the caret's.
    bool compositionCaretRect(int32_t offset, XoRectangle& r_rect);
    bool isComposing() const;
    // A hilited line of a list (its rectangle across the text area) framed by a 3-D border of
    // the field's border width when threeDHilite is set.
    void drawThreeDHilite(XoContext* context, const XoRectangle& rect);
    // The converted clause of the composition (offsets into the composed text; equal when none).
    bool getConvertedClause(int32_t& r_start, int32_t& r_end) const;
    // Input methods switched on for text entry (an unlocked field gaining the focus) or off.
    void activateInputMethod(bool on);

    // List fields (field_list.cpp): each paragraph is a line, hilited whole.
    bool isListField() const { return hasFlag(kXoFieldFlagListBehavior); }
    // The list of a popup menu ("autoarm", "locktext" and "listbehavior" all set).
    bool isPopupList() const;
    // The 1-based numbers of the hilited lines in order (none unless open in list behaviour).
    void getHilitedLines(std::vector<uint32_t>& r_lines) const;
    // The range from the start of the first hilited line to the end of the run of hilited lines
    // that follows it (without the last one's separator); false when no line is hilited.
    bool getHilitedRun(int32_t& r_start, int32_t& r_end) const;
    // The texts of every hilited line joined by line feeds (empty when none is).
    bool getHilitedText(XoStringRef& r_text) const;
    // Hilites exactly the listed lines (numbers past the text are skipped); the first becomes the
    // focus line, scrolled into view when asked.
    void setHilitedLines(const uint32_t* lines, size_t count, bool scroll);
    void unhiliteAllLines();
    // The line (paragraph) of a 1-based number, or null.
    XoParagraph* lineAt(uint32_t number) const;
    uint32_t lineNumberOf(const XoParagraph* line) const;
    // A popup-menu list hilites only the line under a point of its text area; true on a change.
    bool hiliteLineAtPoint(int16_t x, int16_t y);
    // The pointer in list and locked fields (and Control-presses on links), in card coordinates:
    // hilites by the gestures of the list flags, links pressed and clicked, and the messages.
    bool pointerMouseDown(int16_t x, int16_t y, uint16_t button);
    // A press asks the stack for the keyboard focus (the card's focused control gives it up);
    // a field whose stack is not open takes it itself. False when the press removed the field.
    bool takeFocusByPress();
    bool pointerMouseMove(int16_t x, int16_t y);
    bool pointerMouseUp(int16_t x, int16_t y, uint16_t button);
    // Whether a press went through the pointer path (until its release).
    bool hasPointerPress() const { return m_pointer_press; }
    // The embedded scrollbars take the mouse before the text (field_input.cpp): a press on one
    // grabs it until the release; a move over one while the field holds no press of its own.
    bool scrollbarsTakeMove(int16_t x, int16_t y);
    // Whether the field's stack is in the browse tool (a field without a stack counts as one).
    bool browsing();
    // The arrows (left and right as up and down), Home, End and the page keys of a list field;
    // false for other keys.
    bool listKeyDown(uint32_t key);

    // The line under a y of card coordinates, or null below the last line.
    XoParagraph* lineAtPoint(int16_t y) const;

    // Fields made for buttons (field_combo.cpp). The entry field of a combo box: the button
    // becomes its owner, it takes the button's id and name, no border, the look's margins, and
    // the flags of an editable one-line field; the text is set. The list of a popup menu: a
    // locked list field of fixed line height (the given text height) that hilites the line
    // under the pointer, with a vertical scrollbar when asked; the text is set.
    bool makeComboEntry(XoObject* button, XoStringRef text);
    bool makeMenuList(XoStringRef text, uint16_t text_height, bool scrollbar);
    bool isPopupMenuList() const { return m_popup_menu; }

    // Dragging text (field_drag.cpp). The source: a press inside the selection of the focused,
    // unlocked field only marks that a drag may start; a move of the drag distance starts the
    // dispatcher's drag, a release without one places the caret at the press point. The drag start
    // sends "dragStart" and puts the selection (a list's hilited lines) on the drag board.
    bool pressMayStartDrag(int16_t x, int16_t y);
    bool dragMayStartMove(int16_t x, int16_t y);
    bool dragMayStartRelease(int16_t x, int16_t y);
    bool handleDragStart() override;
    // The cursors (field_cursor.cpp): the text cursor while the pointer is over the editable text
    // in the browse tool (the stack's field-cursor count raised once, the cursor state bit), the
    // arrow over the selection of the focused field (a drag may start there; the stack keeps that
    // cursor while the field manages it), and both given back when the pointer leaves.
    void updateCursor(int16_t x, int16_t y, bool handled);
    // The selection clipboard (field_selection_clipboard.cpp): the end of a mouse selection puts
    // the selected text on it (an empty one gives the engine's up); a middle click in an editable
    // field pastes it at the click, a short text character by character as keys (those whose
    // "keyDown" is answered left out).
    void offerSelection();
    bool pasteSelectionAt(int16_t x, int16_t y);
    bool pasteTextAtPress(int16_t x, int16_t y, XoStringRef text);
    void setDragCursor(int16_t x, int16_t y);
    void releaseCursor();
    bool pointInSelection(int16_t x, int16_t y) const;
    // Whether the drag's content is this field's selection, and the end of its drag.
    bool dragsSelection() const;
    void endTextDrag();
    // The destination: a drop caret shown while the drag is over the field (when its text can
    // change and the board holds text), following the pointer and choosing the action (a move,
    // a copy with Control); its index in the text (-1 when none is shown).
    bool beginDropCaret();
    void endDropCaret();
    void dropCaretAtMouse();
    bool showsDropCaret() const { return hasState(kXoFieldStateDragOver); }
    int32_t getDropIndex() const;
    XoRectangle getDropCaretBox();
    // The drop: the selection moved to an index (one undo record of kind 7, the moved text
    // selected), the board's paragraphs inserted at an index (an insertion record, selected), a
    // dragged range deleted from the source; each false in a locked or closed field.
    bool moveSelectionTo(int32_t index);
    bool insertDropAt(int32_t index, const XoParagraph* ring);
    bool deleteDraggedRange(int32_t start, int32_t end);
    bool lastUndoIsInsertion() const;

    // Links (field_links.cpp): the link under a point (the whole range of its runs).
    bool linkAtPoint(int16_t x, int16_t y, XoParagraph*& r_paragraph, int32_t& r_start, int32_t& r_end) const;
    bool pressLinkAt(int16_t x, int16_t y);
    // The pressed link shows pressed while the point is over it.
    void trackLinkTo(int16_t x, int16_t y);
    // The release of a pressed link: inside and still pressed, it becomes visited and
    // "linkClicked" is sent; true when that was answered (or the field went away).
    bool releaseLink(bool inside);

    // The found box, drawn round a range of the shown text until cleared: indices into the
    // text with one separator between paragraphs (as the plain text counts them).
    void setFound(int32_t start, int32_t end);
    void clearFound() { setFound(0, 0); }
    bool hasFound() const { return m_found_start != m_found_end; }
    int32_t getFoundStart() const { return m_found_start; }
    int32_t getFoundEnd() const { return m_found_end; }

    // Values the properties read and set.
    int16_t getFirstIndentValue() const { return m_first_indent; }
    void setFirstIndentValue(int16_t indent) { m_first_indent = indent; }
    int32_t getTextDirectionValue() const { return m_text_direction; }
    void setTextDirectionValue(int32_t direction) { m_text_direction = direction; }
    int32_t getCursorMovement() const { return m_cursor_movement; }
    void setCursorMovement(int32_t movement) { m_cursor_movement = movement; }
    uint32_t getMobileTypes() const { return m_mobile_types; }
    void setMobileTypes(uint32_t types) { m_mobile_types = types; }
    uint16_t getScrollbarWidth() const { return m_scrollbar_width; }
    void setScrollbarWidthValue(uint16_t width);
    XoStringRef getLabel() const { return m_label; }
    // Replaces the label (null is empty).
    void setLabel(XoStringRef label);
    uint16_t getTabCount() const { return m_tab_count; }
    const uint16_t* getTabStopArray() const { return m_tab_stops; }
    // Replaces the tab stops by a copy (none for 0: the field's flag cleared).
    bool setTabStops(const uint16_t* stops, uint16_t count);
    uint16_t getTabAlignCount() const { return m_tab_align_count; }
    const int32_t* getTabAlignArray() const { return m_tab_aligns; }
    bool setTabAligns(const int32_t* aligns, uint16_t count);
    XoScrollbar* getHScrollbar() const { return m_hscrollbar; }
    XoScrollbar* getVScrollbar() const { return m_vscrollbar; }
    // Shows (a copy of the template scrollbar) or removes one of the scrollbars.
    void setShowScrollbar(bool horizontal, bool show);
    XoFieldStyle getStyle() const;
    void setStyle(XoFieldStyle style);

  private:
    void copyCardData(const XoField& source);
    void attachParagraphs();
    void detachParagraphs();
    void storeParagraphs();
    void adoptScrollbar(XoScrollbar* scrollbar, bool vertical);
    bool storeCardScroll(uint32_t card_id, int32_t scroll);
    bool takeCardScroll(uint32_t card_id, int32_t& r_scroll);
    void openTextFont();
    void closeTextFont();
    uint32_t saveFieldRecord(XoObjectOutputStream& stream, uint32_t part, uint32_t version);
    uint32_t loadTextAndScrollbars(XoObjectInputStream& stream, uint32_t version);
    void drawText(XoContext* context, const XoRectangle& dirty);
    // The field's own grid lines in the text area: hGrid rules below the last paragraph (which
    // ends at y), vGrid lines at the tab stops from x over the area's height.
    void drawGrid(XoContext* context, const XoParagraph* last, const XoRectangle& area, int32_t x, int32_t y,
                  int32_t bottom);
    void applySelection();
    // The selection's two ends in text order.
    void getSelectionEnds(XoParagraph*& r_first, int32_t& r_first_index, XoParagraph*& r_last,
                          int32_t& r_last_index) const;
    bool deleteSelectedText();
    void textEdited();
    XoParagraph* paragraphAtY(int32_t y, int32_t& r_top) const;
    // The word or the line (with its separator) around a point, as an anchor and a caret.
    bool unitAtPoint(int32_t x, int32_t y, uint8_t unit, XoParagraph*& r_paragraph, int32_t& r_start,
                     XoParagraph*& r_end_paragraph, int32_t& r_end) const;
    // Editing with undo records (field_editing.cpp).
    int32_t caretIndex() const;
    XoParagraph* copyRangeParagraphs(int32_t start, int32_t end) const;
    int32_t insertParagraphs(int32_t at, const XoParagraph* ring);
    void recordInsertion(int32_t at, int32_t length);
    void recordDeletion(int32_t at, XoParagraph* removed, bool paragraph_break);
    bool tabAction(XoStringRef text, bool shift);
    bool moveFocus(uint32_t action);
    bool scrollByAction(uint32_t action, bool shift);
    bool moveCaretAction(uint32_t action, bool extend);
    void deleteByAction(uint32_t action);
    bool caretWanted() const;
    bool canTakeDrop() const;
    // The drag-scroll timer ("internal2"): while the pointer of a selection or a drag lies beyond
    // the text rectangle the text scrolls toward it.
    bool pointerBeyondText() const;
    void scheduleDragScroll();
    void dragScrollTick();
    void redrawDropCaret();
    void undoMove(XoUndoRecord* record);
    bool lastUndoIsOwn(uint32_t kind) const;

    XoCardData* m_card_data = nullptr;
    // The vertical scroll of each card the field was shown on.
    struct CardScroll {
        uint32_t card = 0;
        int32_t scroll = 0;
    };
    std::vector<CardScroll> m_card_scroll;
    XoParagraph* m_paragraphs = nullptr;
    // The record whose paragraphs are shown.
    XoCardData* m_shown = nullptr;
    int32_t m_hscroll = 0;
    int32_t m_vscroll = 0;
    int32_t m_text_height = 0;
    uint16_t m_text_width = 0;
    int16_t m_first_indent = 0;
    uint16_t m_max_ascent = 0;
    uint16_t m_max_descent = 0;
    uint16_t m_fixed_height = 0;
    uint16_t m_scrollbar_width = kXoFieldDefaultScrollbarWidth;
    uint16_t m_tab_count = 0;
    uint16_t* m_tab_stops = nullptr;
    uint16_t m_tab_align_count = 0;
    int32_t* m_tab_aligns = nullptr;
    XoScrollbar* m_vscrollbar = nullptr;
    XoScrollbar* m_hscrollbar = nullptr;
    XoStringRef m_label = nullptr;
    int32_t m_text_direction = -1;
    int32_t m_cursor_movement = 0;
    uint32_t m_mobile_types = 0;
    XoFont* m_text_font = nullptr;
    // The paragraph with the caret, and the other end of the selection.
    XoParagraph* m_focus_paragraph = nullptr;
    XoParagraph* m_anchor_paragraph = nullptr;
    int32_t m_anchor_index = 0;
    // List gestures and the pressed link.
    void setLineHilite(XoParagraph* line, bool hilite);
    void hiliteLineRange(XoParagraph* from, XoParagraph* to);
    void listSelectLine(XoParagraph* line, bool extend, bool toggle);
    void scrollLineIntoView(const XoParagraph* line);
    bool isBelowText(int16_t y) const;
    void showLinkPressed(bool pressed);
    void forgetLink();
    bool m_pointer_press = false;
    bool m_popup_menu = false;
    // A text drag: where the press that may start it landed, whether this field's selection is
    // the drag's content, and the drop caret's index.
    int16_t m_press_x = 0;
    int16_t m_press_y = 0;
    bool m_dragging_selection = false;
    // The middle button was pressed in the browse tool over editable text: its release pastes.
    bool m_middle_press = false;
    int32_t m_drop_index = -1;
    bool m_list_toggle = false;
    bool m_list_toggled_off = false;
    bool m_list_changed = false;
    // Line numbers, so that no paragraph pointer outlives a change of the text.
    std::vector<uint32_t> m_list_kept;
    uint32_t m_link_line = 0;
    int32_t m_link_start = 0;
    int32_t m_link_end = 0;
    // The images inline runs show.
    std::vector<XoObjectHandle> m_inline_images;
    // The found range (see setFound).
    int32_t m_found_start = 0;
    int32_t m_found_end = 0;
    // A save lays the text out again afterwards.
    bool m_saving = false;
    // Where the caret was last drawn (card coordinates).
    XoRectangle m_caret_box = {0, 0, 0, 0};
    // A selection gesture: by characters (0), words (1, a double click) or lines (2, a triple
    // click), and the unit it started on.
    uint8_t m_select_unit = 0;
    XoParagraph* m_gesture_first = nullptr;
    int32_t m_gesture_first_index = 0;
    XoParagraph* m_gesture_last = nullptr;
    int32_t m_gesture_last_index = 0;
};

// What picks a line released over in a popup menu's list (the menu's button sets it): true when
// the line was picked.
using XoFieldMenuPickHandler = bool (*)(XoField* list, uint32_t line);
extern XoFieldMenuPickHandler Xofieldmenupickhandler;

// The field's property table (over the control's) and its value types.
extern const XoPropertyTable kXoFieldPropertyTable;
extern const XoPropertyEnumType kXoFieldStyleType;
extern const XoPropertyCustomType kXoFieldRangesType;
extern const XoPropertyCustomType kXoFieldTabAlignmentsType;

// Text forms of tab lists and alignments: "tabstops" (a value below the previous stop is a width)
// or "tabwidths" (every value a width); the alignment words "left", "center" and "right" (and
// "justify" when formatting). Reading fails on a word that is no number or alignment.
bool XoFieldParseTabList(bool widths, XoStringRef text, std::vector<uint32_t>& r_stops);
bool XoFieldFormatTabList(bool widths, const uint16_t* stops, uint16_t count, XoStringRef& r_text);
bool XoFieldParseTabAlignments(XoStringRef text, std::vector<int32_t>& r_aligns);
bool XoFieldFormatTabAlignments(const int32_t* aligns, uint16_t count, XoStringRef& r_text);
