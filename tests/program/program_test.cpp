/*
 * Drives runProgram from command tail to exit code, with door and node files written into a
 * temporary working directory. The modes are small functions that note their run in a shared list
 * or throw, so a test can see which one was chosen.
 */
#include "program/program.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "kit/door_interface_writer.h"
#include "kit/node_file_writer.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using testing::RedirectedStandardOutput;
using testing::ScopedWorkingDirectory;
using testing::TempDir;

// Global because a mode is a plain function with no state of its own; it must be cleared before
// each run that is checked.
std::vector<std::string> ran;

void recordU(platform::Host&, const Session& session) {
    ran.push_back("U:" + session.context.userName);
}
void recordD(platform::Host&, const Session&) {
    ran.emplace_back("D");
}
void throwsError(platform::Host&, const Session&) {
    throw std::runtime_error("mode failed");
}
void throwsBadAlloc(platform::Host&, const Session&) {
    throw std::bad_alloc();
}
void throwsAnything(platform::Host&, const Session&) {
    throw 42;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest() {
        ran.clear();
        kit::DoorInterfaceDescription door;
        door.strings = {{294, "CALLER"}};
        dir.write("VEKTA4.API", kit::doorApiFile(door));
        dir.write("PCBOARD.SYS", kit::nodeFileBytes({.userName = "NAME"}));
    }

    int run(const std::string& tail, const ModeTable& modes) {
        testing::SystemHost host(tail);
        // Destroyed when run returns, so callers read the output afterwards.
        RedirectedStandardOutput out(dir.file("stdout"));
        return runProgram(host, modes);
    }

    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
};

TEST_F(ProgramTest, RunsTheOneModeTheLetterNames) {
    const ModeTable modes = {{"U", recordU}, {"D", recordD}, {"R", nullptr}};
    struct Case {
        std::string tail;
        std::vector<std::string> ran;
    };
    // The name reaches the mode padded with blanks to 4 + 21 = 25 characters. R is in the table
    // without a function and X is not in it; both run nothing and still return 0.
    const Case cases[] = {
        {"u", {"U:NAME" + std::string(21, ' ')}}, {"D /BATCH", {"D"}}, {"R", {}}, {"X", {}}, {"", {}},
    };
    for (const Case& c : cases) {
        ran.clear();
        EXPECT_EQ(run(c.tail, modes), 0) << c.tail;
        EXPECT_EQ(ran, c.ran) << c.tail;
        EXPECT_EQ(dir.read("stdout"), "User name: CALLER\r\n") << c.tail;
    }
}

TEST_F(ProgramTest, AClosedGateRunsNoMode) {
    std::filesystem::remove(dir.path() / "PCBOARD.SYS");
    EXPECT_EQ(run("U", {{"U", recordU}}), 0);
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(dir.read("stdout"), "");
}

TEST_F(ProgramTest, EndsWithZeroWhateverAModeThrows) {
    // The last one throws an int, which a handler for std::exception alone would miss.
    for (ModeEntry entry : {throwsError, throwsBadAlloc, throwsAnything}) {
        EXPECT_EQ(run("U", {{"U", entry}}), 0);
    }
}

}  // namespace
}  // namespace vkfreq
