#include "completion/completion.h"

#include <optional>
#include <string>
#include <string_view>

#include "completion/caller_log.h"
#include "completion/completion_recording.h"
#include "completion/included_records.h"
#include "completion/protocol_log.h"
#include "records/parked_lists.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "session/board_config.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

namespace {

void reconcilePacket(platform::Host& host, CompletionRun& run, RequestList& list) {
    list.walk(DeliveryStatus::included, [&](const RequestRecord& record, std::int32_t number) {
        bookCompletion(host, run, list, record, number);
        return true;
    });
}

// Books the first included record whose stored path the line names. A
// record booked for an earlier line is completed by now and cannot be booked
// twice; one whose booking failed stays included for the next line.
void bookLoggedFile(platform::Host& host, CompletionRun& run, RequestList& list, IncludedRecords& included,
                    std::string_view line) {
    const std::int32_t number = included.firstNamedIn(line);
    if (number > 0 && bookCompletion(host, run, list, included.record(number), number))
        included.booked(number);
}

// Every line of the protocol's log takes part, the first one too: a protocol
// that writes no heading line reports its first file there.
void reconcileLog(platform::Host& host, const Session& session, CompletionRun& run, RequestList& list) {
    OpenFile protocolLog(host, protocolLogName(host, session), platform::OpenMode::readOnly, false);
    std::optional<IncludedRecords> included;
    while (!protocolLog.atEnd()) {
        std::string line = protocolLog.readLine();
        if (!reportsSentFile(line))
            continue;
        if (!included)
            included.emplace(list);
        bookLoggedFile(host, run, list, *included, line);
    }
}

}  // namespace

void runCompletion(platform::Host& host, const Session& session) {
    if (!host.fileExists(kRequestListFile) || !host.fileExists(kUsersFile) ||
        !host.fileExists(kBoardConfigurationFile)) {
        return;
    }
    BoardPaths paths = readBoardPaths(host);
    // Another caller's list, or one that cannot be opened or read for now, is
    // left exactly as it is, or parked to wait for its caller.
    RequestList list = RequestList::openForWalk(host);
    const ListOwner owner = list.owner(session.context.userName);
    if (owner != ListOwner::caller) {
        list.close();
        if (owner == ListOwner::otherCaller)
            ParkedLists(host, session.context).parkOtherCallersList();
        return;
    }
    CompletionRun run;
    run.callerLogFile = callerLogName(paths);
    run.callerLogInUse = !session.context.batchTransfer;
    if (session.context.batchTransfer) {
        reconcileLog(host, session, run, list);
    } else {
        reconcilePacket(host, run, list);
    }
    finishBookings(run);
    list.close();
}

}  // namespace vkfreq
