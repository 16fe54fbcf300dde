/*
 * Checks the request list file: a 25-byte header naming its owner, then records of 128 bytes each,
 * numbered from 1. The tests cover a record's layout, opening for intake, which may start or
 * restart a list, opening for a walk, which leaves the owner to be judged by the caller, and the
 * duplicate search over conference and stored path. Many of them inject a fault at a counted file
 * operation, so they depend on the order in which the list opens, measures, reads and writes. The
 * common rule is that a list which could not be read is neither emptied nor taken for someone's.
 */
#include "records/request_list.h"

#include <gtest/gtest.h>

#include <string>

#include "intake/intake_board.h"
#include "support/recording_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::FaultKind;
using testing::IntakeBoard;
using testing::kCallerName;
using testing::Operation;
using testing::RecordingHost;

// The path is the same whatever the name, so all sample records of one conference are duplicates
// of each other; a test that needs another path has to set it.
RequestRecord sampleRecord(std::string name = "FILE.ZIP", std::int16_t conference = 1) {
    RequestRecord record;
    record.deliveryStatus = DeliveryStatus::pending;
    record.state = RequestState::accepted;
    record.conference = conference;
    record.fileName = std::move(name);
    record.fullPath = "DL/FILE.ZIP";
    return record;
}

// The records a walk of delivery or completion visits.
std::vector<RequestRecord> walked(RequestList& list) {
    std::vector<RequestRecord> records;
    // The visitor returns true to go on. The check inside it makes sure that numbers start at 1
    // and leave no gap, also across blocks.
    list.walk([&](const RequestRecord& record, std::int32_t number) {
        EXPECT_EQ(number, static_cast<std::int32_t>(records.size()) + 1);
        records.push_back(record);
        return true;
    });
    return records;
}

// Names count from 0 and record numbers from 1, so record 2 is F1.
std::string listOf(std::string_view header, int records) {
    std::string bytes = fixedWidth(header, request_list::kHeaderSize);
    for (int k = 0; k < records; ++k) bytes += sampleRecord("F" + std::to_string(k)).encode();
    return bytes;
}

TEST(RequestRecord, EncodesEveryFieldOnItsOffset) {
    RequestRecord record = sampleRecord("file.zip", -1);
    std::string bytes = record.encode();
    ASSERT_EQ(bytes.size(), 128u);
    // Byte 0 is the status, 0 for pending; byte 1 the state, 255 for accepted; bytes 2 and 3 the
    // conference, both 0xff for -1. The length is given because the text starts with a NUL, which
    // would otherwise end it at once.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x00\xff\xff\xff", 4));
    EXPECT_EQ(bytes.substr(4, 12), "file.zip    ");
    EXPECT_EQ(bytes.substr(16), fixedWidth("DL/FILE.ZIP", 112));

    RequestRecord decoded = RequestRecord::decode(bytes);
    EXPECT_EQ(decoded.deliveryStatus, DeliveryStatus::pending);
    EXPECT_EQ(decoded.state, RequestState::accepted);
    EXPECT_EQ(decoded.conference, -1);
    // Decoding keeps the padding blanks, which lets a decoded record be encoded again to the same
    // bytes.
    EXPECT_EQ(decoded.fileName, "file.zip    ");
    EXPECT_EQ(decoded.encode(), bytes);
}

TEST(RequestRecord, CutsLongTextsAndKeepsStoredBytes) {
    RequestRecord record = sampleRecord("ABCDEFGH.ZIPX");
    record.fullPath = std::string(120, 'P');
    std::string bytes = record.encode();
    EXPECT_EQ(bytes.substr(4, 12), "ABCDEFGH.ZIP");
    EXPECT_EQ(bytes.substr(16), std::string(112, 'P'));

    // A record read short keeps NULs for the missing bytes; written back, a
    // record changes nothing but what was changed.
    RequestRecord shortRead = RequestRecord::decode(bytes.substr(0, 10));
    // Ten bytes are the 4 in front of the name and 6 of the name, so the other 6 of its 12 are
    // NULs.
    EXPECT_EQ(shortRead.fileName, std::string("ABCDEF\0\0\0\0\0\0", 12));
    RequestRecord stored =
        RequestRecord::decode(std::string("\x01\x05\x02\x00NAME\0\0", 10) + std::string(118, 'x'));
    // Only the status changes, from 1 to 2. The NULs after NAME must not turn into blanks when the
    // record is written back.
    stored.deliveryStatus = DeliveryStatus::completed;
    std::string rewritten = stored.encode();
    EXPECT_EQ(rewritten.substr(0, 10), std::string("\x02\x05\x02\x00NAME\0\0", 10));
}

