#include "delivery/delivery.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "delivery/attachment_lists.h"
#include "delivery/batch_queue.h"
#include "delivery/packet_copy.h"
#include "delivery/security_level_table.h"
#include "records/parked_lists.h"
#include "records/report_file.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/board_config.h"
#include "session/display_file.h"
#include "text/text.h"

namespace vkfreq {

namespace {

class DeliveryWalk {
public:
    DeliveryWalk(platform::Host& host, const Session& session, RequestList& list, DeliveryRun& run,
                 DeliveryObserver& observer)
        : host_(host),
          session_(session),
          context_(session.context),
          list_(list),
          run_(run),
          observer_(observer),
          lists_(host, context_),
          listNames_(context_),
          report_(host) {}

    void walk() {
        // What an earlier run killed in the middle of a copy left would go
        // out with the packet.
        removeUnfinishedCopy(host_, context_.packetWorkDir);
        lists_.openAttachmentLists();
        list_.walk([&](const RequestRecord& record, std::int32_t number) {
            handleRecord(number, record);
            return true;
        });
        lists_.appendDisplayText(context_.doorHomeDir + std::string(display_text::kSessionClosing));
        lists_.closeAttachmentLists();
        report_.finishDeliveryReport();
    }

private:
    void handleRecord(std::int32_t number, const RequestRecord& record) {
        ++run_.recordsRead;
        // Opened once, before the first record: a second open would empty
        // the report, or fail on the lock this run holds on it.
        if (!report_.reportOpen()) {
            report_.openReport(resolveDisplayFile(
                host_, context_, context_.doorHomeDir + std::string(display_text::kDeliveryReport)));
        }
        // Only a deliverable record asks whether its file is still there: a
        // refused one is refused whatever stands at its path.
        const bool deliverable = isDeliverable(record.state);
        const std::string_view path = deliverable ? deliveryPath(record) : std::string_view();
        std::string_view message;
        if (deliverable && host_.fileExists(path)) {
            message = deliver(number, record, path);
        } else if (record.state != RequestState::ignored) {
            message = ReportFile::stateMessage(record.state);
            lists_.listRefused(record, message);
        } else {
            message = delivery_message::kIgnored;
        }
        report_.writeDeliveryLine(record.fileName, message);
        observer_.recordHandled(number, record, message, run_);
    }

    // The report's message for the record.
    std::string_view deliver(std::int32_t number, const RequestRecord& record, std::string_view path) {
        std::int32_t measured = host_.fileSize(path);
        observer_.fileMeasured(measured);
        if (!passesByteLimit(record.state, run_.bytesRemaining, measured))
            return delivery_message::kOverLimit;
        std::string destination = copyDestination(context_, record);
        bool queued = false;
        bool copied = false;
        // The bytes the attachment lists show, where they are known.
        std::optional<std::int32_t> listedBytes;
        if (context_.batchTransfer) {
            queued = queueForBatch(host_, session_.door, path, run_.timeBudget);
            // A file not queued travels in the packet when a copy of it lies
            // there already: one of as many bytes, nothing else.
            copied = !queued && liesAtDestination(host_, destination, measured);
            // A copy that lies there was found of the source's size, where
            // that is known.
            if (queued || (copied && measured >= 0))
                listedBytes = deliveredBytes(measured);
        } else if (!listNames_.copiesOverAList(host_, destination)) {
            const CopyPlan plan = planCopy(host_, context_.doorHomeDir, path, destination);
            observer_.copyPlanned(plan);
            const std::string copyName = upperCase(destination.substr(context_.packetWorkDir.size()));
            const bool copiedThisRun = copiedThisRun_.contains(copyName);
            const PacketCopy copy =
                copyIntoPacket(host_, plan, path, destination,
                               (copiedThisRun || measured < 0) ? std::nullopt : std::optional(measured));
            copied = copy.arrived;
            listedBytes = copy.size;
            if (copied)
                copiedThisRun_.insert(copyName);
        }
        if (!queued && !copied)
            return delivery_message::kNotCopied;
        ++run_.includedCount;
        lists_.listIncluded(record, destination, listedBytes);
        RequestRecord delivered = record;
        delivered.deliveryStatus = DeliveryStatus::included;
        list_.rewriteRecord(number, delivered);
        run_.bytesRemaining = bytesLeftAfter(record.state, run_.bytesRemaining, measured);
        return delivery_message::kIncluded;
    }

