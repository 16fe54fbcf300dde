#include "intake/file_index.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "text/text.h"
#include "text/textio.h"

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

namespace file_index {

const Layout& layoutOf(std::string_view header) {
    return header.size() > kKindOffset && header[kKindOffset] == kExtendedKindMark ? kExtended : kStandard;
}

std::int64_t countAt(std::string_view header, std::size_t offset, const Layout& layout) {
    std::string_view bytes = offset < header.size() ? header.substr(offset, layout.countWidth) : "";
    return layout.countWidth == 2 ? std::int64_t{unpackUint16(bytes)}
                                  : std::int64_t{static_cast<std::uint32_t>(unpackInt32(bytes))};
}

std::int64_t pathNumberOf(std::string_view nameEntry, const Layout& layout) {
    std::string_view bytes =
        nameEntry.substr(std::min(kPathNumberOffset, nameEntry.size()), layout.pathNumberWidth);
    return layout.pathNumberWidth == 2 ? std::int64_t{unpackInt16(bytes)} : std::int64_t{unpackInt32(bytes)};
}

}  // namespace file_index

std::optional<std::string> lookupInIndex(platform::Host& host, std::string_view indexFile,
                                         std::string_view upperCaseName, int line, IntakeObserver& observer) {
    OpenFile index(host, indexFile, platform::OpenMode::readOnly, true);
    observer.indexConsulted(line, indexFile, index.isOpen());
    if (!index.isOpen())
        return std::nullopt;
    std::string key = indexKey(upperCaseName);
    auto bucket = static_cast<std::size_t>(letterBucket(upperCaseName));

    // One read gives the counts and the kind; a header read short leaves its
    // missing bytes 0, which is the standard kind. Reads go to room at hand:
    // a lookup is a few small reads.
    std::array<char, kHeaderSize> headerBytes;
    const std::string_view header(headerBytes.data(), index.readBlock(headerBytes.data(), kHeaderSize));
    const Layout& layout = layoutOf(header);
    const std::int64_t nameCount = countAt(header, kNameCountOffset, layout);
    // Where the entries of bucket k start: names below "A" from the first
    // entry, the letters where the header says, and past them the end. Only
    // the name's bucket and the next one that starts anywhere are read.
    auto startOf = [&](std::size_t k) -> std::int64_t {
        if (k == 0)
            return 1;
        return k <= kLetterCount ? countAt(header, layout.letterStartOffset(k), layout) : nameCount;
    };
    std::int64_t lo = startOf(bucket);
    std::int64_t hi = nameCount;
    for (std::size_t k = bucket + 1; k <= kLetterCount + 1; ++k) {
        if (const std::int64_t start = startOf(k); start != 0) {
            hi = start;
            break;
        }
    }
    observer.indexRange(static_cast<int>(bucket), lo, hi);
    if (lo == 0)
        return std::nullopt;

    // The range includes the first entry of the next letter. A repeated
    // midpoint ends the search: once the range is empty at most one more
    // entry is read, even over entries that are not sorted.
    std::int64_t previous = 0;
    std::array<char, kExtended.nameEntrySize> entryBytes;
    std::string_view entry;
    for (;;) {
        std::int64_t mid = (lo + hi) / 2;
        if (mid == previous)
            return std::nullopt;
        previous = mid;
        index.seekTo(layout.nameEntryOffset(mid));
        entry = std::string_view(entryBytes.data(), index.readBlock(entryBytes.data(), layout.nameEntrySize));
        if (entry.size() < layout.nameEntrySize)
            return std::nullopt;
        int order = std::memcmp(entry.data(), key.data(), kKeyWidth);
        observer.indexProbe(mid, entry.substr(0, kKeyWidth), order);
        if (order < 0) {
            lo = mid + 1;
        } else if (order > 0) {
            hi = mid - 1;
        } else {
            break;
        }
    }

    const std::int64_t pathNumber = pathNumberOf(entry, layout);
    if (pathNumber < 0) {
        observer.indexHit(pathNumber, "");
        return std::nullopt;
    }
    index.seekTo(layout.pathEntryOffset(nameCount, pathNumber));
    std::string directory = cutAtNul(index.readBytes(kPathEntrySize));
    observer.indexHit(pathNumber, directory);
    // An empty directory would put the name in the current directory, where
    // the board's own files lie, not in a download area.
    if (directory.empty())
        return std::nullopt;
    return directory;
}

}  // namespace vkfreq
