#include "completion/completion_recording.h"

#include "completion/caller_log.h"
#include "records/users_sys.h"
#include "text/text.h"

namespace vkfreq {

bool bookCompletion(platform::Host& host, CompletionRun& run, RequestList& list, const RequestRecord& record,
                    std::int32_t recordNumber) {
    // The record is marked first, and a booking counts only when its mark
    // is in the list: a record left included is booked again by the next run,
    // which would count its file twice. A write cut short still carries the
    // mark, in the record's first byte.
    RequestRecord booked = record;
    booked.deliveryStatus = DeliveryStatus::completed;
    if (!list.rewriteRecord(recordNumber, booked) &&
        list.readRecord(recordNumber).deliveryStatus != DeliveryStatus::completed) {
        return false;
    }
    ++run.completedCount;
    if (run.callerLogInUse) {
        // Opened once per run, at the first booking; a log that cannot be
        // opened then loses its lines and the bookings go on.
        if (!run.callerLogOpened) {
            run.callerLog = OpenFile(host, run.callerLogFile, platform::OpenMode::append, false);
            run.callerLogOpened = true;
        }
        run.callerLog.writeWholeLine(callerLogLine(record.fileName));
    }
    // A file that can no longer be measured adds nothing rather than -1.
    const std::int32_t size = host.fileSize(trimmedRight(record.fullPath));
    const std::int32_t charged = isCharged(record.state) && size > 0 ? size : 0;
    // Opened once per run, at the first booking; one that cannot be opened
    // keeps its counters and the bookings go on.
    if (!run.usersFileOpened) {
        run.usersFile = OpenFile(host, kUsersFile, platform::OpenMode::update, true);
        run.usersFileOpened = true;
        setCompletionFlag(run.usersFile);
    }
    raiseCounter16(run.usersFile, users_sys::kDownloadCountOffset, 1, &run.usersCounters);
    raiseCounter32(run.usersFile, users_sys::kDownloadBytesOffset, charged, &run.usersCounters);
    raiseCounter32(run.usersFile, users_sys::kDownloadBytesTotalOffset, charged, &run.usersCounters);
    return true;
}

void finishBookings(CompletionRun& run) {
    run.callerLog.close();
    run.usersFile.close();
}

}  // namespace vkfreq
