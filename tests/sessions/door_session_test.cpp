// Whole door sessions through the real binary: "U" after the reply packet,
// "D" before the mail packet, "R" after it went out, on one board.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "records/request_list.h"
#include "records/users_sys.h"
#include "sessions/door_board.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::attachedLine;
using testing::blanks;
using testing::callerLogLine;
using testing::deliveryLine;
using testing::DoorBoard;
using testing::expectedRecord;
using testing::expectRunQuietly;
using testing::expectUsers;
using testing::intakeLine;
using testing::kDoorUsersBefore;
using testing::kUserLine;
using testing::sessionLine;
namespace files = testing::door_files;

// The caller's request file: five files to have, three refusals, a duplicate.
const std::vector<kit::RequestFileEntry> kRequests = {
    {"A.ZIP", 0},    {"b.zip", 0},    {"BIG.ZIP", 0}, {"SECRET.ZIP", 0},
    {"FREE.ZIP", 1}, {"NONE.ZIP", 0}, {"A.ZIP", 0},   {"X.ZIP", 5},
};

// The list after "U" of kRequests, with the statuses of the deliverable
// records 1, 2 and 5 given.
std::string expectedList(DeliveryStatus a, DeliveryStatus b, DeliveryStatus free,
                         std::string_view owner = "JOHN DOE") {
    const std::vector<RequestRecord> records = {
        expectedRecord(a, RequestState::accepted, 0, "A.ZIP", "C:\\DL\\A.ZIP"),
        expectedRecord(b, RequestState::accepted, 0, "b.zip", "C:\\DL\\B.ZIP"),
        expectedRecord(DeliveryStatus::pending, RequestState::accepted, 0, "BIG.ZIP", "C:\\DL\\BIG.ZIP"),
        expectedRecord(DeliveryStatus::refused, RequestState::insufficientSecurity, 0, "SECRET.ZIP",
                       "C:\\DL\\SECRET.ZIP"),
        expectedRecord(free, RequestState::acceptedFree, 1, "FREE.ZIP", "C:\\FREE\\FREE.ZIP"),
        expectedRecord(DeliveryStatus::refused, RequestState::fileNotFound, 0, "NONE.ZIP", "NONE.ZIP"),
        expectedRecord(DeliveryStatus::refused, RequestState::duplicateRequest, 0, "A.ZIP", "C:\\DL\\A.ZIP"),
        expectedRecord(DeliveryStatus::refused, RequestState::conferenceOutOfRange, 5, "X.ZIP", ""),
    };
    std::string bytes = fixedWidth(owner, 25);
    for (const RequestRecord& record : records) bytes += record.encode();
    return bytes;
}

const std::string kIntakeReport =
    std::string(testing::kUpText) + intakeLine("0", "A.ZIP", "Request processed") +
    intakeLine("0", "b.zip", "Request processed") + intakeLine("0", "BIG.ZIP", "Request processed") +
    intakeLine("0", "SECRET.ZIP", "Insufficient security") +
    intakeLine("1", "FREE.ZIP", "Request processed") + intakeLine("0", "NONE.ZIP", "File not found") +
    intakeLine("0", "A.ZIP", "Duplicate request") + intakeLine("5", "X.ZIP", "Conference out of range") +
    "\r\n4 file(s) processed\r\n";

const std::string kDeliveryReport =
    std::string(testing::kDownText) + deliveryLine("A.ZIP", "Included in this mail packet") +
    deliveryLine("b.zip", "Included in this mail packet") +
    deliveryLine("BIG.ZIP", "Exceeds download byte limits") +
    deliveryLine("SECRET.ZIP", "Insufficient security") +
    deliveryLine("FREE.ZIP", "Included in this mail packet") + deliveryLine("NONE.ZIP", "File not found") +
    deliveryLine("A.ZIP", "Duplicate request") + deliveryLine("X.ZIP", "Conference out of range") + "\r\n";

