// Paragraphs: one line of a field's text as scripts see it. A paragraph holds its characters
// (UTF-16, without any paragraph break), the ring of styled runs that tile them (created lazily:
// a paragraph read as bare text is one string until it is styled, drawn or edited), its share
// of the selection and caret, and its optional paragraph attributes (paragraph_attributes.h).
// It keeps the run invariants: once runs exist they tile the text from 0 to its length, and an
// empty run survives only as the paragraph's single run. The paragraph record of stack files
// (kinds 12 and 26) is read and written here, with the runs' records after it.
#pragma once

#include "fields/block.h"
#include "fields/line.h"
#include "fields/paragraph_attributes.h"
#include "fields/paragraph_owner.h"
#include "foundation/values/value.h"
#include "objects/dl_list.h"
#include "stacks/object_stream.h"

#include <cstdint>

class XoContext;
class XoObjectVisitor;

inline constexpr int32_t kXoParagraphNoIndex = 0x7FFFFFFF;
inline constexpr uint32_t kXoParagraphMaxLength = 0x7FFFFFFE;

enum : uint8_t {
    kXoParagraphSelectedFromStart = 0x01,
    kXoParagraphSelectedToEnd = 0x02,
    kXoParagraphLinesStale = 0x04,
};

// The record kinds of paragraphs and runs.
enum : uint8_t {
    kXoParagraphRecord = 12,
    kXoParagraphRecordWithAttributes = 26,
    kXoBlockRecord = 13,
    kXoBlockRecordWithAttributes = 27,
};

// How deleteRange leaves the runs at the deletion point.
enum XoParagraphDeleteMode : uint32_t {
    // A new plain empty run at the start: typing continues unstyled.
    kXoParagraphDeletePlain = 0,
    // Runs are only cut.
    kXoParagraphDeleteCut = 1,
    // An empty run with the deleted text's attributes: typing continues in its style.
    kXoParagraphDeleteKeepStyle = 2,
};

class XoParagraph : public XoDLList {
  public:
    // Empty text, no runs, no attributes, caret 0, no selection.
    XoParagraph();
    // Same owner, a copy of the text, runs and attributes; closed, no selection.
    XoParagraph(const XoParagraph& source);
    XoParagraph& operator=(const XoParagraph&) = delete;
    ~XoParagraph() override;
    // Whether the constructor could make the text (false only when memory ran out).
    bool isValid() const { return m_text != nullptr; }

    XoParagraph* next() const { return static_cast<XoParagraph*>(XoDLList::next()); }
    XoParagraph* previous() const { return static_cast<XoParagraph*>(XoDLList::previous()); }

    XoParagraphOwner* getOwner() const { return m_owner; }
    // The owner, or the default one.
    XoParagraphOwner& owner() const { return m_owner != nullptr ? *m_owner : XoParagraphOwnerDefault(); }
    void setOwner(XoParagraphOwner* owner) { m_owner = owner; }

    void open(XoFont* font);
    uint32_t close();
    bool isOpen() const { return m_open_count > 0; }
    bool visit(uint32_t style, uint32_t part, XoObjectVisitor& visitor);
    bool updateFonts(XoFont* font);

    // The text (lent) and a copy of it.
    XoStringRef getTextRef() const { return m_text; }
    bool getText(XoStringRef& r_text) const;
    uint32_t getLength(bool in_chars = false) const;
    bool setText(XoStringRef text);
    // Appends (clamped to the maximum length) and answers the run that took the text; null
    // when memory ran out.
    XoBlock* appendText(XoStringRef text);
    // The runs (null until needed) and the runs made when none exist.
    XoBlock* getBlocks() const { return m_blocks; }
    bool ensureBlocks();
    bool removeEmptyBlocks(XoBlock* from);
    bool mergeBlocks();
    // The run an index belongs to (see the field's caret and insertion rules); null only when
    // memory runs out.
    XoBlock* getBlockAt(int32_t index, bool for_insert, bool prefer_before);
    uint32_t countBlocks() const;

