// Writers of the door interface: the file VEKTA4.API, and an image of the
// door's memory for the memory form. Both refuse, with std::invalid_argument,
// what the interface cannot hold.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "session/door_api_file.h"

namespace vkfreq::kit {

struct DoorInterfaceDescription {
    std::uint16_t leadingWord = 0;  // the file's first word, which no reader interprets
    // Word number (from 1) to its value; words not named are 0.
    std::map<int, std::uint16_t> words{};
    // Entry number (from 0) to its text; a link is a text such as "#:12".
    // Entries not named are empty (length 0).
    std::map<int, std::string> strings{};
    // Entries written exactly as given, texts nowhere: lengths, offsets and
    // segments that no well-behaved door writes.
    std::map<int, StringEntry> rawEntries{};
    std::string secondBlock{};
    // Memory form only: strings whose texts lie in a segment of their own,
    // outside the string table's block.
    std::set<int> farStrings{};
};

// The bytes of VEKTA4.API.
std::string doorApiFile(const DoorInterfaceDescription& description);

// The three blocks as a reader holds them (for DoorInterface::fromBlocks).
DoorBlocks doorBlocks(const DoorInterfaceDescription& description);

// Where the memory image puts each block, as paragraph numbers (segments).
struct DoorMemoryLayout {
    std::uint16_t wordTableSegment = 0x1000;  // the number after "IP=" on the command line
    std::uint16_t stringTableSegment = 0x2000;
    std::uint16_t secondBlockSegment = 0x3000;
    std::uint16_t farTextSegment = 0x4000;
};

// A byte image of the door's memory from address 0: block 1 at its segment
// with words 2 and 3 naming the segments of blocks 3 and 2, the blocks at
// offset 0 of their segments, far texts at farTextSegment. Words 2 and 3 of
// the description must be left unset, and no two regions may overlap.
std::string doorMemoryImage(const DoorInterfaceDescription& description, const DoorMemoryLayout& layout);

}  // namespace vkfreq::kit
