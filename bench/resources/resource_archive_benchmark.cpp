// Time of one archive lookup: the directory is read and searched linearly on every call.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "resources/archive_writer.h"
#include "resources/resource_archive.h"
#include "platform/files.h"

namespace {

// An archive of `count` small entries beside a temporary "executable".
class ArchiveFixture {
public:
    explicit ArchiveFixture(int count) {
        // A writable array is needed, since mkdtemp replaces the trailing X characters in place.
        char tmpl[] = "/tmp/zorv_bench_archive_XXXXXX";
        dir_ = mkdtemp(tmpl);
        ArchiveWriter writer;
        std::vector<uint8_t> data(2048);
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13 / 7);
        char name[64];
        for (int i = 0; i < count; ++i) {
            // Four padded digits keep the names equally long; the largest count used, 5000, ends
            // at zvqr4999.png.
            std::snprintf(name, sizeof(name), "zvqr%04d.png", i);
            writer.Add(name, data);
        }
        writer.Write(platform::JoinPath(dir_, "zorv1000.pr6"));
        platform::SetExecutableDir(dir_);
    }
    // The shared archive instance is dropped before its folder is deleted, so the next fixture,
    // with another entry count, does not reuse it.
    ~ArchiveFixture() {
        ResourceArchive::DestroyInstance();
        platform::SetExecutableDir("");
        std::filesystem::remove_all(dir_);
    }

private:
    std::string dir_;
};

void BM_ArchiveLookupLast(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    ArchiveFixture fixture(count);
    char name[64];
    // Asks for the entry added last, the longest search that still succeeds. Entries are stored in
    // lower case and requested in upper case, so the lookup must also ignore case or the run
    // reports an error. With 100 entries the name is ZVQR0099.PNG.
    std::snprintf(name, sizeof(name), "ZVQR%04d.PNG", count - 1);
    for (auto _ : state) {
        auto found = ResourceArchive::GetInstance()->LoadFile(name);
        if (!found) state.SkipWithError("entry not found");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ArchiveLookupLast)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// No stored name matches, so the search cannot end early, and no entry's data is there to load.
void BM_ArchiveLookupMissing(benchmark::State& state) {
    ArchiveFixture fixture(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto found = ResourceArchive::GetInstance()->LoadFile("missing.png");
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ArchiveLookupMissing)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
