// Inline images in field text: a run whose imageSource names an image control of the stack (by
// id or by name) lays out as one character of the image's width and draws the picture with its
// bottom on the baseline; the text after it moves along; a run whose image is deleted takes no
// room and draws nothing. Liberation Mono 10: 6 pixels a character, the first line's top at
// y 14 and the text at x 18 for a field at (10, 10).
#include "fields/field.h"

#include "fields/block.h"
#include "foundation/values/name.h"
#include "images/formats/png_codec.h"
#include "images/formats/tests/image_test_support.h"
#include "images/image.h"
#include "rendering/drawing_context.h"
#include "rendering/tests/drawing_test_support.h"
#include "rendering/tests/stack_fixture.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

class FieldImagesTest : public XoStackCardFixture {
  protected:
    FieldImagesTest() : XoStackCardFixture({100, 100, 300, 200}) {}
    void SetUp() override {
        XoStackCardFixture::SetUp();
        image = new XoImage();
        image->setNameFromCString("Dot");
        std::vector<uint8_t> png = XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
            XoTestBitmap bitmap(XoTestMakeBitmap(12, 10, std::vector<uint32_t>(120, kRed)));
            return XoImageWritePNG(bitmap.bitmap, nullptr, nullptr, stream, written);
        });
        ASSERT_TRUE(image->setResidentData(png.data(), uint32_t(png.size())));
        image->setRectAndGeometry({200, 150, 12, 10});
        place(image);
        field = new XoField();
        field->setNameFromCString("Text");
        field->setRectAndGeometry({10, 10, 200, 60});
        ASSERT_TRUE(field->setFontAttributes(1 | 4, XoNAME("Liberation Mono"), 10, 0));
        field->setFlag(false, kXoObjectFlagShowBorder);
        field->setOwnColor(1, XoColor{0xFFFF, 0xFFFF, 0xFFFF}, nullptr);
        place(field);
        field->setFlag(false, kXoFieldFlagFixedLineHeight);
        ASSERT_TRUE(field->setText(0, MakeNativeString("a*b").get(), false));
        field->open();
    }
    void TearDown() override {
        while (field->getOpenCount() > 0)
            field->close();
        XoStackCardFixture::TearDown();
    }
    void place(XoControl* control) {
        control->setParent(card);
        control->setIdValue(stack->newId());
        stack->appendControl(control);
        card->addControl(control);
    }
    // The run of "*" shows the image named by the source.
    XoBlock* showImage(const std::string& source) {
        XoParagraph* paragraph = field->getParagraphs();
        XoBlock* star = nullptr;
        XoBlock* after = nullptr;
        EXPECT_TRUE(paragraph->getBlockAt(1, false, false)->split(1, star));
        EXPECT_TRUE(star->split(2, after));
        EXPECT_TRUE(star->setImageSource(MakeNativeString(source).get()));
        field->relayout(true);
        return star;
    }
    std::vector<uint32_t> draw() {
        std::vector<uint32_t> pixels(size_t(kWidth) * kHeight, kWhite);
        XoRasterContext context(kWidth, kHeight, kWidth * 4, pixels.data(), true);
        EXPECT_TRUE(context.isValid());
        field->draw(&context, field->getRect(), false, false);
        return pixels;
    }
    static uint32_t at(const std::vector<uint32_t>& pixels, int x, int y) {
        return pixels[size_t(y) * kWidth + size_t(x)];
    }
    static constexpr uint32_t kWidth = 220, kHeight = 80;
    XoImage* image = nullptr;
    XoField* field = nullptr;
};

TEST_F(FieldImagesTest, AnImageRunIsACharacterOfTheImagesSize) {
    XoBlock* star = showImage(std::to_string(image->getId()));
    ASSERT_EQ(star->getImage(), image) << "found by id";
    EXPECT_EQ(star->getWidth(false), 12.0f);
    XoParagraph* paragraph = field->getParagraphs();
    // "b" follows the image: 18 + 6 + 12.
    EXPECT_EQ(int32_t(paragraph->getLineXOfIndex(paragraph->getLines(), 2)), 18);
    std::vector<uint32_t> pixels = draw();
    int32_t baseline = 14 + int32_t(std::ceil(paragraph->getLines()->ascent)) - 1;
    EXPECT_EQ(at(pixels, 24 + 6, baseline - 1), kRed) << "the picture ends on the baseline";
    EXPECT_EQ(at(pixels, 24, baseline - 10), kRed) << "its top-left pixel";
    EXPECT_EQ(at(pixels, 24 + 11, baseline - 5), kRed) << "its right column";
    EXPECT_NE(at(pixels, 24 + 12, baseline - 5), kRed) << "and no further";
    EXPECT_EQ(at(pixels, 30, baseline), kWhite) << "nothing below the baseline";
    XoImageBitmap bitmap = {kWidth, kHeight, kWidth * 4, pixels.data(), false, false};
    XoTestExpectGoldenBitmap(&bitmap, "field_inline_image");
}

TEST_F(FieldImagesTest, ImagesAreFoundByNameAndADeletedOneTakesNoRoom) {
    XoBlock* star = showImage("dot");
    ASSERT_EQ(star->getImage(), image) << "found by name, caselessly";
    card->removeControl(image, true);
    stack->removeControl(image);
    delete image;
    image = nullptr;
    field->relayout(true);
    EXPECT_EQ(star->getWidth(false), 0.0f);
    std::vector<uint32_t> pixels = draw();
    for (uint32_t pixel : pixels)
        ASSERT_NE(pixel, kRed);
    // A source that names nothing shows nothing.
    ASSERT_TRUE(star->setImageSource(MakeNativeString("none").get()));
    EXPECT_EQ(star->getImage(), nullptr);
}

} // namespace
