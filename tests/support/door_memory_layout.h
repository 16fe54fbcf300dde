// The door interface as a door keeps it in its memory, for the memory form:
// block 1 (the word table) first, block 3 (the string table) from the next
// paragraph on, and word 2 of block 1 naming block 3's segment.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vkfreq::testing {

struct DoorMemoryLayout {
    // Word 2 holds block 3's paragraph counted from block 1's; whoever puts
    // the bytes at a segment adds that segment to it.
    std::string bytes;
    std::uint16_t stringTableParagraph = 0;
};

// The layout of the blocks of a VEKTA4.API file.
DoorMemoryLayout doorMemoryLayout(std::string_view interfaceFile);

// A memory image (address 0 on) with the layout placed at `segment` and its
// word 2 made absolute.
std::string doorMemoryImage(const DoorMemoryLayout& layout, std::uint16_t segment);

}  // namespace vkfreq::testing
