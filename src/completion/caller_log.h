// The board's caller log: the line that books a file delivered in the
// packet, and the log's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "records/request_list.h"
#include "session/board_config.h"
#include "text/textio.h"

namespace vkfreq {

// CallerLogLine: 6 blanks, "(D) ", the file name, the suffix, blanks up to
// the line's fixed width.
namespace caller_log {
inline constexpr std::size_t kLineWidth = 62;
inline constexpr std::size_t kTextColumn = 7;  // 1-based
inline constexpr std::string_view kPrefix = "(D) ";
inline constexpr std::string_view kSuffix = " Completed via Vekta Door";
// A stored name fills the line no further than its width.
static_assert(kTextColumn - 1 + kPrefix.size() + request_list::kFileNameWidth + kSuffix.size() <= kLineWidth);
}  // namespace caller_log

// The caller-log line that books `fileName` (a record's name field),
// without its line end.
LineText callerLogLine(std::string_view fileName);

// The board's caller log: callerLogBase followed directly by the number.
std::string callerLogName(const BoardPaths& paths);

}  // namespace vkfreq
