// Writer of the board's configuration PCBOARD.DAT: the lines the program
// reads, and filler lines (each holding its own line number) around them.
#pragma once

#include <string>

namespace vkfreq::kit {

struct BoardConfigDescription {
    std::string callerLogBase{};         // line 30
    std::string conferenceFile{};        // line 31
    std::string securityLevelFile{};     // line 32
    std::string downloadSecurityFile{};  // line 33
    std::string callerLogNumber{};       // line 91, as text: " 3", "X3"
    // Lines written; fewer than 91 for a file that ends early.
    int lineCount = 91;
};

// CR LF after every line. Throws std::invalid_argument for a line holding a
// control character (a CR or a Ctrl-Z would end it early), and for a given
// line that lies beyond lineCount.
std::string boardConfigBytes(const BoardConfigDescription& description);

}  // namespace vkfreq::kit
