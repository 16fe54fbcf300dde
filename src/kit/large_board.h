// A large board of the kind a sysop with a CD-ROM collection runs: dozens of
// conferences whose download path lists hold hundreds of lines over a shared
// pool of CD directories, file indexes of tens of thousands of names, a long
// download security file, and a caller whose request list already holds
// thousands of records. The names on disk are in lower case, as a CD shows
// them, while the board names them in upper case on drive C: every name is
// found through the letter-case rule. The benchmarks measure the modes on it;
// tests run whole sessions on small shapes of it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vkfreq::kit {

struct LargeBoardShape {
    int conferences = 50;
    // Lines of each download path list: directory lines, the archive index
    // in the middle and the index of the CDs as the last line.
    int pathListLines = 200;
    // The CD directories the path lists draw from, and the files in each.
    int poolDirectories = 1000;
    int filesPerDirectory = 20;
    // Names of the archive index, in directories no path list names; only
    // the files asked for lie on disk.
    int archiveNames = 30000;
    int securityEntries = 300;
    // Records of the caller's earlier sessions already in the request list;
    // all but one in fifty name files that are gone.
    int earlierRecords = 5000;
    int requests = 500;
    // Files in each CD directory whose names share their first 21 letters,
    // as a directory of one program's releases does.
    int prefixNamesPerDirectory = 0;
    // Requests after the others, all for one file: a caller who sends the
    // same name again and again.
    int repeatedRequests = 0;
    // The board names its files in host form, by absolute paths from the
    // root directory, rather than on drive C (all but the path lists, which
    // a conference record has room for only on drive C).
    bool hostNames = false;
    bool batchTransfer = false;
};

namespace large_board {
inline constexpr std::string_view kCallerName = "SYSOP'S BEST CALLER";
inline constexpr std::int16_t kCallerSecurity = 20;
inline constexpr std::string_view kPacketWorkDir = "work";
inline constexpr std::string_view kProtocolLog = "DSZ.LOG";
}  // namespace large_board

struct LargeBoard {
    std::string root;  // the board's directory, where vkfreq runs
    LargeBoardShape shape;
    // The variables the door sets for vkfreq: drive C is the board's directory.
    std::map<std::string, std::string> environment;

    // The command line the door gives vkfreq for a mode: "U", "D /BATCH".
    std::string commandLine(char mode) const;
};

// Writes the board into `root` (a host path, which may lie anywhere; created
// when missing) by the names relative to it. Throws std::runtime_error when a
// file cannot be written and std::invalid_argument for a shape the board's
// formats cannot hold.
LargeBoard writeLargeBoard(std::string_view root, const LargeBoardShape& shape);

}  // namespace vkfreq::kit
