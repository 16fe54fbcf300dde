// Makes a download path list: one line per download directory (ending with
// its own separator) or, marked with "%", per file index.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vkfreq::kit {

// The line that names a file index; std::invalid_argument for an empty name.
std::string indexLine(std::string_view indexFile);

// The lines, each ended with CR LF. std::invalid_argument for an empty line
// (readers skip it) or one holding a control character.
std::string downloadPathListText(std::span<const std::string> lines);

}  // namespace vkfreq::kit