const std::string kAttached = attachedLine("0", true, "A.ZIP") + attachedLine("0", true, "b.zip") +
                              attachedLine("0", false, "SECRET.ZIP") + attachedLine("1", true, "FREE.ZIP") +
                              attachedLine("0", false, "NONE.ZIP") + attachedLine("0", false, "A.ZIP") +
                              attachedLine("5", false, "X.ZIP");

const std::string kSessionText =
    std::string(testing::kOpeningText) + sessionLine("A.ZIP", "       300 bytes") +
    sessionLine("b.zip", "       500 bytes") + sessionLine("SECRET.ZIP", "Insufficient security") +
    sessionLine("FREE.ZIP", "     5,000 bytes") + sessionLine("NONE.ZIP", "File not found") +
    sessionLine("A.ZIP", "Duplicate request") + sessionLine("X.ZIP", "Conference out of range") +
    std::string(testing::kClosingText);

void runIntake(const DoorBoard& board) {
    board.writeRequests(kRequests);
    expectRunQuietly(board.run("U"), kUserLine, "U");
    ASSERT_EQ(board.read(files::kList),
              expectedList(DeliveryStatus::pending, DeliveryStatus::pending, DeliveryStatus::pending));
    ASSERT_EQ(board.read(files::kReport), kIntakeReport);
}

TEST(DoorSession, PacketSessionDeliversAndBooksTheFilesThatFitTheAllowance) {
    DoorBoard board;
    runIntake(board);
    EXPECT_TRUE(board.exists(files::kRequestFile)) << "intake leaves the request file in place";

    expectRunQuietly(board.run("D"), kUserLine, "D");
    const std::string delivered =
        expectedList(DeliveryStatus::included, DeliveryStatus::included, DeliveryStatus::included);
    EXPECT_EQ(board.read(files::kList), delivered);
    EXPECT_EQ(board.read(files::kReport), kDeliveryReport);
    EXPECT_EQ(board.read(files::kAttached), kAttached);
    EXPECT_EQ(board.read(files::kSession), kSessionText);
    EXPECT_EQ(board.read("c/WORK1/A.ZIP"), board.read("c/DL/A.ZIP"));
    EXPECT_EQ(board.read("c/WORK1/b.zip"), board.read("c/DL/B.ZIP"));
    EXPECT_EQ(board.read("c/WORK1/FREE.ZIP"), board.read("c/FREE/FREE.ZIP"));
    EXPECT_FALSE(board.exists("c/WORK1/BIG.ZIP"));
    EXPECT_FALSE(board.exists(files::kQueue));
    expectUsers(board, kDoorUsersBefore, "D reads USERS.SYS only");

    expectRunQuietly(board.run("R"), kUserLine, "R");
    EXPECT_EQ(board.read(files::kList),
              expectedList(DeliveryStatus::completed, DeliveryStatus::completed, DeliveryStatus::completed));
    EXPECT_EQ(board.read(files::kCallerLog),
              callerLogLine("A.ZIP") + callerLogLine("b.zip") + callerLogLine("FREE.ZIP"));
    // Three files; the bytes of the charged two.
    expectUsers(board, {1, 10, 900, 5800}, "R");
    EXPECT_EQ(board.read(files::kReport), kDeliveryReport) << "R writes no report";
    EXPECT_EQ(board.read(files::kAttached), kAttached);
    EXPECT_EQ(board.read(files::kSession), kSessionText);
}

