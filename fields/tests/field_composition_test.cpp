// Input-method composition in a focused field of a stack, through the event queue's composition
// events: the composed text stands at the caret and is replaced as it changes, with its own
// cursor, without an undo record or "textChanged"; the input method's result is typed (one undo
// record, one undo removes it); an ended composition without a result leaves nothing; a key, a
// press or the loss of focus keeps what was composed as typed text and tells the input method;
// a locked field and a stack that is not the field's take nothing; without inline input the
// input method's composing text is not shown in the field.
#include "fields/field.h"
#include "fields/tests/fields_test_support.h"

#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/undo_list.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

// A display that notes what the fields ask of the input method.
class InputMethodDisplay : public XoDisplay {
  public:
    void setImePosition(XoStack*, int16_t x, int16_t y, uint16_t height) override {
        calls.push_back("position " + std::to_string(x) + "," + std::to_string(y) + "," +
                        std::to_string(height));
    }
    void cancelImeComposition(XoStack*) override { calls.push_back("cancel"); }
    void activateIme(XoStack*, bool on) override { calls.push_back(on ? "on" : "off"); }
    std::vector<std::string> calls;
};

class FieldComposition : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        m_saved_screen = Xoscreen;
        Xoscreen = &display;
        XoEventQueueInitialize();
        Xoundolist->clear();
        stack = new XoStack();
        stack->setNameFromCString("Composing");
        card = new XoCard();
        card->setParent(stack);
        stack->appendCard(card);
        card->setIdValue(stack->newId());
        card->setRectAndGeometry({0, 0, 200, 100});
        other = new XoStack();
        other->setNameFromCString("Other");
        field = new XoField();
        field->setParent(card);
        field->setRectAndGeometry({0, 0, 150, 60});
        ASSERT_TRUE(field->setFontAttributes(1 | 4, Name("Liberation Mono").get(), 10, 0));
        field->setScriptValue(
            StrUTF8("on textChanged\n  global gChanges\n  add 1 to gChanges\nend textChanged\n"
                    "on closeField\n  global gClosed\n  put \"closed\" into gClosed\n"
                    "end closeField\n")
                .get());
        ASSERT_TRUE(field->parseScript(false, true)) << ParseErrors();
        Global("gChanges", "0");
        Global("gClosed", "");
        Xoallowinlineinput = true;
        Xomodifierstate = 0;
    }
    void TearDown() override {
        Xoundolist->clear();
        XoEventQueueFinalize();
        if (field->getOpenCount() > 0) field->close();
        delete field;
        delete other;
        delete stack;
        Xocomposingfield.clear();
        Xofocusfield.clear();
        Xocaretfield.clear();
        Xoallowinlineinput = true;
        Xomodifierstate = 0;
        Xoscreen = m_saved_screen;
        ScriptErrorsFixture::TearDown();
    }
    static void Global(const char* name, const char* value) {
        XoVariableEnsureGlobal(XoNAME(name))->setValue(StrUTF8(value).get());
    }
    static std::string GlobalText(const char* name) {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME(name))->getValue(), text.out()));
        return UTF8(text.get());
    }
    // Opens the field with the text, focused, the caret at an index.
    void Open(const std::string& text, int32_t caret) {
        ASSERT_TRUE(field->setText(0, StrUTF8(text).get(), false));
        field->open();
        field->focusIn();
        ASSERT_TRUE(field->setSelection(caret, caret, false, false));
        display.calls.clear();
    }
    std::string Text() {
        XoStringRef text = nullptr;
        EXPECT_TRUE(field->getText(0, text));
        std::string out = UTF8(text);
        XoValueRelease(text);
        return out;
    }
    int32_t Caret() {
        int32_t start = -1, end = -1;
        EXPECT_TRUE(field->getSelectedRange(start, end, false));
        EXPECT_EQ(start, end);
        return end;
    }
    std::pair<int32_t, int32_t> Range() {
        int32_t start = -1, end = -1;
        if (!field->getCompositionRange(start, end)) return {-1, -1};
        return {start, end};
    }
    // A composition event of the stack's window, dispatched.
    void Compose(bool composing, uint32_t caret, const std::u16string& chars, XoStack* target = nullptr) {
        ASSERT_TRUE(XoEventQueuePostImeCompose(target != nullptr ? target : stack, composing, caret,
                                               chars.data(), uint32_t(chars.size())));
        ASSERT_TRUE(XoEventQueueDispatchOne());
    }
    bool HasUndo() { return Xoundolist->getFirstObject() == field; }

    InputMethodDisplay display;
    XoStack* stack = nullptr;
    XoStack* other = nullptr;
    XoCard* card = nullptr;
    XoField* field = nullptr;

  private:
    XoDisplay* m_saved_screen = nullptr;
};

