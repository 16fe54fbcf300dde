// What delivery decides while it walks the request list, for a tool that
// shows a sysop why a record came out as it did. vkfreq itself passes the
// observer that does nothing: each report is one empty virtual call.
#pragma once

#include <cstdint>
#include <string_view>

namespace vkfreq {

struct CopyPlan;
struct DeliveryRun;
struct RequestRecord;
struct SecurityLevelEntry;

// Why the walk does not start.
enum class DeliverySkip {
    inputMissing,         // VK-FREQS.LST, USERS.SYS or PCBOARD.DAT does not exist
    listOfAnotherCaller,  // the list is deleted
    listOfNobody,         // held by another run or unreadable: left alone
    listParked,           // another caller's list went to the park, and none of the caller's came back
    noSecurityLevelTable,
};

class DeliveryObserver {
public:
    virtual ~DeliveryObserver() = default;

    // The one that ignores every report.
    static DeliveryObserver& none();

    virtual void walkSkipped(DeliverySkip /*why*/) {}
    // The walk starts: the security-level entry that gives the byte limit,
    // the downloaded bytes USERS.SYS counts, and the run with its allowance
    // and time budget.
    virtual void walkStarted(const SecurityLevelEntry& /*level*/, std::int32_t /*downloadBytes*/,
                             const DeliveryRun& /*run*/) {}
    // The file of a deliverable record, measured (-1: it cannot be).
    virtual void fileMeasured(std::int32_t /*measuredSize*/) {}
    // How the file goes into the packet, before the copy.
    virtual void copyPlanned(const CopyPlan& /*plan*/) {}
    // Record `number` (from 1), as the walk read it, handled: the message the
    // report gives it, and the run as it stands after it.
    virtual void recordHandled(std::int32_t /*number*/, const RequestRecord& /*record*/,
                               std::string_view /*message*/, const DeliveryRun& /*run*/) {}
};

}  // namespace vkfreq
