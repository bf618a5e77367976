// Saving and reading a stack of 1,000 cards, each with a name, a script and custom properties
// (four texts and a number in the default set, a nested array in a named set), in memory at
// format 7000 and at 5500 (the older generation of strings and property forms), and the save
// to a file with its backup. bench/stack_file_vs_pickle.py runs these beside python3's pickle
// and json of the same data.
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "objects/custom_property_set.h"
#include "objects/dispatch.h"
#include "objects/objects_lifecycle.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/script_lifecycle.h"
#include "stacks/card.h"
#include "stacks/font_table.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kCards = 1000;

// Returns an owning reference. A temporary lives to the end of the full expression, so callers can
// write Text(...).get() straight into a call, but must not keep that pointer past the statement.
XoAutoRef<XoString> Text(const std::string& text) {
    XoAutoRef<XoString> string;
    XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                            kXoStringEncodingUTF8, false, string.out());
    return string;
}

// The temporary string lasts until the name has been made; the same lifetime rule as for Text
// applies to the result.
XoAutoRef<XoName> Key(const std::string& text) {
    XoAutoRef<XoName> name;
    XoNameCreate(Text(text).get(), name.out());
    return name;
}

// Finds or creates the named property set, makes sure it has an array and stores the value there.
// If either step fails, nothing is stored and nothing is reported.
void Store(XoObject& object, const char* set_name, const std::string& key, XoValueRef value) {
    XoCustomPropertySet* set = nullptr;
    XoArrayRef array = nullptr;
    if (object.findOrCreatePropertySet(Key(set_name).get(), false, set) && set->ensureArray(array))
        XoArrayStoreValue(array, true, Key(key).get(), value);
}

// Builds the stack that all the benchmarks here save. The content depends only on the card number,
// so every run works on the same data. The caller deletes the stack.
XoStack* MakeStack() {
    auto* stack = new XoStack();
    stack->setNameFromCString("Bench");
    for (int i = 0; i < kCards; i++) {
        auto* card = new XoCard();
        std::string n = std::to_string(i);
        card->setNameFromCString(("card " + n).c_str());
        stack->appendCard(card);
        // Taken from the stack's own counter, after the card has joined it.
        card->setIdValue(stack->newId());
        card->setScriptValue(
            Text("on openCard\n  put \"card " + n + "\" into field 1\nend openCard\n").get());
        Store(*card, "", "title", Text("Title of card " + n).get());
        Store(*card, "", "author", Text("Someone").get());
        // Over 1,000 cards these notes alone come to 200,000 characters.
        Store(*card, "", "notes", Text(std::string(200, 'n')).get());
        // Just 17 different tags, so the texts repeat between cards: card 20 has tag3, as card 3
        // does.
        Store(*card, "", "tag", Text("tag" + std::to_string(i % 17)).get());
        XoAutoRef<XoNumber> number;
        XoNumberCreateWithInteger(i, number.out());
        Store(*card, "", "index", number.get());
        // The nested value: card 5 gets x 5 and label "point 5". The number object is the one
        // already stored under index.
        XoAutoRef<XoArray> inner;
        XoArrayCreateMutable(inner.out());
        XoArrayStoreValue(inner.get(), true, Key("x").get(), number.get());
        XoArrayStoreValue(inner.get(), true, Key("label").get(), Text("point " + n).get());
        Store(*card, "geometry", "origin", inner.get());
    }
    return stack;
}

// Writes the stack to memory in the given format and returns a copy of the bytes. Status 0 means
// success; after any failure the result is an empty vector.
std::vector<uint8_t> Save(XoStack* stack, uint32_t version) {
    std::vector<uint8_t> bytes;
    XoIOHandle* handle = XoIOHandleCreateForWrite();
    uint32_t status;
    {
        // The inner scope ends the stream before the handle's buffer is taken. The flush must come
        // first, and is skipped when the write has already failed.
        XoObjectOutputStream stream(handle);
        status = XoStackFileWrite(stack, version, stream);
        if (status == 0) status = stream.flush();
    }
    XoLogicalFontTableFinish();
    void* buffer = nullptr;
    uint32_t length = 0;
    // Once taken, the buffer is this function's to free, after the copy. The handle is closed here
    // only if the write failed or the buffer could not be taken.
    if (status == 0 && XoIOHandleTakeBuffer(handle, buffer, length) == 0) {
        bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
        XoMemoryDeallocate(buffer);
    } else {
        XoIOHandleClose(handle);
    }
    return bytes;
}

// Runs the body with a fresh stack, built outside the timed loop. A return inside the body leaves
// just the lambda, so the stack and both layers are still taken down.
template <typename Body> void WithStack(benchmark::State& state, Body body) {
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    XoStack* stack = MakeStack();
    body(stack);
    delete stack;
    XoObjectsFinalize();
    XoScriptFinalize();
}

void BM_StackFileSave1000Cards(benchmark::State& state) {
    uint32_t version = uint32_t(state.range(0));
    WithStack(state, [&](XoStack* stack) {
        // Declared outside the loop because the bytes go away with each iteration. The last size
        // gives the counter and the rate, which works as each save writes the same stack.
        size_t size = 0;
        for (auto _ : state) {
            std::vector<uint8_t> bytes = Save(stack, version);
            size = bytes.size();
            benchmark::DoNotOptimize(bytes.data());
        }
        state.counters["bytes"] = double(size);
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
    });
}
BENCHMARK(BM_StackFileSave1000Cards)->Arg(7000)->Arg(5500)->Unit(benchmark::kMillisecond);

void BM_StackFileRead1000Cards(benchmark::State& state) {
    uint32_t version = uint32_t(state.range(0));
    WithStack(state, [&](XoStack* stack) {
        // Saved once, untimed. The bytes must outlive the handles made over them in the loop.
        std::vector<uint8_t> bytes = Save(stack, version);
        for (auto _ : state) {
            XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
            XoStack* read = nullptr;
            const char* error = nullptr;
            if (Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, read, error) != 0 ||
                read == nullptr)
                state.SkipWithError("the file does not read");
            XoIOHandleClose(handle);
            XoLogicalFontTableFinish();
            // Destroyed in each iteration, so that the stacks read do not pile up; this cost is
            // part of the measured time.
            if (read != nullptr) Xodispatcher->destroyStack(read, false);
        }
        // The rate is over the file's size at this version, so 7000 and 5500 are each measured
        // against their own byte count.
        state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    });
}
BENCHMARK(BM_StackFileRead1000Cards)->Arg(7000)->Arg(5500)->Unit(benchmark::kMillisecond);

// The whole save: the backup of the previous file, the file written and closed, the backup
// deleted.
void BM_StackFileSaveToDisk1000Cards(benchmark::State& state) {
    WithStack(state, [&](XoStack* stack) {
        std::string folder = (std::filesystem::temp_directory_path() / "tarvish-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so from here on folder holds the real name.
        if (mkdtemp(folder.data()) == nullptr) {
            state.SkipWithError("no folder");
            return;
        }
        std::string path = folder + "/bench.stack";
        XoAutoRef<XoString> file = Text(path);
        // The first save finds an empty folder; from the second on the previous file is there to
        // be backed up.
        for (auto _ : state)
            if (Xodispatcher->saveStack(stack, file.get(), 7000) != 0) state.SkipWithError("the save failed");
        // The file goes first, as rmdir removes only an empty folder.
        std::remove(path.c_str());
        rmdir(folder.c_str());
    });
}
BENCHMARK(BM_StackFileSaveToDisk1000Cards)->Unit(benchmark::kMillisecond);

} // namespace
