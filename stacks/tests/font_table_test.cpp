// The stack-file font table: entries by identity, growth, the default entry, both file forms
// with the Unicode suffix, and hostile counts.
#include "foundation/values/error.h"
#include "stacks/font_table.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

// The tests drive one shared logical font table that outlives a single call, so the fixture
// initializes it before each test and finishes it after, which makes indexes start at 0 every
// time. Entries get in through find-or-add calls or by loading bytes, and are checked through the
// count, the capacity and copies of single entries. Saving and loading take a file version that
// picks the byte form.
class FontTable : public testing::Test {
  protected:
    void SetUp() override { XoLogicalFontTableInitialize(); }
    void TearDown() override {
        XoLogicalFontTableFinish();
        XoErrorReset();
    }
};

TEST_F(FontTable, EntriesAreFoundByTheInternedNameAndTheTableGrowsByDoubling) {
    auto arial = Name("Arial");
    auto lower = Name("arial");
    EXPECT_EQ(XoLogicalFontTableFindOrAdd(arial.get(), 85, 12, false, true), 0);
    // The same font again is the same entry; a name differing in case is another.
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(XoLogicalFontTableFindOrAdd(arial.get(), 85, 12, false, true), 0);
    EXPECT_EQ(XoLogicalFontTableFindOrAdd(lower.get(), 85, 12, false, true), 1);
    // The Unicode flag is part of an entry's identity: same name, style and size, yet a new index.
    EXPECT_EQ(XoLogicalFontTableFindOrAdd(arial.get(), 85, 12, true, true), 2);
    EXPECT_EQ(XoLogicalFontTableGetCount(), 3);
    // A lookup never adds: an unknown font answers the last index.
    EXPECT_EQ(XoLogicalFontTableLookup(arial.get(), 85, 13, false), 2);
    EXPECT_EQ(XoLogicalFontTableLookup(lower.get(), 85, 12, false), 1);
    EXPECT_EQ(XoLogicalFontTableGetCapacity(), 32u);
    // Sizes 100 to 128 add 29 entries to the 3 present. The loop ends only because each size is
    // new, and a table filled to exactly 32 must not have grown yet.
    for (uint16_t size = 100; XoLogicalFontTableGetCount() < 32; ++size)
        XoLogicalFontTableFindOrAdd(arial.get(), 0, size, false, true);
    EXPECT_EQ(XoLogicalFontTableGetCapacity(), 32u);
    XoLogicalFontTableFindOrAdd(arial.get(), 0, 1, false, true);
    EXPECT_EQ(XoLogicalFontTableGetCapacity(), 64u);

    // Past the count: Helvetica 85 14.
    XoLogicalFont missing = XoLogicalFontTableGetEntry(5000);
    EXPECT_EQ(UTF8(XoNameGetString(missing.name)), "Helvetica");
    EXPECT_EQ(missing.style, 85);
    EXPECT_EQ(missing.size, 14);
    EXPECT_FALSE(missing.unicode);
    XoLogicalFontTableFinish();
    EXPECT_EQ(XoLogicalFontTableGetCount(), 0);
    EXPECT_EQ(XoLogicalFontTableGetCapacity(), 0u);
}

TEST_F(FontTable, BothFileFormsToTheByteWithTheUnicodeSuffix) {
    XoLogicalFontTableFindOrAdd(Name("Tahoma").get(), 0x55, 11, true, true);
    XoLogicalFontTableFindOrAdd(Name("Arial").get(), 1, 12, false, true);
    // Numbers are big-endian pairs: the count, then size, style and name length for each entry.
    // The length covers the suffix, 6 + 8 = 14 for Tahoma. The legacy form also counts a closing
    // zero byte, giving 15 and 6.
    const Bytes current =
        B({0, 2, 0, 11, 0, 0x55, 0, 14}) + Text("Tahoma,unicode") + B({0, 12, 0, 1, 0, 5}) + Text("Arial");
    const Bytes legacy = B({0, 2, 0, 11, 0, 0x55, 0, 15}) + Text("Tahoma,unicode") +
                         B({0, 0, 12, 0, 1, 0, 6}) + Text("Arial") + B({0});
    // 7000 and 6999 stand on either side of the switch between the forms.
    for (uint32_t version : {8100u, 7000u, 6999u, 5500u, 2700u}) {
        Bytes bytes = Written([&](XoObjectOutputStream& s) { return XoLogicalFontTableSave(s, version); });
        EXPECT_EQ(bytes, version >= 7000 ? current : legacy) << version;
    }
    for (uint32_t version : {8100u, 5500u}) {
        Bytes bytes = version >= 7000 ? current : legacy;
        Input in(bytes);
        ASSERT_EQ(XoLogicalFontTableLoad(*in, version), kXoIOStatusOk);
        ASSERT_EQ(XoLogicalFontTableGetCount(), 2);
        XoLogicalFont tahoma = XoLogicalFontTableGetEntry(0);
        EXPECT_EQ(UTF8(XoNameGetString(tahoma.name)), "Tahoma");
        EXPECT_TRUE(tahoma.unicode);
        EXPECT_EQ(tahoma.size, 11);
        EXPECT_FALSE(XoLogicalFontTableGetEntry(1).unicode);
    }
}

TEST_F(FontTable, AnyCommaMarksUnicodeAndTheSizeKeepsFifteenBits) {
    // The size pair 0x80, 10 is 0x800A; without its top bit it is 10. The second name is cut at
    // its comma, whatever follows it.
    Input in(B({0, 2, 0x80, 10, 0, 0, 0, 6}) + Text("Geneva") + B({0, 9, 0, 0, 0, 4}) + Text("A,xy"));
    ASSERT_EQ(XoLogicalFontTableLoad(*in, 8100), kXoIOStatusOk);
    XoLogicalFont geneva = XoLogicalFontTableGetEntry(0);
    EXPECT_EQ(geneva.size, 10);
    EXPECT_FALSE(geneva.unicode);
    XoLogicalFont cut = XoLogicalFontTableGetEntry(1);
    EXPECT_EQ(UTF8(XoNameGetString(cut.name)), "A");
    EXPECT_TRUE(cut.unicode);
}

TEST_F(FontTable, ACountBeyondTheBytesIsRefusedAndAShortTableKeepsWhatItRead) {
    // The count claims 65535 entries with six bytes left, and the refusal must leave no capacity
    // behind.
    Input huge(B({0xFF, 0xFF, 0, 1, 0, 0, 0, 0}));
    EXPECT_EQ(XoLogicalFontTableLoad(*huge, 8100), kXoIOStatusError);
    EXPECT_EQ(XoLogicalFontTableGetCapacity(), 0u);
    // The second entry stops halfway through its name length, so only the first is kept.
    Input cut(B({0, 2, 0, 9, 0, 0, 0, 1, 'a', 0, 9, 0, 0, 0}));
    EXPECT_EQ(XoLogicalFontTableLoad(*cut, 8100), kXoIOStatusEnd);
    EXPECT_EQ(XoLogicalFontTableGetCount(), 1);
}

} // namespace
