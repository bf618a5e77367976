// Paragraphs reached by the object walks that come before a save: the stack-file version a tree
// needs counts each paragraph's own minimum version, and the font table takes the fonts of the
// paragraphs' runs.
#include "fields/tests/fields_test_support.h"
#include "objects/object.h"
#include "objects/object_visitor.h"
#include "stacks/font_table.h"

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

// An object whose text is one paragraph, visited as its child.
class TextHolder : public XoObject {
  public:
    explicit TextHolder(std::unique_ptr<XoParagraph> paragraph) : m_paragraph(std::move(paragraph)) {}
    bool visitChildren(uint32_t, uint32_t part, XoObjectVisitor* visitor) override {
        return m_paragraph->visit(0, part, *visitor);
    }

  private:
    std::unique_ptr<XoParagraph> m_paragraph;
};

class ParagraphVisitor : public RecordTest {};

TEST_F(ParagraphVisitor, TheVersionOfATreeIsTheLargestOfItsParagraphs) {
    // Short text fits every version; a run starting past 32767 characters needs 8.1's ranges.
    TextHolder plain(Paragraph("short"));
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(&plain), 2400u);
    std::string long_text(40000, 'x');
    TextHolder wide(Paragraph(long_text, {33000}));
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(&wide), 8100u);
}

TEST_F(ParagraphVisitor, TheFontTableTakesTheFontsOfTheRuns) {
    auto paragraph = Paragraph("plain styled", {6});
    XoBlock* styled = RunAt(*paragraph, 1);
    ASSERT_TRUE(styled->setFontName(Name("Courier New").get()));
    ASSERT_TRUE(styled->setTextSize(18));
    TextHolder holder(std::move(paragraph));
    XoLogicalFontTableBuild(&holder, 0, 8100);
    bool found = false;
    for (uint16_t i = 0; i < XoLogicalFontTableGetCount(); i++) {
        XoLogicalFont entry = XoLogicalFontTableGetEntry(i);
        if (UTF8(XoNameGetString(entry.name)) == "Courier New" && entry.size == 18) found = true;
    }
    EXPECT_TRUE(found);
}

} // namespace
