// Text measuring: 1 MB of mixed text measured in word chunks through the measure cache (cold and
// warm), and a field-sized paragraph measured again and again, with the cache's hit rate.
// font_vs_hb_shape.py runs these against HarfBuzz's own hb-shape over the same text and font.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "graphics/font.h"
#include "graphics/text_measure_cache.h"
#include "rendering/engine_fonts.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The text to measure: the file TARVISH_BENCH_TEXT names (UTF-8), else a generated mix of Latin
// prose with Hebrew and CJK words.
std::u16string BenchText() {
    std::string bytes;
    if (const char* path = std::getenv("TARVISH_BENCH_TEXT")) {
        std::ifstream in(path, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::u16string text;
    if (bytes.empty()) {
        const char16_t* words[] = {u"the",    u"quick", u"brown",        u"fox",  u"\u05E9\u05DC\u05D5\u05DD",
                                   u"jumps",  u"over",  u"\u4E2D\u6587", u"lazy", u"dog",
                                   u"office", u"AVA"};
        uint32_t seed = 1;
        while (text.size() < 512 * 1024) {
            seed = seed * 1103515245 + 12345;
            text += words[(seed >> 16) % 12];
            text += (seed >> 8) % 13 == 0 ? u'\n' : u' ';
        }
        return text;
    }
    // UTF-8 to UTF-16 (the file is ours and well formed).
    for (size_t i = 0; i < bytes.size();) {
        auto b = static_cast<unsigned char>(bytes[i]);
        uint32_t c = b;
        size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (n > 1) c = b & (0x3F >> (n - 1));
        for (size_t k = 1; k < n && i + k < bytes.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
        i += n;
        if (c >= 0x10000) {
            text += static_cast<char16_t>(0xD7C0 + (c >> 10));
            text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            text += static_cast<char16_t>(c);
        }
    }
    return text;
}

struct Fonts {
    XoGFont font;
    Fonts() {
        XoGPlatformInitialize();
        XoGPlatformFontCreate("DejaVu Sans", 12, 400, false, font.handle);
        font.size = 12;
    }
};

Fonts& Shared() {
    static Fonts fonts;
    return fonts;
}

// Word chunks: each space begins a new chunk; line ends end one.
double MeasureInChunks(const std::u16string& text, const XoGFont& font) {
    double total = 0;
    size_t start = 0;
    for (size_t i = 1; i <= text.size(); ++i)
        if (i == text.size() || text[i] == u' ' || text[i] == u'\n') {
            size_t end = i;
            if (end > start)
                total +=
                    XoGMeasureTextWidth(text.data() + start, static_cast<uint32_t>((end - start) * 2), font);
            start = i < text.size() && text[i] == u'\n' ? i + 1 : i;
        }
    return total;
}

void Report(benchmark::State& state, uint64_t hits0, uint64_t misses0) {
    XoGTextMeasureCache* cache = XoGTextMeasureCacheGetShared();
    double hits = static_cast<double>(XoGTextMeasureCacheGetHits(cache) - hits0);
    double misses = static_cast<double>(XoGTextMeasureCacheGetMisses(cache) - misses0);
    state.counters["hit_rate"] = hits + misses > 0 ? hits / (hits + misses) : 0;
}

void BM_FontMeasureChunksCold(benchmark::State& state) {
    std::u16string text = BenchText();
    const XoGFont& font = Shared().font;
    XoGTextMeasureCache* cache = XoGTextMeasureCacheGetShared();
    uint64_t hits = XoGTextMeasureCacheGetHits(cache), misses = XoGTextMeasureCacheGetMisses(cache);
    for (auto _ : state) {
        XoGTextMeasureCacheClear(cache);
        benchmark::DoNotOptimize(MeasureInChunks(text, font));
    }
    Report(state, hits, misses);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_FontMeasureChunksCold)->Unit(benchmark::kMillisecond)->Iterations(3);

// Each line shaped whole, without the cache: the work hb-shape does.
void BM_FontMeasureLinesUncached(benchmark::State& state) {
    std::u16string text = BenchText();
    const XoGFont& font = Shared().font;
    for (auto _ : state) {
        double total = 0;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == u'\n') {
                total += XoGMeasurePlatformTextWidth(text.data() + start,
                                                     static_cast<uint32_t>((i - start) * 2), font);
                start = i + 1;
            }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
}
BENCHMARK(BM_FontMeasureLinesUncached)->Unit(benchmark::kMillisecond)->Iterations(3);

// Through the engine: each line measured by the engine's font, which walks its chunks (a word
// with its leading space, long runs cut at 63 units) through the measure cache, cleared first.
void BM_FontMeasureEngineChunks(benchmark::State& state) {
    std::u16string text = BenchText();
    Shared();
    XoNameRef name = nullptr;
    XoFont* font = nullptr;
    if (!XoFontsStartPlatform() || !XoNameCreateWithNativeChars("DejaVu Sans", 11, name) ||
        !XoFontCreate(name, 0, 12, font)) {
        state.SkipWithError("no engine font");
        return;
    }
    XoStringRef string = nullptr;
    XoStringCreateWithChars(text.data(), static_cast<uint32_t>(text.size()), string);
    XoGTextMeasureCache* cache = XoGTextMeasureCacheGetShared();
    uint64_t hits = XoGTextMeasureCacheGetHits(cache), misses = XoGTextMeasureCacheGetMisses(cache);
    const XoGAffineTransform identity = XoGAffineTransformMakeIdentity();
    for (auto _ : state) {
        XoGTextMeasureCacheClear(cache);
        double total = 0;
        size_t start = 0;
        for (size_t i = 0; i <= text.size(); ++i)
            if (i == text.size() || text[i] == u'\n') {
                total += XoFontMeasureTextSubstringFloat(font, string, static_cast<uint32_t>(start),
                                                         static_cast<uint32_t>(i - start), identity);
                start = i + 1;
            }
        benchmark::DoNotOptimize(total);
    }
    Report(state, hits, misses);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size() * 2));
    XoValueRelease(string);
    XoFontRelease(font);
    XoValueRelease(name);
}
BENCHMARK(BM_FontMeasureEngineChunks)->Unit(benchmark::kMillisecond)->Iterations(3);

// A field's worth of text (about 4 KB) laid out again as a user edits it: each pass measures the
// paragraph's chunks, one word changed between passes.
void BM_FontMeasureField(benchmark::State& state) {
    std::u16string text = BenchText().substr(0, 2048);
    const XoGFont& font = Shared().font;
    XoGTextMeasureCache* cache = XoGTextMeasureCacheGetShared();
    XoGTextMeasureCacheClear(cache);
    uint64_t hits = XoGTextMeasureCacheGetHits(cache), misses = XoGTextMeasureCacheGetMisses(cache);
    uint32_t edit = 0;
    for (auto _ : state) {
        text[(edit * 7919) % text.size()] = static_cast<char16_t>(u'a' + edit % 26);
        ++edit;
        benchmark::DoNotOptimize(MeasureInChunks(text, font));
    }
    Report(state, hits, misses);
}
BENCHMARK(BM_FontMeasureField)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
