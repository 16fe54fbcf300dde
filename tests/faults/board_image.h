// The files of a board directory and their bytes, to compare a board before
// and after a run and to put it back as it was for the next one.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::testing {

class BoardImage {
public:
    // Decides which files of a directory an image holds.
    using Part = std::function<bool(std::string_view file)>;

    // Every regular file below `root` that belongs to `part` (all of them
    // without one), keyed by its path relative to `root` with "/" between
    // the components.
    static BoardImage capture(const std::filesystem::path& root, const Part& part = {});

    // Makes `root`, whose files of the same part are `current` now, hold this
    // image again: only the files that differ are written, the ones `current`
    // adds removed.
    void restore(const std::filesystem::path& root, const BoardImage& current) const;

    bool contains(std::string_view file) const { return files_.find(file) != files_.end(); }
    // The file's bytes; nullptr when the image has no such file.
    const std::string* find(std::string_view file) const;
    const std::map<std::string, std::string, std::less<>>& files() const { return files_; }

    // The files that are missing from one of the images or differ.
    std::vector<std::string> differencesFrom(const BoardImage& other) const;
    bool operator==(const BoardImage& other) const = default;

private:
    std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace vkfreq::testing
