// Lookups in a file index of the extended kind, as a CD-ROM collection needs
// one: 1,000,000 names over 200 directories. Reports the reads of a lookup
// (one header read, the probes of the binary search, one path read on a hit)
// beside log2 of the range its letter gives the search, and the time.
// bench/extended_index_figures runs it under callgrind for the instructions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "intake/file_index.h"
#include "kit/file_index_builder.h"
#include "platform/posix_host.h"
#include "support/recording_host.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;

constexpr int kDirectories = 200;
constexpr int kNamesPerDirectory = 5000;
constexpr int kLookups = 10000;

// File k of directory d; the first letters cycle through A..Z. The same
// names as bench/extended_index_figures makes on disk.
std::string fileName(int directory, int k) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%03d%04d.ZIP", 'A' + k % 26, directory, k);
    return name;
}

class ExtendedIndex {
public:
    ExtendedIndex()
        : root_(fs::temp_directory_path() /
                ("vkfreq-index-bench-" + std::to_string(std::random_device{}()))) {
        std::vector<kit::IndexedDirectory> directories;
        for (int d = 0; d < kDirectories; ++d) {
            char directory[16];
            std::snprintf(directory, sizeof directory, "CD/D%03d/", d);
            kit::IndexedDirectory indexed{directory, {}};
            for (int k = 0; k < kNamesPerDirectory; ++k) indexed.fileNames.push_back(fileName(d, k));
            directories.push_back(std::move(indexed));
        }
        fs::create_directories(root_);
        std::ofstream(file(), std::ios::binary)
            << kit::buildFileIndex(directories, file_index::IndexKind::extended);
    }
    ~ExtendedIndex() { fs::remove_all(root_); }

    std::string file() const { return (root_ / "CDROM.IDX").string(); }

private:
    fs::path root_;
};

// Names held (state.range(0) = 1) or not held (0), picked at random from
// every directory; the misses lie in the same buckets as the hits.
std::vector<std::string> requestedNames(bool held) {
    std::mt19937 random(17);
    std::vector<std::string> names;
    for (int i = 0; i < kLookups; ++i) {
        const auto d = static_cast<int>(random() % kDirectories);
        const auto k = static_cast<int>(random() % kNamesPerDirectory);
        names.push_back(held ? fileName(d, k) : fileName(d, k).replace(8, 4, ".ARJ"));
    }
    return names;
}

void lookupInAnExtendedIndexOfAMillionNames(benchmark::State& state) {
    const ExtendedIndex index;
    const std::vector<std::string> names = requestedNames(state.range(0) == 1);
    platform::PosixHost posix{""};
    std::size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(lookupInIndex(posix, index.file(), names[next]));
        next = (next + 1) % names.size();
    }
    // The reads of one pass over the names, counted apart from the timing.
    testing::RecordingHost host(posix);
    const auto lookups = static_cast<std::int64_t>(names.size());
    std::int64_t hits = 0;
    for (const std::string& name : names) hits += lookupInIndex(host, index.file(), name).has_value();
    const auto perLookup = [&](double count) { return count / static_cast<double>(lookups); };
    const double reads = host.count(testing::Operation::Kind::read);
    state.counters["readsPerLookup"] = perLookup(reads);
    state.counters["entryReadsPerLookup"] = perLookup(reads - static_cast<double>(lookups + hits));
    state.counters["hitRate"] = perLookup(static_cast<double>(hits));
    // Each letter holds a 26th of the names; the search covers its range
    // and the next letter's first entry.
    state.counters["log2OfRange"] = std::log2(kDirectories * kNamesPerDirectory / 26.0 + 1);
}
BENCHMARK(lookupInAnExtendedIndexOfAMillionNames)
    ->ArgName("held")
    ->Arg(1)
    ->Arg(0)
    ->Iterations(kLookups)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vkfreq

BENCHMARK_MAIN();
