// What every fuzz target shares: a board in a directory of its own that the
// process works in, a host that runs the modes there without a screen, and the
// checks that a run touched only what it may; the invariants of the board's
// records are the test support's, which the fault runs check too.
//
// A broken invariant aborts, so that libFuzzer keeps the input that broke it.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "delivery/delivery.h"
#include "intake/request_intake.h"
#include "kit/kit_file.h"
#include "kit/sample_board.h"
#include "platform/forwarding_host.h"
#include "platform/posix_host.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/session_context.h"
#include "session/textio.h"
#include "support/board_invariants.h"

namespace vkfreq::fuzz {

namespace fs = std::filesystem;

[[noreturn]] inline void fail(std::string_view broken) {
    std::fprintf(stderr, "\n*** invariant broken: %.*s\n", static_cast<int>(broken.size()), broken.data());
    std::abort();
}

inline void require(bool holds, std::string_view broken) {
    if (!holds)
        fail(broken);
}

// The real host with the door's command line and environment given by the
// harness, and no screen: the modes' lines would only slow the fuzzer down.
class HarnessHost final : public platform::ForwardingHost {
public:
    HarnessHost() : ForwardingHost(disk_), disk_(1, programName()) {}

    void setCommandTail(std::string tail) { commandTail_ = std::move(tail); }
    std::map<std::string, std::string> environment;

    std::string commandTail() override { return commandTail_; }
    std::string environmentValue(std::string_view name) override {
        auto value = environment.find(std::string(name));
        return value == environment.end() ? std::string() : value->second;
    }
    // No interpreter: copies into the packet are made directly.
    std::int32_t largestFreeMemory() override { return 0; }
    void runInterpreter(std::string_view) override {}
    std::optional<std::string> readDoorMemory(std::uint32_t, std::size_t) override { return std::nullopt; }

    void writeStandardOutput(std::string_view) override {}
    void writeStandardError(std::string_view) override {}
    std::string boxLineCharacter() override { return "-"; }
    void saveAndClearScreen() override {}
    void restoreScreen() override {}

private:
    static char** programName() {
        static char name[] = "vkfreq";
        static char* argv[] = {name, nullptr};
        return argv;
    }

    platform::PosixHost disk_;
    std::string commandTail_;
};

// The harness leaves the directory it was started in, so the corpus and
// artifact paths that libFuzzer writes to later are made absolute first, and
// crash inputs land in the starting directory rather than in the board's.
inline void keepPathsAbsolute(int* argc, char*** argv) {
    static std::vector<std::string> arguments;
    static std::vector<char*> pointers;
    constexpr std::string_view kArtifactPrefix = "-artifact_prefix=";
    bool artifactPrefixGiven = false;
    for (int i = 0; i < *argc; ++i) {
        std::string argument = (*argv)[i];
        if (i > 0 && !argument.empty() && argument.front() != '-') {
            argument = fs::absolute(argument).string();
        } else if (argument.starts_with(kArtifactPrefix)) {
            std::string prefix = argument.substr(kArtifactPrefix.size());
            argument = std::string(kArtifactPrefix) + fs::absolute(prefix).string();
            if (prefix.ends_with('/') && !argument.ends_with('/'))
                argument += '/';
            artifactPrefixGiven = true;
        }
        arguments.push_back(std::move(argument));
    }
    if (!artifactPrefixGiven)
        arguments.push_back(std::string(kArtifactPrefix) + fs::current_path().string() + "/");
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    *argc = static_cast<int>(arguments.size());
    *argv = pointers.data();
}

// A new directory for this process (in memory when /dev/shm is there),
// removed with everything in it when the process exits normally.
inline std::string makeWorkDirectory(std::string_view target) {
    static std::vector<fs::path> made;
    if (made.empty()) {
        std::atexit([] {
            std::error_code ignored;
            for (const fs::path& directory : made) {
                if (fs::current_path(ignored).string().starts_with(directory.string()))
                    fs::current_path(directory.parent_path(), ignored);
                fs::remove_all(directory, ignored);
            }
        });
    }
    std::error_code error;
    fs::path base = fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    fs::path directory = base / ("vkfreq-" + std::string(target) + "-" + std::to_string(::getpid()));
    fs::remove_all(directory, error);
    fs::create_directories(directory);
    made.push_back(directory);
    return directory.string();
}

// The process's one host, working in a fresh, empty directory entered at the
// first call.
inline HarnessHost& hostInEmptyDirectory(std::string_view target) {
    static HarnessHost* host = [target] {
        fs::current_path(makeWorkDirectory(target));
        return new HarnessHost;
    }();
    return *host;
}

// An input cut in two: its first byte gives the length of the first piece
// (at most `longest`), the bytes after that piece are the second.
struct SplitInput {
    std::string_view first;
    std::string_view second;
};

inline SplitInput splitByLengthByte(const std::uint8_t* data, std::size_t size, std::size_t longest) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t length = std::min<std::size_t>(data[0] % (longest + 1), size - 1);
    return {input.substr(1, length), input.substr(1 + length)};
}

