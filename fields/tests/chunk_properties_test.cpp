// Properties of ranges of a field's text: run properties set on a range and folded back ("mixed"
// where the runs differ, empty where none carries a value, the effective forms), the paragraph
// rows that a range without a character row reaches, the set and get walks' different ends,
// flagged ranges, indices, and the errors of rows that do not exist.
#include "fields/chunk_properties.h"
#include "fields/field.h"
#include "fields/tests/fields_test_support.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"
#include "script/tests/script_test_support.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using fields_test::StrUTF8;

class ChunkProperties : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        field.setFlag(true, kXoFieldFlagSharedText);
        // Paragraphs at 0-13, 14-23 and 24-27 (each break counting one).
        ASSERT_TRUE(field.setText(0, StrUTF8("one two three\nfour five\nsix").get(), false));
    }

    struct Range {
        int32_t start, end;
        bool line = false;
    };

    std::string Get(uint32_t property, Range range, bool effective = false, const char* key = nullptr) {
        XoExecContext context;
        context.object = &field;
        XoExecValue value = XoExecValueMakeNull();
        XoNameRef index = key != nullptr ? XoNAME(key) : nullptr;
        if (!XoFieldAccessChunkProperty(context, &field, 0, range.start, range.end, range.line, property,
                                        index, effective, true, value))
            return "error";
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
        XoAutoRef<XoString> text(value.payload.string);
        return Utf8(text.get());
    }

    bool Set(uint32_t property, Range range, const char* text, const char* key = nullptr) {
        XoExecContext context;
        context.object = &field;
        XoExecValue value = XoExecValueMakeNull();
        XoExecValueSetValue(value, StrUTF8(text).take());
        XoNameRef index = key != nullptr ? XoNAME(key) : nullptr;
        return XoFieldAccessChunkProperty(context, &field, 0, range.start, range.end, range.line, property,
                                          index, false, false, value);
    }

    XoField field;
};

TEST_F(ChunkProperties, RunPropertiesFoldOverTheRunsOfARange) {
    struct Case {
        uint32_t property;
        const char* value;
        const char* key;
    };
    // Each value set on "two" (4-7): read there, over "one two" (mixed) and on "one" (empty).
    const Case cases[] = {
        {kXoPropertyIdTextstyle, "bold", nullptr},     {kXoPropertyIdTextfont, "Liberation Sans", nullptr},
        {kXoPropertyIdTextsize, "20", nullptr},        {kXoPropertyIdTextshift, "-3", nullptr},
        {kXoPropertyIdFirstcolor, "255,0,0", nullptr}, {kXoPropertyIdBackcolor, "0,0,255", nullptr},
        {kXoPropertyIdTextstyle, "true", "italic"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Set(c.property, {4, 7}, c.value, c.key)) << c.property;
        EXPECT_EQ(Get(c.property, {4, 7}, false, c.key), c.value) << c.property;
        EXPECT_EQ(Get(c.property, {0, 7}, false, c.key), "mixed") << c.property;
        EXPECT_EQ(Get(c.property, {0, 3}, false, c.key), "") << c.property;
    }
    // The word's style gained italic over bold; a run without a style inherits the field's.
    EXPECT_EQ(Get(kXoPropertyIdTextstyle, {4, 7}), "bold,italic");
    EXPECT_EQ(Get(kXoPropertyIdTextstyle, {0, 3}, true), "plain");
    EXPECT_EQ(Get(kXoPropertyIdTextshift, {0, 3}, true), "0");
    EXPECT_EQ(Get(kXoPropertyIdTextstyle, {0, 3}, true, "italic"), "false");
    // Setting empty gives the inherited value back.
    ASSERT_TRUE(Set(kXoPropertyIdTextsize, {4, 7}, ""));
    EXPECT_EQ(Get(kXoPropertyIdTextsize, {0, 7}), "");
    // The link text reports the first run only and is never mixed.
    ASSERT_TRUE(Set(kXoPropertyIdLinktext, {4, 7}, "go"));
    EXPECT_EQ(Get(kXoPropertyIdLinktext, {4, 13}), "go");
    EXPECT_EQ(Get(kXoPropertyIdLinktext, {0, 7}), "");
    // Setting the image source of an empty range changes nothing.
    ASSERT_TRUE(Set(kXoPropertyIdImagesource, {2, 2}, "1234"));
    EXPECT_EQ(Get(kXoPropertyIdImagesource, {0, 13}), "");
}

