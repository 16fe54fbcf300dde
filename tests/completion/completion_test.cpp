/*
 * Runs the completion step on a real temporary board and compares the files byte for byte with
 * what the run should have booked. A test builds a CompletionBoard, writes the request list and
 * the download files or protocol log it needs, keeps the bytes from before, calls runCompletion
 * and reads the files back. A packet run books by the status of the records, a batch run by the
 * lines of a log found through an environment variable. Where operations are counted or made to
 * fail, a RecordingHost stands between the run and the board's host. Bare names such as DSZ.LOG
 * work because the board directory is the current one.
 */
#include "completion/completion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "completion_board.h"
#include "records/users_sys.h"
#include "support/recording_host.h"

namespace vkfreq {
namespace {

using testing::CompletionBoard;
using testing::included;
using testing::kCallerLog;
using testing::kLogVariable;
using testing::kUsersBefore;
using testing::listBytes;
using testing::requestRecord;
using testing::ScopedEnvironment;
using testing::withCompleted;

// The text around the name takes 10 + 25 = 35 characters. PAID.ZIP makes that 43, so 19 blanks
// follow up to column 62 and CR LF brings the line to 64 bytes. A name may have at most 27
// characters: beyond that the unsigned subtraction wraps and the string cannot be built.
std::string callerLogLine(std::string_view name) {
    std::string line = "      (D) " + std::string(name) + " Completed via Vekta Door";
    return line + std::string(62 - line.size(), ' ') + "\r\n";
}

// Every file of the board directory with its bytes.
std::map<std::string, std::string> snapshot(const CompletionBoard& board) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(board.dir.path())) {
        // Directories are passed over, so a new empty one does not show when two snapshots are
        // compared. A file added, removed, renamed or changed does, in subdirectories too.
        if (entry.is_regular_file()) {
            const std::string name = std::filesystem::relative(entry.path(), board.dir.path()).string();
            files[name] = board.read(name);
        }
    }
    return files;
}

// Measures against kUsersBefore, so it fits a board on which one run was made since it was built.
// A failed ASSERT in here leaves this helper only; the calling test goes on.
void expectUsersRaisedBy(const CompletionBoard& board, std::int16_t count, std::int32_t bytes,
                         const std::string& label = "") {
    const std::string after = board.read(kUsersFile);
    const std::string before = kit::usersSysImage(kUsersBefore);
    // The sizes must agree first, because the loop below uses one offset for both strings.
    ASSERT_EQ(after.size(), before.size()) << label;
    const UsersSysFields fields = decodeUsersSysFields(after);
    EXPECT_EQ(fields.completionFlag, 1) << label;
    EXPECT_EQ(fields.downloadCount, kUsersBefore.downloadCount + count) << label;
    EXPECT_EQ(fields.downloadBytes, kUsersBefore.downloadBytes + bytes) << label;
    EXPECT_EQ(fields.downloadBytesTotal, kUsersBefore.downloadBytesTotal + bytes) << label;
    for (std::size_t offset = 0; offset < after.size(); ++offset) {
        if (!kit::isUsersSysField(offset)) {
            ASSERT_EQ(after[offset], before[offset]) << label << " @" << offset;
        }
    }
}

// The records of every delivery state and both accepted states: the packet
// run books the included ones, in list order, and no other.
const std::vector<RequestRecord>& mixedList() {
    // The pending and the completed record point at the same file as PAID.ZIP, which exists, so
    // booking one by mistake would raise the byte counters as well as the count. The paths are
    // stored with a backslash while the board writes the files with a slash; the sizes count only
    // if the run finds the one through the other.
    static const std::vector<RequestRecord> records = {
        included("PAID.ZIP", "DL\\PAID.ZIP"),
        requestRecord(DeliveryStatus::pending, RequestState::accepted, "WAIT.ZIP", "DL\\PAID.ZIP"),
        requestRecord(DeliveryStatus::refused, RequestState::fileNotFound, "NONE.ZIP", "NONE.ZIP"),
        requestRecord(DeliveryStatus::completed, RequestState::accepted, "DONE.ZIP", "DL\\PAID.ZIP"),
        included("FREE.ZIP", "DL\\FREE.ZIP", RequestState::acceptedFree),
    };
    return records;
}

