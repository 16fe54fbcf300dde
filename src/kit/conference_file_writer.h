// Makes a conference file: the record size, then one record per conference
// holding the name of its download path list (every other byte NUL).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "intake/conference_file.h"

namespace vkfreq::kit {

// One record per name, conference 0 first. std::invalid_argument for a record
// size below the minimum or above 32767, or a name that would not read back
// as written (longer than the field, a NUL, trailing blanks).
std::string conferenceFileBytes(
    std::span<const std::string> pathListNames,
    std::int32_t recordSize = static_cast<std::int32_t>(conference_file::kMinimumRecordSize));

}  // namespace vkfreq::kit
