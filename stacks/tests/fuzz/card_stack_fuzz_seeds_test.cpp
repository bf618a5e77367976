// The card-stack importer's fuzz target over its committed corpora, under the sanitizers, in a
// binary of its own since each fuzz target defines the one entry point. The seeds are stacks made
// byte by byte (format 1 and 2, every block kind, the three containers, resources); a test
// compares them with what the builder makes today (TARVISH_WRITE_CARD_STACK_SEEDS=1 writes them
// again), and each one imports. Every hostile input is refused with an error line in the log,
// no stack made and no file written.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "objects/dispatch.h"
#include "stacks/import/card_stack_import.h"
#include "stacks/stack.h"
#include "stacks/tests/card_stack_bytes_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

// Builds card-stack files in memory, compares them with the committed corpora, and runs each
// corpus file through this entry point and through a direct import. The good stack is assembled
// once per format and then wrapped in containers for the seeds, or damaged in one place for most
// hostile inputs. The direct imports are judged by the result code, the stack handed back and the
// importer's log, and the hostile ones also by the dispatcher's list of stacks and the contents of
// the working folder.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace card_stack_bytes;
namespace fs = std::filesystem;

// The blocks refer to each other by id, so a changed number must be changed on both sides: page
// 500 lists cards 2001 and 2002, both cards name background 1500, and the layers name bitmaps 7000
// and 7001. The format goes to every helper whose block depends on it.
Bytes FullStack(uint32_t format) {
    Bytes b = StackBlock(format, 512, 384, "on openStack\r  beep\rend openStack");
    Append(b, Block("MAST", Bytes(64, 0)));
    Append(b, Block("PRNT", Bytes(32, 0)));
    Append(b, Block("PRST", Bytes(32, 0)));
    Append(b, Block("PRFT", Bytes(32, 0)));
    Append(b, FontTable({{3, "Geneva"}, {22, "Courier"}}));
    Append(b, StyleTable({{1, 22, 0x0100, 14}, {2, 3, 0x0200, 9}}));
    Append(b, ListBlock(format, {500}));
    Append(b, PageBlock(500, {{2001, false}, {2002, true}}, true));
    Layer background;
    background.id = 1500;
    background.bitmapId = 7000;
    Part field;
    field.id = 1;
    field.type = 2;
    field.flags = 0x08;
    field.style = 7;
    field.name = "Title";
    background.parts = {field};
    background.contents = {{1, "Shared", {}}};
    background.name = "Main";
    Append(b, LayerBlock(background, false, format));
    for (uint32_t id : {2001u, 2002u}) {
        Layer card;
        card.id = id;
        card.backgroundId = 1500;
        // Only the first card has a bitmap; 0 leaves the second without one.
        card.bitmapId = id == 2001 ? 7001 : 0;
        Part button;
        button.id = 2;
        button.style = uint8_t(id == 2001 ? 3 : 11);
        button.name = "Button";
        button.script = "on mouseUp\r  go next\rend mouseUp";
        Part notes;
        notes.id = 3;
        notes.type = 2;
        notes.name = "Notes";
        card.parts = {button, notes};
        // The text belongs to part 3 of the card, written as -3, while the background's entry uses
        // its field's id 1 unchanged. The runs switch from style 1 to style 2 at offset 5, just
        // after "Some ", and both styles are in the style table.
        card.contents = {{-3, "Some bold text\rnext", {{0, 1}, {5, 2}}}};
        card.name = "Card " + std::to_string(id);
        Append(b, LayerBlock(card, true, format));
    }
    const int16_t rect[4] = {0, 0, 16, 64};
    const int16_t none[4] = {0, 0, 0, 0};
    Append(b, BitmapBlock(7000, rect, rect, {0xA8, 0x82},
                          {0x8A, 0xA4, 0x83, 0x81, 0x40, 0xF0, 0xF0, 0xF0, 0xF0, 0x85}, format));
    Append(b, BitmapBlock(7001, none, rect, {}, {0x8C, 0xC1, 1, 2, 3, 4, 5, 6, 7, 8, 0xE1, 0x86}, format));
    Append(b, Block("FREE", Bytes(100, 0)));
    Append(b, Tail());
    return b;
}

