// Makes the board's security-level table: one line per security level, in
// ascending order of level.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "delivery/security_level_table.h"

namespace vkfreq::kit {

// The table's two line formats: the original six fields, and the boards'
// current one of eighteen (the six, then twelve more).
enum class SecurityTableFormat { sixFields, eighteenFields };

inline constexpr std::size_t kSecurityLevelExtraFields =
    security_level_table::kCurrentFormatFields - security_level_table::kEntryFields;

struct SecurityLevelLine {
    std::string password;
    std::int16_t level = 0;
    std::int16_t time = 0;  // minutes per day
    std::int32_t dailyKbLimit = 0;
    std::int32_t baseBaudRate = 0;
    std::int16_t batchLimit = 0;
    // The twelve further fields of the eighteen-field format, as text; those
    // not given are written as 0.
    std::vector<std::string> extraFields;
};

// The lines ended with CR LF. std::invalid_argument for a text that would not
// read back as one field, more than twelve further fields, or further fields
// in the six-field format.
std::string securityLevelTableText(std::span<const SecurityLevelLine> lines, SecurityTableFormat format);

}  // namespace vkfreq::kit
