// Intake of a large request file on a large board: 500 requests, a list that
// already holds 5,000 records of the caller, a download path list of 200
// lines, and a file index of 30,000 names. Reports the file operations of one
// run beside its time. Then U on the kit's large board as the program runs
// it, keeping what it reads, with the operations that reach the system's
// host counted below what the run keeps. bench/measure counts the
// instructions and system calls of the real program on the same board.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "intake/request_intake.h"
#include "kit/board_config_writer.h"
#include "kit/conference_file_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/download_security_writer.h"
#include "kit/file_index_builder.h"
#include "kit/large_board.h"
#include "kit/request_file_writer.h"
#include "platform/posix_host.h"
#include "platform/system_host.h"
#include "program/modes.h"
#include "records/request_list.h"
#include "session/session_context.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;

constexpr int kRequests = 500;
constexpr int kEarlierRecords = 5000;
constexpr int kPathListLines = 200;
constexpr int kIndexedNames = 30000;
const std::string kCaller = fixedWidth("BENCH CALLER", 25);

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string indexedName(int n) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%05d.ZIP", 'A' + n % 26, n);
    return name;
}

// The board in a directory of its own; the list as it stands before each run.
class Board {
public:
    Board()
        : root_(fs::temp_directory_path() /
                ("vkfreq-intake-bench-" + std::to_string(std::random_device{}()))) {
        kit::BoardConfigDescription config;
        config.conferenceFile = "CNAMES";
        config.downloadSecurityFile = "DLSEC";
        writeFile(root_ / "PCBOARD.DAT", kit::boardConfigBytes(config));
        writeFile(root_ / "CNAMES.@@@", kit::conferenceFileBytes(std::vector<std::string>{"DLPATH"}));

        // Directories before and after the index, the index in the middle.
        std::vector<std::string> lines;
        for (int d = 0; d < kPathListLines - 1; ++d) {
            if (d == kPathListLines / 2)
                lines.push_back(kit::indexLine("FILES.IDX"));
            lines.push_back("DL" + std::to_string(d) + "/");
        }
        writeFile(root_ / "DLPATH", kit::downloadPathListText(lines));
        writeFile(root_ / "DLSEC", kit::downloadSecurityText(std::vector<kit::DownloadSecurityLine>{
                                       {"AREA/", "*.*", 10, ""}, {"DL3/", ".ZIP", 10, "FREE"}}));

        kit::IndexedDirectory area{"AREA/", {}};
        for (int n = 0; n < kIndexedNames; ++n) area.fileNames.push_back(indexedName(n));
        writeFile(root_ / "FILES.IDX", kit::buildFileIndex(std::vector<kit::IndexedDirectory>{area}));

        // Requests: most through the index, some in an early directory, some
        // nowhere; a few asked twice.
        std::mt19937 random(1);
        std::vector<kit::RequestFileEntry> requests;
        for (int k = 0; k < kRequests; ++k) {
            std::string name = k % 10 == 0   ? "NOWHERE" + std::to_string(k)
                               : k % 10 == 1 ? "EARLY" + std::to_string(k) + ".ZIP"
                                             : indexedName(static_cast<int>(random() % kIndexedNames));
            if (k % 10 == 1)
                writeFile(root_ / "DL3" / name, "x");
            if (k % 10 > 1)
                writeFile(root_ / "AREA" / name, "x");
            requests.push_back({name, 0});
        }
        writeFile(root_ / "PKT" / "BOARD.REQ", kit::requestFileBytes(requests));

        list_ = kCaller;
        RequestRecord earlier;
        earlier.deliveryStatus = DeliveryStatus::completed;
        earlier.state = RequestState::accepted;
        for (int k = 0; k < kEarlierRecords; ++k) {
            earlier.fileName = "OLD" + std::to_string(k);
            earlier.fullPath = "AREA/OLD" + std::to_string(k);
            list_ += earlier.encode();
        }
    }
    ~Board() { fs::remove_all(root_); }

    const fs::path& root() const { return root_; }
    void resetList() const {
        writeFile(root_ / kRequestListFile, list_);
        fs::remove(root_ / "VK-FREQ.1");
    }

private:
    fs::path root_;
    std::string list_;
};

void intakeOfFiveHundredRequests(benchmark::State& state) {
    Board board;
    fs::path saved = fs::current_path();
    fs::current_path(board.root());
    platform::PosixHost posix{""};
    SessionContext context;
    context.packetWorkDir = "PKT/";
    context.bbsId = "BOARD";
    context.nodeText = "1";
    context.userSecurity = 20;
    context.userName = kCaller;
    Session session{context, DoorInterface::fromBlocks({})};

    for (auto _ : state) {
        state.PauseTiming();
        board.resetList();
        state.ResumeTiming();
        runRequestIntake(posix, session);
    }
    // The operations of one more run, counted apart from the timing.
    board.resetList();
    testing::RecordingHost counting(posix);
    runRequestIntake(counting, session);
    const int operations = counting.fileOperations();
    state.counters["fileOperations"] = operations;
    state.counters["perRequest"] = static_cast<double>(operations) / kRequests;
    fs::current_path(saved);
}
BENCHMARK(intakeOfFiveHundredRequests)->Unit(benchmark::kMillisecond);

// Runs mode U on a copy of the kit's large board, with the host a run of the
// program has: the system's, keeping the directories it looks into, behind a
// CachingHost. `keeping` false runs it on the system's host alone.
class LargeBoardRun {
public:
    LargeBoardRun()
        : root_(fs::temp_directory_path() /
                ("vkfreq-large-bench-" + std::to_string(std::random_device{}()))) {
        fs::create_directories(root_);
        board_ = kit::writeLargeBoard((root_ / "board").string(), kit::LargeBoardShape{});
        fs::copy(root_ / "board", root_ / "pristine", fs::copy_options::recursive);
    }
    ~LargeBoardRun() { fs::remove_all(root_); }

    void reset() const {
        fs::remove_all(root_ / "board");
        fs::copy(root_ / "pristine", root_ / "board", fs::copy_options::recursive);
    }
    // The reads that reached the system's host. Existence tests pass to it
    // either way: it answers them from the directories it keeps.
    int run(bool keeping) const {
        for (const auto& [name, value] : board_.environment) ::setenv(name.c_str(), value.c_str(), 1);
        const fs::path saved = fs::current_path();
        fs::current_path(root_ / "board");
        platform::PosixHost system(board_.commandLine('U'));
        testing::RecordingHost counting(system, testing::RecordingHost::Screen::quiet);
        if (keeping) {
            runProgram(*platform::makeRunHost(system, counting), modeTable());
        } else {
            runProgram(counting, modeTable());
        }
        fs::current_path(saved);
        return counting.count(testing::Operation::Kind::read);
    }

private:
    fs::path root_;
    kit::LargeBoard board_;
};

void intakeOnTheLargeBoard(benchmark::State& state) {
    const LargeBoardRun board;
    for (auto _ : state) {
        state.PauseTiming();
        board.reset();
        state.ResumeTiming();
        board.run(true);
    }
    board.reset();
    state.counters["reads"] = board.run(true);
    board.reset();
    state.counters["readsKeepingNothing"] = board.run(false);
}
BENCHMARK(intakeOnTheLargeBoard)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vkfreq

BENCHMARK_MAIN();
