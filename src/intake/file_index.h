// File indexes: one binary file that lists, sorted, the file names of many
// download directories with the directory of each name. The board's tools
// build them (and so does the kit); intake only looks names up.
//
// Layout, little-endian: a 128-byte header whose first 27 words are the name
// count and the first entry number of each letter A..Z; name entry m
// (m = 1..nameCount) at 128 + 13 m; path entry p at 128 + 13 nameCount + 64 p.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vkfreq {

namespace file_index {
inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::size_t kLetterCount = 26;
// The header words read: the name count, then one word per letter.
inline constexpr std::size_t kHeaderWordsSize = 2 * (1 + kLetterCount);
inline constexpr std::size_t kNameCountOffset = 0;
inline constexpr std::size_t kLetterStartOffset = 2;  // letter A; B follows, ...

inline constexpr std::size_t kKeyWidth = 11;
inline constexpr std::size_t kKeyExtensionPosition = 8;  // 0-based: the ninth character
inline constexpr std::size_t kKeyExtensionWidth = 3;

inline constexpr std::size_t kNameEntrySize = 13;
inline constexpr std::size_t kPathNumberOffset = 11;  // signed 16-bit, after the key
inline constexpr std::size_t kPathEntrySize = 64;

// An index in the extended format, whose counts are 4-byte, holds this byte
// at this offset of the header; intake reads the standard format only.
inline constexpr std::size_t kExtendedFormatFlagOffset = 127;
inline constexpr char kExtendedFormatFlag = 1;

// The largest count the header's unsigned words can hold.
inline constexpr std::uint32_t kMaxNames = 65535;

constexpr std::int64_t nameEntryOffset(std::int64_t number) {
    return static_cast<std::int64_t>(kHeaderSize) + static_cast<std::int64_t>(kNameEntrySize) * number;
}
constexpr std::int64_t pathEntryOffset(std::int64_t nameCount, std::int64_t number) {
    return nameEntryOffset(nameCount) + static_cast<std::int64_t>(kPathEntrySize) * number;
}
}  // namespace file_index

// The 11-character key of an upper-case name: the part before the first dot
// from position 1, the part after it from position 9 (over what is there).
std::string indexKey(std::string_view upperCaseName);

// 0 for a first character below "A", 1..26 for "A".."Z", 26 above "Z".
int letterBucket(std::string_view upperCaseName);

// The directory the index records for the name (as written, cut in front of
// its first NUL), or nullopt: index missing, name not held, or an entry that
// cannot be read whole.
std::optional<std::string> lookupInIndex(platform::Host& host, std::string_view indexFile,
                                         std::string_view upperCaseName);

}  // namespace vkfreq
