// Links in the packet work directory, which the door's unpacker fills from the
// caller's upload: symbolic links, and files of a second name (hard links),
// which an unpacker makes from an archive's member as readily. A whole session
// through the real binary writes, reads and copies through none of them.
// (Windows refuses reparse points and files of several names the same way;
// Wine, which runs the Windows tests, shows a Unix symbolic link as the file
// it leads to.)
#include <gtest/gtest.h>
#include <sys/stat.h>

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
using testing::kIncluded;
using testing::kNotCopied;
using testing::kUserLine;
using testing::PrintTo;
namespace files = testing::door_files;
namespace fs = std::filesystem;

enum class LinkKind { symbolic, hard };

struct PlantedLink {
    LinkKind kind;
    std::string name;    // in the packet work directory
    std::string target;  // relative to that directory, as a symbolic link holds it
};

// Plants the link, in place of a file of its name; a hard link needs its
// target to be there.
fs::path plant(const DoorBoard& board, const PlantedLink& link) {
    const fs::path path = board.dir.path() / files::kPacketDir / link.name;
    fs::remove(path);
    if (link.kind == LinkKind::symbolic) {
        fs::create_symlink(link.target, path);
    } else {
        fs::create_hard_link(path.parent_path() / link.target, path);
    }
    return path;
}

// The link stands as it was planted.
void expectStillPlanted(const fs::path& path, const PlantedLink& link) {
    if (link.kind == LinkKind::symbolic) {
        EXPECT_TRUE(fs::is_symlink(path));
        EXPECT_EQ(fs::read_symlink(path), link.target);
    } else {
        EXPECT_EQ(fs::hard_link_count(path), 2u);
    }
}

struct LinkCase {
    const char* label;
    PlantedLink link;
    std::string guarded;   // the board's file the link would have written or shown
    std::string delivery;  // the command line of D
};

class PacketWorkDirectoryLinks : public ::testing::TestWithParam<LinkCase> {};

