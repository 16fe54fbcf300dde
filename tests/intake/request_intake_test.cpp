/*
 * Drives request intake on a scratch board and checks the files it writes: the request list, the
 * report and the index hit log. The fixture lays out path lists, index and download files; a test
 * then writes a request file, runs intake in process and reads the results back. The list outlives
 * a run, so a test that runs again on the same board clears it first unless earlier records are
 * meant to count. Fault tests put a recording host in front of the disk, and the last tests start
 * the real program with door and node files added.
 */
#include "intake/request_intake.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "intake/download_path_search.h"
#include "intake_board.h"
#include "kit/door_interface_writer.h"
#include "kit/download_path_list_writer.h"
#include "kit/file_index_builder.h"
#include "kit/node_file_writer.h"
#include "kit/request_file_writer.h"
#include "records/report_file.h"
#include "session/door_interface.h"
#include "support/recording_host.h"
#include "support/run_program.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using kit::RequestFileEntry;
using testing::FaultKind;
using testing::IntakeBoard;
using testing::kCallerName;
using testing::kIndexHitLog;
using testing::kRequestFile;
using testing::RecordingHost;

// Stored under the door's home directory by the fixture, and expected at the head of each report
// that intake starts.
constexpr std::string_view kDisplayText = "YOUR FILE REQUESTS\r\n";

// Conference 0: DL0/ and the index FILES.IDX (for AREA/); conference 1: DL1/,
// whose executables need level 100 and whose files are free; conference 2's
// path list is missing.
class Intake : public ::testing::Test {
protected:
    IntakeBoard board;

    // The board is already the current directory here, so relative names such as DLPATH.2 reach
    // its files. The conference file keeps naming DLPATH.2 after the removal, so the count stays 3
    // and conference 2 is in range but has no path list.
    void SetUp() override {
        board.setConferences({{"DL0/", kit::indexLine("FILES.IDX")}, {"DL1/"}, {"DL2/"}});
        std::remove("DLPATH.2");
        // GONE.ARJ is in the index but gets no file below, which gives the tests an index hit
        // whose file is missing.
        board.write(
            "FILES.IDX",
            kit::buildFileIndex(std::vector<kit::IndexedDirectory>{{"AREA/", {"INDEXED.ARJ", "GONE.ARJ"}}}));
        // The directory is in lower case here and in upper case in the path list; the expected
        // results need the two to match. The caller's level is 20, so .EXE files at level 100 are
        // refused.
        board.setSecurity({{"dl1/", ".EXE", 100, "FREE"}});
        // GAME.ZIP lies in both DL0/ and DL1/, so one name leads to a different file, and a
        // different verdict, in each conference.
        for (const char* file :
             {"DL0/GAME.ZIP", "DL1/GAME.ZIP", "DL1/FREE.TXT", "DL1/SETUP.EXE", "AREA/INDEXED.ARJ"}) {
            board.addFile(file);
        }
        board.write("HOME/TEXT/F-UP", kDisplayText);
    }

    // The list's header is the caller's name at its full width of 25 characters, so records start
    // at byte 25.
    static std::string header() { return std::string(kCallerName); }
};

// Builds one report line on fixed columns: the conference after 14 blanks, the name from column
// 28, counted from 0, and the message from column 44. GAME.ZIP ends at 36 and is followed by eight
// blanks.
std::string intakeLine(std::int16_t conference, std::string_view name, std::string_view message) {
    std::string line(14, ' ');
    line += decimalText(conference) + " ";
    line.resize(28, ' ');
    line += name;
    // A plain resize would cut a line already past column 44, so only shorter ones are padded.
    if (line.size() < 44)
        line.resize(44, ' ');
    return line + std::string(message) + "\r\n";
}

// The number counts accepted requests, free ones included, and not the lines above it: the sixteen
// requests judged below close with 4.
std::string closing(int processed) {
    return "\r\n" + std::to_string(processed) + " file(s) processed\r\n";
}

