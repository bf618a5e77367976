// The engine clipboard over raw clipboards that count what reaches them: a nested lock pulls
// once and pushes once at the outermost unlock; plain text replaces styled forms and styled
// text keeps its plain text in step; private data goes when another program takes the
// clipboard; the drag board is never pulled and pushes only when told; another program's data
// is cleared before the engine adds its own; file lists travel as URI lists, refusing what is
// not a local file.
#include "services/clipboard/clipboard.h"

#include "fields/field.h"
#include "fields/styled_export.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

class CountingRaw : public XoRawClipboard {
  public:
    int pulls = 0;
    int pushes = 0;
    bool owned = true;
    bool isOwned() override { return owned; }
    bool pushUpdates() override {
        pushes++;
        m_modified = false;
        return true;
    }
    bool pullUpdates() override {
        pulls++;
        return true;
    }
    bool flushData() override { return true; }
};

// Another program's clipboard as a transport: it answers its types and their bytes, and
// records what the engine offers.
class FakeTransport : public XoClipboardTransport {
  public:
    std::vector<std::pair<std::string, std::string>> theirs;
    std::vector<std::string> offered;
    bool owner = false;
    int reads = 0;
    bool offer(const std::vector<XoRawClipboardRep>& representations) override {
        offered.clear();
        for (const XoRawClipboardRep& rep : representations)
            offered.push_back(rep.type);
        owner = !representations.empty();
        return true;
    }
    bool isOwner() override { return owner; }
    bool readTypes(std::vector<std::string>& r_types) override {
        r_types.clear();
        for (auto& [type, bytes] : theirs)
            r_types.push_back(type);
        return true;
    }
    bool readData(const std::string& type, XoDataRef& r_data) override {
        reads++;
        for (auto& [name, bytes] : theirs)
            if (name == type)
                return XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                             uint32_t(bytes.size()), r_data);
        return false;
    }
    void flush() override {}
};

XoAutoRef<XoString> Str(const char* text) {
    XoStringRef string = nullptr;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text), uint32_t(std::strlen(text)),
                                        kXoStringEncodingUTF8, false, string));
    return XoAutoRef<XoString>(string);
}

std::string Text(XoClipboard& board) {
    XoAutoRef<XoString> text;
    if (!board.copyAsText(text.out())) return "(none)";
    return Utf8(text.get());
}

class ClipboardTest : public ScriptErrorsFixture {
  protected:
    CountingRaw* raw = nullptr;
    std::unique_ptr<XoClipboard> Make(bool dragboard = false) {
        auto counting = std::make_unique<CountingRaw>();
        raw = counting.get();
        return std::make_unique<XoClipboard>(std::move(counting), dragboard);
    }
};

TEST_F(ClipboardTest, ANestedLockPullsOnceAndPushesAtTheOutermostUnlock) {
    auto board = Make();
    ASSERT_TRUE(board->lock());
    ASSERT_TRUE(board->lock());
    EXPECT_EQ(raw->pulls, 1);
    ASSERT_TRUE(board->addText(Str("one").get()));
    ASSERT_TRUE(board->addText(Str("two").get()));
    ASSERT_TRUE(board->unlock());
    EXPECT_EQ(raw->pushes, 0);
    ASSERT_TRUE(board->unlock());
    EXPECT_EQ(raw->pushes, 1);
    EXPECT_FALSE(board->isLocked());
    // An unlock too many changes nothing; an add on its own pulls and pushes once.
    ASSERT_TRUE(board->unlock());
    ASSERT_TRUE(board->addText(Str("three").get()));
    EXPECT_EQ(raw->pulls, 2);
    EXPECT_EQ(raw->pushes, 2);
    // Reading pushes nothing.
    board->lock();
    EXPECT_EQ(Text(*board), "three");
    board->unlock();
    EXPECT_EQ(raw->pushes, 2);
}

