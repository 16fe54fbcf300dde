#include "intake/index_hit_log.h"

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

std::string indexHitLogName(std::string_view nodeText) {
    return std::string(kIndexHitLogPrefix) + std::string(nodeText);
}

void logIndexHit(platform::Host& host, std::string_view nodeText, std::string_view userName,
                 std::string_view fullPath, bool exists) {
    OpenFile log(host, indexHitLogName(nodeText), platform::OpenMode::append, false);
    // One write, whole or not at all: a piece would run into the next line.
    log.writeWholeLine(LineText().zoned(userName).safeZoned(fullPath).number(exists ? -1 : 0));
}

}  // namespace vkfreq
