// How the tools show what they read: names and texts quoted so that no byte
// of a caller's or a board's making reaches the terminal raw, counts with
// their nouns, and places in files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vkfreq::tool {

// Appends the byte as the tools show it: printable ASCII as it stands, every
// other byte as \xHH. A file name or a caller's text may hold ESC, CR or
// bytes that a terminal takes for controls; none reaches it raw.
void appendShown(std::string& out, char byte);
// The text in double quotes, each byte as appendShown shows it.
std::string quoted(std::string_view text);
// "1 name", "2 names".
std::string counted(std::int64_t count, std::string_view singular, std::string_view plural);
std::string linePlace(int line);
std::string offsetPlace(std::int64_t offset);

}  // namespace vkfreq::tool
