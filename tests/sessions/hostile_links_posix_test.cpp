// Symbolic links in the packet work directory, which the door's unpacker fills
// from the caller's upload: a whole session through the real binary follows
// none of them. (Windows refuses reparse points the same way; Wine, which
// runs the Windows tests, shows a Unix link as the file it leads to.)
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "delivery/packet_copy.h"
#include "sessions/door_board.h"
#include "support/binaries.h"
#include "support/labelled_cases.h"

namespace vkfreq {
namespace {

using testing::deliveryLine;
using testing::DoorBoard;
using testing::expectRunQuietly;
using testing::PrintTo;
namespace files = testing::door_files;
namespace fs = std::filesystem;

constexpr std::string_view kUserLine = "User name: JOHN DOE\r\n";

struct LinkCase {
    const char* label;
    std::string link;     // in the packet work directory
    std::string target;   // as the link holds it, relative to that directory
    std::string guarded;  // the board's file the link would have written or shown
};

class PacketWorkDirectoryLinks : public ::testing::TestWithParam<LinkCase> {};

// The lists' writes go nowhere, the request file counts as missing: the file
// the link names stays as it was, and so does the link.
TEST_P(PacketWorkDirectoryLinks, AreNotFollowed) {
    const LinkCase& c = GetParam();
    DoorBoard board;
    board.writeRequests({{"A.ZIP", 0}});
    const fs::path link = board.dir.path() / files::kPacketDir / c.link;
    if (c.link == "MYBBS.REQ")
        fs::remove(link);
    fs::create_symlink(c.target, link);
    const std::string guarded = board.read(c.guarded);
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_EQ(board.read(c.guarded), guarded);
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), c.target);
    if (c.link == "MYBBS.REQ") {
        EXPECT_FALSE(board.exists(files::kList)) << "no request was read";
        EXPECT_FALSE(board.exists(files::kReport));
    } else {
        EXPECT_EQ(
            board.read(files::kReport),
            std::string(testing::kDownText) + deliveryLine("A.ZIP", "Included in this mail packet") + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Attacks, PacketWorkDirectoryLinks,
    ::testing::Values(
        LinkCase{"ATTACHED.LST leads to USERS.SYS", "ATTACHED.LST", "../../USERS.SYS", "USERS.SYS"},
        LinkCase{"SESSION.TXT leads to PCBOARD.DAT", "SESSION.TXT", "../../PCBOARD.DAT", "PCBOARD.DAT"},
        LinkCase{"a link in other letter case is the list", "attached.lst", "../../USERS.SYS", "USERS.SYS"},
        LinkCase{"the request file leads to USERS.SYS", "MYBBS.REQ", "../../USERS.SYS", "USERS.SYS"}),
    [](const auto& test) { return testing::caseName(test.param.label); });

// A dangling link where a requested file's copy goes, naming the door's
// COPY.BAT: the interpreter's COPY would create the batch file the next
// delivery runs. No command runs for it and nothing is copied.
TEST(PacketWorkDirectoryLinks, NoCopyIsMadeOverALink) {
    DoorBoard board;
    board.write("c/DL/TOOLS.BAT", "@echo the caller's commands\r\n");
    board.writeRequests({{"TOOLS.BAT", 0}, {"A.ZIP", 0}});
    fs::create_symlink("../DOOR/COPY.BAT", board.dir.path() / files::kPacketDir / "TOOLS.BAT");
    std::map<std::string, std::string> environment = board.environment();
    environment["COMSPEC"] = testing::standInInterpreter().string();
    expectRunQuietly(board.run("U"), kUserLine, "U");

    const testing::ProgramRun run = testing::runVkfreq(board.dir.path(), "D", environment);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.standardOutput, kUserLine);
    EXPECT_FALSE(board.exists("c/DOOR/COPY.BAT"));
    EXPECT_EQ(board.read("interpreter.log"), "[/C][COPY  C:\\DL\\A.ZIP C:\\WORK1\\A.ZIP]\n")
        << "the command ran for A.ZIP only";
    EXPECT_EQ(board.read(files::kReport), std::string(testing::kDownText) +
                                              deliveryLine("TOOLS.BAT", "Could not copy this file") +
                                              deliveryLine("A.ZIP", "Included in this mail packet") + "\r\n");
}

// The direct copy is made under a temporary name in the packet work
// directory and renamed when whole: a link of that name is not written
// through either.
TEST(PacketWorkDirectoryLinks, TheTemporaryNameOfACopyIsNotFollowed) {
    DoorBoard board;
    board.writeRequests({{"A.ZIP", 0}});
    const fs::path link = board.dir.path() / files::kPacketDir / std::string(packet_copy::kTemporaryCopyName);
    fs::create_symlink("../DOOR/COPY.BAT", link);
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_FALSE(board.exists("c/DOOR/COPY.BAT"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kDownText) + deliveryLine("A.ZIP", "Could not copy this file") + "\r\n");
}

}  // namespace
}  // namespace vkfreq
