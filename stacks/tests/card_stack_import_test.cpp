// The import of old card stacks from stacks made byte by byte here: the three containers, the
// block walk's rules (formats, pages in the list's order, unknown blocks, resources), the
// conversion of cards, backgrounds, buttons, fields, styled text and pictures checked property
// by property, damaged files, the loader's offer of a foreign file, the import command, and an
// imported stack saved as an engine stack file and read back unchanged.
#include "controls/button.h"
#include "exec/library_interface_exec.h"
#include "exec/stored_properties.h"
#include "fields/block.h"
#include "fields/field.h"
#include "fields/paragraph.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/tests/isolated_machine.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/card_layers.h"
#include "stacks/font_table.h"
#include "stacks/group.h"
#include "stacks/import/card_stack_import.h"
#include "stacks/import/card_stack_model_internal.h"
#include "stacks/stack.h"
#include "stacks/tests/card_stack_bytes_test_support.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace {

using namespace card_stack_bytes;
using stacks_test::Str;
using stacks_test::StrUTF8;
namespace fs = std::filesystem;
namespace csi = card_stack_import;

// A null string gives empty text, and so does a string with no native form, because the conversion
// then leaves the result empty. The converted characters arrive in a buffer that belongs to the
// caller, so they are copied out before it is freed.
std::string Text(XoStringRef string) {
    if (string == nullptr) return "";
    char* chars = nullptr;
    uint32_t count = 0;
    std::string text;
    XoAutoRef<XoString> copy(XoValueRetainAs(string));
    if (XoStringConvertToNative(copy.get(), chars, count)) {
        text.assign(chars, count);
        XoMemoryDeallocate(chars);
    }
    return text;
}

std::string NameOf(XoObject* object) {
    return Text(XoNameGetString(object->getName()));
}

// The log comes back as a reference the caller owns, so the auto reference takes it over and drops
// it once the text is copied.
std::string Log() {
    XoAutoRef<XoString> log(XoHCImportCopyLog());
    return Text(log.get());
}

// A small format 2 stack: a background with a shared-text field and a button, two cards with
// their own parts, pages named by the list.
struct Fixture {
    // The format number goes into the stack block and also decides how the list and layer blocks
    // are laid out, so changing it rebuilds the whole file in that format.
    uint32_t format = 2;
    std::vector<Layer> backgrounds;
    std::vector<Layer> cards;
    std::vector<Bytes> extra; // blocks after the cards
    // When false, the list and page blocks are left out, and a test puts its own into extra, where
    // they follow the card blocks.
    bool pages = true;

    // Writes the blocks in file order, with the stack block first and the tail last. The
    // damaged-file test counts on the stack block being first, since that block's size field is
    // also the offset of the second block.
    Bytes data() const {
        // Script lines end in a carriage return as in the old files, and byte 0xAD is the Mac
        // character for not-equal, which has to come out as <>.
        Bytes b = StackBlock(format, 400, 300, "on openStack\r  put 1 \xAD 2\rend openStack");
        // This block and the FREE block near the end must pass without a word: the unknown-block
        // test compares the whole log and allows no line for either.
        Append(b, Block("MAST", Bytes(32, 0)));
        Append(b, FontTable({{3, "Geneva"}, {20, "Times"}}));
        // Style 1 is font 20 (Times), bold, size 18. Style 2 holds 0xFFFF in all three places,
        // which means that it sets nothing.
        Append(b, StyleTable({{1, 20, 0x0100, 18}, {2, 0xFFFF, 0xFFFF, 0xFFFF}}));
        if (pages) {
            std::vector<std::pair<uint32_t, bool>> entries;
            // The flag beside the id is the card's mark, so card 3000 is marked and any other card
            // is not.
            for (const Layer& card : cards)
                entries.emplace_back(card.id, card.id == 3000);
            // The list names page 77 and the page names the cards. A card block that no page names
            // is dropped, so this pair is what makes the fixture's cards appear.
            Append(b, ListBlock(format, {77}));
            Append(b, PageBlock(77, entries, true));
        }
        for (const Layer& background : backgrounds)
            Append(b, LayerBlock(background, false, format));
        for (const Layer& card : cards)
            Append(b, LayerBlock(card, true, format));
        for (const Bytes& block : extra)
            Append(b, block);
        Append(b, Block("FREE", Bytes(40, 0)));
        Append(b, Tail());
        return b;
    }
};

// Builds the stack that nearly all tests start from. Part ids count within their own layer, while
// the ids 2500, 3000 and 3100 belong to the layers themselves, and the tests look them up by
// number.
Fixture Standard() {
    Fixture f;
    Layer background;
    background.id = 2500;
    background.name = "Back";
    background.script = "on mouseUp\rbeep\rend mouseUp";
    Part shared_field;
    shared_field.id = 1;
    // Type 2 makes the part a field. The buttons here leave the type at its default.
    shared_field.type = 2;
    shared_field.flags = 0x08;
    shared_field.name = "Title";
    shared_field.style = 2;
    Part bg_button;
    bg_button.id = 2;
    bg_button.style = 5;
    bg_button.moreFlags = 0x10; // not shared hilite
    bg_button.name = "Check";
    background.parts = {shared_field, bg_button};
    // A content entry names its part by id. A positive id is a part of the background, here field
    // 1, and since this entry sits in the background itself it supplies the text all cards share.
    background.contents = {{1, "Shared words", {}}};
    f.backgrounds.push_back(background);
    Layer first;
    first.id = 3000;
    first.backgroundId = 2500;
    first.name = "One";
    first.script = "on openCard\rput \xB2 into x\rend openCard";
    Part button;
    button.id = 5;
    button.style = 3;
    button.name = "Go";
    button.script = "on mouseUp\r  go next\rend mouseUp";
    button.moreFlags = 0x80 | 0x20 | 0x02; // showName, autoHilite, family 2
    button.flags = 0x01;                   // disabled
    // The value 255 comes out of the import as 0x400 within the button's alignment bits.
    button.alignment = 255;
    button.fontId = 3;
    button.textSize = 10;
    button.textStyle = 0x0300;
    Part field;
    field.id = 6;
    field.type = 2;
    field.name = "Notes";
    field.style = 7;
    field.moreFlags = 0x20 | 0x40; // wide margins, show lines
    field.flags = 0x01 | 0x20;     // lock text, don't wrap
    field.lineHeight = 20;
    first.parts = {button, field};
    // The id -6 means the card's own part 6, while 2 means background part 2, the check button,
    // whose content "1" is its hilite on this card. The style runs are pairs of start and style:
    // style 2 from character 0, style 1 from 6 and style 2 again from 9, so only "bol" (characters
    // 6 to 8) gets style 1.
    first.contents = {{-6, "Hello bold\rsecond line", {{0, 2}, {6, 1}, {9, 2}}}, {2, "1", {}}};
    Layer second;
    second.id = 3100;
    second.backgroundId = 2500;
    second.name = "Two";
    // These two bits become the card's flags against searching and deleting. Bit 0x20, which the
    // picture test adds later, would hide the card's picture.
    second.flags = 0x08 | 0x40;
    f.cards = {first, second};
    return f;
}

