/*
 * Runs deliverRequests inside the test process on small temporary boards and compares the returned
 * totals with the files left behind. A test usually adjusts the board's context or input files,
 * writes a request list, delivers, and then reads the report VEKTA4.TXT, the packet's ATTACHED.LST
 * and SESSION.TXT, and the request list with its updated marks. The cases go from the byte limit
 * and the owner of the list through damaged or missing inputs to batch queueing under a time
 * budget. The last test repeats one delivery with a fault at each file operation in turn.
 */
#include "delivery/delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "delivery_board.h"
#include "records/request_list.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::PrintTo;

using testing::DeliveryBoard;
using testing::EventHost;
using testing::kClosing;
using testing::kOpening;
using testing::kReportHead;
using testing::recordOf;
using testing::Request;

// Builds one line of VEKTA4.TXT. The message starts after 6 + 12 + 10 = 28 columns, so A.ZIP is
// followed by 7 blanks of padding and 10 of gap.
std::string reportLine(std::string_view name, std::string_view message) {
    return "      " + fixedWidth(name, 12) + std::string(10, ' ') + std::string(message) + "\r\n";
}

// Builds one line of SESSION.TXT, whose text also starts after 28 columns, here 9 + 12 + 7. A size
// in that text is right-aligned in ten columns, commas included: four blanks come before 60,000
// and nine before 0.
std::string sessionLine(std::string_view name, std::string_view text) {
    return std::string(9, ' ') + fixedWidth(name, 12) + std::string(7, ' ') + std::string(text) + "\r\n";
}

TEST(Delivery, EveryKindOfRecordGetsItsOutcome) {
    DeliveryBoard board;
    // The walk starts with 100,000 bytes left. A takes 60,000 and leaves 40,000, B's 50,000 no
    // longer fit, C is free and charges nothing, and F takes the last 40,000. The size -1 creates
    // no file, so GONE.ZIP is an accepted request without a source.
    const std::vector<Request> requests = {
        {RequestState::accepted, "A.ZIP", 60000, 1},
        {RequestState::accepted, "B.ZIP", 50000, 2},  // fits alone, not after A
        {RequestState::acceptedFree, "C.ZIP", 150000, 3},
        {RequestState::duplicateRequest, "D.ZIP", 10, 4},
        {RequestState::accepted, "GONE.ZIP", -1, 5},
        {RequestState::ignored, "IGN", -1, 0},
        {RequestState::fileNotFound, "e.zip", -1, -7},
        {RequestState::accepted, "F.ZIP", 40000, 8},  // exactly what is left
    };
    board.writeList(requests);
    std::optional<DeliveryRun> run = board.deliver();

    ASSERT_TRUE(run);
    // 100 K-bytes of 1,024 each; the 2,400 bytes already used lower what remains, not the limit
    // itself.
    EXPECT_EQ(run->byteLimit, 102400);
    EXPECT_EQ(run->bytesRemaining, 0);
    EXPECT_EQ(run->includedCount, 3);
    EXPECT_EQ(run->recordsRead, 8);
    EXPECT_EQ(board.read("VEKTA4.TXT"),
              std::string(kReportHead) + reportLine("A.ZIP", "Included in this mail packet") +
                  reportLine("B.ZIP", "Exceeds download byte limits") +
                  reportLine("C.ZIP", "Included in this mail packet") +
                  reportLine("D.ZIP", "Duplicate request") + reportLine("GONE.ZIP", "Request processed") +
                  reportLine("IGN", "File not found") + reportLine("e.zip", "File not found") +
                  reportLine("F.ZIP", "Included in this mail packet") + "\r\n");
    // The second column is 0 for a delivered file and -1 for a request that brings none. B,
    // refused for its size, and IGN have no line here or in SESSION.TXT, though both are in the
    // report.
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"),
              "1 ,0,A.ZIP,A.ZIP\r\n"
              "3 ,0,C.ZIP,C.ZIP\r\n"
              "4 ,-1,D.ZIP,D.ZIP\r\n"
              "5 ,-1,GONE.ZIP,GONE.ZIP\r\n"
              "-7 ,-1,e.zip,e.zip\r\n"
              "8 ,0,F.ZIP,F.ZIP\r\n");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"),
              std::string(kOpening) + sessionLine("A.ZIP", "    60,000 bytes") +
                  sessionLine("C.ZIP", "   150,000 bytes") + sessionLine("D.ZIP", "Duplicate request") +
                  sessionLine("GONE.ZIP", "Request processed") + sessionLine("e.zip", "File not found") +
                  sessionLine("F.ZIP", "    40,000 bytes") + std::string(kClosing));
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {1, 3, 8}));
    for (const char* name : {"A.ZIP", "C.ZIP", "F.ZIP"}) {
        EXPECT_TRUE(board.read("pkt/" + std::string(name)) == board.read("dl/" + std::string(name))) << name;
    }
    // Both sources exist in dl/, so their absence from the packet comes from the outcome and not
    // from a failed copy.
    for (const char* name : {"B.ZIP", "D.ZIP"}) {
        EXPECT_FALSE(board.exists("pkt/" + std::string(name))) << name;
    }
}

