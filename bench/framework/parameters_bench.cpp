// Parameter trees: key lookup by a recursive walk, and the dispatch of pending changes.
#include <benchmark/benchmark.h>

#include <vector>

#include "framework/parameters/par_factory.h"

namespace {

using F = KAM_ParFactory;

// 20 lists of 10 values under a root: 200 value parameters, reached by a recursive walk.
struct LookupTree {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("Cmd", 1);
    LookupTree() {
        for (int i = 0; i < 20; ++i) {
            KAM_ParameterList_ptr group = F::CreateParameterList(root, KAM_String("Group") + KAM_String(i), 1);
            for (int j = 0; j < 10; ++j)
                F::CreateDoubleParameter(group, KAM_String("Cmd") + KAM_String(i) + "Value" + KAM_String(j), j, 1);
        }
    }
    ~LookupTree() { root->Invalidate(); }
};

// Arg: 0 the first value, 1 the last, 2 a key that is not there.
void BM_FindParameterRecursive200(benchmark::State& state) {
    LookupTree tree;
    const KAM_String keys[] = {"Cmd0Value0", "Cmd19Value9", "CmdMissing"};
    const KAM_String& key = keys[state.range(0)];
    KAM_ParameterBase_ptr found;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.root->FindParameter(key, found, true));
    }
}
BENCHMARK(BM_FindParameterRecursive200)->Arg(0)->Arg(1)->Arg(2);

class CountingSubscriber : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(CountingSubscriber, "KAM_EventSubscriber")

public:
    int64_t count = 0;
    static void OnChange(KAM_EventSubscriber* s, KAM_Event*, KAM_EventSubscriber_ptr&, int) {
        ++static_cast<CountingSubscriber*>(s)->count;
    }
};

// 1 + 10 + 100 lists and 900 values; every node flagged before each dispatch.
struct DispatchTree {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    std::vector<KAM_ParameterBase_ptr> leaves;
    KAM_Ptr<CountingSubscriber> probe = KAM_Ptr<CountingSubscriber>::Adopt(new CountingSubscriber);
    explicit DispatchTree(bool subscribed) {
        auto watch = [&](KAM_ParameterBase& p) {
            if (subscribed) p.Subscribe(probe.Get(), KAM_ParameterChangeEvent(), &CountingSubscriber::OnChange);
        };
        watch(*root);
        for (int i = 0; i < 10; ++i) {
            KAM_ParameterList_ptr a = F::CreateParameterList(root, KAM_String(i), 1);
            watch(*a);
            for (int j = 0; j < 10; ++j) {
                KAM_ParameterList_ptr b = F::CreateParameterList(a, KAM_String(j), 1);
                watch(*b);
                for (int k = 0; k < 9; ++k) {
                    leaves.push_back(F::CreateIntParameter(b, KAM_String(k), 0, 1));
                    watch(*leaves.back());
                }
            }
        }
    }
    ~DispatchTree() { root->Invalidate(); }
};

// Arg: 0 no subscribers, 1 one subscriber on every node. The flags are set in the loop, which costs
// one walk up per leaf.
void BM_DispatchModified1000(benchmark::State& state) {
    DispatchTree tree(state.range(0) != 0);
    for (auto _ : state) {
        for (const KAM_ParameterBase_ptr& leaf : tree.leaves) leaf->MarkFatherChainModified();
        tree.root->DispatchModified();
    }
    state.counters["events"] =
        benchmark::Counter(static_cast<double>(tree.probe->count), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_DispatchModified1000)->Arg(0)->Arg(1);

// One leaf changed: the dispatch skips every unflagged list.
void BM_DispatchModifiedOneLeaf(benchmark::State& state) {
    DispatchTree tree(true);
    int i = 0;
    for (auto _ : state) {
        KAM_ValueParameter_ptr leaf(tree.leaves[static_cast<std::size_t>(i++ % 900)]);
        leaf->SetIntValue(i, false);
        tree.root->DispatchModified();
    }
}
BENCHMARK(BM_DispatchModifiedOneLeaf);

}  // namespace
