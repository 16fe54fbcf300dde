// vkboard demo wherever its directory lies: the board's names are measured as
// the board writes them, not the directory's path.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/command.h"
#include "platform/child_process.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

// Runs of vkfreq in the demo's output, one a mode.
int modesRun(const std::string& output) {
    int runs = 0;
    for (std::size_t at = output.find("| User name: JOHN DOE"); at != std::string::npos;
         at = output.find("| User name: JOHN DOE", at + 1)) {
        ++runs;
    }
    return runs;
}

TEST(DemoCommand, RunsAWholeSessionInADirectoryFarDeeperThanANameMayBe) {
    TempDir temp;
    const std::filesystem::path deep = temp.path() / std::string(60, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(deep);
    const std::filesystem::path board = deep / "board";
    ASSERT_GT(board.string().size(), 120u);
    for (const char* names : {"", "--dos-names"}) {
        SCOPED_TRACE(*names ? names : "relative names");
        std::vector<std::string> arguments = {"demo", board.string()};
        if (*names)
            arguments.emplace_back(names);
        const platform::ChildResult demo = runVkboard(temp.path(), arguments);
        EXPECT_EQ(demo.exitCode, tool::kExitOk) << demo.standardError;
        EXPECT_EQ(modesRun(demo.standardOutput), 3) << demo.standardOutput;
        EXPECT_EQ(temp.read((board / "WORK1/README.TXT").lexically_relative(temp.path()).string()),
                  temp.read((board / "DL/MAIN/README.TXT").lexically_relative(temp.path()).string()));
    }
}

// vkfreq runs in the board's directory: one deeper than the system lets a
// program start in cannot hold a door session, and the demo says why.
TEST(DemoCommand, RefusesADirectoryTooDeepForAProgramToRunIn) {
    TempDir temp;
    const std::string board = (temp.path() / std::string(platform::longestWorkingDirectory(), 'x')).string();
    const platform::ChildResult demo = runVkboard(temp.path(), {"demo", board});
    EXPECT_EQ(demo.exitCode, tool::kExitError);
    EXPECT_NE(
        demo.standardError.find("lies too deep for a door session: vkfreq runs in the board's directory"),
        std::string::npos)
        << demo.standardError;
    EXPECT_TRUE(std::filesystem::is_empty(temp.path())) << "nothing is written";
}

}  // namespace
}  // namespace vkfreq::testing
