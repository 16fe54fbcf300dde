// A complete sample board: the door's interface and home directory, the
// board's configuration, conferences with download directories and file
// indexes of both kinds, security rules, the caller's user record, and a
// request file whose requests reach every outcome of intake and delivery. The
// companion command's demo runs a door session on it; tests use it as a
// realistic board.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kit/board_writer.h"
#include "records/users_sys.h"

namespace vkfreq::kit {

struct SampleBoardOptions {
    // The caller transfers with a batch protocol: the command lines carry
    // "/BATCH" and delivery queues the files instead of copying them.
    bool batchTransfer = false;
    // The board's files name everything in DOS form on drive C ("C:\DL\"),
    // and drive C is mapped to the board's directory; otherwise names are
    // relative to it ("DL\").
    bool dosNames = false;
};

// One request of the sample request file and what it is there to show.
struct SampleRequest {
    std::int16_t conference = 0;
    std::string name;
    std::string_view shows;
};

namespace sample_board {
inline constexpr std::string_view kCallerName = "JOHN DOE";
inline constexpr std::int16_t kCallerSecurity = 20;
inline constexpr std::int16_t kNodeNumber = 1;
inline constexpr std::string_view kPacketWorkDir = "WORK1";  // as the door's "WORK#" gives it for node 1
inline constexpr std::string_view kDoorHomeDir = board_files::kDoorHomeDir;
inline constexpr std::string_view kRequestFile = "WORK1/DEMO.REQ";
inline constexpr std::string_view kCallerLog = board_files::kCallerLog;
inline constexpr std::string_view kProtocolLogVariable = "DSZLOG";
inline constexpr std::string_view kProtocolLog = "DSZ.LOG";
// The requested file whose copy into the packet cannot be made, and which the
// batch protocol fails to send.
inline constexpr std::string_view kUnsentFile = "STUCK.ZIP";
// A piece of a requested file in the packet work directory, as a delivery
// cut short leaves it: not a copy of the file.
inline constexpr std::string_view kCutShortCopy = "WORK1/MOVIE.ZIP";
inline constexpr std::size_t kCutShortCopySize = 4096;
// The file a sysop removes between intake and delivery in the demo.
inline constexpr std::string_view kRemovedBeforeDelivery = "DL/GAMES/GONE.ZIP";
// The caller's counters before the session.
inline constexpr UsersSysFields kUsersBefore{0, 7, 20000, 1500000};
}  // namespace sample_board

struct SampleBoard {
    std::string root;  // the board's directory, where vkfreq runs
    SampleBoardOptions options;
    std::vector<SampleRequest> requests;
    // The variables the door sets for vkfreq (drive mapping, protocol log).
    std::map<std::string, std::string> environment;

    // The command line the door gives vkfreq for a mode: "U", "D /BATCH".
    std::string commandLine(char mode) const;
};

// Writes the board into `root` (a host path, which may lie anywhere; created
// when missing) by the names relative to it. Throws std::runtime_error when a
// file cannot be written.
SampleBoard writeSampleBoard(std::string_view root, const SampleBoardOptions& options);

// The log a batch protocol leaves after sending the queued files (the lines
// of VKDSZ.LST): a sent line for each, but an error line for those whose
// name contains `failedName`.
std::string sampleProtocolLog(std::string_view queue, std::string_view failedName);

}  // namespace vkfreq::kit
