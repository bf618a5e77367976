// The button: the menu text parser with its marks, mnemonics, accelerators, tags and nesting, the
// key-name table, the history finder, the record at every version (stored menu modes, packed
// family and mouse button, key translation, old files' icons and insets), and the drawing of
// each style at known pixels with a golden picture.
#include "controls/button.h"
#include "controls/menu_text.h"
#include "objects/object_drawing.h"
#include "objects/tests/object_test_support.h"
#include "rendering/drawing_context.h"
#include "rendering/tests/drawing_test_support.h"
#include "script/tests/script_test_support.h"
#include "stacks/stack_file.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace stacks_test;

// What a parse hands over, line by line.
struct Collect : XoMenuParseCallback {
    // The items are copied, so they can be looked at after the parse has ended.
    std::vector<XoMenuItem> items;
    bool any_tag = false;
    bool item(const XoMenuItem& item) override {
        items.push_back(item);
        return true;
    }
    void end(bool any) override { any_tag = any; }
};

// Runs one parse and returns its items. Whether an item had a tag of its own is dropped here; a
// test that needs it uses Collect directly.
std::vector<XoMenuItem> Parse(const std::u16string& text, uint8_t mode) {
    Collect collect;
    EXPECT_TRUE(XoMenuParseChars(text, collect, mode));
    return collect.items;
}

TEST(MenuText, ItemsTakeTheirMarksMnemonicsAndAccelerators) {
    struct Case {
        std::u16string line;
        uint8_t mode;
        std::u16string label;
        uint32_t flags;
        // Zero means no accelerator; function keys have codes above 255, such as 0xFFC2 for F5.
        uint32_t key;
        uint8_t modifiers;
        // The position counts from one in the finished label, so the 2 for E&xit is the x of Exit;
        // zero means none.
        uint8_t mnemonic;
        // Without a part after /| the tag is the label, once its marks are gone.
        std::u16string tag;
    };
    // The rows come in groups. First come accelerators: a bare letter means Control, a leading
    // modifier word replaces that, just the first of two modifiers counts, and ctrl+P gives no key
    // although it is cut from the label. Then come the disabling parenthesis and its doubled form,
    // the marks after an exclamation point, tags, mnemonics and the escaped slash. The last rows
    // show the modes: a popup drops the accelerator, and an option menu keeps the line as it
    // stands.
    const Case cases[] = {
        {u"Open/O", kXoButtonMenuPulldown, u"Open", 0, 'O', kXoMenuModifierControl, 0, u"Open"},
        {u"Quit/shiftQ", kXoButtonMenuPulldown, u"Quit", 0, 'Q', kXoMenuModifierShift, 0, u"Quit"},
        {u"Find/F5", kXoButtonMenuPulldown, u"Find", 0, 0xFFC2, 0, 0, u"Find"},
        {u"Print/ctrl+P", kXoButtonMenuPulldown, u"Print", 0, 0, 0, 0, u"Print"},
        {u"Cut/alt shift 7", kXoButtonMenuPulldown, u"Cut", 0, '7', kXoMenuModifierAlt, 0, u"Cut"},
        {u"((Paste)", kXoButtonMenuPulldown, u"(Paste)", 0, 0, 0, 0, u"(Paste)"},
        {u"(Paste", kXoButtonMenuPulldown, u"Paste", kXoMenuItemDisabled, 0, 0, 0, u"Paste"},
        // The default style names of a font menu stay whole and enabled.
        {u"(Default)", kXoButtonMenuPulldown, u"(Default)", 0, 0, 0, 0, u"(Default)"},
        {u"(Styled Text)", kXoButtonMenuOption, u"(Styled Text)", 0, 0, 0, 0, u"(Styled Text)"},
        {u"(Defaults)", kXoButtonMenuPulldown, u"Defaults)", kXoMenuItemDisabled, 0, 0, 0, u"Defaults)"},
        {u"!cBold", kXoButtonMenuPulldown, u"Bold", kXoMenuItemMarkOn, 0, 0, 0, u"Bold"},
        {u"!rLeft", kXoButtonMenuPulldown, u"Left", kXoMenuItemRadio | kXoMenuItemMarkOn, 0, 0, 0, u"Left"},
        {u"!uRight", kXoButtonMenuPulldown, u"Right", kXoMenuItemRadio, 0, 0, 0, u"Right"},
        {u"(!nItalic", kXoButtonMenuPulldown, u"Italic", kXoMenuItemDisabled, 0, 0, 0, u"Italic"},
        {u"!!Wow", kXoButtonMenuPulldown, u"!Wow", 0, 0, 0, 0, u"!Wow"},
        {u"!c", kXoButtonMenuPulldown, u"!c", 0, 0, 0, 0, u"!c"},
        {u"Save As/|saveas", kXoButtonMenuPulldown, u"Save As", 0, 0, 0, 0, u"saveas"},
        {u"E&xit", kXoButtonMenuPulldown, u"Exit", 0, 0, 0, 2, u"Exit"},
        {u"Rock && Roll", kXoButtonMenuPulldown, u"Rock & Roll", 0, 0, 0, 0, u"Rock & Roll"},
        {u"a\\/b", kXoButtonMenuPulldown, u"a/b", 0, 0, 0, 0, u"a/b"},
        {u"Open/O", kXoButtonMenuPopup, u"Open", 0, 0, 0, 0, u"Open"},
        {u"a&b/c", kXoButtonMenuOption, u"a&b/c", 0, 0, 0, 0, u"a&b/c"},
        {u"!cBold", kXoButtonMenuOption, u"!cBold", 0, 0, 0, 0, u"!cBold"},
        {u"\tLevel", kXoButtonMenuOption, u"\tLevel", 0, 0, 0, 0, u"\tLevel"},
    };
    for (const Case& c : cases) {
        std::vector<XoMenuItem> items = Parse(c.line, c.mode);
        // This has to be an assertion that stops the test, as the next line takes the first item.
        ASSERT_EQ(items.size(), 1u);
        const XoMenuItem& item = items[0];
        // A narrow copy for the failure messages; it works because the lines hold plain ASCII
        // characters.
        std::string line(c.line.begin(), c.line.end());
        EXPECT_EQ(item.label, c.label) << line;
        EXPECT_EQ(item.flags, c.flags) << line;
        EXPECT_EQ(item.key, c.key) << line;
        EXPECT_EQ(item.modifiers, c.modifiers) << line;
        EXPECT_EQ(item.mnemonic, c.mnemonic) << line;
        EXPECT_EQ(item.tag, c.tag) << line;
    }
    // The key's name is kept as it was written, beside the code.
    EXPECT_EQ(Parse(u"Find/F5", kXoButtonMenuPulldown)[0].keyName, u"F5");
}

