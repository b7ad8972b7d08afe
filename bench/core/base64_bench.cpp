// Base64Decode over a 5 MB image text with line breaks every 76 characters.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/base64.h"

namespace {

void BM_Base64Decode(benchmark::State& state) {
    const std::size_t size = 5u << 20;
    std::vector<unsigned char> bytes(size);
    std::mt19937 random(5);
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(random());
    std::vector<char> text(4 * ((size + 2) / 3) + 1);
    (void)Base64Encode(bytes.data(), static_cast<int>(size), text.data(), static_cast<int>(text.size()));
    std::string wrapped;
    for (std::size_t i = 0; text[i]; ++i) {
        wrapped += text[i];
        if (i % 76 == 75) {
            wrapped.push_back('\r');
            wrapped.push_back('\n');
        }
    }
    std::vector<unsigned char> out(size);
    for (auto _ : state) {
        const int n = Base64Decode(wrapped.c_str(), out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_Base64Decode)->Unit(benchmark::kMillisecond);

}  // namespace
