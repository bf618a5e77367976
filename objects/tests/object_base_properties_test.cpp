// The base object properties in a tree of objects: inheritance of colours, patterns and text
// attributes from the owners to the root's defaults, the behavior's checks and text form, the id
// setter against the ids of a stack, the colour lookup that drawing uses, the drawing helpers'
// geometry and the value types' text forms.
#include "objects/message_path_list.h"
#include "objects/object_drawing.h"
#include "objects/object_value_types.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <string>
#include <vector>

namespace {

// An object whose children are visited, standing for a stack or card of the stack classes.
class Container : public TestObject {
  public:
    using TestObject::TestObject;
    bool visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) override {
        for (XoObject* child : children)
            if (!child->visit(flags, part, visitor)) return false;
        return true;
    }
    std::vector<XoObject*> children;
};

class BasePropertiesTest : public ObjectTreeFixture {
  protected:
    // A stack of the stack class under the root: stack 1001, its card 1002 and a button 1003 in
    // its controls (the stack's id is then 1003).
    struct SmallStack {
        XoStack* stack;
        XoCard* card;
        TestObject* button;
    };
    SmallStack makeStack() {
        auto* stack = new XoStack();
        stack->setParent(root);
        auto* card = new XoCard();
        card->setIdValue(XoStackNewId(stack));
        stack->appendCard(card);
        auto* button = new TestObject("button", kXoObjectTypeButton, XoStackNewId(stack), card);
        stack->appendControl(button);
        return {stack, card, button};
    }
    std::string get(XoObject* object, uint32_t id, bool effective = false, XoNameRef key = nullptr) {
        XoExecContext context;
        context.object = object;
        XoExecValue value = XoExecValueMakeNull();
        if (!object->getProperty(context, 0, id, key, effective, value)) return "error " + ExecErrors();
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
        XoAutoRef<XoString> text(value.payload.string);
        return Utf8(text.get());
    }
    // Sets from text with `self` as the running object; answers the first error code ("" when
    // none).
    std::string set(XoObject* object, uint32_t id, const char* text, XoObject* self = nullptr) {
        XoExecContext context;
        context.object = self != nullptr ? self : object;
        XoExecValue value;
        XoExecValueSetValue(value, MakeNativeString(text).take());
        value.type = kXoExecValueTypeValue;
        object->setProperty(context, 0, id, nullptr, false, value);
        std::string errors = ExecErrors();
        Xoexecerrors.clear();
        return errors.substr(0, errors.find(','));
    }
};

TEST_F(BasePropertiesTest, ColoursAndPatternsComeFromTheNearestOwnerThenTheRoot) {
    EXPECT_EQ(set(owner, kXoPropertyIdBackcolor, "green"), "");
    EXPECT_EQ(get(first, kXoPropertyIdBackcolor), "");
    EXPECT_EQ(get(first, kXoPropertyIdBackcolor, true), "green");
    EXPECT_EQ(get(first, kXoPropertyIdBackgroundpixel, true), "65280");
    // Nothing up to the root: its default colours.
    EXPECT_EQ(get(first, kXoPropertyIdFirstcolor, true), "black");
    EXPECT_EQ(get(first, kXoPropertyIdHilitecolor, true), "white");
    // The button's own colour wins; a pattern of the owner's is inherited as a pattern.
    EXPECT_EQ(set(first, kXoPropertyIdBackcolor, "1,2,3"), "");
    EXPECT_EQ(get(first, kXoPropertyIdBackcolor, true), "1,2,3");
    EXPECT_EQ(set(owner, kXoPropertyIdBorderpattern, "20"), "");
    EXPECT_EQ(get(first, kXoPropertyIdBorderpattern, true), "20");
    EXPECT_EQ(get(second, kXoPropertyIdBorderpattern), "");
    EXPECT_EQ(first->getEffectivePixel(1), 0xFF010203u);
    EXPECT_EQ(second->getEffectivePixel(1), 0xFF00FF00u);
    EXPECT_EQ(second->getEffectivePixel(3), 0u);
}

