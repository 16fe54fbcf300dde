// The vkboard program as a sysop meets it: help for every command, and one
// line on standard error with exit status 2 for what it cannot do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

// Starts the vkboard program as a child process and compares exit status, standard output and
// standard error with what a sysop should see. Help and version go to standard output with status
// 0, while a failure leaves that stream empty and ends with status 2. The expected usage texts
// come from the command table itself, and the reasons for failed opens from the system, so neither
// is written out here a second time.
TEST(VkboardProgram, EveryCommandShowsItsUsageAndTheVersionIsPrinted) {
    TempDir temp;
    for (const tool::Command& command : tool::commands()) {
        SCOPED_TRACE(std::string(command.name));
        const platform::ChildResult help = runVkboard(temp.path(), {std::string(command.name), "--help"});
        EXPECT_EQ(help.exitCode, tool::kExitOk);
        EXPECT_EQ(help.standardOutput, command.usage);
        EXPECT_TRUE(help.standardOutput.starts_with("usage: vkboard " + std::string(command.name)));
    }
    const platform::ChildResult version = runVkboard(temp.path(), {"--version"});
    EXPECT_EQ(version.exitCode, tool::kExitOk);
    // The adjacent string literals are joined when compiled, so VKFREQ_VERSION has to be a string
    // literal itself.
    EXPECT_EQ(version.standardOutput, "vkboard " VKFREQ_VERSION "\n");
}

// The arguments leave out the program's name. The message is compared whole, with its line feed at
// the end, so a second line of output would fail the case.
struct ErrorCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string message;  // the whole of standard error
};

// What the system says of an open of a missing file, or a listing of a
// missing directory: the reason the messages carry.
std::string missingFileReason() {
    // Asks for the reason instead of spelling it out, since its wording belongs to the system. The
    // name is relative, so it must be missing from the current directory too.
    SystemHost host;
    return host.openToRead("NONE.API").reason();
}
std::string missingDirectoryReason() {
    SystemHost host;
    return host.regularFilesIn("none").reason();
}

TEST(VkboardProgram, WithoutACommandItPrintsItsUsageOnStandardErrorAndEndsWithStatus2) {
    TempDir temp;
    const platform::ChildResult bare = runVkboard(temp.path(), {});
    EXPECT_EQ(bare.exitCode, tool::kExitError);
    EXPECT_EQ(bare.standardOutput, "");
    EXPECT_TRUE(bare.standardError.starts_with("usage: vkboard COMMAND [ARGUMENTS]\n")) << bare.standardError;
    const platform::ChildResult help = runVkboard(temp.path(), {"--help"});
    EXPECT_EQ(help.exitCode, tool::kExitOk);
    // The same usage text serves both: asked for, it is output with status 0; in place of a
    // missing command, it is an error.
    EXPECT_EQ(help.standardOutput, bare.standardError);
}

TEST(VkboardProgram, BadArgumentsAndUnreadableInputsEndWithOneLineAndStatus2) {
    TempDir temp;
    // Must come before the table below: building it calls the two reason functions, and their
    // relative names are then looked up in this directory, which holds nothing but what the test
    // writes.
    ScopedWorkingDirectory inTemp(temp.path());
    temp.write("bad.txt", "word 1 = x\n");
    // Two cases lie just past a limit: ABCDEFGHIJKLM has 13 characters where 12 are allowed, and
    // -32769 is one below the lowest conference. The latter also shows that a single leading dash
    // does not make an argument an option, while --force is refused as one. Control bytes in a
    // name come back escaped, 7F as well as those below 20.
    const std::vector<ErrorCase> cases = {
        {"unknown command", {"nosuch"}, "vkboard: unknown command 'nosuch' (see vkboard --help)\n"},
        {"unknown command of a terminal's controls",
         {"\x1b]0;owned\x07"},
         "vkboard: unknown command '\\x1B]0;owned\\x07' (see vkboard --help)\n"},
        {"index of a directory whose name holds controls",
         {"index", "X.IDX", "none\x7f"},
         "vkboard index: cannot read the directory none\\x7F: " + missingDirectoryReason() + "\n"},
        {"api without an action", {"api"}, "vkboard api: expects dump or write\n"},
        {"api dump of a missing file",
         {"api", "dump", "NONE.API"},
         "vkboard api: cannot open NONE.API: " + missingFileReason() + "\n"},
        {"list of a missing file",
         {"list", "NONE.API"},
         "vkboard list: cannot open NONE.API: " + missingFileReason() + "\n"},
        {"api write of a text it cannot read",
         {"api", "write", "OUT.API", "bad.txt"},
         "vkboard api: line 1: a word is a number from -32768 to 65535, not \"x\"\n"},
        {"api write without its description",
         {"api", "write", "OUT.API"},
         "vkboard api: write expects OUT and DESCRIPTION (- for standard input)\n"},
        {"index of a missing directory",
         {"index", "X.IDX", "none"},
         "vkboard index: cannot read the directory none: " + missingDirectoryReason() + "\n"},
        {"request of a long name",
         {"request", "X.REQ", "1:ABCDEFGHIJKLM"},
         "vkboard request: a requested name holds at most 12 characters: \"ABCDEFGHIJKLM\"\n"},
        {"request of a conference out of range",
         {"request", "X.REQ", "-32769:A"},
         "vkboard request: the conference of \"-32769:A\" is not a number from -32768 to 32767\n"},
        {"an option no command knows",
         {"request", "--force", "X.REQ"},
         "vkboard request: unknown option --force\n"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.label);
        const platform::ChildResult run = runVkboard(temp.path(), c.arguments);
        EXPECT_EQ(run.exitCode, tool::kExitError);
        EXPECT_EQ(run.standardError, c.message);
        // Messages stay off standard output, so output sent to a file or another program does not
        // mix with them.
        EXPECT_EQ(run.standardOutput, "");
    }
}

}  // namespace
}  // namespace vkfreq::testing
