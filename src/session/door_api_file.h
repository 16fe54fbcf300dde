// VEKTA4.API, the file form of the door interface: a word the door writes,
// the sizes of the three blocks, then the blocks. Its layout, its decoding and
// its encoding live here for the program, the kit's writer and the tools alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vkfreq {

inline constexpr std::string_view kDoorInterfaceFile = "VEKTA4.API";

namespace door_api {
inline constexpr std::size_t kBlockSizesOffset = 2;
inline constexpr std::size_t kBlockSizesWidth = 6;  // three unsigned 16-bit sizes
inline constexpr std::size_t kHeaderSize = kBlockSizesOffset + kBlockSizesWidth;
}  // namespace door_api

// The three blocks: the word table, a second block that nothing reads, and
// the string table.
struct DoorBlocks {
    std::string wordTable{};
    std::string secondBlock{};
    std::string stringTable{};
};

struct DoorBlockSizes {
    std::size_t wordTable = 0;
    std::size_t secondBlock = 0;
    std::size_t stringTable = 0;

    std::size_t total() const { return wordTable + secondBlock + stringTable; }
};

// One entry of the string table: the text's segment (0: the table's own
// block), its offset, and its length (0 or negative: empty).
struct StringEntry {
    static constexpr std::size_t kSize = 6;

    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    std::int16_t length = 0;

    // Decodes the entry's bytes; missing ones count as 0.
    static StringEntry decode(std::string_view bytes);
    std::string encode() const;
};

// The sizes the header gives, from its bytes at kBlockSizesOffset on; bytes
// missing count as 0.
DoorBlockSizes decodeBlockSizes(std::string_view sizeBytes);
// The blocks from the bytes that follow the header, as the program reads
// them: bytes the file lacks count as 0, bytes after the blocks are not read.
DoorBlocks decodeBlocks(const DoorBlockSizes& sizes, std::string_view blockBytes);

// A whole VEKTA4.API as the program reads it.
struct DoorApiFile {
    std::uint16_t leadingWord = 0;  // written by the door, interpreted by nobody
    DoorBlockSizes sizes;
    DoorBlocks blocks;
};
DoorApiFile decodeDoorApiFile(std::string_view fileBytes);
// The file's bytes; every block must be at most 65535 bytes long.
std::string encodeDoorApiFile(std::uint16_t leadingWord, const DoorBlocks& blocks);

}  // namespace vkfreq
