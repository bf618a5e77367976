// Evaluating a parsed arithmetic expression of 20 operators, 1,000,000 times from the same
// tree: the cost of the operator nodes, operand conversion and the arithmetic itself, without
// parsing.
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/parse/node.h"
#include "script/parse/script_point.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// 20 operators over literals: sums, products, quotients, powers, div, mod and parentheses.
constexpr char kExpression[] =
    "1 + 2 * 3 - 4 / 2 + (5 - 3) * 7 ^ 2 - 8 div 3 + 9 mod 4 * 1.5 - (6 + 4) / 5 + 2 ^ 3 - 11 * 0.5";

void BM_EvaluateArithmeticExpression(benchmark::State& state) {
    if (!XoScriptInitialize()) {
        state.SkipWithError("script start-up failed");
        return;
    }
    {
        XoAutoRef<XoString> text;
        XoScriptPoint point;
        XoExpression* root = nullptr;
        if (!XoStringCreateWithCString(kExpression, text.out()) || !point.initFromString(text.get()) ||
            point.parseExpression(false, true, root) != kXoParseStatusNormal) {
            delete root;
            state.SkipWithError("the expression does not parse");
        } else {
            std::unique_ptr<XoExpression> tree(root);
            XoExecContext context;
            for (auto _ : state) {
                XoExecValue value = XoExecValueMakeNull();
                tree->eval(context, value);
                benchmark::DoNotOptimize(value.payload.real);
                XoExecValueRelease(value);
            }
            if (context.hasError()) state.SkipWithError("the expression fails");
        }
    }
    XoScriptFinalize();
}
BENCHMARK(BM_EvaluateArithmeticExpression)->Iterations(1000000)->Unit(benchmark::kNanosecond);

} // namespace
