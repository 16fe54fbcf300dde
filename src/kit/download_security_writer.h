// Makes a download security file: per line a download directory, a file
// pattern, the minimum security level for matching names, and marks.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vkfreq::kit {

struct DownloadSecurityLine {
    std::string directory;
    std::string pattern;
    std::int16_t minLevel = 0;
    std::string marks;  // "FREE" anywhere in it makes the directory free
};

// "directory,pattern,level,marks" lines ended with CR LF.
// std::invalid_argument for a text that would not read back as one field.
std::string downloadSecurityText(std::span<const DownloadSecurityLine> lines);

}  // namespace vkfreq::kit
