// The stack-file reader's fuzz target over its committed seed corpus, under the sanitizers, in a
// binary of its own since each fuzz target defines the one entry point. The seeds named
// "saved_VERSION" are what the writer makes of one stack (cards, a background group holding a
// nested group, a substack, custom property sets with nested arrays, a behavior, link colours) at each
// version; a test compares them with what the writer makes today, so a change of the format shows. Run it
// with TARVISH_WRITE_STACK_FILE_SEEDS=1 to write them again.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "objects/custom_property_set.h"
#include "objects/dispatch.h"
#include "objects/parent_script.h"
#include "platform/windows/io_handle.h"
#include "stacks/card.h"
#include "stacks/font_table.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// The fuzz target's own source defines this. It is declared here so the corpus test below can pass
// it to XoRunSeedCorpus as a function pointer and drive the entry point that libFuzzer calls.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace stacks_test;
namespace fs = std::filesystem;

// Finds or creates the named set, then stores into its array, so the second store to "prefs" adds
// to the set the first one made. The ASSERT macros return from this helper alone: a failed store
// marks the test as failed, but SeedStack carries on building.
void Store(XoObject& object, const char* set_name, const char* key, XoValueRef value) {
    XoCustomPropertySet* set = nullptr;
    ASSERT_TRUE(object.findOrCreatePropertySet(Name(set_name).get(), false, set));
    XoArrayRef array = nullptr;
    ASSERT_TRUE(set->ensureArray(array));
    ASSERT_TRUE(XoArrayStoreValue(array, true, Name(key).get(), value));
}

// The stack takes the card over and the returned pointer is borrowed. Ids are drawn from the stack
// as objects are added, so reordering the calls that build the seed stack can change the ids and
// with them the saved bytes.
XoCard* AddCard(XoStack& stack, const char* name) {
    auto* card = new XoCard();
    card->setNameFromCString(name);
    stack.appendCard(card);
    card->setIdValue(stack.newId());
    return card;
}

// The stack the saved seeds hold.
XoStack* SeedStack() {
    // Whatever is set from here on must come out the same on each run, because the bytes are
    // compared with committed files. A change to this stack means writing the seeds again.
    auto* stack = new XoStack();
    stack->setNameFromCString("Seed");
    stack->setTitle(StrUTF8("Seed \xE2\x80\x94 stack").get());
    stack->setExternals(Str("one.so").get());
    stack->setScriptValue(Str("on openStack\n  pass openStack\nend openStack").get());
    // The stack is handed the new struct, and take() gives up the auto reference's hold, so the
    // reference to "blue" travels with it. The other two colours go without a name.
    stack->setLinkColors(new XoStackLinkColors{
        {0, 0, 0xFFFF}, Str("blue").take(), {0xFFFF, 0, 0}, nullptr, {0x8000, 0, 0x8000}, nullptr, true});
    // One array, holding 42 under "answer", is stored in two sets, so a nested array is written
    // from more than one place.
    XoAutoRef<XoArray> inner;
    EXPECT_TRUE(XoArrayCreateMutable(inner.out()));
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithInteger(42, number.out()));
    EXPECT_TRUE(XoArrayStoreValue(inner.get(), true, Name("answer").get(), number.get()));
    Store(*stack, "", "plain", Str("text").get());
    Store(*stack, "", "tree", inner.get());
    Store(*stack, "prefs", "colour", Str("green").get());
    Store(*stack, "prefs", "nested", inner.get());
    // The two stores above have already put "prefs" in the list by the time it is made current.
    EXPECT_TRUE(XoCustomPropertySetsMakeCurrent(stack->propertySets(), Name("prefs").get()));
    XoCard* first = AddCard(*stack, "One");
    first->setScriptValue(Str("on mouseUp\n  beep\nend mouseUp").get());
    first->setBehaviorUse(XoParentScriptAcquire(first, 0, Name("Library").get()));
    Store(*first, "", "visited", Str("true").get());
    XoCard* second = AddCard(*stack, "Two");
    // A background on both cards holding a nested group with settings of its own.
    auto* band = new XoGroup();
    band->setNameFromCString("Band");
    band->setIdValue(stack->newId());
    // A new group starts with this flag on, so it has to be cleared for the band to act as a
    // background.
    band->setFlag(false, kXoGroupFlagNoBackgroundBehavior);
    // Shared is set by hand to agree with the band being placed on two cards below.
    band->setFlag(true, uint32_t(kXoGroupFlagShared) | uint32_t(kXoGroupFlagLabelStored) |
                            uint32_t(kXoObjectFlagShowBorder));
    band->setLabelValue(StrUTF8("B\xC3\xA4nd").get());
    band->setMarginValues(1, 2, 3, 4);
    band->setRectAndGeometry(XoRectangle{10, 20, 200, 100});
    auto* knot = new XoGroup();
    knot->setNameFromCString("Knot");
    knot->setIdValue(stack->newId());
    knot->setLayerModeValue(kXoLayerModeDynamic);
    knot->setOption(true, kXoGroupOptionClipsToRect);
    knot->setFlag(true, kXoGroupFlagBoundingRectLocked);
    // Knot spans x 30 to 80 and y 40 to 100, which lies inside the band's 10 to 210 and 20 to 120.
    knot->setBoundingRect(XoRectangle{30, 40, 50, 60});
    knot->setScriptValue(Str("on mouseUp\n  beep\nend mouseUp").get());
    knot->setRectAndGeometry(XoRectangle{30, 40, 50, 60});
    band->addChild(knot, nullptr);
    // There is one band object, in the stack's control list; the two cards refer to it, and the
    // corpus test finds that reference again by the band's id.
    stack->appendControl(band);
    first->addControl(band);
    second->addControl(band);
    auto* sub = new XoStack();
    sub->setNameFromCString("Sub");
    // The card is added before the substack joins its stack, so newId runs on a stack that still
    // stands alone.
    AddCard(*sub, "Only");
    stack->appendSubstack(sub);
    return stack;
}

