// Makes a caller's request file: 18-byte entries of a name (12 characters,
// blank padded), a signed 16-bit conference number and 4 unused bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vkfreq::kit {

struct RequestFileEntry {
    std::string name;  // any bytes, at most 12: hostile entries too
    std::int16_t conference = 0;
};

// One entry's bytes; the unused bytes are NUL. std::invalid_argument for a
// name longer than 12 bytes.
std::string requestEntryBytes(const RequestFileEntry& entry);
std::string requestFileBytes(std::span<const RequestFileEntry> entries);

}  // namespace vkfreq::kit
