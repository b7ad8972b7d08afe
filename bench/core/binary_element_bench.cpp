// Benchmarks of the binary element frame: writing, reading and checksumming a control net's doubles.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "core/binary_element.h"
#include "core/binary_reader.h"
#include "core/binary_writer.h"

namespace {

// A control net's worth of doubles, as a NURBS surface writes them.
KAM_DECLARE_BUILDER(BenchNet);
class BenchNet : public KAM_Serializable {
    KAM_DECLARE_KIND(BenchNet, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(BenchNet, 9901, 1)
public:
    int Write(KAM_BinaryWriter& w) const override {
        if (!EnsureRegistered()) return kNotRegistered;
        const int n = w.WriteDoubleArray(m_values);
        return n < 0 ? -2 : n;
    }
    int Read(KAM_BinaryReader& r) override {
        if (!EnsureRegistered()) return kNotRegistered;
        int count = 0;
        const int n = r.ReadDoubleArray(m_values, count);
        return n < 0 ? -2 : n;
    }
    KAM_Array<double> m_values;
};

BenchNet MakeNet(int n) {
    BenchNet net;
    for (int i = 0; i < n; ++i) net.m_values.Append(0.001 * i);
    return net;
}

void BM_WriteElement(benchmark::State& state) {
    const BenchNet net = MakeNet(int(state.range(0)));
    for (auto _ : state) {
        std::ostringstream out;
        KAM_BinaryWriter writer(out);
        benchmark::DoNotOptimize(net.WriteElement(writer));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 8);
}
BENCHMARK(BM_WriteElement)->RangeMultiplier(8)->Range(8, 1 << 15);

void BM_ReadElement(benchmark::State& state) {
    const BenchNet net = MakeNet(int(state.range(0)));
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    net.WriteElement(writer);
    const std::string bytes = out.str();
    for (auto _ : state) {
        std::istringstream in(bytes);
        KAM_BinaryReader reader(in);
        KAM_Serializable_ptr object;
        benchmark::DoNotOptimize(reader.ReadElement(object));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * 8);
}
BENCHMARK(BM_ReadElement)->RangeMultiplier(8)->Range(8, 1 << 15);

void BM_ElementChecksum(benchmark::State& state) {
    const std::string bytes(std::size_t(state.range(0)), 'k');
    for (auto _ : state) benchmark::DoNotOptimize(ComputeElementChecksum(int(bytes.size()), bytes.data()));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ElementChecksum)->Arg(1 << 16);

}  // namespace