TEST(DoorSession, BatchSessionBooksWhatTheProtocolSent) {
    DoorBoard board;
    runIntake(board);

    expectRunQuietly(
        board.run("D /BATCH"),
        std::string(kUserLine) +
            "Requesting: C:\\DL\\A.ZIP\r\nRequesting: C:\\DL\\B.ZIP\r\nRequesting: C:\\FREE\\FREE.ZIP\r\n",
        "D");
    EXPECT_EQ(board.read(files::kQueue), "C:\\DL\\A.ZIP\r\nC:\\DL\\B.ZIP\r\nC:\\FREE\\FREE.ZIP\r\n");
    EXPECT_EQ(board.read(files::kList),
              expectedList(DeliveryStatus::included, DeliveryStatus::included, DeliveryStatus::included));
    EXPECT_EQ(board.read(files::kReport), kDeliveryReport);
    EXPECT_EQ(board.read(files::kAttached), kAttached);
    EXPECT_EQ(board.read(files::kSession), kSessionText);
    EXPECT_FALSE(board.exists("c/WORK1/A.ZIP")) << "a queued file is not copied";

    // The protocol sent A.ZIP and FREE.ZIP and failed on B.ZIP; its first
    // line already reports a file.
    const std::string log =
        "Z  26624 28800 bps 2880 cps   0 errors    58 1024 C:\\DL\\A.ZIP -1\r\n"
        "E  26624 28800 bps    0 cps   3 errors     0 1024 C:\\DL\\B.ZIP -1\r\n"
        "s  26624 28800 bps 2600 cps   0 errors    58 1024 C:\\FREE\\FREE.ZIP -1\r\n";
    board.write(files::kProtocolLog, log);
    expectRunQuietly(board.run("R /BATCH"), kUserLine, "R");
    EXPECT_EQ(board.read(files::kList),
              expectedList(DeliveryStatus::completed, DeliveryStatus::included, DeliveryStatus::completed));
    EXPECT_FALSE(board.exists(files::kCallerLog)) << "a batch run writes no caller-log line";
    expectUsers(board, {1, 9, 400, 5300}, "R");
    EXPECT_EQ(board.read(files::kProtocolLog), log);
    EXPECT_EQ(board.read(files::kQueue), "C:\\DL\\A.ZIP\r\nC:\\DL\\B.ZIP\r\nC:\\FREE\\FREE.ZIP\r\n");
}

// The caller's next session: the earlier records stay and take part in the
// duplicate test, and every accepted file still there is delivered again
// within what is left of the allowance.
TEST(DoorSession, SecondSessionOfTheSameCallerKeepsAndRedeliversEarlierRecords) {
    DoorBoard board;
    runIntake(board);
    expectRunQuietly(board.run("D"), kUserLine, "D");
    expectRunQuietly(board.run("R"), kUserLine, "R");
    const std::string firstLog = board.read(files::kCallerLog);
    board.remove(files::kAttached);
    for (std::string_view copy : {"c/WORK1/A.ZIP", "c/WORK1/b.zip", "c/WORK1/FREE.ZIP"}) board.remove(copy);

    board.write("c/DL/C.ZIP", std::string(100, 'c'));
    board.writeRequests({{"A.ZIP", 0}, {"C.ZIP", 0}});
    expectRunQuietly(board.run("U"), kUserLine, "U");
    const std::string earlier =
        expectedList(DeliveryStatus::completed, DeliveryStatus::completed, DeliveryStatus::completed);
    const std::string duplicate =
        expectedRecord(DeliveryStatus::refused, RequestState::duplicateRequest, 0, "A.ZIP", "C:\\DL\\A.ZIP")
            .encode();
    const std::string fresh =
        expectedRecord(DeliveryStatus::pending, RequestState::accepted, 0, "C.ZIP", "C:\\DL\\C.ZIP").encode();
    ASSERT_EQ(board.read(files::kList), earlier + duplicate + fresh);
    EXPECT_EQ(board.read(files::kReport),
              std::string(testing::kUpText) + intakeLine("0", "A.ZIP", "Duplicate request") +
                  intakeLine("0", "C.ZIP", "Request processed") + "\r\n1 file(s) processed\r\n");

    // 1024 - 900 = 124 bytes left: A.ZIP and b.zip no longer fit, the free
    // file goes again, and C.ZIP fits.
    expectRunQuietly(board.run("D"), kUserLine, "D");
    std::string delivered = earlier + duplicate + fresh;
    delivered[static_cast<std::size_t>(request_list::recordOffset(5))] =
        static_cast<char>(DeliveryStatus::included);
    delivered[static_cast<std::size_t>(request_list::recordOffset(10))] =
        static_cast<char>(DeliveryStatus::included);
    EXPECT_EQ(board.read(files::kList), delivered);
    EXPECT_EQ(board.read(files::kAttached),
              attachedLine("0", false, "SECRET.ZIP") + attachedLine("1", true, "FREE.ZIP") +
                  attachedLine("0", false, "NONE.ZIP") + attachedLine("0", false, "A.ZIP") +
                  attachedLine("5", false, "X.ZIP") + attachedLine("0", false, "A.ZIP") +
                  attachedLine("0", true, "C.ZIP"));
    EXPECT_TRUE(board.exists("c/WORK1/C.ZIP"));
    EXPECT_TRUE(board.exists("c/WORK1/FREE.ZIP"));
    EXPECT_FALSE(board.exists("c/WORK1/A.ZIP"));

    expectRunQuietly(board.run("R"), kUserLine, "R");
    std::string booked = delivered;
    booked[static_cast<std::size_t>(request_list::recordOffset(5))] =
        static_cast<char>(DeliveryStatus::completed);
    booked[static_cast<std::size_t>(request_list::recordOffset(10))] =
        static_cast<char>(DeliveryStatus::completed);
    EXPECT_EQ(board.read(files::kList), booked);
    EXPECT_EQ(board.read(files::kCallerLog), firstLog + callerLogLine("FREE.ZIP") + callerLogLine("C.ZIP"));
    expectUsers(board, {1, 12, 1000, 5900}, "second R");
}

