// Checks shared by the kit's text-file writers: what a field or a line may
// hold so that the board's readers read back exactly what was written.
#pragma once

#include <string_view>

namespace vkfreq::kit {

// A line of a text file: no byte below 32 (line ends, Ctrl-Z, NUL).
void requireLineText(std::string_view text, std::string_view what);
// A comma-separated field: a line text without commas that neither starts
// with a blank (readers skip it) nor with a double quote (it would open a
// quoted field).
void requireFieldText(std::string_view text, std::string_view what);

}  // namespace vkfreq::kit
