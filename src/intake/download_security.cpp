/*
 * Loads the board's security entries and decides whether a caller may have a file found in a
 * directory. Loading counts the lines, then reads that many entries in sequence. A table leads
 * from a directory to its entry, and the check judges by that entry alone, comparing in upper
 * case.
 */
#include "intake/download_security.h"

#include <algorithm>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

using namespace download_security;

std::optional<std::vector<DownloadSecurityEntry>> loadDownloadSecurity(platform::Host& host,
                                                                       std::string_view name) {
    std::vector<DownloadSecurityEntry> entries;
    std::int16_t lines = countLines(host, name);
    if (lines < 0)
        return std::nullopt;
    if (lines == 0)
        return entries;
    OpenFile file(host, name, platform::OpenMode::readOnly, true);
    if (!file.isOpen())
        return std::nullopt;
    entries.reserve(static_cast<std::size_t>(lines));
    for (std::int16_t k = 0; k < lines; ++k) entries.push_back(readDownloadSecurityEntry(file));
    // One failed read gives up the whole list, since a partial one would hide restrictions.
    if (file.readFailed())
        return std::nullopt;
    return entries;
}

DownloadSecurityEntry readDownloadSecurityEntry(OpenFile& file) {
    DownloadSecurityEntry entry;
    // Taken before the first field is read, because reading moves the position.
    entry.offset = file.currentOffset();
    entry.directory = upperCase(file.readField());
    entry.pattern = upperCase(file.readField());
    entry.levelText = file.readIntegerText();
    entry.minLevel = static_cast<std::int16_t>(parseInteger(entry.levelText));
    entry.free = findWildcard(1, file.readField(), kFreeMark) > 0;
    return entry;
}

DownloadSecurity::DownloadSecurity(std::vector<DownloadSecurityEntry> entries)
    : entries_(std::move(entries)) {
    firstFor_.reserve(entries_.size());
    // try_emplace leaves a key already there alone: a directory named by entries 2 and 5 keeps 2.
    for (std::size_t k = 0; k < entries_.size(); ++k) firstFor_.try_emplace(entries_[k].directory, k + 1);
}

AccessDecision DownloadSecurity::check(std::string_view directory, std::string_view upperCaseName,
                                       std::int16_t userSecurity) const {
    const auto first = firstFor_.find(upperCase(directory));
    if (first == firstFor_.end())
        return {};
    const std::size_t number = first->second;
    const DownloadSecurityEntry& entry = entries_[number - 1];
    // The level guards matching names only; the mark holds for the whole
    // directory.
    if (matchesPattern(entry.pattern, upperCaseName) && entry.minLevel > userSecurity)
        return {false, false, number};
    // Reached when the pattern misses or the level suffices: with minLevel 50, level 50 passes and
    // 49 does not.
    return {true, entry.free, number};
}

bool matchesPattern(std::string_view pattern, std::string_view upperCaseName) {
    if (pattern == kMatchAllPattern)
        return true;
    // An empty pattern matches no name, so its entry's level restricts nobody.
    if (pattern.empty() || pattern.size() > upperCaseName.size())
        return false;
    return countWildcard(upperCaseName, pattern) > 0;
}

}  // namespace vkfreq
