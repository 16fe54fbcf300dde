// vkboard request: a caller's request file, as a reply packet carries it.
#include <vector>

#include "common/command.h"
#include "common/request_argument.h"
#include "kit/kit_file.h"
#include "kit/request_file_writer.h"

namespace vkfreq::tool {

int runRequest(CommandContext& context, std::span<const std::string> arguments) {
    const ParsedArguments parsed = parseArguments(arguments, {});
    if (parsed.operands.empty())
        throw CommandError("expects OUT and CONF:NAME entries");
    std::vector<kit::RequestFileEntry> entries;
    // Operand 0 is OUT, so the entries start at 1; with OUT alone, the file is made from an empty
    // list.
    for (std::size_t i = 1; i < parsed.operands.size(); ++i)
        entries.push_back(parseRequestArgument(parsed.operands[i]));
    // Written only after the whole loop, so an exception from a bad entry leaves OUT untouched.
    kit::writeKitFile(context.tools, parsed.operands[0], kit::requestFileBytes(entries));
    return kExitOk;
}

}  // namespace vkfreq::tool
