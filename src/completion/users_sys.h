// The four fields of the board's user file USERS.SYS that the program uses,
// at absolute byte offsets; every other byte of the file is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host.h"

namespace vkfreq {

inline constexpr std::string_view kUsersFile = "USERS.SYS";

namespace users_sys {
inline constexpr std::size_t kCompletionFlagOffset = 39;    // 1 byte
inline constexpr std::size_t kDownloadCountOffset = 152;    // signed 16-bit
inline constexpr std::size_t kDownloadBytesOffset = 154;    // signed 32-bit
inline constexpr std::size_t kDownloadBytesTotalOffset = 228;  // signed 32-bit
inline constexpr std::size_t kFieldsEnd = 232;
}  // namespace users_sys

// The caller's downloaded bytes, counted against the byte limit.
std::int32_t readDownloadBytes(platform::Host& host);

}  // namespace vkfreq
