/*
 * Builds a file index as one byte string: a header with the name count and letter starts, the
 * sorted name entries, then the directories. buildFileIndex checks and collects the names of each
 * directory, sorts them by key, fills in the header and entries by offset and appends the
 * directories last. A name refers to its directory by position, so the directories must be written
 * in the order in which they were numbered.
 */
#include "kit/file_index_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "kit/text_fields.h"
#include "text/text.h"

namespace vkfreq::kit {

using namespace file_index;

namespace {

constexpr std::size_t kMaxBaseLength = 8;
constexpr std::string_view kForbiddenNameBytes = ":\\/*?";

struct NameEntry {
    std::array<char, kKeyWidth> key;
    std::int64_t pathNumber;
    std::uint32_t fileSize;

    // By byte value, as the lookup compares.
    bool operator<(const NameEntry& other) const {
        // memcmp compares bytes as unsigned, so a key beginning with a byte above 127 sorts after
        // "Z" even where char is signed.
        return std::memcmp(key.data(), other.key.data(), kKeyWidth) < 0;
    }
};

void requireShortName(std::string_view name) {
    if (!fitsFileIndex(name)) {
        throw std::invalid_argument("\"" + std::string(name) +
                                    "\" is not a file name of at most 8 + 3 characters");
    }
}

void requireDirectory(std::string_view directory) {
    // A directory may fill its entry completely, in which case no NUL follows it.
    if (directory.empty() || directory.size() > kPathEntrySize) {
        throw std::invalid_argument("an indexed directory must be 1 to " + std::to_string(kPathEntrySize) +
                                    " characters: \"" + std::string(directory) + "\"");
    }
    requireLineText(directory, "an indexed directory");
}

// A count or path number of the layout's width, little-endian, at `offset`.
void putNumber(std::string& bytes, std::size_t offset, std::size_t width, std::int64_t value) {
    // The low byte comes first: 300 in a width of 2 is stored as 2C 01. Bits above the width are
    // dropped without an error; buildFileIndex tests its counts against the layout before it puts
    // numbers.
    const auto bits = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < width; ++i) bytes[offset + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
}

}  // namespace

bool fitsFileIndex(std::string_view name) {
    std::size_t dot = name.find('.');
    // Without a dot, npos is larger than the size, so the whole name is the base. "README" gives 6
    // and 0, "FILES.LST" gives 5 and 3, and ".TXT" gives a base of 0 and is refused.
    std::size_t baseLength = std::min(dot, name.size());
    std::size_t extensionLength = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    bool forbiddenByte = std::any_of(name.begin(), name.end(), [](char c) {
        // The unsigned cast lets bytes above 127 pass; as negative chars they would count as
        // control characters.
        return static_cast<unsigned char>(c) <= 32 || kForbiddenNameBytes.find(c) != std::string_view::npos;
    });
    bool secondDot = dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos;
    return baseLength > 0 && baseLength <= kMaxBaseLength && extensionLength <= kKeyExtensionWidth &&
           !secondDot && !forbiddenByte;
}

void requireIndexable(const IndexedDirectory& directory) {
    requireDirectory(directory.directory);
    for (const std::string& name : directory.fileNames) requireShortName(name);
}

std::string buildFileIndex(std::span<const IndexedDirectory> directories, IndexKind kind) {
    const Layout& layout = kind == IndexKind::extended ? kExtended : kStandard;
    if (static_cast<std::int64_t>(directories.size()) > layout.maxPathNumber) {
        throw std::invalid_argument("an index holds at most " + std::to_string(layout.maxPathNumber) +
                                    " directories, not " + std::to_string(directories.size()));
    }
    std::vector<NameEntry> entries;
    for (std::size_t p = 0; p < directories.size(); ++p) {
        const IndexedDirectory& directory = directories[p];
        requireIndexable(directory);
        for (std::size_t n = 0; n < directory.fileNames.size(); ++n) {
            // Path numbers count from 1. fileSizes may be shorter than fileNames; the names past
            // its end get size 0.
            NameEntry entry{{},
                            static_cast<std::int64_t>(p + 1),
                            n < directory.fileSizes.size() ? directory.fileSizes[n] : 0};
            // The key is made from the name in upper case, so names differing only in the case of
            // A to Z get equal keys.
            indexKey(upperCase(directory.fileNames[n])).copy(entry.key.data(), kKeyWidth);
            entries.push_back(entry);
        }
    }
    if (static_cast<std::int64_t>(entries.size()) > layout.maxNames) {
        throw std::invalid_argument("an index holds at most " + std::to_string(layout.maxNames) +
                                    " names, not " + std::to_string(entries.size()));
    }
    // Being stable, the sort leaves equal keys in the order of their directories, so the same name
    // in directories 1 and 3 is listed with path number 1 first.
    std::stable_sort(entries.begin(), entries.end());

    auto nameCount = static_cast<std::int64_t>(entries.size());
    // The first directory entry begins where the names end, so this size covers the header and the
    // name entries, and the directories can simply be appended.
    std::string bytes(static_cast<std::size_t>(layout.pathEntryOffset(nameCount, 1)), kNul);
    putNumber(bytes, kNameCountOffset, layout.countWidth, nameCount);
    if (kind == IndexKind::extended)
        bytes[kKindOffset] = kExtendedKindMark;
    // The lookup searches names after "Z" from Z's first entry on, so Z's
    // start also covers them when no name begins with Z itself.
    std::array<std::int64_t, kLetterCount + 1> letterStart{};
    // Names are numbered from 1, which leaves 0 free to mean that a letter has no start yet.
    for (std::size_t m = 1; m <= entries.size(); ++m) {
        const NameEntry& entry = entries[m - 1];
        auto offset = static_cast<std::size_t>(layout.nameEntryOffset(static_cast<std::int64_t>(m)));
        std::copy(entry.key.begin(), entry.key.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
        putNumber(bytes, offset + kPathNumberOffset, layout.pathNumberWidth, entry.pathNumber);
        if (kind == IndexKind::extended)
            putNumber(bytes, offset + kFileSizeOffset, kFileSizeWidth, entry.fileSize);
        auto bucket = static_cast<std::size_t>(letterBucket(std::string_view(entry.key.data(), kKeyWidth)));
        // In sorted order the first name met in a bucket has its lowest number: with ABC, ADD and
        // CAT, A starts at 1 and C at 3, while B stays 0. Bucket 0 gets no start.
        if (bucket > 0 && letterStart[bucket] == 0)
            letterStart[bucket] = static_cast<std::int64_t>(m);
    }
    for (std::size_t letter = 1; letter <= kLetterCount; ++letter) {
        putNumber(bytes, layout.letterStartOffset(letter), layout.countWidth, letterStart[letter]);
    }
    bytes.reserve(bytes.size() + kPathEntrySize * directories.size());
    // Same order as the loop that set the path numbers, so entry p + 1 belongs to directories[p].
    for (const IndexedDirectory& directory : directories) {
        std::string entry(kPathEntrySize, kNul);
        entry.replace(0, directory.directory.size(), directory.directory);
        bytes += entry;
    }
    return bytes;
}

}  // namespace vkfreq::kit
