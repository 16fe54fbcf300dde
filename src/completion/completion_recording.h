// Booking one delivered file: the record marked completed, a caller-log line,
// and the file and its bytes added to the caller's counters in USERS.SYS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "records/request_list.h"
#include "session/board_paths.h"
#include "session/textio.h"

namespace vkfreq {

// CallerLogLine: 6 blanks, "(D) ", the file name, the suffix, blanks up to
// the line's fixed width.
namespace caller_log {
inline constexpr std::size_t kLineWidth = 62;
inline constexpr std::size_t kTextColumn = 7;  // 1-based
inline constexpr std::string_view kPrefix = "(D) ";
inline constexpr std::string_view kSuffix = " Completed via Vekta Door";
}  // namespace caller_log

// The caller-log line that books `fileName`, without its line end.
std::string callerLogLine(std::string_view fileName);

// The board's caller log: callerLogBase followed directly by the number.
std::string callerLogName(const BoardPaths& paths);

// The values of one completion run.
struct CompletionRun {
    std::int16_t completedCount = 0;
    bool callerLogInUse = false;  // only a packet delivery writes caller-log lines
    std::string callerLogFile;    // its name
    OpenFile callerLog;           // opened at the first booking, once
    bool callerLogOpened = false;
    OpenFile usersFile;  // USERS.SYS, opened at the first booking, once
    bool usersFileOpened = false;
};

// Books the record that stands as `recordNumber` (from 1) in the open list.
// Each booking reaches USERS.SYS at once, right after its record is marked:
// a run that ends at any point has counted every booking it marked but at
// most the one in flight, and none twice, for the next run books only the
// records still unmarked.
void bookCompletion(platform::Host& host, CompletionRun& run, RequestList& list, const RequestRecord& record,
                    std::int32_t recordNumber);

// Closes what the bookings opened.
void finishBookings(CompletionRun& run);

}  // namespace vkfreq
