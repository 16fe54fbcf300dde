#include "kit/file_index_builder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "intake/file_index.h"
#include "kit/text_fields.h"
#include "session/text.h"

namespace vkfreq::kit {

using namespace file_index;

namespace {

constexpr std::size_t kMaxBaseLength = 8;
constexpr std::string_view kForbiddenNameBytes = ":\\/*?";

struct NameEntry {
    std::string key;
    std::int16_t pathNumber;
};

void requireShortName(std::string_view name) {
    std::size_t dot = name.find('.');
    std::size_t baseLength = std::min(dot, name.size());
    std::size_t extensionLength = dot == std::string_view::npos ? 0 : name.size() - dot - 1;
    bool forbiddenByte = std::any_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 32 || kForbiddenNameBytes.find(c) != std::string_view::npos;
    });
    bool secondDot = dot != std::string_view::npos && name.find('.', dot + 1) != std::string_view::npos;
    if (baseLength == 0 || baseLength > kMaxBaseLength || extensionLength > kKeyExtensionWidth || secondDot ||
        forbiddenByte) {
        throw std::invalid_argument("\"" + std::string(name) +
                                    "\" is not a file name of at most 8 + 3 characters");
    }
}

void requireDirectory(std::string_view directory) {
    if (directory.empty() || directory.size() > kPathEntrySize) {
        throw std::invalid_argument("an indexed directory must be 1 to " + std::to_string(kPathEntrySize) +
                                    " characters: \"" + std::string(directory) + "\"");
    }
    requireLineText(directory, "an indexed directory");
}

void putWord(std::string& bytes, std::size_t offset, std::uint32_t value) {
    bytes.replace(offset, 2, packInt16(static_cast<std::int16_t>(static_cast<std::uint16_t>(value))));
}

}  // namespace

std::string buildFileIndex(std::span<const IndexedDirectory> directories) {
    if (directories.size() > static_cast<std::size_t>(INT16_MAX)) {
        throw std::invalid_argument("an index holds at most 32767 directories, not " +
                                    std::to_string(directories.size()));
    }
    std::vector<NameEntry> entries;
    for (std::size_t p = 0; p < directories.size(); ++p) {
        requireDirectory(directories[p].directory);
        for (const std::string& name : directories[p].fileNames) {
            requireShortName(name);
            entries.push_back({indexKey(upperCase(name)), static_cast<std::int16_t>(p + 1)});
        }
    }
    if (entries.size() > kMaxNames) {
        throw std::invalid_argument("an index holds at most " + std::to_string(kMaxNames) + " names, not " +
                                    std::to_string(entries.size()));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NameEntry& a, const NameEntry& b) { return a.key < b.key; });

    auto nameCount = static_cast<std::int64_t>(entries.size());
    std::string bytes(static_cast<std::size_t>(pathEntryOffset(nameCount, 1)), kNul);
    putWord(bytes, kNameCountOffset, static_cast<std::uint32_t>(nameCount));
    // The lookup searches names after "Z" from Z's first entry on, so Z's
    // start also covers them when no name begins with Z itself.
    std::array<std::uint32_t, kLetterCount> letterStart{};
    for (std::size_t m = 1; m <= entries.size(); ++m) {
        const NameEntry& entry = entries[m - 1];
        auto offset = static_cast<std::size_t>(nameEntryOffset(static_cast<std::int64_t>(m)));
        bytes.replace(offset, kKeyWidth, entry.key);
        bytes.replace(offset + kPathNumberOffset, 2, packInt16(entry.pathNumber));
        int bucket = letterBucket(entry.key);
        if (bucket > 0 && letterStart[static_cast<std::size_t>(bucket - 1)] == 0) {
            letterStart[static_cast<std::size_t>(bucket - 1)] = static_cast<std::uint32_t>(m);
        }
    }
    for (std::size_t letter = 0; letter < kLetterCount; ++letter) {
        putWord(bytes, kLetterStartOffset + 2 * letter, letterStart[letter]);
    }
    for (const IndexedDirectory& directory : directories) {
        std::string entry(kPathEntrySize, kNul);
        entry.replace(0, directory.directory.size(), directory.directory);
        bytes += entry;
    }
    return bytes;
}

}  // namespace vkfreq::kit
