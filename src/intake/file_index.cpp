#include "intake/file_index.h"

#include <array>
#include <cstring>

#include "session/text.h"
#include "session/textio.h"

namespace vkfreq {

using namespace file_index;

std::string indexKey(std::string_view upperCaseName) {
    std::string key(kKeyWidth, kBlank);
    std::size_t dot = upperCaseName.find('.');
    std::string_view base = upperCaseName.substr(0, dot);
    base.copy(key.data(), kKeyWidth);
    if (dot != std::string_view::npos) {
        upperCaseName.substr(dot + 1).copy(key.data() + kKeyExtensionPosition, kKeyExtensionWidth);
    }
    return key;
}

int letterBucket(std::string_view upperCaseName) {
    int c = firstCharCode(upperCaseName);
    if (c < 'A')
        return 0;
    if (c > 'Z')
        return static_cast<int>(kLetterCount);
    return c - 'A' + 1;
}

std::optional<std::string> lookupInIndex(platform::Host& host, std::string_view indexFile,
                                         std::string_view upperCaseName) {
    OpenFile index(host, indexFile, OpenMode::readOnly, true);
    if (!index.isOpen())
        return std::nullopt;
    std::string key = indexKey(upperCaseName);
    auto bucket = static_cast<std::size_t>(letterBucket(upperCaseName));

    // A header read short leaves its missing words 0.
    std::string header = index.readBytes(kHeaderWordsSize);
    header.resize(kHeaderWordsSize, kNul);
    std::array<std::int64_t, kLetterCount + 2> bounds{};
    std::int64_t nameCount = unpackUint16(std::string_view(header).substr(kNameCountOffset, 2));
    bounds[0] = 1;
    for (std::size_t letter = 1; letter <= kLetterCount; ++letter) {
        bounds[letter] =
            unpackUint16(std::string_view(header).substr(kLetterStartOffset + 2 * (letter - 1), 2));
    }
    bounds[kLetterCount + 1] = nameCount;

    std::int64_t lo = bounds[bucket];
    if (lo == 0)
        return std::nullopt;
    std::int64_t hi = nameCount;
    for (std::size_t k = bucket + 1; k < bounds.size(); ++k) {
        if (bounds[k] != 0) {
            hi = bounds[k];
            break;
        }
    }

    // The range includes the first entry of the next letter. A repeated
    // midpoint ends the search: once the range is empty at most one more
    // entry is read, even over entries that are not sorted.
    std::int64_t previous = 0;
    std::string entry;
    for (;;) {
        std::int64_t mid = (lo + hi) / 2;
        if (mid == previous)
            return std::nullopt;
        previous = mid;
        index.seekTo(nameEntryOffset(mid));
        entry = index.readBytes(kNameEntrySize);
        if (entry.size() < kNameEntrySize)
            return std::nullopt;
        int order = std::memcmp(entry.data(), key.data(), kKeyWidth);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid - 1;
        } else {
            break;
        }
    }

    std::int16_t pathNumber = unpackInt16(std::string_view(entry).substr(kPathNumberOffset, 2));
    if (pathNumber < 0)
        return std::nullopt;
    index.seekTo(pathEntryOffset(nameCount, pathNumber));
    std::string directory = cutAtNul(index.readBytes(kPathEntrySize));
    // An empty directory would put the name in the current directory, where
    // the board's own files lie, not in a download area.
    if (directory.empty())
        return std::nullopt;
    return directory;
}

}  // namespace vkfreq
