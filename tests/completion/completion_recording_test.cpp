/*
 * Checks the booking of completed downloads one record at a time, apart from the run that picks
 * the records. A request list is written to a temporary board, opened for the walk, and passed
 * with a CompletionRun from booking to booking; the run carries the open files and the count of
 * booked records between calls. Afterwards the tests read the list, the caller log and USERS.SYS
 * back as raw bytes. The list is open unshared, so it has to be closed or out of scope before it
 * is read.
 */
#include "completion/completion_recording.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "completion_board.h"
#include "support/recording_host.h"

namespace vkfreq {
namespace {

using testing::CompletionBoard;
using testing::included;
using testing::kCallerLog;
using testing::kUsersBefore;
using testing::listBytes;
using testing::withCompleted;

// Books the records, all of them, in order, as a run with `callerLogInUse`.
CompletionRun bookAll(platform::Host& host, CompletionBoard& board, const std::vector<RequestRecord>& records,
                      bool callerLogInUse) {
    board.writeList(records);
    // The list is opened through the board's own host, not through `host`, so a recording host
    // passed in counts the operations of the bookings alone.
    RequestList list = RequestList::openForWalk(board.host);
    CompletionRun run;
    run.callerLogInUse = callerLogInUse;
    run.callerLogFile = std::string(kCallerLog);
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Record numbers start at 1 while the vector starts at 0: records[0] is number 1.
        bookCompletion(host, run, list, records[k], static_cast<std::int32_t>(k + 1));
    }
    finishBookings(run);
    return run;
}

TEST(CompletionRecording, CallerLogLineIsSixtyTwoCharactersAndALineEnd) {
    struct Case {
        const char* label;
        std::string fileName;
        std::string line;
    } cases[] = {
        {"short name", "A.ZIP", "      (D) A.ZIP Completed via Vekta Door                      \r\n"},
        {"twelve characters fill columns 11 to 22", "ABCDEFGH.ZIP",
         "      (D) ABCDEFGH.ZIP Completed via Vekta Door               \r\n"},
        {"NUL filler is not part of the name", std::string("B.ARJ\0\0\0\0\0\0\0", 12),
         "      (D) B.ARJ Completed via Vekta Door                      \r\n"},
        {"lower case is kept", "readme.txt",
         "      (D) readme.txt Completed via Vekta Door                 \r\n"},
        {"a byte below 32 stands as _", std::string("A\r\nB\x1a.ZIP"),
         "      (D) A__B_.ZIP Completed via Vekta Door                  \r\n"},
    };
    for (const Case& c : cases) {
        CompletionBoard board;
        // No file DL\X exists, so the booking has nothing to measure and the case turns on the log
        // line alone. The name is put in raw afterwards, because building it through included()
        // would bring it to field width.
        RequestRecord record = included("", "DL\\X");
        record.fileName = c.fileName;
        bookAll(board.host, board, {record}, true);
        EXPECT_EQ(board.read(kCallerLog), c.line) << c.label;
        EXPECT_EQ(c.line.size(), 64u) << c.label;
    }
}

TEST(CompletionRecording, CallerLogIsOpenedOnceAndOnlyAppendedTo) {
    CompletionBoard board;
    // A log that ends with Ctrl-Z: the first new line overwrites it.
    board.write(kCallerLog, std::string("EARLIER LINE\r\n\x1a", 15));
    // Wraps the board's host and counts what passes through it. Three bookings with two opens show
    // that the run keeps both files open from one record to the next.
    testing::RecordingHost host(board.host);
    CompletionRun run =
        bookAll(host, board, {included("A.ZIP", "A"), included("B.ZIP", "B"), included("C.ZIP", "C")}, true);
    EXPECT_EQ(run.completedCount, 3);
    EXPECT_EQ(host.count(testing::Operation::Kind::open), 2) << "the caller log and USERS.SYS, each once";
    EXPECT_EQ(board.read(kCallerLog),
              "EARLIER LINE\r\n"
              "      (D) A.ZIP Completed via Vekta Door                      \r\n"
              "      (D) B.ZIP Completed via Vekta Door                      \r\n"
              "      (D) C.ZIP Completed via Vekta Door                      \r\n");
}

TEST(CompletionRecording, BatchRunWritesNoCallerLogLine) {
    CompletionBoard board;
    // Neither A nor B exists on disk; both are still counted, since a booking does not depend on
    // the file being there.
    CompletionRun run = bookAll(board.host, board, {included("A.ZIP", "A"), included("B.ZIP", "B")}, false);
    EXPECT_EQ(run.completedCount, 2);
    EXPECT_FALSE(board.exists(kCallerLog));
}

// Only charged files add their size, measured on disk at booking time; a file
// that is gone adds nothing. Every booked record counts.
TEST(CompletionRecording, BytesCountChargedFilesThatCanBeMeasured) {
    CompletionBoard board;
    board.write("DL/FREE.ZIP", std::string(500, 'f'));
    board.write("DL/PAID.ZIP", std::string(100, 'p'));
    const std::vector<RequestRecord> records = {
        included("FREE.ZIP", "DL\\FREE.ZIP", RequestState::acceptedFree),
        included("PAID.ZIP", "DL\\PAID.ZIP"),
        included("GONE.ZIP", "DL\\GONE.ZIP"),
    };
    CompletionRun run = bookAll(board.host, board, records, true);
    EXPECT_EQ(run.completedCount, 3);
    const UsersSysFields fields = board.usersFields();
    // Three bookings raise the count by 3, but the bytes grow by 100: the 500 of FREE.ZIP are free
    // and GONE.ZIP cannot be measured.
    EXPECT_EQ(fields.downloadCount, kUsersBefore.downloadCount + 3);
    EXPECT_EQ(fields.downloadBytes, kUsersBefore.downloadBytes + 100);
    EXPECT_EQ(fields.downloadBytesTotal, kUsersBefore.downloadBytesTotal + 100);
}

// Each booking is in USERS.SYS as soon as its record is marked, before the
// next record is looked at: a run that ends there has counted it.
TEST(CompletionRecording, EachBookingIsCountedRightAfterItsMark) {
    CompletionBoard board;
    board.write("DL/A.ZIP", std::string(300, 'a'));
    const std::vector<RequestRecord> records = {included("A.ZIP", "DL\\A.ZIP"),
                                                included("B.ZIP", "DL\\B.ZIP")};
    board.writeList(records);
    RequestList list = RequestList::openForWalk(board.host);
    CompletionRun run;
    run.callerLogFile = std::string(kCallerLog);
    // Booked directly instead of through bookAll, so the state between the first and the second
    // booking can be looked at while the run is still open.
    bookCompletion(board.host, run, list, records[0], 1);
    // USERS.SYS is open shared; the list, open unshared, is read once closed.
    const UsersSysFields fields = board.usersFields();
    EXPECT_EQ(fields.completionFlag, 1);
    EXPECT_EQ(fields.downloadCount, kUsersBefore.downloadCount + 1);
    EXPECT_EQ(fields.downloadBytes, kUsersBefore.downloadBytes + 300);
    EXPECT_EQ(fields.downloadBytesTotal, kUsersBefore.downloadBytesTotal + 300);
    finishBookings(run);
    list.close();
    // Just record 1 is marked; record 2 is in the list but was not booked.
    EXPECT_EQ(board.read(kRequestListFile), withCompleted(listBytes(records), {1}));
}

// Two large files hold the byte counters at their largest: wrapped, they
// would turn the caller's count negative, a fresh allowance.
TEST(CompletionRecording, LargeFilesHoldTheByteCountersAtTheirLargest) {
    CompletionBoard board;
    for (const char* name : {"DL/BIG1.ZIP", "DL/BIG2.ZIP"}) {
        board.write(name, "");
        // Sparse: the file takes no room on the disk.
        std::filesystem::resize_file(board.dir.path() / name, 1500000000);
    }
    // Either file fits a 32-bit counter, but two times 1500000000 is 3000000000, past INT32_MAX at
    // 2147483647. The limit is therefore reached by the second booking, with the first sum already
    // stored.
    bookAll(board.host, board, {included("BIG1.ZIP", "DL\\BIG1.ZIP"), included("BIG2.ZIP", "DL\\BIG2.ZIP")},
            false);
    const UsersSysFields fields = board.usersFields();
    EXPECT_EQ(fields.downloadCount, kUsersBefore.downloadCount + 2);
    EXPECT_EQ(fields.downloadBytes, INT32_MAX);
    EXPECT_EQ(fields.downloadBytesTotal, INT32_MAX);
}

TEST(CompletionRecording, BookedRecordChangesOnlyItsStatusByte) {
    CompletionBoard board;
    RequestRecord record = included("A.ZIP", "C:\\DL\\A.ZIP");
    record.conference = -2;
    // Bytes a reader trims away still stand in the record afterwards.
    record.fileName = std::string("A.ZIP\0 \0 \0 \0", 12);
    // The last byte of the 112-byte path field. A booking that wrote back a trimmed and refilled
    // record would turn it into something else.
    record.fullPath[111] = '\0';
    // The record under test stands between two others, so a write at a wrong offset or of a wrong
    // length hits bytes that the comparison covers.
    const std::vector<RequestRecord> records = {included("X.ZIP", "X"), record, included("Y.ZIP", "Y")};
    board.writeList(records);
    const std::string before = board.read(kRequestListFile);
    {
        // The inner block closes the list and the run before the file is read again.
        RequestList list = RequestList::openForWalk(board.host);
        CompletionRun run;
        bookCompletion(board.host, run, list, record, 2);
    }
    EXPECT_EQ(board.read(kRequestListFile), withCompleted(before, {2}));
}

// Each counter grows by the bookings and is held at the largest value of its
// width rather than wrapping to a negative count (a fresh allowance); the
// flag becomes 1; no other byte of the file changes.
TEST(CompletionRecording, BookingsRaiseTheFourFieldsOfUsersSysOnly) {
    // Case `plain sums` books three files: 120 + 3 = 123, and 4000 + 96 + 0 = 4096 goes onto both
    // byte counters. In the case far below 0, -5 + 1000 = 995, so a negative start is neither
    // reset nor treated as an error.
    struct Case {
        const char* label;
        UsersSysFields before;
        std::vector<std::int32_t> sizes;  // of the booked files; a negative one is free
        UsersSysFields after;
    } cases[] = {
        {"plain sums", {0, 120, 50000, 900000}, {4000, 96, 0}, {1, 123, 54096, 904096}},
        {"16-bit count is held at its largest", {0, 32767, 0, 0}, {0}, {1, 32767, 0, 0}},
        {"32-bit bytes are held at their largest",
         {7, 0, INT32_MAX, INT32_MAX - 1},
         {1, 1},
         {1, 2, INT32_MAX, INT32_MAX}},
        {"a count far below 0 is added to as it stands",
         {0, -32768, INT32_MIN, -5},
         {400, 600, 0},
         {1, -32765, INT32_MIN + 1000, 995}},
        {"free files only: bytes stay", {1, -1, -10, 10}, {-500, -20}, {1, 1, -10, 10}},
    };
    for (const Case& c : cases) {
        CompletionBoard board;
        const std::string before = kit::usersSysImage(c.before);
        board.write(kUsersFile, before);
        std::vector<RequestRecord> records;
        for (std::size_t k = 0; k < c.sizes.size(); ++k) {
            const std::string name = "F" + std::to_string(k) + ".ZIP";
            const std::int32_t size = c.sizes[k];
            // The file gets the size without its sign; the sign decides below whether the booking
            // is charged. -500 makes a free file of 500 bytes, and 0 makes a charged empty one.
            board.write("DL/" + name, std::string(static_cast<std::size_t>(std::abs(size)), 'x'));
            records.push_back(included(name, "DL\\" + name,
                                       size < 0 ? RequestState::acceptedFree : RequestState::accepted));
        }
        bookAll(board.host, board, records, false);
        const std::string after = board.read(kUsersFile);
        ASSERT_EQ(after.size(), before.size()) << c.label;
        const UsersSysFields fields = decodeUsersSysFields(after);
        EXPECT_EQ(fields.completionFlag, c.after.completionFlag) << c.label;
        EXPECT_EQ(fields.downloadCount, c.after.downloadCount) << c.label;
        EXPECT_EQ(fields.downloadBytes, c.after.downloadBytes) << c.label;
        EXPECT_EQ(fields.downloadBytesTotal, c.after.downloadBytesTotal) << c.label;
        for (std::size_t offset = 0; offset < after.size(); ++offset) {
            if (!kit::isUsersSysField(offset)) {
                ASSERT_EQ(after[offset], before[offset]) << c.label << " @" << offset;
            }
        }
    }
}

// The image is cut to 100 bytes, so the completion flag is still inside it while the counters lie
// past its end. Those start from 0 instead of the values in kUsersBefore: two bookings give 2, and
// 100 + 200 gives 300. The file grows up to the end of the last field and no further.
TEST(CompletionRecording, ShortUsersFileIsExtendedByTheFieldsPastItsEnd) {
    CompletionBoard board;
    const std::string before = kit::usersSysImage(kUsersBefore, 100);
    board.write(kUsersFile, before);
    board.write("DL/A.ZIP", std::string(100, 'a'));
    board.write("DL/B.ZIP", std::string(200, 'b'));
    bookAll(board.host, board, {included("A.ZIP", "DL\\A.ZIP"), included("B.ZIP", "DL\\B.ZIP")}, false);
    const std::string after = board.read(kUsersFile);
    ASSERT_EQ(after.size(), users_sys::kFieldsEnd);
    for (std::size_t offset = 0; offset < before.size(); ++offset) {
        if (offset != users_sys::kCompletionFlagOffset) {
            ASSERT_EQ(after[offset], before[offset]) << "@" << offset;
        }
    }
    const UsersSysFields fields = decodeUsersSysFields(after);
    EXPECT_EQ(fields.completionFlag, 1);
    EXPECT_EQ(fields.downloadCount, 2);
    EXPECT_EQ(fields.downloadBytes, 300);
    EXPECT_EQ(fields.downloadBytesTotal, 300);
}

}  // namespace
}  // namespace vkfreq
