#include "session/door_api_file.h"

#include "text/text.h"

namespace vkfreq {
namespace {

// substr throws when its start lies past the end, so such a slice is empty instead.
std::string_view piece(std::string_view bytes, std::size_t at, std::size_t count) {
    return at < bytes.size() ? bytes.substr(at, count) : std::string_view{};
}

std::string packWord(std::size_t value) {
    return packInt16(static_cast<std::int16_t>(static_cast<std::uint16_t>(value)));
}

}  // namespace

StringEntry StringEntry::decode(std::string_view bytes) {
    return {unpackUint16(piece(bytes, 0, 2)), unpackUint16(piece(bytes, 2, 2)),
            unpackInt16(piece(bytes, 4, 2))};
}

std::string StringEntry::encode() const {
    return packWord(segment) + packWord(offset) + packInt16(length);
}

DoorBlockSizes decodeBlockSizes(std::string_view sizeBytes) {
    return {unpackUint16(piece(sizeBytes, 0, 2)), unpackUint16(piece(sizeBytes, 2, 2)),
            unpackUint16(piece(sizeBytes, 4, 2))};
}

DoorBlocks decodeBlocks(const DoorBlockSizes& sizes, std::string_view blockBytes) {
    std::string bytes(piece(blockBytes, 0, sizes.total()));
    // Padding to the full total keeps the cuts below in range: sizes 4, 2 and 6 with only 5 bytes
    // given make 12 bytes, the last 7 of them NUL.
    bytes.resize(sizes.total(), kNul);
    return {bytes.substr(0, sizes.wordTable), bytes.substr(sizes.wordTable, sizes.secondBlock),
            bytes.substr(sizes.wordTable + sizes.secondBlock)};
}

DoorApiFile decodeDoorApiFile(std::string_view fileBytes) {
    DoorApiFile file;
    file.leadingWord = unpackUint16(piece(fileBytes, 0, 2));
    file.sizes = decodeBlockSizes(piece(fileBytes, door_api::kBlockSizesOffset, door_api::kBlockSizesWidth));
    file.blocks = decodeBlocks(file.sizes, piece(fileBytes, door_api::kHeaderSize, file.sizes.total()));
    return file;
}

std::string encodeDoorApiFile(std::uint16_t leadingWord, const DoorBlocks& blocks) {
    return packWord(leadingWord) + packWord(blocks.wordTable.size()) + packWord(blocks.secondBlock.size()) +
           packWord(blocks.stringTable.size()) + blocks.wordTable + blocks.secondBlock + blocks.stringTable;
}

}  // namespace vkfreq