class CardStackImportTest : public IsolatedMachine {
  protected:
    // Takes the first stack out of the dispatcher and deletes it until none is left, asking again
    // on each pass because the list has changed. This must come before the base class tears down
    // the machine the stacks live in.
    void TearDown() override {
        while (XoStack* stack = Xodispatcher->getFirstStack()) {
            Xodispatcher->removeStack(stack);
            delete stack;
        }
        XoLogicalFontTableFinish();
        IsolatedMachine::TearDown();
    }

    // Imports from memory and checks that success and a non-null stack go together, so a test may
    // look at the pointer alone. The caller does not delete the stack; TearDown does. The last
    // part of the path serves as the stack's name when the bytes carry none.
    XoStack* import(const Bytes& bytes, const char* path = "/stacks/Home Stack") {
        XoStack* stack = nullptr;
        uint32_t status =
            XoHCImportStackFromBytes(Str(path).get(), bytes.data(), uint32_t(bytes.size()), stack);
        EXPECT_EQ(status == kXoIOStatusOk, stack != nullptr);
        return status == kXoIOStatusOk ? stack : nullptr;
    }

    // The cards form a ring, so the walk ends when it comes back to the first card rather than at
    // null. A stack without cards gives an empty list.
    static std::vector<XoCard*> Cards(XoStack* stack) {
        std::vector<XoCard*> cards;
        XoCard* first = stack->getCards();
        for (XoCard* card = first; card != nullptr;) {
            cards.push_back(card);
            card = card->nextCard();
            if (card == first) break;
        }
        return cards;
    }
    // Controls are linked in a ring as well, both on a stack and inside a group. The list keeps
    // their order, which the icon test relies on when it indexes the result.
    static std::vector<XoObject*> Controls(XoObject* first) {
        std::vector<XoObject*> list;
        for (XoObject* each = first; each != nullptr;) {
            list.push_back(each);
            each = static_cast<XoObject*>(each->next());
            if (each == first) break;
        }
        return list;
    }
    // Looks at each control of the stack and, if it is a group, at that group's direct children
    // before going on to the next control. The first match wins, and null means there was none.
    // Groups nested deeper are not searched, which is enough for imported backgrounds.
    static XoObject* Named(XoStack* stack, const std::string& name) {
        for (XoObject* control : Controls(stack->getControls())) {
            if (NameOf(control) == name) return control;
            if (XoGroup* group = XoGroup::From(control))
                for (XoObject* child : Controls(group->getFirstChild()))
                    if (NameOf(child) == name) return child;
        }
        return nullptr;
    }
};

TEST_F(CardStackImportTest, TheThreeContainersImportTheSameStack) {
    Bytes data = Standard().data();
    Bytes resources = ResourceFork({{"PICT", {{128, "Logo", Bytes(10, 1)}}}});
    // The last argument is the line length of the encoded text: 64 characters here, and 0 on the
    // next line for one unbroken line. Both must decode to the same file.
    std::string binhex_lines = BinHex("Home", data, resources, 64);
    std::string binhex_one = BinHex("Home", data, resources, 0);
    struct Case {
        const char* what;
        Bytes bytes;
        // A bare data fork has no name of its own, so the stack is called after the path, "Home
        // Stack". The containers carry the name "Home", and that one wins over the path.
        const char* name;
    };
    for (const Case& c : {Case{"data fork", data, "Home Stack"},
                          Case{"MacBinary", MacBinary("Home", data, resources), "Home"},
                          Case{"BinHex lines", Bytes(binhex_lines.begin(), binhex_lines.end()), "Home"},
                          Case{"BinHex one line", Bytes(binhex_one.begin(), binhex_one.end()), "Home"}}) {
        XoStack* stack = import(c.bytes);
        ASSERT_NE(stack, nullptr) << c.what << "\n" << Log();
        EXPECT_EQ(NameOf(stack), c.name) << c.what;
        std::vector<XoCard*> cards = Cards(stack);
        ASSERT_EQ(cards.size(), 2u) << c.what;
        EXPECT_EQ(cards[0]->getId(), 3000u);
        EXPECT_EQ(NameOf(cards[1]), "Two");
        // Only the containers carry a resource fork.
        bool has_fork = std::string(c.what) != "data fork";
        // The picture resource is logged as not converted, which shows that the fork was reached
        // and read. The id is padded with spaces, so the search text must keep them exactly.
        EXPECT_EQ(Log().find("Not converting PICT id   128 \"Logo\"") != std::string::npos, has_fork)
            << c.what;
    }
    // A MacBinary header whose CRC does not match is no container.
    XoStack* bad = import(MacBinary("Home", data, resources, false));
    // The bytes differ from the good container in the CRC alone, so the refusal comes from that
    // check.
    EXPECT_EQ(bad, nullptr);
    EXPECT_NE(Log().find("MacBinary header CRC"), std::string::npos);
}

TEST_F(CardStackImportTest, TheStackBlockGivesFormatSizeScriptAndProtection) {
    Fixture f = Standard();
    XoStack* stack = import(f.data());
    ASSERT_NE(stack, nullptr) << Log();
    XoRectangle rect = stack->getRect();
    EXPECT_EQ(rect.width, 400);
    EXPECT_EQ(rect.height, 300);
    // Both conversions show here: carriage returns have become line feeds and byte 0xAD has become
    // the operator <>. The two leading spaces of the middle line are kept.
    EXPECT_EQ(Text(stack->getScript()), "on openStack\n  put 1 <> 2\nend openStack");
    EXPECT_TRUE(stack->hasFlag(kXoStackFlagHcStack));
    EXPECT_TRUE(stack->hasFlag(kXoStackFlagHcAddressing));
    EXPECT_TRUE(stack->hasFlag(kXoStackFlagDynamicPaths));
    EXPECT_EQ(stack->getOwnTextHeight(), 16);
    // The fixture's font table holds just Geneva and Times, so this font is set by the import
    // itself and not taken from the file.
    EXPECT_EQ(Text(XoNameGetString(stack->getOwnTextFont())), "helvetica");
    // Format 1 (and format byte 0) keeps the classic card size.
    f.format = 0;
    // The stack block still says 400 by 300, yet the result must be 512 by 342, which shows that
    // the size is ignored for this format.
    Bytes one = f.data();
    XoStack* classic = import(one);
    ASSERT_NE(classic, nullptr) << Log();
    EXPECT_EQ(classic->getRect().width, 512);
    EXPECT_EQ(classic->getRect().height, 342);
    EXPECT_EQ(Cards(classic).size(), 2u);
    // Format 3 stops the import.
    Fixture three = Standard();
    three.format = 3;
    EXPECT_EQ(import(three.data()), nullptr);
    // The protection flags become the stack's.
    Bytes protectedStack = StackBlock(2, 100, 100, "", 0x0400 | 0x0800 | 0x4000 | 0x2000);
    Append(protectedStack, Tail());
    XoStack* locked = import(protectedStack);
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->getCantModify());
    EXPECT_TRUE(locked->hasFlag(kXoStackFlagCantDelete));
    EXPECT_TRUE(locked->hasFlag(kXoStackFlagCantAbort));
    EXPECT_NE(Log().find("private access"), std::string::npos);
}

