// Whole door sessions through the real binary against a hostile caller and a
// careless board: each test is the attack's board and input, and the files
// that must come out of it as they were.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/board_config_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/download_security_writer.h"
#include "kit/node_file_writer.h"
#include "kit/security_level_table_writer.h"
#include "records/request_list.h"
#include "sessions/door_board.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::attachedLine;
using testing::blanks;
using testing::deliveryLine;
using testing::DoorBoard;
using testing::expectedRecord;
using testing::expectRunQuietly;
using testing::expectUsers;
using testing::intakeLine;
using testing::kDoorUsersBefore;
using testing::kIncluded;
using testing::kNotCopied;
using testing::kUserLine;
using testing::sessionLine;
namespace files = testing::door_files;

constexpr std::string_view kOverLimit = "Exceeds download byte limits";

std::string listOf(const std::vector<RequestRecord>& records) {
    std::string bytes = fixedWidth("JOHN DOE", request_list::kHeaderSize);
    for (const RequestRecord& record : records) bytes += record.encode();
    return bytes;
}

void writeUsers(const DoorBoard& board, const UsersSysFields& fields) {
    board.write(files::kUsers, kit::usersSysImage(fields));
}

// Level 20, the caller's, allows `limitKb` K-bytes a day.
void writeLimit(const DoorBoard& board, std::int32_t limitKb) {
    std::vector<kit::SecurityLevelLine> levels(2);
    levels[0].level = 20;
    levels[0].dailyKbLimit = limitKb;
    levels[1].level = 100;
    board.write("c/PCB/PWRD", kit::securityLevelTableText(levels, kit::SecurityTableFormat::eighteenFields));
}

// A download file named like a list the door keeps in the packet work
// directory, in another letter case, is the same file there: its copy would
// go over the list while delivery writes it.
TEST(HostileSession, FilesNamedLikeThePacketListsAreNotCopiedOverThem) {
    DoorBoard board;
    board.write("c/DL/attached.lst", "0 ,0,FORGED.ZIP,FORGED.ZIP\r\n");
    board.write("c/DL/Session.Txt", "forged text\r\n");
    board.write("c/DL/mybbs.req", std::string(18, 'r'));
    board.writeRequests({{"A.ZIP", 0}, {"attached.lst", 0}, {"Session.Txt", 0}, {"mybbs.req", 0}});
    const std::string requests = board.read(files::kRequestFile);
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");

    EXPECT_EQ(board.read(files::kReport), std::string(testing::kDownText) + deliveryLine("A.ZIP", kIncluded) +
                                              deliveryLine("attached.lst", kNotCopied) +
                                              deliveryLine("Session.Txt", kNotCopied) +
                                              deliveryLine("mybbs.req", kNotCopied) + "\r\n");
    EXPECT_EQ(board.read(files::kAttached), attachedLine("0", true, "A.ZIP"));
    EXPECT_EQ(board.read(files::kSession), std::string(testing::kOpeningText) +
                                               sessionLine("A.ZIP", "       300 bytes") +
                                               std::string(testing::kClosingText));
    EXPECT_EQ(board.read(files::kRequestFile), requests);
}

