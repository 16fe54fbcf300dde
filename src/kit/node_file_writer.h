// Writer of the board's node file PCBOARD.SYS: the fields the program reads
// at their offsets, filler everywhere else.
#pragma once

#include <cstddef>
#include <string>

namespace vkfreq::kit {

// The length of a node file as the board writes it.
inline constexpr std::size_t kNodeFileLength = 128;

struct NodeFileDescription {
    char graphicsLetter = 'N';
    std::string languageExtension{};  // up to 4 bytes, filled with blanks
    std::string userName{};           // up to 25 bytes, filled with blanks
    // The file is cut to this length: shorter than the fields reach for a
    // node file that ends early.
    std::size_t length = kNodeFileLength;
};

// Throws std::invalid_argument for a field that does not fit its width.
std::string nodeFileBytes(const NodeFileDescription& description);

}  // namespace vkfreq::kit
