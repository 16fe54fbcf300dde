// What the bridge makes of a call before anything runs: whether it may run
// (key, mode, tail, directory), the host directory it runs in, and the
// environment vkfreq gets. The DOS side names its directory and its
// variables; the drive mappings and what the host's loader reads are the
// bridge's alone.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "bridge/bridge_frame.h"

namespace vkfreq::tool::bridge {

// Drive letter (upper case) to the host directory it stands for, as given.
using DriveMap = std::map<char, std::filesystem::path>;

// "C=/srv/bbs/c": the letter and the directory; nullopt for another form.
std::optional<std::pair<char, std::filesystem::path>> parseDriveMapping(std::string_view text);

// A reason to refuse a call, shown on the DOS side as it stands.
struct Refusal {
    std::string reason;
};

// The host directory of a DOS directory ("C:\PCB\NODE1"): the drive's
// directory, then each component as written or, when no entry is named so,
// the first that equals it without regard to letter case. After `..` and
// links are resolved it must lie within a mapped drive's directory.
std::variant<std::filesystem::path, Refusal> hostDirectory(const DriveMap& drives,
                                                           std::string_view dosDirectory);

// The mode letter of a tail, upper-cased: U, D or R; a refusal for another.
std::variant<char, Refusal> modeOf(std::string_view tail);

// The key of a key file or of a call: its first line, without the line end.
std::string keyText(std::string_view bytes);
// Compares in a time that tells nothing of where they differ.
bool sameKey(std::string_view expected, std::string_view given);

// True for variables vkfreq takes from the bridge, never from the DOS side:
// the drive mappings, the door memory image, COMSPEC (no DOS interpreter
// runs on the host), PATH, and what the host's loader and C library read.
bool bridgeOwnsVariable(std::string_view name);

// vkfreq's environment for a call: the DOS side's variables less the ones
// the bridge owns, VKFREQ_DRIVE_<letter> for each mapping, `own` (variables
// the bridge passes from its own environment), and VKFREQ_DOOR_MEMORY when
// `memoryImage` is not empty.
std::map<std::string, std::string> vkfreqEnvironment(const CallRequest& call, const DriveMap& drives,
                                                     const std::map<std::string, std::string>& own,
                                                     const std::filesystem::path& memoryImage);

}  // namespace vkfreq::tool::bridge
