// Name interning: new and existing texts, caseless lookup and index names.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kTextCount = 1000;

std::vector<std::string> Texts(const char* pattern) {
    std::vector<std::string> texts;
    char buffer[64];
    for (int i = 0; i < kTextCount; ++i) {
        int length = std::snprintf(buffer, sizeof(buffer), pattern, i);
        texts.emplace_back(buffer, size_t(length));
    }
    return texts;
}

// Each name is made from a text no name has, and destroyed again by its release.
void BM_NameCreateNewText(benchmark::State& state) {
    std::vector<std::string> texts = Texts("fresh_identifier_%d");
    size_t i = 0;
    for (auto _ : state) {
        const std::string& text = texts[i++ % texts.size()];
        XoNameRef name = nullptr;
        if (!XoNameCreateWithNativeChars(text.data(), uint32_t(text.size()), name))
            state.SkipWithError("create");
        XoValueRelease(name);
    }
}
BENCHMARK(BM_NameCreateNewText);

// The texts already have names, held for the whole run.
void BM_NameCreateExistingText(benchmark::State& state) {
    std::vector<std::string> texts = Texts("existingIdentifier%d");
    std::vector<XoAutoRef<XoString>> strings;
    std::vector<XoAutoRef<XoName>> held;
    for (const std::string& text : texts) {
        strings.emplace_back();
        held.emplace_back();
        XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), strings.back().out());
        XoNameCreate(strings.back().get(), held.back().out());
    }
    size_t i = 0;
    for (auto _ : state) {
        XoNameRef name = nullptr;
        if (!XoNameCreate(strings[i++ % strings.size()].get(), name)) state.SkipWithError("create");
        XoValueRelease(name);
    }
}
BENCHMARK(BM_NameCreateExistingText);

// Looks up the groups of held names through texts in another case.
void BM_NameLookupCaseless(benchmark::State& state) {
    std::vector<std::string> texts = Texts("HandlerName%d"), upper = Texts("HANDLERNAME%d");
    std::vector<XoAutoRef<XoName>> held;
    std::vector<XoAutoRef<XoString>> queries;
    for (int i = 0; i < kTextCount; ++i) {
        held.emplace_back();
        queries.emplace_back();
        XoNameCreateWithNativeChars(texts[i].data(), uint32_t(texts[i].size()), held.back().out());
        XoStringCreateWithNativeChars(upper[i].data(), uint32_t(upper[i].size()), queries.back().out());
    }
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(XoNameLookupCaseless(queries[i++ % queries.size()].get()));
}
BENCHMARK(BM_NameLookupCaseless);

// Index names of existing array keys, found without building a string.
void BM_NameCreateWithIndex(benchmark::State& state) {
    std::vector<XoAutoRef<XoName>> held(kTextCount);
    for (int i = 0; i < kTextCount; ++i)
        XoNameCreateWithIndex(i + 1, held[i].out());
    int32_t i = 0;
    for (auto _ : state) {
        XoNameRef name = nullptr;
        if (!XoNameCreateWithIndex(i++ % kTextCount + 1, name)) state.SkipWithError("create");
        XoValueRelease(name);
    }
}
BENCHMARK(BM_NameCreateWithIndex);

} // namespace