TEST(MenuText, TabsNestItemsAndTheFinderReportsThePath) {
    Collect collect;
    // Each leading tab is one level down, so the depths are 0, 1, 2, 1, 0 and 0. The text mixes
    // both kinds of line end on purpose.
    ASSERT_TRUE(
        XoMenuParseChars(u"File\n\tNew\n\t\tText/|txt\n\tOpen\n-\nQuit\r\n", collect, kXoButtonMenuPulldown));
    ASSERT_EQ(collect.items.size(), 6u) << "a line end ends the last line; no empty line follows it";
    EXPECT_EQ(collect.items[1].depth, 1u);
    EXPECT_EQ(collect.items[2].depth, 2u);
    EXPECT_EQ(collect.items[5].label, u"Quit") << "a carriage return before the line feed is dropped";
    EXPECT_TRUE(collect.any_tag);
    std::u16string menu = u"File\n\tNew\n\t\tText/|txt\n\tOpen\n-\nQuit";
    // Items are counted from one over all levels. The path joins the tags of the item and of those
    // it is nested in, so the third item ends in txt and not in Text. A number past the end, such
    // as 99, leaves the finder on the last item with a count of 6.
    struct Case {
        uint32_t wanted;
        uint32_t count;
        std::u16string path;
    } cases[] = {
        {3, 3, u"File|New|txt"}, {4, 4, u"File|Open"}, {5, 5, u"-"}, {99, 6, u"Quit"}, {1, 1, u"File"}};
    for (const Case& c : cases) {
        XoMenuHistoryFinder finder(c.wanted);
        XoMenuParseChars(menu, finder, kXoButtonMenuPulldown);
        EXPECT_EQ(finder.getCount(), c.count) << c.wanted;
        EXPECT_EQ(finder.getPath(), c.path) << c.wanted;
    }
}