struct HeaderCase {
    const char* label;
    std::string before;  // "" for no file at all
    // Tells a missing file from an empty one, since "before" is empty for both.
    bool fileExists;
    std::string after;
};

TEST(RequestListIntake, StartsKeepsOrRestartsTheList) {
    const std::string own(kCallerName);
    // A list survives only if its header equals the caller's byte for byte, case included. Any
    // other header that was read, even one shorter than 25 bytes, leads to a restart that drops
    // the old records.
    const HeaderCase cases[] = {
        {"no file: created with the header", "", false, own},
        {"empty file: the header is written", "", true, own},
        {"own header: earlier records stay", listOf(own, 2), true, listOf(own, 2)},
        {"another caller's list is emptied", listOf("SOMEBODY ELSE", 3), true, own},
        {"header differing only in case is another caller", listOf("john caller", 1), true, own},
        {"a file shorter than a header is restarted", "JOHN", true, own},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        IntakeBoard board;
        if (c.fileExists)
            board.write(kRequestListFile, c.before);
        std::optional<RequestList> list = RequestList::openForIntake(board.disk, kCallerName);
        ASSERT_TRUE(list.has_value());
        list->close();
        EXPECT_EQ(board.read(kRequestListFile), c.after);
    }
}

TEST(RequestListIntake, PadsAShortCallerNameToTheHeaderWidth) {
    IntakeBoard board;
    std::optional<RequestList> list = RequestList::openForIntake(board.disk, "JOHN");
    ASSERT_TRUE(list.has_value());
    ASSERT_TRUE(list->appendRecord(sampleRecord()));
    list->close();
    EXPECT_EQ(board.read(kRequestListFile), fixedWidth("JOHN", 25) + sampleRecord().encode());
}

