// The stack class and the dispatcher's rings: the id counter (also once it is at the largest
// id), the cards a stack owns, the main
// stacks and their family search, and the root's default rows.
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class StackTest : public ScriptErrorsFixture {
  protected:
    void TearDown() override {
        for (XoStack* stack : made)
            delete stack;
        made.clear();
        ScriptErrorsFixture::TearDown();
    }
    XoStack* mainStack(const char* name) {
        XoStack* stack = new XoStack();
        stack->setNameFromCString(name);
        Xodispatcher->appendStack(stack);
        made.push_back(stack);
        return stack;
    }
    std::vector<XoStack*> made;
};

TEST_F(StackTest, ANewStacksFirstObjectGetsId1002) {
    XoStack stack;
    EXPECT_EQ(stack.getId(), 1001u);
    EXPECT_EQ(XoStackNewId(&stack), 1002u);
    EXPECT_EQ(stack.getId(), 1002u);
    XoRectangle rect = stack.getRect();
    EXPECT_EQ(rect.width, 256);
    EXPECT_EQ(rect.height, 256);
    EXPECT_TRUE(stack.hasFlag(kXoObjectFlagVisible));
    EXPECT_TRUE(stack.hasFlag(kXoStackFlagResizable));
}

// At the largest id the counter stays there and new ids are the free ones above the first
// counter, in order: ids of cards, of controls inside nested groups and of clips are skipped,
// also while a group is edited (its controls and the real cards are then put aside).
TEST_F(StackTest, AtTheLargestIdNewIdsAreOnesNoObjectHas) {
    XoStack* stack = mainStack("Full");
    ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
    ASSERT_EQ(stack->getCurrentCard()->getId(), 1002u);
    auto* band = new XoGroup();
    band->setIdValue(stack->newId());
    stack->appendControl(band);
    stack->getCurrentCard()->addControl(band);
    auto* inner = new XoGroup();
    inner->setIdValue(stack->newId());
    auto* leaf = new XoGroup();
    leaf->setIdValue(stack->newId());
    inner->setControls(leaf);
    band->setControls(inner);
    ASSERT_EQ(leaf->getId(), 1005u);
    auto* clip = new TestObject("audioClip", kXoObjectTypeAudioClip, 0, nullptr);
    stack->appendAudioClip(clip);
    ASSERT_EQ(clip->getId(), 1006u);

    stack->setIdValue(UINT32_MAX - 1);
    EXPECT_EQ(stack->newId(), UINT32_MAX);
    EXPECT_EQ(stack->newId(), 1007u);
    EXPECT_EQ(stack->getId(), UINT32_MAX);
    // Ids taken since are skipped as well.
    auto* later = new XoGroup();
    later->setIdValue(1009);
    stack->appendControl(later);
    stack->getCurrentCard()->addControl(later);
    EXPECT_EQ(stack->newId(), 1008u);
    EXPECT_EQ(stack->newId(), 1010u);

    ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
    ASSERT_TRUE(stack->startEditingGroup(band));
    EXPECT_EQ(stack->newId(), 1011u);
    ASSERT_TRUE(stack->stopEditingGroup());
    stack->close();
    stack->removeAudioClip(clip);
    delete clip;
    // A freed id comes back only once the search has gone round.
    EXPECT_EQ(stack->newId(), 1012u);
}

TEST_F(StackTest, CardsFormARingAndTheFirstIsCurrent) {
    XoStack* stack = mainStack("Cards");
    ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
    XoCard* first = stack->getCurrentCard();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getParent(), stack);
    XoCard* second = new XoCard();
    stack->appendCard(second);
    second->setIdValue(stack->newId());
    EXPECT_EQ(stack->countCards(), 2u);
    EXPECT_EQ(stack->findCardOrControlById(second->getId()), second);
    EXPECT_EQ(XoStackFindCardOrControlById(stack, first->getId()), first);
    stack->removeCard(first);
    EXPECT_EQ(stack->getCurrentCard(), second);
    delete first;
    EXPECT_EQ(stack->countCards(), 1u);
}

