// How the tools show what they read: names and texts quoted so that no byte
// of a caller's or a board's making reaches the terminal raw, counts with
// their nouns, places in files, and commands a sysop can run as shown.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::tool {

// Appends the byte as the tools show it: printable ASCII as it stands, every
// other byte as \xHH. A file name or a caller's text may hold ESC, CR or
// bytes that a terminal takes for controls; none reaches it raw.
void appendShown(std::string& out, char byte);
// The text with each byte as appendShown shows it.
std::string shown(std::string_view text);
// The text in double quotes, each byte as appendShown shows it.
std::string quoted(std::string_view text);
// Writes a report to the terminal: each byte as appendShown shows it, but
// for the line ends that lay the report out. Text already shown passes as it
// stands.
void writeShown(std::ostream& out, std::string_view report);

// "1 name", "2 names".
std::string counted(std::int64_t count, std::string_view singular, std::string_view plural);
// "3", "3-5", "3-5, 9": ascending numbers with their runs joined.
std::string numberRuns(const std::vector<std::int64_t>& numbers);
std::string linePlace(int line);
std::string offsetPlace(std::int64_t offset);

// The argument as a command line takes it back, in a POSIX shell and in
// Windows' command interpreter alike where the text allows: as it stands
// when it holds no byte either would read, else in double quotes; single
// quotes (a POSIX shell's only) for what double quotes cannot carry.
std::string commandWord(std::string_view argument);

}  // namespace vkfreq::tool