struct LimitCase {
    const char* label;
    std::int32_t limitKb;
    std::int32_t downloaded;
    std::vector<Request> requests;
    // Holds one message for each entry of requests, in the same order, because the test indexes
    // both with the same k.
    std::vector<std::string> messages;
    // Below zero when more was downloaded than the limit allows, and 64 bits wide because a limit
    // in bytes can pass 2^31.
    std::int64_t bytesRemaining;
};

class ByteLimitWalk : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ByteLimitWalk, ChargesAcceptedFilesInListOrder) {
    const LimitCase& c = GetParam();
    DeliveryBoard board;
    // Replaces the board's table with a single line for level 10, the caller's own level, so
    // limitKb applies directly.
    board.writeLevels({{10, c.limitKb}});
    board.writeDownloaded(c.downloaded);
    board.writeList(c.requests);
    std::optional<DeliveryRun> run = board.deliver();
    ASSERT_TRUE(run);
    std::string report(kReportHead);
    for (std::size_t k = 0; k < c.requests.size(); ++k)
        report += reportLine(c.requests[k].name, c.messages[k]);
    EXPECT_EQ(board.read("VEKTA4.TXT"), report + "\r\n");
    EXPECT_EQ(run->bytesRemaining, c.bytesRemaining);
}

constexpr const char* kIn = "Included in this mail packet";
constexpr const char* kOver = "Exceeds download byte limits";

// A file is charged when its size is not above what remains, so 1,024 of 1,024 goes and 1,025 does
// not. After 5,000 downloaded bytes the balance is 1024 - 5000 = -3976, which refuses even the
// empty C.ZIP, while a balance of exactly 0 lets an empty file through. BIG.ZIP leaves 2048 - 1500
// = 548, too little for 1,000. 2097151 K is 1,024 bytes short of 2^31, so subtracting a negative
// download count from it would pass that bound. The expected values are computed in 64 bits for
// the same reason.
INSTANTIATE_TEST_SUITE_P(
    Limits, ByteLimitWalk,
    ::testing::Values(
        LimitCase{
            "limit met exactly is delivered", 1, 0, {{RequestState::accepted, "A.ZIP", 1024}}, {kIn}, 0},
        LimitCase{"one byte over is refused", 1, 0, {{RequestState::accepted, "A.ZIP", 1025}}, {kOver}, 1024},
        LimitCase{"a free file over the limit is delivered and not charged",
                  1,
                  0,
                  {{RequestState::acceptedFree, "A.ZIP", 5000}, {RequestState::accepted, "B.ZIP", 1024}},
                  {kIn, kIn},
                  0},
        LimitCase{"with more downloaded than the limit only free files go",
                  1,
                  5000,
                  {{RequestState::accepted, "A.ZIP", 10},
                   {RequestState::acceptedFree, "B.ZIP", 5000},
                   {RequestState::accepted, "C.ZIP", 0}},
                  {kOver, kIn, kOver},
                  1024 - 5000},
        LimitCase{"the first of two that fit alone goes, even when the second is smaller",
                  2,
                  0,
                  {{RequestState::accepted, "BIG.ZIP", 1500}, {RequestState::accepted, "SMALL.ZIP", 1000}},
                  {kIn, kOver},
                  548},
        LimitCase{"an empty file goes when nothing is left",
                  1,
                  1024,
                  {{RequestState::accepted, "A.ZIP", 0}},
                  {kIn},
                  0},
        LimitCase{"a negative count of downloaded bytes counts as 0",
                  2097151,
                  -1000000,
                  {{RequestState::accepted, "A.ZIP", 10}},
                  {kIn},
                  std::int64_t{2097151} * 1024 - 10},
        LimitCase{"a limit beyond 2^31 bytes is exact, not negative",
                  3000000,
                  0,
                  {{RequestState::accepted, "A.ZIP", 10}},
                  {kIn},
                  std::int64_t{3000000} * 1024 - 10}),
    [](const auto& test) { return testing::caseName(test.param.label); });

