/*
 * Tests of how one file gets into a packet: which command line is built and refused, when a shell
 * command runs, and when the file is copied directly instead. Most tests go through the fixture,
 * where planCopy looks at the names first and copyIntoPacket acts on that plan; the rest call
 * copyFileDirect, runShellCommand or removeUnfinishedCopy alone. The files lie on a real board
 * directory, while the host records command lines and events and lets a test decide what a command
 * does. The last test stands apart from the fixture: it repeats a direct copy with a fault
 * injected at each file operation in turn.
 */
#include "delivery/packet_copy.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "delivery_board.h"
#include "support/recording_host.h"

namespace vkfreq {
namespace {

using testing::PrintTo;

using testing::BoardDirectory;
using testing::EventHost;

// The bytes run 0, 7, 14 ... 245, 1, 8 and repeat after 251, which is prime and so divides no
// power of two. Two blocks 4096 bytes apart therefore differ (by a shift of 80 places), and a copy
// that repeats, drops or swaps a block does not compare equal. Zero, carriage return, line feed
// and Ctrl-Z all occur, so a copy that treats them as text shows too.
std::string content(std::size_t size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 7 % 251);
    return bytes;
}

// One pair of names and the refusal expected for the line built from them. The last field may be
// left out, which means an interpreter that does not take "/" for a switch.
struct NameCase {
    const char* label;
    std::string source;
    std::string destination;
    CommandRefusal refusal;
    bool slashIsSwitch = false;
};

class CommandSafety : public ::testing::TestWithParam<NameCase> {};

// "COPY  " has 6 characters and the blank between the names is one more, so the line is 7 longer
// than both names together. Names of 59 and 60 characters give 126, which may run; 60 and 60 give
// 127, which is too long.
TEST_P(CommandSafety, RunsOnlyForShortLinesOfSafeNames) {
    const NameCase& c = GetParam();
    std::string line = "COPY  " + c.source + " " + c.destination;
    EXPECT_EQ(commandRefusal(line, c.source, c.destination, c.slashIsSwitch), c.refusal) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CommandSafety,
    ::testing::Values(
        NameCase{"drive, separators and punctuation", "C:\\DL\\A_B-C~1#.ZIP", "/pkt/x/A.ZIP",
                 CommandRefusal::none},
        NameCase{"a slash in the destination where it starts a switch", "C:\\DL\\A.ZIP", "../WORK5/A.ZIP",
                 CommandRefusal::unsafeName, true},
        NameCase{"a slash in the source where it starts a switch", "../DL/A.ZIP", "C:\\WORK5\\A.ZIP",
                 CommandRefusal::unsafeName, true},
        NameCase{"backslashes where a slash starts a switch", "..\\DL\\A.ZIP", "C:\\WORK5\\A.ZIP",
                 CommandRefusal::none, true},
        NameCase{"bytes of 128 and more", "C:\\DL\\\x84\xE9T\xFF.ZIP", "P\\\x84.ZIP", CommandRefusal::none},
        NameCase{"ampersand in the source", "C:\\DL\\A&DEL.ZIP", "P\\A.ZIP", CommandRefusal::unsafeName},
        NameCase{"pipe in the destination", "C:\\DL\\A.ZIP", "P\\A|B", CommandRefusal::unsafeName},
        NameCase{"percent in the source", "C:\\DL\\%PATH%.ZIP", "P\\A.ZIP", CommandRefusal::unsafeName},
        NameCase{"blank in the destination", "C:\\DL\\A.ZIP", "P\\A B.ZIP", CommandRefusal::unsafeName},
        NameCase{"redirection in the source", "C:\\DL\\A>NUL", "P\\A.ZIP", CommandRefusal::unsafeName},
        NameCase{"a line of 126 characters", std::string(59, 'S'), std::string(60, 'D'),
                 CommandRefusal::none},
        NameCase{"a line of 127 characters", std::string(60, 'S'), std::string(60, 'D'),
                 CommandRefusal::tooLong}),
    [](const auto& test) { return testing::caseName(test.param.label); });

// A board with one source file and an empty packet directory, and a host on which commands may run
// but do nothing. A test that wants a command to have an effect sets its own interpreter.
class PacketCopyTest : public ::testing::Test {
protected:
    // The interpreter that does nothing makes a file at the destination proof of the direct copy.
    // The memory lies above the 99999 bytes a command needs, so only a test that lowers it keeps
    // the command from running for that reason.
    PacketCopyTest() : host(board.disk) {
        board.write("dl/A.ZIP", source);
        board.write("pkt/.keep", "");
        host.freeMemory = 655360;
        host.interpreter = [](std::string_view) {};
    }