    platform::Host& host_;
    const Session& session_;
    const SessionContext& context_;
    RequestList& list_;
    DeliveryRun& run_;
    DeliveryObserver& observer_;
    AttachmentLists lists_;
    const PacketListNames listNames_;
    ReportFile report_;
    // The copies this run made, by their names in upper case: one name on
    // DOS whatever the letter case, and a second request of that name finds
    // this run's copy there.
    std::set<std::string> copiedThisRun_;
};

}  // namespace

std::int64_t allowanceLeft(std::int64_t byteLimit, std::int32_t downloadBytes) {
    // May be negative: a limit of 102400 with 150000 downloaded leaves -47600, and then even a
    // charged file of 0 bytes is refused while free ones still pass.
    return byteLimit - std::max(downloadBytes, 0);
}

std::int32_t deliveredBytes(std::int32_t measuredSize) {
    return std::max(measuredSize, 0);
}

bool passesByteLimit(RequestState state, std::int64_t bytesRemaining, std::int32_t measuredSize) {
    return !isCharged(state) || (measuredSize >= 0 && bytesRemaining - measuredSize >= 0);
}

std::int64_t bytesLeftAfter(RequestState state, std::int64_t bytesRemaining, std::int32_t measuredSize) {
    if (!isCharged(state))
        return bytesRemaining;
    return bytesRemaining - deliveredBytes(measuredSize);
}

std::string_view deliveryPath(const RequestRecord& record) {
    return trimmedBoth(record.fullPath);
}

std::string copyDestination(const SessionContext& context, const RequestRecord& record) {
    // No separator is added, so packetWorkDir must end with one.
    return context.packetWorkDir + trimBoth(record.fileName);
}

PacketListNames::PacketListNames(const SessionContext& context) : context_(context) {
    for (const std::string& list :
         {std::string(kAttachedListFile), std::string(kSessionTextFile), requestFileName(context)}) {
        lists_.push_back(ListName{upperCase(list), context.packetWorkDir + list});
    }
}

bool PacketListNames::copiesOverAList(platform::Host& host, std::string_view destination) const {
    const std::string upperName = upperCase(destination.substr(context_.packetWorkDir.size()));
    if (std::any_of(lists_.begin(), lists_.end(),
                    [&](const ListName& list) { return list.upperName == upperName; }))
        return true;
    return std::any_of(lists_.begin(), lists_.end(),
                       [&](const ListName& list) { return host.mayNameOneFile(destination, list.path); });
}

std::optional<DeliveryRun> deliverRequests(platform::Host& host, const Session& session,
                                           DeliveryObserver& observer) {
    const SessionContext& context = session.context;
    ParkedLists parked(host, context);
    if (!(host.fileExists(kRequestListFile) || parked.mayHoldCallersList()) || !host.fileExists(kUsersFile) ||
        !host.fileExists(kBoardConfigurationFile)) {
        observer.walkSkipped(DeliverySkip::inputMissing);
        return std::nullopt;
    }
    DeliveryRun run;
    run.timeBudget = context.secondsLeft;
    BoardPaths paths = readBoardPaths(host);
    // What waits for the caller in the park is delivered now, and another
    // caller's list waits there instead of being deleted.
    if (!parked.takeBackCallersList(OwnerRule::trimmed)) {
        observer.walkSkipped(DeliverySkip::listParked);
        return std::nullopt;
    }
    RequestList list = RequestList::openForWalk(host);
    switch (list.owner(context.userName)) {
        case ListOwner::caller:
            break;
        case ListOwner::otherCaller:
            list.close();
            host.deleteFiles(kRequestListFile);
            observer.walkSkipped(DeliverySkip::listOfAnotherCaller);
            return std::nullopt;
        case ListOwner::nobody:
            // Held by another run, or unreadable for now: it is nobody's to
            // delete, and the caller's requests wait for a later run.
            list.close();
            observer.walkSkipped(DeliverySkip::listOfNobody);
            return std::nullopt;
    }
    if (!host.fileExists(paths.securityLevelFile)) {
        observer.walkSkipped(DeliverySkip::noSecurityLevelTable);
        return std::nullopt;
    }
    const SecurityLevelEntry level = findSecurityLevel(host, paths.securityLevelFile, context.userSecurity);
    run.byteLimit = byteLimitOf(level);
    const std::int32_t downloadBytes = readDownloadBytes(host);
    run.bytesRemaining = allowanceLeft(run.byteLimit, downloadBytes);
    observer.walkStarted(level, downloadBytes, run);
    // Whole records only: a trailing piece shorter than a record is none.
    DeliveryWalk(host, session, list, run, observer).walk();
    list.close();
    return run;
}

// Drops the result: a walk that never started looks the same to the caller as a finished one.
void runDelivery(platform::Host& host, const Session& session) {
    deliverRequests(host, session);
}

}  // namespace vkfreq