// Names are read without regard to case, and a key may have more than one: pgup is read as 0xFF55,
// which is written back as page_up. An unknown name gives 0, and a key without a name gives a null
// pointer.
TEST(MenuText, KeyNamesReadBothWays) {
    EXPECT_EQ(XoKeyNameToKey(u"F5"), 0xFFC2u);
    EXPECT_EQ(XoKeyNameToKey(u"Page_Down"), 0xFF56u);
    EXPECT_EQ(XoKeyNameToKey(u"pgup"), 0xFF55u);
    EXPECT_EQ(XoKeyNameToKey(u"kp_9"), 0xFFB9u);
    EXPECT_EQ(XoKeyNameToKey(u"nothing"), 0u);
    EXPECT_STREQ(XoKeyToKeyName(0xFFC8), "f11");
    EXPECT_STREQ(XoKeyToKeyName(0xFFDE), "r13");
    EXPECT_STREQ(XoKeyToKeyName(0xFF8D), "kp_enter");
    EXPECT_STREQ(XoKeyToKeyName(0xFF55), "page_up");
    EXPECT_EQ(XoKeyToKeyName(0x41), nullptr);
    // Without a key name the character itself is shown, in the case it was given; with one, the
    // name is used.
    EXPECT_EQ(XoMenuAcceleratorText('o', u"", kXoMenuModifierControl), u"Ctrl+o");
    EXPECT_EQ(XoMenuAcceleratorText(0xFFC2, u"F5", kXoMenuModifierAlt | kXoMenuModifierShift),
              u"Alt+Shift+F5");
    // Under the X11 rule a Unicode character is its code point plus 0x1000000, here the euro sign.
    EXPECT_EQ(XoMenuAcceleratorText(0x1000000 + 0x20AC, u"", 0), u"\u20AC");
}

// Records.

class ButtonRecordTest : public ScriptErrorsFixture {
  protected:
    // A part of 0 writes the per-card hilites of all cards, another number just those of the card
    // with that id.
    static Bytes Save(XoButton& button, uint32_t version, uint32_t part = 0) {
        return Written(
            [&](XoObjectOutputStream& stream) { return button.save(stream, part, false, version); });
    }
    // Reads a record (its kind byte first) into a fresh button.
    static std::unique_ptr<XoButton> Load(const Bytes& record, uint32_t version) {
        EXPECT_FALSE(record.empty());
        auto button = std::make_unique<XoButton>();
        // The kind byte is taken off because load starts behind it, at the point where a stack
        // reader has already used it to choose the class.
        Bytes body(record.begin() + 1, record.end());
        body.push_back(0); // the next record's kind
        Input input(body, version >= 7000);
        EXPECT_EQ(button->load(*input, version), kXoIOStatusOk);
        return button;
    }
    // Lists the offsets at which two records differ. Two buttons that differ in one field show
    // where that field is stored, so no offset has to be written into a test. The loop ends with
    // the shorter record, as a difference in size is reported but does not stop it.
    static std::vector<size_t> Differences(const Bytes& a, const Bytes& b) {
        std::vector<size_t> at;
        EXPECT_EQ(a.size(), b.size());
        for (size_t i = 0; i < std::min(a.size(), b.size()); i++)
            if (a[i] != b[i]) at.push_back(i);
        return at;
    }
};

// The button is saved, loaded and saved again, and both records must match byte for byte. That
// alone would miss a field that the first save had already dropped, so the loaded values are
// compared with those set as well.
TEST_F(ButtonRecordTest, EveryVersionReadsBackAndWritesTheSameBytes) {
    // (Files of 2000 and before are adjusted as they are read, so they are not written back alike.)
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u, 8100u}) {
        XoButton button;
        button.setIdValue(1002);
        button.setNameFromCString("Fancy");
        button.setRectAndGeometry({10, 20, 100, 30});
        button.setLabel(Str("Fancy label").get());
        button.setText(Str("One\nTwo\nThree").get());
        button.setStyle(kXoButtonShapeMenu);
        button.setMenuModeValue(kXoButtonMenuOption);
        button.storeMenuHistory(3);
        button.setLabelWidth(60);
        button.setMarginValues(1, 2, 3, 4);
        button.setFamilyValue(5);
        button.setMenuMouseButton(3);
        button.setAccelText(Str("Ctrl+F").get());
        button.setAccelerator(0xFFC2, 1);
        button.setMnemonic(2);
        button.setIconId(kXoButtonIconPlain, 99);
        button.setIconId(kXoButtonIconHilited, 98);
        button.setIconGravity(5);
        uint16_t lines = 7;
        button.setMenuLines(&lines);
        Bytes first = Save(button, version);
        // This stops the test before Load, which drops the first byte without looking at it.
        ASSERT_EQ(first[0], kXoStackFileRecordButton);
        std::unique_ptr<XoButton> back = Load(first, version);
        EXPECT_EQ(Save(*back, version), first) << version;
        EXPECT_EQ(UTF8(back->getLabel()), "Fancy label") << version;
        EXPECT_EQ(UTF8(back->getText()), "One\nTwo\nThree") << version;
        EXPECT_EQ(back->getMenuMode(), kXoButtonMenuOption) << version;
        EXPECT_EQ(back->getMenuHistory(), 3) << version;
        EXPECT_EQ(back->getMenuLines(), 7) << version;
        EXPECT_EQ(back->getFamily(), 5) << version;
        EXPECT_EQ(back->getMenuMouseButton(), 3) << version;
        EXPECT_EQ(back->getAccelKey(), 0xFFC2u) << version;
        EXPECT_EQ(back->getIconId(kXoButtonIconPlain), 99u) << version;
        EXPECT_EQ(back->getIconId(kXoButtonIconHilited), 98u) << version;
        EXPECT_EQ(back->getLeftMargin(), 1) << version;
        EXPECT_EQ(back->getBottomMargin(), 4) << version;
    }
}

