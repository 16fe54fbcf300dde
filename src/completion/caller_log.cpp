#include "completion/caller_log.h"

#include "text/text.h"

namespace vkfreq {

std::string callerLogLine(std::string_view fileName) {
    std::string line(caller_log::kTextColumn - 1, kBlank);
    line += caller_log::kPrefix;
    line += lineSafe(trimRight(fileName));
    line += caller_log::kSuffix;
    return fixedWidth(line, caller_log::kLineWidth);
}

std::string callerLogName(const BoardPaths& paths) {
    return paths.callerLogBase + decimalText(paths.callerLogNumber);
}

}  // namespace vkfreq
