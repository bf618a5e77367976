// Paragraphs: one line of a field's text as scripts see it. A paragraph holds its characters
// (UTF-16, without any paragraph break), the ring of styled runs that tile them (created lazily:
// a paragraph read as bare text is one string until it is styled, drawn or edited), its share
// of the selection and caret, and its optional paragraph attributes (paragraph_attributes.h).
// It keeps the run invariants: once runs exist they tile the text from 0 to its length, and an
// empty run survives only as the paragraph's single run. The paragraph record of stack files
// (kinds 12 and 26) is read and written here, with the runs' records after it.
#pragma once

#include "fields/block.h"
#include "fields/paragraph_attributes.h"
#include "fields/paragraph_owner.h"
#include "foundation/values/value.h"
#include "objects/dl_list.h"
#include "stacks/object_stream.h"

#include <cstdint>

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
    void exportStyle(XoParagraphStyle& r_style) const;
    bool importStyle(const XoParagraphStyle& style);
    // List numbering: `stop` is the field's last paragraph.
    uint32_t getListNumber(const XoParagraph* stop) const;
    bool getListLabel(const XoParagraph* stop, XoStringRef& r_label) const;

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
        m_state |= kXoParagraphLinesStale;
        m_needs_layout = true;
    }
    uint32_t loadCurrent(XoObjectInputStream& stream, uint32_t version, bool has_attributes);
    uint32_t loadLegacy(XoObjectInputStream& stream, uint32_t version, bool has_attributes);
    int32_t wordBoundary(int32_t index, bool forward) const;

    XoParagraphOwner* m_owner = nullptr;
    XoStringRef m_text = nullptr;
    XoBlock* m_blocks = nullptr;
    XoParagraphAttributes* m_attributes = nullptr;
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