    // Planned, then copied, as delivery does it.
    bool copy(std::string_view doorHomeDir, const std::string& from, const std::string& to) {
        // No source size is passed here, so a file already at the destination is not compared or
        // removed. Tests of that rule call copyIntoPacket themselves with 5000 as the last
        // argument.
        return copyIntoPacket(host, planCopy(host, doorHomeDir, from, to), from, to).arrived;
    }

    // Members are built in the order they are declared: the host takes the board's disk and so
    // must follow the board. The source bytes are ready before the constructor's body writes them.
    BoardDirectory board;
    EventHost host;
    std::string source = content(5000);
};

// The door directory is looked at when the line is built, so the same call gives another line once
// COPY.BAT lies there. The built-in COPY is followed by two blanks, the batch file by one.
TEST_F(PacketCopyTest, CommandLineNamesCopyBatWhenTheDoorHasOne) {
    EXPECT_EQ(copyCommandLine(host, "door/", "dl/A.ZIP", "pkt/A.ZIP"), "COPY  dl/A.ZIP pkt/A.ZIP");
    board.write("door/COPY.BAT", "@echo off\r\n");
    EXPECT_EQ(copyCommandLine(host, "door/", "dl/A.ZIP", "pkt/A.ZIP"), "door/COPY.BAT dl/A.ZIP pkt/A.ZIP");
}

TEST_F(PacketCopyTest, CommandRunsOnlyWithMoreThan99999BytesFree) {
    for (std::int32_t memory : {99999, 100000}) {
        // Without this the second round would find the first round's copy, and the check of the
        // bytes would hold even if nothing had been copied.
        std::filesystem::remove(board.dir.path() / "pkt/A.ZIP");
        host.commandLines.clear();
        host.freeMemory = memory;
        copy("door/", "dl/A.ZIP", "pkt/A.ZIP");
        EXPECT_EQ(host.commandLines.size(), memory > 99999 ? 1u : 0u) << memory;
        EXPECT_EQ(board.read("pkt/A.ZIP"), source) << "the direct copy makes the file";
    }
}

// Also where a file of another size lay there and went first: what the
// command made after that is not copied over.
TEST_F(PacketCopyTest, FileTheCommandLeftIsTheCopy) {
    // These 16 bytes differ from the source, so a direct copy made after the command would show.
    host.interpreter = [this](std::string_view) { board.write("pkt/A.ZIP", "made by COPY.BAT"); };
    copy("door/", "dl/A.ZIP", "pkt/A.ZIP");
    EXPECT_EQ(host.commandLines, std::vector<std::string>{"COPY  dl/A.ZIP pkt/A.ZIP"});
    EXPECT_EQ(board.read("pkt/A.ZIP"), "made by COPY.BAT");

    // Also 16 bytes long, against the 5000 given as the source's size: the file goes before the
    // command runs, and what the command then writes is kept.
    board.write("pkt/A.ZIP", "left from before");
    const PacketCopy made =
        copyIntoPacket(host, planCopy(host, "door/", "dl/A.ZIP", "pkt/A.ZIP"), "dl/A.ZIP", "pkt/A.ZIP", 5000);
    EXPECT_TRUE(made.arrived);
    EXPECT_EQ(made.size, std::nullopt) << "a command may change what it copies";
    EXPECT_EQ(board.read("pkt/A.ZIP"), "made by COPY.BAT");
}

// With no size given, the old file cannot be told from one the command made. It counts as the
// copy, and no direct copy replaces it.
TEST_F(PacketCopyTest, EarlierFileAtTheDestinationStillRunsTheCommandAndStays) {
    board.write("pkt/A.ZIP", "left from before");
    copy("door/", "dl/A.ZIP", "pkt/A.ZIP");
    EXPECT_EQ(host.commandLines.size(), 1u);
    EXPECT_EQ(board.read("pkt/A.ZIP"), "left from before");
}

// Given the source's size, what lies at the destination with another one
// goes before the copy (the command here copies nothing): the copy is the
// source. Of as many bytes it stays, and a name with a wildcard, which would
// name other files too, removes nothing.
TEST_F(PacketCopyTest, AFileOfAnotherSizeAtTheDestinationIsRemovedFirst) {
    // The destination and the file lying there are named apart for the wildcard case: "pkt/B?ZIP"
    // as a pattern would match "pkt/BXZIP", which must survive. The 5000 bytes of 'x' have the
    // source's size but not its content, so the comparison shows which of the two was kept.
    struct Case {
        const char* label;
        std::string destination;
        std::string lyingAt;  // the file that lies there
        std::string lying;
        std::string afterwards;
    } cases[] = {
        {"another size", "pkt/A.ZIP", "pkt/A.ZIP", "left from before", source},
        {"as many bytes", "pkt/A.ZIP", "pkt/A.ZIP", std::string(5000, 'x'), std::string(5000, 'x')},
        {"a wildcard in the name", "pkt/B?ZIP", "pkt/BXZIP", "left from before", "left from before"},
    };
    for (const Case& c : cases) {
        board.write(c.lyingAt, c.lying);
        copyIntoPacket(host, planCopy(host, "door/", "dl/A.ZIP", c.destination), "dl/A.ZIP", c.destination,
                       5000);
        EXPECT_EQ(board.read(c.lyingAt), c.afterwards) << c.label;
    }
}

TEST_F(PacketCopyTest, UnsafeOrOverlongCommandDoesNotRunAndTheFileIsCopiedDirectly) {
    // The first two pairs hold an ampersand and a blank. In the third both names have 60
    // characters, so the line has 6 + 60 + 1 + 60 = 127, one too many for a command but no
    // obstacle to the direct copy.
    const std::vector<std::pair<std::string, std::string>> copies = {
        {"dl/A&B.ZIP", "pkt/A&B.ZIP"},
        {"dl/A B.ZIP", "pkt/AB.ZIP"},
        {"dl/" + std::string(57, 'n'), "pkt/" + std::string(56, 'N')},
    };
    for (const auto& [from, to] : copies) {
        board.write(from, source);
        copy("door/", from, to);
        EXPECT_EQ(board.read(to), source) << from;
    }
    EXPECT_TRUE(host.commandLines.empty());
}

// An interpreter whose switches start with "/" would copy ../pkt/A.ZIP to
// "..": a name with "/" is copied directly.
TEST_F(PacketCopyTest, SlashNamesAreCopiedDirectlyWhereSlashStartsASwitch) {
    host.slashIsSwitch = true;
    // Should a command run for the first copy, its file would appear in the board's root and not
    // in the packet.
    host.interpreter = [this](std::string_view) { board.write("A.ZIP", "copied to the wrong place"); };
    EXPECT_TRUE(copy("door/", "dl/A.ZIP", "pkt/A.ZIP"));
    EXPECT_TRUE(host.commandLines.empty());
    EXPECT_EQ(board.read("pkt/A.ZIP"), source);
    // With backslashes the command may run. It still writes only A.ZIP in the root, so B.ZIP
    // arrives by the direct copy that follows.
    EXPECT_TRUE(copy("door\\", "dl\\A.ZIP", "pkt\\B.ZIP"));
    EXPECT_EQ(host.commandLines, std::vector<std::string>{"COPY  dl\\A.ZIP pkt\\B.ZIP"});
}

// A link at the destination or at the temporary name, dangling or not, was
// placed by the caller's upload to aim the copy at another file: no command
// runs for it and nothing is written through it.
TEST_F(PacketCopyTest, NothingIsCopiedThroughALink) {
    // Making a link can fail where the system or the account does not allow it; the error code
    // turns that into a skipped test instead of an exception.
    std::error_code error;
    std::filesystem::create_symlink("../door/COPY.BAT", board.dir.path() / "pkt/A.ZIP", error);
    if (error)
        GTEST_SKIP() << "no symbolic link can be made here: " << error.message();
    EXPECT_TRUE(planCopy(host, "door/", "dl/A.ZIP", "pkt/A.ZIP").destinationIsLink);
    EXPECT_FALSE(copy("door/", "dl/A.ZIP", "pkt/A.ZIP"));
    EXPECT_TRUE(host.commandLines.empty());
    // Now the destination itself is free and the link lies at the temporary name beside it, so the
    // copy has to be refused for the name it would write first.
    std::filesystem::create_symlink("../door/COPY.BAT",
                                    board.dir.path() / "pkt" / std::string(packet_copy::kTemporaryCopyName));
    EXPECT_FALSE(copyFileDirect(host, "dl/A.ZIP", "pkt/B.ZIP"));
    EXPECT_FALSE(board.exists("pkt/B.ZIP"));
    // Both links point to this file, which did not exist. Had either been written through, it
    // would now be there.
    EXPECT_FALSE(board.exists("door/COPY.BAT"));
}

TEST_F(PacketCopyTest, CommandRunsBetweenHeaderAndRestoredScreen) {
    const std::string line =
        "COPY  C:\\DOWNLOADS\\ARCHIVES\\VERYLONGNAME\\FILE.ZIP D:\\PACKETS\\NODE1234\\FILE01.ZIP";
    // The header cuts the command to 74 characters, which with the 5 of "DOS: " makes 79, one
    // short of the 80 columns the rule below it fills. The line that runs is not cut.
    ASSERT_EQ(line.size(), 80u);
    runShellCommand(host, line);
    std::string rule;
    for (int i = 0; i < 80; ++i) rule += board.disk.boxLineCharacter();
    EXPECT_EQ(host.events, (std::vector<std::string>{
                               "save",
                               "stderr:DOS: " + line.substr(0, 74) + "\r\n",
                               "stderr:" + rule + "\r\n",
                               "run:" + line,
                               "restore",
                           }));
}

TEST_F(PacketCopyTest, EmptyCommandLineDoesNothing) {
    runShellCommand(host, "");
    EXPECT_TRUE(host.events.empty());
}

TEST_F(PacketCopyTest, DirectCopyKeepsBytesAndTimeOfLastChange) {
    // Fifty hours back, so that a copy stamped with the present time cannot pass for one that took
    // over the source's time.
    std::filesystem::last_write_time(board.dir.path() / "dl/A.ZIP",
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(50));
    EXPECT_TRUE(copyFileDirect(host, "dl/A.ZIP", "pkt/A.ZIP"));
    EXPECT_EQ(board.read("pkt/A.ZIP"), source);
    EXPECT_EQ(std::filesystem::last_write_time(board.dir.path() / "pkt/A.ZIP"),
              std::filesystem::last_write_time(board.dir.path() / "dl/A.ZIP"));
}

// The copy is made beside its destination and takes the destination's name
// only when complete, so a process killed half way leaves no piece of it
// under that name; the piece an earlier one left is replaced.
TEST_F(PacketCopyTest, DirectCopyTakesItsNameOnlyWhenComplete) {
    // Written in small letters while the copy uses capitals: the piece has to be found and
    // replaced whatever its case, not left beside the new file.
    board.write("pkt/vkfreq-copy.tmp", "piece of an earlier copy");
    EXPECT_TRUE(copyFileDirect(host, "dl/A.ZIP", "pkt\\A.ZIP"));
    EXPECT_EQ(host.events, (std::vector<std::string>{"write:pkt\\VKFREQ-COPY.TMP", "rename:pkt\\A.ZIP"}));
    EXPECT_EQ(board.read("pkt/A.ZIP"), source);
    EXPECT_FALSE(board.exists("pkt/vkfreq-copy.tmp"));
    EXPECT_FALSE(board.exists("pkt/VKFREQ-COPY.TMP"));
    // The source, pkt/.keep and the copy: no temporary file remains anywhere on the board.
    EXPECT_EQ(board.snapshot().size(), 3u);
}

// Beside it after its last separator of either kind, or in the current
// directory for a name without one.
TEST_F(PacketCopyTest, DirectCopyIsMadeInItsDestinationsDirectory) {
    // Gives the last two cases an existing directory to copy into. They name the same file with
    // the separators swapped, so the fourth copy also replaces the third one's result.
    board.write("pkt/in/.keep", "");
    struct Case {
        const char* destination;
        const char* temporary;
    } cases[] = {
        {"pkt\\A.ZIP", "pkt\\VKFREQ-COPY.TMP"},
        {"A.ZIP", "VKFREQ-COPY.TMP"},
        {"pkt/in\\A.ZIP", "pkt/in\\VKFREQ-COPY.TMP"},
        {"pkt\\in/A.ZIP", "pkt\\in/VKFREQ-COPY.TMP"},
    };
    for (const Case& c : cases) {
        host.events.clear();
        EXPECT_TRUE(copyFileDirect(host, "dl/A.ZIP", c.destination)) << c.destination;
        EXPECT_EQ(host.events, (std::vector<std::string>{std::string("write:") + c.temporary,
                                                         std::string("rename:") + c.destination}));
    }
}

TEST_F(PacketCopyTest, UnfinishedCopyIsRemovedFromItsDirectoryOnly) {
    board.write("pkt/VKFREQ-COPY.TMP", "piece");
    board.write("VKFREQ-COPY.TMP", "another directory's");
    // The directory is passed with its separator at the end. The file of the same name in the
    // board's root belongs to another copy and has to stay.
    removeUnfinishedCopy(host, "pkt/");
    EXPECT_FALSE(board.exists("pkt/VKFREQ-COPY.TMP"));
    EXPECT_TRUE(board.exists("VKFREQ-COPY.TMP"));
}

TEST_F(PacketCopyTest, DirectCopyThatCannotStartLeavesNoFile) {
    const std::string longName = "pkt/" + std::string(61, 'L');
    // The long source does exist, so its copy can fail only for its name. Both long names have 65
    // characters with their directory; names of 60 are copied in the test of overlong commands.
    board.write("dl/" + std::string(62, 'L'), source);
    const std::vector<std::pair<std::string, std::string>> copies = {
        {"dl/MISSING.ZIP", "pkt/MISSING.ZIP"},
        {"dl/A.ZIP", longName},
        {"dl/" + std::string(62, 'L'), "pkt/L.ZIP"},
        {"dl/A.ZIP", "nodir/A.ZIP"},
    };
    for (const auto& [from, to] : copies) {
        EXPECT_FALSE(copyFileDirect(host, from, to)) << from << " -> " << to;
        EXPECT_FALSE(board.exists(to)) << to;
    }
}

// Whatever file operation fails, and however, the destination is either the
// whole file or not there at all.
TEST(DirectCopyFaults, NeverLeaveAPartialCopy) {
    const std::string source = content(5000);
    int operations = 0;
    {
        BoardDirectory board;
        board.write("dl/A.ZIP", source);
        testing::RecordingHost host(board.disk);
        // The run without a fault gives the number of operations to go through. It has to succeed,
        // or the loops below would cover too few of them or none.
        ASSERT_TRUE(copyFileDirect(host, "dl/A.ZIP", "A.ZIP"));
        operations = host.fileOperations();
    }
    for (testing::FaultKind kind : {testing::FaultKind::openRefused, testing::FaultKind::readError,
                                    testing::FaultKind::shortRead, testing::FaultKind::diskFull}) {
        // A fault either strikes operation n alone or lasts from there on, which also hits the
        // clean-up after the first failure.
        for (bool persistent : {false, true}) {
            // When every later operation fails, the removal fails too.
            if (persistent && kind == testing::FaultKind::openRefused)
                continue;
            for (int n = 1; n <= operations; ++n) {
                // A new board for each fault point, so that nothing left by the run before can
                // pass for this run's copy.
                BoardDirectory board;
                board.write("dl/A.ZIP", source);
                testing::RecordingHost host(board.disk);
                host.injectFault(n, kind, persistent);
                const bool copied = copyFileDirect(host, "dl/A.ZIP", "A.ZIP").has_value();
                SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(kind) << " at " << n
                                                  << (persistent ? " on" : " once"));
                // A whole file may be there even when the copy reports failure, but a missing file
                // must never be reported as copied.
                if (board.exists("A.ZIP")) {
                    // Compared inside EXPECT_TRUE so that a failure prints the size reached and
                    // not 5000 bytes of content.
                    EXPECT_TRUE(board.read("A.ZIP") == source) << board.read("A.ZIP").size() << " bytes";
                } else {
                    EXPECT_FALSE(copied);
                }
                EXPECT_TRUE(board.read("dl/A.ZIP") == source);
            }
        }
    }
}

}  // namespace
}  // namespace vkfreq
