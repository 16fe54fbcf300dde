/*
 * Creates a randomly named directory, reads and writes files below it as raw bytes, and removes
 * the tree in the destructor.
 */
#include "support/temp_dir.h"

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <system_error>

#include "support/literal_path.h"

namespace vkfreq::testing {

TempDir::TempDir() : TempDir(std::filesystem::temp_directory_path()) {}

TempDir::TempDir(const std::filesystem::path& base) {
    std::random_device random;
    // Only a taken name leads to another attempt; another error, such as a missing base, makes
    // create_directory throw at once.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path candidate = base / ("vkfreq-test-" + std::to_string(random()));
        // create_directory is false when the name is taken: try another.
        if (std::filesystem::create_directory(candidate)) {
            // Set only once the directory has been created here, so the destructor never removes
            // one that was there before.
            path_ = std::move(candidate);
            return;
        }
    }
    throw std::runtime_error("no free name for a temporary directory");
}

TempDir::~TempDir() {
    // Taking the error code keeps remove_all from throwing filesystem errors out of the
    // destructor.
    std::error_code ignored;
    // A file named like a device is removed as a file, not opened as the device.
    std::filesystem::remove_all(literalPath(path_), ignored);
}

std::string TempDir::file(std::string_view relative) const {
    return (path_ / relative).string();
}

void TempDir::write(std::string_view relative, std::string_view bytes) const {
    const std::filesystem::path target = path_ / relative;
    // For "A/B.TXT" this makes A; for a plain name the parent is path_, which exists already.
    std::filesystem::create_directories(target.parent_path());
    std::ofstream out(literalPath(target), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

std::string TempDir::read(std::string_view relative) const {
    std::ifstream in(path_ / relative, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vkfreq::testing
