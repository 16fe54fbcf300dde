// What mode D does with each record of a request list on this board, and
// why: D's own walk, run over a host that keeps its writes from the board
// (RehearsalHost), and watched through D's observer. No rule of delivery is
// restated here; what is added is why the file system refused a copy. Each
// record is handed on as D handles it, so a list of any length is walked in
// the memory of one record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "common/text_output.h"
#include "delivery/delivery.h"
#include "delivery/delivery_observer.h"
#include "delivery/packet_copy.h"
#include "delivery/security_level_table.h"
#include "platform/host.h"
#include "platform/tool_host.h"
#include "records/request_list.h"
#include "session/session_context.h"

namespace vkfreq::tool {

// The list D walks: the first `length` bytes of the board's file `source`
// (none when it is ""), then `tail`.
struct PlacedList {
    std::string source;
    std::int64_t length = 0;
    std::string tail;
};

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

// The records that took bytes from the allowance, and how many they took.
struct EarlierShare {
    NumberRuns numbers;
    std::int64_t bytes = 0;
};

// The walk as far as it has come.
struct DeliveryRehearsal {
    bool batch = false;  // as "vkfreq D /BATCH" with a batch protocol
    std::optional<DeliverySkip> skipped;
    SecurityLevelEntry level;
    std::string levelTable;  // the security-level table, and the line of the level's entry in it
    int levelLine = 0;
    std::int32_t downloadBytes = 0;
    DeliveryRun start;
    std::int32_t recordsHandled = 0;
    EarlierShare share;  // of the records handled before the one being handed on
};

// Told of D's walk as it goes.
class DeliveryWatch {
public:
    virtual ~DeliveryWatch() = default;
    // Once, before any record: the walk starts, or `walk.skipped` tells why not.
    virtual void started(const DeliveryRehearsal& walk) = 0;
    // Each record in list order, numbered from 1.
    virtual void handled(const DeliveryRehearsal& walk, std::int32_t number,
                         const RecordDelivery& record) = 0;
};

// Runs mode D in the current directory (the board's) as `session` would,
// over `list` as the request list; `batch` as the door runs D with /BATCH
// (it counts only where the session's protocol is a batch one).
DeliveryRehearsal rehearseDelivery(platform::Host& board, platform::ToolHost& tools, const Session& session,
                                   const PlacedList& list, bool batch, DeliveryWatch& watch);

// Why the walk did not start, for the sysop.
std::string skipReason(platform::Host& board, DeliverySkip skip);

// Why the record just handed on gets D's message, in a sentence that
// follows it: what it took, what was left, what stood in the way.
std::string deliveryReason(const DeliveryRehearsal& walk, const RecordDelivery& handled);

}  // namespace vkfreq::tool