TEST(Completion, PacketRunBooksEveryIncludedRecordInListOrder) {
    CompletionBoard board;
    board.write("DL/PAID.ZIP", std::string(100, 'p'));
    board.write("DL/FREE.ZIP", std::string(500, 'f'));
    board.writeList(mixedList());
    const std::string before = board.read(kRequestListFile);
    runCompletion(board.host, board.session(false));
    EXPECT_EQ(board.read(kRequestListFile), withCompleted(before, {1, 5}));
    // The board starts without a caller log, so these two lines are the whole file, and their
    // sequence shows that records are booked in list order.
    EXPECT_EQ(board.read(kCallerLog), callerLogLine("PAID.ZIP") + callerLogLine("FREE.ZIP"));
    // FREE.ZIP raises the count but not the bytes, since its request was accepted as free: 1 + 1
    // files, 100 + 0 bytes. Its 500 bytes would show at once if they were charged.
    expectUsersRaisedBy(board, 2, 100);
}

TEST(Completion, MissingInputFileMeansNothingHappens) {
    for (std::string_view missing : {kRequestListFile, kUsersFile, kBoardConfigurationFile}) {
        CompletionBoard board;
        board.writeList({included("A.ZIP", "A.ZIP")});
        std::filesystem::remove(board.dir.path() / missing);
        // Taken after the removal, so a run that creates the missing file anew fails the
        // comparison too.
        const auto before = snapshot(board);
        runCompletion(board.host, board.session(false));
        EXPECT_EQ(snapshot(board), before) << missing;
    }
}

// A list that is not the caller's, that cannot be opened because another run
// holds it, or that holds no whole record: nothing is booked, and neither the
// list nor USERS.SYS is opened for writing or changed.
TEST(Completion, ListThatBooksNothingIsLeftAsItWas) {
    // The cut at 25 + 127 leaves the header and one byte less than a record of 128 bytes. The last
    // case is the bare name, 8 bytes where the header needs 25.
    struct Case {
        const char* label;
        std::string list;
        bool heldByAnotherRun;
    } cases[] = {
        {"another caller", listBytes({included("A.ZIP", "A.ZIP")}, "JANE ROE"), false},
        {"letter case counts", listBytes({included("A.ZIP", "A.ZIP")}, "john doe"), false},
        {"held by another run", listBytes({included("A.ZIP", "A.ZIP")}), true},
        {"header only", listBytes({}), false},
        {"a piece shorter than a record", listBytes({included("A.ZIP", "A.ZIP")}).substr(0, 25 + 127), false},
        {"shorter than its header", std::string(testing::kCaller), false},
    };
    for (const Case& c : cases) {
        CompletionBoard board;
        board.write("A.ZIP", "abc");
        board.write(kRequestListFile, c.list);
        const auto before = snapshot(board);
        // Opened through board.host and not through the recording host, so the test's own open is
        // not in the count below. It is declared outside the if so that it holds the list until
        // the run is over.
        OpenFile holder;
        if (c.heldByAnotherRun)
            holder = OpenFile(board.host, kRequestListFile, platform::OpenMode::update, false);
        testing::RecordingHost host(board.host);
        runCompletion(host, board.session(false));
        // Windows lets nobody else read the list while it is held.
        holder.close();
        EXPECT_EQ(snapshot(board), before) << c.label;
        // The snapshot alone would miss a write that puts back the same bytes; the count of writes
        // does not.
        EXPECT_EQ(host.count(testing::Operation::Kind::write), 0) << c.label;
        // PCBOARD.DAT and the list; USERS.SYS and the caller log stay closed.
        EXPECT_EQ(host.count(testing::Operation::Kind::open), 2) << c.label;
    }
}

