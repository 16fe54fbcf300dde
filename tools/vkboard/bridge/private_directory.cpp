#include "bridge/private_directory.h"

#include <random>
#include <string>
#include <system_error>

namespace vkfreq::tool::bridge {

namespace fs = std::filesystem;

PrivateDirectory::PrivateDirectory() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    std::random_device random;
    // A name another user made first is not taken: create_directory fails
    // on one that exists.
    for (int attempt = 0; !error && attempt < 16 && path_.empty(); ++attempt) {
        const fs::path candidate = base / ("vkboard-bridge-" + std::to_string(random()));
        if (fs::create_directory(candidate, error)) {
            fs::permissions(candidate, fs::perms::owner_all, error);
            path_ = candidate;
        }
        error.clear();
    }
}

PrivateDirectory::~PrivateDirectory() {
    std::error_code error;
    if (!path_.empty())
        fs::remove_all(path_, error);
}

}  // namespace vkfreq::tool::bridge
