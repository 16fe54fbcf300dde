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
#include "session/textio.h"

namespace vkfreq {

namespace security_level_table {
inline constexpr std::int32_t kBytesPerKb = 1024;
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
};

// The next entry from the table: six fields, then the rest of the line when
// the sixth field is followed by a comma.
SecurityLevelEntry readSecurityLevelEntry(OpenFile& table);

// The download limit in bytes of the first entry whose level is at least
// `userSecurity`, or of the last entry; 0 for an empty table.
std::int32_t readByteLimit(platform::Host& host, std::string_view tableName, std::int16_t userSecurity);

}  // namespace vkfreq