TEST(Delivery, LevelOfTheEighteenFieldTableApplies) {
    // Neither level is in the table. Level 15 takes the limit of 20, the next one above it, and
    // level 200, above them all, takes that of the highest line, 100.
    const std::vector<std::pair<std::int16_t, std::int32_t>> cases = {{15, 200 * 1024}, {200, 1000 * 1024}};
    for (auto [level, byteLimit] : cases) {
        DeliveryBoard board;
        board.context.userSecurity = level;
        board.writeLevels({{10, 100}, {20, 200}, {100, 1000}}, kit::SecurityTableFormat::eighteenFields);
        board.writeList({{RequestState::accepted, "A.ZIP", 1}});
        std::optional<DeliveryRun> run = board.deliver();
        ASSERT_TRUE(run);
        EXPECT_EQ(run->byteLimit, byteLimit) << level;
    }
}

TEST(Delivery, HeaderThatDiffersOnlyByTrailingBlanksIsTheCallers) {
    DeliveryBoard board;
    // The constructor pads the name to 25 characters; here it is left at 8, so the two sides
    // differ in length as well as in filling.
    board.context.userName = "JOHN DOE";
    const std::vector<Request> requests = {{RequestState::accepted, "A.ZIP", 100}};
    // Three zero bytes follow the name and fixedWidth fills the rest, so zeros at the end must be
    // ignored like blanks.
    board.writeList(requests, std::string("JOHN DOE") + std::string(3, '\0'));
    ASSERT_TRUE(board.deliver());
    EXPECT_TRUE(board.exists("pkt/A.ZIP"));
}

TEST(Delivery, ListOfAnotherCallerIsDeletedAndNothingElseWritten) {
    DeliveryBoard board;
    // Differs from the caller's JOHN DOE only in case, which is enough to make it another caller's
    // list.
    board.writeList({{RequestState::accepted, "A.ZIP", 100}}, "John Doe");
    auto before = board.snapshot();
    EXPECT_FALSE(board.deliver());
    // The expected state is the earlier one less the list, so any other file written, changed or
    // removed fails the comparison.
    before.erase(std::string(kRequestListFile));
    EXPECT_EQ(board.snapshot(), before);
}

TEST(Delivery, ListHeldByAnotherRunIsLeftAlone) {
    DeliveryBoard board;
    board.writeList({{RequestState::accepted, "A.ZIP", 100}});
    auto before = board.snapshot();
    testing::SystemHost otherRun;
    // Opened unshared through a second host, which stands for another run holding the list; a slot
    // above 0 means the open succeeded.
    int held = otherRun.openFile(kRequestListFile, platform::OpenMode::update, false);
    ASSERT_GT(held, 0);
    EXPECT_FALSE(board.deliver());
    // Released before the snapshot, which reads the files of the directory, the held list among
    // them.
    otherRun.closeFile(held);
    EXPECT_EQ(board.snapshot(), before);
}

TEST(Delivery, MissingInputsLeaveEverythingAsItWas) {
    for (const char* missing : {"VK-FREQS.LST", "USERS.SYS", "PCBOARD.DAT", "LEVELS"}) {
        DeliveryBoard board;
        board.writeList({{RequestState::accepted, "A.ZIP", 100}});
        // Removed before the snapshot is taken, so the comparison also shows that delivery does
        // not create the missing file.
        std::filesystem::remove(board.dir.path() / missing);
        auto before = board.snapshot();
        EXPECT_FALSE(board.deliver()) << missing;
        EXPECT_EQ(board.snapshot(), before) << missing;
    }
}

