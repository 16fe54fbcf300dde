// Numbers as a sysop writes them in arguments and in descriptions.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vkfreq::tool {

// An optional "-", then decimal digits or "0x" and hexadecimal digits, and
// nothing else; nullopt for any other text and for a value outside
// [low, high].
std::optional<std::int64_t> parseNumber(std::string_view text, std::int64_t low, std::int64_t high);

}  // namespace vkfreq::tool