TEST_F(ChunkProperties, ParagraphPropertiesReachTheParagraphsARangeTouches) {
    // No character row: the alignment of a character is its paragraph's.
    ASSERT_TRUE(Set(kXoPropertyIdTextalign, {15, 16}, "center"));
    EXPECT_EQ(Get(kXoPropertyIdTextalign, {14, 23, true}), "center");
    EXPECT_EQ(Get(kXoPropertyIdTextalign, {0, 23, true}), "mixed");
    EXPECT_EQ(Get(kXoPropertyIdTextalign, {0, 13, true}), "");
    EXPECT_EQ(Get(kXoPropertyIdTextalign, {0, 13, true}, true), "left");
    // A line-level background colour is the paragraph's, a character range's the runs'.
    ASSERT_TRUE(Set(kXoPropertyIdBackcolor, {14, 23, true}, "0,128,0"));
    EXPECT_EQ(Get(kXoPropertyIdBackcolor, {14, 23, true}), "0,128,0");
    EXPECT_EQ(Get(kXoPropertyIdBackcolor, {14, 18}), "");
    // A set over a range that ends just after a break reaches the next paragraph; a get reads
    // only the first.
    ASSERT_TRUE(Set(kXoPropertyIdSpacebelow, {0, 14, true}, "3"));
    EXPECT_EQ(Get(kXoPropertyIdSpacebelow, {14, 23, true}), "3");
    EXPECT_EQ(Get(kXoPropertyIdSpacebelow, {24, 27, true}), "");
    // A depth makes a plain paragraph a disc list; out of range it fails and changes nothing.
    ASSERT_TRUE(Set(kXoPropertyIdListdepth, {24, 27, true}, "2"));
    EXPECT_EQ(Get(kXoPropertyIdListstyle, {24, 27, true}) + Get(kXoPropertyIdListdepth, {24, 27, true}),
              "disc2");
    EXPECT_FALSE(Set(kXoPropertyIdListdepth, {0, 13, true}, "17"));
    EXPECT_EQ(Get(kXoPropertyIdListdepth, {0, 13, true}), "");
    // Tab stops below the one before are widths.
    ASSERT_TRUE(Set(kXoPropertyIdTabstops, {24, 27, true}, "100,50"));
    EXPECT_EQ(Get(kXoPropertyIdTabstops, {24, 27, true}) + "/" + Get(kXoPropertyIdTabwidths, {24, 27, true}),
              "100,150/100,50");
    // An explicit false is kept; hidden false removes the mark.
    field.setFlag(true, kXoFieldFlagHGrid);
    ASSERT_TRUE(Set(kXoPropertyIdHgrid, {0, 13, true}, "false"));
    EXPECT_EQ(Get(kXoPropertyIdHgrid, {0, 13, true}, true) + Get(kXoPropertyIdHgrid, {14, 23, true}, true),
              "falsetrue");
    ASSERT_TRUE(Set(kXoPropertyIdHidden, {24, 27, true}, "true"));
    EXPECT_EQ(Get(kXoPropertyIdVis, {24, 27, true}), "false");
}

TEST_F(ChunkProperties, FlaggedRangesCountCharactersFromTheChunk) {
    ASSERT_TRUE(Set(kXoPropertyIdFlagged, {8, 13}, "true"));
    EXPECT_EQ(Get(kXoPropertyIdFlagged, {0, 13}), "mixed");
    EXPECT_EQ(Get(kXoPropertyIdFlaggedranges, {8, 13}), "1,5");
    EXPECT_EQ(Get(kXoPropertyIdFlaggedranges, {0, 23}), "9,13");
    ASSERT_TRUE(Set(kXoPropertyIdFlaggedranges, {0, 23}, "1,3\n15,18"));
    EXPECT_EQ(Get(kXoPropertyIdFlaggedranges, {0, 23}), "1,3\n15,18");
}

TEST_F(ChunkProperties, IndicesAndTheGeometryOfAClosedField) {
    EXPECT_EQ(Get(kXoPropertyIdCharindex, {14, 14}), "15");
    EXPECT_EQ(Get(kXoPropertyIdLineindex, {13, 13}), "1");
    EXPECT_EQ(Get(kXoPropertyIdLineindex, {25, 25}), "3");
    EXPECT_EQ(Get(kXoPropertyIdFormattedwidth, {0, 3}), "0");
    EXPECT_EQ(Get(kXoPropertyIdFormattedrect, {0, 3}), "0,0,0,0");
    EXPECT_EQ(Get(kXoPropertyIdText, {4, 18}), "two three\nfour");
    EXPECT_EQ(Get(kXoPropertyIdEncoding, {0, 3}), "native");
}

TEST_F(ChunkProperties, PropertiesWithoutARowOrAccessorAreRefused) {
    EXPECT_EQ(Get(kXoPropertyIdRect, {0, 3}), "error");
    EXPECT_NE(ExecErrors().find("348"), std::string::npos) << ExecErrors();
    EXPECT_FALSE(Set(kXoPropertyIdPlaintext, {0, 3}, "x"));
    EXPECT_NE(ExecErrors().find("361"), std::string::npos) << ExecErrors();
    EXPECT_FALSE(Set(kXoPropertyIdTextstyle, {0, 3}, "true", "sparkle"));
    EXPECT_NE(ExecErrors().find("346"), std::string::npos) << ExecErrors();
    EXPECT_FALSE(Set(kXoPropertyIdSpaceabove, {0, 3, true}, "70000"));
    EXPECT_NE(ExecErrors().find("453"), std::string::npos) << ExecErrors();
    EXPECT_EQ(Get(kXoPropertyIdSpaceabove, {0, 3, true}), "");
}

} // namespace
