/*
 * Checks the byte layout that encodeDoorApiFile and decodeDoorApiFile share: a leading word, three
 * block sizes, then the word table, the second block and the string table back to back. Numbers
 * are 16 bits, low byte first. Decoding does not fail on short input but fills up with zeros.
 */
#include "session/door_api_file.h"

#include <gtest/gtest.h>

#include <string>

namespace vkfreq {
namespace {

using namespace std::string_literals;

TEST(DoorApiFile, DecodesWhatItEncodes) {
    // The sizes are 3, 6 and 10, the last being a 6-byte entry plus "text"; they add up to the 19
    // checked below. The bytes appended after them must not end up in a block.
    const DoorBlocks blocks{"\x01\x02\x03"s, "second"s, StringEntry{0x4000, 12, -2}.encode() + "text"};
    const std::string bytes = encodeDoorApiFile(0xBBAA, blocks) + "after the blocks";
    EXPECT_EQ(bytes.substr(0, door_api::kHeaderSize), "\xAA\xBB\x03\x00\x06\x00\x0a\x00"s);

    const DoorApiFile file = decodeDoorApiFile(bytes);
    EXPECT_EQ(file.leadingWord, 0xBBAA);
    EXPECT_EQ(file.sizes.total(), 19u);
    EXPECT_EQ(file.blocks.wordTable, blocks.wordTable);
    EXPECT_EQ(file.blocks.secondBlock, blocks.secondBlock);
    EXPECT_EQ(file.blocks.stringTable, blocks.stringTable);
    const StringEntry entry = StringEntry::decode(file.blocks.stringTable);
    EXPECT_EQ(entry.segment, 0x4000);
    EXPECT_EQ(entry.offset, 12);
    EXPECT_EQ(entry.length, -2);
}

// As the program reads the file: every byte the file lacks counts as 0.
TEST(DoorApiFile, AShortFileHasItsMissingBytesZero) {
    // The sizes decide how long a block is, not the bytes present: sizes 2, 0 and 3 followed by a
    // lone A give "A\0", "" and three zeros. In the cut header, the second size has only its low
    // byte 1 and the third counts as 0.
    struct Case {
        const char* label;
        std::string bytes;
        DoorBlocks blocks;
    } cases[] = {
        {"no file at all", "", {}},
        {"a header cut in its sizes", "\x00\x00\x02\x00\x01"s, {"\x00\x00"s, "\x00"s, ""}},
        {"blocks cut short",
         "\x00\x00\x02\x00\x00\x00\x03\x00"
         "A"s,
         {"A\x00"s, "", "\x00\x00\x00"s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const DoorApiFile file = decodeDoorApiFile(c.bytes);
        EXPECT_EQ(file.blocks.wordTable, c.blocks.wordTable);
        EXPECT_EQ(file.blocks.secondBlock, c.blocks.secondBlock);
        EXPECT_EQ(file.blocks.stringTable, c.blocks.stringTable);
    }
    EXPECT_EQ(StringEntry::decode("\x05\x00\x07"s).offset, 7) << "an entry cut short";
}

}  // namespace
}  // namespace vkfreq
