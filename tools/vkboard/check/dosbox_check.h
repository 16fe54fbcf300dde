// The DOSBox of a board's node against vkboard bridge: the serial port that
// VKFREQ.COM uses, whether it connects to where the bridge listens and
// without DOSBox's own bytes on the line, and whether DOSBox's drives are
// the bridge's drives.
#pragma once

#include <filesystem>
#include <optional>

#include "check/finding.h"

namespace vkfreq::tool {

// The bridge's settings, from an environment file such as
// /etc/default/vkboard-bridge (VKBOARD_BRIDGE_OPTIONS), or nullopt for a
// bridge started without options, whose drives are not known.
void checkDosboxSettings(FindingList& findings, const std::filesystem::path& dosboxConfig,
                         const std::filesystem::path& boardDirectory,
                         const std::optional<std::filesystem::path>& bridgeSettings);

// Where the Debian package's service keeps the bridge's settings.
inline constexpr std::string_view kBridgeSettingsFile = "/etc/default/vkboard-bridge";

}  // namespace vkfreq::tool