    // Editing: text inserted at the caret into the run that takes typing there (clamped to the
    // maximum length; the caret moves after it), and a range deleted with the runs cut.
    bool insertText(XoStringRef text, uint32_t start, uint32_t count);
    bool deleteRange(int32_t start, int32_t end, XoParagraphDeleteMode mode);
    // A new paragraph holding the text and runs from the index on, linked after this one.
    XoParagraph* split(int32_t index);
    // Appends the next paragraph of the ring and deletes it.
    bool join(bool keep_own_attributes);

    // Editing (paragraph_editing.cpp). Text with paragraph breaks goes in at the caret, each
    // break splitting the paragraph (r_last: the paragraph the caret ends in); true when one split.
    bool insertTextWithBreaks(XoStringRef text, XoParagraph*& r_last);
    // Deletes the selected range (the caret at its start) and clears the selection.
    bool deleteSelection();
    // Deletes by an editing kind around the caret (1 the character before, 2 the last code point
    // of its decomposition, 3 back to the word start, 4 the character after, 5 on to the word's
    // end, 6 back to the line's start, 9 on to the paragraph's end); -1 at the start and 1 at the
    // end when there is nothing to delete that way (the field joins paragraphs), else 0. The
    // deleted range is copied into r_removed when given.
    int32_t deleteChars(uint32_t kind, XoParagraph** r_removed);
    XoParagraph* splitAtCaret();
    // A new paragraph of the range with its runs and attributes.
    XoParagraph* copyRange(int32_t start, int32_t end) const;
    // Moves the caret by a movement kind (23-32, 40, 41, 44, 45); 0 when it moved, else the code
    // that sends the field to the neighbouring paragraph (24 backwards, 29 forwards, or the kind).
    // `visual_cursor` is the field's visual cursor movement.
    uint32_t moveCaret(uint32_t kind, bool logical, bool visual_cursor);
    bool isSelected() const;
    bool hasWholeSelection() const;
    // The selected range ((0, length) for a paragraph selected whole), else (caret, caret).
    void getSelectedRange(int32_t& r_start, int32_t& r_end) const;
    void setSelectionRange(int32_t start, int32_t end, bool from_start, bool to_end);
    void updateAnchor();
    void setWholeSelected(bool selected);
    // The range of the run and its neighbours with the same link text.
    void getLinkRange(const XoBlock* block, int32_t& r_start, int32_t& r_end) const;

    // Caret and selection.
    int32_t getFocusedIndex() const { return m_focused_index; }
    void setFocusedIndex(int32_t index) { m_focused_index = index; }
    void getSelection(int32_t& r_start, int32_t& r_end) const {
        r_start = m_start_index;
        r_end = m_end_index;
    }
    void setSelection(int32_t start, int32_t end) {
        m_start_index = start;
        m_end_index = end;
    }
    int32_t getAnchorIndex() const { return m_anchor_index; }
    void setAnchorIndex(int32_t index) { m_anchor_index = index; }
    bool getMovingLeft() const { return m_moving_left != 0; }
    void setMovingLeft(bool left) { m_moving_left = left ? 1 : 0; }
    bool getCaretAfter() const { return m_caret_after != 0; }
    void setCaretAfter(bool after) { m_caret_after = after ? 1 : 0; }
    uint8_t getState() const { return m_state; }
    void setState(uint8_t state) { m_state = state; }
    bool getNeedsLayout() const { return m_needs_layout; }
    void setNeedsLayout(bool needs) { m_needs_layout = needs; }
    int32_t getBaseDirection() const { return m_base_direction; }
    void setBaseDirection(int32_t direction) { m_base_direction = direction; }
    bool isRightToLeft() const { return m_base_direction == 1; }

