// What mode D does with each record of a request list on this board, and
// why: D's own walk, run over a host that keeps its writes from the board
// (RehearsalHost), and watched through D's observer. No rule of delivery is
// restated here; what is added is why the file system refused a copy.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "delivery/delivery.h"
#include "delivery/delivery_observer.h"
#include "delivery/packet_copy.h"
#include "delivery/security_level_table.h"
#include "platform/host.h"
#include "platform/tool_host.h"
#include "records/request_list.h"
#include "session/session_context.h"

namespace vkfreq::tool {

// One record as the walk handled it.
struct RecordDelivery {
    RequestRecord record;  // as the list holds it
    std::string message;   // the report's: "Included in this mail packet", ...
    std::int64_t bytesLeftBefore = 0;
    std::int64_t bytesLeftAfter = 0;
    std::int32_t secondsBefore = 0;  // of the time budget, for a batch transfer
    std::int32_t secondsAfter = 0;
    std::optional<std::int32_t> measuredSize;  // a deliverable record's file (-1: it cannot be measured)
    std::optional<CopyPlan> copy;              // a copy into the packet was planned
    std::string destination;                   // of that copy
    std::string notCopiedBecause;              // what stood in the way of "Could not copy this file"
};

struct DeliveryRehearsal {
    bool batch = false;  // as "vkfreq D /BATCH" with a batch protocol
    std::optional<DeliverySkip> skipped;
    SecurityLevelEntry level;
    std::string levelTable;  // the security-level table, and the line of the level's entry in it
    int levelLine = 0;
    std::int32_t downloadBytes = 0;
    DeliveryRun start;
    std::vector<RecordDelivery> records;  // in list order: record k is records[k - 1]
};

// Runs mode D in the current directory (the board's) as `session` would,
// over a request list holding `listBytes`; `batch` as the door runs D with
// /BATCH (it counts only where the session's protocol is a batch one).
DeliveryRehearsal rehearseDelivery(platform::Host& board, platform::ToolHost& tools, const Session& session,
                                   std::string listBytes, bool batch);

// Why the walk did not start, for the sysop.
std::string skipReason(platform::Host& board, DeliverySkip skip);

// Why record `number` (from 1) gets D's message, in a sentence that follows
// it: what it took, what was left, what stood in the way. "" when the walk
// did not reach it.
std::string deliveryReason(const DeliveryRehearsal& rehearsal, std::size_t number);

// The earlier records that took bytes from the allowance before record
// `number`, and how many they took.
struct EarlierShare {
    std::vector<std::int64_t> numbers;
    std::int64_t bytes = 0;
};
EarlierShare earlierShare(const DeliveryRehearsal& rehearsal, std::size_t number);

}  // namespace vkfreq::tool