// The lists' writes go nowhere, the request file counts as missing: the file
// the link names stays as it was, and so does the link.
TEST_P(PacketWorkDirectoryLinks, AreNotFollowed) {
    const LinkCase& c = GetParam();
    DoorBoard board;
    board.writeRequests({{"A.ZIP", 0}});
    const std::string guarded = board.read(c.guarded);
    const fs::path link = plant(board, c.link);
    const bool batch = c.delivery != "D";
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run(c.delivery),
                     std::string(kUserLine) + (batch ? "Requesting: C:\\DL\\A.ZIP\r\n" : ""), "D");
    EXPECT_EQ(board.read(c.guarded), guarded);
    expectStillPlanted(link, c.link);
    if (c.link.name == "MYBBS.REQ") {
        EXPECT_FALSE(board.exists(files::kList)) << "no request was read";
        EXPECT_FALSE(board.exists(files::kReport));
    } else {
        EXPECT_EQ(board.read(files::kReport),
                  std::string(testing::kDownText) + deliveryLine("A.ZIP", kIncluded) + "\r\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Attacks, PacketWorkDirectoryLinks,
                         ::testing::Values(LinkCase{"ATTACHED.LST leads to USERS.SYS",
                                                    {LinkKind::symbolic, "ATTACHED.LST", "../../USERS.SYS"},
                                                    "USERS.SYS",
                                                    "D"},
                                           LinkCase{"SESSION.TXT leads to PCBOARD.DAT",
                                                    {LinkKind::symbolic, "SESSION.TXT", "../../PCBOARD.DAT"},
                                                    "PCBOARD.DAT",
                                                    "D"},
                                           LinkCase{"a link in other letter case is the list",
                                                    {LinkKind::symbolic, "attached.lst", "../../USERS.SYS"},
                                                    "USERS.SYS",
                                                    "D"},
                                           LinkCase{"the request file leads to USERS.SYS",
                                                    {LinkKind::symbolic, "MYBBS.REQ", "../../USERS.SYS"},
                                                    "USERS.SYS",
                                                    "D"},
                                           LinkCase{"ATTACHED.LST is a second name of USERS.SYS",
                                                    {LinkKind::hard, "ATTACHED.LST", "../../USERS.SYS"},
                                                    "USERS.SYS",
                                                    "D"},
                                           LinkCase{
                                               "ATTACHED.LST is a second name of USERS.SYS in a batch run",
                                               {LinkKind::hard, "ATTACHED.LST", "../../USERS.SYS"},
                                               "USERS.SYS",
                                               "D /BATCH"},
                                           LinkCase{"SESSION.TXT is a second name of PCBOARD.DAT",
                                                    {LinkKind::hard, "SESSION.TXT", "../../PCBOARD.DAT"},
                                                    "PCBOARD.DAT",
                                                    "D"},
                                           LinkCase{"the request file is a second name of USERS.SYS",
                                                    {LinkKind::hard, "MYBBS.REQ", "../../USERS.SYS"},
                                                    "USERS.SYS",
                                                    "D"}),
                         [](const auto& test) { return testing::caseName(test.param.label); });

struct CopyCase {
    const char* label;
    PlantedLink link;
    std::string guarded;      // the file a copy through the link would have written
    bool interpreter;         // COMSPEC names the stand-in
    std::string commandsRun;  // what the interpreter logged
};

class CopiesOverLinks : public ::testing::TestWithParam<CopyCase> {};

// A link where a requested file's copy goes: the interpreter's COPY would
// write the file it leads to (the door's COPY.BAT, which the next delivery
// runs, or USERS.SYS), and without an interpreter the packet would carry
// that file under the requested name. No command runs for it and nothing is
// copied.
TEST_P(CopiesOverLinks, AreNotMade) {
    const CopyCase& c = GetParam();
    DoorBoard board;
    board.write("c/DOOR/COPY.BAT", "@echo the door's own copy\r\n");
    board.write("c/DL/TOOLS.BAT", "@echo the caller's commands\r\n");
    board.writeRequests({{"TOOLS.BAT", 0}, {"A.ZIP", 0}});
    const std::string guarded = board.read(c.guarded);
    const fs::path link = plant(board, c.link);
    std::map<std::string, std::string> environment = board.environment();
    if (c.interpreter)
        environment["COMSPEC"] = testing::standInInterpreter().string();
    expectRunQuietly(board.run("U"), kUserLine, "U");

    const testing::ProgramRun run = testing::runVkfreq(board.dir.path(), "D", environment);
    ASSERT_TRUE(run.started);
    EXPECT_EQ(run.standardOutput, kUserLine);
    EXPECT_EQ(board.read(c.guarded), guarded);
    expectStillPlanted(link, c.link);
    EXPECT_EQ(board.read("interpreter.log"), c.commandsRun);
    EXPECT_EQ(board.read(files::kReport), std::string(testing::kDownText) +
                                              deliveryLine("TOOLS.BAT", kNotCopied) +
                                              deliveryLine("A.ZIP", kIncluded) + "\r\n");
}

const std::string kCommandForAZip = "[/C][C:\\DOOR\\COPY.BAT C:\\DL\\A.ZIP C:\\WORK1\\A.ZIP]\n";

INSTANTIATE_TEST_SUITE_P(Attacks, CopiesOverLinks,
                         ::testing::Values(
                             // Dangling: the interpreter's COPY would create the batch file.
                             CopyCase{"a symbolic link to where COPY.BAT goes",
                                      {LinkKind::symbolic, "TOOLS.BAT", "../NODOOR/COPY.BAT"},
                                      "c/NODOOR/COPY.BAT",
                                      true,
                                      kCommandForAZip},
                             CopyCase{"a second name of the door's COPY.BAT",
                                      {LinkKind::hard, "TOOLS.BAT", "../DOOR/COPY.BAT"},
                                      "c/DOOR/COPY.BAT",
                                      true,
                                      kCommandForAZip},
                             CopyCase{"a second name of USERS.SYS, copied by the interpreter",
                                      {LinkKind::hard, "TOOLS.BAT", "../../USERS.SYS"},
                                      "USERS.SYS",
                                      true,
                                      kCommandForAZip},
                             CopyCase{"a second name of USERS.SYS, copied directly",
                                      {LinkKind::hard, "TOOLS.BAT", "../../USERS.SYS"},
                                      "USERS.SYS",
                                      false,
                                      ""}),
                         [](const auto& test) { return testing::caseName(test.param.label); });

// A batch run that cannot queue a file takes a file of its name and size in
// the packet work directory for it: not a link, though, which would put the
// file it leads to into the packet (here the download file itself).
TEST(PacketWorkDirectoryLinks, ABatchFileNotQueuedDoesNotTravelAsALink) {
    for (const LinkKind kind : {LinkKind::symbolic, LinkKind::hard}) {
        DoorBoard board;
        board.setMinutesLeft(0);
        board.writeRequests({{"A.ZIP", 0}});
        const PlantedLink planted{kind, "A.ZIP", "../DL/A.ZIP"};
        const fs::path link = plant(board, planted);
        expectRunQuietly(board.run("U"), kUserLine, "U");
        expectRunQuietly(board.run("D /BATCH"), std::string(kUserLine) + "Requesting: C:\\DL\\A.ZIP\r\n",
                         "D");
        expectStillPlanted(link, planted);
        EXPECT_EQ(board.read(files::kReport),
                  std::string(testing::kDownText) + deliveryLine("A.ZIP", kNotCopied) + "\r\n");
        EXPECT_EQ(board.read(files::kAttached), "");
    }
}

// The direct copy is made under a temporary name in the packet work
// directory and renamed when whole: a link of that name is not written
// through either.
TEST(PacketWorkDirectoryLinks, TheTemporaryNameOfACopyIsNotFollowed) {
    DoorBoard board;
    board.writeRequests({{"A.ZIP", 0}});
    const PlantedLink planted{LinkKind::symbolic, std::string(packet_copy::kTemporaryCopyName),
                              "../DOOR/COPY.BAT"};
    const fs::path link = plant(board, planted);
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_FALSE(board.exists("c/DOOR/COPY.BAT"));
    expectStillPlanted(link, planted);
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kDownText) + deliveryLine("A.ZIP", kNotCopied) + "\r\n");
}