    // Index operations (surrogate-aware; none changes the paragraph).
    int32_t nextChar(int32_t index) const;
    int32_t prevChar(int32_t index) const;
    int32_t nextWord(int32_t index) const;
    int32_t prevWord(int32_t index) const;
    int32_t nextWordLocal(int32_t index) const;
    int32_t prevWordLocal(int32_t index) const;
    XoCodepoint codepointAt(int32_t index) const;
    int32_t nextCodepointIndex(int32_t index) const;
    int32_t prevCodepointIndex(int32_t index) const;
    static bool isLineSeparator(XoCodepoint c) { return c == 0x0B || c == 0x2028; }
    // The index just after the first paragraph break (U+000A, U+2029) from `from`, or -1.
    static int32_t findParagraphBreak(XoStringRef string, int32_t from);

    // Paragraph attributes (paragraph_attributes.cpp and list_labels.cpp).
    bool hasAttributes() const { return m_attributes != nullptr; }
    const XoParagraphAttributes* getAttributes() const { return m_attributes; }
    // The record, made when missing; null when memory runs out.
    XoParagraphAttributes* editAttributes();
    void freeAttributesIfEmpty();
    bool copyAttributes(const XoParagraph& from);
    uint32_t getTextAlign() const;
    uint32_t getListStyle() const;
    uint32_t getListDepth() const;
    int32_t getFirstIndent() const;
    int32_t getLeftIndent() const;
    int32_t getRightIndent() const;
    int32_t getSpaceAbove() const;
    int32_t getSpaceBelow() const;
    void getTabStops(const uint16_t*& r_stops, uint16_t& r_count, bool& r_vgrid) const;
    // The tab alignments (lent); r_default is the alignment where none is given.
    void getTabAligns(const int32_t*& r_aligns, uint16_t& r_count, int32_t& r_default) const;
    int32_t getBorderWidth() const;
    int32_t getListIndent() const;
    bool getHGrid() const;
    bool getVGrid() const;
    bool getDontWrap() const;
    int32_t getPadding() const;
    bool isHidden() const;
    XoStringRef getMetadata() const;
    uint32_t getListIndex() const;
    bool getBackgroundColor(uint32_t& r_pixel) const;
    XoColor getBorderColor() const;
    bool isListParagraph() const { return getListStyle() != 0; }
    int32_t getListMarkerIndent() const;
    int32_t getCellPadding() const;
    // -1 when there is none.
    int32_t getFixedRowWidth() const;
    bool setListStyle(uint32_t style);
    bool setListDepth(uint32_t depth);
    bool setListIndent(int16_t indent);
    bool setFirstIndent(int16_t indent);
    bool setListIndex(uint32_t value);
    bool setMetadata(XoStringRef metadata);
    bool setHidden(bool hidden);
    // One of the single-valued attributes set (value given) or removed (null): text align, left
    // and right indent (the value's low 16 bits, signed), space above and below, border width,
    // padding, background and border colour (0xFFRRGGBB pixels), and hgrid, vgrid and dontwrap
    // (0 or 1, kept with their mark). The caller has checked the value's range.
    bool setAttributeValue(uint32_t bit, const uint32_t* value);
    // The tab stops or alignments replaced by copies; a count of 0 removes them.
    bool setTabStopsValue(const uint16_t* stops, uint16_t count);
    bool setTabAlignsValue(const int32_t* aligns, uint16_t count);
    // The paragraph-style array of the styled-array form: each key present (matched ignoring
    // case) applied as its chunk property would set it; values that do not convert are ignored.
    bool applyStyleArray(XoArrayRef style);
    void exportStyle(XoParagraphStyle& r_style) const;
    bool importStyle(const XoParagraphStyle& style);
    // List numbering: `stop` is the field's last paragraph.
    uint32_t getListNumber(const XoParagraph* stop) const;
    bool getListLabel(const XoParagraph* stop, XoStringRef& r_label) const;

