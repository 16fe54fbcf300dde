/*
 * Checks how long a file is expected to take and whether it still fits into the caller's time. The
 * estimate comes from the file's measured size, the door's transfer rate and two door strings that
 * can shorten it. queueForBatch takes that estimate off a budget passed by reference, announces
 * the file on standard output and adds its path to VKDSZ.LST only if time remains. Since the
 * budget carries over from call to call, the order of the files decides which of them are queued.
 */
#include "delivery/batch_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "delivery_board.h"
#include "support/recording_host.h"

namespace vkfreq {
namespace {

using testing::PrintTo;

using testing::BoardDirectory;
using testing::EventHost;

struct EstimateCase {
    const char* label;
    std::int32_t size;  // -1: no file
    std::uint16_t rate;
    const char* lower;  // string 278
    const char* upper;  // string 279
    std::int32_t seconds;
};

class Estimate : public ::testing::TestWithParam<EstimateCase> {};

TEST_P(Estimate, IsSizeOverRateWithOverhead) {
    const EstimateCase& c = GetParam();
    BoardDirectory board;
    // Size 0 still writes an empty file, which keeps it apart from the missing file of -1.
    if (c.size >= 0)
        board.write("dl/F.ZIP", std::string(static_cast<std::size_t>(c.size), 'x'));
    EXPECT_EQ(
        estimateTransferSeconds(board.disk, testing::transferDoor(c.rate, c.lower, c.upper), "dl/F.ZIP"),
        c.seconds);
}

// The figures fit whole seconds plus 7 percent, truncated at each step: 1048576 / 1440 gives 728,
// then 778, where keeping the fraction would give 779. Strings 278 and 279 reduce the result to
// five sixths only if the first is the smaller number: 445 becomes 370. As signed 16-bit values
// "40000" is negative, so 100 is not below it. The cap of 32767 comes before the reduction, hence
// 27305 for the slowest file. Blanks before a number and letters after it do no harm, as " 1" and
// "2x" show.
INSTANTIATE_TEST_SUITE_P(
    Files, Estimate,
    ::testing::Values(EstimateCase{"division truncates before the overhead", 100000, 240, "", "", 445},
                      EstimateCase{"lower below upper reduces by five sixths", 100000, 240, "100", "200",
                                   370},
                      EstimateCase{"equal values do not reduce", 100000, 240, "200", "200", 445},
                      EstimateCase{"values are taken to 16 bits", 100000, 240, "100", "40000", 445},
                      EstimateCase{"lower than the rate costs nothing", 239, 240, "", "", 0},
                      EstimateCase{"a megabyte at 1440", 1048576, 1440, "", "", 778},
                      EstimateCase{"a megabyte at 1440 reduced", 1048576, 1440, " 1", "2x", 648},
                      EstimateCase{"an empty file costs nothing", 0, 240, "", "", 0},
                      EstimateCase{"a missing file costs nothing", -1, 240, "", "", 0},
                      EstimateCase{"a rate of 0 gives 0", 100000, 0, "", "", 0},
                      EstimateCase{"a negative rate gives 0", 100000, 0xFFFF, "", "", 0},
                      EstimateCase{"a rate above 32767 is negative and gives 0", 100000, 40000, "", "", 0},
                      EstimateCase{"a slow file is held at the longest estimate", 4000000, 1, "", "", 32767},
                      EstimateCase{"the longest estimate reduced", 4000000, 1, "1", "2", 27305}),
    [](const auto& test) { return testing::caseName(test.param.label); });

// Estimates at 240 bytes a second: 100,000 bytes take 445 s, 200,000 bytes
// 891 s, 1,000 bytes 4 s, an empty or missing file none.
struct BudgetCase {
    const char* label;
    std::int32_t budget;
    std::vector<std::int32_t> sizes;  // -1: no file
    // One entry for each size, in the same order; the test indexes both with the same counter.
    std::vector<bool> queued;
    // May be negative, because a refused file's estimate is subtracted too.
    std::int32_t budgetAfter;
};

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, AdmitsFilesWhileTimeIsLeft) {
    const BudgetCase& c = GetParam();
    BoardDirectory board;
    // A line from before the walk, which must survive: the queue is appended to, not started anew.
    board.write("VKDSZ.LST", "EARLIER.ZIP\r\n");
    EventHost host(board.disk);
    DoorInterface door = testing::transferDoor(240);
    std::int32_t budget = c.budget;
    std::string announced;
    std::string queue = "EARLIER.ZIP\r\n";
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        std::string path = "dl/F" + std::to_string(i) + ".ZIP";
        if (c.sizes[i] >= 0)
            board.write(path, std::string(static_cast<std::size_t>(c.sizes[i]), 'x'));
        EXPECT_EQ(queueForBatch(host, door, path, budget), c.queued[i]) << "file " << i;
        // A file is announced whether or not it is queued.
        announced += "Requesting: " + path + "\r\n";
        if (c.queued[i])
            queue += path + "\r\n";
    }
    EXPECT_EQ(budget, c.budgetAfter);
    EXPECT_EQ(host.standardOutput, announced);
    EXPECT_EQ(board.read("VKDSZ.LST"), queue);
}

// A file is admitted if the budget is still above 0 after its estimate is taken off. From 446,
// 100,000 bytes leave 1, and files that cost nothing then pass; from 445 they leave 0, and even
// the empty file is refused. In the last walk 893 falls to 448, 3 and -1, so the third file stays
// out.
INSTANTIATE_TEST_SUITE_P(
    Walks, Budget,
    ::testing::Values(
        BudgetCase{
            "a budget that ends exactly at 0 admits nothing more", 445, {100000, 0}, {false, false}, 0},
        BudgetCase{
            "one second left admits a file that costs none", 446, {100000, 0, -1}, {true, true, true}, 1},
        BudgetCase{"a slow first file uses up the time of a small second",
                   500,
                   {200000, 1000},
                   {false, false},
                   500 - 891 - 4},
        BudgetCase{"no time left admits not even an empty file", 0, {0}, {false}, 0},
        BudgetCase{"files queue in order while time lasts",
                   893,
                   {100000, 100000, 1000},
                   {true, true, false},
                   893 - 445 - 445 - 4}),
    [](const auto& test) { return testing::caseName(test.param.label); });

// Every file operation of queueForBatch is the queue's, except the size
// query: the fault meets the open or the write.
TEST(QueueForBatch, FileWhoseLineIsNotWrittenWholeIsNotQueued) {
    for (testing::FaultKind kind : {testing::FaultKind::lockHeld, testing::FaultKind::diskFull}) {
        BoardDirectory board;
        board.write("dl/F.ZIP", std::string(1000, 'x'));
        testing::RecordingHost host(board.disk);
        host.injectFault(1, kind, true);
        std::int32_t budget = 100;
        EXPECT_FALSE(queueForBatch(host, testing::transferDoor(240), "dl/F.ZIP", budget))
            << static_cast<int>(kind);
        // 1000 / 240 gives 4 seconds, and 7 percent of that adds no whole second: 100 - 4 = 96.
        // The failed write does not give the time back.
        EXPECT_EQ(budget, 96) << "the estimate stays subtracted";
    }
}

}  // namespace
}  // namespace vkfreq
