// Names: uniqueness, caseless groups, index names and the growing and shrinking table.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

XoAutoRef<XoString> Text(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithNativeChars(text, uint32_t(strlen(text)), string.out()));
    return string;
}

XoAutoRef<XoName> Name(const char* text) {
    XoAutoRef<XoName> name;
    EXPECT_TRUE(XoNameCreateWithNativeChars(text, uint32_t(strlen(text)), name.out()));
    return name;
}

TEST(NameTest, TextsDifferingInCaseShareOneKey) {
    XoAutoRef<XoName> apple = Name("Apple");
    XoAutoRef<XoName> upper = Name("APPLE");
    ASSERT_NE(apple.get(), upper.get());
    EXPECT_EQ(XoNameGetCaselessSearchKey(upper.get()), apple.get());
    EXPECT_EQ(XoNameGetCaselessSearchKey(apple.get()), apple.get());
    EXPECT_TRUE(XoNameIsEqualToCaseless(apple.get(), upper.get()));
    EXPECT_FALSE(XoNameIsEqualTo(apple.get(), upper.get(), kXoStringOptionsExact));
    EXPECT_TRUE(XoNameIsEqualTo(apple.get(), upper.get(), kXoStringOptionsCaseless));
    EXPECT_TRUE(XoNameIsEqualTo(apple.get(), upper.get(), kXoStringOptionsNormalizedCaseless));
    EXPECT_FALSE(XoNameIsEqualTo(apple.get(), upper.get(), kXoStringOptionsNormalized));
    EXPECT_EQ(XoNameLookupCaseless(Text("aPPle").get()), apple.get());
    EXPECT_EQ(XoValueHash(apple.get()), XoValueHash(upper.get()));
    // Names are unique: equal only to themselves, whatever their texts.
    EXPECT_FALSE(XoValueIsEqualTo(apple.get(), upper.get()));

    // The same text gives the same record, with one more reference.
    uint32_t references = XoValueGetRetainCount(apple.get());
    XoAutoRef<XoName> again = Name("Apple");
    EXPECT_EQ(again.get(), apple.get());
    EXPECT_EQ(XoValueGetRetainCount(apple.get()), references + 1);
    XoAutoRef<XoName> from_utf16;
    const XoUnichar units[] = {u'A', u'P', u'P', u'L', u'E'};
    ASSERT_TRUE(XoNameCreateWithChars(units, 5, from_utf16.out()));
    EXPECT_EQ(from_utf16.get(), upper.get());
}

TEST(NameTest, VariantKeepsItsKeyAlive) {
    XoAutoRef<XoName> key = Name("Quokka-Key-Test");
    XoAutoRef<XoName> variant = Name("QUOKKA-KEY-TEST");
    XoName* key_record = key.get();
    key.reset();
    // The variant's reference keeps the key, and the key stays the group's key.
    EXPECT_EQ(XoNameLookupCaseless(Text("quokka-key-test").get()), key_record);
    EXPECT_EQ(XoNameGetCaselessSearchKey(variant.get()), key_record);
    XoAutoRef<XoName> recreated = Name("Quokka-Key-Test");
    EXPECT_EQ(recreated.get(), key_record);
    recreated.reset();
    variant.reset();
    EXPECT_EQ(XoNameLookupCaseless(Text("quokka-key-test").get()), nullptr);
}

TEST(NameTest, EmptyTextIsTheEmptyName) {
    XoAutoRef<XoName> empty;
    ASSERT_TRUE(XoNameCreate(kXoEmptyString, empty.out()));
    EXPECT_EQ(empty.get(), kXoEmptyName);
    EXPECT_TRUE(XoNameIsEmpty(empty.get()));
    EXPECT_FALSE(XoNameIsEmpty(kXoTrueName));
    EXPECT_TRUE(XoStringIsEqualToCString(XoNameGetString(kXoTrueName), "true", kXoStringOptionsExact));
    EXPECT_TRUE(XoStringIsEqualToCString(XoNameGetString(kXoFalseName), "false", kXoStringOptionsExact));
    EXPECT_EQ(XoNAME("true"), kXoTrueName);
    EXPECT_EQ(XoNAME("TRUE"), XoNAME("TRUE"));
}

