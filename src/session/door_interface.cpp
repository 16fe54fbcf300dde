#include "session/door_interface.h"

#include <new>
#include <set>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {
namespace {

// What a walk can reach from a segment's start: the 32768 entries a link can
// name, which lie further out than a 16-bit offset and the longest text.
constexpr std::size_t kSegmentReach = 32768 * StringEntry::kSize;
static_assert(kSegmentReach >= 0xFFFF + 0x7FFF);
// Every byte that a location and the text or entry at it can name. The door
// keeps its blocks unchanged while the program runs, so one copy taken at
// start-up serves every fetch.
constexpr std::size_t kMemorySpan = std::size_t{0xFFFF} * kParagraphSize + kSegmentReach;

// The bytes of `block` at `offset`. Bytes past its end count as 0, or are
// left out when the read is cut at the block's end.
std::string blockBytes(std::string_view block, std::size_t offset, std::size_t count, bool cutAtBlockEnd) {
    std::string bytes(offset < block.size() ? block.substr(offset, count) : std::string_view());
    if (!cutAtBlockEnd)
        bytes.resize(count, kNul);
    return bytes;
}

std::size_t wordOffset(int n) {
    return 2 * (static_cast<std::size_t>(n) - 1);
}

}  // namespace

std::optional<DoorInterface> DoorInterface::loadInterfaceFile(platform::Host& host) {
    OpenFile file(host, kDoorInterfaceFile, platform::OpenMode::readOnly, true);
    if (!file.isOpen())
        return std::nullopt;
    try {
        // Short reads happen only at the end of the file, so reading the sizes
        // and then all blocks at once consumes what the door's order of reads
        // would, and every byte the file lacks counts as 0.
        file.seekTo(door_api::kBlockSizesOffset);
        const DoorBlockSizes sizes = decodeBlockSizes(file.readBytes(door_api::kBlockSizesWidth));
        return fromBlocks(decodeBlocks(sizes, file.readBytes(sizes.total())));
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

std::optional<DoorInterface> DoorInterface::locateInterfaceInMemory(platform::Host& host,
                                                                    std::uint16_t segment) {
    std::optional<std::string> memory = host.readDoorMemory(0, kMemorySpan);
    if (!memory)
        return std::nullopt;
    DoorInterface door;
    door.source_ = Source::memory;
    door.memory_ = std::move(*memory);
    door.wordTableSegment_ = segment;
    // Word 3 locates block 2, which nothing reads.
    door.stringTableSegment_ = unpackUint16(door.wordTableBytes(wordOffset(kStringTableSegmentWord), 2));
    return door;
}

DoorInterface DoorInterface::fromBlocks(DoorBlocks blocks) {
    DoorInterface door;
    door.blocks_ = std::move(blocks);
    return door;
}

std::uint16_t DoorInterface::fetchWord(int n) const {
    if (n < 1)
        return 0;
    return unpackUint16(wordTableBytes(wordOffset(n), 2));
}

std::string DoorInterface::fetchString(int index, bool trim) const {
    return walk(index, trim, nullptr);
}

StringEntry DoorInterface::stringEntry(int index) const {
    if (index < 0)
        return {};
    return StringEntry::decode(
        stringTableBytes(StringEntry::kSize * static_cast<std::size_t>(index), StringEntry::kSize, false));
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
    // a cycle too. Taken in at the first link: most entries hold none.
    std::set<int> visited;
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
                result = memoryBytes(segment, offset, count);
            }
            if (result.starts_with(kLinkPrefix)) {
                next = static_cast<std::int16_t>(
                    parseInteger(std::string_view(result).substr(kLinkPrefix.size())));
            } else if (trim) {
                // A part of the text, cut where it stands.
                result.resize(trimmedRight(std::string_view(result).substr(0, result.find(kNul))).size());
            }
        }
        if (next <= 0)
            return result;
        if (visited.empty())
            visited.insert(index);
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
        return blockBytes(blocks_.wordTable, offset, count, false);
    return memoryBytes(wordTableSegment_, offset, count);
}

std::string DoorInterface::stringTableBytes(std::size_t offset, std::size_t count, bool cutAtBlockEnd) const {
    if (source_ == Source::file)
        return blockBytes(blocks_.stringTable, offset, count, cutAtBlockEnd);
    return memoryBytes(stringTableSegment_, offset, count);
}

// Memory beyond the copy reads as 0, like the bytes past the door's image.
std::string DoorInterface::memoryBytes(std::uint16_t segment, std::size_t offset, std::size_t count) const {
    const std::uint64_t address = std::uint64_t{segment} * kParagraphSize + offset;
    return blockBytes(memory_, address < memory_.size() ? static_cast<std::size_t>(address) : memory_.size(),
                      count, false);
}

}  // namespace vkfreq
