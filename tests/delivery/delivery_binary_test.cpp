// Mode "D" as the door runs it: the real program, with a stand-in for the
// command interpreter where the copy goes through one.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "delivery_board.h"
#include "kit/door_interface_writer.h"
#include "kit/node_file_writer.h"
#include "support/binaries.h"
#include "support/run_program.h"

namespace vkfreq {
namespace {

using testing::DeliveryBoard;
using testing::Request;
using testing::runVkfreq;

class DeliveryBinaryTest : public ::testing::Test {
protected:
    DeliveryBinaryTest() {
        // The protocol letter Z goes with description 26, as Z is the 26th letter.
        kit::DoorInterfaceDescription door;
        door.words = {{door::kNodeNumberWord, 1},
                      {door::kUserSecurityWord, 10},
                      {door::kTransferRateWord, 240},
                      {door::kMinutesLeftWord, 30}};
        // Written as a DOS door writes them: an interpreter of Windows reads
        // "/" as a switch, and no command would run for such names there.
        door.strings = {{door::kDoorHomeDirString, "door\\"},
                        {door::kPacketWorkDirString, "pkt\\"},
                        {door::kCallerNameString, "John Doe"},
                        {door::kProtocolLetterString, "Z"},
                        {door::protocolDescriptionString(26), "Zmodem Batch"}};
        board.write(std::string(kDoorInterfaceFile), kit::doorApiFile(door));
        // Upper case like the header that writeList writes by default: the comparison of the two
        // heeds case, so a name of "John Doe" would make the list another caller's.
        board.write("PCBOARD.SYS", kit::nodeFileBytes({.userName = "JOHN DOE"}));
        // With this batch file in the door's directory the copy command names door\COPY.BAT;
        // without it the command is a plain COPY.
        board.write("door/COPY.BAT", "@copy %1 %2\r\n");
    }

    testing::ProgramRun run(const std::string& args) {
        testing::ProgramRun result =
            runVkfreq(board.dir.path(), args, {{"COMSPEC", testing::standInInterpreter().string()}});
        EXPECT_TRUE(result.started);
        EXPECT_FALSE(result.timedOut);
        EXPECT_EQ(result.exitCode, 0);
        return result;
    }

    DeliveryBoard board;
};

TEST_F(DeliveryBinaryTest, CopyBatRunsThroughTheInterpreterUnderItsHeader) {
    Request request{RequestState::accepted, "A.ZIP", 500};
    // The record keeps the backslash, which then shows in the command line; writeList turns it
    // into a slash just to create the file.
    request.directory = "dl\\";
    board.writeList({request});
    testing::ProgramRun result = run("D");
    const std::string line = "door\\COPY.BAT dl\\A.ZIP pkt\\A.ZIP";
    EXPECT_EQ(result.standardOutput, "User name: John Doe\r\n");
    EXPECT_EQ(result.standardError, "DOS: " + line + "\r\n" + std::string(80, '\xC4') + "\r\n");
    EXPECT_EQ(board.read("interpreter.log"), "[/C][" + line + "]\n");
    EXPECT_EQ(board.read("pkt/A.ZIP"), "copied by door\\COPY.BAT");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"), std::string(testing::kOpening) + std::string(9, ' ') + "A.ZIP" +
                                                 std::string(14, ' ') + "        23 bytes\r\n" +
                                                 std::string(testing::kClosing));
}

TEST_F(DeliveryBinaryTest, NameTheInterpreterWouldReadAsSyntaxIsCopiedDirectly) {
    board.writeList({{RequestState::accepted, "A&B.ZIP", 500}});
    testing::ProgramRun result = run("D");
    EXPECT_EQ(result.standardError, "");
    EXPECT_FALSE(board.exists("interpreter.log"));
    EXPECT_TRUE(board.read("pkt/A&B.ZIP") == board.read("dl/A&B.ZIP"));
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "1 ,0,A&B.ZIP,A&B.ZIP\r\n");
}

TEST_F(DeliveryBinaryTest, BatchTransferQueuesInsteadOfCopying) {
    const std::vector<Request> requests = {{RequestState::accepted, "A.ZIP", 500}};
    board.writeList(requests);
    testing::ProgramRun result = run("D /batch");
    EXPECT_EQ(result.standardOutput, "User name: John Doe\r\nRequesting: dl/A.ZIP\r\n");
    EXPECT_EQ(result.standardError, "");
    EXPECT_EQ(board.read("VKDSZ.LST"), "dl/A.ZIP\r\n");
    EXPECT_FALSE(board.exists("pkt/A.ZIP"));
    // The record is marked included although pkt holds no copy: in batch mode the queue line is
    // enough.
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {1}));
}

}  // namespace
}  // namespace vkfreq