TEST_F(FieldComposition, ComposedTextIsReplacedInPlaceWithItsCursorAndLeavesNoUndo) {
    Open("ab", 1);
    Compose(true, 1, u"k");
    EXPECT_EQ(Text(), "akb");
    EXPECT_EQ(Range(), (std::pair<int32_t, int32_t>{1, 2}));
    Compose(true, 1, u"\u304B");
    Compose(true, 2, u"\u304B\u306A");
    EXPECT_EQ(Text(), "a\u304B\u306Ab");
    EXPECT_EQ(Caret(), 3);
    Compose(true, 0, u"\u304B\u306A");
    EXPECT_EQ(Caret(), 1) << "the caret stands at the composition's cursor";
    EXPECT_TRUE(field->isComposing());
    EXPECT_FALSE(HasUndo());
    EXPECT_EQ(GlobalText("gChanges"), "0");
    // The input method learns where the caret is: the left edge of the cursor's character.
    ASSERT_FALSE(display.calls.empty());
    EXPECT_EQ(display.calls.back().rfind("position 14,", 0), 0u) << display.calls.back();
    XoRectangle rect;
    EXPECT_TRUE(field->compositionCaretRect(2, rect));
    EXPECT_FALSE(field->compositionCaretRect(3, rect)) << "past the composition's end";
}

TEST_F(FieldComposition, TheResultIsTypedAsOneUndoableTyping) {
    Open("ab", 1);
    Compose(true, 1, u"ni");
    Compose(true, 2, u"\u65E5\u672C");
    Compose(false, 0, u"\u65E5\u672C");
    EXPECT_EQ(Text(), "a\u65E5\u672Cb");
    EXPECT_EQ(Caret(), 3);
    EXPECT_FALSE(field->isComposing());
    EXPECT_TRUE(HasUndo());
    EXPECT_EQ(GlobalText("gChanges"), "1");
    Xoundolist->undo();
    EXPECT_EQ(Text(), "ab");
    Xoundolist->undo();
    EXPECT_EQ(Text(), "a\u65E5\u672Cb") << "a second undo redoes";
}

TEST_F(FieldComposition, AnEndWithoutAResultLeavesNothing) {
    Open("ab", 2);
    Compose(true, 2, u"xy");
    Compose(false, 0, u"");
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(Caret(), 2);
    EXPECT_FALSE(HasUndo());
    EXPECT_EQ(GlobalText("gChanges"), "0");
    // The field's own cancel deletes what was composed and tells the input method.
    Compose(true, 1, u"z");
    field->cancelComposition(true);
    EXPECT_EQ(Text(), "ab");
    EXPECT_EQ(display.calls.back(), "cancel");
}

TEST_F(FieldComposition, TheCompositionTakesTheSelectionsPlace) {
    Open("abcd", 1);
    ASSERT_TRUE(field->setSelection(1, 3, false, false));
    Compose(true, 1, u"q");
    EXPECT_EQ(Text(), "aqd");
    Compose(false, 0, u"Q");
    EXPECT_EQ(Text(), "aQd");
    Xoundolist->undo();
    EXPECT_EQ(Text(), "abcd") << "one undo brings the selected text back";
}

// A key the input method let through, a press in the field and the loss of the focus each end
// the composition keeping its text (typed, undoable) and tell the input method to drop its own.
TEST_F(FieldComposition, KeysPressesAndFocusLossKeepTheComposedText) {
    struct Case {
        const char* name;
        void (*end)(XoField* field);
        const char* text;
    };
    const Case cases[] = {
        {"key", [](XoField* f) { f->keyDown(StrUTF8("!").get(), '!'); }, "ak!b"},
        {"press", [](XoField* f) { f->mouseDownAt(2, 2, 1); }, "akb"},
        {"focus", [](XoField* f) { f->focusOut(); }, "akb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (field->getOpenCount() > 0) field->close();
        Xoundolist->clear();
        Global("gClosed", "");
        Open("ab", 1);
        Compose(true, 1, u"k");
        display.calls.clear();
        c.end(field);
        EXPECT_FALSE(field->isComposing());
        EXPECT_EQ(Text(), c.text);
        EXPECT_TRUE(HasUndo());
        ASSERT_FALSE(display.calls.empty());
        EXPECT_EQ(display.calls.front(), "cancel");
        Xoundolist->undo();
        EXPECT_EQ(Text(), "ab");
        if (std::string(c.name) == "focus") {
            EXPECT_EQ(GlobalText("gClosed"), "closed") << "the field closes as edited";
        }
    }
}

TEST_F(FieldComposition, OnlyAnUnlockedFocusedFieldOfTheStackComposes) {
    Open("ab", 1);
    Compose(true, 1, u"k", other);
    EXPECT_EQ(Text(), "ab") << "another stack's composition";
    field->setFlag(true, kXoFieldFlagLockText);
    Compose(true, 1, u"k");
    Compose(false, 0, u"k");
    EXPECT_EQ(Text(), "ab") << "a locked field";
    field->setFlag(false, kXoFieldFlagLockText);
    Xoallowinlineinput = false;
    Compose(true, 1, u"k");
    EXPECT_EQ(Text(), "ab") << "without inline input the input method shows its own composition";
    Compose(false, 0, u"K");
    EXPECT_EQ(Text(), "aKb") << "and its result is typed";
}

TEST_F(FieldComposition, FocusSwitchesTheInputMethod) {
    Open("ab", 1);
    field->focusOut();
    field->focusIn();
    EXPECT_EQ(display.calls, (std::vector<std::string>{"off", "on"}));
    field->focusOut();
    field->setFlag(true, kXoFieldFlagLockText);
    display.calls.clear();
    field->focusIn();
    EXPECT_EQ(display.calls, (std::vector<std::string>{"off"})) << "a locked field takes no text";
}

} // namespace