// Writes the sample board into a fresh work directory and enters it.
inline kit::SampleBoard enterSampleBoard(HarnessHost& host, std::string_view target,
                                         const kit::SampleBoardOptions& options) {
    std::string root = makeWorkDirectory(target) + "/board";
    kit::SampleBoard board = kit::writeSampleBoard(host, root, options);
    fs::current_path(root);
    host.environment = board.environment;
    return board;
}

// The start-up of one mode on the board, as the door's command line asks.
inline Session startMode(HarnessHost& host, std::string commandLine) {
    host.setCommandTail(std::move(commandLine));
    std::optional<Session> session = buildSession(host);
    require(session.has_value(), "the sample board's start-up passes the gate");
    return std::move(*session);
}

// Runs intake and then delivery on the entered sample board, with the
// command lines its options give (for a batch caller: up to the queue that
// the protocol sends).
inline void runIntakeAndDelivery(HarnessHost& host, const kit::SampleBoard& board) {
    runRequestIntake(host, startMode(host, board.commandLine('U')));
    runDelivery(host, startMode(host, board.commandLine('D')));
}

// --- Files ------------------------------------------------------------------

inline std::optional<std::string> readWholeFile(platform::Host& host, std::string_view name) {
    if (!host.fileExists(name))
        return std::nullopt;
    OpenFile file(host, name, platform::OpenMode::readOnly, true);
    return file.readBytes(static_cast<std::size_t>(file.fileLength()));
}

// Puts the file back as it was: its bytes, or absent.
inline void restoreFile(platform::Host& host, std::string_view name,
                        const std::optional<std::string>& bytes) {
    if (bytes) {
        kit::writeKitFile(host, name, *bytes);
    } else {
        host.deleteFiles(name);
    }
}

inline void requireAllFilesClosed(const platform::Host& host) {
    require(host.freeChannel() == 1, "every file the run opened is closed again");
}

// --- What a run touched ----------------------------------------------------

struct ListedEntry {
    bool directory = false;
    std::uintmax_t size = 0;
    fs::file_time_type modified{};

    bool operator==(const ListedEntry&) const = default;
};

// Everything below the current directory by relative name ("LOGS/CALLER1").
// Directories count by name only: their times change with what lies in them.
using Listing = std::map<std::string, ListedEntry>;

inline Listing listWorkDirectory() {
    Listing listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
        ListedEntry listed;
        listed.directory = entry.is_directory();
        if (!listed.directory) {
            listed.size = entry.file_size();
            listed.modified = entry.last_write_time();
        }
        listing[entry.path().lexically_relative(".").generic_string()] = listed;
    }
    return listing;
}

// Aborts when an entry other than the `allowed` ones was created, removed or
// written between the two listings.
inline void requireOnlyChanged(const Listing& before, const Listing& after,
                               const std::set<std::string>& allowed) {
    auto check = [&](const std::string& name) {
        if (allowed.count(name) == 0)
            fail("the run touched " + name + ", which it may not write");
    };
    for (const auto& [name, entry] : before) {
        auto now = after.find(name);
        if (now == after.end() || !(now->second == entry))
            check(name);
    }
    for (const auto& [name, entry] : after) {
        if (before.count(name) == 0)
            check(name);
    }
}

// --- The board's records ---------------------------------------------------

inline void requireNothingBroken(const std::optional<std::string>& broken) {
    if (broken)
        fail(*broken);
}

// The records of a list, on its grid.
inline std::vector<RequestRecord> recordsOf(std::string_view list) {
    return testing::decodeRecords(testing::splitList(list));
}

}  // namespace vkfreq::fuzz