// Compares the whole list byte for byte, so fields not set here must keep their defaults in the
// written record as well. The file is found through a directory, which is why no index hit log may
// appear.
TEST_F(Intake, AcceptsOneRequestAndReportsIt) {
    board.setRequests({{"GAME.ZIP", 0}});
    board.run();
    RequestRecord record;
    record.deliveryStatus = DeliveryStatus::pending;
    record.state = RequestState::accepted;
    record.fileName = "GAME.ZIP";
    record.fullPath = "DL0/GAME.ZIP";
    EXPECT_EQ(board.read(kRequestListFile), header() + record.encode());
    EXPECT_EQ(board.read(kReportFile),
              std::string(kDisplayText) + intakeLine(0, "GAME.ZIP", "Request processed") + closing(1));
    EXPECT_TRUE(board.exists(kRequestFile));
    EXPECT_FALSE(board.exists(kIndexHitLog));
}

// Runs all cases as one request file, so their order matters: the second is a duplicate only
// because the first was accepted. Conference 3 is the first number out of range, as the board has
// conferences 0 to 2. A file not found still stores its name in upper case as the path, while an
// ignored or out-of-range request stores an empty path.
TEST_F(Intake, JudgesEveryRequestInOrder) {
    struct Case {
        const char* label;
        RequestFileEntry entry;
        RequestState state;
        const char* fullPath;
        const char* message;  // nullptr: no report line
    } cases[] = {
        {"found in the first directory",
         {"GAME.ZIP", 0},
         RequestState::accepted,
         "DL0/GAME.ZIP",
         "Request processed"},
        {"second entry for the same file, lower case",
         {"game.zip", 0},
         RequestState::duplicateRequest,
         "DL0/GAME.ZIP",
         "Duplicate request"},
        {"the same name in another conference",
         {"GAME.ZIP", 1},
         RequestState::acceptedFree,
         "DL1/GAME.ZIP",
         "Request processed"},
        {"free directory, lower-case name",
         {"free.txt", 1},
         RequestState::acceptedFree,
         "DL1/FREE.TXT",
         "Request processed"},
        {"pattern matched, level too low",
         {"SETUP.EXE", 1},
         RequestState::insufficientSecurity,
         "DL1/SETUP.EXE",
         "Insufficient security"},
        {"found through the index",
         {"INDEXED.ARJ", 0},
         RequestState::accepted,
         "AREA/INDEXED.ARJ",
         "Request processed"},
        {"indexed, but gone", {"GONE.ARJ", 0}, RequestState::fileNotFound, "GONE.ARJ", "File not found"},
        {"nowhere", {"nope.zip", 0}, RequestState::fileNotFound, "NOPE.ZIP", "File not found"},
        {"path list missing",
         {"GAME.ZIP", 2},
         RequestState::downloadPathNotAvailable,
         "GAME.ZIP",
         "Download path not available"},
        {"conference equal to the count",
         {"GAME.ZIP", 3},
         RequestState::conferenceOutOfRange,
         "",
         "Conference out of range"},
        {"highest conference number",
         {"GAME.ZIP", 32767},
         RequestState::conferenceOutOfRange,
         "",
         "Conference out of range"},
        {"empty name out of range",
         {"", 5},
         RequestState::conferenceOutOfRange,
         "",
         "Conference out of range"},
        {"conference -1", {"GAME.ZIP", -1}, RequestState::ignored, "", nullptr},
        {"lowest conference number", {"GAME.ZIP", -32768}, RequestState::ignored, "", nullptr},
        {"twelve blanks", {"            ", 0}, RequestState::ignored, "", nullptr},
        {"a dot and blanks",
         {std::string(".\0\0 ", 4), 0},
         RequestState::fileNotFound,
         ".",
         "File not found"},
    };
    std::vector<RequestFileEntry> entries;
    for (const Case& c : cases) entries.push_back(c.entry);
    board.setRequests(entries);
    board.run();

    std::vector<RequestRecord> records = board.records();
    // The loop below pairs records with cases by position, so a missing record would shift every
    // later comparison; ignored requests must have a record too.
    ASSERT_EQ(records.size(), std::size(cases));
    std::string report(kDisplayText);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.label);
        // A duplicate counts as refused although it carries the full path of the file.
        bool accepted = c.state == RequestState::accepted || c.state == RequestState::acceptedFree;
        EXPECT_EQ(records[k].state, c.state);
        EXPECT_EQ(records[k].deliveryStatus, accepted ? DeliveryStatus::pending : DeliveryStatus::refused);
        EXPECT_EQ(records[k].conference, c.entry.conference);
        // The list keeps the name as the caller typed it, so game.zip stays in lower case here
        // while its path reads DL0/GAME.ZIP.
        EXPECT_EQ(records[k].fileName, fixedWidth(trimRight(c.entry.name), 12));
        EXPECT_EQ(records[k].fullPath, fixedWidth(c.fullPath, 112));
        if (c.message)
            report += intakeLine(c.entry.conference, trimRight(c.entry.name), c.message);
    }
    EXPECT_EQ(board.read(kReportFile), report + closing(4));
    // The log takes one line per name found in the index, whether or not the file exists. NOPE.ZIP
    // is not in the index and the other files come from directories, so two lines remain, in
    // request order.
    EXPECT_EQ(board.read(kIndexHitLog), testing::indexHitLine("AREA/INDEXED.ARJ", true) +
                                            testing::indexHitLine("AREA/GONE.ARJ", false));
}

