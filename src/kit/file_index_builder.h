// Makes a file index from download directories and the names of their files,
// as the board's own tools do: name entries sorted by key, the letter table,
// and the directories (numbered from 1, so the two tables never overlap).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "intake/file_index.h"

namespace vkfreq::kit {

struct IndexedDirectory {
    std::string directory;  // ends with its own separator
    std::vector<std::string> fileNames;
    // The extended kind's entries hold each file's size: by the position of
    // its name; 0 for a name without one. The standard kind holds no sizes.
    std::vector<std::uint32_t> fileSizes = {};
};

// True when `name` has an 8.3 key: a base of 1 to 8 characters, an extension
// of 0 to 3, one dot at most, no blank, control character, wildcard or
// separator.
bool fitsFileIndex(std::string_view name);

// Throws what buildFileIndex throws for this directory alone: for its name,
// or for one of its file names.
void requireIndexable(const IndexedDirectory& directory);

// The index's bytes in the kind asked for. std::invalid_argument for more
// names than the header can count, more directories than a path number can
// hold, a directory that is empty, longer than a path entry or holds a
// control character, and a name that does not fit the index.
std::string buildFileIndex(std::span<const IndexedDirectory> directories,
                           file_index::IndexKind kind = file_index::IndexKind::standard);

}  // namespace vkfreq::kit
