// The subcommands of vkboard and what they share: argument handling, output
// streams, and the one way a command reports a bad argument.
#pragma once

#include <iostream>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "platform/tool_host.h"

namespace vkfreq::tool {

// Exit statuses of every subcommand.
inline constexpr int kExitOk = 0;
inline constexpr int kExitWarnings = 1;  // `check` found only warnings
inline constexpr int kExitError = 2;     // bad arguments, unreadable input, or errors found

// A bad argument or an input that cannot be used: one line for the sysop.
class CommandError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct CommandContext {
    platform::Host& host;
    // The same system, for what only the tools ask of it.
    platform::ToolHost& tools;
    std::ostream& out;
    std::ostream& err;
    // The program that runs the modes (the `vkfreq` beside this one).
    std::string vkfreqProgram;
    // What a command reads when an input is named "-".
    std::istream& in = std::cin;
};

struct Command {
    std::string_view name;
    std::string_view summary;
    std::string_view usage;  // shown by `vkboard NAME --help`
    int (*run)(CommandContext& context, std::span<const std::string> arguments);
    // The command reads a board once, in a run of seconds, as a mode does:
    // the host keeps the directories it looks names up in for the rest of
    // the run, so that a board of many files is not listed again for each
    // name. A command that runs on while the board changes lists them anew.
    bool keepsDirectories = false;
};

std::span<const Command> commands();

// Arguments split into options (--name or --name=value) and operands.
struct ParsedArguments {
    std::vector<std::string> operands;
    std::vector<std::pair<std::string, std::string>> options;

    bool has(std::string_view option) const;
    // The value of the option given last; nullopt when it is not given.
    std::optional<std::string> value(std::string_view option) const;
};
// Throws CommandError for an option not in `allowed`.
ParsedArguments parseArguments(std::span<const std::string> arguments,
                               std::span<const std::string_view> allowed);
// The arguments with each option of `valued` joined to the argument after
// it, so that "--security 100" reads as "--security=100".
std::vector<std::string> joinOptionValues(std::span<const std::string> arguments,
                                          std::span<const std::string_view> valued);

}  // namespace vkfreq::tool