TEST_F(ClipboardTest, PlainTextReplacesStyledFormsAndStyledTextKeepsItsText) {
    auto board = Make();
    XoAutoRef<XoData> styled;
    ASSERT_TRUE(XoStyledTextFromText(Str("a\nb").get(), styled.out()));
    ASSERT_TRUE(board->addStyledText(styled.get()));
    EXPECT_TRUE(board->hasStyledText());
    EXPECT_EQ(Text(*board), "a\nb");
    ASSERT_TRUE(board->addText(Str("plain").get()));
    EXPECT_FALSE(board->hasStyledText());
    EXPECT_FALSE(board->hasStyledTextCompatible());
    EXPECT_EQ(Text(*board), "plain");
    // Text from elsewhere with CR LF endings and a final NUL reads with line feeds.
    board->lock();
    XoRawClipboardItem* item = board->getRawClipboard()->getItemAtIndex(0);
    XoAutoRef<XoData> crlf;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("x\r\ny\rz\0"), 7, crlf.out()));
    ASSERT_TRUE(item->addRepresentation("UTF8_STRING", crlf.get()));
    EXPECT_EQ(Text(*board), "x\ny\nz");
    board->unlock();
}

TEST_F(ClipboardTest, PrivateDataGoesWhenAnotherProgramTakesTheClipboard) {
    auto board = Make();
    XoAutoRef<XoData> secret;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("s"), 1, secret.out()));
    ASSERT_TRUE(board->setPrivateData(secret.get()));
    // An empty item of this program stands on the clipboard.
    EXPECT_EQ(board->getRawClipboard()->getItemCount(), 1u);
    EXPECT_FALSE(board->isEmpty());
    board->lock();
    EXPECT_TRUE(board->hasPrivateData());
    board->unlock();
    raw->owned = false;
    board->lock();
    EXPECT_FALSE(board->hasPrivateData());
    board->unlock();
}

TEST_F(ClipboardTest, TheDragBoardIsNeverPulledAndPushesOnlyWhenTold) {
    auto board = Make(true);
    EXPECT_TRUE(board->isLocked());
    EXPECT_TRUE(board->isDragboard());
    ASSERT_TRUE(board->addText(Str("dragged").get()));
    EXPECT_EQ(raw->pulls, 0);
    EXPECT_EQ(raw->pushes, 0);
    EXPECT_EQ(Text(*board), "dragged");
    ASSERT_TRUE(board->pushUpdates(false));
    EXPECT_EQ(raw->pushes, 1);
    ASSERT_TRUE(board->pushUpdates(false));
    EXPECT_EQ(raw->pushes, 1);
    ASSERT_TRUE(board->pushUpdates(true));
    EXPECT_EQ(raw->pushes, 2);
}

TEST_F(ClipboardTest, ImagesAreTakenByTheirSignatureOnly) {
    auto board = Make();
    auto add = [&](const std::string& bytes) {
        XoAutoRef<XoData> data;
        EXPECT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          uint32_t(bytes.size()), data.out()));
        board->clear();
        return board->addImage(data.get());
    };
    EXPECT_TRUE(add(std::string("\x89PNG\r\n\x1a\nrest", 12)));
    EXPECT_TRUE(board->hasPNG());
    EXPECT_TRUE(add("GIF89a!"));
    EXPECT_TRUE(board->hasGIF());
    EXPECT_TRUE(add(std::string("\xff\xd8\xff\xe0 jfif", 9)));
    EXPECT_TRUE(board->hasJPEG());
    EXPECT_TRUE(add("BMxx"));
    EXPECT_TRUE(board->hasWinDIB());
    EXPECT_FALSE(add("GIF87"));
    EXPECT_FALSE(add("not an image"));
    EXPECT_FALSE(board->hasImage());
}