TEST_F(BasePropertiesTest, TextAttributesInheritStyleAndSizeSeparately) {
    // A button with its own bold style and no size: bold, at the root's size.
    EXPECT_EQ(set(first, kXoPropertyIdTextstyle, "bold"), "");
    EXPECT_EQ(get(first, kXoPropertyIdTextstyle, true), "bold");
    EXPECT_EQ(get(first, kXoPropertyIdTextsize, true), "14");
    EXPECT_EQ(set(owner, kXoPropertyIdTextstyle, "italic"), "");
    EXPECT_EQ(set(owner, kXoPropertyIdTextsize, "12"), "");
    EXPECT_EQ(get(second, kXoPropertyIdTextstyle), "");
    EXPECT_EQ(get(second, kXoPropertyIdTextstyle, true), "italic");
    EXPECT_EQ(get(first, kXoPropertyIdTextstyle, true), "bold");
    EXPECT_EQ(get(first, kXoPropertyIdTextheight, true), "16");
    EXPECT_EQ(set(owner, kXoPropertyIdTextsize, "14"), "");
    EXPECT_EQ(get(second, kXoPropertyIdTextheight, true), "18");
    EXPECT_EQ(set(owner, kXoPropertyIdTextfont, "Times,Italic"), "");
    EXPECT_EQ(get(second, kXoPropertyIdTextfont, true), "Times");
    EXPECT_EQ(get(root, kXoPropertyIdTextfont, true), "Helvetica");
}

TEST_F(BasePropertiesTest, BehaviorsRefuseCyclesAndChangesWhileTheirHandlersRun) {
    // Two stacks (a stack may serve as a behavior); "me" names the running object.
    TestObject library("stack", kXoObjectTypeStack, 1, root);
    TestObject tools("stack", kXoObjectTypeStack, 2, root);
    library.setNameFromCString("Library");
    tools.setNameFromCString("Tools");
    EXPECT_EQ(set(&tools, kXoPropertyIdBehavior, "me", &library), "");
    EXPECT_EQ(get(&tools, kXoPropertyIdBehavior), "stack \"Library\"");
    // Using the tools as the library's behavior closes a loop.
    EXPECT_EQ(set(&library, kXoPropertyIdBehavior, "me", &tools), "678");
    EXPECT_EQ(get(&library, kXoPropertyIdBehavior), "");
    // A card is neither a button nor a stack.
    EXPECT_EQ(set(&tools, kXoPropertyIdBehavior, "me", owner), "673");
    EXPECT_EQ(get(&tools, kXoPropertyIdBehavior), "stack \"Library\"");
    // While the behavior runs a handler, the behavior stays.
    library.raiseScriptDepth();
    EXPECT_EQ(set(&tools, kXoPropertyIdBehavior, ""), "898");
    EXPECT_EQ(set(&tools, kXoPropertyIdBehavior, "me", &library), "") << "the same behavior changes nothing";
    library.lowerScriptDepth();
    EXPECT_EQ(set(&tools, kXoPropertyIdBehavior, ""), "");
    EXPECT_EQ(get(&tools, kXoPropertyIdBehavior), "");
}

// Engine code sets a property from text in a context of its own: a read-only property or a
// value that does not convert answers false and changes nothing.
TEST_F(BasePropertiesTest, APropertySetFromTextAnswersWhetherItWorked) {
    EXPECT_TRUE(first->setStringPropertyOK(kXoPropertyIdName, MakeNativeString("Renamed").get()));
    EXPECT_EQ(get(first, kXoPropertyIdName), "button \"Renamed\"");
    EXPECT_FALSE(first->setStringPropertyOK(kXoObjectNameLongId, MakeNativeString("5").get()));
    EXPECT_TRUE(first->setStringPropertyOK(kXoPropertyIdBorderwidth, MakeNativeString("7").get()));
    EXPECT_FALSE(first->setStringPropertyOK(kXoPropertyIdBorderwidth, MakeNativeString("wide").get()));
    EXPECT_EQ(get(first, kXoPropertyIdBorderwidth), "7");
    EXPECT_EQ(get(first, kXoPropertyIdName), "button \"Renamed\"");
}

TEST_F(BasePropertiesTest, AnIdInUseInTheStackIsRefusedAndAHigherOneIsTaken) {
    Container stack("stack", kXoObjectTypeStack, 1, root);
    Container card("card", kXoObjectTypeCard, 1002, &stack);
    TestObject button("button", kXoObjectTypeButton, 1005, &card);
    stack.children.push_back(&card);
    card.children.push_back(&button);
    button.script("on idChanged pOld, pNew\n  global gLog\n  put pOld & \">\" & pNew & \";\" after gLog\nend "
                  "idChanged\n");
    EXPECT_EQ(set(&button, kXoPropertyIdId, "1002"), "257");
    EXPECT_EQ(button.getId(), 1005u);
    EXPECT_EQ(set(&button, kXoPropertyIdId, "1005"), "");
    EXPECT_EQ(set(&button, kXoPropertyIdId, "0"), "");
    EXPECT_EQ(set(&button, kXoPropertyIdId, "9000"), "");
    EXPECT_EQ(set(&button, kXoPropertyIdId, "3"), "");
    EXPECT_EQ(button.getId(), 3u);
    EXPECT_EQ(Log(), "1005>9000;9000>3;");
}

