// Starting another program: what reaches it, what comes back, and a child
// that takes too long.
#include "platform/child_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binaries.h"
#include "support/temp_dir.h"
#include "support/text_streams.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::TempDir;

ChildRequest probe(std::vector<std::string> arguments) {
    ChildRequest request;
    request.program = vkfreq::testing::childProbe();
    request.arguments = std::move(arguments);
    return request;
}

ChildResult run(const ChildRequest& request) {
    ChildResult result = runChildProcess(request);
    result.standardOutput = vkfreq::testing::writtenText(std::move(result.standardOutput));
    return result;
}

TEST(ChildProcess, EachArgumentArrivesWhole) {
    // Blanks, quotes and the backslashes before them are what a command line
    // has to quote; an empty argument must not vanish.
    const ChildResult result =
        run(probe({"plain", "two words", "", "say \"hi\"", "C:\\DIR\\", "a\\\\\"b", "tab\there"}));
    ASSERT_TRUE(result.started);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(
        result.standardOutput.starts_with("[plain]\n[two words]\n[]\n[say \"hi\"]\n[C:\\DIR\\]\n"
                                          "[a\\\\\"b]\n[tab\there]\ntail:"))
        << result.standardOutput;
}

// As a door starts its program: blanks kept, only the leading ones dropped
// by the program's host.
TEST(ChildProcess, TheTailArrivesAsWritten) {
    ChildRequest request = probe({});
    request.commandTail = "   D  /BATCH";
    const ChildResult result = run(request);
    EXPECT_NE(result.standardOutput.find("\ntail:D  /BATCH\n"), std::string::npos) << result.standardOutput;
}

TEST(ChildProcess, RunsInItsDirectoryWithOnlyTheGivenEnvironment) {
    TempDir temp;
    ChildRequest request = probe({});
    request.workingDirectory = temp.path();
    request.environment = {{"PROBE_VARIABLE", "given value"}};
    ChildResult result = run(request);
    EXPECT_NE(result.standardOutput.find("\ncwd:" + temp.path().string() + "\n"), std::string::npos)
        << result.standardOutput;
    EXPECT_NE(result.standardOutput.find("\nenv:given value\n"), std::string::npos) << result.standardOutput;

    request.environment.clear();
    result = run(request);
    EXPECT_NE(result.standardOutput.find("\nenv:(unset)\n"), std::string::npos) << result.standardOutput;
}

TEST(ChildProcess, BothStreamsAreReadWhileTheChildWrites) {
    // Far more than a pipe holds, on both streams in turn: reading one to its
    // end first would leave the child stuck on the other.
    const ChildResult result = run(probe({"flood", "1000000"}));
    EXPECT_FALSE(result.timedOut);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.standardOutput, std::string(1000000, 'x'));
    EXPECT_EQ(result.standardError, std::string(1000000, 'x'));
}

TEST(ChildProcess, ReportsTheExitStatusATimeoutAndAProgramThatDoesNotStart) {
    EXPECT_EQ(run(probe({"exit", "3"})).exitCode, 3);

    // Also one that closed its streams and so gives no sign but running on.
    for (const char* command : {"sleep", "quiet-sleep"}) {
        SCOPED_TRACE(command);
        ChildRequest slow = probe({command});
        slow.timeout = std::chrono::milliseconds(500);
        const ChildResult late = run(slow);
        EXPECT_TRUE(late.started);
        EXPECT_TRUE(late.timedOut);
        EXPECT_EQ(late.exitCode, -1);
    }

    TempDir temp;
    ChildRequest missing = probe({});
    missing.program = temp.path() / "none";
    EXPECT_FALSE(run(missing).started);
}

}  // namespace
}  // namespace vkfreq::platform
