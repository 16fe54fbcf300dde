// A directory of its own under the system's temporary directory, removed with
// everything in it when the TempDir goes away.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vkfreq::testing {

class TempDir {
public:
    TempDir();
    // Below `base` instead of the system's temporary directory.
    explicit TempDir(const std::filesystem::path& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // path() / relative, as a string.
    std::string file(std::string_view relative) const;

    // Writes `bytes` to the file, creating the directories leading to it; a
    // file named like a device too.
    void write(std::string_view relative, std::string_view bytes) const;
    // The file's bytes; "" when it cannot be read.
    std::string read(std::string_view relative) const;

private:
    std::filesystem::path path_;
};

}  // namespace vkfreq::testing