    // Line layout (line_layout.cpp). Layout needs the paragraph open; it runs when needsLayout
    // is set or `force` is given, and with `count_lines` answers whether the number of lines
    // changed.
    bool layout(bool force, bool count_lines);
    void clearLines();
    bool resolveBidiLevels();
    bool startsRightToLeft(int32_t from) const;
    // Whether lines run right to left: the paragraph's base direction, else the field's.
    bool isLaidOutRightToLeft() const;
    XoLine* getLines() const { return m_lines; }
    XoSegment* getSegments() const { return m_segments; }
    uint32_t countLines() const;
    // The wrap widths of the first line and of every other line.
    void getWrapWidths(int32_t& r_first, int32_t& r_other) const;

    // Geometry (paragraph_geometry.cpp), in the paragraph's coordinates; `fixed` is the field's
    // fixed line height (0: each line its own height).
    int32_t getTopExtra() const;
    int32_t getBottomExtra() const;
    int32_t getLeftExtra() const;
    int32_t getRightExtra() const;
    // The top and bottom borders as laid out (hGrid edges shared with the neighbours).
    bool isTopEdgeShared() const;
    bool isBottomEdgeShared() const;
    int32_t getTopBorderWidth() const;
    int32_t getBottomBorderWidth() const;
    // The offset of a line inside the content box, for its indent and alignment.
    int32_t getLineOffset(const XoLine* line) const;
    // The line's left edge: the left extra plus its offset.
    int32_t getLineX(const XoLine* line) const { return getLeftExtra() + getLineOffset(line); }
    int32_t getHeight(uint16_t fixed) const;
    int32_t getWidth() const;
    void getMaxMetrics(int32_t& r_width, int32_t& r_ascent, int32_t& r_descent) const;
    XoLine* getLineAt(int32_t index) const;
    void getLineRange(int32_t index, int32_t& r_start, int32_t& r_end) const;
    int32_t getLineHeight(int32_t index, uint16_t fixed) const;
    int32_t getYOfIndex(int32_t index, uint16_t fixed) const;
    // The caret x before the index and the top of its line.
    void getXOfIndex(int32_t index, uint16_t fixed, int32_t& r_x, int32_t& r_y) const;
    // The caret x inside a line, from the line's left edge.
    float getLineXOfIndex(const XoLine* line, int32_t index) const;
    int32_t getLineIndexAtX(const XoLine* line, float x, bool snap_to_chunk, bool towards_end) const;
    // The left and right x of a range; both indices are then reduced by the length + 1.
    void getRangeExtent(int32_t& x_start, int32_t& x_end, int32_t& r_left, int32_t& r_right) const;
    // `index` < 0 is the caret; `half` 1 asks for the upper half, 2 for the lower.
    XoParagraphRect getCaretRect(int32_t index, uint16_t fixed, bool with_spacing, int32_t half);
    void getIndexAtPoint(int32_t x, int32_t y, uint16_t fixed, bool by_word, bool exact, int32_t& r_start,
                         int32_t& r_end) const;
    XoParagraphRect getDirtyRect(uint16_t fixed);
    void markLinesDirty(int32_t start, int32_t end);
    void clearDirty();
    // Printing: consumes the lines that fit into `x_remaining` from `x_line` (null: the first);
    // true when the whole paragraph fitted (x_line then null), else x_line is the first line
    // that did not fit.
    bool fitLines(uint16_t fixed, int32_t& x_remaining, XoLine*& x_line) const;
    bool fitLinesCounting(uint16_t fixed, int32_t& x_remaining, XoLine*& x_line, int32_t& x_characters) const;

    // Drawing (field_draw.cpp): the paragraph with its top-left at (x, y) for its field, the text
    // area spanning area_left to area_right (where selections that run on are filled to), with
    // the marks of the ranges (in the paragraph's indices; none where a start equals its end).
    struct Marks {
        // The found box.
        int32_t foundStart = 0, foundEnd = 0;
        // An input method's composition (underlined in grey) and its converted clause (in black).
        int32_t compositionStart = 0, compositionEnd = 0;
        int32_t convertedStart = 0, convertedEnd = 0;
    };
    void draw(XoContext* context, XoObject* field, int32_t x, int32_t y, uint16_t fixed, int32_t area_left,
              int32_t area_right, const Marks& marks);