// The version a stack file needs counts the substacks: a control that needs 8000 in a substack
// raises the main stack's version from 2400.
TEST_F(StackTest, TheStackFileVersionCountsTheSubstacks) {
    XoStack* main = mainStack("Versions");
    XoStack* sub = new XoStack();
    sub->setNameFromCString("Sub");
    main->appendSubstack(sub);
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(main), 2400u);
    auto* control = new TestObject("widget", kXoObjectTypeWidget, sub->newId(), sub);
    control->version = 8000;
    sub->appendControl(control);
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(sub), 8000u);
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(main), 8000u);
}

TEST_F(StackTest, MainStacksHangFromTheHomeStackAndAreFoundByName) {
    XoStack* home = mainStack("Home");
    XoStack* other = mainStack("Other");
    XoStack* sub = new XoStack();
    sub->setNameFromCString("Sub");
    other->appendSubstack(sub);
    EXPECT_EQ(Xodispatcher->getFirstStack(), home);
    EXPECT_EQ(home->getParent(), Xodispatcher);
    EXPECT_EQ(other->getParent(), home);
    EXPECT_TRUE(other->isMainStack());
    EXPECT_FALSE(sub->isMainStack());
    EXPECT_EQ(Xodispatcher->findStackByName(XoNAME("other")), other);
    EXPECT_EQ(Xodispatcher->findStackByName(XoNAME("SUB")), sub);
    EXPECT_EQ(Xodispatcher->findStackByName(XoNAME("")), nullptr);
    XoAutoRef<XoString> names;
    ASSERT_TRUE(Xodispatcher->getMainStackNames(names.out()));
    EXPECT_EQ(Utf8(names.get()), "Home\nOther");
    XoAutoRef<XoString> long_name;
    ASSERT_TRUE(sub->getNameProperty(kXoObjectNameLongName, 0, long_name.out()));
    EXPECT_EQ(Utf8(long_name.get()), "stack \"Sub\" of stack \"Other\"");
    // A deleted stack leaves its ring.
    made.erase(made.begin());
    delete home;
    EXPECT_EQ(Xodispatcher->getFirstStack(), other);
    EXPECT_EQ(other->getParent(), Xodispatcher);
}

// Stack files: a line without a comma, or with nothing after it, gives no pair; a relative file
// is placed in the folder of the stack's own file, an absolute one is answered as it is.
TEST_F(StackTest, StackFilesKeepTheirPairsAndPlaceRelativeFiles) {
    XoStack* stack = mainStack("Files");
    ASSERT_TRUE(
        stack->setStackFiles(MakeNativeString("Lib,lib.xo\nno comma\nEmpty,\n,anon.xo\nAbs,/opt/abs.xo\n"
                                              "Drive,C:stacks/d.xo\n")
                                 .get()));
    XoAutoRef<XoString> text;
    ASSERT_TRUE(stack->getStackFiles(text.out()));
    EXPECT_EQ(Utf8(text.get()), "Lib,lib.xo\n,anon.xo\nAbs,/opt/abs.xo\nDrive,C:stacks/d.xo");
    EXPECT_TRUE(stack->hasFlag(kXoStackFlagHasStackFiles));
    struct Case {
        const char* file_name;
        const char* stack_name;
        const char* path;
    };
    const Case cases[] = {
        {"", "lib", "lib.xo"},
        {"/home/me/main.xo", "LIB", "/home/me/lib.xo"},
        {"/home/me/main.xo", "Abs", "/opt/abs.xo"},
        {"/home/me/main.xo", "Drive", "C:stacks/d.xo"},
        {"main.xo", "Lib", "lib.xo"},
        {"/home/me/main.xo", "Missing", ""},
    };
    for (const Case& c : cases) {
        stack->setFilename(MakeNativeString(c.file_name).get());
        XoAutoRef<XoString> path;
        ASSERT_TRUE(stack->getStackFileFor(MakeNativeString(c.stack_name).get(), path.out()));
        EXPECT_EQ(Utf8(path.get()), c.path) << c.file_name << " " << c.stack_name;
    }
    ASSERT_TRUE(stack->setStackFiles(kXoEmptyString));
    EXPECT_FALSE(stack->hasFlag(kXoStackFlagHasStackFiles));
}

