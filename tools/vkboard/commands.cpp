#include "command.h"

namespace vkfreq::tool {

int runList(CommandContext& context, std::span<const std::string> arguments);
int runDemo(CommandContext& context, std::span<const std::string> arguments);

namespace {
constexpr Command kCommands[] = {
    {"demo", "write a sample board and run a whole door session on it",
     "usage: vkboard demo [DIR] [--batch] [--dos-names]\n\n"
     "Writes a complete sample board into DIR (default: vkfreq-sample-board in the current\n"
     "directory), then runs a door session on it as the door does: vkfreq U after the reply\n"
     "packet, D before the mail packet, R after it, and shows what each mode wrote.\n"
     "DIR must be new or an earlier sample board; any other directory is left alone.\n\n"
     "  --batch       the caller transfers with a batch protocol: files are queued, and the\n"
     "                demo writes the protocol's log before mode R\n"
     "  --dos-names   the board's files name drive C:, mapped with VKFREQ_DRIVE_C\n",
     runDemo},
    {"list", "show a request list (VK-FREQS.LST) as a table or as JSON",
     "usage: vkboard list [FILE] [--json]\n\n"
     "Shows the request list FILE (default VK-FREQS.LST in the current directory): its owner,\n"
     "then each record's number, conference, name, state, delivery status and path.\n"
     "The list is opened shared and read-only, so a running door session is not disturbed.\n\n"
     "  --json   one JSON object instead of the table\n",
     runList},
};
}  // namespace

std::span<const Command> commands() { return kCommands; }

}  // namespace vkfreq::tool
