// The board's directory, where vkfreq runs: the commands that read a board
// as vkfreq does work from there, because every name of the board's files is
// taken from there (relative names, the length limit on names as formed,
// drives mapped to relative directories).
#pragma once

#include <filesystem>
#include <span>
#include <string>

namespace vkfreq::tool {

// The directory DIR names (the current directory without one), absolute and
// without a trailing separator. CommandError when it is no directory.
std::filesystem::path boardDirectory(std::span<const std::string> operands);

// The board's directory is the current directory while this lives.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& directory);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

}  // namespace vkfreq::tool
