// SPDX-License-Identifier: MIT
// Timing for the benchmarks that measure one frame at a time.
#ifndef RAWSTRETCH_BENCH_TIMING_H
#define RAWSTRETCH_BENCH_TIMING_H

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

// The middle value of a non-empty set: one slow round (a page fault, another
// process) moves it no more than one fast round does.
inline double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The wall time `body` takes, in milliseconds.
template <typename Body>
double milliseconds(Body&& body) {
  const auto start = std::chrono::steady_clock::now();
  body();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace bench

#endif
