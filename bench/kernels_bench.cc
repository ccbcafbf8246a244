// SPDX-License-Identifier: MIT
// Throughput of every table-lookup kernel this processor can run (the list
// rawhist --version shows), on buffers that fit the cache, and of rawhist's
// counting, in decimal bytes per second (G/s is 10^9 bytes a second).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "histogram.h"
#include "level_mapping.h"
#include "map_kernels.h"

namespace {

void set_rate(benchmark::State& state, std::size_t size) {
  state.counters["bytes_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(size),
                         benchmark::Counter::kIsRate, benchmark::Counter::OneK::kIs1000);
}

void run_kernel(benchmark::State& state, rawstretch::map_kernel kernel) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> in(size);
  std::vector<std::uint8_t> out(size);
  for (std::size_t j = 0; j < size; ++j) in[j] = static_cast<std::uint8_t>(j * 131 + (j >> 9));
  const rawstretch::stretch_table table =
      rawstretch::make_stretch_table(rawstretch::build_level_table(), {100, 140});
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
    kernel.run(in.data(), out.data(), size, table);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
  set_rate(state, size);
}

// rawhist's counting pass, on a low-contrast image (levels 90..149 as in
// the whole-run benchmark) and on a flat one (every byte equal, the worst
// case for counter dependencies).
void count(benchmark::State& state, bool flat) {
  const auto size = static_cast<std::size_t>(state.range(0));
  std::vector<std::uint8_t> in(size);
  for (std::size_t j = 0; j < size; ++j) {
    in[j] = flat ? 120 : static_cast<std::uint8_t>(90 + (j * 7 + (j >> 6)) % 60);
  }
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library idiom
    rawstretch::level_counts counts;
    rawstretch::count_levels(in.data(), size, counts);
    benchmark::DoNotOptimize(counts.count);
  }
  set_rate(state, size);
}

const int registered = [] {
  benchmark::RegisterBenchmark("count/low-contrast", count, false)->Arg(std::int64_t{256} * 1024);
  benchmark::RegisterBenchmark("count/flat", count, true)->Arg(std::int64_t{256} * 1024);
  for (const rawstretch::map_kernel& kernel : rawstretch::available_kernels()) {
    benchmark::RegisterBenchmark((std::string("map/") + kernel.name).c_str(), run_kernel, kernel)
        ->Arg(16)
        ->Arg(4096)
        ->Arg(std::int64_t{128} * 1024);
  }
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();
