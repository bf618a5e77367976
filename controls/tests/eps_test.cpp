// The EPS control: the document scan (bounding box, "(atend)", a box of three numbers, a DOS
// header, the preview section, pages), the size at the scale, the scale fitted to a new
// rectangle, and its record read back byte for byte and refused when cut short.
#include "controls/eps.h"
#include "platform/windows/io_handle.h"
#include "script/tests/script_test_support.h"
#include "stacks/stack_file.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace stacks_test;

// Feeds small PostScript texts to the import and checks what the control keeps of them: the text
// itself, the box, the page offsets and the size. Later tests resize an imported control to see
// its scales change, or pass it through save and load. They all build their controls with the
// helper below, which fixes the path and the border flag.
class EPSTest : public ScriptErrorsFixture {};

// Returns a new control that the caller owns; the tests put it in a unique_ptr. The path is only a
// label, since the text is passed in directly, and its last part becomes the control's name.
XoEPS* Imported(const std::string& text) {
    XoEPS* eps = new XoEPS();
    eps->setFlag(false, kXoObjectFlagShowBorder);
    eps->importFromBytes(Str("/some/folder/doc.eps").get(), text);
    return eps;
}

// Without a usable box, either missing or with three numbers, the page is 612 by 792 at offset 0.
// A box deferred with "(atend)" is taken from the later line. Fractions are cut after subtracting:
// 105.2 - 5.5 = 99.7 gives width 99, where cutting first would give 100.
TEST_F(EPSTest, TheScanReadsTheBoxAndThePages) {
    struct Case {
        std::string text;
        int16_t tx, ty;
        uint16_t width, height, pages;
    } cases[] = {
        {"%!PS\n%%BoundingBox: 0 0 200 100\n", 0, 0, 200, 100, 0},
        {"%!PS\n%%BoundingBox: (atend)\n%%Page: 1 1\nx\n%%BoundingBox: 10 20 110 220\n", 10, 20, 100, 200, 1},
        {"%!PS\n%%BoundingBox: 1 2 3\n", 0, 0, 612, 792, 0},
        {"%!PS\n%%Page: 1 1\n%%Page: 2 2\n%%Page: 3 3\n", 0, 0, 612, 792, 3},
        {"%!PS\n%%BoundingBox: 5.5 6.9 105.2 56.1\n", 5, 6, 99, 49, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<XoEPS> eps(Imported(c.text));
        EXPECT_EQ(eps->getTranslateX(), c.tx) << c.text;
        EXPECT_EQ(eps->getTranslateY(), c.ty) << c.text;
        EXPECT_EQ(eps->getPageWidth(), c.width) << c.text;
        EXPECT_EQ(eps->getPageHeight(), c.height) << c.text;
        EXPECT_EQ(eps->getPageCount(), c.pages) << c.text;
    }
    std::unique_ptr<XoEPS> eps(Imported(cases[3].text));
    // Offsets count bytes from the start of the text: "%!PS" and its newline take 5, so the first
    // page comment is at 5 and, being 12 bytes long, puts the second at 17.
    EXPECT_EQ(eps->getPageOffsets()[0], 5u);
    EXPECT_EQ(eps->getPostScript().compare(eps->getPageOffsets()[1], 7, "%%Page:"), 0);
    EXPECT_EQ(UTF8(XoNameGetString(eps->getName())), "doc.eps");
}

TEST_F(EPSTest, DOSHeaderAndPreviewAreTakenOut) {
    std::string body = "%!PS\n%%BoundingBox: 0 0 20 10\n";
    std::string dos = "\xC5\xD0\xD3\xC6";
    // The start of the PostScript, 32, low byte first. The explicit length of 4 is needed because
    // the zeros would otherwise end the literal.
    dos += std::string("\x20\0\0\0", 4);
    // The length of the PostScript in the same byte order. The body is 30 bytes, so one byte holds
    // it; a body over 255 would need the next byte too.
    dos += std::string(1, char(body.size())) + std::string(3, '\0');
    // Pads the header to the 32 bytes given as the start, so the body lands exactly there. The
    // text after the body lies beyond the stated length and must be dropped.
    dos.resize(32, '\0');
    std::unique_ptr<XoEPS> eps(Imported(dos + body + "trailing binary"));
    EXPECT_EQ(eps->getPostScript(), body);
    EXPECT_EQ(eps->getPageWidth(), 20);
    // The end comment is in lower case on purpose: it must still close the preview, and both
    // marker lines go with the data between them.
    std::unique_ptr<XoEPS> previewed(Imported("%!PS\n%%BeginPreview: 1 1 1 1\n% ff\n%%endpreview\n%%EOF\n"));
    EXPECT_EQ(previewed->getPostScript(), "%!PS\n%%EOF\n");
}

TEST_F(EPSTest, SizedAtTheScaleAndFittedWhenResized) {
    std::unique_ptr<XoEPS> eps(Imported("%!PS\n%%BoundingBox: 0 0 200 100\n"));
    // A fresh import is shown at half size: 200 by 100 becomes 100 by 50.
    EXPECT_EQ(eps->getRect().width, 100);
    EXPECT_EQ(eps->getRect().height, 50);
    // Twice as wide as the page's proportion: the one scale fits the height.
    eps->setRect(XoRectangle{0, 0, 400, 100});
    // The width alone would allow 400 / 200 = 2 and the height 100 / 100 = 1; both scales take the
    // 1.
    EXPECT_DOUBLE_EQ(eps->getXScale(), 1.0);
    EXPECT_DOUBLE_EQ(eps->getYScale(), 1.0);
    // Set before the resize, which works out the scales: each axis now gets its own, 400 / 200 = 2
    // and 50 / 100 = 0.5.
    eps->setFlag(true, kXoEPSFlagIndependentScales);
    eps->setRect(XoRectangle{0, 0, 400, 50});
    EXPECT_DOUBLE_EQ(eps->getXScale(), 2.0);
    EXPECT_DOUBLE_EQ(eps->getYScale(), 0.5);
}

TEST_F(EPSTest, TheRecordReadsBackAndRefusesShortData) {
    for (uint32_t version : {1200u, 2400u, 8100u}) {
        std::unique_ptr<XoEPS> eps(Imported("%!PS\n%%BoundingBox: 0 0 200 100\n%%Page: 1 1\n"));
        eps->setIdValue(1004);
        Bytes bytes =
            Written([&](XoObjectOutputStream& stream) { return eps->save(stream, 0, false, version); });
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.front(), kXoStackFileRecordEps);
        Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({0}), version >= 7000);
        XoEPS back;
        ASSERT_EQ(back.load(*input, version), kXoIOStatusOk) << version;
        EXPECT_EQ(back.getPostScript(), eps->getPostScript());
        // At version 1200 the page count does not survive the round trip and reads back as 0, yet
        // the second save must still match the first.
        EXPECT_EQ(back.getPageCount(), version > 1300 ? 1 : 0);
        EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return back.save(stream, 0, false, version); }),
                  bytes)
            << version;
        // Cut inside the PostScript: the read fails.
        Input cut(Bytes(bytes.begin() + 1, bytes.begin() + int32_t(bytes.size() / 2)), version >= 7000);
        XoEPS refused;
        EXPECT_NE(refused.load(*cut, version), kXoIOStatusOk) << version;
    }
}

} // namespace
