/*
 * Builds the text of a board configuration file in memory: the described lines at their fixed
 * numbers, filler everywhere else. All checks run before the first byte is produced, so a bad
 * description throws and yields no partial text.
 */
#include "kit/board_config_writer.h"

#include <map>
#include <stdexcept>
#include <string_view>

#include "kit/text_fields.h"
#include "session/board_paths.h"
#include "session/text.h"

namespace vkfreq::kit {

std::string boardConfigBytes(const BoardConfigDescription& description) {
    // Holds pointers into the description, not copies; the map is ordered, so the lowest bad line
    // is the one reported.
    const std::map<int, const std::string*> given = {
        {board_dat::kCallerLogBaseLine, &description.callerLogBase},
        {board_dat::kConferenceFileLine, &description.conferenceFile},
        {board_dat::kSecurityLevelFileLine, &description.securityLevelFile},
        {board_dat::kDownloadSecurityFileLine, &description.downloadSecurityFile},
        {board_dat::kCallerLogNumberLine, &description.callerLogNumber},
    };
    if (description.lineCount < 0)
        throw std::invalid_argument("board configuration: a negative line count");
    for (const auto& [line, text] : given) {
        const std::string where = "board configuration: line " + std::to_string(line);
        requireLineText(*text, where);
        // An empty text may lie beyond the end, which lets a short file leave its later lines
        // unset.
        if (!text->empty() && line > description.lineCount) {
            throw std::invalid_argument(where + " lies beyond a file of " +
                                        std::to_string(description.lineCount) + " lines");
        }
    }
    std::string bytes;
    for (int line = 1; line <= description.lineCount; ++line) {
        const auto text = given.find(line);
        // A described line that is empty is written as an empty line; only undescribed ones get
        // their number.
        bytes += text != given.end() ? *text->second : decimalText(line);
        bytes += kLineEnd;
    }
    return bytes;
}

}  // namespace vkfreq::kit