// The buttons differ in nothing but the mode, so the one differing byte is the stored mode.
// Pulldown is written as 6 and 5 as 5, and reading has to turn each back into the mode it came
// from.
TEST_F(ButtonRecordTest, MenuModesAboveFiveAreStoredOneLower) {
    XoButton pulldown, five;
    pulldown.setMenuModeValue(kXoButtonMenuPulldown);
    five.setMenuModeValue(5);
    Bytes a = Save(pulldown, 8100), b = Save(five, 8100);
    std::vector<size_t> at = Differences(a, b);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(a[at[0]], 6);
    EXPECT_EQ(b[at[0]], 5);
    EXPECT_EQ(Load(a, 8100)->getMenuMode(), kXoButtonMenuPulldown);
    EXPECT_EQ(Load(b, 8100)->getMenuMode(), 5);
}

// The family takes the high four bits and the mouse button the low four. Of 19 the low bits leave
// 3, and of 0x12 they leave 2, which makes 0x32.
TEST_F(ButtonRecordTest, FamilyAndMouseButtonShareOneByteOfFourBitsEach) {
    XoButton packed, plain;
    packed.setFamilyValue(19); // only 0-15 survive
    packed.setMenuMouseButton(0x12);
    // Set outright, so that the comparison does not hang on the value a new button starts with.
    plain.setMenuMouseButton(0);
    Bytes a = Save(packed, 8100), b = Save(plain, 8100);
    std::vector<size_t> at = Differences(a, b);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(a[at[0]], 0x32);
    // This must be read after the save, which is what cuts the value down.
    EXPECT_EQ(packed.getMenuMouseButton(), 2) << "a save keeps only the low four bits in memory too";
    std::unique_ptr<XoButton> back = Load(a, 8100);
    EXPECT_EQ(back->getFamily(), 3);
    EXPECT_EQ(back->getMenuMouseButton(), 2);
}

// The code 233 is e acute in Latin-1. The second round trip would show a translation that is
// applied on one side alone, or once too often, as the key would drift from save to save.
TEST_F(ButtonRecordTest, KeysBelow256AreStoredInTheOldCharacterSetAndReadBackAsTheyWere) {
    XoButton button;
    button.setAccelerator(233, 0);
    Bytes saved = Save(button, 8100);
    // The native e acute is stored as its Mac OS Roman byte, 0x8E, which reading translates.
    const uint8_t key[] = {0x00, 0x8E};
    // The key is looked for as two bytes, high byte first, anywhere in the record, so the test
    // does not depend on its offset.
    EXPECT_NE(std::search(saved.begin(), saved.end(), std::begin(key), std::end(key)), saved.end());
    std::unique_ptr<XoButton> once = Load(saved, 8100);
    EXPECT_EQ(once->getAccelKey(), 233u);
    std::unique_ptr<XoButton> twice = Load(Save(*once, 8100), 8100);
    EXPECT_EQ(twice->getAccelKey(), 233u);
    EXPECT_EQ(Save(*twice, 8100), saved);
    button.setAccelerator(0xFFC2, 0);
    EXPECT_EQ(Load(Save(button, 8100), 8100)->getAccelKey(), 0xFFC2u) << "key codes are kept";
}

// With a rectangle at 10, 10 of 100 by 40, a ring of 4 means that 6, 6 and 108 by 48 are written.
// A reader that did not take the ring off would return x as 6 and the width as 108.
TEST_F(ButtonRecordTest, OldFilesInsetDefaultAndTraversableButtonsAndMakeMenusOfNamedMenus) {
    XoButton by_default, traversable, named;
    for (XoButton* button : {&by_default, &traversable, &named})
        button->setRectAndGeometry({10, 10, 100, 40});
    by_default.setFlag(true, kXoButtonFlagDefault);
    named.setMenuName(Name("Menus").get());
    named.setFlag(true, kXoButtonFlagAutoArm);
    // The writer puts the old rings around the rectangle (4 for a default button, 2 for a
    // traversable one), which reading takes off: the record reads back as it was.
    std::unique_ptr<XoButton> a = Load(Save(by_default, 2000), 2000);
    EXPECT_EQ(a->getRect().x, 10);
    EXPECT_EQ(a->getRect().width, 100);
    std::unique_ptr<XoButton> b = Load(Save(traversable, 2000), 2000);
    EXPECT_EQ(b->getRect().x, 10);
    // At version 2000 a button with a menu name comes back with the menu shape, with auto-arm
    // cleared and the opaque flag set, though neither of these was so set before the save.
    std::unique_ptr<XoButton> c = Load(Save(named, 2000), 2000);
    EXPECT_EQ(c->getShape(), kXoButtonShapeMenu);
    EXPECT_FALSE(c->hasFlag(kXoButtonFlagAutoArm)) << "not a cascade";
    EXPECT_TRUE(c->hasFlag(kXoObjectFlagOpaque));
    std::unique_ptr<XoButton> d = Load(Save(traversable, 2400), 2400);
    EXPECT_EQ(d->getRect().x, 10) << "later files keep the rectangle";
}

