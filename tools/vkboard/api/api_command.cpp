// vkboard api: the door interface file as readable text, and back.
#include <ostream>

#include "api/api_text.h"
#include "common/command.h"
#include "common/input_file.h"
#include "kit/kit_file.h"
#include "session/door_interface.h"

namespace vkfreq::tool {

int runApi(CommandContext& context, std::span<const std::string> arguments) {
    const ParsedArguments parsed = parseArguments(arguments, {});
    const std::vector<std::string>& operands = parsed.operands;
    const std::string action = operands.empty() ? "" : operands[0];
    if (action == "dump") {
        if (operands.size() > 2)
            throw CommandError("dump expects at most one FILE");
        const std::string name = operands.size() == 2 ? operands[1] : std::string(kDoorInterfaceFile);
        context.out << describeDoorApi(readInput(context.tools, context.in, name));
        return kExitOk;
    }
    if (action == "write") {
        if (operands.size() != 3)
            throw CommandError("write expects OUT and DESCRIPTION (- for standard input)");
        const std::string bytes = doorApiFromText(readInput(context.tools, context.in, operands[2]));
        kit::writeKitFile(context.tools, operands[1], bytes);
        return kExitOk;
    }
    throw CommandError(action.empty() ? "expects dump or write"
                                      : "unknown action \"" + action + "\" (dump or write)");
}

}  // namespace vkfreq::tool