TEST_F(BasePropertiesTest, AStackNumbersFromItsIdWhichOnlyRises) {
    SmallStack made = makeStack();
    XoStack* stack = made.stack;
    TestObject* button = made.button;
    ASSERT_EQ(button->getId(), 1003u);
    EXPECT_EQ(set(button, kXoPropertyIdId, "1002"), "257") << "the card's id";
    EXPECT_EQ(set(button, kXoPropertyIdId, "1500"), "");
    EXPECT_EQ(stack->getId(), 1500u) << "the counter follows a higher id";
    EXPECT_EQ(set(button, kXoPropertyIdId, "1200"), "");
    EXPECT_EQ(button->getId(), 1200u);
    EXPECT_EQ(stack->getId(), 1500u);
    EXPECT_EQ(set(stack, kXoPropertyIdId, "1400"), "557") << "a lower stack id would number objects again";
    EXPECT_EQ(set(stack, kXoPropertyIdId, "2000"), "");
    EXPECT_EQ(XoStackNewId(stack), 2001u);
    stack->removeControl(button);
    delete button;
    delete stack;
}

TEST_F(BasePropertiesTest, TheMessagePathListsEachObjectOnceInPathOrder) {
    TestObject front("button", kXoObjectTypeButton, 2001, owner);
    TestObject back("button", kXoObjectTypeButton, 2002, owner);
    useSecondAsBehavior();
    ASSERT_TRUE(XoScriptListInsert(Xofrontscripts, &front));
    ASSERT_TRUE(XoScriptListInsert(Xobackscripts, &back));
    ASSERT_TRUE(XoScriptListInsert(Xobackscripts, first)); // already on the path
    XoMessagePathList path;
    ASSERT_TRUE(XoMessagePathList::Build(first, path));
    std::vector<XoObject*> objects;
    for (const XoMessagePathList::Node& node : path.getNodes())
        objects.push_back(node.object.get());
    std::vector<XoObject*> expected = {&front, first, second, owner, root, &back};
    EXPECT_EQ(objects, expected);
    XoScriptListsClear();
}

TEST_F(BasePropertiesTest, AStackCachesWhatItsLookupsFindAndForgetsChangedIds) {
    SmallStack made = makeStack();
    XoStack* stack = made.stack;
    XoCard* card = made.card;
    TestObject* button = made.button;
    EXPECT_EQ(stack->findCachedObject(1003), nullptr);
    EXPECT_EQ(stack->findCardOrControlById(1003), button);
    EXPECT_TRUE(button->isInIdCache());
    EXPECT_EQ(stack->findCachedObject(1003), button);
    // A new id leaves the cache; the next lookup caches it under the new one.
    EXPECT_EQ(set(button, kXoPropertyIdId, "1600"), "");
    EXPECT_FALSE(button->isInIdCache());
    EXPECT_EQ(stack->findCachedObject(1003), nullptr);
    EXPECT_EQ(stack->findCardOrControlById(1600), button);
    // An object on its way to deletion leaves it too.
    stack->removeControl(button);
    button->removeReferences();
    EXPECT_EQ(stack->findCachedObject(1600), nullptr);
    delete button;
    EXPECT_EQ(stack->findCardOrControlById(1002), card);
    delete stack;
}

