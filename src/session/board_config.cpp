#include "session/board_config.h"

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

BoardPaths readBoardPaths(platform::Host& host) {
    OpenFile file(host, kBoardConfigurationFile, platform::OpenMode::readOnly, false);
    // Read whole once and cut by the rules of readLine; one that cannot be
    // read gives empty lines, as reading past its end does.
    const std::string bytes = file.readToEnd().value_or(std::string());
    file.close();
    TextLines lines(bytes);
    BoardPaths paths;
    for (int line = 1; line <= board_config::kCallerLogNumberLine; ++line) {
        const std::string_view text = lines.readLine();
        switch (line) {
            case board_config::kCallerLogBaseLine:
                paths.callerLogBase = text;
                break;
            case board_config::kConferenceFileLine:
                paths.conferenceFile = text;
                break;
            case board_config::kSecurityLevelFileLine:
                paths.securityLevelFile = text;
                break;
            case board_config::kDownloadSecurityFileLine:
                paths.downloadSecurityFile = text;
                break;
            case board_config::kCallerLogNumberLine:
                paths.callerLogNumber = static_cast<std::int16_t>(parseInteger(text));
                break;
            default:
                break;
        }
    }
    return paths;
}

}  // namespace vkfreq