// Another caller meets the list of the first: "U" starts it again for the new
// caller; without a request file "U" leaves it, "R" leaves it and "D" deletes it.
TEST(DoorSession, AnotherCallersSessionRestartsOrDeletesTheList) {
    {
        DoorBoard board;
        runIntake(board);
        board.setCaller("JANE ROE");
        board.writeRequests({{"B.ZIP", 0}});
        expectRunQuietly(board.run("U"), "User name: JANE ROE\r\n", "U");
        EXPECT_EQ(board.read(files::kList),
                  fixedWidth("JANE ROE", 25) + expectedRecord(DeliveryStatus::pending, RequestState::accepted,
                                                              0, "B.ZIP", "C:\\DL\\B.ZIP")
                                                   .encode());
    }
    {
        DoorBoard board;
        runIntake(board);
        expectRunQuietly(board.run("D"), kUserLine, "D");
        const std::string johns = board.read(files::kList);
        board.setCaller("JANE ROE");
        board.remove(files::kRequestFile);
        expectRunQuietly(board.run("U"), "User name: JANE ROE\r\n", "U");
        EXPECT_EQ(board.read(files::kList), johns);
        expectRunQuietly(board.run("R"), "User name: JANE ROE\r\n", "R");
        EXPECT_EQ(board.read(files::kList), johns);
        EXPECT_FALSE(board.exists(files::kCallerLog));
        expectUsers(board, kDoorUsersBefore, "R of another caller");
        expectRunQuietly(board.run("D"), "User name: JANE ROE\r\n", "D");
        EXPECT_FALSE(board.exists(files::kList));
    }
}

// While another process holds the list (an open for writing without sharing),
// no mode may empty, delete or change it.
TEST(DoorSession, ListHeldByAnotherProcessIsLeftAlone) {
    DoorBoard board;
    runIntake(board);
    expectRunQuietly(board.run("D"), kUserLine, "D");
    const std::string list = board.read(files::kList);
    const std::string report = board.read(files::kReport);
    const std::string attached = board.read(files::kAttached);
    testing::ScopedWorkingDirectory cwd(board.dir.path());
    testing::SystemHost host;
    for (std::string_view mode : {"U", "D", "R"}) {
        const int holder = host.openFile(kRequestListFile, platform::OpenMode::update, false);
        ASSERT_GT(holder, 0);
        expectRunQuietly(board.run(std::string(mode)), kUserLine, std::string(mode));
        // Windows lets nobody else read the list while it is held.
        host.closeFile(holder);
        EXPECT_EQ(board.read(files::kList), list) << mode;
        EXPECT_EQ(board.read(files::kReport), report) << mode;
        EXPECT_EQ(board.read(files::kAttached), attached) << mode;
        EXPECT_FALSE(board.exists(files::kCallerLog)) << mode;
        expectUsers(board, kDoorUsersBefore, std::string(mode));
    }
}

