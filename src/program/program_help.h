// What vkfreq says about itself when asked from a shell. The door never passes
// these words, so no door run changes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkfreq {

// The usage for a command line of exactly "--help", the version for exactly
// "--version"; nullopt for every other command line, which runs the start-up.
std::optional<std::string> programHelp(std::string_view commandLine);

}  // namespace vkfreq