Bytes Resources() {
    // 128 bytes are a 32 by 32 icon at one bit per pixel; the cursor's 68 are two 16 by 16 bitmaps
    // of 32 bytes and a 4-byte hot spot.
    Bytes icon(128, 0x5A);
    Bytes cursor(68, 0x0F);
    Bytes sound(60, 0);
    Put16(sound, 0, 1);
    // The sound header starts at offset 20, so the fields below lie at 20 + 4, 20 + 8 and 20 + 21.
    // The rate is 16.16 fixed point, and writing 22050 to its upper half leaves the fraction zero.
    Put32(sound, 16, 20);
    Put32(sound, 24, 8);     // samples
    Put16(sound, 28, 22050); // rate
    sound[41] = 72;          // base note
    return ResourceFork({{"ICON", {{128, "Stop", icon}}},
                         {"CURS", {{129, "Hand", cursor}}},
                         {"snd ", {{130, "Boing", sound}}},
                         {"PICT", {{131, "Logo", Bytes(12, 7)}}}});
}

// The first of each pair is also the file name in the corpus folder, so renaming one means
// renaming the committed file.
std::vector<std::pair<std::string, Bytes>> Seeds() {
    std::string binhex = BinHex("Seed", FullStack(2), Resources(), 64);
    return {
        {"format_2_data_fork", FullStack(2)},
        {"format_1_data_fork", FullStack(1)},
        {"macbinary_with_resources", MacBinary("Seed", FullStack(2), Resources())},
        {"binhex_with_resources", Bytes(binhex.begin(), binhex.end())},
    };
}

std::vector<std::pair<std::string, Bytes>> Hostile() {
    Bytes good = FullStack(2);
    // The tail is appended last, so losing 20 bytes damages the end and leaves the earlier blocks
    // whole.
    Bytes truncated(good.begin(), good.begin() + long(good.size() - 20));
    Bytes huge = good;
    // A block starts with its 32-bit size. This one is so near the limit that adding 16 to it in
    // 32 bits wraps to 0.
    Put32(huge, 0, 0xFFFFFFF0);
    Bytes zero_size = good;
    // A walk that steps by the block size would stay on this block forever.
    Put32(zero_size, 0, 0);
    Bytes format_3 = good;
    format_3[108] = 3;
    // The header and tail are well formed, which leaves the block type as the only reason to
    // refuse. The BinHex input below wraps the same bytes, so its container decodes first.
    Bytes unknown_block = StackBlock(2, 100, 100, "");
    Append(unknown_block, Block("JUNK", Bytes(20, 0)));
    Append(unknown_block, Tail());
    std::string binhex_unknown = BinHex("Bad", unknown_block, {}, 64);
    // The tilde is not in the BinHex alphabet, whereas the exclamation mark is a valid digit.
    std::string binhex_bad_digit = "(This file must be converted with BinHex 4.0)\r\n:!!!!~~~~:\r\n";
    Bytes no_tail = StackBlock(2, 100, 100, "");
    Bytes stak_only_header(8, 0);
    // The type bytes spell STAK, and the size before them stays 0.
    Put32(stak_only_header, 4, 0x5354414B);
    return {
        {"truncated_before_the_tail", truncated},
        {"block_larger_than_the_file", huge},
        {"block_of_size_zero", zero_size},
        {"stack_format_3", format_3},
        {"binhex_with_an_unknown_block", Bytes(binhex_unknown.begin(), binhex_unknown.end())},
        {"binhex_with_a_foreign_digit", Bytes(binhex_bad_digit.begin(), binhex_bad_digit.end())},
        {"macbinary_with_a_wrong_crc", MacBinary("Bad", good, {}, false)},
        {"no_tail_block", no_tail},
        {"stack_header_only", stak_only_header},
        {"plain_text", Bytes{'o', 'n', ' ', 'x', '\n', 'e', 'n', 'd', ' ', 'x', '\n'}},
    };
}

