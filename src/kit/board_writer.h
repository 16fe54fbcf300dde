// What the kit's boards share: writing a board's files by names relative to
// its directory, naming them as the board's files hold them, and the files
// every board has beside its download areas (the door interface and its
// display texts, the node file, PCBOARD.DAT, USERS.SYS, the caller log, the
// security-level table and the download security file).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "kit/door_interface_writer.h"
#include "kit/download_security_writer.h"
#include "kit/security_level_table_writer.h"
#include "platform/tool_host.h"
#include "records/users_sys.h"

namespace vkfreq::kit {

// Where the board's own files lie, relative to its directory, as the disk
// holds them when it keeps the names as written.
namespace board_files {
inline constexpr std::string_view kDoorHomeDir = "DOOR";
inline constexpr std::string_view kCallerLogDir = "LOGS";
// PCBOARD.DAT names the caller log by its base and its number.
inline constexpr std::string_view kCallerLogBase = "LOGS/CALLER";
inline constexpr std::string_view kCallerLogNumber = "1";
inline constexpr std::string_view kCallerLog = "LOGS/CALLER1";
static_assert(kCallerLog.substr(0, kCallerLogBase.size()) == kCallerLogBase &&
              kCallerLog.substr(kCallerLogBase.size()) == kCallerLogNumber);
inline constexpr std::string_view kConferenceFile = "CNAMES";
inline constexpr std::string_view kSecurityLevelFile = "PWRD";
inline constexpr std::string_view kDownloadSecurityFile = "DLSEC";
}  // namespace board_files

// The text with the letters A to Z in lower case, as a disk that holds the
// board's names otherwise than its files write them has them.
std::string lowerCase(std::string_view text);

class BoardWriter {
public:
    // How the disk holds a name: as the board's files write it, or in lower
    // case, so that every lookup of vkfreq takes the letter-case rule.
    enum class DiskCase { asWritten, lower };
    // `drive`: "C:\" for a board whose files name drive C, "" for names
    // relative to the board's directory.
    BoardWriter(platform::ToolHost& host, std::string_view drive, DiskCase diskCase);

    // A name as the board's files hold it: "DL\MAIN\", "C:\DL\MAIN\"; in
    // upper case where the disk holds names in lower case.
    std::string boardName(std::string_view relative) const;
    void directory(std::string_view relative);
    void file(std::string_view relative, std::string_view bytes);

private:
    std::string onDisk(std::string_view relative) const;

    platform::ToolHost& host_;
    std::string drive_;
    DiskCase diskCase_;
};

// The files a board has beside its download areas, with what makes them this
// board's: the door interface (its home directory string is set here), the
// display texts of F-UP, F-DOWN, F-VEKTA1 and F-VEKTA2, the caller's
// counters, the caller log's earlier lines, and the two tables.
struct BoardBasics {
    DoorInterfaceDescription door;
    std::array<std::string, 4> displayTexts;
    std::string callerName;
    UsersSysFields users;
    std::string callerLog;
    std::vector<SecurityLevelLine> levels;
    std::vector<DownloadSecurityLine> security;
};
void writeBoardBasics(BoardWriter& board, BoardBasics basics);

}  // namespace vkfreq::kit