    // Stack files.
    uint32_t getMinimumStackFileVersion() const;
    uint32_t load(XoObjectInputStream& stream, uint32_t version, bool has_attributes);
    uint32_t save(XoObjectOutputStream& stream, uint32_t version);
    uint32_t loadAttributes(XoObjectInputStream& stream, uint32_t version);
    uint32_t saveAttributes(XoObjectOutputStream& stream, uint32_t version) const;
    uint32_t measureAttributes(uint32_t version) const;
    // Adds the fonts of the runs to the stack file's font table (before a save).
    void addFontsToTable(uint32_t version);
    // Whether the text is held as native characters (the legacy record then stores bytes).
    bool isTextNative() const;

  private:
    void deleteBlocks();
    bool makePlainBlock(int32_t index, int32_t size, XoBlock*& r_block);
    void linesChanged() {
        clearLines();
        m_state |= kXoParagraphLinesStale;
    }
    void deleteLines();
    void layoutWrapped();
    void layoutSingleLine();
    void setRunLevels(int32_t start, int32_t end, uint8_t level);
    XoLine* makeLine(XoBlock* first, XoBlock* last);
    void buildSegments(XoLine* line);
    XoSegment* makeSegment(XoLine* line, XoBlock* first, XoBlock* last, XoSegment* after);
    int32_t tabPosition(int32_t segment, int32_t x) const;
    XoLine* fitLine(XoLine* line, bool wrap, int32_t max_width);
    XoLine* fitSegment(XoSegment* segment, int32_t available);
    void orderSegment(XoSegment* segment);
    int32_t getIndentation() const;
    int32_t layoutAvailableWidth() const;
    uint32_t loadCurrent(XoObjectInputStream& stream, uint32_t version, bool has_attributes);
    uint32_t loadLegacy(XoObjectInputStream& stream, uint32_t version, bool has_attributes);
    int32_t wordBoundary(int32_t index, bool forward) const;

    XoParagraphOwner* m_owner = nullptr;
    XoStringRef m_text = nullptr;
    XoBlock* m_blocks = nullptr;
    XoParagraphAttributes* m_attributes = nullptr;
    XoLine* m_lines = nullptr;
    XoSegment* m_segments = nullptr;
    int32_t m_focused_index = 0;
    int32_t m_start_index = kXoParagraphNoIndex;
    int32_t m_end_index = kXoParagraphNoIndex;
    int32_t m_anchor_index = kXoParagraphNoIndex;
    int32_t m_base_direction = -1;
    uint16_t m_open_count = 0;
    uint8_t m_moving_left = 0;
    uint8_t m_caret_after = 1;
    uint8_t m_state = 0;
    bool m_needs_layout = true;
};

// The texts a refused record leaves as the reason of a failed read or save.
inline constexpr const char* kXoStyledErrorBlockOverrun =
    "styled text record reads past the end of its block";
inline constexpr const char* kXoStyledErrorRunOutsideText =
    "styled text run lies outside its paragraph's text";
inline constexpr const char* kXoStyledErrorUnknownListStyle = "styled text record has an unknown list style";
inline constexpr const char* kXoStyledErrorTooLongForVersion =
    "styled text is too long for the stack file version being written";

// The reason the last paragraph, attribute or run record was refused (a static text, or null),
// cleared by taking it.
const char* XoStyledTextTakeError();

// Frees a ring of paragraphs (null allowed).
void XoParagraphDeleteRing(XoParagraph*& x_paragraphs);
// A copy of a paragraph ring (null when memory runs out or the ring is empty).
XoParagraph* XoParagraphCopyRing(const XoParagraph* ring);