TEST(NameTest, DescriptionIsTheText) {
    XoAutoRef<XoName> name = Name("Wombat");
    XoAutoRef<XoString> description;
    ASSERT_TRUE(XoValueCopyDescription(name.get(), description.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(description.get(), "Wombat", kXoStringOptionsExact));
}

// Names found from native characters are the names of the same texts made from strings, in
// whatever order the group's key and its variants were made, and the characters' hash is the
// string hash of the same text.
TEST(NameTest, NativeCharactersFindTheNameOfTheirExactText) {
    const char* const texts[] = {"Pear-Key-Test",
                                 "PEAR-KEY-TEST",
                                 "pear-key-test",
                                 "caf\xE9-Key-Test",
                                 "CAF\xC9-KEY-TEST",
                                 "\xB5-Key-Test",
                                 "12345",
                                 "-7",
                                 "k1"};
    for (XoStringOptions options :
         {kXoStringOptionsExact, kXoStringOptionsCaseless, kXoStringOptionsNormalizedCaseless}) {
        for (const char* text : texts)
            EXPECT_EQ(XoStringHashNativeChars(text, uint32_t(strlen(text)), options),
                      XoStringHash(Text(text).get(), options))
                << text;
    }
    std::vector<XoAutoRef<XoName>> from_strings;
    for (const char* text : texts) {
        from_strings.emplace_back();
        ASSERT_TRUE(XoNameCreate(Text(text).get(), from_strings.back().out()));
    }
    for (size_t i = 0; i < std::size(texts); i++) {
        XoAutoRef<XoName> from_chars = Name(texts[i]);
        EXPECT_EQ(from_chars.get(), from_strings[i].get()) << texts[i];
        EXPECT_TRUE(
            XoStringIsEqualToCString(XoNameGetString(from_chars.get()), texts[i], kXoStringOptionsExact));
    }
    // A variant made first from characters joins the group of its key made from a string.
    XoAutoRef<XoName> key;
    ASSERT_TRUE(XoNameCreate(Text("Plum-Key-Test").get(), key.out()));
    XoAutoRef<XoName> variant = Name("PLUM-key-test");
    EXPECT_NE(variant.get(), key.get());
    EXPECT_EQ(XoNameGetCaselessSearchKey(variant.get()), key.get());
    // UTF-16 storage of a native text is found by the native characters too.
    XoAutoRef<XoName> wide;
    const XoUnichar units[] = {u'P', u'l', u'u', u'm', u'-', u'K', u'e', u'y', u'-', u'T', u'e', u's', u't'};
    ASSERT_TRUE(XoNameCreateWithChars(units, uint32_t(std::size(units)), wide.out()));
    EXPECT_EQ(wide.get(), key.get());
}

TEST(NameTest, IndexNamesAreTheNamesOfTheirDecimalText) {
    XoAutoRef<XoName> by_index, by_text = Name("12");
    ASSERT_TRUE(XoNameCreateWithIndex(12, by_index.out()));
    EXPECT_EQ(by_index.get(), by_text.get());
    EXPECT_EQ(XoNameLookupIndex(12), by_text.get());

    struct Case {
        int32_t index;
        const char* text;
    };
    const Case cases[] = {{0, "0"}, {-7, "-7"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const Case& c : cases) {
        XoAutoRef<XoName> name;
        ASSERT_TRUE(XoNameCreateWithIndex(c.index, name.out()));
        EXPECT_TRUE(XoStringIsEqualToCString(XoNameGetString(name.get()), c.text, kXoStringOptionsExact))
            << c.text;
        EXPECT_EQ(name.get(), Name(c.text).get()) << c.text;
        EXPECT_EQ(XoNameLookupIndex(c.index), name.get()) << c.text;
    }

    // No name until one with the text exists, and none again once it is gone.
    EXPECT_EQ(XoNameLookupIndex(7350123), nullptr);
    XoAutoRef<XoName> made = Name("7350123");
    EXPECT_EQ(XoNameLookupIndex(7350123), made.get());
    made.reset();
    EXPECT_EQ(XoNameLookupIndex(7350123), nullptr);
}

// Fills the table with new groups to the edge of its next growth and releases them again.
class NameTableTest : public testing::Test {
  protected:
    // Starts from the minimum table. An earlier test may have left it grown, and only a new
    // group that finds it sparse shrinks it, so the engine's own rule brings it back: grow it
    // until the groups that outlive their tests fill less than a sixteenth of it, release the
    // test's groups, and let one passing group shrink it.
    void SetUp() override {
        uint32_t others = XoNameTableGetGroupCount();
        while (XoNameTableGetBucketCount() > 1024 && XoNameTableGetBucketCount() <= 16 * (others + 1))
            AddGroup();
        names_.clear();
        texts_.clear();
        Name("group-that-lets-the-table-shrink-before-the-table-test");
        ASSERT_EQ(XoNameTableGetBucketCount(), 1024u) << others << " groups outlive the tests that made them";
    }

    void TearDown() override {
        names_.clear();
        texts_.clear();
    }

    void AddGroup() {
        texts_.push_back("group-" + std::to_string(texts_.size()) + "-of-the-table-test");
        names_.push_back(Name(texts_.back().c_str()));
    }

    // Adds groups until the table holds as many groups as buckets.
    void FillToBucketCount() {
        while (XoNameTableGetGroupCount() < XoNameTableGetBucketCount())
            AddGroup();
    }

    void ExpectAllFound() {
        for (size_t i = 0; i < texts_.size(); ++i) {
            ASSERT_EQ(XoNameLookupCaseless(Text(texts_[i].c_str()).get()), names_[i].get()) << texts_[i];
            ASSERT_EQ(Name(texts_[i].c_str()).get(), names_[i].get()) << texts_[i];
        }
    }

    std::vector<std::string> texts_;
    std::vector<XoAutoRef<XoName>> names_;
};

TEST_F(NameTableTest, GrowsWhenGroupsReachBucketsAndShrinksWhenANewGroupFindsItSparse) {
    FillToBucketCount();
    EXPECT_EQ(XoNameTableGetBucketCount(), 1024u);
    // Variants join their group: they never grow the table.
    XoAutoRef<XoName> variant = Name("GROUP-0-OF-THE-TABLE-TEST");
    EXPECT_EQ(XoNameTableGetBucketCount(), 1024u);
    AddGroup();
    EXPECT_EQ(XoNameTableGetBucketCount(), 2048u);
    ExpectAllFound();
    EXPECT_EQ(XoNameGetCaselessSearchKey(variant.get()), names_[0].get());
    EXPECT_EQ(XoNameLookupCaseless(Text("TRUE").get()), kXoTrueName);

    // Grow on until the groups that are not the test's fill less than a sixteenth of the table.
    uint32_t others = XoNameTableGetGroupCount() - uint32_t(names_.size());
    while (XoNameTableGetBucketCount() <= 16 * (others + 2))
        AddGroup();
    uint32_t grown = XoNameTableGetBucketCount();
    variant.reset();
    // Releasing names never resizes the table.
    while (names_.size() > 1) {
        names_.pop_back();
        texts_.pop_back();
        ASSERT_EQ(XoNameTableGetBucketCount(), grown);
    }
    EXPECT_EQ(XoNameTableGetGroupCount(), others + 1);
    // The next new group finds it sparse and shrinks it in one step to twice the groups.
    AddGroup();
    uint32_t expected = 1024;
    while (expected < 2 * XoNameTableGetGroupCount())
        expected *= 2;
    EXPECT_EQ(XoNameTableGetBucketCount(), expected);
    ExpectAllFound();
    EXPECT_EQ(XoNameLookupCaseless(Text("TRUE").get()), kXoTrueName);
    EXPECT_EQ(XoNameLookupIndex(12), nullptr);
    // A table that fits its groups keeps its size as names come and go.
    names_.clear();
    texts_.clear();
    AddGroup();
    EXPECT_EQ(XoNameTableGetBucketCount(), expected);
}

#ifdef TARVISH_FAULT_INJECTION

TEST(NameFaultTest, FailedCreationLeavesNoName) {
    XoAutoRef<XoString> text = Text("Never-Half-Made");
    uint32_t groups = XoNameTableGetGroupCount();
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 100);
        XoAutoRef<XoName> name;
        XoMemoryFailAfter(n);
        bool created = XoNameCreateWithNativeChars("Never-Half-Made", 15, name.out());
        XoMemoryFailAfter(-1);
        if (created) {
            EXPECT_FALSE(XoErrorIsPending());
            EXPECT_EQ(XoNameLookupCaseless(text.get()), name.get());
            break;
        }
        ASSERT_TRUE(XoErrorIsPending());
        EXPECT_EQ(XoErrorGetType(XoErrorPeek()), kXoOutOfMemoryErrorTypeInfo);
        XoErrorReset();
        EXPECT_EQ(XoNameLookupCaseless(text.get()), nullptr);
        EXPECT_EQ(XoNameTableGetGroupCount(), groups);
    }
}

// A doubling that cannot get memory is not an error: the name is made in the old table,
// and the table grows at the next new group. The resize is the last allocation of the
// creation, so the first run that succeeds is the one whose resize failed.
TEST_F(NameTableTest, FailedDoublingIsNotAnError) {
    FillToBucketCount();
    XoAutoRef<XoString> text = Text("group-that-cannot-double-the-table");
    XoAutoRef<XoName> name;
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 100);
        XoMemoryFailAfter(n);
        bool created = XoNameCreate(text.get(), name.out());
        XoMemoryFailAfter(-1);
        if (created) break;
        ASSERT_TRUE(XoErrorIsPending());
        XoErrorReset();
        EXPECT_EQ(XoNameLookupCaseless(text.get()), nullptr);
    }
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_EQ(XoNameTableGetBucketCount(), 1024u);
    EXPECT_EQ(XoNameTableGetGroupCount(), 1025u);
    EXPECT_EQ(XoNameLookupCaseless(text.get()), name.get());
    AddGroup();
    EXPECT_EQ(XoNameTableGetBucketCount(), 2048u);
    ExpectAllFound();
    EXPECT_EQ(XoNameLookupCaseless(text.get()), name.get());
}

#endif

} // namespace
