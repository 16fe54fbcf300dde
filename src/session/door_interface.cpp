#include "session/door_interface.h"

#include <limits>
#include <new>
#include <set>

#include "session/text.h"
#include "session/textio.h"

namespace vkfreq {
namespace {

// The bytes of `block` at `offset`. Bytes past its end count as 0, or are
// left out when the read is cut at the block's end.
std::string blockBytes(std::string_view block, std::size_t offset, std::size_t count, bool cutAtBlockEnd) {
    std::string bytes(offset < block.size() ? block.substr(offset, count) : std::string_view());
    if (!cutAtBlockEnd)
        bytes.resize(count, kNul);
    return bytes;
}

// Memory that cannot be read, or lies beyond what an address can name, reads
// as 0 like the bytes past the door's image.
std::string memoryBytes(platform::Host& host, std::uint64_t address, std::size_t count) {
    std::optional<std::string> bytes;
    if (address <= std::numeric_limits<std::uint32_t>::max()) {
        bytes = host.readDoorMemory(static_cast<std::uint32_t>(address), count);
    }
    if (!bytes)
        return std::string(count, kNul);
    bytes->resize(count, kNul);
    return *bytes;
}

std::uint64_t memoryAddress(std::uint16_t segment, std::uint64_t offset) {
    return std::uint64_t{segment} * kParagraphSize + offset;
}

std::size_t wordOffset(int n) {
    return 2 * (static_cast<std::size_t>(n) - 1);
}

}  // namespace

std::optional<DoorInterface> DoorInterface::loadInterfaceFile(platform::Host& host) {
    OpenFile file(host, kDoorInterfaceFile, OpenMode::readOnly, true);
    if (!file.isOpen())
        return std::nullopt;
    try {
        // Short reads happen only at the end of the file, so reading the sizes
        // and then all blocks at once consumes what the door's order of reads
        // would, and every byte the file lacks counts as 0.
        file.seekTo(kApiBlockSizesOffset);
        const std::string sizes = file.readBytes(kApiHeaderSize - kApiBlockSizesOffset);
        auto sizeOf = [&](std::size_t block) {
            return std::size_t{unpackUint16(blockBytes(sizes, 2 * block, 2, false))};
        };
        const std::size_t wordTableSize = sizeOf(0);
        const std::size_t secondBlockSize = sizeOf(1);
        const std::size_t stringTableSize = sizeOf(2);
        std::string blocks = file.readBytes(wordTableSize + secondBlockSize + stringTableSize);
        blocks.resize(wordTableSize + secondBlockSize + stringTableSize, kNul);
        DoorInterface door;
        door.wordTable_ = blocks.substr(0, wordTableSize);
        door.secondBlock_ = blocks.substr(wordTableSize, secondBlockSize);
        door.stringTable_ = blocks.substr(wordTableSize + secondBlockSize);
        return door;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<DoorInterface> DoorInterface::locateInterfaceInMemory(platform::Host& host,
                                                                    std::uint16_t segment) {
    // Words 2 and 3 in one read; word 3 locates block 2, which nothing reads.
    const std::optional<std::string> segments = host.readDoorMemory(
        static_cast<std::uint32_t>(memoryAddress(segment, wordOffset(kStringTableSegmentWord))),
        2 * (kSecondBlockSegmentWord - kStringTableSegmentWord + 1));
    if (!segments)
        return std::nullopt;
    DoorInterface door;
    door.source_ = Source::memory;
    door.host_ = &host;
    door.wordTableSegment_ = segment;
    door.stringTableSegment_ = unpackUint16(*segments);
    return door;
}

DoorInterface DoorInterface::fromBlocks(std::string wordTable, std::string secondBlock,
                                        std::string stringTable) {
    DoorInterface door;
    door.wordTable_ = std::move(wordTable);
    door.secondBlock_ = std::move(secondBlock);
    door.stringTable_ = std::move(stringTable);
    return door;
}

std::uint16_t DoorInterface::fetchWord(int n) const {
    if (n < 1)
        return 0;
    return unpackUint16(wordTableBytes(wordOffset(n), 2));
}

std::string DoorInterface::fetchString(int index, bool trim) const { return walk(index, trim, nullptr); }

DoorInterface::StringEntry DoorInterface::stringEntry(int index) const {
    if (index < 0)
        return {};
    const std::string entry =
        stringTableBytes(kStringEntrySize * static_cast<std::size_t>(index), kStringEntrySize, false);
    return {unpackUint16(entry), unpackUint16(entry.substr(2)), unpackInt16(entry.substr(4))};
}

DoorInterface::LinkWalk DoorInterface::walkLinks(int index) const {
    LinkWalk trace;
    walk(index, false, &trace);
    return trace;
}

std::string DoorInterface::walk(int index, bool trim, LinkWalk* trace) const {
    if (index < 0)
        return "";
    // The entry the walk starts from counts as visited: a link back to it is
    // a cycle too.
    std::set<int> visited{index};
    for (int current = index;;) {
        if (trace)
            trace->entries.push_back(current);
        const auto [segment, offset, length] = stringEntry(current);
        std::string result;
        int next = 0;
        if (length > 0) {
            const auto count = static_cast<std::size_t>(length);
            if (segment == 0) {
                result = stringTableBytes(offset, count, true);
            } else if (source_ == Source::memory) {
                result = absoluteMemory(segment, offset, count);
            }
            if (result.starts_with(kLinkPrefix)) {
                next = static_cast<std::int16_t>(
                    parseInteger(std::string_view(result).substr(kLinkPrefix.size())));
            } else if (trim) {
                result = trimRight(cutAtNul(result));
            }
        }
        if (next <= 0)
            return result;
        if (!visited.insert(next).second) {
            if (trace)
                trace->cycle = true;
            return "";
        }
        current = next;
    }
}

std::string DoorInterface::wordTableBytes(std::size_t offset, std::size_t count) const {
    if (source_ == Source::file)
        return blockBytes(wordTable_, offset, count, false);
    return memoryBytes(*host_, memoryAddress(wordTableSegment_, offset), count);
}

std::string DoorInterface::stringTableBytes(std::size_t offset, std::size_t count, bool cutAtBlockEnd) const {
    if (source_ == Source::file)
        return blockBytes(stringTable_, offset, count, cutAtBlockEnd);
    return memoryBytes(*host_, memoryAddress(stringTableSegment_, offset), count);
}

std::string DoorInterface::absoluteMemory(std::uint16_t segment, std::uint16_t offset,
                                          std::size_t count) const {
    return memoryBytes(*host_, memoryAddress(segment, offset), count);
}

}  // namespace vkfreq