TEST(Delivery, ListWithoutAWholeRecordWritesOnlyTheAttachmentLists) {
    // The second tail is 17 bytes, far short of the 128 of a record, so it must neither count as
    // read nor be cut off the list.
    for (std::string_view tail : {std::string_view(""), std::string_view("\xff\xff partial record")}) {
        DeliveryBoard board;
        board.write(std::string(kRequestListFile), fixedWidth("JOHN DOE", 25) + std::string(tail));
        std::optional<DeliveryRun> run = board.deliver();
        ASSERT_TRUE(run);
        EXPECT_EQ(run->recordsRead, 0);
        EXPECT_FALSE(board.exists("VEKTA4.TXT"));
        EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "");
        EXPECT_EQ(board.read("pkt/SESSION.TXT"), std::string(kOpening) + std::string(kClosing));
        EXPECT_EQ(board.read(std::string(kRequestListFile)), fixedWidth("JOHN DOE", 25) + std::string(tail));
    }
}

TEST(Delivery, WalkEndsAtAPartialRecordOrAnEndOfTextMark) {
    DeliveryBoard board;
    const std::vector<Request> requests = {{RequestState::accepted, "A.ZIP", 10},
                                           {RequestState::accepted, "B.ZIP", 10}};
    board.writeList(requests);
    std::string list = board.read(std::string(kRequestListFile));
    // Overwrites the first byte of the second record, at offset 25 + 128 = 153, with the DOS
    // end-of-text mark. The list keeps its length, so it is the mark that ends the walk and not a
    // short read.
    std::string marked = list.substr(0, 25 + 128) + "\x1a" + list.substr(25 + 128 + 1);
    board.write(std::string(kRequestListFile), marked);
    std::optional<DeliveryRun> run = board.deliver();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->recordsRead, 1);
    EXPECT_EQ(board.read("VEKTA4.TXT"), std::string(kReportHead) + reportLine("A.ZIP", kIn) + "\r\n");
}

TEST(Delivery, RecordDeliveredOrBookedEarlierIsDeliveredAgain) {
    DeliveryBoard board;
    const std::vector<Request> requests = {
        {RequestState::accepted, "A.ZIP", 10, 1, DeliveryStatus::completed},
        {RequestState::acceptedFree, "B.ZIP", 10, 1, DeliveryStatus::included},
    };
    board.writeList(requests);
    ASSERT_TRUE(board.deliver());
    // listMarked expects both records as included, so the completed mark of A is set back to
    // included.
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {1, 2}));
}

// A run killed in the middle of a copy leaves its piece under the temporary
// name; the door must not pack it.
TEST(Delivery, PieceOfACopyAnEarlierRunLeftIsRemoved) {
    // Batch mode copies nothing into the packet, yet the leftover piece has to go there too.
    for (const bool batch : {false, true}) {
        DeliveryBoard board;
        board.context.batchTransfer = batch;
        board.writeList({{RequestState::accepted, "A.ZIP", 10}});
        board.write("pkt/VKFREQ-COPY.TMP", "piece");
        ASSERT_TRUE(board.deliver());
        EXPECT_FALSE(board.exists("pkt/VKFREQ-COPY.TMP")) << (batch ? "batch" : "packet");
    }
}

TEST(Delivery, MissingPacketDirectoryCopiesNothing) {
    DeliveryBoard board;
    // The board creates pkt/ but not this directory, so the copy has nowhere to go.
    board.context.packetWorkDir = "nopkt/";
    const std::vector<Request> requests = {{RequestState::accepted, "A.ZIP", 10}};
    board.writeList(requests);
    std::optional<DeliveryRun> run = board.deliver();
    ASSERT_TRUE(run);
    // The full starting amount, not 99,990: a file is charged only once its copy has succeeded.
    EXPECT_EQ(run->bytesRemaining, 100000);
    EXPECT_EQ(board.read("VEKTA4.TXT"),
              std::string(kReportHead) + reportLine("A.ZIP", "Could not copy this file") + "\r\n");
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {}));
    EXPECT_FALSE(board.exists("nopkt"));
}