Bytes WriteSeed(XoStack* stack, uint32_t version) {
    return Written([&](XoObjectOutputStream& stream) {
        uint32_t status = XoStackFileWrite(stack, version, stream);
        // Runs whether or not the write succeeded, as the fuzz target does after its own reads and
        // writes, so that one version's fonts are not carried into the next.
        XoLogicalFontTableFinish();
        return status;
    });
}

TEST(StackFileFuzzCorpus, SavedSeedsAreWhatTheWriterMakes) {
    XoStack* stack = SeedStack();
    Xodispatcher->appendStack(stack);
    // Being set is what counts: an empty value or "0" also turns rewriting on.
    bool rewrite = std::getenv("TARVISH_WRITE_STACK_FILE_SEEDS") != nullptr;
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u, 8100u}) {
        fs::path path = fs::path(TARVISH_STACK_FILE_CORPUS) / ("saved_" + std::to_string(version));
        Bytes bytes = WriteSeed(stack, version);
        if (rewrite) {
            // The stream closes at the end of this block, before XoReadSeed opens the same path.
            // When rewriting, the comparison below therefore shows just that the bytes reached the
            // disk.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        EXPECT_EQ(XoReadSeed(path), bytes) << path;
    }
    // The stack was appended by hand, so it leaves the dispatcher's list before it is deleted.
    Xodispatcher->removeStack(stack);
    delete stack;
}

TEST(StackFileFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    // The saved seeds read as stacks (the target only checks what it reads).
    auto saved_seeds_read = [](const fs::path& file, const XoSeedBytes& bytes) {
        // rfind with position 0 can match at the very start alone, so this is a prefix test; other
        // seeds need not read as stacks.
        if (file.filename().string().rfind("saved_", 0) != 0) return;
        XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
        XoStack* stack = nullptr;
        const char* error = nullptr;
        EXPECT_EQ(Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, stack, error), 0u)
            << (error != nullptr ? error : "");
        ASSERT_NE(stack, nullptr);
        // Counts cards "One" and "Two"; the substack's card is not among them.
        EXPECT_EQ(stack->countCards(), 2u);
        XoGroup* band = XoGroup::From(stack->getControls());
        ASSERT_NE(band, nullptr);
        ASSERT_NE(XoGroup::From(band->getFirstChild()), nullptr);
        EXPECT_EQ(XoGroup::From(band->getFirstChild())->getLayerMode(), kXoLayerModeDynamic);
        // The second card must still refer to the band by the id it was read with.
        EXPECT_TRUE(stack->getCards()->nextCard()->hasObjectId(band->getId()));
        ASSERT_NE(stack->getSubstacks(), nullptr);
        XoIOHandleClose(handle);
        XoLogicalFontTableFinish();
        Xodispatcher->destroyStack(stack, false);
    };
    // The five saved versions alone would not pass: the folder must hold at least one more seed.
    EXPECT_GT(XoRunSeedCorpus(TARVISH_STACK_FILE_CORPUS, LLVMFuzzerTestOneInput, {.each = saved_seeds_read}),
              5u);
}

} // namespace