// What lies under the temporary name is what a copy cut short left, and is
// removed before the walk: a second name of the door's COPY.BAT goes, and
// the batch file stays as it was.
TEST(PacketWorkDirectoryLinks, ASecondNameUnderTheTemporaryNameIsOnlyRemoved) {
    DoorBoard board;
    board.write("c/DOOR/COPY.BAT", "@echo the door's own copy\r\n");
    board.writeRequests({{"A.ZIP", 0}});
    const fs::path link =
        plant(board, {LinkKind::hard, std::string(packet_copy::kTemporaryCopyName), "../DOOR/COPY.BAT"});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_EQ(board.read("c/DOOR/COPY.BAT"), "@echo the door's own copy\r\n");
    EXPECT_FALSE(fs::exists(link));
    EXPECT_EQ(board.read("c/WORK1/A.ZIP"), board.read("c/DL/A.ZIP"));
}

// A special file planted under a requested file's name (a FIFO, which an
// unpacker makes from an archive's member as readily) is no file to keep:
// the copy takes its place and travels, so the report and ATTACHED.LST say
// so, and the file is booked like any other.
TEST(PacketWorkDirectoryLinks, ASpecialFileWhereACopyGoesGivesWayToTheCopy) {
    DoorBoard board;
    board.writeRequests({{"A.ZIP", 0}});
    const fs::path fifo = board.dir.path() / files::kPacketDir / "A.ZIP";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_TRUE(fs::is_regular_file(fifo));
    EXPECT_EQ(board.read("c/WORK1/A.ZIP"), board.read("c/DL/A.ZIP"));
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kDownText) + deliveryLine("A.ZIP", kIncluded) + "\r\n");
    EXPECT_NE(board.read(files::kAttached), "");
}

}  // namespace
}  // namespace vkfreq