// Ignored requests are booked in the list but have no report line, and a run without any line must
// leave the existing report untouched, with neither display text nor closing added.
TEST_F(Intake, WritesNoReportWhenEveryRequestIsIgnored) {
    board.write(kReportFile, "EARLIER REPORT");
    board.setRequests({{"            ", 0}, {"GAME.ZIP", -1}});
    board.run();
    EXPECT_EQ(board.records().size(), 2u);
    EXPECT_EQ(board.read(kReportFile), "EARLIER REPORT");
}

// The Ctrl-Z in the second entry hides the valid FREE.TXT behind it, so one record results. In the
// first entry it is just part of a name that matches no file, and the entry after it is still
// judged.
TEST_F(Intake, StopsAtACtrlZThatStartsALaterEntry) {
    board.setRequests({{"GAME.ZIP", 0}, {"\x1aGAME.ZIP", 1}, {"FREE.TXT", 1}});
    board.run();
    ASSERT_EQ(board.records().size(), 1u);

    // The first entry is read before the end test.
    board.write(kRequestListFile, "");
    board.setRequests({{"\x1aGAME.ZIP", 0}, {"FREE.TXT", 1}});
    board.run();
    std::vector<RequestRecord> records = board.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].state, RequestState::fileNotFound);
    EXPECT_EQ(records[0].fileName, fixedWidth("\x1aGAME.ZIP", 12));
    EXPECT_EQ(records[1].state, RequestState::acceptedFree);
}

// A final piece of 14 to 17 bytes is a whole entry; a shorter one is
// booked as ignored, in conference 0, with the name it holds.
TEST_F(Intake, BooksAShortFinalPiece) {
    // The first 14 bytes of an entry hold the name, 12 characters wide, and the conference number.
    // Cut to 14 bytes, FREE.TXT therefore still lands in conference 1; cut to 13, the number is
    // incomplete and conference 0 is booked.
    const std::string whole = kit::requestEntryBytes({"GAME.ZIP", 0});
    const std::string free = kit::requestEntryBytes({"FREE.TXT", 1});
    struct Case {
        const char* label;
        std::string piece;
        RequestState state;
        std::string name;
        std::int16_t conference;
        std::string fullPath;
    } cases[] = {
        {"17 bytes", free.substr(0, 17), RequestState::acceptedFree, "FREE.TXT", 1, "DL1/FREE.TXT"},
        {"14 bytes", free.substr(0, 14), RequestState::acceptedFree, "FREE.TXT", 1, "DL1/FREE.TXT"},
        {"13 bytes", free.substr(0, 13), RequestState::ignored, "FREE.TXT", 0, ""},
        {"one byte", "X", RequestState::ignored, "X", 0, ""},
        {"six bytes with a NUL inside", std::string("AB\0CD ", 6), RequestState::ignored,
         std::string("AB\0CD", 5), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Without a cleared list, records of the previous case would come first, and GAME.ZIP and
        // FREE.TXT would turn into duplicates.
        board.write(kRequestListFile, "");
        // The whole entry goes first so that the piece is the second entry on the grid and its
        // record has index 1.
        board.write(kRequestFile, whole + c.piece);
        board.run();
        std::vector<RequestRecord> records = board.records();
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[1].state, c.state);
        EXPECT_EQ(records[1].conference, c.conference);
        EXPECT_EQ(records[1].fileName, fixedWidth(c.name, 12));
        EXPECT_EQ(records[1].fullPath, fixedWidth(c.fullPath, 112));
    }
}

