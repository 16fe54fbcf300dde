// The four fields of the board's user file USERS.SYS that the program uses,
// at absolute byte offsets; every other byte of the file is left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/host.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr std::string_view kUsersFile = "USERS.SYS";

namespace users_sys {
inline constexpr std::size_t kCompletionFlagOffset = 39;       // 1 byte
inline constexpr std::size_t kDownloadCountOffset = 152;       // signed 16-bit
inline constexpr std::size_t kDownloadBytesOffset = 154;       // signed 32-bit
inline constexpr std::size_t kDownloadBytesTotalOffset = 228;  // signed 32-bit
inline constexpr std::size_t kCounter16Width = 2;
inline constexpr std::size_t kCounter32Width = 4;
inline constexpr std::size_t kFieldsEnd = 232;
// What completionFlag is set to once a run has booked a file.
inline constexpr std::uint8_t kCompletionFlagSet = 1;
}  // namespace users_sys

struct UsersSysFields {
    std::uint8_t completionFlag = 0;
    std::int16_t downloadCount = 0;
    std::int32_t downloadBytes = 0;
    std::int32_t downloadBytesTotal = 0;
};

// The counters' sums are held at the ends of their width: a count that
// wrapped to a negative number would give the caller a fresh allowance. A
// counter already negative is added to as it stands.
std::int16_t saturatingAdd(std::int16_t a, std::int16_t b);
std::int32_t saturatingAdd(std::int32_t a, std::int32_t b);

// The fields of a USERS.SYS image; bytes the image lacks count as 0.
UsersSysFields decodeUsersSysFields(std::string_view image);

// The caller's downloaded bytes, counted against the byte limit.
std::int32_t readDownloadBytes(platform::Host& host);

// The counters of an open USERS.SYS as the run last read them or wrote them
// whole: a run that books file after file adds to what it wrote itself
// without reading it back. What another process writes there meanwhile goes
// unseen until the next run, as any change of the board made during a run
// may; a field whose read or write failed is read again.
class KnownCounters {
public:
    // The field's bytes at `offset`; nullptr when not known.
    const std::string* find(std::size_t offset) const;
    void keep(std::size_t offset, std::string bytes);
    void forget(std::size_t offset);

private:
    std::vector<std::pair<std::size_t, std::string>> fields_;
};

// Field access on an open USERS.SYS. Each field is written with one write of
// all its bytes, and a write that falls short is undone, so a failure never
// leaves a counter half old, half new. A counter whose bytes are in the file
// but cannot be read is left as it is: adding to a value never read would
// overwrite the caller's count. False when the field was not changed.
// `known`, when given, is what the run knows of the file's counters.
bool setCompletionFlag(OpenFile& usersFile);
bool raiseCounter16(OpenFile& usersFile, std::size_t offset, std::int16_t amount,
                    KnownCounters* known = nullptr);
bool raiseCounter32(OpenFile& usersFile, std::size_t offset, std::int32_t amount,
                    KnownCounters* known = nullptr);

}  // namespace vkfreq
