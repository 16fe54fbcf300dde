/*
 * Checks how readBoardPaths turns PCBOARD.DAT into a BoardPaths: four texts and one number. The
 * tests write the file into a temporary directory that is also the working directory, call the
 * reader through a RecordingHost, and compare the fields. That host wraps the real disk, counts
 * operations and can make one fail.
 */
#include "session/board_config.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/board_config_writer.h"
#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using testing::ScopedWorkingDirectory;
using testing::TempDir;

class BoardPathsTest : public ::testing::Test {
protected:
    // Declaration order matters: inDir needs dir's path and host wraps disk. Destruction runs
    // backwards, so inDir goes before dir.
    TempDir dir;
    ScopedWorkingDirectory inDir{dir.path()};
    testing::SystemHost disk;
    testing::RecordingHost host{disk};
};

TEST_F(BoardPathsTest, TakesLinesThirtyToThirtyThreeAsTheyStand) {
    dir.write("PCBOARD.DAT", kit::boardConfigBytes({
                                 .callerLogBase = "  C:\\PCB\\CALLER  ",
                                 .conferenceFile = "C:\\PCB\\CNAMES",
                                 .securityLevelFile = "C:\\PCB\\PWRD",
                                 .downloadSecurityFile = "C:\\PCB\\FSEC",
                                 .callerLogNumber = "7",
                             }));
    const BoardPaths paths = readBoardPaths(host);
    EXPECT_EQ(paths.callerLogBase, "  C:\\PCB\\CALLER  ");
    EXPECT_EQ(paths.conferenceFile, "C:\\PCB\\CNAMES");
    EXPECT_EQ(paths.securityLevelFile, "C:\\PCB\\PWRD");
    EXPECT_EQ(paths.downloadSecurityFile, "C:\\PCB\\FSEC");
    EXPECT_EQ(paths.callerLogNumber, 7);
}

TEST_F(BoardPathsTest, LineNinetyOneIsTheLeadingIntegerInSixteenBits) {
    // Only 16 bits of the number are kept: 70000 - 65536 = 4464. &H marks hexadecimal, and text
    // that does not start with a number gives 0.
    const std::pair<std::string, std::int16_t> cases[] = {
        {" 3", 3}, {"X3", 0}, {"-1", -1}, {"70000", 4464}, {"&H10", 16}, {"", 0},
    };
    for (const auto& [line, number] : cases) {
        dir.write("PCBOARD.DAT", kit::boardConfigBytes({.callerLogNumber = line}));
        EXPECT_EQ(readBoardPaths(host).callerLogNumber, number) << line;
    }
}

TEST_F(BoardPathsTest, LinesTheFileLacksAreEmpty) {
    dir.write("PCBOARD.DAT", kit::boardConfigBytes(
                                 {.callerLogBase = "LOG", .downloadSecurityFile = "FSEC", .lineCount = 40}));
    BoardPaths paths = readBoardPaths(host);
    EXPECT_EQ(paths.callerLogBase, "LOG");
    EXPECT_EQ(paths.downloadSecurityFile, "FSEC");
    EXPECT_EQ(paths.callerLogNumber, 0);

    dir.write("PCBOARD.DAT", "line 1\r\nline 2\x1a\r\n" + std::string(100, 'x'));
    EXPECT_EQ(readBoardPaths(host).callerLogBase, "") << "a Ctrl-Z ends the file";

    std::filesystem::remove(dir.path() / "PCBOARD.DAT");
    paths = readBoardPaths(host);
    EXPECT_EQ(paths.callerLogBase, "");
    EXPECT_EQ(paths.conferenceFile, "");
    EXPECT_EQ(paths.callerLogNumber, 0);
}

TEST_F(BoardPathsTest, IsOpenedWithoutSharing) {
    dir.write("PCBOARD.DAT", kit::boardConfigBytes({.conferenceFile = "CNAMES"}));
    // The fault hits the host's first operation and only that one, so the second call finds the
    // file.
    host.injectFault(1, testing::FaultKind::lockHeld);
    EXPECT_EQ(readBoardPaths(host).conferenceFile, "") << "another process's lock refuses the open";
    EXPECT_EQ(readBoardPaths(host).conferenceFile, "CNAMES");
}

TEST_F(BoardPathsTest, OneHugeLineIsReadInFewOperations) {
    dir.write("PCBOARD.DAT", std::string(5 * 1024 * 1024, 'x'));
    host.clear();
    const BoardPaths paths = readBoardPaths(host);
    EXPECT_EQ(paths.callerLogBase, "");
    EXPECT_EQ(paths.callerLogNumber, 0);
    // The line grows its reads geometrically; each later line is one read.
    EXPECT_LT(host.count(testing::Operation::Kind::read), 120);
}

}  // namespace
}  // namespace vkfreq