// A list that cannot be opened or whose header cannot be read names nobody:
// it is neither emptied nor written.
TEST(RequestListIntake, LeavesAListAloneThatCannotBeOpenedOrRead) {
    // The foreign list is the one at risk: if a failed read passed for a header that differs,
    // intake would empty it and lose another caller's requests.
    const std::string foreign = listOf("SOMEBODY ELSE", 2);
    struct Case {
        const char* label;
        int operation;
        FaultKind kind;
    } cases[] = {
        {"locked by another run", 1, FaultKind::lockHeld},
        {"header read fails", 2, FaultKind::readError},
        {"header read short", 2, FaultKind::shortRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IntakeBoard board;
        board.write(kRequestListFile, foreign);
        RecordingHost host(board.disk);
        host.injectFault(c.operation, c.kind);
        EXPECT_FALSE(RequestList::openForIntake(host, kCallerName).has_value());
        EXPECT_EQ(board.read(kRequestListFile), foreign);
    }
}

// A blank name is no caller's (the node file could not be read): intake may
// neither start a list for it nor restart another caller's.
TEST(RequestListIntake, ABlankCallerNameOpensNoList) {
    // Three starting points: no file, another caller's list, and a list whose own header is blank.
    // Even the last one must not open for a blank name, although the headers would be equal.
    for (const std::string& list : {std::string(), listOf("SOMEBODY ELSE", 2), listOf("", 1)}) {
        IntakeBoard board;
        if (!list.empty())
            board.write(kRequestListFile, list);
        // The second name mixes blanks and a NUL, which counts as blank here too.
        for (std::string_view blank : {std::string_view(), std::string_view("  \0 ", 4)}) {
            EXPECT_FALSE(RequestList::openForIntake(board.disk, fixedWidth(blank, 25)).has_value());
        }
        // No file may have been created where there was none.
        EXPECT_EQ(board.exists(kRequestListFile), !list.empty());
        EXPECT_EQ(board.read(kRequestListFile), list);
    }
}

TEST(RequestListIntake, ASecondOpenWhileTheListIsHeldFails) {
    IntakeBoard board;
    std::optional<RequestList> first = RequestList::openForIntake(board.disk, kCallerName);
    ASSERT_TRUE(first.has_value());
    // The second caller has another name, so a successful open would have restarted the list under
    // the first one's hands.
    EXPECT_FALSE(RequestList::openForIntake(board.disk, "SOMEBODY ELSE").has_value());
    first->close();
    EXPECT_EQ(board.read(kRequestListFile), std::string(kCallerName));
}

TEST(RequestListWalk, OwnerComparesTrimmedNames) {
    struct Case {
        const char* label;
        std::string file;  // "" for none
        std::string userName;
        ListOwner owner;
    } cases[] = {
        {"same name", listOf("JOHN CALLER", 1), std::string(kCallerName), ListOwner::caller},
        {"trailing blanks and NULs do not count", std::string("JOHN CALLER\0\0", 13) + std::string(12, ' '),
         "JOHN CALLER", ListOwner::caller},
        {"letter case counts", listOf("john caller", 1), std::string(kCallerName), ListOwner::otherCaller},
        {"a short file holds a short header", "JOHN", "JOHN", ListOwner::caller},
        {"another caller", listOf("SOMEBODY ELSE", 0), std::string(kCallerName), ListOwner::otherCaller},
        {"a blank name owns no list, not even a blank one", listOf("", 1), std::string(25, ' '),
         ListOwner::nobody},
        {"a blank name is nobody to another caller's list", listOf("SOMEBODY ELSE", 1), "",
         ListOwner::nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IntakeBoard board;
        board.write(kRequestListFile, c.file);
        RequestList list = RequestList::openForWalk(board.disk);
        EXPECT_EQ(list.owner(c.userName), c.owner);
    }
}

TEST(RequestListWalk, NamesNobodyWhenTheListCannotBeOpenedOrRead) {
    IntakeBoard board;
    board.write(kRequestListFile, listOf("SOMEBODY ELSE", 1));
    {
        // While intake holds the list, opening it for a walk fails, and the owner is then unknown,
        // which is not the same as another caller.
        std::optional<RequestList> held = RequestList::openForIntake(board.disk, "SOMEBODY ELSE");
        ASSERT_TRUE(held.has_value());
        EXPECT_EQ(RequestList::openForWalk(board.disk).owner(kCallerName), ListOwner::nobody);
    }
    for (FaultKind kind : {FaultKind::readError, FaultKind::shortRead}) {
        RecordingHost host(board.disk);
        // Operation 2 is the read of the header; the open before it succeeds.
        host.injectFault(2, kind);
        RequestList list = RequestList::openForWalk(host);
        EXPECT_EQ(list.owner(kCallerName), ListOwner::nobody);
    }
}

TEST(RequestListRecords, CountsReadsAndRewritesWholeRecords) {
    IntakeBoard board;
    // The 4 bytes after the third record are less than a record, so they do not count, and the
    // rewrite below must leave them in place.
    board.write(kRequestListFile, listOf(kCallerName, 3) + "torn");
    RequestList list = RequestList::openForWalk(board.disk);
    EXPECT_EQ(list.recordCount(), 3);
    EXPECT_EQ(list.readRecord(2).fileName, fixedWidth("F1", 12));

    RequestRecord changed = list.readRecord(2);
    changed.deliveryStatus = DeliveryStatus::included;
    ASSERT_TRUE(list.rewriteRecord(2, changed));
    // Numbers start at 1; 0 would fall before the first record, into the header.
    EXPECT_FALSE(list.rewriteRecord(0, changed));
    list.close();
    std::string bytes = board.read(kRequestListFile);
    EXPECT_EQ(bytes.size(), 25u + 3 * 128 + 4);
    // Record 2 starts at 25 + 128, and its first byte is the status, now 1 for included. The other
    // 127 bytes have to stay as they were.
    EXPECT_EQ(bytes[25 + 128], '\x01');
    EXPECT_EQ(bytes.substr(25 + 129, 127), sampleRecord("F1").encode().substr(1));
}

// A piece left by an earlier short write is overwritten, so every record stays
// on its place.
TEST(RequestListRecords, AppendsOnTheRecordGrid) {
    IntakeBoard board;
    // The file holds 25 + 128 + 50 bytes. The new record goes to offset 153, over the 50-byte
    // piece, and ends at 281; appended at the end of the file it would start at 203, off the grid.
    board.write(kRequestListFile, listOf(kCallerName, 1) + std::string(50, 'T'));
    RequestList list = RequestList::openForWalk(board.disk);
    ASSERT_TRUE(list.appendRecord(sampleRecord("NEW")));
    EXPECT_EQ(list.recordCount(), 2);
    EXPECT_EQ(list.readRecord(2).fileName, fixedWidth("NEW", 12));
    list.close();
    EXPECT_EQ(board.read(kRequestListFile).size(), 25u + 2 * 128);
}

// A walk holds a block of records at a time, whatever the list's length.
TEST(RequestListRecords, AWalkReadsTheRecordsABlockAtATime) {
    IntakeBoard board;
    // A block holds 512 records: 40 fit in one read, and 1,100 take three, of 512, 512 and 76. The
    // extra byte at the end is no record and must not cost another read.
    for (const auto& [records, reads] : {std::pair{40, 1}, std::pair{1100, 3}}) {
        board.write(kRequestListFile, listOf(kCallerName, records) + "x");
        RecordingHost host(board.disk);
        RequestList list = RequestList::openForWalk(host);
        // Forgets the operations of the opening, so that only the walk's own reads are counted.
        host.clear();
        std::vector<RequestRecord> all = walked(list);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(records));
        EXPECT_EQ(all.back().fileName, fixedWidth("F" + std::to_string(records - 1), 12));
        EXPECT_EQ(host.count(testing::Operation::Kind::read), reads);
    }

    board.write(kRequestListFile, std::string(kCallerName));
    RequestList empty = RequestList::openForWalk(board.disk);
    EXPECT_TRUE(walked(empty).empty());
}

// A walk whose read fails or comes short visits the records it read.
TEST(RequestListRecords, AWalkEndsAtAReadThatFails) {
    IntakeBoard board;
    board.write(kRequestListFile, listOf(kCallerName, 1100));
    for (FaultKind kind : {FaultKind::readError, FaultKind::shortRead}) {
        SCOPED_TRACE(static_cast<int>(kind));
        RecordingHost host(board.disk);
        RequestList list = RequestList::openForWalk(host);
        // Counted on from the operations done so far, so the fault meets the walk and not the
        // opening.
        host.injectFault(host.fileOperations() + 3, kind);  // the length, the first block, the second
        const std::size_t visited = walked(list).size();
        // The first block of 512 is visited in full. A short read may add some records of the
        // second block but not all of them, so the number stays below 1,024.
        EXPECT_GE(visited, 512u);
        EXPECT_LT(visited, 1024u);
    }
}

TEST(RequestListRecords, AWalkEndsAtTheEndOfTheFileOrACtrlZ) {
    const std::string record = sampleRecord().encode();
    // The Ctrl-Z replaces the status byte, the first of the record.
    const std::string marked = '\x1a' + record.substr(1);
    struct Case {
        const char* label;
        std::string records;  // after the header
        std::size_t walked;
    } cases[] = {
        {"every whole record to the end of the file", record + record + "torn", 2},
        {"a record that begins with a Ctrl-Z ends the walk", record + record + marked + record, 2},
        {"the first record counts whatever its first byte", marked + record + marked, 2},
        {"a header alone holds no record", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        IntakeBoard board;
        board.write(kRequestListFile, std::string(kCallerName) + c.records);
        RequestList list = RequestList::openForWalk(board.disk);
        EXPECT_EQ(walked(list).size(), c.walked);
    }
}

TEST(RequestListRecords, AListThatIsNotOpenHoldsNothing) {
    IntakeBoard board;
    // Held open for the whole test, which is what makes the next open fail.
    std::optional<RequestList> held = RequestList::openForIntake(board.disk, kCallerName);
    ASSERT_TRUE(held.has_value());
    RequestList list = RequestList::openForWalk(board.disk);
    // The object can still be used: it answers with nothing or false instead of reaching for a
    // file it does not have.
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(list.recordCount(), 0);
    EXPECT_FALSE(list.appendRecord(sampleRecord()));
    EXPECT_TRUE(walked(list).empty());
}

TEST(FindDuplicateRequest, GivesTheFirstRecordOfTheSameConferenceAndStoredPath) {
    IntakeBoard board;
    std::optional<RequestList> list = RequestList::openForIntake(board.disk, testing::kCallerName);
    ASSERT_TRUE(list.has_value());
    RequestRecord refused;
    refused.state = RequestState::insufficientSecurity;
    refused.conference = 2;
    refused.fileName = "GAME.ZIP";
    refused.fullPath = "DL/GAME.ZIP";
    ASSERT_TRUE(list->appendRecord(refused));
    RequestRecord longPath = refused;
    // 110 letters and 9 more characters make 119, and the record stores the first 112, ending in
    // "/L".
    longPath.fullPath = std::string(110, 'D') + "/LONG.ZIP";
    ASSERT_TRUE(list->appendRecord(longPath));
    RequestRecord otherConference = refused;
    otherConference.conference = 3;
    ASSERT_TRUE(list->appendRecord(otherConference));
    ASSERT_TRUE(list->appendRecord(otherConference));

    EXPECT_EQ(findDuplicateRequest(*list, 2, "DL/GAME.ZIP"), 1);  // refused records count too
    EXPECT_EQ(findDuplicateRequest(*list, 3, "DL/GAME.ZIP"), 3);  // the first of two
    EXPECT_EQ(findDuplicateRequest(*list, 4, "DL/GAME.ZIP"), 0);
    // A path that is only the beginning of a stored one does not match.
    EXPECT_EQ(findDuplicateRequest(*list, 2, "DL/GAME.ZI"), 0);
    // The search compares the full 119 characters with the 112 stored, so a path this long is not
    // found although it was appended.
    EXPECT_EQ(findDuplicateRequest(*list, 2, longPath.fullPath), 0);  // stored cut at 112
}

// Intake keeps the list it holds: its records are read once, and every record
// it appends is met by the next duplicate test.
TEST(FindDuplicateRequest, ReadsTheListOnceAndMeetsEveryAppend) {
    IntakeBoard board;
    board.write(kRequestListFile, listOf(kCallerName, 40));
    RecordingHost host(board.disk);
    std::optional<RequestList> list = RequestList::openForIntake(host, kCallerName);
    ASSERT_TRUE(list.has_value());
    // The first search reads the records, so the number of reads taken next covers all that may
    // happen; 10 more searches and one that finds nothing must not raise it.
    EXPECT_NE(findDuplicateRequest(*list, 1, "DL/FILE.ZIP"), 0);
    const int readsOfTheList = host.count(Operation::Kind::read);
    for (int k = 0; k < 10; ++k) EXPECT_NE(findDuplicateRequest(*list, 1, "DL/FILE.ZIP"), 0);
    EXPECT_EQ(findDuplicateRequest(*list, 1, "DL/OTHER.ZIP"), 0);

    RequestRecord other = sampleRecord("OTHER.ZIP");
    other.fullPath = "DL/OTHER.ZIP";
    // The append has to update what the list remembers as well as the file, or the next search
    // would miss this record without a new read.
    ASSERT_TRUE(list->appendRecord(other));
    EXPECT_NE(findDuplicateRequest(*list, 1, "DL/OTHER.ZIP"), 0);
    EXPECT_EQ(list->recordCount(), 41);
    EXPECT_EQ(host.count(Operation::Kind::read), readsOfTheList) << "the list was read once";
    list->close();
    EXPECT_EQ(board.read(kRequestListFile), listOf(kCallerName, 40) + other.encode());
}

TEST(FindDuplicateRequest, KeepsNothingOfAListReadThatFailed) {
    for (FaultKind kind : {FaultKind::readError, FaultKind::openRefused}) {
        SCOPED_TRACE(static_cast<int>(kind));
        IntakeBoard board;
        board.write(kRequestListFile, listOf(kCallerName, 3));
        RecordingHost host(board.disk);
        std::optional<RequestList> list = RequestList::openForIntake(host, kCallerName);
        ASSERT_TRUE(list.has_value());
        // The length, then the records.
        host.injectFault(host.fileOperations() + (kind == FaultKind::readError ? 2 : 1), kind);
        // A search that cannot read finds no duplicate, though record 1 matches. The next one has
        // to read again: had the failure been remembered as an empty list, it would give 0 too.
        EXPECT_EQ(findDuplicateRequest(*list, 1, "DL/FILE.ZIP"), 0);
        EXPECT_NE(findDuplicateRequest(*list, 1, "DL/FILE.ZIP"), 0);
        EXPECT_EQ(list->recordCount(), 3);
    }
}

// A record cut short by a full disk is no record: the next one takes its place.
TEST(RequestListIntake, AnAppendCutShortIsOverwrittenByTheNext) {
    IntakeBoard board;
    RecordingHost host(board.disk);
    std::optional<RequestList> list = RequestList::openForIntake(host, kCallerName);
    ASSERT_TRUE(list.has_value());
    // This search makes the list remember its records before the append, so the checks below also
    // show that a failed append adds nothing to that memory.
    EXPECT_EQ(findDuplicateRequest(*list, 1, "DL/FILE.ZIP"), 0);
    // The next file operation is the write of the record, which the full disk cuts short.
    host.injectFault(host.fileOperations() + 1, FaultKind::diskFull);
    EXPECT_FALSE(list->appendRecord(sampleRecord("FIRST.ZIP")));
    // Both samples share this path, so 0 shows that the cut record was not remembered.
    EXPECT_EQ(findDuplicateRequest(*list, 1, "DL/FILE.ZIP"), 0);
    EXPECT_EQ(list->recordCount(), 0);
    RequestRecord second = sampleRecord("SECOND.ZIP");
    ASSERT_TRUE(list->appendRecord(second));
    list->close();
    // The second record begins right after the header, at offset 25, and covers whatever the first
    // one left there.
    EXPECT_EQ(board.read(kRequestListFile), std::string(kCallerName) + second.encode());
}

}  // namespace
}  // namespace vkfreq
