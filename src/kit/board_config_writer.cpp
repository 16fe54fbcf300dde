/*
 * Checks the given values first and then writes the numbered lines in order, so a refused
 * description yields no text at all. A line with an entry in the map takes its value; the others
 * hold their own number.
 */
#include "kit/board_config_writer.h"

#include <map>
#include <stdexcept>
#include <string_view>

#include "kit/text_fields.h"
#include "session/board_config.h"
#include "text/text.h"

namespace vkfreq::kit {

std::string boardConfigBytes(const BoardConfigDescription& description) {
    const std::map<int, const std::string*> given = {
        {board_config::kCallerLogBaseLine, &description.callerLogBase},
        {board_config::kConferenceFileLine, &description.conferenceFile},
        {board_config::kSecurityLevelFileLine, &description.securityLevelFile},
        {board_config::kDownloadSecurityFileLine, &description.downloadSecurityFile},
        {board_config::kCallerLogNumberLine, &description.callerLogNumber},
    };
    if (description.lineCount < 0)
        throw std::invalid_argument("board configuration: a negative line count");
    for (const auto& [line, text] : given) {
        const std::string where = "board configuration: line " + std::to_string(line);
        requireLineText(*text, where);
        // An empty value may lie past the end: with a lineCount of 90, a callerLogNumber of ""
        // passes while "1" throws.
        if (!text->empty() && line > description.lineCount) {
            throw std::invalid_argument(where + " lies beyond a file of " +
                                        std::to_string(description.lineCount) + " lines");
        }
    }
    std::string bytes;
    for (int line = 1; line <= description.lineCount; ++line) {
        const auto text = given.find(line);
        // A given but empty value is written as an empty line, not as the filler number.
        bytes += text != given.end() ? *text->second : decimalText(line);
        bytes += kLineEnd;
    }
    return bytes;
}

}  // namespace vkfreq::kit
