/*
 * Returns the path unchanged, since POSIX paths reserve no device names.
 */
#include "support/literal_path.h"

namespace vkfreq::testing {

std::filesystem::path literalPath(const std::filesystem::path& path) {
    return path;
}

}  // namespace vkfreq::testing