TEST_F(ClipboardTest, FileListsTravelAsFileUrlsAndOthersAreRefused) {
    auto board = Make();
    ASSERT_TRUE(board->addFileList(Str("/tmp/a b\n/t\xC3\xBCr/%x").get()));
    XoAutoRef<XoData> list;
    board->lock();
    ASSERT_TRUE(
        board->getRawClipboard()->getItemAtIndex(0)->fetchRepresentationByType("text/uri-list", list.out()));
    std::span<const uint8_t> bytes = XoDataGetSpan(list.get());
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "file:///tmp/a%20b\r\nfile:///t%C3%BCr/%25x\r\n");
    XoAutoRef<XoString> lines;
    ASSERT_TRUE(board->copyAsFileList(lines.out()));
    EXPECT_EQ(Utf8(lines.get()), "/tmp/a b\n/t\xC3\xBCr/%x");
    // The text form is the paths.
    EXPECT_EQ(Text(*board), "/tmp/a b\n/t\xC3\xBCr/%x");
    board->unlock();
    // Only local file URLs read back; a NUL in a path, other hosts and schemes are left out.
    const char* hostile = "# comment\r\nhttp://example.org/x\r\nfile://other/etc/passwd\r\nfile:///a%00b\r\n"
                          "file://localhost/ok\nfile:/bad\r\nFILE:///upper\r\n%%%\r\n";
    XoAutoRef<XoData> foreign;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(hostile),
                                      uint32_t(std::strlen(hostile)), foreign.out()));
    XoAutoRef<XoString> decoded;
    ASSERT_TRUE(board->getRawClipboard()->decodeTransferredFileList(foreign.get(), decoded.out()));
    EXPECT_EQ(Utf8(decoded.get()), "/ok\n/upper");
}

TEST_F(ClipboardTest, TheSystemClipboardReadsAnotherProgramAndOffersItsOwn) {
    FakeTransport transport;
    transport.theirs = {{"UTF8_STRING", "from them"}, {"text/html", "<b>h</b>"}};
    XoClipboardSetSystemTransport(&transport);
    {
        XoClipboard board(XoRawClipboardCreateSystem(), false);
        board.lock();
        EXPECT_TRUE(board.getRawClipboard()->isExternalData());
        EXPECT_TRUE(board.hasText());
        EXPECT_TRUE(board.hasHTML());
        // Nothing is read before it is asked for, and then once.
        EXPECT_EQ(transport.reads, 0);
        EXPECT_EQ(Text(board), "from them");
        EXPECT_EQ(Text(board), "from them");
        EXPECT_EQ(transport.reads, 1);
        board.unlock();
        // The engine's text replaces theirs wholly: nothing of theirs is offered with it.
        ASSERT_TRUE(board.addText(Str("ours").get()));
        EXPECT_EQ(transport.offered, (std::vector<std::string>{"UTF8_STRING", "STRING"}));
        EXPECT_TRUE(board.isOwned());
        board.lock();
        EXPECT_EQ(Text(board), "ours");
        EXPECT_FALSE(board.hasHTML());
        board.unlock();
        // Another program copies: the next first lock reads it.
        transport.owner = false;
        EXPECT_FALSE(board.isOwned());
        board.lock();
        EXPECT_EQ(Text(board), "from them");
        board.unlock();
        // Clearing gives the clipboard up.
        ASSERT_TRUE(board.addText(Str("again").get()));
        ASSERT_TRUE(board.clear());
        EXPECT_TRUE(transport.offered.empty());
        EXPECT_FALSE(transport.owner);
    }
    XoClipboardSetSystemTransport(nullptr);
}

TEST_F(ClipboardTest, StyledTextThatDoesNotReadGivesNoParagraphs) {
    XoField field;
    const std::string inputs[] = {
        "",
        "ZARB8100",
        std::string("ZARB8100\0\0\0\x03xyz", 15),
        std::string("ZARB8100\xff\xff\xff\xff", 12),
        "not a pickle at all",
    };
    for (const std::string& input : inputs) {
        XoAutoRef<XoData> data;
        ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(input.data()),
                                          uint32_t(input.size()), data.out()));
        EXPECT_EQ(XoStyledTextToParagraphs(data.get(), &field), nullptr) << input.size();
        XoAutoRef<XoString> text;
        EXPECT_FALSE(XoStyledTextToText(data.get(), text.out()));
    }
    // A good one reads back.
    XoAutoRef<XoData> good;
    ASSERT_TRUE(XoStyledTextFromText(Str("x\ny").get(), good.out()));
    XoParagraph* paragraphs = XoStyledTextToParagraphs(good.get(), &field);
    ASSERT_NE(paragraphs, nullptr);
    EXPECT_EQ(paragraphs->next()->next(), paragraphs);
    XoParagraphDeleteRing(paragraphs);
}

} // namespace