// Page and list blocks come after the card blocks in these files, so cards can be put in order
// only once the whole file has been walked.
TEST_F(CardStackImportTest, CardsComeInTheListsPageOrderWithTheirMarks) {
    Fixture f = Standard();
    f.pages = false;
    Layer third;
    third.id = 3200;
    third.name = "Three";
    f.cards.push_back(third);
    // The list names page 9 before page 8; page 8's block comes first in the file. Page 8 is
    // filled to its end without a zero id; page 9 ends at a zero id.
    f.extra = {ListBlock(2, {9, 8}), PageBlock(8, {{3100, false}, {3200, true}}, false),
               PageBlock(9, {{3000, true}}, true)};
    // The list gives page 9 and then page 8, so the order is 3000, then 3100 and 3200. Taking
    // pages as they lie in the file would put 3100 first.
    XoStack* stack = import(f.data());
    ASSERT_NE(stack, nullptr) << Log();
    std::vector<XoCard*> cards = Cards(stack);
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(NameOf(cards[0]), "One");
    EXPECT_EQ(NameOf(cards[1]), "Two");
    EXPECT_EQ(NameOf(cards[2]), "Three");
    EXPECT_TRUE(cards[0]->isMarked());
    EXPECT_FALSE(cards[1]->isMarked());
    EXPECT_TRUE(cards[2]->isMarked());
    // Both flags come from the 0x08 and 0x40 that Standard() sets on the second card.
    EXPECT_TRUE(cards[1]->hasFlag(kXoCardFlagDontSearch));
    EXPECT_TRUE(cards[1]->hasFlag(kXoCardFlagCantDelete));
    EXPECT_EQ(Text(cards[0]->getScript()), "on openCard\nput <= into x\nend openCard");
    // A card no page names is not converted.
    Fixture g = Standard();
    g.cards.push_back(third);
    g.pages = false;
    // The page names 3100 before 3000 although their blocks lie the other way round, and it leaves
    // out 3200. The result must therefore be two cards, with "Two" in front.
    g.extra = {ListBlock(2, {8}), PageBlock(8, {{3100, false}, {3000, false}}, true)};
    XoStack* two = import(g.data());
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(Cards(two).size(), 2u);
    EXPECT_EQ(NameOf(Cards(two)[0]), "Two");
}

TEST_F(CardStackImportTest, BackgroundsBecomeSharedGroupsOnTheirCards) {
    XoStack* stack = import(Standard().data());
    ASSERT_NE(stack, nullptr) << Log();
    XoGroup* group = XoGroup::From(Named(stack, "Back"));
    ASSERT_NE(group, nullptr);
    // A background keeps its id from the file, and so do cards and pictures. Parts do not, because
    // their small ids repeat from one layer to the next.
    EXPECT_EQ(group->getId(), 2500u);
    EXPECT_TRUE(group->hasFlag(kXoGroupFlagShared));
    EXPECT_FALSE(group->hasFlag(kXoGroupFlagNoBackgroundBehavior));
    EXPECT_EQ(Text(group->getScript()), "on mouseUp\nbeep\nend mouseUp");
    for (XoCard* card : Cards(stack)) {
        ASSERT_NE(card->getLayers(), nullptr);
        // A card's first layer entry refers to the one shared group by its id. Both cards
        // therefore show the same object, not copies of it.
        EXPECT_EQ(card->getLayers()->getId(), 2500u) << NameOf(card);
    }
    // The card's own parts have layer entries after the background.
    std::vector<XoCard*> cards = Cards(stack);
    XoObjectReference* entry = cards[0]->getLayers()->nextEntry();
    EXPECT_EQ(entry->getId(), Named(stack, "Go")->getId());
    // Fresh ids above the largest id the file holds; the stack counts on from there.
    EXPECT_GT(Named(stack, "Go")->getId(), 3100u);
    // The stack's own id acts as the counter for new objects. Were it lower than an id given out
    // by the import, a control made later could receive an id already in use.
    EXPECT_GE(stack->getId(), Named(stack, "Notes")->getId());
}