TEST(Completion, TrailingBlanksOfTheHeaderDoNotMatter) {
    CompletionBoard board;
    // The header has 17 blanks after the name, while the session gets the name with none.
    // session() pads the name to its field, which is why the test replaces it below.
    board.write(kRequestListFile, fixedWidth("JOHN DOE", 25) + included("A.ZIP", "A.ZIP").encode());
    const std::string before = board.read(kRequestListFile);
    Session session = board.session(false);
    session.context.userName = "JOHN DOE";  // a node file that ended early
    runCompletion(board.host, session);
    // A.ZIP is not on the board, and the record is booked all the same: in a packet run the
    // included status is enough.
    EXPECT_EQ(board.read(kRequestListFile), withCompleted(before, {1}));
}

// Batch transfers: which log lines book which records.
TEST(Completion, BatchRunBooksWhatTheProtocolLogReportsAsSent) {
    // Two records with one path tell whether a line takes one record or all that match: one line
    // books record 1, and a second line is needed for record 2.
    const std::vector<RequestRecord> samePathTwice = {included("A.ZIP", "C:\\DL\\A.ZIP"),
                                                      included("A.ZIP", "C:\\DL\\A.ZIP")};
    const std::vector<RequestRecord> oneRecord = {included("A.ZIP", "C:\\DL\\A.ZIP")};
    // Numbers in booked count from 1. In the case with two paths on one line, A.ZIP stands first
    // in the line but B.ZIP is record 1, so record 1 is booked: the list decides, not the line. In
    // the Ctrl-Z case the escape \x1a ends before the Z only because Z is no hex digit; a letter
    // from A to F in that place would become part of the escape.
    struct Case {
        const char* label;
        std::vector<RequestRecord> records;
        std::string log;
        std::vector<std::int32_t> booked;
    } cases[] = {
        {"Z line naming the path",
         oneRecord,
         "Z  3421 38400 bps 3300 cps 0 errors C:\\DL\\A.ZIP 1234\r\n",
         {1}},
        {"lower-case z", oneRecord, "z 3421 C:\\DL\\A.ZIP\r\n", {1}},
        {"S line", oneRecord, "S 3421 C:\\DL\\A.ZIP\r\n", {1}},
        {"lower-case r", oneRecord, "r 3421 C:\\DL\\A.ZIP\r\n", {1}},
        {"E line names the path but reports an error", oneRecord, "E 3421 C:\\DL\\A.ZIP\r\n", {}},
        {"first line of the log counts, without a line end", oneRecord, "Z C:\\DL\\A.ZIP", {1}},
        {"sent line after heading and error lines",
         oneRecord,
         "DSZ log\r\n\r\nE 0 C:\\DL\\A.ZIP\r\nZ 99 C:\\DL\\A.ZIP\r\n",
         {1}},
        {"stored path is a substring of a longer name", oneRecord, "Z C:\\DL\\A.ZIP2\r\n", {1}},
        {"letter case of the path counts", oneRecord, "Z c:\\dl\\a.zip\r\n", {}},
        {"a line books at most one record", samePathTwice, "Z C:\\DL\\A.ZIP\r\n", {1}},
        {"a second sent line books the next record",
         samePathTwice,
         "Z C:\\DL\\A.ZIP\r\nS C:\\DL\\A.ZIP\r\n",
         {1, 2}},
        {"only included records are booked",
         {requestRecord(DeliveryStatus::pending, RequestState::accepted, "A.ZIP", "C:\\DL\\A.ZIP"),
          requestRecord(DeliveryStatus::completed, RequestState::accepted, "A.ZIP", "C:\\DL\\A.ZIP"),
          included("A.ZIP", "C:\\DL\\A.ZIP")},
         "Z C:\\DL\\A.ZIP\r\nZ C:\\DL\\A.ZIP\r\n",
         {3}},
        {"one line, first matching record in list order",
         {included("B.ZIP", "C:\\DL\\B.ZIP"), included("A.ZIP", "C:\\DL\\A.ZIP")},
         "Z C:\\DL\\A.ZIP C:\\DL\\B.ZIP\r\n",
         {1}},
        {"Ctrl-Z ends the log", oneRecord, std::string("E x\r\n\x1aZ C:\\DL\\A.ZIP\r\n"), {}},
    };
    for (const Case& c : cases) {
        CompletionBoard board;
        board.writeList(c.records);
        board.write("DSZ.LOG", c.log);
        const std::string before = board.read(kRequestListFile);
        // Set anew for each case and scoped to this pass. The value is a bare name, which leads to
        // the log in the directory of the board just built.
        ScopedEnvironment variable(std::string(kLogVariable), "DSZ.LOG");
        runCompletion(board.host, board.session(true));
        EXPECT_EQ(board.read(kRequestListFile), withCompleted(before, c.booked)) << c.label;
        EXPECT_EQ(board.read("DSZ.LOG"), c.log) << c.label << ": the log was changed";
        EXPECT_FALSE(board.exists(kCallerLog)) << c.label << ": a batch run writes no caller-log line";
        // With nothing booked the completion flag must stay at its old value too, so the whole
        // image is compared. expectUsersRaisedBy does not fit here, because it wants the flag to
        // be 1.
        if (c.booked.empty()) {
            EXPECT_EQ(board.read(kUsersFile), kit::usersSysImage(kUsersBefore)) << c.label;
        } else {
            // The files are gone from C:, so they add no bytes.
            expectUsersRaisedBy(board, static_cast<std::int16_t>(c.booked.size()), 0, c.label);
        }
    }
}

