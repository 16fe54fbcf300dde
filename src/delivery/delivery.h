// Mode "D": accepted requests go into the packet or the batch queue within
// the caller's limits, and the door is told what happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/delivery_observer.h"
#include "platform/host.h"
#include "records/request_list.h"
#include "session/session_context.h"

namespace vkfreq {

namespace delivery_message {
inline constexpr std::string_view kIncluded = "Included in this mail packet";
inline constexpr std::string_view kNotCopied = "Could not copy this file";
inline constexpr std::string_view kOverLimit = "Exceeds download byte limits";
inline constexpr std::string_view kIgnored = "File not found";
}  // namespace delivery_message

// The values of one walk over the request list. The byte quantities are
// exact: in 32 bits the limit of a large level, or the bytes left of a caller
// far above the limit, would wrap and pass files of any size. So are the
// counts: in 16 bits the count of records read came back to 1 past 65,536.
struct DeliveryRun {
    std::int64_t byteLimit = 0;
    std::int64_t bytesRemaining = 0;  // may go negative
    std::int32_t timeBudget = 0;      // seconds left for the batch transfer
    std::int64_t includedCount = 0;
    std::int64_t recordsRead = 0;
};

void runDelivery(platform::Host& host, const Session& session);

// What the caller may still download at the start of the walk: the byte
// limit less the bytes USERS.SYS counts as downloaded, a negative count (no
// count of bytes is below 0) as none.
std::int64_t allowanceLeft(std::int64_t byteLimit, std::int32_t downloadBytes);
// The bytes a deliverable file counts for, from its measured size (-1 when
// it cannot be measured): an unknown size counts as 0.
std::int32_t deliveredBytes(std::int32_t measuredSize);
// The byte-limit test of a deliverable file: a free one always passes, a
// charged one when its size is known and fits into what remains. Counted as
// 0, a charged file of unknown size would go out free, whatever its size.
bool passesByteLimit(RequestState state, std::int64_t bytesRemaining, std::int32_t measuredSize);
// What remains once the file is delivered: less its bytes when it is charged.
std::int64_t bytesLeftAfter(RequestState state, std::int64_t bytesRemaining, std::int32_t measuredSize);

// The file a record asks to deliver (a part of the record), and the name of
// its copy in the packet work directory.
std::string_view deliveryPath(const RequestRecord& record);
std::string copyDestination(const SessionContext& context, const RequestRecord& record);
// The files the door and the program keep in the packet work directory
// (ATTACHED.LST, SESSION.TXT, the request file), whose names no copy takes.
class PacketListNames {
public:
    explicit PacketListNames(const SessionContext& context);
    // True when the copy `destination` (copyDestination's name) would take
    // the name of one of them: in any letter case (one file on DOS, and
    // through the letter-case rule of names), or by the system's reading of
    // names (on Windows A.REQ. and the short name of a long one). No copy
    // goes over it.
    bool copiesOverAList(platform::Host& host, std::string_view destination) const;

private:
    struct ListName {
        std::string upperName;
        std::string path;  // in the packet work directory
    };
    const SessionContext& context_;
    std::vector<ListName> lists_;
};

// The whole of mode "D"; the run as it stood at the end of the walk, or
// nullopt when the walk never started.
std::optional<DeliveryRun> deliverRequests(platform::Host& host, const Session& session,
                                           DeliveryObserver& observer = DeliveryObserver::none());

}  // namespace vkfreq
