// A message sent to an object 100,000 times, against the same handler run directly: the cost
// of the message path (suspending the object's deletion, saving and restoring the target and
// the default stack, the front scripts, the object's turn and the result) over a plain handler
// run.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/objects_lifecycle.h"
#include "objects/script_object.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/script_lifecycle.h"

#include <benchmark/benchmark.h>

namespace {

constexpr char kScript[] = "on ping\n  add 1 to gCount\nend ping\n"
                           "on run\n  repeat 100000 times\n    ping\n  end repeat\nend run\n";

// Runs the body with a stand-alone object whose script is kScript.
template <typename Body> void WithObject(benchmark::State& state, Body body) {
    if (!XoScriptInitialize() || !XoObjectsInitialize()) {
        state.SkipWithError("start-up failed");
        return;
    }
    {
        XoScriptObject object;
        XoAutoRef<XoString> script;
        if (!XoStringCreateWithCString(kScript, script.out()) || !object.setScript(script.get()))
            state.SkipWithError("the script does not parse");
        else
            body(object);
    }
    XoObjectsFinalize();
    XoScriptFinalize();
}

void BM_SendMessage(benchmark::State& state) {
    WithObject(state, [&](XoScriptObject& object) {
        XoNameRef ping = XoNAME("ping");
        for (auto _ : state)
            benchmark::DoNotOptimize(object.sendMessage(ping, nullptr));
    });
}
BENCHMARK(BM_SendMessage)->Iterations(100000)->Unit(benchmark::kNanosecond);

void BM_PlainHandlerRun(benchmark::State& state) {
    WithObject(state, [&](XoScriptObject& object) {
        XoScriptHandler* handler = nullptr;
        object.getHandlerList()->findHandler(1, XoNAME("ping"), handler);
        for (auto _ : state)
            benchmark::DoNotOptimize(object.execHandler(handler, nullptr));
    });
}
BENCHMARK(BM_PlainHandlerRun)->Iterations(100000)->Unit(benchmark::kNanosecond);

// The script's own call of the handler, 100,000 times in a loop (the time is for all of them).
void BM_ScriptHandlerCalls(benchmark::State& state) {
    WithObject(state, [&](XoScriptObject& object) {
        XoNameRef run = XoNAME("run");
        for (auto _ : state)
            benchmark::DoNotOptimize(object.sendMessage(run, nullptr));
    });
}
BENCHMARK(BM_ScriptHandlerCalls)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace
