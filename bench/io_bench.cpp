// Byte filters and pickling: gzip both ways (compare with `gzip -c` / `gzip -dc` on the same
// bytes), base64 encoding, and a pickle round trip of a nested value.
#include "foundation/io/byte_filters.h"
#include "foundation/io/pickle.h"
#include "foundation/io/stream.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>

namespace {

// Text of the kind scripts are made of, about `size` bytes.
XoAutoRef<XoData> ScriptLikeBytes(size_t size) {
    // Each block is 60 fixed characters plus the digits of i, so 61 to 65 bytes at the sizes used
    // here, well inside line[96]. For size 4096, ten blocks of 61 and 57 of 62 make 4144 bytes.
    std::string text;
    char line[96];
    for (int i = 0; text.size() < size; ++i) {
        int length = std::snprintf(line, sizeof line,
                                   "on mouseUp\n  put field %d into card field \"total\"\nend mouseUp\n", i);
        text.append(line, size_t(length));
    }
    // The loop stops at or past size, so the tail of the last block is cut off (4144 down to 4096)
    // and the byte count equals the benchmark argument, which the throughput figures rely on.
    text.resize(size);
    XoAutoRef<XoData> data;
    XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()), data.out());
    return data;
}

void BM_GzipCompress(benchmark::State& state) {
    XoAutoRef<XoData> input = ScriptLikeBytes(size_t(state.range(0)));
    for (auto _ : state) {
        XoAutoRef<XoData> output;
        benchmark::DoNotOptimize(XoGzipCompress(input.get(), output.out()));
    }
    // Counts the bytes going in, not the smaller packed output.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GzipCompress)->Arg(4096)->Arg(1 << 20);

void BM_GzipDecompress(benchmark::State& state) {
    XoAutoRef<XoData> input = ScriptLikeBytes(size_t(state.range(0)));
    XoAutoRef<XoData> packed;
    // Packed once, ahead of the timed loop, so that only unpacking is measured.
    XoGzipCompress(input.get(), packed.out());
    for (auto _ : state) {
        XoAutoRef<XoData> output;
        benchmark::DoNotOptimize(XoGzipDecompress(packed.get(), output.out()));
    }
    // Counts unpacked bytes, as BM_GzipCompress does, so the two rates can be set side by side.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_GzipDecompress)->Arg(4096)->Arg(1 << 20);

void BM_Base64Encode(benchmark::State& state) {
    XoAutoRef<XoData> input = ScriptLikeBytes(size_t(state.range(0)));
    for (auto _ : state) {
        XoAutoRef<XoString> output;
        benchmark::DoNotOptimize(XoBase64Encode(input.get(), output.out()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64Encode)->Arg(1 << 16);

// The C++ side of kValueFields: the field table gives the value offset 0, which holds because it
// is the first member. A member added in front of it would need a new offset there.
struct ValueRecord {
    XoValueRef value;
};
// The end entry closes the list, as the table carries no count.
constexpr XoPickleField kValueFields[] = {
    {.kind = kXoPickleFieldKindValue, .name = "value", .offset = 0, .count_offset = 0, .none = nullptr},
    {.kind = kXoPickleFieldKindEnd, .name = nullptr, .offset = 0, .count_offset = 0, .none = nullptr},
};
constexpr XoPickleInfo kValueInfo = {sizeof(ValueRecord), kValueFields};

// An array of 1000 entries, each a number or a string, written to memory and read back.
void BM_PickleRoundTrip(benchmark::State& state) {
    XoAutoRef<XoArray> array;
    XoArrayCreateMutable(array.out());
    for (int i = 0; i < 1000; ++i) {
        // The keys are the index names 0 to 999.
        XoAutoRef<XoName> key;
        XoNameCreateWithIndex(i, key.out());
        XoAutoRef<XoNumber> number;
        XoAutoRef<XoString> text;
        // Even entries hold the numbers 0, 2000, 4000 up to 998000; odd ones all hold the same
        // text.
        if (i % 2 == 0) {
            XoNumberCreateWithInteger(i * 1000, number.out());
            XoArrayStoreValue(array.get(), true, key.get(), number.get());
        } else {
            XoStringCreateWithCString("a handler name", text.out());
            XoArrayStoreValue(array.get(), true, key.get(), text.get());
        }
    }
    // A plain pointer without a reference of its own: array keeps the value alive until the
    // function ends, after the last write.
    ValueRecord record = {array.get()};
    for (auto _ : state) {
        XoStreamRef output;
        XoMemoryOutputStreamCreate(output);
        XoPickleWrite(output, &kValueInfo, &record);
        void* buffer;
        uint32_t length;
        XoMemoryOutputStreamFinish(output, buffer, length);
        XoStreamRef input;
        XoMemoryInputStreamCreate(buffer, length, input);
        // Zeroed, so that the release below gets a defined pointer whatever the read returned.
        ValueRecord back = {};
        benchmark::DoNotOptimize(XoPickleRead(input, &kValueInfo, &back));
        XoPickleRelease(&kValueInfo, &back);
        XoValueRelease(input);
        XoValueRelease(output);
        // Freed after the release of the input stream, which was created over this memory.
        XoMemoryDeallocate(buffer);
    }
}
BENCHMARK(BM_PickleRoundTrip);

} // namespace