TEST_F(Intake, RestartsAnotherCallersListAndKeepsItsOwn) {
    RequestRecord earlier;
    earlier.deliveryStatus = DeliveryStatus::completed;
    earlier.state = RequestState::accepted;
    earlier.fileName = "GAME.ZIP";
    earlier.fullPath = "DL0/GAME.ZIP";
    // Two records make this list 281 bytes long, against 153 for the new one, so old data left at
    // the end would show in the size. Both name the requested file, so the request is accepted
    // only if another caller's records do not count as duplicates.
    const std::string foreign = fixedWidth("SOMEBODY ELSE", 25) + earlier.encode() + earlier.encode();
    board.write(kRequestListFile, foreign);
    board.setRequests({{"GAME.ZIP", 0}});
    board.run();
    std::string list = board.read(kRequestListFile);
    ASSERT_EQ(list.size(), 25u + 128);
    EXPECT_EQ(list.substr(0, 25), header());
    EXPECT_EQ(board.records()[0].state, RequestState::accepted);

    // Now the list is the caller's: an earlier session's record makes the
    // same request a duplicate.
    board.run();
    std::vector<RequestRecord> records = board.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].state, RequestState::duplicateRequest);
}

// Each of these ends the run before the first request: nothing is written.
TEST(IntakeStart, EndsQuietlyWithoutItsInputs) {
    // Each case damages a board that would otherwise accept its request. Both bad record sizes are
    // followed by 600 bytes, more than the smallest record of 548, so it is the size itself that
    // ends the run and not a file too short.
    struct Case {
        const char* label;
        void (*spoil)(IntakeBoard&);
    } cases[] = {
        {"no PCBOARD.DAT", [](IntakeBoard&) { std::remove("PCBOARD.DAT"); }},
        {"no request file", [](IntakeBoard& b) { std::remove(b.dir.file(kRequestFile).c_str()); }},
        {"empty request file", [](IntakeBoard& b) { b.write(kRequestFile, ""); }},
        {"no conference file", [](IntakeBoard&) { std::remove("CNAMES.@@@"); }},
        {"record size 0",
         [](IntakeBoard& b) { b.write("CNAMES.@@@", packInt16(0) + std::string(600, 'x')); }},
        {"negative record size",
         [](IntakeBoard& b) { b.write("CNAMES.@@@", packInt16(-1) + std::string(600, 'x')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new board for each case keeps one case's damage out of the next. It must exist before
        // the damage is done, because some cases remove files by names relative to the current
        // directory.
        IntakeBoard fresh;
        fresh.setConferences({{"DL0/"}});
        fresh.addFile("DL0/GAME.ZIP");
        fresh.setRequests({{"GAME.ZIP", 0}});
        c.spoil(fresh);
        fresh.run();
        EXPECT_FALSE(fresh.exists(kRequestListFile));
        EXPECT_FALSE(fresh.exists(kReportFile));
    }
}

// A list held by another run names nobody: nothing is judged, stored or
// reported, and the list stays as it is.
TEST_F(Intake, LeavesAListItCannotOpenAlone) {
    board.write(kRequestListFile, fixedWidth("SOMEBODY ELSE", 25));
    // INDEXED.ARJ is found through the index, so judging it would leave a hit log behind; its
    // absence below shows that the search was not even begun.
    board.setRequests({{"GAME.ZIP", 0}, {"INDEXED.ARJ", 0}});
    {
        // The list is held through a second host for the length of this block. It is released at
        // the closing brace, before the list is read back.
        testing::SystemHost other;
        RequestList held = RequestList::openForWalk(other);
        ASSERT_TRUE(held.isOpen());
        board.run();
    }
    EXPECT_EQ(board.read(kRequestListFile), fixedWidth("SOMEBODY ELSE", 25));
    EXPECT_FALSE(board.exists(kReportFile));
    EXPECT_FALSE(board.exists(kIndexHitLog));
}

// The n-th file operation fails, for every n and every kind of fault: the run
// ends normally and the list holds a header and whole records, on the grid.
TEST_F(Intake, KeepsTheListWholeWhateverOperationFails) {
    board.setRequests({{"GAME.ZIP", 0}, {"INDEXED.ARJ", 0}, {"SETUP.EXE", 1}, {"GAME.ZIP", 9}});
    // An undisturbed run counts the file operations, which sets how far the loop below moves the
    // fault.
    RecordingHost probe(board.disk);
    board.run(probe);
    const int operations = probe.fileOperations();
    // With a count near zero the loop would test next to nothing and still pass.
    ASSERT_GT(operations, 20);

    for (FaultKind kind : {FaultKind::openRefused, FaultKind::readError, FaultKind::shortRead,
                           FaultKind::diskFull, FaultKind::lockHeld}) {
        for (int n = 1; n <= operations; ++n) {
            SCOPED_TRACE("fault kind " + std::to_string(static_cast<int>(kind)) + " at operation " +
                         std::to_string(n));
            // Each run starts without a list, so the records found afterwards are its own. The
            // host is new as well, because the fault is placed by the number of operations that
            // host has seen.
            std::remove(kRequestListFile.data());
            RecordingHost host(board.disk);
            host.injectFault(n, kind);
            board.run(host);
            // A fault that strikes before the list is created leaves no list, which is a valid
            // outcome.
            if (!board.exists(kRequestListFile))
                continue;
            std::string list = board.read(kRequestListFile);
            // Bytes beyond the last whole unit: a list of 321 bytes is the header, two records and
            // a piece of 40, while one of 10 bytes is a piece of the header.
            std::size_t torn = list.size() < 25 ? list.size() : (list.size() - 25) % 128;
            // Only a write cut short by a full disk leaves a piece, and only
            // as the last thing written: a header piece is restarted by the
            // next run, a record piece overwritten by the next record.
            if (torn != 0) {
                EXPECT_EQ(kind, FaultKind::diskFull);
            }
            if (list.size() < 25) {
                EXPECT_EQ(list, header().substr(0, list.size()));
                continue;
            }
            EXPECT_EQ(list.substr(0, 25), header());
            // Reads whole records only, so a piece at the end is passed over here.
            std::vector<RequestRecord> records = board.records();
            EXPECT_LE(records.size(), 4u);
            for (const RequestRecord& record : records) {
                bool accepted =
                    record.state == RequestState::accepted || record.state == RequestState::acceptedFree;
                EXPECT_EQ(record.deliveryStatus,
                          accepted ? DeliveryStatus::pending : DeliveryStatus::refused);
                // These are the conferences asked for above; another number would mean that a
                // record was built from damaged data.
                EXPECT_TRUE(record.conference == 0 || record.conference == 1 || record.conference == 9);
            }
        }
    }
}

// Random and crafted hostile request files: the run ends, the list stays on
// its grid, and no file is found outside the download areas.
TEST_F(Intake, StaysInsideTheDownloadAreasOnHostileRequests) {
    board.addFile("X");
    board.addFile("S.TXT");
    board.addFile("DL0/etc/passwd");
    board.addFile("DL0/SUB/IN.TXT");
    std::vector<RequestFileEntry> crafted = {
        {"..\\..\\X", 0},
        {"..\\X", 0},
        {"../S.TXT", 0},
        {"C:\\X", 0},
        {"/etc/passwd", 0},
        {"SUB\\IN.TXT", 0},
        {"SUB/IN.TXT", 0},
        {"GAME.*", 0},
        {"G?ME.ZIP", 0},
        {"*.*", 1},
        {std::string("GAME.ZIP\0X", 10), 0},
        {"GAME\r\n.ZIP", 0},
        {"GAME.ZIP", 32767},
        {"GAME.ZIP", -32768},
    };
    // The fixed seed gives the same files on every run, so a failure can be repeated.
    std::mt19937 random(424242);
    std::vector<std::string> files = {kit::requestFileBytes(crafted)};
    for (int round = 0; round < 60; ++round) {
        // From 1 to 400 bytes, so most files end in a piece of an entry. Length 0 is left out
        // because an empty request file ends the run before a list exists.
        std::string bytes(random() % 400 + 1, '\0');
        for (char& b : bytes) b = static_cast<char>(random() % 4 == 0 ? 'A' + random() % 3 : random());
        files.push_back(bytes);
    }
    for (const std::string& file : files) {
        board.write(kRequestListFile, "");
        board.write(kRequestFile, file);
        board.run();
        std::string list = board.read(kRequestListFile);
        // One record at least, because the first entry is booked whatever it holds.
        ASSERT_GE(list.size(), 25u + 128);
        EXPECT_EQ((list.size() - 25) % 128, 0u);
        for (const RequestRecord& record : board.records()) {
            if (record.state != RequestState::accepted && record.state != RequestState::acceptedFree)
                continue;
            std::string path = trimRight(record.fullPath);
            bool inArea = path.starts_with("DL0/") || path.starts_with("DL1/") || path.starts_with("AREA/");
            EXPECT_TRUE(inArea) << path;
            // What follows the area must be a plain file name that the search itself would take,
            // so a path into a subdirectory such as DL0/SUB/IN.TXT fails.
            EXPECT_TRUE(isSearchableName(path.substr(path.find('/') + 1))) << path;
        }
    }
    // The crafted requests: only the ones for real download files succeed.
    board.write(kRequestListFile, "");
    board.write(kRequestFile, files[0]);
    board.run();
    // Not one crafted entry may be accepted. Even the two that spell GAME.ZIP correctly fail, as
    // 32767 is out of range and -32768 is ignored.
    for (const RequestRecord& record : board.records()) {
        EXPECT_NE(record.state, RequestState::accepted) << record.fileName;
        EXPECT_NE(record.state, RequestState::acceptedFree) << record.fileName;
    }
}

// The real program, started as the door starts it.
class IntakeProgram : public Intake {
protected:
    // Adds the door and node files from which the program takes what the in-process tests set
    // directly in the session context: node 3, level 20 and the same directories. The caller's
    // name is in mixed case in the door file and in capitals in the node file.
    void SetUp() override {
        Intake::SetUp();
        kit::DoorInterfaceDescription door;
        door.words[door::kNodeNumberWord] = 3;
        door.words[door::kUserSecurityWord] = 20;
        door.strings[door::kDoorHomeDirString] = "HOME/";
        door.strings[door::kPacketWorkDirString] = "PKT/";
        door.strings[door::kBbsIdString] = "BOARD";
        door.strings[door::kCallerNameString] = "John Caller";
        board.write(kDoorInterfaceFile, kit::doorApiFile(door));
        kit::NodeFileDescription node;
        node.userName = "JOHN CALLER";
        board.write(kNodeFile, kit::nodeFileBytes(node));
    }
};

// The third request repeats the first, so three records are booked but the closing counts 2. The
// report shows free.txt as typed.
TEST_F(IntakeProgram, BooksTheRequestsOfTheCallersPacket) {
    board.setRequests({{"GAME.ZIP", 0}, {"free.txt", 1}, {"GAME.ZIP", 0}});
    testing::ProgramRun run = testing::runVkfreq(board.dir.path(), "U");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput, "User name: John Caller\r\n");
    std::vector<RequestRecord> records = board.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].state, RequestState::accepted);
    EXPECT_EQ(records[1].state, RequestState::acceptedFree);
    EXPECT_EQ(records[1].fileName, fixedWidth("free.txt", 12));
    EXPECT_EQ(records[2].state, RequestState::duplicateRequest);
    EXPECT_EQ(board.read(kReportFile), std::string(kDisplayText) +
                                           intakeLine(0, "GAME.ZIP", "Request processed") +
                                           intakeLine(1, "free.txt", "Request processed") +
                                           intakeLine(0, "GAME.ZIP", "Duplicate request") + closing(2));
}

TEST_F(IntakeProgram, SurvivesARandomRequestFile) {
    std::mt19937 random(7);
    // Fifty entries of 18 bytes and a piece of 7, so the end of the file is off the grid as well.
    std::string bytes(18 * 50 + 7, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    bytes[0] = 'A';  // no Ctrl-Z at the first entry, so that the run reads on
    board.write(kRequestFile, bytes);
    // The mode letter is in lower case here; the record demanded below shows that it starts intake
    // just as the capital does.
    testing::ProgramRun run = testing::runVkfreq(board.dir.path(), "u");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(run.timedOut);
    std::string list = board.read(kRequestListFile);
    EXPECT_EQ((list.size() - 25) % 128, 0u);
    EXPECT_GE(list.size(), 25u + 128);
}

}  // namespace
}  // namespace vkfreq
