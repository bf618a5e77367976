// Helpers of the styled-text tests: paragraphs built from runs, their records written and read
// over memory, and an owner with a text font of the tests' own font set.
#pragma once

#include "fields/paragraph.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "rendering/engine_fonts.h"
#include "stacks/font_table.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace fields_test {

using stacks_test::B;
using stacks_test::Bytes;
using stacks_test::Input;
using stacks_test::Name;
using stacks_test::Str;
using stacks_test::StrUTF8;
using stacks_test::Text;
using stacks_test::UTF8;
using stacks_test::Written;
using stacks_test::operator+;

// The paragraph's text as UTF-8.
inline std::string TextOf(const XoParagraph& paragraph) {
    return UTF8(paragraph.getTextRef());
}

// The runs as (index, size) pairs.
inline std::vector<std::pair<int32_t, int32_t>> RunsOf(const XoParagraph& paragraph) {
    std::vector<std::pair<int32_t, int32_t>> runs;
    const XoBlock* head = paragraph.getBlocks();
    if (head == nullptr) return runs;
    const XoBlock* block = head;
    do {
        runs.emplace_back(block->getIndex(), block->getSize());
        block = block->next();
    } while (block != head);
    return runs;
}

// The n-th run (0 first).
inline XoBlock* RunAt(const XoParagraph& paragraph, int n) {
    XoBlock* block = paragraph.getBlocks();
    while (n-- > 0)
        block = block->next();
    return block;
}

// A paragraph of the text (UTF-8) whose runs are cut at the given indices.
inline std::unique_ptr<XoParagraph> Paragraph(const std::string& text, std::vector<int32_t> cuts = {}) {
    auto paragraph = std::make_unique<XoParagraph>();
    EXPECT_TRUE(paragraph->setText(StrUTF8(text).get()));
    for (int32_t cut : cuts) {
        XoBlock* block = paragraph->getBlockAt(cut, false, false);
        XoBlock* after = nullptr;
        EXPECT_TRUE(block->split(cut, after));
    }
    return paragraph;
}

inline Bytes Save(XoParagraph& paragraph, uint32_t version, uint32_t expected = kXoIOStatusOk) {
    return Written([&](XoObjectOutputStream& stream) { return paragraph.save(stream, version); }, expected);
}

// Reads a paragraph record with its kind byte; the status.
inline uint32_t Load(XoParagraph& paragraph, XoObjectInputStream& stream, uint32_t version) {
    uint8_t kind = 0;
    if (uint32_t status = stream.readUInt8(kind); status != kXoIOStatusOk) return status;
    EXPECT_TRUE(kind == kXoParagraphRecord || kind == kXoParagraphRecordWithAttributes) << int(kind);
    return paragraph.load(stream, version, kind == kXoParagraphRecordWithAttributes);
}

inline uint32_t Load(XoParagraph& paragraph, const Bytes& bytes, uint32_t version) {
    Input input(bytes);
    return Load(paragraph, *input, version);
}

// The table emptied around each test, and the last refusal's text cleared.
class RecordTest : public testing::Test {
  protected:
    void SetUp() override {
        XoLogicalFontTableFinish();
        XoStyledTextTakeError();
    }
    void TearDown() override {
        XoLogicalFontTableFinish();
        XoStyledTextTakeError();
    }
};

// An owner whose text font is one of the tests' fonts.
class FontOwner : public XoParagraphOwner {
  public:
    explicit FontOwner(const char* family = "DejaVu Sans", uint16_t size = 20) {
        EXPECT_TRUE(XoFontCreate(XoNAME(family), 0, size, m_font));
    }
    FontOwner(const FontOwner&) = delete;
    FontOwner& operator=(const FontOwner&) = delete;
    ~FontOwner() override { XoFontRelease(m_font); }
    XoFont* getTextFont() const override { return m_font; }
    void getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const override {
        r_name = XoFontGetName(m_font);
        r_size = XoFontGetSize(m_font);
        r_style = 0x55;
    }

  private:
    XoFont* m_font = nullptr;
};

} // namespace fields_test
