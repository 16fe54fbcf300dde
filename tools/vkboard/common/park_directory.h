// The park directory that VKFREQ_PARK names, as the tools read it: the
// request lists parked there, whose they are, what in them still waits, and
// how long ago each was last written.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/tool_host.h"

namespace vkfreq::tool {

struct ParkedListEntry {
    std::string file;   // its name in the directory
    std::string name;   // the directory followed by it, as vkfreq forms it
    std::string owner;  // the header
    std::size_t records = 0;
    std::size_t waiting = 0;  // accepted requests not booked yet
    // Since it was last written; nullopt when that cannot be had.
    std::optional<std::chrono::hours> age;
    // Why vkfreq would not bring it back to its owner; "" when it would.
    std::string problem;
};

struct ParkDirectory {
    std::string directory;      // as formed, with its separator
    std::string hostDirectory;  // the host directory it names
    std::vector<ParkedListEntry> lists;
};

// The parked lists of `directory` (a name as the board writes it, with a
// separator at its end); the files named otherwise are not parked lists and
// are left out. CommandError when the directory cannot be read.
ParkDirectory readParkDirectory(platform::Host& host, platform::ToolHost& tools,
                                const std::string& directory);

// Whole days, as the tools show an age.
long long wholeDays(std::chrono::hours age);

}  // namespace vkfreq::tool
