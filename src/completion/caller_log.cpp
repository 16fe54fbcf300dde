/*
 * Builds one caller log line, a right-trimmed file name between fixed texts padded to a set width,
 * and the log's name from base path and decimal number.
 */
#include "completion/caller_log.h"

#include "text/text.h"

namespace vkfreq {

LineText callerLogLine(std::string_view fileName) {
    LineText line;
    line.padToColumn(caller_log::kTextColumn)
        .text(caller_log::kPrefix)
        .safeText(trimmedRight(fileName))
        .text(caller_log::kSuffix)
        .padToColumn(caller_log::kLineWidth + 1);
    return line;
}

std::string callerLogName(const BoardPaths& paths) {
    return paths.callerLogBase + decimalText(paths.callerLogNumber);
}

}  // namespace vkfreq
