// The board's security-level table: comma-separated entries, one per level in
// ascending order, each giving the download limit of its level in K-bytes.
// An entry is six fields; the board's current format puts eighteen on a line,
// and the rest of such a line is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

namespace security_level_table {
inline constexpr std::int64_t kBytesPerKb = 1024;
// Fields of one entry, and of a line in the board's current format.
inline constexpr std::size_t kEntryFields = 6;
inline constexpr std::size_t kCurrentFormatFields = 18;
}  // namespace security_level_table

struct SecurityLevelEntry {
    std::string password;
    std::int16_t level = 0;
    std::int16_t timeLimit = 0;
    std::int32_t limitKb = 0;
    std::int32_t baudRate = 0;
    std::int16_t batchLimit = 0;
    // The line held more fields after the six, and its rest was skipped.
    bool restOfLineSkipped = false;
    // Where the entry's first field starts, and the level and limit fields
    // as the table writes them: what a sysop is shown of the entry.
    std::int64_t offset = 0;
    std::string levelText;
    std::string limitText;
};

// The next entry from the table: six fields, then the rest of the line when
// the sixth field is followed by a comma.
SecurityLevelEntry readSecurityLevelEntry(OpenFile& table);

// The first entry whose level is at least `userSecurity`, or the last entry;
// for an empty table, the entry of zeros read at its end.
SecurityLevelEntry findSecurityLevel(platform::Host& host, std::string_view tableName,
                                     std::int16_t userSecurity);

// The download limit in bytes of that entry, exactly: in 32 bits a limit of
// 2^21 K-bytes or more would wrap.
std::int64_t byteLimitOf(const SecurityLevelEntry& entry);
std::int64_t readByteLimit(platform::Host& host, std::string_view tableName, std::int16_t userSecurity);

}  // namespace vkfreq