void Check(const char* folder, const std::vector<std::pair<std::string, Bytes>>& made, const char* variable) {
    // Any value of the variable turns rewriting on, even an empty one, since only its presence is
    // tested.
    bool rewrite = std::getenv(variable) != nullptr;
    for (const auto& [name, bytes] : made) {
        fs::path path = fs::path(folder) / name;
        if (rewrite) {
            // The stream must close at the end of this block, before the file is read back below.
            // Binary mode keeps newline bytes unchanged on Windows.
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        EXPECT_EQ(XoReadSeed(path), bytes) << path;
    }
}

// Returns an empty string when there is no log or it can't be converted. The converted characters
// and the log reference are both released here.
std::string Log() {
    XoStringRef log = XoHCImportCopyLog();
    char* chars = nullptr;
    uint32_t count = 0;
    std::string text;
    if (log != nullptr && XoStringConvertToNative(log, chars, count)) {
        text.assign(chars, count);
        XoMemoryDeallocate(chars);
    }
    if (log != nullptr) XoValueRelease(log);
    return text;
}

uint32_t CountStacks() {
    uint32_t count = 0;
    XoStack* first = Xodispatcher->getFirstStack();
    for (XoStack* each = first; each != nullptr;) {
        ++count;
        each = static_cast<XoStack*>(each->next());
        // The list is a ring, so the walk stops on returning to the first stack.
        if (each == first) break;
    }
    return count;
}

TEST(CardStackFuzzCorpus, SeedsAreWhatTheBuilderMakes) {
    Check(TARVISH_CARD_STACK_CORPUS, Seeds(), "TARVISH_WRITE_CARD_STACK_SEEDS");
    Check(TARVISH_CARD_STACK_HOSTILE, Hostile(), "TARVISH_WRITE_CARD_STACK_SEEDS");
}

TEST(CardStackFuzzCorpus, EverySeedRunsThroughTheFuzzTargetAndImports) {
    auto imports = [](const fs::path& file, const XoSeedBytes& bytes) {
        XoStack* stack = nullptr;
        EXPECT_EQ(XoHCImportStackFromBytes(kXoEmptyString, bytes.data(), uint32_t(bytes.size()), stack), 0u)
            << file << "\n"
            << Log();
        ASSERT_NE(stack, nullptr) << file;
        // The two cards are 2001 and 2002 from the page block.
        EXPECT_EQ(stack->countCards(), 2u) << file;
        // The stack has to leave the dispatcher's list before it is deleted.
        Xodispatcher->removeStack(stack);
        delete stack;
    };
    // The floor of 4 matches the number of seeds, so an empty corpus folder can't pass unnoticed.
    EXPECT_GE(XoRunSeedCorpus(TARVISH_CARD_STACK_CORPUS, LLVMFuzzerTestOneInput, {.each = imports}), 4u);
}

TEST(CardStackFuzzCorpus, HostileInputsAreRefusedWithAnErrorAndNothingMade) {
    fs::path folder = fs::temp_directory_path() / "card_stack_hostile_run";
    fs::create_directories(folder);
    // With the empty folder as working directory, a file written under a relative name would show
    // up in the check below.
    fs::current_path(folder);
    // Taken before the run, so stacks that already exist don't count against the importer.
    uint32_t stacks = CountStacks();
    auto refused = [&](const fs::path& file, const XoSeedBytes& bytes) {
        XoStack* stack = nullptr;
        EXPECT_EQ(XoHCImportStackFromBytes(kXoEmptyString, bytes.data(), uint32_t(bytes.size()), stack), 2u)
            << file;
        EXPECT_EQ(stack, nullptr) << file;
        std::string log = Log();
        // The leading newline requires the error to begin a line of its own after earlier log
        // text.
        EXPECT_NE(log.find("\nError: "), std::string::npos) << file << "\n" << log;
        EXPECT_EQ(CountStacks(), stacks) << file;
        EXPECT_TRUE(fs::is_empty(folder)) << file;
    };
    EXPECT_GE(XoRunSeedCorpus(TARVISH_CARD_STACK_HOSTILE, LLVMFuzzerTestOneInput, {.each = refused}), 8u);
}

} // namespace
