// Booking one delivered file: the record marked completed, a caller-log line,
// and the file and its bytes added to the caller's counters in USERS.SYS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "text/textio.h"

namespace vkfreq {

// The values of one completion run.
struct CompletionRun {
    std::int64_t completedCount = 0;
    bool callerLogInUse = false;  // only a packet delivery writes caller-log lines
    std::string callerLogFile;    // its name
    OpenFile callerLog;           // opened at the first booking, once
    bool callerLogOpened = false;
    OpenFile usersFile;  // USERS.SYS, opened at the first booking, once
    bool usersFileOpened = false;
    KnownCounters usersCounters;
};

// Books the record that stands as `recordNumber` (from 1) in the open list.
// Each booking reaches USERS.SYS at once, right after its record is marked:
// a run that ends at any point has counted every booking it marked but at
// most the one in flight, and none twice, for the next run books only the
// records still unmarked. True when the record was booked.
bool bookCompletion(platform::Host& host, CompletionRun& run, RequestList& list, const RequestRecord& record,
                    std::int32_t recordNumber);

// Closes what the bookings opened.
void finishBookings(CompletionRun& run);

}  // namespace vkfreq
