// File indexes: one binary file that lists, sorted, the file names of many
// download directories with the directory of each name. The board's tools
// build them (and so does the kit); intake only looks names up.
//
// Two kinds, told apart by byte 127 of the 128-byte header. Little-endian:
// the header begins with the name count and the first entry number of each
// letter A..Z (2-byte words in the standard kind, 4-byte in the extended
// kind, which CD-ROM collections of more than 65,535 names need); name entry
// m (m = 1..nameCount) follows at 128 + size m; path entry p at
// 128 + size nameCount + 64 p. A name entry is the 11-character key and the
// path number (signed, as wide as the counts); the extended kind adds the
// file's size, which a lookup does not use (the file is measured on disk).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "intake/intake_observer.h"
#include "platform/host.h"

namespace vkfreq {

namespace file_index {
inline constexpr std::size_t kHeaderSize = 128;
inline constexpr std::size_t kLetterCount = 26;
inline constexpr std::size_t kNameCountOffset = 0;
// 1 marks the extended kind; the standard kind leaves it 0 with the rest of
// its header after the letter table.
inline constexpr std::size_t kKindOffset = 127;
inline constexpr char kExtendedKindMark = 1;

inline constexpr std::size_t kKeyWidth = 11;
inline constexpr std::size_t kKeyExtensionPosition = 8;  // 0-based: the ninth character
inline constexpr std::size_t kKeyExtensionWidth = 3;

inline constexpr std::size_t kPathNumberOffset = kKeyWidth;  // in a name entry, after the key
inline constexpr std::size_t kPathEntrySize = 64;

enum class IndexKind { standard, extended };

// Where one kind of index keeps its counts and entries.
struct Layout {
    IndexKind kind;
    std::size_t countWidth;       // the name count and each letter start, unsigned
    std::size_t nameEntrySize;    // the key, the path number, then whatever the kind adds
    std::size_t pathNumberWidth;  // signed
    std::int64_t maxNames;        // the largest count the header can hold
    std::int64_t maxPathNumber;

    // Letter 1 is A, 26 is Z.
    constexpr std::size_t letterStartOffset(std::size_t letter) const {
        return kNameCountOffset + countWidth * letter;
    }
    constexpr std::int64_t nameEntryOffset(std::int64_t number) const {
        return static_cast<std::int64_t>(kHeaderSize) + static_cast<std::int64_t>(nameEntrySize) * number;
    }
    constexpr std::int64_t pathEntryOffset(std::int64_t nameCount, std::int64_t number) const {
        return nameEntryOffset(nameCount) + static_cast<std::int64_t>(kPathEntrySize) * number;
    }
};

inline constexpr Layout kStandard{IndexKind::standard, 2, 13, 2, 65535, 32767};
inline constexpr Layout kExtended{IndexKind::extended, 4, 19, 4, 4294967295, 2147483647};
// The extended kind's name entries end with the file's size, unsigned.
inline constexpr std::size_t kFileSizeOffset = kPathNumberOffset + kExtended.pathNumberWidth;
inline constexpr std::size_t kFileSizeWidth = 4;
static_assert(kFileSizeOffset + kFileSizeWidth == kExtended.nameEntrySize);

// The kind byte 127 of the header gives; a header read short is the standard kind.
const Layout& layoutOf(std::string_view header);
// The unsigned count at `offset` of the header; missing bytes count as 0.
std::int64_t countAt(std::string_view header, std::size_t offset, const Layout& layout);
// The signed path number of a name entry.
std::int64_t pathNumberOf(std::string_view nameEntry, const Layout& layout);
}  // namespace file_index

// The 11-character key of an upper-case name: the part before the first dot
// from position 1, the part after it from position 9 (over what is there).
std::string indexKey(std::string_view upperCaseName);

// 0 for a first character below "A", 1..26 for "A".."Z", 26 above "Z".
int letterBucket(std::string_view upperCaseName);

// The directory the index records for the name (as written, cut in front of
// its first NUL), or nullopt: index missing, name not held, or an entry that
// cannot be read whole. Either kind; the header is read once. `line` is the
// path-list line that names the index, for the observer.
std::optional<std::string> lookupInIndex(platform::Host& host, std::string_view indexFile,
                                         std::string_view upperCaseName, int line = 0,
                                         IntakeObserver& observer = IntakeObserver::none());

}  // namespace vkfreq