// Two runs at once on one list: each either has the list to itself or leaves
// it alone, so every record stays whole and on its place.
TEST(DoorSession, RunsAtOnceNeitherLoseNorTearRecords) {
    const std::string intake =
        expectedList(DeliveryStatus::pending, DeliveryStatus::pending, DeliveryStatus::pending);
    const std::string included =
        expectedList(DeliveryStatus::included, DeliveryStatus::included, DeliveryStatus::included);
    const std::string completed =
        expectedList(DeliveryStatus::completed, DeliveryStatus::completed, DeliveryStatus::completed);
    // "D" after "R": of the booked files only the free one still fits the
    // allowance, and it is delivered again.
    const std::string redelivered =
        expectedList(DeliveryStatus::completed, DeliveryStatus::completed, DeliveryStatus::included);
    struct Outcome {
        std::string list;
        std::int16_t downloadCount;
    };
    const std::int16_t before = kDoorUsersBefore.downloadCount;
    const std::int16_t booked = static_cast<std::int16_t>(before + 3);
    struct Case {
        const char* label;
        bool delivered;  // "U" and "D" ran before the pair
        std::string first, second;
        std::vector<Outcome> outcomes;  // none: see the intake check below
    };
    const Case cases[] = {
        {"U against U", false, "U", "U", {}},
        {"D against D", true, "D", "D", {{included, before}}},
        {"D against R", true, "D", "R", {{included, before}, {completed, booked}, {redelivered, booked}}},
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 10; ++round) {
            const std::string label = std::string(c.label) + " round " + std::to_string(round);
            DoorBoard board;
            board.writeRequests(kRequests);
            if (c.delivered) {
                ASSERT_EQ(board.run("U").exitCode, 0);
                ASSERT_EQ(board.run("D").exitCode, 0);
            }
            testing::ProgramRun one, two;
            std::thread other([&] { two = board.run(c.second); });
            one = board.run(c.first);
            other.join();
            EXPECT_EQ(one.exitCode, 0) << label;
            EXPECT_EQ(two.exitCode, 0) << label;
            const std::string list = board.read(files::kList);
            const std::int16_t count = decodeUsersSysFields(board.read(files::kUsers)).downloadCount;
            if (c.outcomes.empty()) {
                // One intake alone, or both in turn: the second finds every
                // request of the first and adds 8 refused records after them.
                ASSERT_TRUE(list.size() == intake.size() || list.size() == intake.size() + 8 * 128) << label;
                EXPECT_EQ(list.substr(0, intake.size()), intake) << label;
                for (std::size_t k = 0; k < (list.size() - intake.size()) / 128; ++k) {
                    const RequestRecord record =
                        RequestRecord::decode(std::string_view(list).substr(intake.size() + 128 * k, 128));
                    EXPECT_EQ(record.fileName, fixedWidth(kRequests[k].name, 12)) << label;
                    EXPECT_EQ(record.deliveryStatus, DeliveryStatus::refused) << label;
                }
            } else {
                const bool known =
                    std::any_of(c.outcomes.begin(), c.outcomes.end(), [&](const Outcome& outcome) {
                        return outcome.list == list && outcome.downloadCount == count;
                    });
                EXPECT_TRUE(known) << label << ": count " << count;
            }
        }
    }
}

}  // namespace
}  // namespace vkfreq
