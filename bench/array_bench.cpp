// Arrays against std::unordered_map as the reference: filling a table with N keys and looking
// keys up in a full one, for 10, 1,000 and 1,000,000 keys. Both tables are keyed by the same
// name handles (arrays match case-sensitive keys by identity), so the comparison is between the
// two hash tables; the array also retains each stored value.
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <numeric>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using Keys = std::vector<XoAutoRef<XoName>>;

Keys MakeKeys(int64_t count) {
    Keys keys(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        std::string text = "key" + std::to_string(i);
        XoNameCreateWithNativeChars(text.data(), uint32_t(text.size()), keys[size_t(i)].out());
    }
    return keys;
}

// The lookups visit the keys in one fixed shuffled order, so large tables are not read in
// memory order.
std::vector<uint32_t> LookupOrder(size_t count) {
    std::vector<uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0u);
    std::shuffle(order.begin(), order.end(), std::mt19937(20240601));
    return order;
}

void BM_ArrayInsert(benchmark::State& state) {
    Keys keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        XoArrayRef array = nullptr;
        if (!XoArrayCreateMutable(array)) state.SkipWithError("create");
        for (const auto& key : keys)
            if (!XoArrayStoreValue(array, true, key.get(), kXoTrue)) state.SkipWithError("store");
        XoValueRelease(array);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_UnorderedMapInsert(benchmark::State& state) {
    Keys keys = MakeKeys(state.range(0));
    for (auto _ : state) {
        std::unordered_map<XoNameRef, XoValueRef> map;
        for (const auto& key : keys)
            map.emplace(key.get(), kXoTrue);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ArrayLookup(benchmark::State& state) {
    Keys keys = MakeKeys(state.range(0));
    XoAutoRef<XoArray> array;
    XoArrayCreateMutable(array.out());
    for (const auto& key : keys)
        XoArrayStoreValue(array.get(), true, key.get(), kXoTrue);
    std::vector<uint32_t> order = LookupOrder(keys.size());
    size_t next = 0;
    for (auto _ : state) {
        XoValueRef value = nullptr;
        if (!XoArrayFetchValue(array.get(), true, keys[order[next]].get(), value))
            state.SkipWithError("fetch");
        benchmark::DoNotOptimize(value);
        if (++next == order.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_UnorderedMapLookup(benchmark::State& state) {
    Keys keys = MakeKeys(state.range(0));
    std::unordered_map<XoNameRef, XoValueRef> map;
    for (const auto& key : keys)
        map.emplace(key.get(), kXoTrue);
    std::vector<uint32_t> order = LookupOrder(keys.size());
    size_t next = 0;
    for (auto _ : state) {
        auto found = map.find(keys[order[next]].get());
        if (found == map.end()) state.SkipWithError("find");
        benchmark::DoNotOptimize(found->second);
        if (++next == order.size()) next = 0;
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ArrayInsert)->Arg(10)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMapInsert)->Arg(10)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ArrayLookup)->Arg(10)->Arg(1000)->Arg(1000000);
BENCHMARK(BM_UnorderedMapLookup)->Arg(10)->Arg(1000)->Arg(1000000);