// Two cards have a state of their own, so the full record holds two entries of 6 bytes. Saving for
// card 7 leaves one, and once the hilite is shared there is none: each step makes the record 6
// bytes shorter.
TEST_F(ButtonRecordTest, SharedHiliteWritesNoPerCardRecordsForOneCard) {
    XoButton button;
    button.setFlag(false, kXoButtonFlagSharedHilite);
    button.setHilite(7, 1);
    button.setHilite(8, 0);
    Bytes all = Save(button, 8100);
    std::unique_ptr<XoButton> back = Load(all, 8100);
    EXPECT_TRUE(back->getHilite(7));
    EXPECT_FALSE(back->getHilite(8));
    Bytes one = Save(button, 8100, 7);
    EXPECT_EQ(all.size() - one.size(), 6u) << "one record of 6 bytes for the card written";
    button.setFlag(true, kXoButtonFlagSharedHilite);
    Bytes shared = Save(button, 8100, 7);
    EXPECT_EQ(one.size() - shared.size(), 6u);
}

// Drawing.

constexpr uint32_t kWhitePixel = 0xFFFFFFFF;
// Pixels are read as alpha, red, green and blue from the high byte down, so masking with 0xFF
// leaves the blue part.
constexpr uint32_t kBlackPixel = 0xFF000000;
constexpr uint32_t kLightGreyPixel = 0xFFC0C0C0;

class ButtonDrawTest : public ScriptErrorsFixture {
  protected:
    static constexpr uint32_t kWidth = 320, kHeight = 140;

    void SetUp() override {
        // Fontconfig takes its settings from this variable when it starts up, so it is set before
        // anything else; labels are then drawn with the test's own fonts on each machine.
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        ScriptErrorsFixture::SetUp();
        // The picture starts out white, so a white pixel can mean either drawn white or left
        // alone.
        pixels.assign(size_t(kWidth) * kHeight, kWhitePixel);
        // The context draws straight into the vector's memory, so the vector must not be resized
        // while the context lives. TearDown deletes the context, and the vector goes later, with
        // the fixture.
        context = new XoRasterContext(kWidth, kHeight, kWidth * 4, pixels.data(), true);
        ASSERT_TRUE(context->isValid());
    }
    void TearDown() override {
        delete context;
        ScriptErrorsFixture::TearDown();
    }

    // No label is set, so the name is what appears on the button.
    static void Prepare(XoButton& button, int32_t style, XoRectangle rect, const char* name) {
        button.setStyle(style);
        button.setRectAndGeometry(rect);
        button.setNameFromCString(name);
    }
    void Draw(XoButton& button) { button.draw(context, button.getRect(), false, false); }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * kWidth + x]; }
    // Pixels darker than mid-grey in the rectangle.
    uint32_t DarkIn(XoRectangle r) const {
        // Just the blue byte is compared. That serves for greys, and the dark blue hilite colour,
        // with a blue part of 0x80, does not count as dark.
        uint32_t count = 0;
        for (int32_t y = r.y; y < r.y + r.height; y++)
            for (int32_t x = r.x; x < r.x + r.width; x++)
                if ((Pixel(uint32_t(x), uint32_t(y)) & 0xFF) < 0x60) count++;
        return count;
    }
    void ExpectGolden(const std::string& name) {
        // The bitmap points at the fixture's pixels and copies nothing. Draw everything before the
        // call, as the whole picture is compared, under a name such as button_marks.
        XoImageBitmap bitmap = {kWidth, kHeight, kWidth * 4, pixels.data(), false, false};
        XoTestExpectGoldenBitmap(&bitmap, "button_" + name);
    }

    std::vector<uint32_t> pixels;
    XoRasterContext* context = nullptr;
};

