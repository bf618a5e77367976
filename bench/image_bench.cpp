// The image library's decoders and encoders on the pictures that bench/images_vs_netpbm.py makes
// (a 4000 × 3000 photograph-like picture as PNG, JPEG and PPM, and a 200-frame GIF), found in the
// folder named by TARVISH_IMAGE_BENCH_DIR; without it the benchmarks are skipped.
#include "foundation/values/memory.h"
#include "images/formats/gif_codec.h"
#include "images/formats/jpeg_codec.h"
#include "images/formats/netpbm_codec.h"
#include "images/formats/png_codec.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Loads a prepared picture wholly into memory and times the codecs over memory streams, which
// keeps disk reading out of the figures. Decoding goes through the loader created for the stream,
// while encoding first turns the PPM into a bitmap, untimed, and then hands it to a supplied
// writer on each pass. An unset folder and a file that cannot be opened both give empty bytes,
// which BenchDecode and BenchEncode turn into a skipped benchmark.
std::vector<uint8_t> Input(const char* name) {
    const char* folder = std::getenv("TARVISH_IMAGE_BENCH_DIR");
    if (folder == nullptr) return {};
    std::ifstream in(std::string(folder) + "/" + name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Decodes every frame of the bytes; answers the frame count.
uint32_t Decode(const std::vector<uint8_t>& bytes) {
    XoStreamRef stream;
    if (!XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), stream)) return 0;
    XoImageLoader* loader = nullptr;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    // If no loader is created, takeFrames is not called and the count stays 0. If takeFrames
    // fails, the count is reset, so a failed decode answers 0 rather than a partial number.
    if (XoImageLoaderCreateForStream(stream, nullptr, loader) && !loader->takeFrames(frames, count))
        count = 0;
    // The frames were taken out of the loader, so they are destroyed separately, before the loader
    // and the stream.
    XoImageBitmapFramesDestroy(frames, count);
    XoImageLoaderDestroy(loader);
    XoValueRelease(stream);
    return count;
}

void BenchDecode(benchmark::State& state, const char* name) {
    std::vector<uint8_t> bytes = Input(name);
    if (bytes.empty()) return state.SkipWithError("TARVISH_IMAGE_BENCH_DIR names no pictures");
    for (auto _ : state)
        benchmark::DoNotOptimize(Decode(bytes));
}

// The writer is called as write(bitmap, out, written), and the same decoded bitmap serves all
// passes.
template <typename Write> void BenchEncode(benchmark::State& state, Write write) {
    std::vector<uint8_t> ppm = Input("picture.ppm");
    if (ppm.empty()) return state.SkipWithError("TARVISH_IMAGE_BENCH_DIR names no pictures");
    XoStreamRef in;
    XoImageBitmap* bitmap = nullptr;
    if (!XoMemoryInputStreamCreate(ppm.data(), uint32_t(ppm.size()), in) ||
        !XoImageReadNetpbmBitmap(in, bitmap))
        return state.SkipWithError("the PPM does not read");
    XoValueRelease(in);
    for (auto _ : state) {
        // Each pass writes to a new stream, so output does not accumulate; creating and releasing
        // the stream is part of the measured time.
        XoStreamRef out;
        XoMemoryOutputStreamCreate(out);
        uint32_t written = 0;
        write(bitmap, out, written);
        benchmark::DoNotOptimize(written);
        XoValueRelease(out);
    }
    XoImageBitmapDestroy(bitmap);
}

void BM_ImageDecodePNG(benchmark::State& state) {
    BenchDecode(state, "picture.png");
}
void BM_ImageDecodeJPEG(benchmark::State& state) {
    BenchDecode(state, "picture.jpg");
}
// One pass decodes the whole animation, so its time is for all the frames together.
void BM_ImageDecodeGIF(benchmark::State& state) {
    BenchDecode(state, "animation.gif");
}
void BM_ImageEncodePNG(benchmark::State& state) {
    BenchEncode(state, [](const XoImageBitmap* bitmap, XoStreamRef out, uint32_t& written) {
        return XoImageWritePNG(bitmap, nullptr, nullptr, out, written);
    });
}
void BM_ImageEncodeJPEG(benchmark::State& state) {
    BenchEncode(state, [](const XoImageBitmap* bitmap, XoStreamRef out, uint32_t& written) {
        XoImageCodecOptions options;
        // Quality affects both the encoding work and the output size, so it is set explicitly to
        // keep runs comparable.
        options.jpeg_quality = 75;
        return XoImageWriteJPEG(bitmap, nullptr, &options, out, written);
    });
}

} // namespace

BENCHMARK(BM_ImageDecodePNG)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImageEncodePNG)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImageDecodeJPEG)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImageEncodeJPEG)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ImageDecodeGIF)->Unit(benchmark::kMillisecond)->Iterations(3);
