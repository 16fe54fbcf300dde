/*
 * Takes snapshots of a directory tree as a map from relative path to bytes, and compares or
 * restores them. A test captures the tree before a run, captures it again afterwards, and hands
 * the second image to restore, which works out from the two maps what to remove and what to
 * rewrite. File access is binary throughout, so line ends and Ctrl-Z bytes survive unchanged.
 */
#include "board_image.h"

#include <fstream>
#include <stdexcept>

namespace vkfreq::testing {

namespace fs = std::filesystem;

namespace {

std::string readWhole(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(fs::file_size(file)), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!in)
        throw std::runtime_error("cannot read " + file.string());
    return bytes;
}

void writeWhole(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

BoardImage BoardImage::capture(const fs::path& root, const Part& part) {
    BoardImage image;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::string file = entry.path().lexically_relative(root).generic_string();
        // An empty std::function throws when called, so it is tested first.
        if (!part || part(file))
            image.files_.emplace(std::move(file), readWhole(entry.path()));
    }
    return image;
}

// The disk itself is not looked at: `current` must match it, or a changed file is left as it is.
void BoardImage::restore(const fs::path& root, const BoardImage& current) const {
    for (const auto& [file, bytes] : current.files_) {
        if (!contains(file))
            fs::remove(root / file);
    }
    for (const auto& [file, bytes] : files_) {
        const std::string* now = current.find(file);
        if (now == nullptr || *now != bytes)
            writeWhole(root / file, bytes);
    }
}

const std::string* BoardImage::find(std::string_view file) const {
    auto found = files_.find(file);
    return found == files_.end() ? nullptr : &found->second;
}

// The second loop adds just the names this image lacks, so no name appears twice.
std::vector<std::string> BoardImage::differencesFrom(const BoardImage& other) const {
    std::vector<std::string> differences;
    for (const auto& [file, bytes] : files_) {
        const std::string* theirs = other.find(file);
        if (theirs == nullptr || *theirs != bytes)
            differences.push_back(file);
    }
    for (const auto& [file, bytes] : other.files_) {
        if (!contains(file))
            differences.push_back(file);
    }
    return differences;
}

}  // namespace vkfreq::testing