TEST(Completion, BatchRunAddsTheBytesOfTheFilesSent) {
    CompletionBoard board;
    board.write("DL/A.ZIP", std::string(300, 'a'));
    board.write("DL/B.ZIP", std::string(200, 'b'));
    board.writeList({included("A.ZIP", "DL/A.ZIP"), included("B.ZIP", "DL/B.ZIP")});
    // The log names the files in the opposite order to the list, and each line still finds its own
    // record: 200 + 300 = 500 bytes. The paths are spelled with a slash as in the records, because
    // a line has to hold the stored path as it is.
    board.write("DSZ.LOG", "Z 1 DL/B.ZIP\r\nS 2 DL/A.ZIP\r\n");
    ScopedEnvironment variable(std::string(kLogVariable), "DSZ.LOG");
    runCompletion(board.host, board.session(true));
    expectUsersRaisedBy(board, 2, 500);
}

TEST(Completion, BatchRunWithoutItsLogBooksNothing) {
    struct Case {
        const char* label;
        std::string variable;  // set to the log's path
    } cases[] = {
        {"variable not set", ""},
        {"the variable's name differs in letter case", "vktest_dszlog"},
    };
    for (const Case& c : cases) {
        // There it is the same variable.
        if (!c.variable.empty() && testing::environmentNamesIgnoreCase())
            continue;
        CompletionBoard board;
        board.writeList({included("A.ZIP", "C:\\DL\\A.ZIP")});
        // The log is there and names the record's path, so a run that found it would book the
        // record. Only the lookup of the variable can stop it.
        board.write("DSZ.LOG", "Z C:\\DL\\A.ZIP\r\n");
        const auto before = snapshot(board);
        // Clears the right name first, so that a value from the environment of the test process
        // cannot lead to a log.
        ScopedEnvironment unset(std::string(kLogVariable), std::nullopt);
        // An optional, so that the second variable outlasts the if and is still set during the
        // run. It is destroyed before the one above, in reverse order of declaration.
        std::optional<ScopedEnvironment> other;
        if (!c.variable.empty())
            other.emplace(c.variable, "DSZ.LOG");
        runCompletion(board.host, board.session(true));
        EXPECT_EQ(snapshot(board), before) << c.label;
    }
}

