// A command shown as a fix gives the shell back every argument as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/text_output.h"
#include "platform/child_process.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

// Each argument goes through tool::commandWord into a command line for a real /bin/sh, and what
// the shell prints must equal the argument byte for byte between brackets.
TEST(CommandWord, APosixShellReadsEachBackAsItWas) {
    TempDir temp;
    const std::vector<std::string> arguments = {"DL\\INDEX\\MAIN.IDX",
                                                "DL\\ARCHIVE",
                                                "DL\\",
                                                "C:\\DL\\\\SYSOP",
                                                "MY FILES",
                                                "A$HOME",
                                                "IT'S",
                                                "A\"B'C",
                                                "`date`",
                                                "50%",
                                                "a!b",
                                                "",
                                                "-n",
                                                "*.ZIP"};
    for (const std::string& argument : arguments) {
        SCOPED_TRACE(argument);
        platform::ChildRequest request;
        request.program = "/bin/sh";
        // The word is pasted into the script with no quotes of the test's own, so the shell has to
        // parse what commandWord made of it. A name split at its blank would show: printf uses its
        // format again for each further argument, so MY FILES would print as [MY][FILES].
        request.arguments = {"-c", "printf '[%s]' " + tool::commandWord(argument)};
        request.workingDirectory = temp.path();
        const platform::ChildResult run = platform::runChildProcess(request);
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.standardOutput, "[" + argument + "]");
    }
}

}  // namespace
}  // namespace vkfreq::testing
