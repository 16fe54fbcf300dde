/*
 * Builds the text for a command line that only asks about the program, and gives nullopt for
 * others so that the caller goes on with the session. Nothing is printed here; the text is
 * returned whole, line ends included.
 */
#include "program/program_help.h"

#include "platform/manual.h"
#include "text/text.h"

namespace vkfreq {

namespace {

// Lines without their ends: every line vkfreq prints ends with CR LF.
constexpr std::string_view kUsage[] = {
    "usage: vkfreq MODE [IP=SEGMENT] [/BATCH]",
    "",
    "File requests for callers of an offline-mail door. The door starts vkfreq in the",
    "board's node directory (where PCBOARD.SYS lies) three times a session:",
    "  U  after the reply packet arrived: reads the request file, finds, checks and",
    "     stores each request, and writes the report VEKTA4.TXT",
    "  D  before the mail packet is built: copies the accepted files into the packet",
    "     work directory, or queues them for a batch protocol",
    "  R  after the packet went out: books the files that reached the caller",
    "",
    "  IP=SEGMENT  the door interface lies in the door's memory (an image of it named",
    "              by VKFREQ_DOOR_MEMORY); without it, VEKTA4.API is read",
    "  /BATCH      the caller transfers with a batch protocol",
    "",
    "Environment:",
    "  VKFREQ_DRIVE_X      the host directory that drive X: of the board's names means",
    "  VKFREQ_DOOR_MEMORY  the door's memory image, for IP=",
    "  VKFREQ_PARK         the directory where the nodes park other callers' request",
    "                      lists, so that requests wait for their callers",
    "  COMSPEC             the command interpreter that copies files in mode D",
    "",
    "vkfreq prints nothing else and always ends with status 0. `vkboard check`",
    "diagnoses a board, `vkboard demo` runs a session on a sample board; more in",
};

}  // namespace

// The whole command line is compared, so "--help /BATCH" or a different letter case gives nullopt
// and counts as an ordinary run.
std::optional<std::string> programHelp(std::string_view commandLine) {
    std::string text;
    if (commandLine == "--help") {
        for (std::string_view line : kUsage) {
            text += line;
            text += kLineEnd;
        }
        // The last usage line breaks off at "more in", and this reference finishes the sentence on
        // a line of its own; change the two together.
        text += platform::manualReference();
        text += kLineEnd;
    } else if (commandLine == "--version") {
        // The version joins the text before it at compile time, so VKFREQ_VERSION must be defined
        // as a quoted string literal.
        text = "vkfreq " VKFREQ_VERSION;
        text += kLineEnd;
    } else {
        return std::nullopt;
    }
    return text;
}

}  // namespace vkfreq
