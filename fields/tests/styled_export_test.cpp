// The export walker: its reports over ranges (an empty range, one that ends after a separator,
// runs that differ in style), its list numbering, the plain import and the run sink; the
// paragraph-style array.
#include "fields/styled_export.h"
#include "fields/tests/fields_test_support.h"
#include "foundation/values/array.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

class StyledExport : public RecordTest {};

// The reports of a walk as a compact text: "[" and "]" for paragraphs, "|" for line breaks,
// runs as their text in parentheses.
std::string Reports(XoParagraph* ring, uint32_t flags, int32_t start, int32_t end) {
    std::string out;
    auto callback = [](void* context, XoFieldExportEvent event, const XoFieldExportData& data) {
        auto& text = *static_cast<std::string*>(context);
        if (event == kXoFieldExportEventParagraphBegin) text += "[";
        if (event == kXoFieldExportEventParagraphEnd) text += "]";
        if (event == kXoFieldExportEventLineBreak) text += "|";
        if (event == kXoFieldExportEventNativeRun || event == kXoFieldExportEventUnicodeRun) {
            XoStringRef run = nullptr;
            EXPECT_TRUE(XoStringCopySubstring(data.text, XoRangeMake(data.start, data.length), run));
            // Appended piece by piece: g++ 12 at -O3 warns falsely about "(" + string.
            text.push_back('(');
            text.append(UTF8(run));
            text.push_back(')');
            XoValueRelease(run);
        }
        return true;
    };
    EXPECT_TRUE(XoFieldExportParagraphs(nullptr, flags, ring, start, end, callback, &out));
    return out;
}

// A ring of the texts, runs cut where given.
XoParagraph* Ring(const std::vector<std::string>& texts) {
    XoParagraph* ring = nullptr;
    for (const std::string& text : texts)
        Paragraph(text).release()->appendTo(ring);
    return ring;
}

TEST_F(StyledExport, RangesReportTheirParagraphsAndRuns) {
    XoParagraph* ring = Ring({"abc", "de", ""});
    uint32_t flags = kXoFieldExportPlainText;
    EXPECT_EQ(Reports(ring, flags, 0, 100), "[(abc)][(de)][]");
    // An empty range at a paragraph without attributes of its own reports nothing.
    EXPECT_EQ(Reports(ring, flags, 1, 1), "");
    // A range that ends right after a separator reaches the next paragraph with nothing in it.
    EXPECT_EQ(Reports(ring, flags, 1, 4), "[(bc)][]");
    EXPECT_EQ(Reports(ring, flags, 4, 6), "[(de)]");
    // Runs that differ in style are reported apart only when character styles are asked for.
    XoColor red{0xFFFF, 0, 0};
    XoBlock* after = nullptr;
    ASSERT_TRUE(RunAt(*ring, 0)->split(1, after));
    ASSERT_TRUE(RunAt(*ring, 1)->setTextColor(&red));
    EXPECT_EQ(Reports(ring, flags, 0, 3), "[(abc)]");
    EXPECT_EQ(Reports(ring, flags | kXoFieldExportCharacterStyles, 0, 3), "[(a)(bc)]");
    XoParagraphDeleteRing(ring);
}

TEST_F(StyledExport, NumberingFollowsDepthStyleAndExplicitIndices) {
    struct Item {
        uint32_t style, depth, index;
    };
    // decimal 1, decimal 1, decimal 2, decimal 1, plain, decimal 1, decimal 1 with index 5,
    // decimal 1, a disc and a skip at depth 1.
    const Item items[] = {{4, 1, 0}, {4, 1, 0}, {4, 2, 0}, {4, 1, 0}, {0, 0, 0},
                          {4, 1, 0}, {4, 1, 5}, {4, 1, 0}, {1, 1, 0}, {9, 1, 0}};
    const uint32_t expected[] = {1, 2, 1, 3, 0, 1, 5, 6, 0, 0};
    XoListNumbering numbering;
    for (size_t i = 0; i < std::size(items); ++i) {
        XoParagraph paragraph;
        if (items[i].style != 0) {
            ASSERT_TRUE(paragraph.setListStyle(items[i].style));
            ASSERT_TRUE(paragraph.setListDepth(items[i].depth));
        }
        if (items[i].index != 0) {
            ASSERT_TRUE(paragraph.setListIndex(items[i].index));
        }
        EXPECT_EQ(numbering.number(paragraph), expected[i]) << "item " << i;
    }
}

