#include "completion/completion_recording.h"

#include "records/users_sys.h"
#include "session/text.h"

namespace vkfreq {

std::string callerLogLine(std::string_view fileName) {
    std::string line(caller_log::kTextColumn - 1, kBlank);
    line += caller_log::kPrefix;
    line += trimRight(fileName);
    line += caller_log::kSuffix;
    return fixedWidth(line, caller_log::kLineWidth);
}

std::string callerLogName(const BoardPaths& paths) {
    return paths.callerLogBase + decimalText(paths.callerLogNumber);
}

void bookCompletion(platform::Host& host, CompletionRun& run, RequestList& list, const RequestRecord& record,
                    std::int32_t recordNumber) {
    // The record is marked first, and a booking counts only when its mark
    // is in the list: a record left included is booked again by the next run,
    // which would count its file twice. A write cut short still carries the
    // mark, in the record's first byte.
    RequestRecord booked = record;
    booked.deliveryStatus = DeliveryStatus::completed;
    if (!list.rewriteRecord(recordNumber, booked) &&
        list.readRecord(recordNumber).deliveryStatus != DeliveryStatus::completed) {
        return;
    }
    run.completedCount = wrappingAdd(run.completedCount, std::int16_t{1});
    if (run.callerLogInUse) {
        // Opened once per run, at the first booking; a log that cannot be
        // opened then loses its lines and the bookings go on.
        if (!run.callerLogOpened) {
            run.callerLog = OpenFile(host, run.callerLogFile, OpenMode::append, false);
            run.callerLogOpened = true;
        }
        run.callerLog.writeWholeLine(callerLogLine(record.fileName));
    }
    // A file that can no longer be measured adds nothing rather than -1.
    std::int32_t size = host.fileSize(trimRight(record.fullPath));
    if (record.state == RequestState::accepted && size > 0)
        run.bytesTotal = wrappingAdd(run.bytesTotal, size);
}

void updateUserCounters(platform::Host& host, const CompletionRun& run) {
    OpenFile usersFile(host, kUsersFile, OpenMode::update, true);
    setCompletionFlag(usersFile);
    raiseCounter16(usersFile, users_sys::kDownloadCountOffset, run.completedCount);
    raiseCounter32(usersFile, users_sys::kDownloadBytesOffset, run.bytesTotal);
    raiseCounter32(usersFile, users_sys::kDownloadBytesTotalOffset, run.bytesTotal);
}

}  // namespace vkfreq
