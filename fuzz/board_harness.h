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

#include "delivery/attachment_lists.h"
#include "delivery/delivery.h"
#include "intake/request_intake.h"
#include "kit/kit_file.h"
#include "kit/sample_board.h"
#include "platform/forwarding_host.h"
#include "platform/posix_host.h"
#include "records/report_file.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/session_context.h"
#include "support/board_invariants.h"
#include "text/text.h"
#include "text/textio.h"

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
class HarnessHost final : public platform::ForwardingHost, public platform::ForwardingToolHost {
public:
    HarnessHost() : ForwardingHost(disk_), ForwardingToolHost(disk_), disk_("") {}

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
    kit::SampleBoard board = kit::writeSampleBoard(root, options);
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
inline void restoreFile(HarnessHost& host, std::string_view name, const std::optional<std::string>& bytes) {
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
    std::string linkTarget;    // what a symbolic link holds; "" for any other entry
    std::uintmax_t names = 1;  // a file's count of names: more for a hard link

    // A symbolic link, or a file that is also another name's.
    bool isLink() const { return !linkTarget.empty() || names > 1; }
    bool operator==(const ListedEntry&) const = default;
};

// Everything below the current directory by relative name ("LOGS/CALLER1").
// Directories count by name only: their times change with what lies in them.
// A symbolic link counts as itself: what it leads to is listed where it lies;
// a file of two names is listed under both.
using Listing = std::map<std::string, ListedEntry>;

inline Listing listWorkDirectory() {
    Listing listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
        ListedEntry listed;
        if (entry.is_symlink()) {
            listed.linkTarget = fs::read_symlink(entry.path()).string();
        } else {
            listed.directory = entry.is_directory();
            if (!listed.directory) {
                listed.size = entry.file_size();
                listed.modified = entry.last_write_time();
                listed.names = entry.hard_link_count();
            }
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

// --- The lists of the packet work directory --------------------------------

inline std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find(kLineEnd);
        if (end == std::string_view::npos) {
            fail("a text the door reads ends in a piece of a line: " + std::string(text));
        }
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

// Each line of `lines` is one that `accounts` finds for a record of `records`,
// the records taken in list order and each for one line at most: a line no
// record accounts for was made by somebody else (a requested name's CR LF, a
// copy over the list).
template <typename Accounts>
void requireLinesOfRecords(const std::vector<std::string>& lines, const std::vector<RequestRecord>& records,
                           std::string_view list, Accounts accounts) {
    std::size_t next = 0;
    for (const std::string& line : lines) {
        while (next < records.size() && !accounts(records[next], line)) ++next;
        if (next == records.size())
            fail("a line of " + std::string(list) + " that no record accounts for: " + line);
        ++next;
    }
}

inline bool isAttachedLineOf(const RequestRecord& record, std::string_view line) {
    const std::string name = attachedListName(trimRight(record.fileName));
    const std::string start = decimalText(record.conference) + " ";
    return line == start + ",0," + name + "," + name || line == start + ",-1," + name + "," + name;
}

// A SESSION.TXT line of the record: its name field in column 10, then from
// column 29 a byte count or the message of a state.
inline bool isSessionLineOf(const RequestRecord& record, std::string_view line,
                            const std::set<std::string>& messages) {
    const std::string start = std::string(9, kBlank) + lineSafe(record.fileName) + std::string(7, kBlank);
    if (!line.starts_with(start))
        return false;
    const std::string text(line.substr(start.size()));
    constexpr std::string_view kBytes = " bytes";
    const bool byteCount = text.size() == 10 + kBytes.size() && text.ends_with(kBytes);
    return byteCount || messages.contains(text);
}

// ATTACHED.LST holds a line for some of the records, in their order;
// SESSION.TXT the opening display text, a line for some records in their
// order, and the closing display text.
inline void requireListsAccountedFor(std::string_view attached, std::string_view session,
                                     std::string_view opening, std::string_view closing,
                                     const std::vector<RequestRecord>& records) {
    std::set<std::string> messages;
    for (int state = 0; state <= 255; ++state)
        messages.insert(std::string(ReportFile::stateMessage(static_cast<RequestState>(state))));
    requireLinesOfRecords(linesOf(attached), records, "ATTACHED.LST", isAttachedLineOf);
    require(session.starts_with(opening) && session.ends_with(closing) &&
                session.size() >= opening.size() + closing.size(),
            "SESSION.TXT holds its display texts around its lines");
    requireLinesOfRecords(
        linesOf(session.substr(opening.size(), session.size() - opening.size() - closing.size())), records,
        "SESSION.TXT", [&](const RequestRecord& record, std::string_view line) {
            return isSessionLineOf(record, line, messages);
        });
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