TEST_F(StyledExport, PlainImportCutsAtLineFeeds) {
    struct Case {
        const char* text;
        std::vector<std::string> paragraphs;
    };
    const Case cases[] = {
        {"", {""}},
        {"one", {"one"}},
        {"one\n", {"one", ""}},
        {"a\n\nb", {"a", "", "b"}},
    };
    for (const Case& c : cases) {
        XoParagraph* ring = XoFieldTextToParagraphs(nullptr, Str(c.text).get());
        ASSERT_NE(ring, nullptr);
        std::vector<std::string> got;
        XoParagraph* paragraph = ring;
        do {
            got.push_back(TextOf(*paragraph));
            paragraph = paragraph->next();
        } while (paragraph != ring);
        EXPECT_EQ(got, c.paragraphs) << c.text;
        XoParagraphDeleteRing(ring);
    }
}

TEST_F(StyledExport, TheSinkAppliesWhatItsRecordsHold) {
    XoParagraph* ring = XoFieldTextToParagraphs(nullptr, kXoEmptyString);
    XoFieldImportRun run;
    run.textColor = 0x0000FF; // red, in the sink's byte order
    run.textSize = 18;
    run.chars = "red";
    run.count = 3;
    ASSERT_TRUE(XoFieldImportAppend(ring, nullptr, &run));
    XoFieldImportParagraph record;
    record.alignment = 1;
    record.listStyle = kXoListStyleDecimal;
    record.listLevel = 2;
    record.backgroundColor = 0x00FF00;
    ASSERT_TRUE(XoFieldImportAppend(ring, &record, nullptr));
    XoColor colour{};
    ASSERT_TRUE(RunAt(*ring, 0)->getTextColor(colour));
    EXPECT_EQ(colour.red, 0xFFFF);
    EXPECT_EQ(colour.blue, 0);
    uint16_t size = 0;
    EXPECT_TRUE(RunAt(*ring, 0)->getTextSize(size));
    EXPECT_EQ(size, 18);
    XoParagraph* second = ring->next();
    ASSERT_NE(second, ring);
    EXPECT_EQ(second->getTextAlign(), 1u);
    EXPECT_EQ(second->getListStyle(), uint32_t(kXoListStyleDecimal));
    EXPECT_EQ(second->getListDepth(), 1u); // depth - 1
    uint32_t pixel = 0;
    ASSERT_TRUE(second->getBackgroundColor(pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    XoParagraphDeleteRing(ring);
}

TEST_F(StyledExport, TheStyleArrayAppliesItsKeysAndIgnoresWhatDoesNotConvert) {
    XoArrayRef style = nullptr;
    ASSERT_TRUE(XoArrayCreateMutable(style));
    auto put = [&](const char* key, const char* value) {
        ASSERT_TRUE(XoArrayStoreValueWithNativeChars(style, false, key, uint32_t(std::strlen(key)),
                                                     Str(value).get()));
    };
    put("TEXTALIGN", "Right");
    put("listDepth", "3");
    put("leftIndent", "not a number");
    put("spaceAbove", "70000");
    put("tabStops", "100,50");
    put("borderColor", "no such colour");
    put("hGrid", "false");
    put("listIndex", "0");
    XoParagraph paragraph;
    ASSERT_TRUE(paragraph.applyStyleArray(style));
    EXPECT_EQ(paragraph.getTextAlign(), 2u);
    // A depth makes a plain paragraph a disc list.
    EXPECT_EQ(paragraph.getListStyle(), uint32_t(kXoListStyleDisc));
    EXPECT_EQ(paragraph.getListDepth(), 2u);
    const XoParagraphAttributes* a = paragraph.getAttributes();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->flags & (kXoParagraphHasLeftIndent | kXoParagraphHasSpaceAbove | kXoParagraphHasBorderColor),
              0u);
    ASSERT_EQ(a->tabCount, 2);
    EXPECT_EQ(a->tabs[1], 150);
    // An explicit false is kept with its mark; a list index below 1 is 1.
    EXPECT_NE(a->flags & kXoParagraphHasHGrid, 0u);
    EXPECT_FALSE(paragraph.getHGrid());
    EXPECT_EQ(paragraph.getListIndex(), 1u);
    XoValueRelease(style);
}

} // namespace
