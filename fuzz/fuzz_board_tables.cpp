// The board's comma-separated tables: the input read as the download security
// file (and judged against) and as the security-level table.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "board_harness.h"
#include "delivery/security_level_table.h"
#include "intake/download_security.h"
#include "support/recording_host.h"

namespace vkfreq::fuzz {
namespace {

// Writes each input to one file and reads it back through two parsers, first as download security
// entries and then as the table of byte limits. Both parsers work through a RecordingHost wrapped
// around the shared host, so the run can end by checking that every file was closed and nothing
// was written. The loaded entries are also held against countLines, and the first few are judged.
HarnessHost& tablesHost() {
    return hostInEmptyDirectory("board-tables");
}

constexpr std::string_view kTableFile = "TABLE";
// Judging every entry of a long table would only slow the fuzzer down.
constexpr std::size_t kEntriesJudged = 8;
constexpr std::int16_t kSecurityLevels[] = {-32768, -1, 0, 20, 100, 32767};
constexpr std::string_view kNames[] = {"A.ZIP", "README.TXT", "X"};

void judgeEntries(const std::vector<DownloadSecurityEntry>& entries) {
    const DownloadSecurity security(entries);
    for (std::size_t k = 0; k < std::min(entries.size(), kEntriesJudged); ++k) {
        for (std::string_view name : kNames) {
            for (std::int16_t level : kSecurityLevels) {
                // The directory is the entry's own, so the query is aimed at the table's content,
                // whatever the input named.
                const AccessDecision decision = security.check(entries[k].directory, name, level);
                require(decision.allowed || !decision.free, "a refused file is never free");
            }
        }
    }
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keepPathsAbsolute(argc, argv);
    tablesHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The input goes to the underlying host before the recorder exists; written through the
    // recorder, it would count as a write and fail the last check.
    kit::writeKitFile(tablesHost(), kTableFile, std::string_view(reinterpret_cast<const char*>(data), size));
    testing::RecordingHost host(tablesHost());

    const std::optional<std::vector<DownloadSecurityEntry>> entries = loadDownloadSecurity(host, kTableFile);
    const std::int16_t lines = countLines(host, kTableFile);
    // A negative count means the file could not be counted. A count of 0 must still load, as a
    // table with no entries.
    require(entries.has_value() == (lines >= 0), "a table that can be counted loads");
    require(!entries || entries->size() == static_cast<std::size_t>(lines),
            "one download security entry per counted line");
    if (entries)
        judgeEntries(*entries);

    for (std::int16_t security : kSecurityLevels) {
        const std::int64_t limit = readByteLimit(host, kTableFile, security);
        // A limit of 0 passes as well, so this checks the unit and not the range.
        require(limit % security_level_table::kBytesPerKb == 0, "a byte limit is a whole number of K-bytes");
    }

    requireAllFilesClosed(host);
    require(host.count(testing::Operation::Kind::write) == 0 &&
                host.count(testing::Operation::Kind::truncation) == 0,
            "reading the tables writes nothing");
    return 0;
}
