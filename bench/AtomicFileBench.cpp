// A small file saved through the program's file writer, as every save is:
//   Save/0      into a folder that holds nothing else;
//   Save/10000  beside 10000 other files (a State folder kept for years),
//               which the writer looks through for what a write of the
//               same file killed part-way left.
#include "bench/BenchDir.h"
#include "platform/AtomicFile.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace zl;

void BM_Save(benchmark::State& state)
{
    bench::BenchDir dir;
    for (int i = 0; i < state.range(0); ++i)
        WriteFileAtomic(dir.path + "other" + std::to_string(i) + ".cfg", "x");
    const std::string bytes(4096, 's');
    for (auto _ : state)
        WriteFileAtomic(dir.path + "state.cfg", bytes);
}
BENCHMARK(BM_Save)->Arg(0)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace
