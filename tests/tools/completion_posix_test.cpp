// The bash completion offers what vkboard accepts: every command, the options
// each command's usage names, and files or directories where its operands name
// them. The commands and options are read from vkboard's own table, so a
// command or option added there and not to the completion fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/command.h"
#include "platform/child_process.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

using Offered = std::set<std::string>;

// What the completion offers for the command line `words`, the last of them
// being completed, in `dir`.
Offered completions(const TempDir& dir, const std::vector<std::string>& words) {
    platform::ChildRequest request;
    request.program = "/bin/bash";
    // After bash -c and its script, the next argument becomes $0 and the rest become $@. So the
    // script sources VKBOARD_COMPLETION and takes words as the command line: for vkboard, check, b
    // there are 3 words and COMP_CWORD is 2, the last one. The function leaves its offers in
    // COMPREPLY, which is printed one a line.
    request.arguments = {"-c",
                         "source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _vkboard;"
                         " for word in \"${COMPREPLY[@]}\"; do echo \"$word\"; done",
                         VKBOARD_COMPLETION};
    request.arguments.insert(request.arguments.end(), words.begin(), words.end());
    // File names are completed relative to this directory, so only what the test put there can be
    // offered.
    request.workingDirectory = dir.path();
    const platform::ChildResult run = platform::runChildProcess(request);
    // An ASSERT would not compile here, as it returns without a value; the run's error text is
    // shown instead and the comparison in the caller goes on.
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    Offered offered;
    std::istringstream lines(run.standardOutput);
    // A set drops order and repeats, so the tests compare only which words are offered. No output
    // gives an empty set.
    for (std::string line; std::getline(lines, line);) offered.insert(line);
    return offered;
}

Offered optionsInUsage(std::string_view usage) {
    // --help is expected of each command, whether or not its usage names it.
    Offered options = {"--help"};
    // The regex iterators point into this string and at the regex, so both must be named objects
    // that outlive the loop.
    const std::string text(usage);
    const std::regex option("--[a-z][a-z-]*");
    for (auto match = std::sregex_iterator(text.begin(), text.end(), option); match != std::sregex_iterator();
         ++match) {
        options.insert(match->str());
    }
    return options;
}

TEST(VkboardCompletion, OffersEveryCommandAndTheOptionsItsUsageNames) {
    TempDir dir;
    Offered commands = {"--help", "--version"};
    for (const tool::Command& command : tool::commands()) commands.insert(std::string(command.name));
    EXPECT_EQ(completions(dir, {"vkboard", ""}), commands);
    for (const tool::Command& command : tool::commands()) {
        SCOPED_TRACE(std::string(command.name));
        // The bare dashes ask for options only. The match has to be exact: an option missing from
        // the completion fails, and so does one the usage does not name.
        EXPECT_EQ(completions(dir, {"vkboard", std::string(command.name), "--"}),
                  optionsInUsage(command.usage));
    }
    // api takes a second word before its options, so that word is offered together with --help.
    EXPECT_EQ(completions(dir, {"vkboard", "api", ""}), (Offered{"dump", "write", "--help"}));
}

TEST(VkboardCompletion, OperandsAreFilesOrDirectoriesAsEachCommandReadsThem) {
    TempDir dir;
    // Writing the file also creates the directory boards. With board.lst beside it, the prefix b
    // fits one directory and one file, which tells an operand that takes directories from one that
    // takes files.
    dir.write("boards/PCBOARD.DAT", "");
    dir.write("board.lst", "");
    struct Case {
        const char* label;
        std::vector<std::string> words;
        Offered offered;
    };
    const Offered both = {"board.lst", "boards"};
    const Case cases[] = {
        {"check reads a board's directory", {"vkboard", "check", "b"}, {"boards"}},
        {"check's DOSBox configuration is a file", {"vkboard", "check", "--dosbox", "b"}, both},
        {"demo writes into a directory", {"vkboard", "demo", "b"}, {"boards"}},
        {"explain's request names no local file", {"vkboard", "explain", "b"}, {}},
        {"explain reads a board's directory after the request",
         {"vkboard", "explain", "0:A.ZIP", "b"},
         {"boards"}},
        {"explain's level is no file", {"vkboard", "explain", "0:A.ZIP", "--security", "b"}, {}},
        {"list reads a file", {"vkboard", "list", "b"}, both},
        {"list --parked reads the park's directory", {"vkboard", "list", "--parked", "b"}, {"boards"}},
        {"list's days are no file", {"vkboard", "list", "--parked", "--older-than", "b"}, {}},
        {"api dump reads a file", {"vkboard", "api", "dump", "b"}, both},
        {"index writes OUT, a file", {"vkboard", "index", "b"}, both},
        {"index reads download directories after OUT", {"vkboard", "index", "OUT", "b"}, {"boards"}},
        {"request writes OUT, a file", {"vkboard", "request", "b"}, both},
        {"request entries name no local file", {"vkboard", "request", "OUT", "b"}, {}},
        {"bridge takes options only", {"vkboard", "bridge", "b"}, {}},
        {"bridge's key is a file", {"vkboard", "bridge", "--key", "b"}, both},
        {"an unknown command gets nothing", {"vkboard", "nosuch", "b"}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(completions(dir, c.words), c.offered) << c.label;
}

}  // namespace
}  // namespace vkfreq::testing
