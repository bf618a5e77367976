// A field on the card of a one-card stack, for the tests of the field's mouse and keys: Liberation
// Mono 10 (lines 13 high), a script that logs the messages it is given into the global gLog (each
// as "name;" or "name parameter;"), the field opened, closed again at the end.
#pragma once

#include "fields/field.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "rendering/tests/stack_fixture.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

// A script whose handlers log the messages.
inline std::string XoFieldTestLoggingScript(std::initializer_list<const char*> messages) {
    std::string script;
    for (const char* message : messages)
        script += std::string("on ") + message + " a\n  global gLog\n  if a is empty then put \"" + message +
                  ";\" after gLog\n  else put \"" + message + "\" && a & \";\" after gLog\nend " + message +
                  "\n";
    return script;
}

// "line 1" to "line N", one a paragraph.
inline std::string XoFieldTestNumberedLines(int count) {
    std::string text;
    for (int i = 1; i <= count; ++i)
        text += "line " + std::to_string(i) + (i < count ? "\n" : "");
    return text;
}

class XoFieldOnCardFixture : public XoStackCardFixture {
  protected:
    XoFieldOnCardFixture() : XoStackCardFixture({100, 100, 300, 200}) {}
    // The field of the name at (10, 10), 200 by 100, with the flags, the text and the logging
    // script; the log cleared.
    void makeField(const char* name, uint32_t flags, const std::string& text,
                   std::initializer_list<const char*> messages) {
        Xomodifierstate = 0;
        field = new XoField();
        field->setNameFromCString(name);
        field->setRectAndGeometry({10, 10, 200, 100});
        field->setParent(card);
        field->setIdValue(stack->newId());
        stack->appendControl(field);
        card->addControl(field);
        ASSERT_TRUE(field->setFontAttributes(1 | 4, XoNAME("Liberation Mono"), 10, 0));
        field->setFlag(true, flags);
        field->setScriptValue(MakeNativeString(XoFieldTestLoggingScript(messages)).get());
        ASSERT_TRUE(field->parseScript(false, true));
        ASSERT_TRUE(field->setText(0, MakeNativeString(text).get(), false));
        field->open();
        ClearLog();
    }
    void TearDown() override {
        Xomodifierstate = 0;
        while (field != nullptr && field->getOpenCount() > 0)
            field->close();
        XoStackCardFixture::TearDown();
    }

    XoField* field = nullptr;
};
