// Entry point of vondmurv-bench.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
