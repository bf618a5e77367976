// Searching a 1 MB text: find-and-replace and caseless search in native and UTF-16 storage,
// with a plain std::u16string search and replace as the floor; and a pathological wildcard
// pattern, whose time should grow with text × pattern, not exponentially.
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/value.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

// Measures replacing, searching and wildcard matching on generated text, with shared bodies that
// take the storage and the comparison options as parameters. The thin benchmark functions only
// pick a combination, so a change to a shared body moves all the figures built on it together.
// Texts, patterns and replacements are made before the timed loop and released after it. The size
// is counted in characters and is used both to build the text and to report throughput, so native
// and UTF-16 rates are per character and can be set side by side with the floors.
constexpr size_t kMegabyte = 1 << 20;

// An extra of 0 leaves the text plain ASCII. Otherwise it overwrites index 7 and then every 64th
// unit. As the sentence is 45 units long, this hits 3 of every 64 occurrences of "fox", so the
// UTF-16 text has slightly fewer matches than the 23302 in the plain one.
std::u16string Text(size_t length, char16_t extra) {
    const char* words = "The quick brown fox jumps over the lazy dog. ";
    std::u16string text;
    text.reserve(length);
    for (size_t i = 0; text.size() < length; ++i)
        text += char16_t(words[i % 45]);
    if (extra != 0)
        for (size_t i = 7; i < text.size(); i += 64)
            text[i] = extra;
    return text;
}

// The unicode switch asks for UTF-16 storage explicitly; without it the general constructor is
// used, which stores text that maps to native as native.
XoStringRef Make(const std::u16string& text, bool unicode) {
    XoStringRef string = nullptr;
    if (unicode)
        XoStringCreateUnicodeWithChars(text.data(), uint32_t(text.size()), string);
    else
        XoStringCreateWithChars(text.data(), uint32_t(text.size()), string);
    return string;
}

XoStringRef Native(const char* text) {
    XoStringRef string = nullptr;
    XoStringCreateWithCString(text, string);
    return string;
}

// Replaces "fox" by "cat" in a fresh mutable copy of the text each time.
void FindAndReplace(benchmark::State& state, bool unicode, XoStringOptions options) {
    XoStringRef text = Make(Text(kMegabyte, unicode ? u'\u4E2D' : 0), unicode);
    // The text holds "fox" in lower case, so the capital pattern matches only if case is really
    // folded.
    XoStringRef pattern = Native(options == kXoStringOptionsExact ? "fox" : "FOX");
    XoStringRef replacement = Native("cat");
    for (auto _ : state) {
        XoStringRef copy = nullptr;
        // Replacing changes the string, so reusing one copy would leave nothing to find from the
        // second iteration on. The copying is therefore part of the measured time.
        XoStringMutableCopy(text, copy);
        XoStringFindAndReplace(copy, pattern, replacement, options);
        benchmark::DoNotOptimize(XoStringGetLength(copy));
        XoValueRelease(copy);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMegabyte));
    XoValueRelease(replacement);
    XoValueRelease(pattern);
    XoValueRelease(text);
}

void BM_FindAndReplaceNative(benchmark::State& state) {
    FindAndReplace(state, false, kXoStringOptionsExact);
}
void BM_FindAndReplaceNativeCaseless(benchmark::State& state) {
    FindAndReplace(state, false, kXoStringOptionsCaseless);
}
void BM_FindAndReplaceUnicode(benchmark::State& state) {
    FindAndReplace(state, true, kXoStringOptionsExact);
}
void BM_FindAndReplaceUnicodeCaseless(benchmark::State& state) {
    FindAndReplace(state, true, kXoStringOptionsCaseless);
}

// The floor: replacing by plain search over the same UTF-16 text.
void BM_FloorU16FindAndReplace(benchmark::State& state) {
    const std::u16string text = Text(kMegabyte, u'\u4E2D');
    for (auto _ : state) {
        std::u16string out;
        // "cat" is as long as "fox", so the output never outgrows this reservation.
        out.reserve(text.size());
        size_t from = 0;
        // Continues 3 units after a hit, the length of "fox". The first hit is at 16: units 0 to
        // 15 are copied, "cat" is added, and the next search starts at 19.
        for (size_t at; (at = text.find(u"fox", from)) != std::u16string::npos; from = at + 3) {
            out.append(text, from, at - from);
            out += u"cat";
        }
        out.append(text, from, std::u16string::npos);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMegabyte));
}

// Searching the whole text for a needle that does not occur in it.
void Search(benchmark::State& state, bool unicode, XoStringOptions options) {
    XoStringRef text = Make(Text(kMegabyte, unicode ? u'\u4E2D' : 0), unicode);
    // A caseless search matches "lazy " in the sentences and fails at the next letter, "c" against
    // "d". An exact search finds no capital L at all, so it has far less to compare.
    XoStringRef needle = Native("LAZY CAT");
    for (auto _ : state) {
        uint32_t index = 0;
        benchmark::DoNotOptimize(XoStringFirstIndexOf(text, needle, 0, options, index));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMegabyte));
    XoValueRelease(needle);
    XoValueRelease(text);
}

void BM_SearchNative(benchmark::State& state) {
    Search(state, false, kXoStringOptionsExact);
}
void BM_SearchNativeCaseless(benchmark::State& state) {
    Search(state, false, kXoStringOptionsCaseless);
}
void BM_SearchUnicodeCaseless(benchmark::State& state) {
    Search(state, true, kXoStringOptionsCaseless);
}
void BM_SearchUnicodeNormalizedCaseless(benchmark::State& state) {
    Search(state, true, kXoStringOptionsNormalizedCaseless);
}

void BM_FloorU16Search(benchmark::State& state) {
    const std::u16string text = Text(kMegabyte, u'\u4E2D');
    for (auto _ : state)
        benchmark::DoNotOptimize(text.find(u"LAZY CAT"));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kMegabyte));
}

// "*a*a*a*a*a*a*b" against a run of "a": every star could take any split, which a recursive
// matcher explores exponentially.
void BM_WildcardPathological(benchmark::State& state) {
    XoStringRef text = Make(std::u16string(size_t(state.range(0)), u'a'), false);
    // The text has no "b", so the match must fail, but only after the stars have been tried.
    XoStringRef pattern = Native("*a*a*a*a*a*a*b");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            XoStringWildcardMatch(text, XoRangeMake(0, kXoRangeToEnd), pattern, kXoStringOptionsExact));
    // Hands the text length to the fit requested by Complexity() at registration, which runs
    // lengths 256, 1024, 4096 and 16384.
    state.SetComplexityN(state.range(0));
    XoValueRelease(pattern);
    XoValueRelease(text);
}

} // namespace

BENCHMARK(BM_FindAndReplaceNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAndReplaceNativeCaseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAndReplaceUnicode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAndReplaceUnicodeCaseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorU16FindAndReplace)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNative)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNativeCaseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchUnicodeCaseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchUnicodeNormalizedCaseless)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloorU16Search)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WildcardPathological)->RangeMultiplier(4)->Range(1 << 8, 1 << 14)->Complexity();