TEST_F(BasePropertiesTest, LayersAndNumbersFollowTheCardsLayerEntries) {
    SmallStack made = makeStack();
    XoCard* card = made.card;
    card->addChild(made.button, nullptr);
    auto* field = new TestObject("field", kXoObjectTypeField, XoStackNewId(made.stack), nullptr);
    auto* other = new TestObject("button", kXoObjectTypeButton, XoStackNewId(made.stack), nullptr);
    card->addChild(field, nullptr);
    card->addChild(other, nullptr);
    EXPECT_EQ(get(made.button, kXoPropertyIdLayer), "1");
    EXPECT_EQ(get(other, kXoPropertyIdLayer), "3");
    EXPECT_EQ(get(other, kXoPropertyIdNum), "2") << "the second button";
    EXPECT_EQ(get(field, kXoPropertyIdNum), "1");
    EXPECT_EQ(set(other, kXoPropertyIdLayer, "bottom"), "");
    EXPECT_EQ(get(other, kXoPropertyIdLayer), "1");
    EXPECT_EQ(get(other, kXoPropertyIdNum), "1");
    EXPECT_EQ(set(other, kXoPropertyIdLayer, "top"), "");
    EXPECT_EQ(get(other, kXoPropertyIdLayer), "3");
    EXPECT_EQ(set(other, kXoPropertyIdLayer, "2"), "");
    EXPECT_EQ(get(field, kXoPropertyIdLayer), "3");
    // A part that names no card, and an object that no layer entry names.
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    EXPECT_FALSE(other->getProperty(context, 4242, kXoPropertyIdLayer, nullptr, false, value));
    EXPECT_EQ(ExecErrors().substr(0, 3), "88,");
    Xoexecerrors.clear();
    EXPECT_EQ(get(made.stack, kXoPropertyIdLayer), "0");
    EXPECT_EQ(set(made.stack, kXoPropertyIdLayer, "1"), "345");
    // A renumbered control keeps its layer entry.
    EXPECT_EQ(set(other, kXoPropertyIdId, "1900"), "");
    EXPECT_EQ(get(other, kXoPropertyIdLayer), "2");
    delete made.stack;
}

TEST_F(BasePropertiesTest, TheRootAnswersTheEngineDefaults) {
    struct Case {
        uint32_t id;
        const char* value;
    } cases[] = {
        {kXoPropertyIdTextfont, "Helvetica"},  {kXoPropertyIdTextsize, "14"},
        {kXoPropertyIdTextheight, "18"},       {kXoPropertyIdTextstyle, "plain"},
        {kXoPropertyIdTextalign, "left"},      {kXoPropertyIdFirstcolor, "black"},
        {kXoPropertyIdBackcolor, "white"},     {kXoPropertyIdHilitecolor, "white"},
        {kXoPropertyIdEighthcolor, "black"},   {kXoPropertyIdBackgroundpixel, "12632256"},
        {kXoPropertyIdFifthpixel, "16777215"}, {kXoPropertyIdFirstpixel, "0"},
        {kXoPropertyIdBackgroundpattern, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(get(root, c.id), c.value) << c.id;
        EXPECT_EQ(get(root, c.id, true), c.value) << c.id;
    }
    EXPECT_EQ(set(root, kXoPropertyIdBackcolor, "red"), "361") << "read only";
}

TEST_F(BasePropertiesTest, DrawingColoursFollowTheOwnersAndTheLook) {
    XoColor colour{};
    uint32_t pattern = 0;
    int16_t x = 0, y = 0;
    uint16_t saved_look = Xolookandfeel;
    Xolookandfeel = kXoLookAndFeelMotif;
    EXPECT_TRUE(first->getColorOrPattern(1, false, true, colour, pattern, x, y, first, false));
    EXPECT_EQ(colour.red, 0xC0C0) << "light gray at the root";
    ASSERT_TRUE(owner->setOwnColor(1, XoColor{1, 2, 3}, nullptr));
    EXPECT_TRUE(first->getColorOrPattern(9, false, true, colour, pattern, x, y, first, false));
    EXPECT_EQ(colour.blue, 3) << "index 9 shares the back slot";
    // A disabled object draws an unset fore colour in gray, its own fore colour as it is.
    first->setFlag(true, kXoObjectFlagDisabled);
    EXPECT_TRUE(first->getColorOrPattern(0, false, true, colour, pattern, x, y, first, false));
    EXPECT_EQ(colour.red, 0x8080);
    ASSERT_TRUE(first->setOwnColor(0, XoColor{9, 9, 9}, nullptr));
    EXPECT_TRUE(first->getColorOrPattern(0, false, true, colour, pattern, x, y, first, false));
    EXPECT_EQ(colour.red, 9);
    // A pattern answers false with the object's top-left as its origin.
    first->setRect(XoRectangle{40, 50, 10, 10});
    ASSERT_TRUE(first->setOwnPattern(1, 141));
    EXPECT_FALSE(first->getColorOrPattern(1, false, true, colour, pattern, x, y, first, false));
    EXPECT_EQ(pattern, 141u);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 50);
    Xolookandfeel = saved_look;
}