// Checks the button "Go" in detail, then the hilite of a background button, and last a table that
// maps style numbers to shapes and flags.
TEST_F(CardStackImportTest, ButtonsCarryEveryMappedProperty) {
    XoStack* stack = import(Standard().data());
    ASSERT_NE(stack, nullptr) << Log();
    XoButton* go = static_cast<XoButton*>(Named(stack, "Go"));
    ASSERT_NE(go, nullptr);
    // The script after the old program's extra zero byte.
    EXPECT_EQ(Text(go->getScript()), "on mouseUp\n  go next\nend mouseUp");
    EXPECT_EQ(go->getShape(), kXoButtonShapeRoundRect);
    EXPECT_TRUE(go->hasFlag(kXoObjectFlagShowBorder));
    EXPECT_TRUE(go->hasFlag(kXoObjectFlagOpaque));
    EXPECT_TRUE(go->hasFlag(kXoButtonFlagHiliteFill));
    EXPECT_FALSE(go->hasFlag(kXoButtonFlagHiliteBorder));
    EXPECT_EQ(go->getFamily(), 2);
    EXPECT_TRUE(go->hasFlag(kXoButtonFlagShowName));
    EXPECT_TRUE(go->hasFlag(kXoButtonFlagAutoHilite));
    // The button sets no bit against shared hilite. In this format a set bit, 0x10, means not
    // shared, so leaving it clear turns the property on.
    EXPECT_TRUE(go->hasFlag(kXoButtonFlagSharedHilite));
    EXPECT_TRUE(go->hasFlag(kXoObjectFlagDisabled));
    EXPECT_EQ(go->getFlags() & kXoButtonFlagAlignMask, 0x400u);
    XoRectangle rect = go->getRect();
    // Standard() sets no rectangle, so these four numbers come from the default rectangle of the
    // test's Part and change along with it.
    EXPECT_EQ(rect.x, 20);
    EXPECT_EQ(rect.y, 10);
    EXPECT_EQ(rect.width, 101);
    EXPECT_EQ(rect.height, 31);
    EXPECT_EQ(Text(XoNameGetString(go->getOwnTextFont())), "Geneva");
    EXPECT_EQ(go->getOwnTextSize(), 10);
    // Text style 0x0300 is bold, which gives 0x57, plus the bit 0x0200, which adds 0x100: together
    // 0x157.
    EXPECT_EQ(go->getOwnTextStyle(), 0x157);
    EXPECT_EQ(go->getOwnTextHeight(), 13);
    XoExecContext context;
    uint32_t alt = 0;
    // The button now has a fresh id, so its old part number 5 is kept as the alternate id, where
    // it can still be found.
    ASSERT_TRUE(go->getUnsignedProperty(context, 0, kXoPropertyIdAltid, false, alt));
    EXPECT_EQ(alt, 5u);
    // A background button without shared hilite keeps its hilite per card.
    XoButton* check = static_cast<XoButton*>(Named(stack, "Check"));
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->getShape(), kXoButtonShapeCheckbox);
    // Card 3000 holds the content entry "1" for part 2, so the box is on there. Card 3100 has no
    // entry for it, which reads as off.
    EXPECT_TRUE(check->getHilite(3000));
    EXPECT_FALSE(check->getHilite(3100));

    // The style table, one button per style.
    struct Case {
        uint8_t style;
        XoButtonShape shape;
        // The flags that must be set for the style. The check masks with this value, so flags
        // outside it may have either state.
        uint32_t on;
    };
    const Case cases[] = {
        {0, kXoButtonShapeRectangle, kXoObjectFlagThreeD},
        {1, kXoButtonShapeRectangle, kXoObjectFlagOpaque | kXoButtonFlagHiliteFill},
        {2, kXoButtonShapeRectangle,
         kXoObjectFlagShowBorder | kXoButtonFlagArmBorder | kXoButtonFlagHiliteBorder},
        {4, kXoButtonShapeRectangle, kXoObjectFlagShadow | kXoButtonFlagHiliteBorder},
        {6, kXoButtonShapeRadio, kXoObjectFlagThreeD},
        {8, kXoButtonShapeStandard, kXoObjectFlagShowBorder | kXoButtonFlagArmBorder},
        {9, kXoButtonShapeStandard, kXoButtonFlagDefault},
        {10, kXoButtonShapeOval, kXoButtonFlagHiliteFill},
        {11, kXoButtonShapeMenu, kXoObjectFlagShowBorder | kXoButtonFlagArmBorder},
    };
    // Styles 3 and 5 are missing from the table because "Go" and "Check" have covered them above.
    Fixture f = Standard();
    f.cards[1].parts.clear();
    for (const Case& c : cases) {
        Part p;
        p.id = uint16_t(100 + c.style);
        p.style = c.style;
        p.name = std::string("style ") + std::to_string(c.style);
        // One number serves two purposes. For the popup, style 11, it is the chosen menu line, and
        // for the other styles it is the id of an icon that this file does not contain.
        p.iconId = 3;
        p.titleWidth = 44;
        f.cards[1].parts.push_back(p);
    }
    XoStack* styles = import(f.data());
    ASSERT_NE(styles, nullptr) << Log();
    for (const Case& c : cases) {
        XoButton* b = static_cast<XoButton*>(Named(styles, "style " + std::to_string(c.style)));
        ASSERT_NE(b, nullptr) << int(c.style);
        EXPECT_EQ(b->getShape(), c.shape) << int(c.style);
        EXPECT_EQ(b->getFlags() & c.on, c.on) << int(c.style);
        if (c.style == 11) {
            EXPECT_EQ(b->getMenuMode(), kXoButtonMenuOption);
            EXPECT_EQ(b->getMenuHistory(), 3);
            EXPECT_EQ(b->getLabelWidth(), 44);
            // The 3 was used up as the menu line, so no icon may remain, not even the placeholder.
            EXPECT_EQ(b->getIconId(kXoButtonIconPlain), 0u);
        } else if (c.style != 6) {
            // An icon not among the stack's own shows the placeholder, with the icon font.
            EXPECT_EQ(b->getIconId(kXoButtonIconPlain), 330u) << int(c.style);
            EXPECT_EQ(b->getOwnTextHeight(), 12);
        }
    }
}

