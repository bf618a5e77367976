// The queue of visual effects and what takes effects off it: the queue keeps them in order with
// their arguments last first; a card change of an open stack plays them, or drops them under a
// script's screen lock; a closed stack's change leaves them for the next one; the unlock of the
// screen plays them when the count is 0 after it.
#include "objects/dispatch.h"
#include "objects/tests/object_test_support.h"
#include "rendering/screen_lock.h"
#include "rendering/visual_effects.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

namespace {

void Queue(const char* name, std::initializer_list<std::pair<const char*, const char*>> arguments = {},
           const char* sound = "") {
    std::vector<XoAutoRef<XoString>> kept;
    std::vector<XoVisualEffectArgumentEntry> entries;
    for (const auto& [key, value] : arguments) {
        kept.push_back(MakeNativeString(key));
        kept.push_back(MakeNativeString(value));
        entries.push_back({kept[kept.size() - 2].get(), kept.back().get()});
    }
    XoAutoRef<XoString> name_text = MakeNativeString(name), sound_text = MakeNativeString(sound);
    XoVisualEffectEntry effect;
    effect.name = name_text.get();
    effect.sound = sound_text.get();
    effect.arguments = entries.data();
    effect.argument_count = uint32_t(entries.size());
    effect.kind = 17;
    effect.speed = 32;
    ASSERT_TRUE(XoVisualEffectQueueAppend(effect));
}

class VisualEffects : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        stack = new XoStack();
        stack->setNameFromCString("Deck");
        Xodispatcher->appendStack(stack);
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        first = stack->getCurrentCard();
        second = new XoCard();
        stack->appendCard(second);
        second->setIdValue(stack->newId());
    }
    void TearDown() override {
        XoVisualEffectQueueDrop();
        XoRedrawForceUnlockScreen();
        if (stack->isOpen()) stack->close();
        Xodispatcher->removeStack(stack);
        delete stack;
        ScriptErrorsFixture::TearDown();
    }
    XoStack* stack = nullptr;
    XoCard* first = nullptr;
    XoCard* second = nullptr;
};

TEST_F(VisualEffects, TheQueueKeepsTheOrderAndTheArgumentsLastFirst) {
    Queue("dissolve", {{"color", "red"}, {"size", "id 1003"}}, "chime");
    Queue("wipe left");
    ASSERT_EQ(XoVisualEffectQueueCount(), 2u);
    const XoVisualEffectEntry* dissolve = XoVisualEffectQueueAt(0);
    EXPECT_EQ(Utf8(dissolve->name), "dissolve");
    EXPECT_EQ(Utf8(dissolve->sound), "chime");
    ASSERT_EQ(dissolve->argument_count, 2u);
    EXPECT_EQ(Utf8(dissolve->arguments[0].key), "size");
    EXPECT_EQ(Utf8(dissolve->arguments[0].value), "id 1003");
    EXPECT_EQ(Utf8(dissolve->arguments[1].key), "color");
    EXPECT_EQ(dissolve->kind, 17u);
    const XoVisualEffectEntry* wipe = XoVisualEffectQueueAt(1);
    EXPECT_EQ(Utf8(wipe->name), "wipe left");
    EXPECT_EQ(wipe->sound, nullptr) << "an empty sound is kept as none";
    EXPECT_EQ(XoVisualEffectQueueAt(2), nullptr);
    EXPECT_TRUE(XoVisualEffectQueuePlay());
    EXPECT_EQ(XoVisualEffectQueueCount(), 0u);
}

TEST_F(VisualEffects, ACardChangePlaysThemOrDropsThemUnderAScriptsLock) {
    // A closed stack's change sends nothing and leaves the effects for the next change.
    Queue("dissolve");
    EXPECT_EQ(stack->setCard(second, true, false), 1u);
    EXPECT_EQ(XoVisualEffectQueueCount(), 1u);
    stack->setCard(first, true, false);
    ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(stack->setCard(second, true, false), 1u);
    EXPECT_EQ(XoVisualEffectQueueCount(), 0u) << "played by the change";
    EXPECT_EQ(stack->getCurrentCard(), second);
    // Under a script's lock they are dropped, and the screen stays locked.
    Queue("iris open");
    Queue("barn door close");
    XoRedrawLockScreen();
    EXPECT_EQ(stack->setCard(first, true, false), 1u);
    EXPECT_EQ(XoVisualEffectQueueCount(), 0u);
    EXPECT_TRUE(XoRedrawIsScreenLocked());
    XoRedrawUnlockScreen();
    // A change to the card shown plays them too.
    Queue("dissolve");
    EXPECT_EQ(stack->setCard(first, true, false), 1u);
    EXPECT_EQ(XoVisualEffectQueueCount(), 0u);
}

TEST_F(VisualEffects, TheUnlockPlaysThemWhenTheCountIsZeroAfterIt) {
    XoRedrawLockScreen();
    XoRedrawLockScreen();
    Queue("dissolve");
    XoRedrawUnlockScreenWithEffects();
    EXPECT_EQ(XoVisualEffectQueueCount(), 1u);
    XoRedrawUnlockScreenWithEffects();
    EXPECT_EQ(XoVisualEffectQueueCount(), 0u);
    // An unlock of a screen that was not locked is at 0 too.
    Queue("dissolve");
    XoRedrawUnlockScreenWithEffects();
    EXPECT_EQ(XoVisualEffectQueueCount(), 0u);
}

} // namespace