TEST(ObjectDrawing, ShadowStripsLieOnTheSideOfTheOffset) {
    XoRectangle rect{10, 20, 100, 50};
    std::vector<XoRectangle> positive = XoDrawShadowStrips(rect, 4);
    ASSERT_EQ(positive.size(), 2u);
    EXPECT_EQ(positive[0].x, 14);
    EXPECT_EQ(positive[0].y, 66);
    EXPECT_EQ(positive[0].width, 96);
    EXPECT_EQ(positive[1].x, 106);
    EXPECT_EQ(positive[1].height, 46);
    std::vector<XoRectangle> negative = XoDrawShadowStrips(rect, -3);
    ASSERT_EQ(negative.size(), 2u);
    EXPECT_EQ(negative[0].y, 20);
    EXPECT_EQ(negative[0].width, 97);
    EXPECT_EQ(negative[0].height, 3);
    EXPECT_EQ(negative[1].y, 23);
    EXPECT_EQ(negative[1].width, 3);
    EXPECT_EQ(negative[1].height, 44);
    EXPECT_TRUE(XoDrawShadowStrips(rect, 0).empty());
}

TEST(ObjectDrawing, ThreeDBordersAreLimitedToHalfTheHeight) {
    std::vector<XoBevel> bevels =
        XoDraw3DBorderBevels(XoRectangle{0, 0, 40, 8}, 1, 10, kXoLookAndFeelMotif, true);
    ASSERT_EQ(bevels.size(), 2u);
    EXPECT_EQ(bevels[0].points[3].x, 4) << "drawn 4 wide";
    EXPECT_EQ(bevels[0].colourIndex, 4);
    EXPECT_EQ(bevels[1].colourIndex, 5);
    // Reversed kinds swap the top and bottom colours.
    bevels = XoDraw3DBorderBevels(XoRectangle{0, 0, 40, 8}, 2, 3, kXoLookAndFeelWindows95, true);
    EXPECT_EQ(bevels[0].colourIndex, 5);
    // Width 2 in the classic looks: four single bevels.
    bevels = XoDraw3DBorderBevels(XoRectangle{0, 0, 40, 20}, 1, 2, kXoLookAndFeelWindows95, true);
    ASSERT_EQ(bevels.size(), 4u);
    EXPECT_EQ(bevels[0].colourIndex, -1) << "gray for an opaque object";
    EXPECT_EQ(bevels[0].fixed.red, 0x8080);
    EXPECT_EQ(bevels[3].points[0].x, 40);
    // The outer pair lies on the rectangle's edge rows and columns, the inner pair one pixel in.
    EXPECT_EQ(bevels[0].points[0].x, 0);
    EXPECT_EQ(bevels[0].points[0].y, 0);
    EXPECT_EQ(bevels[1].points[0].x, 1);
    EXPECT_EQ(bevels[1].points[0].y, 1);
    EXPECT_EQ(bevels[2].points[0].x, 39);
    EXPECT_EQ(bevels[2].points[0].y, 19);
    // The bottom colour falls back to the look's gray in the Windows 95 look only.
    EXPECT_EQ(bevels[2].colourIndex, 5);
    EXPECT_TRUE(bevels[2].fallback);
    EXPECT_FALSE(
        XoDraw3DBorderBevels(XoRectangle{0, 0, 40, 20}, 1, 2, kXoLookAndFeelMacintosh, true)[2].fallback);
    // A sunken border's inner bottom-right edge is the owner's face.
    bevels = XoDraw3DBorderBevels(XoRectangle{0, 0, 40, 20}, 2, 2, kXoLookAndFeelWindows95, true);
    EXPECT_EQ(bevels[2].colourIndex, 1);
    EXPECT_TRUE(bevels[2].ownersBack);
    EXPECT_TRUE(XoDraw3DBorderBevels(XoRectangle{0, 0, 40, 20}, 1, 0, kXoLookAndFeelMotif, true).empty());
    EXPECT_EQ(XoDrawSelectionFrameStrokes(XoRectangle{0, 0, 5, 5})[1].dashPhase, 4u);
    EXPECT_TRUE(XoDrawBorderStrokes(XoRectangle{0, 0, 5, 5}, 0).empty());
}

