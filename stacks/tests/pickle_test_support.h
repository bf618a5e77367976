// The stack the pickling tests copy from: two cards; on card one a button hilited there only (with
// a script and a custom property), a field with one text on card one and another on card two, a
// graphic, a scrollbar, an image, a magnifier, a colour palette, and a group holding a button and
// a nested group with a field.
#pragma once

#include "controls/button.h"
#include "controls/colour_palette.h"
#include "controls/graphic.h"
#include "controls/magnify.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "images/image.h"
#include "objects/custom_property_set.h"
#include "objects/dispatch.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

// Builds one live stack in memory for tests to copy from and hands out typed pointers into it.
// makeDeck has to run first, since every id comes from the stack it creates; it then hangs
// controls on card one, nests others in a group, and sets scripts, texts and hilites. deleteDeck
// undoes this by taking the stack off the dispatcher and deleting it.
struct PickleDeck {
    // The stack must exist by now, because it issues the id. The control is joined to the stack
    // first and then to the given card. Its own type comes back, so the caller can go on setting
    // it up without a cast.
    template <typename T> T* place(T* control, const char* name, XoRectangle rect, XoCard* on) {
        control->setNameFromCString(name);
        control->setIdValue(stack->newId());
        control->setRect(rect);
        stack->appendControl(control);
        on->addControl(control);
        return control;
    }
    // Unlike place, this joins the control to the group alone, with no call on the stack or a
    // card; the stack still issues the id.
    template <typename T> T* child(T* control, const char* name, XoRectangle rect, XoGroup* of) {
        control->setNameFromCString(name);
        control->setIdValue(stack->newId());
        control->setRect(rect);
        of->addChild(control, nullptr);
        return control;
    }
    // Being void lets it use ASSERT_TRUE, but a failure leaves only this function and makeDeck
    // carries on.
    static void store(XoObject* object, const char* key, const char* value) {
        XoCustomPropertySet* set = nullptr;
        ASSERT_TRUE(object->findOrCreatePropertySet(XoNAME(""), false, set));
        XoArrayRef array = nullptr;
        ASSERT_TRUE(set->ensureArray(array));
        ASSERT_TRUE(XoArrayStoreValue(array, true, XoNAME(key), MakeNativeString(value).get()));
    }
    void makeDeck() {
        stack = new XoStack();
        stack->setNameFromCString("Deck");
        Xodispatcher->appendStack(stack);
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        // Card one is the card the stack already has after makeScriptOnly; only card two is
        // created by hand.
        one = stack->getCurrentCard();
        one->setNameFromCString("One");
        two = new XoCard();
        two->setIdValue(stack->newId());
        two->setNameFromCString("Two");
        stack->appendCard(two);
        button = place(new XoButton(), "Go", {10, 10, 80, 24}, one);
        button->setScriptValue(MakeNativeString("on mouseUp\n  beep\nend mouseUp").get());
        store(button, "colour", "teal");
        // Sharing has to be off for the hilite to belong to one card; the next line then sets it
        // under card one's id.
        button->setFlag(false, kXoButtonFlagSharedHilite);
        button->setHilite(one->getId(), 1);
        field = place(new XoField(), "Notes", {10, 40, 120, 60}, one);
        ASSERT_TRUE(field->setText(one->getId(), MakeNativeString("first line\nsecond line").get(), false));
        ASSERT_TRUE(field->setText(two->getId(), MakeNativeString("elsewhere").get(), false));
        graphic = place(new XoGraphic(), "Box", {150, 10, 40, 30}, one);
        scrollbar = place(new XoScrollbar(), "Bar", {150, 50, 16, 80}, one);
        image = place(new XoImage(), "Picture", {200, 10, 32, 32}, one);
        magnifier = place(new XoMagnify(), "Lens", {200, 50, 40, 40}, one);
        palette = place(new XoColourPalette(), "Colours", {250, 10, 60, 60}, one);
        group = place(new XoGroup(), "Panel", {10, 120, 200, 100}, one);
        child(new XoButton(), "Inner", {20, 130, 60, 20}, group);
        XoGroup* nested = child(new XoGroup(), "Nest", {30, 160, 80, 30}, group);
        XoField* deep = child(new XoField(), "Deep", {30, 160, 80, 30}, nested);
        // Text is kept by card id even this deep: only card one gets one here.
        ASSERT_TRUE(deep->setText(one->getId(), MakeNativeString("deep text").get(), false));
    }
    // The stack leaves the dispatcher before it is deleted, so the dispatcher never lists a dead
    // stack. Only the stack pointer is cleared; the others are stale afterwards.
    void deleteDeck() {
        Xodispatcher->removeStack(stack);
        delete stack;
        stack = nullptr;
    }

    XoStack* stack = nullptr;
    XoCard* one = nullptr;
    XoCard* two = nullptr;
    XoButton* button = nullptr;
    XoField* field = nullptr;
    XoGraphic* graphic = nullptr;
    XoScrollbar* scrollbar = nullptr;
    XoImage* image = nullptr;
    XoMagnify* magnifier = nullptr;
    XoColourPalette* palette = nullptr;
    XoGroup* group = nullptr;
};
