// A script-only stack of one card, the default stack for the test, for tests that draw cards or
// put controls on them.
#pragma once

#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/tests/object_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

class XoStackCardFixture : public ObjectTreeFixture {
  protected:
    explicit XoStackCardFixture(XoRectangle rect) : m_stack_rect(rect) {}
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        stack = new XoStack();
        stack->setNameFromCString("Deck");
        Xodispatcher->appendStack(stack);
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        stack->setRect(m_stack_rect);
        card = stack->getCurrentCard();
        Xodefaultstack.assign(stack);
    }
    void TearDown() override {
        Xodefaultstack.clear();
        delete stack;
        ObjectTreeFixture::TearDown();
    }

    XoStack* stack = nullptr;
    XoCard* card = nullptr;

  private:
    XoRectangle m_stack_rect;
};
