// A directory only this user can enter, made anew under the system's
// temporary directory and removed with everything in it: what a call of the
// bridge keeps of a caller (the door's memory), and the demo's DOSBox.
#pragma once

#include <filesystem>

namespace vkfreq::tool::bridge {

class PrivateDirectory {
public:
    // path() is empty when no directory could be made.
    PrivateDirectory();
    ~PrivateDirectory();
    PrivateDirectory(const PrivateDirectory&) = delete;
    PrivateDirectory& operator=(const PrivateDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace vkfreq::tool::bridge
