// The board's download security file: per download directory a file pattern,
// the minimum security level for names that match it, and marks (FREE: the
// directory's files are not charged).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

namespace download_security {
// The mark in the fourth field, found anywhere in it, in any case.
inline constexpr std::string_view kFreeMark = "FREE";
inline constexpr std::string_view kMatchAllPattern = "*.*";
}  // namespace download_security

struct DownloadSecurityEntry {
    std::string directory;  // upper case
    std::string pattern;    // upper case
    std::int16_t minLevel = 0;
    bool free = false;
    // Where the entry's first field starts, and its level field as the file
    // writes it: what a sysop is shown of the entry.
    std::int64_t offset = 0;
    std::string levelText;
};

// One entry of four fields per counted line. nullopt when the file cannot be
// read (it cannot be counted or opened, or a read fails): its restrictions
// are then unknown, which must not pass for "none".
std::optional<std::vector<DownloadSecurityEntry>> loadDownloadSecurity(platform::Host& host,
                                                                       std::string_view name);
// The next entry: four fields read in sequence, wherever the lines end.
DownloadSecurityEntry readDownloadSecurityEntry(OpenFile& file);

struct AccessDecision {
    bool allowed = true;
    bool free = false;
    std::size_t entryNumber = 0;  // the entry that decided, from 1; 0 when none names the directory
};

// The entries of the file, the first one for each directory found through a
// table: every found file is checked.
class DownloadSecurity {
public:
    DownloadSecurity() = default;
    explicit DownloadSecurity(std::vector<DownloadSecurityEntry> entries);

    const std::vector<DownloadSecurityEntry>& entries() const { return entries_; }
    // The first entry for the directory decides; no entry allows, not free.
    AccessDecision check(std::string_view directory, std::string_view upperCaseName,
                         std::int16_t userSecurity) const;

private:
    std::vector<DownloadSecurityEntry> entries_;
    std::unordered_map<std::string, std::size_t> firstFor_;  // directory to entry number
};

// "*.*" matches every name; any other pattern matches where it occurs in the
// name, "?" standing for any one character.
bool matchesPattern(std::string_view pattern, std::string_view upperCaseName);

}  // namespace vkfreq