TEST(Delivery, DeliveredRecordWritesItsListsThenTheRecordThenTheReport) {
    DeliveryBoard board;
    board.writeList({{RequestState::accepted, "A.ZIP", 10}});
    EventHost host(board.disk);
    host.freeMemory = 655360;
    // Leaves no file behind, so the command appears to have failed and the program goes on to copy
    // the file itself.
    host.interpreter = [](std::string_view) {};
    ASSERT_TRUE(board.deliver(host));
    std::vector<std::string> walk;
    // Drops the events before the first copy. If no "save" was recorded the walk stays empty and
    // the comparison fails.
    auto save = std::find(host.events.begin(), host.events.end(), "save");
    std::copy_if(save, host.events.end(), std::back_inserter(walk),
                 [](const std::string& event) { return event.rfind("stderr:", 0) != 0; });
    // The copy is written under the temporary name and renamed when whole. The packet's lists
    // follow, and the request list is marked only after them, so a run that stops early leaves the
    // record unmarked rather than marked without its file. The last two writes add the closing
    // text and the report's empty line.
    EXPECT_EQ(walk,
              (std::vector<std::string>{
                  "save", "run:COPY  dl/A.ZIP pkt/A.ZIP", "restore", "write:pkt/VKFREQ-COPY.TMP",
                  "rename:pkt/A.ZIP", "write:pkt/ATTACHED.LST", "write:pkt/SESSION.TXT", "write:VK-FREQS.LST",
                  "write:VEKTA4.TXT", "write:pkt/SESSION.TXT", "write:VEKTA4.TXT"}));
}

class BatchDelivery : public ::testing::Test {
protected:
    BatchDelivery() {
        board.context.batchTransfer = true;
        // The constructor body runs after the member initializers, so requests is already filled
        // although it is declared after board.
        board.writeList(requests);
    }

    DeliveryBoard board;
    // At 240 bytes a second A takes 445 seconds, B none.
    std::vector<Request> requests = {{RequestState::accepted, "A.ZIP", 100000, 1},
                                     {RequestState::accepted, "B.ZIP", 0, 2}};
};

TEST_F(BatchDelivery, QueuedFilesAreListedWithTheirStoredSize) {
    // One second more than A needs: 446 - 445 leaves 1, and B, which takes no time, still finds a
    // budget above zero.
    board.context.secondsLeft = 446;
    EventHost host(board.disk);
    std::optional<DeliveryRun> run = board.deliver(host);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->timeBudget, 1);
    EXPECT_EQ(run->bytesRemaining, 0);
    EXPECT_EQ(host.standardOutput, "Requesting: dl/A.ZIP\r\nRequesting: dl/B.ZIP\r\n");
    EXPECT_EQ(board.read("VKDSZ.LST"), "dl/A.ZIP\r\ndl/B.ZIP\r\n");
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "1 ,0,A.ZIP,A.ZIP\r\n2 ,0,B.ZIP,B.ZIP\r\n");
    EXPECT_EQ(board.read("pkt/SESSION.TXT"),
              std::string(kOpening) + sessionLine("A.ZIP", "   100,000 bytes") +
                  sessionLine("B.ZIP", "         0 bytes") + std::string(kClosing));
    EXPECT_FALSE(board.exists("pkt/A.ZIP"));
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {1, 2}));
}

TEST_F(BatchDelivery, BudgetThatEndsAtZeroQueuesNothingMore) {
    // Exactly A's time, so the budget falls to 0. A file is queued only while something is left
    // after it, which refuses A itself and then B, even though B takes no time.
    board.context.secondsLeft = 445;
    EventHost host(board.disk);
    std::optional<DeliveryRun> run = board.deliver(host);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->timeBudget, 0);
    // The announcement comes before the outcome is known, so it appears for files that are then
    // not queued.
    EXPECT_EQ(host.standardOutput, "Requesting: dl/A.ZIP\r\nRequesting: dl/B.ZIP\r\n");
    EXPECT_FALSE(board.exists("VKDSZ.LST"));
    EXPECT_EQ(board.read("VEKTA4.TXT"), std::string(kReportHead) +
                                            reportLine("A.ZIP", "Could not copy this file") +
                                            reportLine("B.ZIP", "Could not copy this file") + "\r\n");
    EXPECT_EQ(board.read("pkt/ATTACHED.LST"), "");
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {}));
}