// The n-th file operation fails, for every n and every kind of fault: the list
// keeps its length and every record is as it was or booked; USERS.SYS changes
// in its four fields only, and each counter by nothing or by what the run
// could have booked.
TEST(Completion, EveryFailingFileOperationLeavesTheBoardWhole) {
    // The counting run and the runs with a fault start from the same board, so up to the fault
    // operation n is the same step in both. The refused record stands between the two included
    // ones, so the records to book are not neighbours.
    auto prepare = [](CompletionBoard& board) {
        board.write("DL/A.ZIP", std::string(100, 'a'));
        board.write("DL/B.ZIP", std::string(50, 'b'));
        board.writeList({included("A.ZIP", "DL\\A.ZIP"),
                         requestRecord(DeliveryStatus::refused, RequestState::fileNotFound, "X.ZIP", "X.ZIP"),
                         included("B.ZIP", "DL\\B.ZIP")});
    };
    // One run without a fault gives the number of file operations, and the loops below then fail
    // each of them in turn. The inner block destroys this board before the next one is built, so
    // that two boards never share the current directory.
    int operations = 0;
    {
        CompletionBoard board;
        prepare(board);
        testing::RecordingHost host(board.host);
        runCompletion(host, board.session(false));
        operations = host.fileOperations();
    }
    // Without this the loops could pass without having tried a fault, for example when the run
    // gave up at its first file.
    ASSERT_GT(operations, 10);
    const testing::FaultKind kinds[] = {testing::FaultKind::openRefused, testing::FaultKind::readError,
                                        testing::FaultKind::shortRead, testing::FaultKind::diskFull,
                                        testing::FaultKind::lockHeld};
    for (testing::FaultKind kind : kinds) {
        for (int n = 1; n <= operations; ++n) {
            const std::string label =
                "fault " + std::to_string(static_cast<int>(kind)) + " at " + std::to_string(n);
            CompletionBoard board;
            prepare(board);
            // The test reads through the board and not through the recording host, here and after
            // the run. Its own reads are therefore neither counted nor hit by the fault.
            const std::string listBefore = board.read(kRequestListFile);
            const std::string usersBefore = board.read(kUsersFile);
            testing::RecordingHost host(board.host);
            host.injectFault(n, kind);
            runCompletion(host, board.session(false));

            const std::string list = board.read(kRequestListFile);
            ASSERT_EQ(list.size(), listBefore.size()) << label;
            for (std::size_t offset = 0; offset < list.size(); ++offset) {
                if (list[offset] == listBefore[offset])
                    continue;
                // Status bytes stand at 25, 153 and 281, the first byte of each record. A change
                // is accepted there only from 1 to 2, from included to completed. The refused
                // record at 153 does not start with 1, so a change to it fails.
                const bool statusByte = offset >= 25 && (offset - 25) % 128 == 0;
                ASSERT_TRUE(statusByte && list[offset] == 2 && listBefore[offset] == 1)
                    << label << " @" << offset;
            }
            const std::string users = board.read(kUsersFile);
            ASSERT_EQ(users.size(), usersBefore.size()) << label;
            for (std::size_t offset = 0; offset < users.size(); ++offset) {
                if (!kit::isUsersSysField(offset)) {
                    ASSERT_EQ(users[offset], usersBefore[offset]) << label;
                }
            }
            const UsersSysFields fields = decodeUsersSysFields(users);
            // The sums a run can reach: nothing, B.ZIP alone with 50, A.ZIP alone with 100, or
            // both with 150. The two byte counters are checked one by one, so a fault between
            // their updates may leave one raised and the other not.
            const std::vector<std::int32_t> byteSteps = {0, 50, 100, 150};
            auto raisedBy = [&](std::int32_t value, std::int32_t old) {
                return std::find(byteSteps.begin(), byteSteps.end(), value - old) != byteSteps.end();
            };
            // A short read of the records leaves the last ones unseen.
            EXPECT_TRUE(fields.downloadCount >= kUsersBefore.downloadCount &&
                        fields.downloadCount <= kUsersBefore.downloadCount + 2)
                << label << ": count " << fields.downloadCount;
            EXPECT_TRUE(raisedBy(fields.downloadBytes, kUsersBefore.downloadBytes)) << label;
            EXPECT_TRUE(raisedBy(fields.downloadBytesTotal, kUsersBefore.downloadBytesTotal)) << label;
        }
    }
}

}  // namespace
}  // namespace vkfreq
