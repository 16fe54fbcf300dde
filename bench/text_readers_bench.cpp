// Line and field reading over a text file of a few thousand lines, with the
// platform reads each line or field costs.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/posix_host.h"
#include "support/recording_host.h"
#include "text/textio.h"

namespace {

using vkfreq::OpenFile;
using vkfreq::platform::OpenMode;

constexpr int kLines = 5000;
constexpr int kFieldsPerLine = 4;

// A file of kLines lines of kFieldsPerLine fields in a directory of its own,
// removed with it.
class SampleFile {
public:
    SampleFile()
        : directory_(std::filesystem::temp_directory_path() /
                     ("vkfreq-bench-" + std::to_string(std::random_device()()))) {
        std::filesystem::create_directories(directory_);
        name_ = (directory_ / "LINES.TXT").string();
        std::string text;
        for (int i = 0; i < kLines; ++i) {
            text += "C:\\PCB\\DL" + std::to_string(i % 40) + "\\,FILE" + std::to_string(i) + ".ZIP,\"" +
                    std::to_string(i * 7) + "\",FREE\r\n";
        }
        OpenFile file(host, name_, OpenMode::create, false);
        file.writeBlock(text);
    }
    ~SampleFile() {
        std::error_code ignored;
        std::filesystem::remove_all(directory_, ignored);
    }
    SampleFile(const SampleFile&) = delete;
    SampleFile& operator=(const SampleFile&) = delete;

    const std::string& name() const { return name_; }

    vkfreq::platform::PosixHost host{""};

private:
    std::filesystem::path directory_;
    std::string name_;
};

// Times `pass` over the file, then counts the platform reads of one more pass
// apart from the timing.
template <typename Pass>
void timeAndCountReads(benchmark::State& state, SampleFile& sample, std::int64_t itemsPerPass, Pass pass) {
    for (auto _ : state) pass(sample.host);
    vkfreq::testing::RecordingHost counting(sample.host);
    pass(counting);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * itemsPerPass);
    state.counters["reads_per_item"] =
        benchmark::Counter(static_cast<double>(counting.count(vkfreq::testing::Operation::Kind::read)) /
                           static_cast<double>(itemsPerPass));
}

void readLines(benchmark::State& state) {
    SampleFile sample;
    timeAndCountReads(state, sample, kLines, [&](vkfreq::platform::Host& host) {
        OpenFile file(host, sample.name(), OpenMode::readOnly, true);
        for (int i = 0; i < kLines; ++i) benchmark::DoNotOptimize(file.readLine());
    });
}
BENCHMARK(readLines)->Unit(benchmark::kMillisecond);

void readFields(benchmark::State& state) {
    SampleFile sample;
    timeAndCountReads(state, sample, kLines * kFieldsPerLine, [&](vkfreq::platform::Host& host) {
        OpenFile file(host, sample.name(), OpenMode::readOnly, true);
        for (int i = 0; i < kLines; ++i) {
            benchmark::DoNotOptimize(file.readField());
            benchmark::DoNotOptimize(file.readField());
            benchmark::DoNotOptimize(file.readInt32Field());
            benchmark::DoNotOptimize(file.readField());
        }
    });
}
BENCHMARK(readFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
