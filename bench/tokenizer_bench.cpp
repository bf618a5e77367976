// The tokenizer over a handler-sized script, and text used repeatedly as a number (parsed once,
// then read from the string's cached value).
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_point.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

XoAutoRef<XoString> ScriptText() {
    std::string text;
    for (int i = 0; i < 200; i++)
        text += "  put \"line " + std::to_string(i) +
                "\" & x * 1.5e2 into field \"f\" -- note\n"
                "  if x <= 0x1F then add 1 to x /* block */ ; end if\n";
    XoAutoRef<XoString> string;
    XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), string.out());
    return string;
}

void BM_TokenizeScript(benchmark::State& state) {
    XoAutoRef<XoString> text = ScriptText();
    size_t tokens = 0;
    for (auto _ : state) {
        XoScriptPoint point;
        point.initFromString(text.get());
        uint32_t type;
        for (;;) {
            XoParseStatus status = point.nextToken(type);
            if (status == kXoParseStatusEndOfText) break;
            if (status != kXoParseStatusNormal)
                point.skipToEndOfLine();
            else
                tokens++;
        }
    }
    state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * XoStringGetLength(text.get()) * 2);
}
BENCHMARK(BM_TokenizeScript);

// The same text converted again and again: the first conversion caches the real on the string.
void BM_TextToIntegerCached(benchmark::State& state) {
    XoExecContext context;
    XoAutoRef<XoString> text;
    XoStringCreateWithCString("12345.678", text.out());
    for (auto _ : state) {
        int32_t value;
        context.convertToInteger(text.get(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TextToIntegerCached);

// With octals on nothing is cached: every conversion parses.
void BM_TextToIntegerParsed(benchmark::State& state) {
    XoExecContext context;
    context.convertOctals = 1;
    XoAutoRef<XoString> text;
    XoStringCreateWithCString("12345.678", text.out());
    for (auto _ : state) {
        int32_t value;
        context.convertToInteger(text.get(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TextToIntegerParsed);

} // namespace
