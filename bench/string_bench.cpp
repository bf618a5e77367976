// Strings: creation from native and UTF-16 characters, comparison under the exact and the
// normalised-caseless options, and hashing.
#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Times string creation, comparison and hashing on one repeated English sentence, so that the runs
// differ by storage, options and length and not by wording. The text helpers build
// standard-library strings, and the benchmarks turn these into strings of the library, before the
// loop where creation is not what is measured. The numbers given at registration choose the case:
// a length, a storage or character switch, or an options value that is cast directly. Strings made
// for a run are released after its loop, and the creation benchmarks release theirs inside it.
std::string NativeText(size_t length) {
    std::string text;
    for (size_t i = 0; text.size() < length; ++i)
        text += "The quick brown fox jumps over the lazy dog. "[i % 45];
    return text;
}

// Puts the extra character at index 7 and then every 16 units, so even the 16-unit text holds one
// (at 7) and the 1024-unit text holds 64.
std::u16string UnicodeText(size_t length, char16_t extra) {
    std::string native = NativeText(length);
    std::u16string text(native.begin(), native.end());
    for (size_t i = 7; i < text.size(); i += 16)
        text[i] = extra;
    return text;
}

XoStringRef Native(size_t length) {
    std::string text = NativeText(length);
    XoStringRef string = nullptr;
    XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string);
    return string;
}

XoStringRef Unicode(size_t length, char16_t extra) {
    std::u16string text = UnicodeText(length, extra);
    XoStringRef string = nullptr;
    XoStringCreateUnicodeWithChars(text.data(), uint32_t(text.size()), string);
    return string;
}

void BM_StringCreateNative(benchmark::State& state) {
    std::string text = NativeText(size_t(state.range(0)));
    for (auto _ : state) {
        XoStringRef string;
        XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string);
        // Releasing inside the loop keeps memory from growing with the iteration count, so the
        // measured time covers creating and releasing together.
        XoValueRelease(string);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StringCreateNative)->Arg(16)->Arg(1024);

// From UTF-16 that maps to native (stored native) and that does not (stored UTF-16).
void BM_StringCreateUnicode(benchmark::State& state) {
    std::u16string text = UnicodeText(size_t(state.range(0)), state.range(1) != 0 ? u'\u4E2D' : u'\u00E9');
    for (auto _ : state) {
        XoStringRef string;
        XoStringCreateWithChars(text.data(), uint32_t(text.size()), string);
        XoValueRelease(string);
    }
    // The length counts UTF-16 units of two bytes, hence the factor: 1024 units are reported as
    // 2048 bytes per iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 2);
}
BENCHMARK(BM_StringCreateUnicode)->Args({16, 0})->Args({1024, 0})->Args({16, 1})->Args({1024, 1});

// Equal texts compared to the end: native with native, native with UTF-16 (the filters run),
// and UTF-16 holding decomposed accents against its precomposed form.
void BM_StringCompare(benchmark::State& state) {
    auto options = XoStringOptions(state.range(0));
    std::string native = NativeText(size_t(state.range(2)));
    std::u16string wide(native.begin(), native.end());
    XoStringRef a = nullptr, b = nullptr;
    XoStringCreateWithNativeChars(native.data(), uint32_t(native.size()), a);
    // The second argument picks the storage of b alone; the characters are the same either way.
    if (state.range(1) != 0)
        XoStringCreateUnicodeWithChars(wide.data(), uint32_t(wide.size()), b);
    else
        XoStringCreateWithNativeChars(native.data(), uint32_t(native.size()), b);
    for (auto _ : state)
        benchmark::DoNotOptimize(XoStringCompareTo(a, b, options));
    state.SetItemsProcessed(int64_t(state.iterations()) * state.range(2));
    XoValueRelease(a);
    XoValueRelease(b);
}
BENCHMARK(BM_StringCompare)
    ->ArgNames({"options", "mixed", "length"})
    ->Args({0, 0, 1024})
    ->Args({3, 0, 1024})
    ->Args({0, 1, 1024})
    ->Args({3, 1, 1024});

void BM_StringCompareDecomposed(benchmark::State& state) {
    auto options = XoStringOptions(state.range(0));
    // The 64 accented units each become a capital E and a combining acute, so 1024 units grow to
    // 1088. The texts first differ at index 7, and they match only when both case and composition
    // are ignored.
    std::u16string composed = UnicodeText(1024, u'\u00E9'), decomposed;
    for (char16_t unit : composed)
        decomposed += unit == u'\u00E9' ? std::u16string(u"E\u0301") : std::u16string(1, unit);
    XoStringRef a = nullptr, b = nullptr;
    XoStringCreateUnicodeWithChars(composed.data(), uint32_t(composed.size()), a);
    XoStringCreateUnicodeWithChars(decomposed.data(), uint32_t(decomposed.size()), b);
    for (auto _ : state)
        benchmark::DoNotOptimize(XoStringCompareTo(a, b, options));
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(composed.size()));
    XoValueRelease(a);
    XoValueRelease(b);
}
BENCHMARK(BM_StringCompareDecomposed)->Arg(0)->Arg(3);

void BM_StringHash(benchmark::State& state) {
    auto options = XoStringOptions(state.range(0));
    XoStringRef string = state.range(1) != 0 ? Unicode(1024, u'\u4E2D') : Native(1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(XoStringHash(string, options));
    // Counts 1024 for both storages, so the rates compare by character; the UTF-16 text of that
    // length is 2048 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * 1024);
    XoValueRelease(string);
}
BENCHMARK(BM_StringHash)
    ->ArgNames({"options", "unicode"})
    ->Args({0, 0})
    ->Args({3, 0})
    ->Args({0, 1})
    ->Args({3, 1});

} // namespace
