// The lines of the board's configuration file PCBOARD.DAT that the modes use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vkfreq {

inline constexpr std::string_view kBoardConfigurationFile = "PCBOARD.DAT";

namespace board_config {
// Line numbers, counted from 1.
inline constexpr int kCallerLogBaseLine = 30;
inline constexpr int kConferenceFileLine = 31;
inline constexpr int kSecurityLevelFileLine = 32;
inline constexpr int kDownloadSecurityFileLine = 33;
inline constexpr int kCallerLogNumberLine = 91;
}  // namespace board_config

// The conference file's name is conferenceFile followed by this.
inline constexpr std::string_view kConferenceFileSuffix = ".@@@";

struct BoardPaths {
    std::string callerLogBase;
    std::string conferenceFile;
    std::string securityLevelFile;
    std::string downloadSecurityFile;
    std::int16_t callerLogNumber = 0;
};

// Lines that cannot be read count as empty.
BoardPaths readBoardPaths(platform::Host& host);

}  // namespace vkfreq
