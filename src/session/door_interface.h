// The door interface: the word table, a second block and the string table
// that the mail door hands over, as the file VEKTA4.API or in its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "session/door_api_file.h"

namespace vkfreq {

// Memory form: words of block 1 that give the segments of blocks 3 and 2.
inline constexpr int kStringTableSegmentWord = 2;
inline constexpr int kSecondBlockSegmentWord = 3;
// A text that begins with this links to another entry: "#:12".
inline constexpr std::string_view kLinkPrefix = "#:";
// Memory form: the location (segment, offset) is the byte at
// segment * kParagraphSize + offset.
inline constexpr std::uint32_t kParagraphSize = 16;

// The items of the interface that the program reads. Words count from 1,
// strings from 0; protocol k has its group of strings at 4k + 16.
namespace door {
inline constexpr int kNodeNumberWord = 106;
inline constexpr int kUserSecurityWord = 110;
inline constexpr int kTransferRateWord = 135;
inline constexpr int kMinutesLeftWord = 198;
inline constexpr int kDoorHomeDirString = 4;
inline constexpr int kPacketWorkDirString = 5;
inline constexpr int kEstimateLowerString = 278;
inline constexpr int kEstimateUpperString = 279;
inline constexpr int kCallerNameString = 294;
inline constexpr int kProtocolLetterString = 372;
inline constexpr int kBbsIdString = 510;
inline constexpr int protocolDescriptionString(int protocolIndex) {
    return 4 * protocolIndex + 16;
}
inline constexpr int protocolLogVariableString(int protocolIndex) {
    return 4 * protocolIndex + 17;
}
}  // namespace door

// The interface as read at start-up. Both forms hold copies of what they
// read, so a DoorInterface needs nothing else while the program runs.
class DoorInterface {
public:
    enum class Source { file, memory };

    // Reads VEKTA4.API; nullopt when it cannot be opened.
    static std::optional<DoorInterface> loadInterfaceFile(platform::Host& host);
    // Block 1 at `segment` of the door's memory, of which it copies all that
    // a location can name; nullopt when that memory cannot be read on this
    // host.
    static std::optional<DoorInterface> locateInterfaceInMemory(platform::Host& host, std::uint16_t segment);
    // A file-form interface from blocks already in memory.
    static DoorInterface fromBlocks(DoorBlocks blocks);

    Source source() const { return source_; }
    // Word n (from 1) of the word table; 0 outside the block.
    std::uint16_t fetchWord(int n) const;
    // The text of entry `index` (from 0), "#:" links followed; with `trim`,
    // cut at its first NUL and right-trimmed of blanks.
    std::string fetchString(int index, bool trim = true) const;

    // String entry `index` as stored; 0 outside the block.
    StringEntry stringEntry(int index) const;
    // The entries a fetchString walk from `index` reads, in order, and whether
    // it ended on a link back to one of them (the text is then empty).
    struct LinkWalk {
        std::vector<int> entries;
        bool cycle = false;
    };
    LinkWalk walkLinks(int index) const;

private:
    DoorInterface() = default;
    std::string walk(int index, bool trim, LinkWalk* trace) const;
    // `count` bytes of block 1 or 3 at `offset`; bytes outside the block are 0.
    std::string wordTableBytes(std::size_t offset, std::size_t count) const;
    std::string stringTableBytes(std::size_t offset, std::size_t count, bool cutAtBlockEnd) const;
    std::string memoryBytes(std::uint16_t segment, std::size_t offset, std::size_t count) const;

    Source source_ = Source::file;
    // File form: the blocks as read.
    DoorBlocks blocks_;
    // Memory form: the door's memory from address 0, and where its blocks lie.
    std::string memory_;
    std::uint16_t wordTableSegment_ = 0;
    std::uint16_t stringTableSegment_ = 0;
};

}  // namespace vkfreq
