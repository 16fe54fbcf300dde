// The batch queue VKDSZ.LST, from which the batch protocol sends, and the
// estimate of a file's transfer time that keeps the queue within the call.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/host.h"
#include "session/door_interface.h"

namespace vkfreq {

inline constexpr std::string_view kBatchQueueFile = "VKDSZ.LST";

namespace batch_queue {
inline constexpr std::string_view kAnnouncement = "Requesting: ";
inline constexpr std::int64_t kOverheadPercent = 107;
// The estimate is held as a signed 16-bit count of seconds.
inline constexpr std::int64_t kLongestEstimate = 32767;
inline constexpr std::int32_t kReductionNumerator = 5;
inline constexpr std::int32_t kReductionDenominator = 6;
}  // namespace batch_queue

// Seconds the file at `path` takes at the door's transfer rate; 0 for an
// empty or missing file and for a rate of 0 or less.
std::int32_t estimateTransferSeconds(platform::Host& host, const DoorInterface& door, std::string_view path);

// Takes the estimate off `timeBudget`; true when time is left after it.
bool spendTime(std::int32_t& timeBudget, std::int32_t estimate);

// Announces the file, takes its estimate off `timeBudget` and, while time is
// left, appends it to the queue. True only when its queue line was written
// whole: a file whose line is missing or torn will never be sent.
bool queueForBatch(platform::Host& host, const DoorInterface& door, std::string_view path,
                   std::int32_t& timeBudget);

}  // namespace vkfreq