TEST_F(CardStackImportTest, FieldsCarryFlagsStylesAndStyledText) {
    XoStack* stack = import(Standard().data());
    ASSERT_NE(stack, nullptr) << Log();
    XoField* notes = static_cast<XoField*>(Named(stack, "Notes"));
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(notes->hasFlag(kXoFieldFlagLockText));
    // Lock text has a second effect: the field also leaves the order in which the keyboard focus
    // travels.
    EXPECT_FALSE(notes->hasFlag(kXoObjectFlagTraversalOn));
    EXPECT_TRUE(notes->hasFlag(kXoFieldFlagDontWrap));
    // Standard() does set the show-lines bit, so this checks that the scrolling style overrides
    // it.
    EXPECT_FALSE(notes->hasFlag(kXoFieldFlagShowLines)); // style 7 turns them off
    EXPECT_TRUE(notes->hasFlag(kXoFieldFlagVScrollbar));
    EXPECT_NE(notes->getVScrollbar(), nullptr);
    EXPECT_EQ(notes->getLeftMargin(), 14);
    EXPECT_EQ(notes->getOwnTextHeight(), 20);
    XoStringRef text = nullptr;
    ASSERT_TRUE(notes->getText(3000, text));
    EXPECT_EQ(Text(text), "Hello bold\nsecond line");
    // The text was handed out with a reference of its own, so it is released here, before the same
    // variable takes the title's text further down.
    XoValueRelease(text);
    // The runs: "Hello " plain (style 2 sets nothing), "bol" Times 18 bold, then plain again,
    // running on into the second paragraph.
    XoParagraph* first = notes->paragraphsForCard(3000);
    ASSERT_NE(first, nullptr);
    bool saw_bold = false;
    for (XoBlock* block = first->getBlocks(); block != nullptr;) {
        const XoBlockAttributes* attributes = block->getAttributes();
        // The run starts at character 6 and is 3 long, because the next style run starts at 9.
        // Runs are told apart by their start, as the blocks carry no name.
        if (block->getIndex() == 6) {
            ASSERT_NE(attributes, nullptr);
            EXPECT_EQ(block->getSize(), 3);
            EXPECT_EQ(Text(XoNameGetString(attributes->fontName)), "Times");
            EXPECT_EQ(attributes->textSize, 18);
            EXPECT_EQ(attributes->textStyle, 0x57);
            saw_bold = true;
        } else if (attributes != nullptr) {
            // Style 2 sets nothing, so a plain run may have attributes but must not name a font.
            // Otherwise it would stop following the font of the field.
            EXPECT_EQ(attributes->fontName, nullptr) << block->getIndex();
        }
        block = static_cast<XoBlock*>(block->next());
        // Blocks are linked in a ring too, so the walk through the first paragraph ends at its
        // first block.
        if (block == first->getBlocks()) break;
    }
    EXPECT_TRUE(saw_bold);
    // A shared-text background field: lockText too, its background content its card-0 text.
    XoField* title = static_cast<XoField*>(Named(stack, "Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->hasFlag(kXoFieldFlagSharedText));
    EXPECT_TRUE(title->hasFlag(kXoFieldFlagLockText));
    EXPECT_TRUE(title->hasFlag(kXoObjectFlagShowBorder));
    // Shared text is the same on all cards and is stored under card id 0 instead of under a real
    // card.
    ASSERT_TRUE(title->getText(0, text));
    EXPECT_EQ(Text(text), "Shared words");
    XoValueRelease(text);
}

TEST_F(CardStackImportTest, TextStylesAndMacText) {
    struct Case {
        uint16_t word, style;
    };
    // The style sits in the high byte: 0x0001 gives the plain value 0x55, and so does 0xFFFF,
    // which means unset. Bold adds 0x02 to that, 0x0200 adds 0x100, 0x0400 adds 0x1000 and 0x8000
    // adds 0x4000.
    for (const Case& c : {Case{0x0100, 0x57}, Case{0x0300, 0x157}, Case{0xFFFF, 0x55}, Case{0x0400, 0x1055},
                          Case{0x8000, 0x4055}, Case{0x0001, 0x55}})
        EXPECT_EQ(csi::XoHCTextStyleToStyle(c.word), c.style) << std::hex << c.word;
    // The literal is split after \xAD because the b that follows is a hex digit and would be read
    // as part of the escape. With true as the second argument the comparison signs become
    // operators, 0xC2 becomes a backslash, the carriage return a line feed, and 0x8E the native
    // letter 0xE9.
    EXPECT_EQ(csi::XoHCConvertMacText(std::string("a\xAD"
                                                  "b\xB2\xB3\xC2\r\x8E"),
                                      true),
              "a<>b<=>=\\\n\xE9");
    EXPECT_EQ(csi::XoHCConvertMacText(std::string("\xB2"), false), "\x10"); // no native form
}

TEST_F(CardStackImportTest, BitmapCodesDecodeAsTheTableSays) {
    struct Case {
        const char* what;
        Bytes codes;
        uint32_t height;
        Bytes expected; // rows of 4 bytes
    };
    // Some rows traced: A3 82 repeats a black row three times. 21 12 34 writes one zero byte and
    // two data bytes, and 30 writes three data bytes, so a run may cross into the next row, and
    // bytes never written stay 0. After 8A, data 0F 00 00 00 against a black row gives F0 FF FF
    // FF. After 8C a pixel is the xor of its data bit and the pixel to its left, so 80 00 00 01
    // turns on at the first pixel and off at the last: FF FF FF FE.
    const Case cases[] = {
        {"repeated white rows", {0xA3, 0x82, 0xA3, 0x81}, 6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                              0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,    0,
                                                              0,    0,    0,    0,    0,    0,    0,    0}},
        {"zeros then data",
         {0x21, 0x12, 0x34, 0x30, 0x01, 0x02, 0x03},
         2,
         {0, 0x12, 0x34, 0x01, 0x02, 0x03, 0, 0}},
        {"skipped zero opcode and a copied row", {0x00, 0x80, 1, 2, 3, 4, 0x85}, 2, {1, 2, 3, 4, 1, 2, 3, 4}},
        {"pattern rows", {0xA2, 0x83, 0xF0}, 2, {0xF0, 0xF0, 0xF0, 0xF0, 0x55, 0x55, 0x55, 0x55}},
        {"xor with the row above",
         {0x8A, 0x82, 0x40, 0x0F, 0x00, 0x00, 0x00},
         2,
         {0xFF, 0xFF, 0xFF, 0xFF, 0xF0, 0xFF, 0xFF, 0xFF}},
        {"running pixel xor", {0x8C, 0x40, 0x80, 0x00, 0x00, 0x01}, 1, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"bytes two apart",
         {0x8F, 0x81, 0x40, 0x01, 0x00, 0x00, 0x00},
         2,
         {0, 0, 0, 0, 0x01, 0x01, 0x01, 0x01}},
    };
    for (const Case& c : cases) {
        csi::HCBitRows rows;
        // The arguments are top, left, bottom and right. A width of 32 pixels is 4 bytes per row,
        // which is the row length the expected bytes are written in.
        ASSERT_TRUE(csi::XoHCBitmapRect(0, 0, int16_t(c.height), 32, rows));
        // The state carries settings from one opcode to later ones, so each case starts with a new
        // one. Sharing it would let one case's xor mode change the next.
        csi::HCDecodeState state;
        csi::XoHCDecodeBitmap(csi::ByteView(c.codes.data(), c.codes.size()), rows, state);
        EXPECT_EQ(rows.bits, c.expected) << c.what;
    }
    // An error opcode ends the decoding with a log line; the rows so far stay.
    csi::XoHCImportLogReset();
    csi::HCBitRows rows;
    ASSERT_TRUE(csi::XoHCBitmapRect(0, 0, 2, 32, rows));
    csi::HCDecodeState state;
    // 82 draws row 0 black, and 87 is the bad opcode. It stands at byte 1 when row 1 is due, which
    // are the two numbers in the log line.
    Bytes codes = {0x82, 0x87};
    csi::XoHCDecodeBitmap(csi::ByteView(codes.data(), codes.size()), rows, state);
    EXPECT_EQ(csi::XoHCImportLogText(), "Unknown BMAP opcode 87 at offset 1, line 1");
    EXPECT_EQ(rows.bits, (Bytes{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    // The left edge rounds down and the width up to 32 pixels.
    ASSERT_TRUE(csi::XoHCBitmapRect(5, 40, 9, 70, rows));
    // Left 40 goes down to 32 and right 70 goes up to 96, so the width is 64. Rows then start and
    // end on whole 32-pixel units.
    EXPECT_EQ(rows.left, 32);
    EXPECT_EQ(rows.width, 64u);
    // At one bit per pixel this rectangle would need over 112 million bytes, and a few bytes of a
    // damaged file could ask for it. It is refused before anything is decoded.
    EXPECT_FALSE(csi::XoHCBitmapRect(0, 0, 30000, 30000, rows));
}

TEST_F(CardStackImportTest, PicturesBecomeImagesWithTheirMaskAndVisibility) {
    Fixture f = Standard();
    f.cards[0].bitmapId = 4000;
    f.cards[1].bitmapId = 4001;
    f.cards[1].flags |= 0x20;                      // hidden picture
    const int16_t picture_rect[4] = {2, 0, 4, 32}; // top, left, bottom, right
    const int16_t mask_rect[4] = {0, 0, 4, 32};
    const int16_t none[4] = {0, 0, 0, 0};
    // Picture rows: one black row, one with the left half black. Mask: all four rows.
    Bytes picture = {0x82, 0x40, 0xFF, 0xFF, 0x00, 0x00};
    // Four repeats of a black row, so the mask covers its whole 32 by 4 rectangle, including the
    // two rows above the picture.
    Bytes mask = {0xA4, 0x82};
    f.extra = {BitmapBlock(4000, mask_rect, picture_rect, mask, picture),
               BitmapBlock(4001, none, picture_rect, {}, picture)};
    XoStack* stack = import(f.data());
    ASSERT_NE(stack, nullptr) << Log();
    XoImage* masked = nullptr;
    XoImage* hidden = nullptr;
    // A picture has no name to look for, but its image takes the id of its bitmap block.
    for (XoObject* control : Controls(stack->getControls())) {
        if (control->getId() == 4000) masked = XoImage::From(control);
        if (control->getId() == 4001) hidden = XoImage::From(control);
    }
    ASSERT_NE(masked, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(masked->hasFlag(kXoObjectFlagVisible));
    EXPECT_FALSE(hidden->hasFlag(kXoObjectFlagVisible));
    // The masked image spans rows 0 to 4 because its mask does. The one without a mask is as tall
    // as its picture, rows 2 to 4, so its pixel rows count from the picture's top.
    EXPECT_EQ(masked->getRect().height, 4);
    EXPECT_EQ(hidden->getRect().height, 2);
    XoImageBitmap* pixels = nullptr;
    ASSERT_TRUE(masked->copyBitmap(pixels));
    // The stride is in bytes and a pixel has four of them. The lambda holds the pointer variable
    // by reference, so after the second copyBitmap it reads the hidden picture.
    auto at = [&](uint32_t x, uint32_t y) { return pixels->pixels[y * (pixels->stride / 4) + x]; };
    // Row 0 lies above the picture, which begins at row 2, yet the mask covers it, so it is opaque
    // white and not see-through.
    EXPECT_EQ(at(0, 0), 0xFFFFFFFFu);  // inside the mask, not black
    EXPECT_EQ(at(5, 2), 0xFF000000u);  // the black row
    EXPECT_EQ(at(20, 3), 0xFFFFFFFFu); // right half of the second row
    EXPECT_EQ(at(3, 3), 0xFF000000u);
    XoImageBitmapDestroy(pixels);
    ASSERT_TRUE(hidden->copyBitmap(pixels));
    // The top byte of a pixel is its opacity. Without a mask a white pixel has none, and what lies
    // behind the picture shows through.
    EXPECT_EQ(at(20, 1) >> 24, 0u); // no mask: only black is drawn
    EXPECT_EQ(at(3, 1), 0xFF000000u);
    XoImageBitmapDestroy(pixels);
    // The card shows its picture after its background.
    EXPECT_EQ(Cards(stack)[0]->getLayers()->nextEntry()->getId(), 4000u);
}

TEST_F(CardStackImportTest, IconsAndCursorsGoIntoGroupsOfTheirOwn) {
    // An icon is 32 by 32 pixels at one bit each, which makes 128 bytes.
    Bytes icon(128, 0);
    icon[0] = 0x80;
    // A cursor is 16 by 16: 32 bytes of image, 32 bytes of mask, then the hot spot as two
    // big-endian 16-bit numbers. Index 32 is thus the first mask byte, and 65 and 67 are the low
    // bytes of the two numbers.
    Bytes cursor(68, 0);
    cursor[0] = 0xC0;
    cursor[32] = 0xE0;
    cursor[65] = 3; // hot spot v
    cursor[67] = 7; // hot spot h
    Bytes resources =
        ResourceFork({{"ICON", {{300, "Arrow", icon}, {301, "", icon}}}, {"CURS", {{128, "Hand", cursor}}}});
    Fixture f = Standard();
    f.cards[1].parts.clear();
    Part with_icon;
    with_icon.id = 9;
    with_icon.iconId = 301;
    with_icon.name = "Iconic";
    f.cards[1].parts.push_back(with_icon);
    XoStack* stack = import(MacBinary("Icons", f.data(), resources));
    ASSERT_NE(stack, nullptr) << Log();
    XoGroup* icons = XoGroup::From(Named(stack, "HC Icons"));
    XoGroup* cursors = XoGroup::From(Named(stack, "HC cursors"));
    ASSERT_NE(icons, nullptr);
    ASSERT_NE(cursors, nullptr);
    std::vector<XoObject*> icon_images = Controls(icons->getFirstChild());
    ASSERT_EQ(icon_images.size(), 2u);
    EXPECT_EQ(icon_images[0]->getId(), 300u);
    EXPECT_EQ(NameOf(icon_images[0]), "Arrow");
    // The images stand side by side, so the second starts where the first one's 32 pixels end.
    EXPECT_EQ(icon_images[1]->getRect().x, 32);
    EXPECT_EQ(icon_images[1]->getRect().width, 32);
    XoImage* hand = XoImage::From(Controls(cursors->getFirstChild())[0]);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->getRect().width, 16);
    EXPECT_EQ(hand->getHotSpotX(), 7);
    EXPECT_EQ(hand->getHotSpotY(), 3);
    // A button whose icon is one of the stack's keeps its id.
    EXPECT_EQ(static_cast<XoButton*>(Named(stack, "Iconic"))->getIconId(kXoButtonIconPlain), 301u);
}

TEST_F(CardStackImportTest, SampledSoundsAreReadWithTheirRate) {
    // Format 1 with its header at 20, and format 2 with the header's offset at 10.
    auto sound = [](uint16_t format, uint8_t base_note) {
        // The part before the sound header is 20 bytes long in format 1 and 14 in format 2. The
        // header's offset is written into it afterwards, at a place that differs between the two.
        Bytes b(format == 1 ? 20 : 14, 0);
        Put16(b, 0, format);
        size_t header = b.size();
        if (format == 1)
            Put32(b, 16, uint32_t(header));
        else
            Put32(b, 10, uint32_t(header));
        // The header is 22 bytes long and the samples follow at once. It holds the sample count at
        // 4, the whole part of the rate at 8 and the base note in its last byte.
        b.resize(header + 22, 0);
        Put32(b, header + 4, 3);
        Put16(b, header + 8, 22050);
        b[header + 21] = base_note;
        for (uint8_t v : {uint8_t(128), uint8_t(255), uint8_t(0)})
            b.push_back(v);
        return b;
    };
    Bytes data = StackBlock(2, 100, 100, "");
    Append(data, Tail());
    Bytes fork = ResourceFork({{"snd ", {{5000, "Up", sound(1, 72)}, {5001, "Same", sound(2, 60)}}}});
    Bytes file = MacBinary("Sounds", data, fork);
    // The model is driven directly here, without the import function around it, so the test resets
    // the log itself.
    csi::XoHCImportLogReset();
    csi::XoHCStack model("x");
    ASSERT_EQ(model.parse(std::span<const uint8_t>(file.data(), file.size())), kXoIOStatusOk);
    ASSERT_EQ(model.m_sounds.size(), 2u);
    EXPECT_EQ(model.m_sounds[0].rate, 11025u); // base note 72: an octave up, half the rate
    EXPECT_EQ(model.m_sounds[1].rate, 22050u);
    // Samples are stored unsigned with 128 as silence and come out signed: 128 gives 0, 255 gives
    // 127, and 0 gives -128, which is 128 as an unsigned byte.
    EXPECT_EQ(model.m_sounds[0].samples, (std::vector<uint8_t>{0, 127, 128}));
    EXPECT_EQ(model.m_sounds[1].name, "Same");
    // Resource ids count towards the largest id seen, so the fresh ids given to parts later cannot
    // collide with them.
    EXPECT_GE(csi::XoHCImportMaxId, 5001u);
}

TEST_F(CardStackImportTest, UnknownBlocksAreLoggedOrFatalInBinHex) {
    Fixture f = Standard();
    f.extra = {Block("XYZW", Bytes(16, 0))};
    XoStack* stack = import(f.data());
    ASSERT_NE(stack, nullptr);
    // The block's type is logged as hex of its four letters: X is 58, Y is 59, Z is 5a and W is
    // 57. The comparison takes in the whole log, so an extra line from any other block would fail
    // it.
    EXPECT_EQ(Log(), "Loading stack /stacks/Home Stack...\nError: unknown section type -> 58595a57");
    std::string binhex = BinHex("X", f.data(), {}, 64);
    // The same data fork imported a moment ago as a bare file. Inside BinHex the unknown block
    // ends the import instead of being passed over.
    EXPECT_EQ(import(Bytes(binhex.begin(), binhex.end())), nullptr);
    // The log is also the hcImportStat property.
    XoExecContext context;
    XoStringRef property = nullptr;
    XoEngineGetHcImportStat(context, nullptr, property);
    // Searching backwards from position 0 can match at the very start alone, so this tests that
    // the property begins with the text.
    EXPECT_EQ(Text(property).rfind("Loading stack /stacks/Home Stack...", 0), 0u);
    XoValueRelease(property);
}

// Covers the entry that takes a file handle and may open stacks when it is done, unlike the import
// from bytes that the other tests use.
TEST_F(CardStackImportTest, ALogBeyondItsFirstLineOpensTheStatusStack) {
    // The status stack, found by name from the default stack.
    auto* status = new XoStack();
    status->setNameFromCString("HyperCard Import Status");
    // Once appended, the status stack belongs to the dispatcher's list, and TearDown deletes it
    // with the others.
    Xodispatcher->appendStack(status);
    status->appendCard(XoCard::CloneTemplate(false, status));
    Xodefaultstack.assign(status);
    auto run = [](const Bytes& bytes) {
        XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
        XoStack* stack = nullptr;
        EXPECT_EQ(XoHCImportStack(Str("/x/Quiet").get(), handle, stack), kXoIOStatusOk);
        XoIOHandleClose(handle);
        return stack;
    };
    // A clean import logs only its first line: nothing opens.
    XoStack* quiet = run(Standard().data());
    ASSERT_NE(quiet, nullptr);
    // The caller gets the stack back closed. Opening it is a side effect of having something to
    // report.
    EXPECT_FALSE(quiet->isOpen());
    EXPECT_FALSE(status->isOpen());
    // With locked error dialogs neither opens either.
    Fixture f = Standard();
    f.extra = {Block("XYZW", Bytes(16, 0))};
    // This is a global switch, so it is turned back directly after the one import it is meant for.
    Xolockerrordialogs = true;
    XoStack* locked = run(f.data());
    Xolockerrordialogs = false;
    ASSERT_NE(locked, nullptr);
    EXPECT_FALSE(status->isOpen());
    XoStack* noisy = run(f.data());
    ASSERT_NE(noisy, nullptr);
    // The same bytes as in the locked import now open both the imported stack and the status
    // stack, so the switch alone makes the difference.
    EXPECT_TRUE(noisy->isOpen());
    EXPECT_TRUE(status->isOpen());
    // The default stack must not go on pointing at the status stack, which TearDown is about to
    // delete.
    Xodefaultstack.assign(nullptr);
}

TEST_F(CardStackImportTest, DamagedFilesFailOrAreCutShortWithoutHarm) {
    Bytes good = Standard().data();
    struct Case {
        const char* what;
        Bytes bytes;
        bool imports;
    };
    Bytes truncated(good.begin(), good.begin() + long(good.size() / 2));
    Bytes huge_block = good;
    csi::ByteView view(good.data(), good.size());
    // The first four bytes of the file are the stack block's size and so also the offset of the
    // next block, whose own size field is overwritten here.
    Put32(huge_block, view.u32(0), 0x7FFFFFF0); // the second block claims more than the file
    Bytes tiny_block = good;
    // A size of 4 does not even cover the block's own header. A walk that trusted it would step
    // into the middle of that header.
    Put32(tiny_block, view.u32(0), 4);
    Fixture bad_parts = Standard();
    Bytes parts = bad_parts.data();
    // Card blocks whose part counts and content lengths point past their ends.
    Fixture odd = Standard();
    // The body is 60 bytes long but claims 500 parts, 900 contents and a first part of 30000
    // bytes. The reader has to stop at the end of the block, and the import still succeeds because
    // the other blocks are sound.
    odd.extra = {[] {
        Bytes b(60, 0);
        Put32(b, 8, 5000);
        Put16(b, 40, 500);   // parts
        Put16(b, 48, 900);   // contents
        Put16(b, 54, 30000); // first part's size
        return Block("CARD", b);
    }()};
    Fixture bad_bitmap = Standard();
    const int16_t big[4] = {0, 0, 2000, 2000};
    bad_bitmap.cards[0].bitmapId = 6000;
    // The rectangles ask for 2000 by 2000 pixels while the codes are two and three bytes long. Bad
    // picture data costs the picture's content and not the stack.
    bad_bitmap.extra = {BitmapBlock(6000, big, big, {0xA0, 0x90}, {0xFF, 0xFF, 0xFF})};
    // Damage to the chain of blocks makes the import fail, whereas damage inside one block leaves
    // a stack with less in it.
    const Case cases[] = {
        {"empty", {}, false},
        {"truncated", truncated, false},
        {"block longer than the file", huge_block, false},
        {"block shorter than its header", tiny_block, false},
        {"parts outside their block", odd.data(), true},
        {"bitmap with error codes", bad_bitmap.data(), true},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}, false},
    };
    for (const Case& c : cases) {
        XoStack* stack = import(c.bytes);
        EXPECT_EQ(stack != nullptr, c.imports) << c.what << "\n" << Log();
    }
}

class CardStackLoaderTest : public CardStackImportTest {
  protected:
    // Writes into the current directory and replaces a file left by an earlier run. The stream
    // closes when the function returns, so the bytes are on disk before a test opens the path.
    fs::path write(const std::string& name, const Bytes& bytes) {
        fs::path path = fs::current_path() / name;
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    uint32_t load(const fs::path& path, XoStack*& r_stack) {
        XoAutoRef<XoString> name = StrUTF8(path.string());
        XoIOHandle* handle = XoSystemOpenFile(name.get(), kXoFileOpenRead, false, false, 0);
        // The 99 marks a file that could not be opened, so a failing test shows that the loader
        // was never reached.
        if (handle == nullptr) return 99;
        uint32_t status = Xodispatcher->loadStackFromStream(name.get(), handle, r_stack);
        // The font table is built up for one load, so it is finished here, before another load or
        // save begins.
        XoLogicalFontTableFinish();
        XoIOHandleClose(handle);
        return status;
    }
};

TEST_F(CardStackLoaderTest, TheLoaderOffersForeignFilesToTheImporter) {
    fs::path path = write("Address Book", Standard().data());
    XoStack* stack = nullptr;
    ASSERT_EQ(load(path, stack), kXoIOStatusOk);
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(NameOf(stack), "Address Book");
    EXPECT_TRUE(stack->isMainStack());
    // The 300 bytes are all the letter A, which is neither an engine stack file nor any of the old
    // containers, so both the loader and the importer have to turn it down.
    fs::path junk = write("junk", Bytes(300, 0x41));
    XoStack* none = nullptr;
    EXPECT_EQ(load(junk, none), kXoIOStatusError);
    EXPECT_EQ(none, nullptr);
    // The loader leaves its reason in the result, and the cast counts on that value being a
    // string.
    EXPECT_EQ(Text(reinterpret_cast<XoStringRef>(XoResultFetchValue())), "file is not a stack");
}

TEST_F(CardStackLoaderTest, AnImportedStackSavesAndReadsBackUnchanged) {
    Fixture f = Standard();
    f.cards[0].bitmapId = 4000;
    const int16_t rect[4] = {0, 0, 4, 32};
    // The mask covers all four rows, and the picture rows are black, black, white and black. Row 2
    // is thus white but opaque, a pixel that would be lost if the mask were not saved.
    f.extra = {BitmapBlock(4000, rect, rect, {0xA4, 0x82}, {0x82, 0x82, 0x81, 0x82})};
    XoStack* stack = import(f.data());
    ASSERT_NE(stack, nullptr) << Log();
    fs::path saved = fs::current_path() / "imported.stack";
    XoAutoRef<XoString> name = StrUTF8(saved.string());
    ASSERT_EQ(Xodispatcher->saveStack(stack, name.get(), -1), kXoIOStatusOk);
    XoLogicalFontTableFinish();
    // What the import made, as a description; then the copy read back from the file.
    auto describe = [&](XoStack* s) {
        // Writes down names, ids, marks, layer order, flags, field text and hilite. Text and
        // hilite are taken for card 3000, and the controls are those directly on the stack, so a
        // background counts as its group.
        std::ostringstream d;
        d << NameOf(s) << "|" << Text(s->getScript()) << "|" << s->getRect().width << "|";
        for (XoCard* card : Cards(s)) {
            d << card->getId() << ' ' << NameOf(card) << (card->isMarked() ? " marked" : "") << ':';
            for (XoObjectReference* e = card->getLayers(); e != nullptr;) {
                d << ' ' << e->getId();
                e = e->nextEntry();
                if (e == card->getLayers()) break;
            }
            d << ';';
        }
        for (XoObject* control : Controls(s->getControls())) {
            d << NameOf(control) << '#' << control->getId() << ' ' << control->getFlags() << ' ';
            if (XoField* field = XoField::From(control)) {
                XoStringRef text = nullptr;
                if (field->getText(3000, text)) d << '[' << Text(text) << ']';
                XoValueRelease(text);
            }
            if (XoButton* button = XoButton::From(control)) d << (button->getHilite(3000) ? "on" : "off");
        }
        return d.str();
    };
    std::string before = describe(stack);
    // The original goes before the file is read, so the copy cannot be mistaken for it and what is
    // compared comes from the file.
    Xodispatcher->removeStack(stack);
    delete stack;
    XoStack* again = nullptr;
    ASSERT_EQ(load(saved, again), kXoIOStatusOk);
    ASSERT_NE(again, nullptr);
    // The stack is still called "Home Stack" although its file is imported.stack, so the name too
    // must come from the saved data.
    EXPECT_EQ(describe(again), before);
    XoImage* picture = nullptr;
    for (XoObject* control : Controls(again->getControls()))
        if (control->getId() == 4000) picture = XoImage::From(control);
    ASSERT_NE(picture, nullptr);
    XoImageBitmap* pixels = nullptr;
    ASSERT_TRUE(picture->copyBitmap(pixels));
    // The index is row 2 times the pixels in a row, which is the white row under the mask. The
    // next check reads the first pixel of row 0, which is black.
    EXPECT_EQ(pixels->pixels[2 * (pixels->stride / 4)], 0xFFFFFFFFu);
    EXPECT_EQ(pixels->pixels[0], 0xFF000000u);
    XoImageBitmapDestroy(pixels);
}

TEST_F(CardStackLoaderTest, TheImportCommandOpensTheStackOrRaisesItsError) {
    XoExecContext context;
    // A path that cannot be opened must raise an error in the context instead of passing quietly.
    XoInterfaceExecImportStack(context, Str("/no/such/file").get());
    EXPECT_TRUE(context.hasError());
    fs::path junk = write("junk", Bytes(300, 0x41));
    // Each call gets a context of its own, so an error raised by an earlier one cannot show up in
    // a later check.
    XoExecContext second;
    XoInterfaceExecImportStack(second, StrUTF8(junk.string()).get());
    EXPECT_TRUE(second.hasError());
    fs::path good = write("Good", Standard().data());
    XoExecContext third;
    XoInterfaceExecImportStack(third, StrUTF8(good.string()).get());
    EXPECT_FALSE(third.hasError());
    // The two failed imports must not have left a stack at the front of the list, so the first one
    // found is the one just imported.
    XoStack* imported = Xodispatcher->getFirstStack();
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(NameOf(imported), "Good");
    EXPECT_TRUE(imported->isOpen());
}

} // namespace