TEST_F(BatchDelivery, FileWhoseQueueLineFailedIsNotIncluded) {
    // Created beforehand so that it can be held open unshared, which makes the program's own
    // attempt to add a line fail.
    board.write("VKDSZ.LST", "");
    testing::SystemHost otherRun;
    int held = otherRun.openFile("VKDSZ.LST", platform::OpenMode::update, false);
    ASSERT_GT(held, 0);
    std::optional<DeliveryRun> run = board.deliver();
    // Released ahead of the assertion, which would leave the test at once if it failed.
    otherRun.closeFile(held);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->includedCount, 0);
    EXPECT_EQ(run->bytesRemaining, 100000);
    EXPECT_EQ(board.read("VEKTA4.TXT"), std::string(kReportHead) +
                                            reportLine("A.ZIP", "Could not copy this file") +
                                            reportLine("B.ZIP", "Could not copy this file") + "\r\n");
    EXPECT_TRUE(board.read(std::string(kRequestListFile)) == board.listMarked(requests, {}));
}

// Whichever file operation fails, the list keeps its place and bytes (a
// record changes only in its delivery status, and only when its copy is
// there whole), USERS.SYS is untouched, and no partial copy remains.
TEST(DeliveryFaults, NeverTearTheListOrLeaveAPartialCopy) {
    const std::vector<Request> requests = {{RequestState::accepted, "A.ZIP", 5000, 1},
                                           {RequestState::duplicateRequest, "B.ZIP", 10, 2},
                                           {RequestState::acceptedFree, "C.ZIP", 3000, 3}};
    // A run without faults counts the file operations, so the loops below can hit each of them
    // once. The inner block destroys this board, and with it the change of current directory,
    // before the next one is made.
    int operations = 0;
    {
        DeliveryBoard board;
        board.writeList(requests);
        testing::RecordingHost host(board.disk);
        ASSERT_TRUE(board.deliver(host));
        operations = host.fileOperations();
    }
    // A read error is one of the failures openRefused gives every operation.
    for (testing::FaultKind kind : {testing::FaultKind::openRefused, testing::FaultKind::shortRead,
                                    testing::FaultKind::diskFull, testing::FaultKind::lockHeld}) {
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE(::testing::Message() << "fault " << static_cast<int>(kind) << " at " << n);
            DeliveryBoard board;
            board.writeList(requests);
            const std::string users = board.read("USERS.SYS");
            testing::RecordingHost host(board.disk);
            // One fault per run, at operation n counted from 1, on a fresh board so that no run
            // inherits the files of another.
            host.injectFault(n, kind);
            // The result is not checked, as a fault may end the run early or let it finish; what
            // counts is the state of the files.
            board.deliver(host);
            const std::string list = board.read(std::string(kRequestListFile));
            // 25 + 3 * 128 = 409 bytes. This is an assertion because the substr calls below rely
            // on the full length.
            ASSERT_EQ(list.size(), 25u + 3 * 128u);
            EXPECT_EQ(list.substr(0, 25), fixedWidth("JOHN DOE", 25));
            for (std::size_t k = 0; k < requests.size(); ++k) {
                std::string original = recordOf(requests[k]).encode();
                // Record k starts at 25 + 128 * k, so the third is at 281. It must be unchanged or
                // differ in its first byte alone, the delivery status, which is then 1 for
                // included.
                std::string now = list.substr(25 + 128 * k, 128);
                std::string name = "pkt/" + requests[k].name;
                if (now == original)
                    continue;
                EXPECT_EQ(now.substr(1), original.substr(1)) << "record " << k + 1;
                EXPECT_EQ(now[0], '\x01') << "record " << k + 1;
                EXPECT_TRUE(board.exists(name)) << name;
            }
            // Covers unmarked records too: a fault after the rename can leave a whole copy whose
            // record was never marked, and that is allowed.
            for (const Request& request : requests) {
                std::string name = "pkt/" + request.name;
                if (board.exists(name)) {
                    EXPECT_TRUE(board.read(name) == board.read("dl/" + request.name)) << name;
                }
            }
            EXPECT_TRUE(board.read("USERS.SYS") == users);
        }
    }
}

}  // namespace
}  // namespace vkfreq
