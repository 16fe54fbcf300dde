#include "session/board_paths.h"

#include "session/text.h"
#include "session/textio.h"

namespace vkfreq {

BoardPaths readBoardPaths(platform::Host& host) {
    OpenFile file(host, kBoardConfigurationFile, platform::OpenMode::readOnly, false);
    // Read whole once and cut by the rules of readLine; one that cannot be
    // read gives empty lines, as reading past its end does.
    const std::string bytes = file.readToEnd().value_or(std::string());
    file.close();
    TextLines lines(bytes);
    BoardPaths paths;
    for (int line = 1; line <= board_dat::kCallerLogNumberLine; ++line) {
        std::string text(lines.readLine());
        switch (line) {
            case board_dat::kCallerLogBaseLine:
                paths.callerLogBase = std::move(text);
                break;
            case board_dat::kConferenceFileLine:
                paths.conferenceFile = std::move(text);
                break;
            case board_dat::kSecurityLevelFileLine:
                paths.securityLevelFile = std::move(text);
                break;
            case board_dat::kDownloadSecurityFileLine:
                paths.downloadSecurityFile = std::move(text);
                break;
            case board_dat::kCallerLogNumberLine:
                paths.callerLogNumber = static_cast<std::int16_t>(parseInteger(text));
                break;
            default:
                break;
        }
    }
    return paths;
}

}  // namespace vkfreq
