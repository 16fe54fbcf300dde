// vkboard request: a caller's request file, as a reply packet carries it.
#include <cstdint>
#include <vector>

#include "command.h"
#include "kit/kit_file.h"
#include "kit/request_file_writer.h"
#include "number_text.h"

namespace vkfreq::tool {

int runRequest(CommandContext& context, std::span<const std::string> arguments) {
    const ParsedArguments parsed = parseArguments(arguments, {});
    if (parsed.operands.empty())
        throw CommandError("expects OUT and CONF:NAME entries");
    std::vector<kit::RequestFileEntry> entries;
    for (std::size_t i = 1; i < parsed.operands.size(); ++i) {
        const std::string& operand = parsed.operands[i];
        // The conference ends at the first colon; the name may hold others.
        const std::size_t colon = operand.find(':');
        if (colon == std::string::npos)
            throw CommandError("\"" + operand + "\" is not CONF:NAME");
        const std::optional<std::int64_t> conference =
            parseNumber(operand.substr(0, colon), INT16_MIN, INT16_MAX);
        if (!conference) {
            throw CommandError("the conference of \"" + operand + "\" is not a number from -32768 to 32767");
        }
        entries.push_back({operand.substr(colon + 1), static_cast<std::int16_t>(*conference)});
    }
    kit::writeKitFile(context.host, parsed.operands[0], kit::requestFileBytes(entries));
    return kExitOk;
}

}  // namespace vkfreq::tool
