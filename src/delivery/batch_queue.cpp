#include "delivery/batch_queue.h"

#include <algorithm>
#include <string>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

using namespace batch_queue;

namespace {

std::int16_t stringValue(const DoorInterface& door, int index) {
    return static_cast<std::int16_t>(parseInteger(door.fetchString(index)));
}

}  // namespace

std::int32_t estimateTransferSeconds(platform::Host& host, const DoorInterface& door, std::string_view path) {
    std::int32_t size = host.fileSize(path);
    if (size <= 0)
        return 0;
    std::int16_t upper = stringValue(door, door::kEstimateUpperString);
    std::int16_t lower = stringValue(door, door::kEstimateLowerString);
    bool reduced = lower < upper;
    auto rate = static_cast<std::int16_t>(door.fetchWord(door::kTransferRateWord));
    if (rate <= 0)
        return 0;
    // Wider than 32 bits so that a huge file is held at the longest estimate
    // instead of wrapping to a negative one.
    std::int64_t seconds = static_cast<std::int64_t>(size / rate) * kOverheadPercent / 100;
    std::int32_t estimate = static_cast<std::int16_t>(std::min(seconds, kLongestEstimate));
    if (reduced)
        estimate = estimate * kReductionNumerator / kReductionDenominator;
    return estimate;
}

bool spendTime(std::int32_t& timeBudget, std::int32_t estimate) {
    timeBudget = static_cast<std::int32_t>(static_cast<std::uint32_t>(timeBudget) -
                                           static_cast<std::uint32_t>(estimate));
    return timeBudget > 0;
}

bool queueForBatch(platform::Host& host, const DoorInterface& door, std::string_view path,
                   std::int32_t& timeBudget) {
    std::string announcement(kAnnouncement);
    announcement += path;
    announcement += kLineEnd;
    host.writeStandardOutput(announcement);
    if (!spendTime(timeBudget, estimateTransferSeconds(host, door, path)))
        return false;
    OpenFile queue(host, kBatchQueueFile, platform::OpenMode::append, false);
    // A piece of a line would give the protocol a path that names no file.
    return queue.writeWholeLine(path);
}

}  // namespace vkfreq