// A relative path is placed in the folder of the stack's file, or of its main stack's for a
// substack without one; "./" is dropped; a base without "/" resolves nothing.
TEST_F(StackTest, RelativePathsResolveAgainstTheStacksFile) {
    XoStack* main = mainStack("Main");
    main->setFilename(MakeNativeString("/data/main.xo").get());
    XoStack* sub = new XoStack();
    main->appendSubstack(sub);
    XoAutoRef<XoString> resolved;
    ASSERT_TRUE(sub->resolveRelativePath(MakeNativeString("./pictures/a.png").get(), resolved.out()));
    EXPECT_EQ(Utf8(resolved.get()), "/data/pictures/a.png");
    main->setFilename(MakeNativeString("main.xo").get());
    EXPECT_FALSE(sub->resolveRelativePath(MakeNativeString("a.png").get(), resolved.out()));
    EXPECT_FALSE(sub->resolveRelativePath(kXoEmptyString, resolved.out()));
}

// A stack the reader discards: when it is the default stack, the default stack returns to the
// static default stack; when that was the stack too, both become the home stack.
TEST_F(StackTest, DestroyingTheDefaultStackRepairsTheDefaultStacks) {
    XoStack* home = mainStack("Home");
    XoStack* other = new XoStack();
    Xodispatcher->appendStack(other);
    Xodefaultstack.assign(other);
    Xostaticdefaultstack.assign(other);
    Xodispatcher->destroyStack(other, false);
    EXPECT_EQ(Xodefaultstack.get(), home);
    EXPECT_EQ(Xostaticdefaultstack.get(), home);
    XoStack* third = new XoStack();
    Xodispatcher->appendStack(third);
    Xodefaultstack.assign(third);
    Xodispatcher->destroyStack(third, false);
    EXPECT_EQ(Xodefaultstack.get(), home);
    Xodefaultstack.clear();
    Xostaticdefaultstack.clear();
}

// A closed stack with externals tries to load them for any message but "startUp"; relative
// names are never loaded and, without the plug-in interface, nothing else loads either, so the
// message takes its normal path.
TEST_F(StackTest, AClosedStackLoadsNoExternalFromARelativeName) {
    XoStack* stack = mainStack("Ext");
    stack->setExternals(MakeNativeString("plugin.so\nsub/other.so\n/opt/ext/abs.so").get());
    stack->setScriptValue(MakeNativeString("on ping\n  return 7\nend ping").get());
    EXPECT_EQ(stack->sendMessage(XoNAME("ping"), nullptr), kXoMessageStatusHandled);
    EXPECT_FALSE(stack->hasExternalsLoaded());
    EXPECT_EQ(stack->sendMessage(XoNAME("startUp"), nullptr), kXoMessageStatusNotHandled);
}

// The dispatcher's read-only defaults, where every inherited text and colour property ends.
TEST_F(StackTest, TheDispatcherAnswersTheRootDefaults) {
    struct Case {
        uint32_t property;
        const char* value;
    };
    const Case cases[] = {
        {kXoPropertyIdTextfont, "Helvetica"}, {kXoPropertyIdTextsize, "14"},
        {kXoPropertyIdTextheight, "18"},      {kXoPropertyIdTextalign, "left"},
        {kXoPropertyIdTextstyle, "plain"},    {kXoPropertyIdBackcolor, "white"},
        {kXoPropertyIdFirstcolor, "black"},   {kXoPropertyIdBackgroundpixel, "12632256"},
        {kXoPropertyIdForegroundpattern, ""},
    };
    for (const Case& c : cases) {
        XoExecContext context;
        XoAutoRef<XoString> value;
        ASSERT_TRUE(Xodispatcher->getStringProperty(context, 0, c.property, false, value.out())) << c.value;
        EXPECT_EQ(Utf8(value.get()), c.value);
    }
}

