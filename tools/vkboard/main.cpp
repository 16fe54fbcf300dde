// vkboard: the sysop's companion to vkfreq. vkfreq itself must stay silent;
// vkboard shows what it did, diagnoses a board, and writes the files a board
// needs on hosts where the board's own tools do not run.
#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/text_output.h"
#include "platform/child_process.h"
#include "platform/system_host.h"

namespace {

using vkfreq::tool::Command;
using vkfreq::tool::commands;

constexpr std::string_view kVersion = "vkboard " VKFREQ_VERSION;

void printOverview(std::ostream& out) {
    out << "usage: vkboard COMMAND [ARGUMENTS]\n\n"
           "The sysop's companion to vkfreq.\n\ncommands:\n";
    for (const Command& command : commands()) {
        out << "  " << command.name << std::string(10 - command.name.size(), ' ') << command.summary << "\n";
    }
    out << "\n`vkboard COMMAND --help` describes a command; `vkboard --version` prints the version.\n";
}

const Command* findCommand(std::string_view name) {
    for (const Command& command : commands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // Without a command there is nothing to do: the usage is an error's.
    if (arguments.empty()) {
        printOverview(std::cerr);
        return vkfreq::tool::kExitError;
    }
    if (arguments[0] == "--help" || arguments[0] == "-h" || arguments[0] == "help") {
        printOverview(std::cout);
        return vkfreq::tool::kExitOk;
    }
    if (arguments[0] == "--version") {
        std::cout << kVersion << "\n";
        return vkfreq::tool::kExitOk;
    }
    const Command* command = findCommand(arguments[0]);
    if (!command) {
        std::cerr << "vkboard: unknown command '" << vkfreq::tool::shown(arguments[0])
                  << "' (see vkboard --help)\n";
        return vkfreq::tool::kExitError;
    }
    std::span<const std::string> rest(arguments.begin() + 1, arguments.end());
    for (const std::string& argument : rest) {
        if (argument == "--help" || argument == "-h") {
            std::cout << command->usage;
            return vkfreq::tool::kExitOk;
        }
    }
    auto host = vkfreq::platform::makeSystemHost(argc, argv);
    if (command->keepsDirectories)
        host->keepDirectories();
    // The vkfreq that belongs with this vkboard: the one beside it.
    vkfreq::tool::CommandContext context{*host, *host, std::cout, std::cerr,
                                         vkfreq::platform::siblingProgram("vkfreq", argv[0]).string()};
    try {
        return command->run(context, rest);
    } catch (const std::exception& error) {
        std::cerr << "vkboard " << command->name << ": " << vkfreq::tool::shown(error.what()) << "\n";
    }
    return vkfreq::tool::kExitError;
}
