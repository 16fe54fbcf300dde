// The caller's request file (packet work directory + requestFileName):
// 18-byte entries back to back, no header.
#pragma once

#include <cstddef>

namespace vkfreq::request_file {

inline constexpr std::size_t kEntrySize = 18;
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kNameWidth = 12;         // trailing blanks and NULs are padding
inline constexpr std::size_t kConferenceOffset = 12;  // signed 16-bit
inline constexpr std::size_t kConferenceWidth = 2;
// Bytes 14 to 17 are not read.

}  // namespace vkfreq::request_file
