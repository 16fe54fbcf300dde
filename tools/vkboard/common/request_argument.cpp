/*
 * Splits a command-line operand at its first colon, so "12:A:B" gives conference 12 and the name
 * "A:B"; "12:" passes with an empty name.
 */
#include "common/request_argument.h"

#include <cstdint>
#include <optional>

#include "common/command.h"
#include "common/number_text.h"

namespace vkfreq::tool {

kit::RequestFileEntry parseRequestArgument(const std::string& operand) {
    const std::size_t colon = operand.find(':');
    if (colon == std::string::npos)
        throw CommandError("\"" + operand + "\" is not CONF:NAME");
    const std::optional<std::int64_t> conference =
        parseNumber(operand.substr(0, colon), INT16_MIN, INT16_MAX);
    if (!conference)
        throw CommandError("the conference of \"" + operand + "\" is not a number from -32768 to 32767");
    // The bounds given to parseNumber make this narrowing lossless.
    return {operand.substr(colon + 1), static_cast<std::int16_t>(*conference)};
}

}  // namespace vkfreq::tool
