// Every benchmark program's entry: the process runs with the game's own settings (see
// platform::SetUpProcess), then the benchmarks run as Google Benchmark's own entry runs them.
#include "bench_main.h"

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/process_setup.h"

namespace {

std::vector<std::function<void()>>& Ends() {
    static std::vector<std::function<void()>> ends;
    return ends;
}

}  // namespace

void AfterBenchmarks(std::function<void()> end) { Ends().push_back(std::move(end)); }

int main(int argc, char** argv) {
    platform::SetUpProcess();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto end = Ends().rbegin(); end != Ends().rend(); ++end) (*end)();
    Ends().clear();
    return 0;
}
