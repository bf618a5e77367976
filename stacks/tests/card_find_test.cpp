// The find command's walk over cards and fields, with a field search that stands in for the
// field control's: words split by mode, every word needed on one card, the search going on after
// the previous hit, cards and groups marked dontSearch, the hit's card gone to, and marking the
// cards a find hits.
#include "objects/tests/object_test_support.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/card_find.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

// The stand-in field search: each field's text is a list of words; a hit on a word remembers
// its index, so that a search resumed in the found field goes on after it.
struct FakeFields {
    std::map<const XoObject*, std::vector<std::string>> words;
    std::map<const XoObject*, size_t> hit;
    std::vector<std::string> log;
};
FakeFields* g_fields = nullptr;

bool FakeFind(XoObject* field, uint32_t, XoStringRef word, uint32_t card_id, bool resume) {
    std::string wanted = Utf8(word);
    g_fields->log.push_back(Utf8(XoNameGetString(field->getName())) + "@" + std::to_string(card_id) +
                            (resume ? "+" : ""));
    const std::vector<std::string>& text = g_fields->words[field];
    size_t from = resume ? g_fields->hit[field] + 1 : 0;
    for (size_t i = from; i < text.size(); i++)
        if (text[i] == wanted) {
            g_fields->hit[field] = i;
            Xofoundfield.assign(field);
            return true;
        }
    return false;
}

void FakeClear(XoObject*) {}

class CardFind : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        g_fields = &fields;
        saved = XoFieldFind;
        XoFieldFind = {FakeFind, FakeClear};
        stack = new XoStack();
        stack->setNameFromCString("Deck");
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        cards.push_back(stack->getCurrentCard());
        for (int i = 0; i < 2; i++) {
            XoCard* made = new XoCard();
            made->setIdValue(stack->newId());
            stack->appendCard(made);
            cards.push_back(made);
        }
    }
    void TearDown() override {
        Xofoundfield.clear();
        XoFieldFind = saved;
        delete stack;
        g_fields = nullptr;
        ObjectTreeFixture::TearDown();
    }
    TestObject* field(const char* name, XoCard* on, std::vector<std::string> text) {
        auto* made = new TestObject("field", kXoObjectTypeField, stack->newId(), on);
        made->setNameFromCString(name);
        stack->appendControl(made);
        on->addControl(made);
        fields.words[made] = std::move(text);
        return made;
    }
    static std::string result() { return Utf8(static_cast<XoStringRef>(XoResultFetchValue())); }
    FakeFields fields;
    XoFieldFindOperations saved{};
    XoStack* stack = nullptr;
    std::vector<XoCard*> cards;
    XoExecContext context;
};

TEST_F(CardFind, WordsAreSplitByMode) {
    std::vector<XoAutoRef<XoString>> words;
    auto text = MakeNativeString("  two\twords  ");
    ASSERT_TRUE(stack->splitFindWords(text.get(), kXoFindModeNormal, words));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(Utf8(words[1].get()), "words");
    ASSERT_TRUE(stack->splitFindWords(text.get(), kXoFindModeWhole, words));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Utf8(words[0].get()), "  two\twords  ");
    auto blank = MakeNativeString("   ");
    ASSERT_TRUE(stack->splitFindWords(blank.get(), kXoFindModeChars, words));
    ASSERT_EQ(words.size(), 1u);
    EXPECT_EQ(Utf8(words[0].get()), "   ");
}

TEST_F(CardFind, AFindGoesToTheHitAndASecondOneGoesOnAfterIt) {
    field("a", cards[0], {"apple"});
    TestObject* b = field("b", cards[1], {"pear", "plum", "pear"});
    field("c", cards[2], {"pear"});
    auto pear = MakeNativeString("pear");
    stack->find(context, kXoFindModeNormal, pear.get(), nullptr);
    EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    EXPECT_EQ(Xofoundfield.get(), b);
    EXPECT_EQ(result(), "");
    // The next find resumes in the found field, after the previous hit.
    fields.log.clear();
    stack->find(context, kXoFindModeNormal, pear.get(), nullptr);
    EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    EXPECT_EQ(fields.hit[b], 2u);
    EXPECT_EQ(fields.log, (std::vector<std::string>{"b@" + std::to_string(cards[1]->getId()) + "+"}));
    // Then the following cards, round to the first ones; the start card is not searched again
    // from its top.
    stack->find(context, kXoFindModeNormal, pear.get(), nullptr);
    EXPECT_EQ(stack->getCurrentCard(), cards[2]);
    fields.log.clear();
    stack->find(context, kXoFindModeNormal, pear.get(), nullptr);
    EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    EXPECT_EQ(fields.hit[b], 0u);
    EXPECT_EQ(fields.log.size(), 3u);
    // A text that is nowhere leaves the stack where it was.
    auto fig = MakeNativeString("fig");
    stack->find(context, kXoFindModeNormal, fig.get(), nullptr);
    EXPECT_EQ(result(), "not found");
    EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    EXPECT_EQ(Xofoundfield.get(), nullptr);
}

TEST_F(CardFind, EveryWordMustBeOnOneCardAndDontSearchIsHonoured) {
    field("a", cards[0], {"one"});
    field("b", cards[0], {"two"});
    field("c", cards[1], {"one", "two"});
    auto both = MakeNativeString("two one");
    stack->find(context, kXoFindModeWords, both.get(), nullptr);
    EXPECT_EQ(stack->getCurrentCard(), cards[0]);
    // A card marked dontSearch is passed over.
    Xofoundfield.clear();
    cards[0]->setFlag(true, kXoCardFlagDontSearch);
    stack->setCurrentCard(cards[2]);
    stack->find(context, kXoFindModeWords, both.get(), nullptr);
    EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    // The whole text as one word is nowhere.
    Xofoundfield.clear();
    stack->find(context, kXoFindModeWhole, both.get(), nullptr);
    EXPECT_EQ(result(), "not found");
}

TEST_F(CardFind, MarkingByFindingMarksTheCardsHitAndStaysOnTheCard) {
    field("a", cards[0], {"x"});
    field("b", cards[1], {"y"});
    field("c", cards[2], {"x", "y"});
    stack->setCurrentCard(cards[1]);
    auto x = MakeNativeString("x");
    stack->markCardsByFind(context, kXoFindModeNormal, x.get(), nullptr, true);
    EXPECT_TRUE(cards[0]->isMarked());
    EXPECT_FALSE(cards[1]->isMarked());
    EXPECT_TRUE(cards[2]->isMarked());
    EXPECT_EQ(stack->getCurrentCard(), cards[1]);
    EXPECT_EQ(Xofoundfield.get(), nullptr);
    stack->markCardsByFind(context, kXoFindModeNormal, x.get(), nullptr, false);
    EXPECT_FALSE(cards[2]->isMarked());
}

} // namespace
