#include "support/literal_path.h"

namespace vkfreq::testing {

// The extended form hands the file system the components as they stand.
std::filesystem::path literalPath(const std::filesystem::path& path) {
    return std::filesystem::path(
        L"\\\\?\\" + std::filesystem::absolute(path).lexically_normal().make_preferred().wstring());
}

}  // namespace vkfreq::testing
