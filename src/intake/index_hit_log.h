// The index hit log "VK-FREQ." + the node's text: a line for every directory
// a file index yields, with whether the requested file exists there.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"

namespace vkfreq {

inline constexpr std::string_view kIndexHitLogPrefix = "VK-FREQ.";

std::string indexHitLogName(std::string_view nodeText);

// Appends the line: the caller's name and the full path in zones, then -1
// when the file exists, 0 when it does not.
void logIndexHit(platform::Host& host, std::string_view nodeText, std::string_view userName,
                 std::string_view fullPath, bool exists);

}  // namespace vkfreq