TEST(ObjectValueTypes, TextStylesParseToTheirWordAndFormatInOneOrder) {
    struct Case {
        const char* text;
        uint16_t style;
        const char* formatted;
    } cases[] = {
        {"bold, italic", 0x157, "bold,italic"},
        {"italic,plain", 0x55, "plain"},
        {"", 0, ""},
        {"box,threedbox", 0x855, "threedbox"},
        {"condensed,bold", 0x37, "bold,condensed"},
        {"GROUP", 0x4055, "link"},
        {"ultrabold,ultracondensed", 0x19, "ultrabold,ultracondensed"},
    };
    for (const Case& c : cases) {
        uint16_t style = 0;
        std::string bad;
        ASSERT_TRUE(XoTextStyleParse(c.text, style, bad)) << c.text;
        EXPECT_EQ(style, c.style) << c.text;
        EXPECT_EQ(XoTextStyleFormat(style), c.formatted) << c.text;
    }
    uint16_t style = 0;
    std::string bad;
    EXPECT_FALSE(XoTextStyleParse("bold,  heavy", style, bad));
    EXPECT_EQ(bad, "heavy");
    EXPECT_FALSE(XoTextStyleParse("bold,\titalic", style, bad)) << "only spaces are skipped";
    EXPECT_EQ(bad, "\titalic");
    EXPECT_EQ(XoTextStyleFormat(0xFA), "undefined,undefined") << "nibbles above 9 read as undefined";
    EXPECT_EQ(kXoObjectInkNamesType.rows[29].value, 29);
    EXPECT_STREQ(kXoObjectInkNamesType.rows[29].name, "blendSrcOver");
    EXPECT_STREQ(kXoObjectInkNamesType.rows[18].name, "blend");
    EXPECT_EQ(kXoObjectControlTypeType.count, 23u);
}

TEST_F(BasePropertiesTest, EnumerationsWithInputExcludedRowsNeverParse) {
    XoExecContext context;
    int32_t value = 0;
    EXPECT_FALSE(XoExecValueParseEnum(context, kXoObjectEncodingType, XoSTR("native"), value));
    EXPECT_EQ(ExecErrors().substr(0, 4), "855,");
    EXPECT_TRUE(XoExecValueParseEnum(context, kXoObjectThemeType, XoSTR(""), value));
    EXPECT_EQ(value, 0);
}

} // namespace

// The flag and byte rows that stacks and cards hide behind rows of their own: the shadow as a
// flag or an offset kept to a byte, the border width, enabling and the locked location.
TEST_F(BasePropertiesTest, TheShadowBorderAndLockRowsOfAControl) {
    struct Case {
        uint32_t id;
        const char* text;
        const char* error;
        uint32_t read;
        const char* expected;
    };
    const Case cases[] = {
        {kXoPropertyIdShadow, "false", "", kXoPropertyIdShadow, "false"},
        {kXoPropertyIdShadow, "7", "", kXoPropertyIdShadowoffset, "7"},
        {kXoPropertyIdShadow, "-3.4", "", kXoPropertyIdShadowoffset, "-3"},
        {kXoPropertyIdShadow, "-3.4", "", kXoPropertyIdShadow, "true"},
        {kXoPropertyIdShadowoffset, "300", "", kXoPropertyIdShadowoffset, "44"},
        {kXoPropertyIdShadow, "maybe", "352", kXoPropertyIdShadowoffset, "44"},
        {kXoPropertyIdShadow, "40000", "352", kXoPropertyIdShadowoffset, "44"},
        {kXoPropertyIdBorderwidth, "258", "", kXoPropertyIdBorderwidth, "2"},
        {kXoPropertyIdEnabled, "false", "", kXoPropertyIdDisabled, "true"},
        {kXoPropertyIdDisabled, "false", "", kXoPropertyIdEnabled, "true"},
        {kXoPropertyIdLocked, "true", "", kXoPropertyIdLocked, "true"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(set(first, c.id, c.text), c.error) << c.text;
        EXPECT_EQ(get(first, c.read), c.expected) << c.text;
    }
}

// With the location locked a change of size keeps the top-left corner, not the centre.
TEST_F(BasePropertiesTest, ALockedLocationKeepsTheTopLeftCornerWhenTheSizeChanges) {
    ASSERT_EQ(set(first, kXoPropertyIdLocked, "true"), "");
    ASSERT_EQ(set(first, kXoPropertyIdRect, "0,0,100,40"), "");
    ASSERT_EQ(set(first, kXoPropertyIdWidth, "20"), "");
    ASSERT_EQ(set(first, kXoPropertyIdHeight, "0"), "");
    EXPECT_EQ(get(first, kXoPropertyIdRect), "0,0,20,1");
}