// The file name derived from a stack name: lower case, and each of CR, LF, tab, space and
// * ? < > / \ ( ) [ ] { } | ' ` " becomes "_"; every other character stays.
TEST_F(StackTest, TheDerivedFileNameReplacesEverySpecialCharacter) {
    struct Case {
        const char16_t* name;
        const char* file;
    };
    const Case cases[] = {
        {u"My Stack", "my_stack"},
        {u"a\rb\nc\td e", "a_b_c_d_e"},
        {u"*?<>/\\()[]{}|'`\"", "________________"},
        {u"Keep.These-Chars_1,2;3:4!@#$%^&+=~", "keep.these-chars_1,2;3:4!@#$%^&+=~"},
        {u"\u00C4pfel Baum", "\xC3\xA4pfel_baum"},
        {u"", ""},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> file;
        ASSERT_TRUE(XoDispatch::DeriveFileName(MakeString(c.name).get(), file.out())) << c.file;
        EXPECT_EQ(Utf8(file.get()), c.file);
    }
}

// Pasting a stack whose name is taken tries "Copy of NAME", then "Copy (2) of NAME" and so on;
// an unnamed stack is "Unnamed" in those names.
TEST_F(StackTest, APastedStackTakesTheFirstFreeCopyName) {
    mainStack("Home");
    mainStack("Report");
    mainStack("Copy of Report");
    mainStack("Copy of Unnamed");
    struct Case {
        const char* name;
        const char* pasted;
    };
    const Case cases[] = {
        {"Report", "Copy (2) of Report"},
        {"Report", "Copy (3) of Report"},
        {"Fresh", "Fresh"},
        {"", "Copy (2) of Unnamed"},
    };
    mainStack("");
    for (const Case& c : cases) {
        XoStack* stack = new XoStack();
        stack->setNameFromCString(c.name);
        stack->paste();
        made.push_back(stack);
        EXPECT_EQ(Utf8(XoNameGetString(stack->getName())), c.pasted);
        EXPECT_TRUE(stack->isMainStack());
        EXPECT_EQ(stack->getParent(), Xodispatcher->getFirstStack());
    }
}

// Unnamed copies are named after the second they are made in: "Stack T", then "Stack T.2" and
// so on within the same second; no two copies get the same name.
TEST_F(StackTest, UnnamedCopiesAreNamedAfterTheClock) {
    XoStack source;
    std::vector<std::string> names;
    for (int i = 0; i < 3; i++) {
        XoStack copy(source);
        names.push_back(Utf8(XoNameGetString(copy.getName())));
    }
    for (const std::string& name : names)
        EXPECT_EQ(name.rfind("Stack ", 0), 0u) << name;
    EXPECT_NE(names[0], names[1]);
    EXPECT_NE(names[1], names[2]);
    // A copy named in the same second as the one before carries the next counter; the first of a
    // second carries none.
    auto second = [](const std::string& name) { return name.substr(0, name.find('.')); };
    auto counter = [](const std::string& name) {
        size_t dot = name.find('.');
        return dot == std::string::npos ? 1 : std::stoi(name.substr(dot + 1));
    };
    for (size_t i = 1; i < names.size(); i++) {
        if (second(names[i]) == second(names[i - 1]))
            EXPECT_EQ(counter(names[i]), counter(names[i - 1]) + 1) << names[i];
        else
            EXPECT_EQ(counter(names[i]), 1) << names[i];
    }
}

// A copy takes the source's settings but neither its file nor its window.
TEST_F(StackTest, ACopyTakesTheSettingsOfItsSource) {
    XoStack source;
    source.setNameFromCString("Source");
    source.setTitle(XoSTR("Title"));
    source.setLinkColors(new XoStackLinkColors{XoColor{}, XoValueRetainAs(XoSTR("red")), XoColor{},
                                               XoValueRetainAs(XoSTR("blue")), XoColor{},
                                               XoValueRetainAs(XoSTR("green")), true});
    XoStack copy(source);
    EXPECT_EQ(Utf8(XoNameGetString(copy.getName())), "Source");
    EXPECT_EQ(Utf8(copy.getTitle()), "Title");
    const XoStackLinkColors* colors = copy.getLinkColors();
    ASSERT_NE(colors, nullptr);
    EXPECT_NE(colors, source.getLinkColors());
    EXPECT_EQ(Utf8(colors->colorName), "red");
    EXPECT_EQ(Utf8(colors->hiliteColorName), "blue");
    EXPECT_EQ(Utf8(colors->visitedColorName), "green");
    EXPECT_TRUE(colors->underline);
}

} // namespace
