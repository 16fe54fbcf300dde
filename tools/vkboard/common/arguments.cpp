/*
 * Turns the words of a command line into options and operands. joinOptionValues goes first, fusing
 * an option that takes a value with the word after it, because parseArguments accepts a value only
 * behind an equals sign. The lookups in ParsedArguments then compare full names, leading dashes
 * included.
 */
#include <algorithm>

#include "common/command.h"

namespace vkfreq::tool {

bool ParsedArguments::has(std::string_view option) const {
    return std::any_of(options.begin(), options.end(),
                       [&](const auto& entry) { return entry.first == option; });
}

// A later match overwrites an earlier one. An option given without an equals sign yields an empty
// string, which is not the same as nullopt.
std::optional<std::string> ParsedArguments::value(std::string_view option) const {
    std::optional<std::string> found;
    for (const auto& [name, text] : options) {
        if (name == option)
            found = text;
    }
    return found;
}

std::vector<std::string> joinOptionValues(std::span<const std::string> arguments,
                                          std::span<const std::string_view> valued) {
    std::vector<std::string> joined;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const bool takesValue = std::find(valued.begin(), valued.end(), arguments[i]) != valued.end();
        // A valued option that comes last has nothing to take and passes through as it is.
        if (takesValue && i + 1 < arguments.size()) {
            joined.push_back(arguments[i] + "=" + arguments[i + 1]);
            ++i;
        } else {
            joined.push_back(arguments[i]);
        }
    }
    return joined;
}

ParsedArguments parseArguments(std::span<const std::string> arguments,
                               std::span<const std::string_view> allowed) {
    ParsedArguments parsed;
    bool optionsEnded = false;
    for (const std::string& argument : arguments) {
        // This test must precede the one for a leading "--", which the bare word would pass too.
        // Only the first is dropped; a second becomes an operand.
        if (!optionsEnded && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.starts_with("--")) {
            parsed.operands.push_back(argument);
            continue;
        }
        // The first equals sign splits, so "--name=a=b" has the value "a=b".
        std::size_t equals = argument.find('=');
        std::string name = argument.substr(0, equals);
        std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) {
            throw CommandError("unknown option " + name);
        }
        parsed.options.emplace_back(name, value);
    }
    return parsed;
}

}  // namespace vkfreq::tool