// The button covers x from 10 to 109, so 109 is its last column and 108 the one inside it. The
// label is looked for about the centre at x 60, and the two strips beside it must hold no ink.
TEST_F(ButtonDrawTest, AStandardButtonIsRaisedGreyWithItsLabelCentred) {
    XoButton button;
    Prepare(button, kXoButtonShapeStandard, {10, 10, 100, 30}, "OK");
    Draw(button);
    EXPECT_EQ(Pixel(60, 14), kLightGreyPixel) << "the body";
    EXPECT_EQ(Pixel(10, 25), kWhitePixel) << "the light edge at the top left";
    EXPECT_EQ(Pixel(109, 25), kBlackPixel) << "the dark edge at the bottom right";
    EXPECT_EQ(Pixel(108, 25), 0xFF808080u) << "and the gray shadow inside it";
    // The label's ink lies about the centre, none of it near the ends.
    EXPECT_GT(DarkIn({45, 18, 30, 14}), 10u);
    EXPECT_EQ(DarkIn({16, 14, 25, 22}), 0u);
    EXPECT_EQ(DarkIn({80, 14, 25, 22}), 0u);
}

TEST_F(ButtonDrawTest, AHilitedButtonFillsWithTheHiliteColourAndItsLabelReversed) {
    XoButton button;
    Prepare(button, kXoButtonShapeStandard, {10, 10, 100, 30}, "OK");
    button.setState(true, kXoObjectStateHilited);
    Draw(button);
    EXPECT_EQ(Pixel(20, 25), 0xFF000080u) << "the system highlight colour";
    EXPECT_EQ(Pixel(10, 25), kBlackPixel) << "sunken: the dark edge at the top left";
    // Counts bright pixels where the label lies. The limit of 0xC0 leaves out both the dark blue
    // fill and the light grey of an unhilited button, so just the reversed label can pass.
    uint32_t light = 0;
    for (int32_t y = 18; y < 34; y++)
        for (int32_t x = 45; x < 80; x++)
            if ((Pixel(uint32_t(x), uint32_t(y)) & 0xFF) > 0xC0) light++;
    EXPECT_GT(light, 10u) << "the label in the reversed foreground";
}

// The buttons come in pairs 30 pixels apart, off above on, so each mark is checked at the same
// place in both: the tick in the square from y 47 and its absence in the one from y 17. The limits
// for ink are low, so that small changes in the font do not break them.
TEST_F(ButtonDrawTest, CheckBoxesAndRadioButtonsShowTheirMarks) {
    XoButton off, on, radio_off, radio_on, shows_hilite;
    Prepare(off, kXoButtonShapeCheckbox, {10, 10, 100, 20}, "Off");
    Prepare(on, kXoButtonShapeCheckbox, {10, 40, 100, 20}, "On");
    Prepare(radio_off, kXoButtonShapeRadio, {150, 10, 100, 20}, "Off");
    Prepare(radio_on, kXoButtonShapeRadio, {150, 40, 100, 20}, "On");
    Prepare(shows_hilite, kXoButtonShapeCheckbox, {10, 70, 100, 20}, "Hidden");
    on.setState(true, kXoObjectStateHilited);
    radio_on.setState(true, kXoObjectStateHilited);
    shows_hilite.setFlag(true, kXoButtonFlagShowHilite);
    for (XoButton* button : {&off, &on, &radio_off, &radio_on, &shows_hilite})
        Draw(*button);
    // The box: 13 by 13 at (left margin - 2, centred), white inside.
    EXPECT_EQ(Pixel(18, 20), kWhitePixel) << "an empty box";
    EXPECT_EQ(Pixel(13, 50), kBlackPixel) << "the box's sunken edge";
    EXPECT_GT(DarkIn({16, 47, 8, 8}), 12u) << "the tick";
    EXPECT_EQ(DarkIn({16, 17, 8, 8}), 0u);
    EXPECT_EQ(Pixel(160, 50), kBlackPixel) << "the dot of the chosen radio button";
    EXPECT_EQ(Pixel(160, 20), kWhitePixel) << "no dot";
    // The square covers the place of the whole box, so the frame has to be missing too and not
    // just the tick.
    EXPECT_EQ(DarkIn({11, 71, 14, 18}), 0u) << "showHilite hides the box while not hilited";
    EXPECT_GT(DarkIn({28, 72, 40, 16}), 5u) << "but the label shows";
    ExpectGolden("marks");
}

