/*
 * Builds the memory picture of a door's interface from the blocks of its file. doorMemoryLayout
 * makes a relocatable form whose segment word counts from the layout's own start, and
 * doorMemoryImage places a copy at a segment and adds that segment to the word.
 */
#include "support/door_memory_layout.h"

#include "session/door_api_file.h"
#include "session/door_interface.h"
#include "text/textio.h"

namespace vkfreq::testing {

namespace {

// Words are numbered from 1 and two bytes wide, so word 2 starts at offset 2.
constexpr std::size_t kStringTableWordOffset = 2 * (kStringTableSegmentWord - 1);

// Stores the low byte first: 0x1234 becomes 0x34, 0x12. Both bytes must already exist in the
// string.
void putWord(std::string& bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>(value >> 8);
}

}  // namespace

DoorMemoryLayout doorMemoryLayout(std::string_view interfaceFile) {
    const DoorBlockSizes sizes =
        decodeBlockSizes(interfaceFile.substr(door_api::kBlockSizesOffset, door_api::kBlockSizesWidth));
    const DoorBlocks blocks = decodeBlocks(sizes, interfaceFile.substr(door_api::kHeaderSize));
    DoorMemoryLayout layout;
    layout.bytes = blocks.wordTable;
    // A short word table is padded so that the segment word lies inside it when putWord writes
    // there.
    layout.bytes.resize(std::max(layout.bytes.size(), kStringTableWordOffset + 2), '\0');
    // Rounds up to a whole paragraph: with 16-byte paragraphs, 35 bytes give 3, and the string
    // table starts at byte 48.
    layout.stringTableParagraph =
        static_cast<std::uint16_t>((layout.bytes.size() + kParagraphSize - 1) / kParagraphSize);
    layout.bytes.resize(layout.stringTableParagraph * kParagraphSize, '\0');
    layout.bytes += blocks.stringTable;
    putWord(layout.bytes, kStringTableWordOffset, layout.stringTableParagraph);
    return layout;
}

std::string doorMemoryImage(const DoorMemoryLayout& layout, std::uint16_t segment) {
    std::string image(std::size_t{segment} * kParagraphSize, '\0');
    image += layout.bytes;
    // Overwrites the relative value in the image only; paragraph 3 placed at segment 0x100 becomes
    // 0x103.
    putWord(image, std::size_t{segment} * kParagraphSize + kStringTableWordOffset,
            static_cast<std::uint16_t>(layout.stringTableParagraph + segment));
    return image;
}

}  // namespace vkfreq::testing
