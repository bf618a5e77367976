// Importing an old card stack of 1,000 cards, each with a styled field, a button and a picture,
// beside reading the same content from an engine stack file (the imported stack saved at 7000),
// in one run: the ratio of the two is the importer's cost over the engine's own reader.
#include "foundation/values/memory.h"
#include "objects/dispatch.h"
#include "objects/objects_lifecycle.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/script_lifecycle.h"
#include "stacks/font_table.h"
#include "stacks/import/card_stack_import.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/tests/card_stack_bytes_test_support.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace card_stack_bytes;

// Builds an old card stack as bytes in memory and times two ways of turning bytes into a stack.
// One benchmark imports the old bytes on each pass; the other imports them once, saves the result
// through Save and times reading the saved bytes back. Both run inside WithEngine, which starts
// the script and object layers before the body and shuts them down after it. Each benchmark
// reports its byte rate over its own input, so the two rates do not share a denominator.
constexpr uint32_t kCards = 1000;

// The blocks refer to one another by id, so the numbers must agree: the list names page 10, the
// page names cards 3000 and up, and each card names background 2000 and its own bitmap, 9000 + i.
Bytes MakeOldStack() {
    Bytes b = StackBlock(2, 512, 342, "on openStack\r  beep\rend openStack");
    Append(b, FontTable({{3, "Geneva"}, {20, "Times"}}));
    Append(b, StyleTable({{1, 20, 0x0100, 18}, {2, 3, 0x0200, 10}}));
    std::vector<std::pair<uint32_t, bool>> entries;
    // The flag is true for cards 0, 7, 14 and so on up to 994, which is 143 of the 1,000.
    for (uint32_t i = 0; i < kCards; ++i)
        entries.emplace_back(3000 + i, i % 7 == 0);
    Append(b, ListBlock(2, {10}));
    Append(b, PageBlock(10, entries, true));
    Layer background;
    background.id = 2000;
    Part title;
    title.id = 1;
    title.type = 2;
    title.name = "Title";
    background.parts = {title};
    Append(b, LayerBlock(background, false, 2));
    const int16_t rect[4] = {100, 0, 164, 128};
    for (uint32_t i = 0; i < kCards; ++i) {
        Layer card;
        card.id = 3000 + i;
        card.backgroundId = 2000;
        card.bitmapId = 9000 + i;
        card.name = "Card " + std::to_string(i);
        card.script = "on openCard\r  put the name of this card into field 1\rend openCard";
        Part notes;
        notes.id = 2;
        notes.type = 2;
        notes.name = "Notes";
        notes.style = 7;
        Part go;
        go.id = 3;
        go.style = 3;
        go.name = "Next";
        go.script = "on mouseUp\r  go next\rend mouseUp";
        card.parts = {notes, go};
        std::string text =
            "Entry " + std::to_string(i) + " with some bold words\rand a second line of notes\r";
        // The -2 is the negated id of the card's own notes part, while the plain 1 is the id of
        // the title part on the background.
        card.contents = {{-2, text + text, {{0, 2}, {8, 1}, {30, 2}}}, {1, "Title " + std::to_string(i), {}}};
        Append(b, LayerBlock(card, true, 2));
        Bytes codes = {0xA8, 0x82, 0xA8, 0x84, 0x8A, 0xC2};
        // The cast keeps the low eight bits, so card 250 gets 250 to 255 followed by 0 to 9.
        // Neighbouring cards therefore carry different picture data, and the sequence repeats
        // every 256 cards.
        for (int k = 0; k < 16; ++k)
            codes.push_back(uint8_t(i + uint32_t(k)));
        codes.insert(codes.end(), {0xA8, 0x85, 0xA8, 0x81});
        const int16_t none[4] = {0, 0, 0, 0};
        Append(b, BitmapBlock(9000 + i, none, rect, {}, codes));
    }
    Append(b, Tail());
    return b;
}

// Answers the stack's file bytes, or an empty vector when writing, flushing or taking the buffer
// fails.
std::vector<uint8_t> Save(XoStack* stack) {
    std::vector<uint8_t> bytes;
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        // The stream lives only in this block, so it is destroyed before the handle it writes to
        // is emptied or closed below.
        XoObjectOutputStream stream(handle);
        status = XoStackFileWrite(stack, 7000, stream);
        if (status == 0) status = stream.flush();
    }
    XoLogicalFontTableFinish();
    void* buffer = nullptr;
    uint32_t length = 0;
    // A non-zero status skips the take, and the else branch then closes the handle. After a
    // successful take the buffer is this function's to free, once its bytes are copied.
    if (status == 0 && XoIOHandleTakeBuffer(handle, buffer, length) == 0) {
        bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
        XoMemoryDeallocate(buffer);
    } else {
        XoIOHandleClose(handle);
    }
    return bytes;
}

// The stack leaves the dispatcher before it is deleted, so the dispatcher is not left holding a
// freed stack.
void Drop(XoStack* stack) {
    Xodispatcher->removeStack(stack);
    delete stack;
}

// A return inside the body leaves only the lambda, so the two finalizers still run after a failed
// import. They run in the reverse order of start-up.
template <typename Body> void WithEngine(benchmark::State& state, Body body) {
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    body();
    XoObjectsFinalize();
    XoScriptFinalize();
}

void BM_CardStackImport1000Cards(benchmark::State& state) {
    WithEngine(state, [&] {
        Bytes old = MakeOldStack();
        for (auto _ : state) {
            XoStack* stack = nullptr;
            if (XoHCImportStackFromBytes(kXoEmptyString, old.data(), uint32_t(old.size()), stack) != 0 ||
                stack == nullptr) {
                state.SkipWithError("the import failed");
                break;
            }
            // Removing the imported stack is kept out of the measured time, and it happens on each
            // pass so that stacks do not pile up.
            state.PauseTiming();
            Drop(stack);
            state.ResumeTiming();
        }
        state.counters["bytes"] = double(old.size());
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(old.size()));
    });
}
BENCHMARK(BM_CardStackImport1000Cards)->Unit(benchmark::kMillisecond);

void BM_CardStackSameContentFromStackFile(benchmark::State& state) {
    WithEngine(state, [&] {
        Bytes old = MakeOldStack();
        XoStack* imported = nullptr;
        if (XoHCImportStackFromBytes(kXoEmptyString, old.data(), uint32_t(old.size()), imported) != 0 ||
            imported == nullptr) {
            state.SkipWithError("the import failed");
            return;
        }
        std::vector<uint8_t> bytes = Save(imported);
        // Only the saved bytes are needed from here on, so the imported stack is gone before the
        // timed reads begin.
        Drop(imported);
        for (auto _ : state) {
            // Each pass opens a new handle over the same bytes, so reading starts from the
            // beginning again.
            XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
            XoStack* read = nullptr;
            const char* error = nullptr;
            if (Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, read, error) != 0 ||
                read == nullptr)
                state.SkipWithError("the file does not read");
            XoIOHandleClose(handle);
            XoLogicalFontTableFinish();
            // A failed read can leave this null, while the handle and the font table are tidied up
            // either way.
            if (read != nullptr) Xodispatcher->destroyStack(read, false);
        }
        state.counters["bytes"] = double(bytes.size());
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    });
}
BENCHMARK(BM_CardStackSameContentFromStackFile)->Unit(benchmark::kMillisecond);

} // namespace