TEST_F(ButtonDrawTest, EveryStyleHasItsLook) {
    struct Case {
        int32_t style;
        const char* name;
    } cases[] = {{kXoButtonShapeStandard, "standard"},
                 {kXoButtonShapeRoundRect, "roundrect"},
                 {kXoButtonShapeRectangle, "rectangle"},
                 {kXoButtonStyleShadow, "shadow"},
                 {kXoButtonStyleTransparent, "transparent"},
                 {kXoButtonStyleOpaque, "opaque"},
                 {kXoButtonShapeOval, "oval"},
                 {kXoButtonShapeMenu, "menu"}};
    // The buttons are set in columns, 32 pixels apart. After the fourth, y would be 134, so the
    // next column starts at x 110. The first column runs from standard to shadow and the second
    // from transparent to menu; the coordinates checked below follow from that order, so adding or
    // moving a style shifts them.
    int16_t x = 6, y = 6;
    std::vector<std::unique_ptr<XoButton>> buttons;
    for (const Case& c : cases) {
        auto button = std::make_unique<XoButton>();
        Prepare(*button, c.style, {x, y, 96, 24}, c.name);
        Draw(*button);
        buttons.push_back(std::move(button));
        y = int16_t(y + 32);
        if (y > 110) {
            y = 6;
            x = int16_t(x + 104);
        }
    }
    // Transparent buttons leave what lies below; opaque ones fill their body.
    EXPECT_EQ(Pixel(112, 9), kWhitePixel) << "transparent";
    EXPECT_EQ(Pixel(112, 41), kLightGreyPixel) << "opaque";
    EXPECT_EQ(Pixel(100, 124), kBlackPixel) << "the shadow";
    EXPECT_EQ(Pixel(7, 39), kWhitePixel) << "the round rectangle's corner";
    EXPECT_EQ(Pixel(20, 50), kLightGreyPixel) << "inside the round rectangle";
    XoButton option;
    Prepare(option, kXoButtonShapeMenu, {214, 6 + 32, 100, 22}, "");
    option.setMenuModeValue(kXoButtonMenuOption);
    option.setText(Str("Choice\nOther").get());
    // Takes the label from the menu text, as the button was given an empty name.
    option.syncLabel();
    Draw(option);
    // The point lies 10 pixels in from the right edge and one below the middle of the 22 pixel
    // height.
    EXPECT_EQ(Pixel(214 + 100 - 10, 6 + 32 + 12), kBlackPixel) << "the arrow of the option menu";
    ExpectGolden("styles");
}

TEST_F(ButtonDrawTest, ADisabledLabelIsEmbossedAndADefaultButtonHasARing) {
    XoButton disabled, by_default;
    Prepare(disabled, kXoButtonShapeStandard, {10, 10, 100, 30}, "Off");
    disabled.setFlag(true, kXoObjectFlagDisabled);
    Prepare(by_default, kXoButtonShapeStandard, {10, 60, 100, 30}, "Go");
    // The ring follows this state, not the kXoButtonFlagDefault that is stored with the button.
    by_default.setState(true, kXoButtonStateShownDefault);
    Draw(disabled);
    Draw(by_default);
    EXPECT_EQ(DarkIn({40, 16, 40, 20}), 0u) << "no black text: grey with a white shadow";
    // The body is 0xC0 and falls in neither count, so grey can come just from the text and white
    // from its shadow.
    uint32_t grey = 0, white = 0;
    for (int32_t yy = 16; yy < 36; yy++)
        for (int32_t xx = 40; xx < 80; xx++) {
            uint32_t blue = Pixel(uint32_t(xx), uint32_t(yy)) & 0xFF;
            grey += blue >= 0x70 && blue <= 0x90 ? 1 : 0;
            white += blue >= 0xE8 ? 1 : 0;
        }
    EXPECT_GT(grey, 5u);
    EXPECT_GT(white, 5u);
    EXPECT_EQ(Pixel(9, 75), kBlackPixel) << "the ring one pixel outside";
    // The ring lies outside the rectangle, so the margin tells by how much the area to redraw has
    // to grow.
    EXPECT_EQ(by_default.getTransientMargin(), 1);
}