// A file whose size cannot be measured (its path is 65 to 79 characters
// long) shows nothing about whether it fits: charged, it is refused; free,
// it goes, shows 0 bytes and is booked for nothing.
TEST(HostileSession, ChargedFileWhoseSizeCannotBeMeasuredExceedsTheLimit) {
    DoorBoard board;
    const std::string charged = "C:\\" + std::string(55, 'L') + "\\";
    const std::string free = "C:\\" + std::string(54, 'F') + "\\";
    board.write("c/" + std::string(55, 'L') + "/LONG.ZIP", std::string(5000, 'l'));
    board.write("c/" + std::string(54, 'F') + "/FREEBIG.ZIP", std::string(5000, 'f'));
    board.write("c/PCB/DLPATH0", kit::downloadPathListText(std::vector<std::string>{"C:\\DL\\", charged}));
    board.write("c/PCB/DLPATH1", kit::downloadPathListText(std::vector<std::string>{"C:\\FREE\\", free}));
    board.write("c/PCB/DLSEC",
                kit::downloadSecurityText(std::vector<kit::DownloadSecurityLine>{{free, "*.*", 0, "FREE"}}));
    board.writeRequests({{"LONG.ZIP", 0}, {"FREEBIG.ZIP", 1}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    const std::string freePath = free + "FREEBIG.ZIP";

    expectRunQuietly(board.run("D /BATCH"), std::string(kUserLine) + "Requesting: " + freePath + "\r\n", "D");
    EXPECT_EQ(board.read(files::kReport), std::string(testing::kDownText) +
                                              deliveryLine("LONG.ZIP", kOverLimit) +
                                              deliveryLine("FREEBIG.ZIP", kIncluded) + "\r\n");
    EXPECT_EQ(board.read(files::kQueue), freePath + "\r\n");
    EXPECT_EQ(board.read(files::kSession), std::string(testing::kOpeningText) +
                                               sessionLine("FREEBIG.ZIP", "         0 bytes") +
                                               std::string(testing::kClosingText));

    board.write(files::kProtocolLog,
                "Z  5000 28800 bps 2880 cps   0 errors    58 1024 " + freePath + " -1\r\n");
    expectRunQuietly(board.run("R /BATCH"), kUserLine, "R");
    expectUsers(board, {1, 8, 100, 5000}, "R books the free file for nothing");
}

// The limit test is exact: a caller far above the limit passed the 32-bit
// test with a file of 1.5 GB, and a count that had wrapped below 0 raised the
// allowance.
TEST(HostileSession, ACallerAboveTheLimitGetsNoChargedFile) {
    struct Case {
        const char* label;
        std::int32_t downloaded;
        std::string name;
        std::uintmax_t size;
    } cases[] = {
        {"far above the limit, a file of 1.5 GB", 2000000000, "HUGE.ZIP", 1500000000},
        {"a count of downloaded bytes below 0 counts as 0", -1000000, "BIG.ZIP", 2000},
    };
    for (const Case& c : cases) {
        DoorBoard board;
        writeUsers(board, {0, 7, c.downloaded, 5000});
        board.write("c/DL/" + c.name, "");
        // Sparse: the file takes no room on the disk.
        std::filesystem::resize_file(board.dir.path() / "c/DL" / c.name, c.size);
        board.writeRequests({{c.name, 0}});
        expectRunQuietly(board.run("U"), kUserLine, c.label);
        expectRunQuietly(board.run("D"), kUserLine, c.label);
        EXPECT_EQ(board.read(files::kReport),
                  std::string(testing::kDownText) + deliveryLine(c.name, kOverLimit) + "\r\n")
            << c.label;
        EXPECT_FALSE(board.exists("c/WORK1/" + c.name)) << c.label;
        EXPECT_EQ(board.read(files::kAttached), "") << c.label;
    }
}

// A level above 2^31 bytes a day is exact, and the counters of USERS.SYS are
// held at their largest value: wrapped, the next session would start with a
// negative count and a fresh allowance.
TEST(HostileSession, CountersNearTheirEndsAreHeldThere) {
    DoorBoard board;
    writeLimit(board, 3000000);
    const UsersSysFields before{0, 32767, 2147483000, 2147483600};
    writeUsers(board, before);
    board.writeRequests({{"A.ZIP", 0}, {"b.zip", 0}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_EQ(board.read(files::kAttached),
              attachedLine("0", true, "A.ZIP") + attachedLine("0", true, "b.zip"));
    expectRunQuietly(board.run("R"), kUserLine, "R");
    expectUsers(board, {1, 32767, INT32_MAX, INT32_MAX}, "R", before);
}

// A requested name holding CR LF would add lines of the caller's own making
// to every text the door reads; the list keeps the name as sent.
TEST(HostileSession, ControlBytesOfANameStandAsUnderscoresInEveryTextLine) {
    DoorBoard board;
    const std::string forging("X\r\n0 ,0,EVIL", 12);
    const std::string endOfText("Z\x1a.ZIP", 6);
    board.writeRequests({{forging, 0}, {endOfText, 0}, {"A.ZIP", 0}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kUpText) + intakeLine("0", "X__0 ,0,EVIL", "File not found") +
                  intakeLine("0", "Z_.ZIP", "File not found") +
                  intakeLine("0", "A.ZIP", "Request processed") + "\r\n1 file(s) processed\r\n");
    using enum RequestState;
    EXPECT_EQ(
        board.read(files::kList),
        listOf({expectedRecord(DeliveryStatus::refused, fileNotFound, 0, forging, upperCase(forging)),
                expectedRecord(DeliveryStatus::refused, fileNotFound, 0, endOfText, upperCase(endOfText)),
                expectedRecord(DeliveryStatus::pending, accepted, 0, "A.ZIP", "C:\\DL\\A.ZIP")}));

    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_EQ(board.read(files::kAttached), attachedLine("0", false, "X__0 _0_EVIL") +
                                                attachedLine("0", false, "Z_.ZIP") +
                                                attachedLine("0", true, "A.ZIP"));
    EXPECT_EQ(board.read(files::kSession),
              std::string(testing::kOpeningText) + sessionLine("X__0 ,0,EVIL", "File not found") +
                  sessionLine("Z_.ZIP", "File not found") + sessionLine("A.ZIP", "       300 bytes") +
                  std::string(testing::kClosingText));
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kDownText) + deliveryLine("X__0 ,0,EVIL", "File not found") +
                  deliveryLine("Z_.ZIP", "File not found") + deliveryLine("A.ZIP", kIncluded) + "\r\n");
}

// The door splits an ATTACHED.LST line at its commas: a comma of a requested
// name would give it a line of more fields than it reads. No DOS name holds
// one; the file is found and delivered, and only its ATTACHED.LST fields
// show the comma as "_".
TEST(HostileSession, ACommaOfANameStandsAsAnUnderscoreInTheAttachedList) {
    DoorBoard board;
    board.write("c/DL/A,0,B.ZIP", "comma");
    board.writeRequests({{"A,0,B.ZIP", 0}, {"X,-1,Y", 0}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    expectRunQuietly(board.run("D"), kUserLine, "D");
    EXPECT_EQ(board.read(files::kAttached),
              attachedLine("0", true, "A_0_B.ZIP") + attachedLine("0", false, "X_-1_Y"));
    EXPECT_EQ(board.read(files::kSession),
              std::string(testing::kOpeningText) + sessionLine("A,0,B.ZIP", "         5 bytes") +
                  sessionLine("X,-1,Y", "File not found") + std::string(testing::kClosingText));
    EXPECT_EQ(board.read("c/WORK1/A,0,B.ZIP"), "comma");
    expectUsers(board, kDoorUsersBefore, "D");
}

// A download security file that exists but cannot be read (here: a name too
// long to count its lines) guards directories nobody can know: every found
// file is refused. One that is missing guards none.
TEST(HostileSession, UnreadableDownloadSecurityFileRefusesEveryFoundFile) {
    struct Case {
        const char* label;
        bool fileThere;
        RequestState state;
        std::string_view message;
    } cases[] = {
        {"the file cannot be read", true, RequestState::insufficientSecurity, "Insufficient security"},
        {"no file is configured", false, RequestState::accepted, "Request processed"},
    };
    for (const Case& c : cases) {
        DoorBoard board;
        const std::string name = std::string(60, 'S');
        kit::BoardConfigDescription config;
        config.callerLogBase = "C:\\PCB\\CALLER";
        config.conferenceFile = "C:\\PCB\\CNAMES";
        config.securityLevelFile = "C:\\PCB\\PWRD";
        config.downloadSecurityFile = "C:\\PCB\\" + name;
        config.callerLogNumber = "1";
        board.write("PCBOARD.DAT", kit::boardConfigBytes(config));
        if (c.fileThere)
            board.write("c/PCB/" + name, board.read("c/PCB/DLSEC"));
        board.writeRequests({{"A.ZIP", 0}, {"SECRET.ZIP", 0}, {"FREE.ZIP", 1}});
        expectRunQuietly(board.run("U"), kUserLine, c.label);
        const DeliveryStatus status = c.fileThere ? DeliveryStatus::refused : DeliveryStatus::pending;
        EXPECT_EQ(board.read(files::kList),
                  listOf({expectedRecord(status, c.state, 0, "A.ZIP", "C:\\DL\\A.ZIP"),
                          expectedRecord(status, c.state, 0, "SECRET.ZIP", "C:\\DL\\SECRET.ZIP"),
                          expectedRecord(status, c.state, 1, "FREE.ZIP", "C:\\FREE\\FREE.ZIP")}))
            << c.label;
        const int processed = c.fileThere ? 0 : 3;
        EXPECT_EQ(board.read(files::kReport),
                  std::string(testing::kUpText) + intakeLine("0", "A.ZIP", c.message) +
                      intakeLine("0", "SECRET.ZIP", c.message) + intakeLine("1", "FREE.ZIP", c.message) +
                      "\r\n" + std::to_string(processed) + " file(s) processed\r\n")
            << c.label;
    }
}

// A file named like a DOS device names no file on any system: on DOS and
// Windows the interpreter's COPY would open the device and wait for ever.
TEST(HostileSession, FilesNamedLikeDevicesAreNotFound) {
    DoorBoard board;
    for (const char* device : {"AUX", "COM1.ZIP", "nul.txt"})
        board.write("c/DL/" + std::string(device), "device");
    board.writeRequests({{"AUX", 0}, {"com1.zip", 0}, {"NUL.TXT", 0}, {"A.ZIP", 0}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kUpText) + intakeLine("0", "AUX", "File not found") +
                  intakeLine("0", "com1.zip", "File not found") +
                  intakeLine("0", "NUL.TXT", "File not found") +
                  intakeLine("0", "A.ZIP", "Request processed") + "\r\n1 file(s) processed\r\n");
}

// A node file that names no caller (its name blank, or past its end) must not
// pass for another caller's: the list of the caller's pending requests is
// neither restarted by U nor deleted by D, and R books nothing.
TEST(HostileSession, NodeFileWithoutANameLeavesTheListAlone) {
    struct Case {
        const char* label;
        kit::NodeFileDescription node;
    } cases[] = {
        {"a blank name", {'N', "", std::string(25, ' ')}},
        {"a file that ends before the name", {'N', "", "JOHN DOE", 84}},
    };
    for (const Case& c : cases) {
        DoorBoard board;
        board.writeRequests({{"A.ZIP", 0}, {"b.zip", 0}});
        expectRunQuietly(board.run("U"), kUserLine, c.label);
        expectRunQuietly(board.run("D"), kUserLine, c.label);
        const std::string list = board.read(files::kList);
        const std::string report = board.read(files::kReport);
        const std::string attached = board.read(files::kAttached);
        const std::string session = board.read(files::kSession);
        board.write("PCBOARD.SYS", kit::nodeFileBytes(c.node));
        for (std::string_view mode : {"U", "D", "R"}) {
            const std::string label = std::string(c.label) + ", " + std::string(mode);
            // The line names the caller the door shows, as before.
            expectRunQuietly(board.run(std::string(mode)), kUserLine, label);
            EXPECT_EQ(board.read(files::kList), list) << label;
            EXPECT_EQ(board.read(files::kReport), report) << label;
            EXPECT_EQ(board.read(files::kAttached), attached) << label;
            EXPECT_EQ(board.read(files::kSession), session) << label;
            EXPECT_FALSE(board.exists(files::kCallerLog)) << label;
            expectUsers(board, kDoorUsersBefore, label);
        }
    }
}

}  // namespace
}  // namespace vkfreq
