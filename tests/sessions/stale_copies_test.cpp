// Whole door sessions on a packet work directory that already holds a file
// under a requested file's name: a piece of an earlier copy cut short, or a
// file of the caller's own. Before the copy such a file of another number of
// bytes than the source is removed, unless this run copied it there itself;
// a batch run takes a file it did not queue as delivered through one of as
// many bytes only.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "sessions/door_board.h"
#include "support/binaries.h"
#include "support/labelled_cases.h"

namespace vkfreq {
namespace {

using testing::attachedLine;
using testing::deliveryLine;
using testing::DoorBoard;
using testing::expectRunQuietly;
using testing::expectUsers;
using testing::kIncluded;
using testing::kNotCopied;
using testing::kUserLine;
using testing::PrintTo;
using testing::sessionLine;
namespace files = testing::door_files;
namespace fs = std::filesystem;

constexpr std::string_view kCopy = "c/WORK1/A.ZIP";

// The stand-in interpreter, copying as `mode` says (see
// tests/programs/stand_in_interpreter.cpp); none without a mode.
std::map<std::string, std::string> environmentWith(const DoorBoard& board, std::string_view mode) {
    std::map<std::string, std::string> environment = board.environment();
    if (!mode.empty()) {
        environment["COMSPEC"] = testing::standInInterpreter().string();
        environment["STAND_IN_COPY"] = std::string(mode);
    }
    return environment;
}

struct StaleCase {
    const char* label;
    std::string lying;        // the bytes at the copy's name before D; "/" for a directory
    std::string interpreter;  // the stand-in's mode, "" for none
    bool replaced;            // the copy holds the source afterwards
};

class StaleDestinations : public ::testing::TestWithParam<StaleCase> {};

TEST_P(StaleDestinations, AreReplacedByTheCopyUnlessTheyHoldAsManyBytes) {
    const StaleCase& c = GetParam();
    DoorBoard board;
    const std::string source = board.read("c/DL/A.ZIP");
    board.writeRequests({{"A.ZIP", 0}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    if (c.lying == "/") {
        fs::create_directory(board.dir.path() / kCopy);
    } else {
        board.write(kCopy, c.lying);
    }
    const testing::ProgramRun delivery =
        testing::runVkfreq(board.dir.path(), "D", environmentWith(board, c.interpreter));
    ASSERT_TRUE(delivery.started);
    EXPECT_EQ(delivery.standardOutput, kUserLine);
    EXPECT_EQ(board.read("interpreter.log"),
              c.interpreter.empty() ? "" : "[/C][COPY  C:\\DL\\A.ZIP C:\\WORK1\\A.ZIP]\n");

    if (c.lying == "/") {
        EXPECT_TRUE(fs::is_directory(board.dir.path() / kCopy));
        EXPECT_EQ(board.read(files::kReport),
                  std::string(testing::kDownText) + deliveryLine("A.ZIP", kNotCopied) + "\r\n");
        EXPECT_EQ(board.read(files::kAttached), "");
        return;
    }
    EXPECT_EQ(board.read(kCopy), c.replaced ? source : c.lying);
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kDownText) + deliveryLine("A.ZIP", kIncluded) + "\r\n");
    EXPECT_EQ(board.read(files::kSession), std::string(testing::kOpeningText) +
                                               sessionLine("A.ZIP", "       300 bytes") +
                                               std::string(testing::kClosingText));
    expectRunQuietly(board.run("R"), kUserLine, "R");
    expectUsers(board, {1, 8, 400, 5300}, "R books the file's 300 bytes");
    EXPECT_EQ(board.read("c/DL/A.ZIP"), source);
}

INSTANTIATE_TEST_SUITE_P(
    Packet, StaleDestinations,
    ::testing::Values(
        StaleCase{"a piece of an earlier copy cut short", std::string(112, 'a'), "", true},
        StaleCase{"a piece, and an interpreter that copies nothing", std::string(112, 'a'), "nothing", true},
        StaleCase{"a file of the caller's own", "the caller's own", "", true},
        StaleCase{"a file of as many bytes counts as the copy", std::string(300, 'x'), "", false},
        StaleCase{"a directory of that name stays", "/", "", false}),
    [](const auto& test) { return testing::caseName(test.param.label); });

#ifndef _WIN32
// D killed while the interpreter copied left a piece of the file under its
// name; the next D copies the file again, directly or through an interpreter
// (here one that copies nothing, so the direct copy follows), and R books
// the whole file, not what the kill left.
TEST(StaleCopies, APieceLeftByAnInterpreterKilledInTheCopyIsCopiedAgain) {
    for (std::string_view again : {"", "nothing"}) {
        SCOPED_TRACE(again.empty() ? "the direct copy" : "an interpreter that copies nothing");
        DoorBoard board;
        const std::string source = board.read("c/DL/A.ZIP");
        board.writeRequests({{"A.ZIP", 0}});
        expectRunQuietly(board.run("U"), kUserLine, "U");
        const testing::ProgramRun killed =
            testing::runVkfreq(board.dir.path(), "D", environmentWith(board, "cut"));
        ASSERT_TRUE(killed.started);
        ASSERT_NE(killed.exitCode, 0) << "the run ended in the copy";
        ASSERT_EQ(board.read(kCopy), source.substr(0, 150));

        const testing::ProgramRun delivery =
            testing::runVkfreq(board.dir.path(), "D", environmentWith(board, again));
        EXPECT_EQ(delivery.standardOutput, kUserLine);
        EXPECT_EQ(board.read(kCopy), source);
        EXPECT_EQ(board.read(files::kAttached), attachedLine("0", true, "A.ZIP"));
        expectRunQuietly(board.run("R"), kUserLine, "R");
        expectUsers(board, {1, 8, 400, 5300}, "R books the whole file");
    }
}
#endif

// The interpreter may change a file as it copies it (the stand-in writes a
// line of its own): a second request of the same name (in any letter case)
// finds this run's copy there, which stays, and the command runs for it as
// for any file that lies there (this one does not overwrite).
TEST(StaleCopies, ACopyThisRunMadeStaysForASecondRequestOfItsName) {
    DoorBoard board;
    board.write("c/FREE/A.ZIP", std::string(700, 'F'));
    board.writeRequests({{"A.ZIP", 0}, {"a.zip", 1}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    const testing::ProgramRun delivery =
        testing::runVkfreq(board.dir.path(), "D", environmentWith(board, "keep"));
    ASSERT_TRUE(delivery.started);
    EXPECT_EQ(board.read("interpreter.log"),
              "[/C][COPY  C:\\DL\\A.ZIP C:\\WORK1\\A.ZIP]\n"
              "[/C][COPY  C:\\FREE\\A.ZIP C:\\WORK1\\a.zip] kept\n");
    EXPECT_EQ(board.read(kCopy), "copied by COPY");
    EXPECT_EQ(board.read(files::kReport), std::string(testing::kDownText) + deliveryLine("A.ZIP", kIncluded) +
                                              deliveryLine("a.zip", kIncluded) + "\r\n");
    EXPECT_EQ(board.read(files::kSession),
              std::string(testing::kOpeningText) + sessionLine("A.ZIP", "        14 bytes") +
                  sessionLine("a.zip", "        14 bytes") + std::string(testing::kClosingText));
    expectRunQuietly(board.run("R"), kUserLine, "R");
    expectUsers(board, {1, 9, 400, 5300}, "R");
}

// A batch run that cannot queue a file (no time is left) delivers it through
// a file of its name in the packet work directory only when that file holds
// as many bytes as the source; nothing there is removed or written.
TEST(StaleCopies, ABatchFileNotQueuedTravelsOnlyAsAFileOfAsManyBytes) {
    DoorBoard board;
    board.setMinutesLeft(0);
    board.writeRequests({{"A.ZIP", 0}, {"b.zip", 0}, {"FREE.ZIP", 1}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    const std::string copyOfA = board.read("c/DL/A.ZIP");
    board.write(kCopy, copyOfA);
    board.write("c/WORK1/B.ZIP", "the caller's own");

    expectRunQuietly(board.run("D /BATCH"),
                     std::string(kUserLine) +
                         "Requesting: C:\\DL\\A.ZIP\r\nRequesting: C:\\DL\\B.ZIP\r\n"
                         "Requesting: C:\\FREE\\FREE.ZIP\r\n",
                     "D");
    EXPECT_EQ(board.read(files::kReport), std::string(testing::kDownText) + deliveryLine("A.ZIP", kIncluded) +
                                              deliveryLine("b.zip", kNotCopied) +
                                              deliveryLine("FREE.ZIP", kNotCopied) + "\r\n");
    EXPECT_EQ(board.read(files::kAttached), attachedLine("0", true, "A.ZIP"));
    EXPECT_EQ(board.read(files::kSession), std::string(testing::kOpeningText) +
                                               sessionLine("A.ZIP", "       300 bytes") +
                                               std::string(testing::kClosingText));
    EXPECT_FALSE(board.exists(files::kQueue));
    EXPECT_EQ(board.read(kCopy), copyOfA);
    EXPECT_EQ(board.read("c/WORK1/B.ZIP"), "the caller's own");
    EXPECT_FALSE(board.exists("c/WORK1/FREE.ZIP"));
}

}  // namespace
}  // namespace vkfreq