// The Motif and Macintosh looks, each in one picture: a standard, a hilited, a default and a
// disabled button, check boxes and radio buttons on and off, an option menu, a cascade item and
// a row of tabs.
class ButtonLooksTest : public ButtonDrawTest, public ::testing::WithParamInterface<uint16_t> {
  protected:
    void SetUp() override {
        ButtonDrawTest::SetUp();
        // The look is a global that the other tests share; the old value is kept here and put back
        // in TearDown.
        saved_look = Xolookandfeel;
        Xolookandfeel = GetParam();
    }
    void TearDown() override {
        Xolookandfeel = saved_look;
        ButtonDrawTest::TearDown();
    }
    void DrawAll() {
        struct Case {
            int32_t style;
            XoRectangle rect;
            const char* name;
        } cases[] = {
            {kXoButtonShapeStandard, {8, 8, 90, 24}, "Plain"},
            {kXoButtonShapeStandard, {8, 40, 90, 24}, "Down"},
            {kXoButtonShapeStandard, {8, 76, 90, 24}, "Default"},
            {kXoButtonShapeStandard, {8, 108, 90, 24}, "Off"},
            {kXoButtonShapeCheckbox, {112, 8, 90, 20}, "Check"},
            {kXoButtonShapeCheckbox, {112, 32, 90, 20}, "Ticked"},
            {kXoButtonShapeRadio, {112, 56, 90, 20}, "Radio"},
            {kXoButtonShapeRadio, {112, 80, 90, 20}, "Chosen"},
            {kXoButtonShapeMenu, {112, 108, 90, 22}, "Option"},
            {kXoButtonShapeMenu, {216, 8, 96, 20}, "Cascade"},
            {kXoButtonShapeMenu, {216, 40, 96, 90}, "Tabs"},
        };
        // The name of a row also decides how its button is set up, so renaming one changes what is
        // drawn and not just its label.
        for (const Case& c : cases) {
            auto button = std::make_unique<XoButton>();
            Prepare(*button, c.style, c.rect, c.name);
            std::string name = c.name;
            if (name == "Down" || name == "Ticked" || name == "Chosen")
                button->setState(true, kXoObjectStateHilited);
            if (name == "Default") button->setState(true, kXoButtonStateShownDefault);
            if (name == "Off") button->setFlag(true, kXoObjectFlagDisabled);
            if (name == "Option") {
                button->setMenuModeValue(kXoButtonMenuOption);
                button->setText(Str("Small\nLarge").get());
                button->syncLabel();
            }
            if (name == "Cascade") {
                button->setMenuModeValue(kXoButtonMenuCascade);
                button->setFlag(false, kXoObjectFlagShowBorder);
            }
            if (name == "Tabs") {
                button->setMenuModeValue(kXoButtonMenuTabbed);
                button->setText(Str("One\nTwo\n(Three").get());
                // The tabs are made from the text while the button is open, and it is closed again
                // once it has been drawn.
                button->open();
                button->setTabsFromText();
            }
            Draw(*button);
            if (name == "Tabs") button->close();
            // The buttons are handed to the fixture and so live on after DrawAll returns.
            buttons.push_back(std::move(button));
        }
    }

    uint16_t saved_look = 0;
    std::vector<std::unique_ptr<XoButton>> buttons;
};

TEST_P(ButtonLooksTest, EachLookDrawsItsOwnShapes) {
    DrawAll();
    // The points follow from the table in DrawAll. The default button starts at y 76, so a ring
    // three pixels outside it crosses y 73.
    if (GetParam() == kXoLookAndFeelMacintosh) {
        // The rounded push button: its corners cut by three pixels, a black outline.
        EXPECT_EQ(Pixel(8, 8), kWhitePixel) << "the cut corner";
        EXPECT_EQ(Pixel(20, 8), kBlackPixel) << "the outline";
        EXPECT_EQ(Pixel(8, 20), kBlackPixel);
        // The default ring three pixels outside, the check box a plain black frame.
        EXPECT_EQ(Pixel(40, 73), kBlackPixel) << "the default ring";
        EXPECT_EQ(Pixel(114, 14), kBlackPixel) << "the check box's frame";
        EXPECT_EQ(Pixel(120, 16), kLightGreyPixel) << "filled with the background";
        ExpectGolden("looks_macintosh");
    } else {
        // The radio diamond chosen is filled with the hilite colour; the cascade arrow lies in
        // the right quarter.
        EXPECT_EQ(Pixel(117, 90), 0xFF000080u) << "the chosen diamond's inside";
        EXPECT_EQ(Pixel(288, 16), kWhitePixel) << "the cascade arrow's lit edge";
        EXPECT_EQ(Pixel(280, 16), kLightGreyPixel) << "left of the arrow";
        ExpectGolden("looks_motif");
    }
}

// The whole test runs once for each look, with a new fixture each time. The last argument turns
// the number into a readable test name, and any value but Motif is called Macintosh. A third look
// would need a name of its own here, as GoogleTest wants them unique, and a branch in the test
// above.
INSTANTIATE_TEST_SUITE_P(Looks, ButtonLooksTest,
                         ::testing::Values(uint16_t(kXoLookAndFeelMotif), uint16_t(kXoLookAndFeelMacintosh)),
                         [](const ::testing::TestParamInfo<uint16_t>& look) {
                             return look.param == kXoLookAndFeelMotif ? std::string("Motif")
                                                                      : std::string("Macintosh");
                         });

} // namespace
