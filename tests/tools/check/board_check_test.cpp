// Every kind of fault `vkboard check` knows, planted one at a time in the
// sample board: the report names it with its severity, and the exit status
// follows the worst finding.
#include "check/board_check.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/board_directory.h"
#include "common/command.h"
#include "common/text_output.h"
#include "intake/file_index.h"
#include "kit/door_interface_writer.h"
#include "kit/file_index_builder.h"
#include "kit/node_file_writer.h"
#include "kit/users_sys_writer.h"
#include "session/door_interface.h"
#include "support/labelled_cases.h"
#include "text/text.h"
#include "tools/check_board.h"

namespace vkfreq::testing {
namespace {

using namespace file_index;

// Host form of the path, with forward slashes, as CheckBoard::write() gets it. The reports name
// the same file as DL\INDEX\MAIN.IDX, so the expected texts below use backslashes.
constexpr std::string_view kIndex = "DL/INDEX/MAIN.IDX";
constexpr std::string_view kExtendedIndex = "DL/INDEX/CDROM.IDX";

// Sorted: ARCHIVE.ZIP is entry 1, BACKUP.ZIP 2, OLDNEWS.TXT 3 and _OLD.ZIP 4,
// which lies in Z's bucket; all in path entry 1.
std::string indexBytes(IndexKind kind) {
    // One directory is enough: its four names all carry path number 1, so keys can be swapped
    // between entries without changing where a name leads. The index already in the sample board
    // has 3 names (the extended one 2), which is why the expected offsets and counts differ
    // between cases that write this index and cases that leave the board's own in place.
    const std::vector<kit::IndexedDirectory> directories = {
        {"DL\\ARCHIVE\\", {"ARCHIVE.ZIP", "BACKUP.ZIP", "OLDNEWS.TXT", "_OLD.ZIP"}}};
    return kit::buildFileIndex(directories, kind);
}

// Letters are numbered from 1, so A is slot 1 and Z is slot 26. In the extended kind, with 4 bytes
// for each start, B is slot 2 and lies at offset 8, the offset the report of a wrong start for B
// names. Pass an upper-case letter; anything else leaves the range of the table.
std::size_t letterOffset(char letter, const Layout& layout = kStandard) {
    return layout.letterStartOffset(static_cast<std::size_t>(letter - 'A' + 1));
}
// Entries are numbered from 1, but the offset is the 128-byte header plus number times the entry
// size, so a slot for entry 0 stays unused at 128. Entry 1 of the standard kind lies at 128 + 13 =
// 141, and entry 2 of the extended kind at 128 + 2 * 19 = 166.
std::size_t entryOffset(int number, const Layout& layout = kStandard) {
    return static_cast<std::size_t>(layout.nameEntryOffset(number));
}

// The sample board's index of the standard kind, or the one of the extended
// kind, as `change` leaves the index above.
std::function<void(const CheckBoard&)> index(const std::function<void(std::string&)>& change,
                                             IndexKind kind = IndexKind::standard) {
    // Nothing is written yet: the returned function runs later, inside the test, on that test's
    // own board. It therefore holds `change` and `kind` by value, as the parameters are gone by
    // then.
    return [change, kind](const CheckBoard& board) {
        std::string bytes = indexBytes(kind);
        // `change` may alter bytes or the length of the string; whatever it leaves is written as
        // the whole file.
        change(bytes);
        // The kind picks the file as well as the layout, so an extended index lands under the name
        // whose reports the extended cases expect.
        board.write(kind == IndexKind::extended ? kExtendedIndex : kIndex, bytes);
    };
}
std::function<void(const CheckBoard&)> extendedIndex(const std::function<void(std::string&)>& change) {
    return index(change, IndexKind::extended);
}

// The same index as its entries would lie when numbered from 0: names from
// offset 128, path entries from 0 right after them, letter table to match.
void numberFromZero(std::string& bytes) {
    // Must equal the count of names in indexBytes(). The slices below are cut by it, and a fifth
    // name would be lost without a sign.
    constexpr int kNames = 4;
    const std::size_t entrySize = kStandard.nameEntrySize;
    // Takes the four entries from offset 141 on, 4 * 13 = 52 bytes, and leaves out the unused slot
    // at 128.
    std::string names = bytes.substr(entryOffset(1), entrySize * kNames);
    for (int m = 0; m < kNames; ++m) {
        // `names` starts with entry 1, so m counts from 0 here and the offset is relative to the
        // slice, not to the file.
        std::size_t at = entrySize * static_cast<std::size_t>(m) + kPathNumberOffset;
        // Path entries are renumbered from 0 along with the names, so each path number drops from
        // 1 to 0. Two bytes are replaced by two, which keeps the later offsets in the slice valid.
        names.replace(at, 2, packInt16(static_cast<std::int16_t>(unpackInt16(names.substr(at, 2)) - 1)));
    }
    // The name count in the header stays 4: numbering from 0 moves the entries, it does not remove
    // one.
    std::string header = bytes.substr(0, kHeaderSize);
    // Only the letters that have names are lowered, from 1, 2, 3 and 4 to 0, 1, 2 and 3; Z stands
    // for _OLD.ZIP. Any other letter must be left alone, as lowering a start of 0 would make it
    // -1.
    for (char letter : {'A', 'B', 'O', 'Z'}) {
        std::size_t at = letterOffset(letter);
        // A's start becomes 0, which is also what a letter without names holds. That is how one
        // planted index serves two cases: the layout is reported, and so is ARCHIVE.ZIP as a name
        // that cannot be found.
        header.replace(at, 2, packInt16(static_cast<std::int16_t>(unpackUint16(header.substr(at, 2)) - 1)));
    }
    // Joins the pieces without the gap before path entry 1. That entry moves from offset 244 to
    // 128 + 52 = 180, directly behind the last name, where path entry 0 belongs in this numbering.
    bytes = header + names + bytes.substr(static_cast<std::size_t>(kStandard.pathEntryOffset(kNames, 1)));
}

// The sample door's interface, for cases that change one item of it.
kit::DoorInterfaceDescription sampleDoor() {
    // Returned by value, so each case changes its own copy and cases cannot affect each other.
    kit::DoorInterfaceDescription door;
    // The highest word listed sets the length of the word table. With word 198 it takes 198 * 2 =
    // 396 bytes; when a case erases the minutes left, word 135 is the last and the table shrinks
    // to 270, the number that case expects.
    door.words = {{door::kNodeNumberWord, 1},
                  {door::kUserSecurityWord, 20},
                  {door::kTransferRateWord, 240},
                  {door::kMinutesLeftWord, 30}};
    // Protocol letters are numbered from A = 1, so Z is 26. Its description is string 120 and its
    // log variable string 121 in the reports.
    constexpr int kZmodem = 'Z' - 64;
    // Several values here are quoted by expected texts. The "#" in the work directory stands for
    // the node number, 1 in this board, so reports name WORK1\, and the BBS id gives the request
    // file its name, DEMO.REQ. The word "batch" in the Zmodem description is what the case of a
    // protocol that is no batch protocol takes away.
    door.strings = {{door::kDoorHomeDirString, "DOOR\\"},
                    {door::kPacketWorkDirString, "WORK#\\"},
                    {door::kEstimateLowerString, "0"},
                    {door::kEstimateUpperString, "0"},
                    {door::kCallerNameString, "JOHN DOE"},
                    {door::kProtocolLetterString, "Z"},
                    {door::kBbsIdString, "DEMO"},
                    {door::protocolDescriptionString(kZmodem), "Zmodem batch"},
                    {door::protocolLogVariableString(kZmodem), "DSZLOG"}};
    return door;
}

// Counterpart of index() for the door interface: wraps a change of the description into a function
// that can be planted on a board later.
std::function<void(const CheckBoard&)> door(
    const std::function<void(kit::DoorInterfaceDescription&)>& change) {
    // `change` is copied into the result, since the lambda passed by the case no longer exists
    // when the test runs.
    return [change](const CheckBoard& board) {
        kit::DoorInterfaceDescription description = sampleDoor();
        // The change is made to the description, before any bytes exist, so the tables are built
        // to fit it. A file that contradicts its own block sizes cannot be made this way; that
        // case cuts the finished bytes itself.
        change(description);
        board.write("VEKTA4.API", kit::doorApiFile(description));
    };
}

// The members of the description are given in the order graphics letter, language extension,
// caller name and, where a case needs a short file, the length in bytes.
std::function<void(const CheckBoard&)> nodeFile(const kit::NodeFileDescription& node) {
    // The bytes are made when the case is built, not when it is planted; file() then replaces the
    // whole of PCBOARD.SYS.
    return file("PCBOARD.SYS", kit::nodeFileBytes(node));
}

// Six fields, the first of them empty because of the leading comma. The second is the security
// level and the fourth the daily limit in K-bytes, the two fields the planted faults damage.
constexpr std::string_view kPwrdLine10 = ",10,30,50,2400,10\r\n";
// The level of the sample caller, whose security is 20. A limit of 100 K-bytes is 100 * 1024 =
// 102400 bytes, the figure the report gives for that caller.
constexpr std::string_view kPwrdLine20 = ",20,60,100,2400,20\r\n";
// The highest level comes last in a good table. The cases join these three lines in another order,
// or repeat one, to plant faults of order and repetition.
constexpr std::string_view kPwrdLine100 = ",100,120,10000,2400,99\r\n";

// One row of the suites below: how to damage a fresh sample board, and what both the text report
// and the list of findings must then say. A row expects one finding, but the exit status covers
// everything the check finds, so a planted fault with side effects must account for those in
// `status`.
struct PlantedFault {
    // Also the source of the test's name through caseName(), so labels have to stay distinct
    // within a suite.
    const char* label;
    // Gets the board const and changes only its files. An empty function is allowed and means that
    // the untouched sample board already gives the finding.
    std::function<void(const CheckBoard&)> plant;
    // Written as the report prints it: "error", "warning" or "info".
    std::string_view severity;
    // A fragment is enough, but it must be specific: the first finding of the same severity that
    // contains it is the one whose code is compared. Text of the advice can be included, since it
    // is part of the line. It is a std::string because some rows put it together from computed
    // parts.
    std::string text;  // found in the file's name, ": ", and the finding's line
    // The status of the whole run, not of this finding. An "info" row can expect kExitWarnings
    // when the same planting also causes a warning.
    int status;
    // The default is an empty code, which is compared like any other, so a row without one fails
    // unless its finding has none.
    std::string_view code = "";  // the finding's in the JSON
};
using testing::PrintTo;

// Holds no state of its own; each test makes its board in its body.
class PlantedFaults : public ::testing::TestWithParam<PlantedFault> {};

// The finding as the text report shows it under its file: "FILE: place: problem; to do: advice".
std::string reportedLine(const tool::Finding& finding) {
    // Has to follow the layout of the text report exactly, because one `text` is searched both in
    // that report and in the line built here. Should the report's separators change, this function
    // must change with them.
    std::string line = finding.file + ": ";
    // A finding about a whole file, such as one that is missing, has no place. Leaving out the
    // separator too gives "PCBOARD.DAT: is missing" and not a doubled ": ".
    if (!finding.place.empty())
        line += finding.place + ": ";
    line += finding.problem;
    // The advice follows on the same line, which lets a row such as the stale index expect the
    // problem and the command to run in one fragment.
    if (!finding.advice.empty())
        line += "; to do: " + finding.advice;
    // The joined line is converted as a whole, so file name, place and advice are shown in the
    // same form as the problem.
    return tool::shown(line);
}

// Checks each row twice over one board: first through the tool's printed report and exit status,
// then through checkBoard() itself, whose findings carry the code. The board is not changed
// between the two runs, so both must see the same fault.
TEST_P(PlantedFaults, AreReportedWithTheirSeverityAndCode) {
    const PlantedFault& fault = GetParam();
    // A new sample board for each row, so that what one row removes or rewrites cannot reach the
    // next.
    CheckBoard board;
    fault.plant(board);
    // Must come after plant(), and runs the complete check: all findings of the board are in
    // `run`, not just the planted one.
    const ToolOutput run = board.check();
    // Splits the printed report back into findings, so that severity, file and text are matched
    // within one finding and not picked from different lines.
    const std::vector<ReportedFinding> findings = findingsOf(run.out);
    // Other findings are allowed beside the expected one, as a fault often has consequences
    // elsewhere in the board.
    const bool reported = std::any_of(findings.begin(), findings.end(), [&](const ReportedFinding& finding) {
        // File and text are joined in the order used by reportedLine(), so a fragment may begin
        // with the file's name.
        return finding.severity == fault.severity &&
               (finding.file + ": " + finding.text).find(fault.text) != std::string::npos;
    });
    // The full report goes into the failure message, since `reported` alone would show nothing but
    // false.
    EXPECT_TRUE(reported) << run.out;
    // This is the strict half of the test: any_of ignores extra findings, but an unplanned warning
    // or error changes the worst severity and fails here.
    EXPECT_EQ(run.status, fault.status) << run.out;
    // The same finding, as JSON carries it, by the code scripts act on.
    SystemHost host;
    // checkBoard() is given no path, so the current directory decides which board it checks. This
    // object has to exist before the call and stay alive across it.
    tool::WorkingDirectory inBoard(board.root());
    // The same host object is passed for both parameters. The findings are kept in a named list
    // because the iterators below point into it.
    const tool::FindingList listed = tool::checkBoard(host, host);
    const auto found =
        std::find_if(listed.all().begin(), listed.all().end(), [&](const tool::Finding& finding) {
            // The enum is turned into the name the report prints, so the row needs to state its
            // severity only once.
            return tool::severityName(finding.severity) == fault.severity &&
                   reportedLine(finding).find(fault.text) != std::string::npos;
        });
    // Must be an ASSERT: the next line dereferences `found`, which may not be done with the end
    // iterator.
    ASSERT_NE(found, listed.all().end()) << run.out;
    // Scripts act on the code, so a changed code is a failure even where severity and wording
    // still match.
    EXPECT_EQ(found->code, fault.code);
}

// Rows are grouped by the file they damage. Rows with an empty function and kExitOk do double
// duty: they pin an "info" finding and show that the untouched sample board gives neither warnings
// nor errors, without which no other status here would mean anything. Offsets in the texts can be
// recomputed from the layout. The extended index cut to 200 bytes keeps entry 2, which ends at
// 185, but not entry 3, which would end at 204, so the file "ends after 2". With 30 names claimed,
// entry 12 ends at 297 and entry 13 would need 310.
INSTANTIATE_TEST_SUITE_P(
    SampleBoard, PlantedFaults,
    ::testing::Values(
        // PCBOARD.DAT
        PlantedFault{"no PCBOARD.DAT", removed("PCBOARD.DAT"), "error", "PCBOARD.DAT: is missing", tool::kExitError, "board-config.missing"},
        PlantedFault{"conference file missing", line("PCBOARD.DAT", 31, "NOCNAMES"), "error",
                     "line 31: the conference file \"NOCNAMES.@@@\" does not exist", tool::kExitError, "conference-file.missing"},
        PlantedFault{"blank after a name is part of it", line("PCBOARD.DAT", 32, "PWRD "), "error",
                     "\"PWRD \" does not exist (the blanks at the start or end", tool::kExitError, "security-level-table.missing"},
        PlantedFault{"file ends before line 33", file("PCBOARD.DAT", "1\r\n2\r\n3\r\n"), "error",
                     "line 33: the file ends before this line (it has 3 lines), which names the download security",
                     tool::kExitError, "board-config.line-missing"},
        PlantedFault{"caller log number not a number", line("PCBOARD.DAT", 91, "X1"), "warning",
                     "line 91: the caller log number \"X1\" is not a number: vkfreq takes 0", tool::kExitWarnings, "board-config.caller-log-number-not-a-number"},
        PlantedFault{"caller log missing", removed("LOGS/CALLER1"), "warning",
                     "line 30: the caller log \"LOGS\\CALLER1\" does not exist", tool::kExitWarnings, "caller-log.missing"},
        PlantedFault{"download security file missing", removed("DLSEC"), "error",
                     "line 33: the download security file \"DLSEC\" does not exist: every file found is allowed to "
                     "every caller, and none is free: every protected directory is open to every caller",
                     tool::kExitError, "download-security.missing"},
        // CNAMES.@@@
        PlantedFault{"record size below 548", [](const CheckBoard& b) { b.patch("CNAMES.@@@", 0, packInt16(540)); },
                     "error", "offset 0: the record size 540 is below 548", tool::kExitError, "conference-file.record-size-small"},
        PlantedFault{"record size 0", [](const CheckBoard& b) { b.patch("CNAMES.@@@", 0, packInt16(0)); }, "error",
                     "the record size is 0: mode U ends before its first request", tool::kExitError, "conference-file.record-size-invalid"},
        PlantedFault{"trailing partial record",
                     [](const CheckBoard& b) { b.write("CNAMES.@@@", b.read("CNAMES.@@@") + "0123456789"); },
                     "warning", "offset 2194: a trailing piece of 10 bytes is no whole record", tool::kExitWarnings, "conference-file.trailing-piece"},
        PlantedFault{"a conference whose path list was never made", removed("DLPATH.3"), "warning",
                     "conference 3: the download path list \"DLPATH.3\" does not exist: requests in conference 3 "
                     "get \"Download path not available\"",
                     tool::kExitWarnings, "path-list.missing"},
        // Download path lists
        PlantedFault{"directory with a trailing blank", line("DLPATH.2", 1, "DL\\GAMES\\ "), "error",
                     "DLPATH.2: line 1: the directory \"DL\\GAMES\\ \" begins or ends with a blank", tool::kExitError, "path-list.blank"},
        PlantedFault{"directory without a separator", line("DLPATH.2", 1, "DL\\GAMES"), "error",
                     "does not end with a separator", tool::kExitError, "path-list.no-separator"},
        PlantedFault{"directory that does not exist", line("DLPATH.1", 2, "DL\\NOWHERE\\"), "error",
                     "DLPATH.1: line 2: the directory \"DL\\NOWHERE\\\" does not exist", tool::kExitError, "path-list.directory-missing"},
        PlantedFault{"lines ended by LF alone", file("DLPATH.1", "DL\\FREE\\\nDL\\SYSOP\\\r\n"), "error",
                     "DLPATH.1: line 1: 1 line ends with LF alone, from this line on: vkfreq needs CR LF line ends",
                     tool::kExitError, "path-list.lf-line-ends"},
        PlantedFault{"index that cannot be opened", line("DLPATH.0", 2, "%DL\\INDEX\\NONE.IDX"), "error",
                     "DLPATH.0: line 2: the file index \"DL\\INDEX\\NONE.IDX\" cannot be opened", tool::kExitError, "path-list.index-unopenable"},
        // File index
        PlantedFault{"the kind of an index of the standard kind", [](const CheckBoard&) {}, "info",
                     "DL\\INDEX\\MAIN.IDX: offset 127: an index of the standard kind (2-byte counts, 13-byte "
                     "name entries) of 3 names",
                     tool::kExitOk, "index.kind"},
        PlantedFault{"the kind of an index of the extended kind", [](const CheckBoard&) {}, "info",
                     "DL\\INDEX\\CDROM.IDX: offset 127: an index of the extended kind (4-byte counts, 19-byte "
                     "name entries) of 2 names",
                     tool::kExitOk, "index.kind"},
        PlantedFault{"the extended kind's mark on an index of the standard kind",
                     index([](std::string& b) { b[kKindOffset] = kExtendedKindMark; }), "error",
                     "DL\\INDEX\\MAIN.IDX: offset 127: byte 127 holds 1, the mark of the extended kind, but the "
                     "file is laid out in the standard kind (2-byte counts, 13-byte name entries: 4 names and whole "
                     "path entries fill it): vkfreq reads it as the extended kind, so its lookups miss (0 of the 4 "
                     "names are found)",
                     tool::kExitError, "index.kind-mismatch"},
        PlantedFault{"extended index: letter start off by one",
                     extendedIndex([](std::string& b) { b.replace(letterOffset('B', kExtended), 4, packInt32(3)); }),
                     "error",
                     "CDROM.IDX: offset 8: letter B starts at entry 3 (OLDNEWS.TXT), but its first name is entry 2",
                     tool::kExitError, "index.letter-start-wrong"},
        PlantedFault{"extended index: names out of order",
                     extendedIndex([](std::string& b) {
                         // Swaps the keys of entries 1 and 2 and leaves their path numbers, which
                         // are equal anyway. Order is then the fault, not the directory the names
                         // lead to.
                         std::string first = b.substr(entryOffset(1, kExtended), kKeyWidth);
                         // `first` had to be saved before this line, which overwrites the key of
                         // ARCHIVE.ZIP.
                         b.replace(entryOffset(1, kExtended), kKeyWidth, b.substr(entryOffset(2, kExtended), kKeyWidth));
                         // ARCHIVE.ZIP is now entry 2, at 128 + 2 * 19 = 166, the offset expected
                         // in the report.
                         b.replace(entryOffset(2, kExtended), kKeyWidth, first);
                     }),
                     "error", "CDROM.IDX: offset 166: ARCHIVE.ZIP (entry 2) sorts before BACKUP.ZIP (entry 1)",
                     tool::kExitError, "index.names-out-of-order"},
        PlantedFault{"extended index: negative path number",
                     extendedIndex([](std::string& b) {
                         // The value needs more than 16 bits on purpose. A reader that took only
                         // two of the four bytes would see -4464, and the expected text would not
                         // match.
                         b.replace(entryOffset(3, kExtended) + kPathNumberOffset, 4, packInt32(-70000));
                     }),
                     "error", "OLDNEWS.TXT (entry 3) names path entry -70000: a negative number is never found",
                     tool::kExitError, "index.path-number-out-of-range"},
        PlantedFault{"extended index: path number past the file",
                     extendedIndex([](std::string& b) {
                         // Here too the number proves that all four bytes are read: cut to 16
                         // bits, 70000 would appear as 70000 - 65536 = 4464.
                         b.replace(entryOffset(2, kExtended) + kPathNumberOffset, 4, packInt32(70000));
                     }),
                     "error", "BACKUP.ZIP (entry 2) names path entry 70000, which lies past the end", tool::kExitError, "index.path-number-out-of-range"},
        PlantedFault{"extended index cut short", extendedIndex([](std::string& b) { b.resize(200); }), "error",
                     "CDROM.IDX: offset 0: the header counts 4 names, but the file ends after 2", tool::kExitError, "index.cut-short"},
        PlantedFault{"index numbered from 0", index(numberFromZero), "error",
                     "offset 128: the first name entry lies at offset 128: the entries are numbered from 0",
                     tool::kExitError, "index.numbered-from-zero"},
        PlantedFault{"index numbered from 0 loses its first name", index(numberFromZero), "error",
                     "ARCHIVE.ZIP (entry 0) cannot be found", tool::kExitError, "index.name-not-found"},
        PlantedFault{"names out of order",
                     index([](std::string& b) {
                         // The same swap in the layout of 13-byte entries, where the two keys lie
                         // at offsets 141 and 154. The kind is the default of entryOffset(), so no
                         // layout is passed.
                         std::string first = b.substr(entryOffset(1), kKeyWidth);
                         b.replace(entryOffset(1), kKeyWidth, b.substr(entryOffset(2), kKeyWidth));
                         // The letter table is not adjusted: A still starts at entry 1, which now
                         // holds BACKUP.ZIP. The row expects the report on the order of the names.
                         b.replace(entryOffset(2), kKeyWidth, first);
                     }),
                     "error", "ARCHIVE.ZIP (entry 2) sorts before BACKUP.ZIP (entry 1)", tool::kExitError, "index.names-out-of-order"},
        PlantedFault{"letter start off by one",
                     index([](std::string& b) { b.replace(letterOffset('B'), 2, packInt16(3)); }), "error",
                     "letter B starts at entry 3 (OLDNEWS.TXT), but its first name is entry 2 (BACKUP.ZIP)",
                     tool::kExitError, "index.letter-start-wrong"},
        PlantedFault{"letter start past the names",
                     index([](std::string& b) { b.replace(letterOffset('O'), 2, packInt16(9)); }), "error",
                     "letter O starts at entry 9, past the last of the 4 names", tool::kExitError, "index.letter-past-names"},
        PlantedFault{"names after Z without a start for Z",
                     index([](std::string& b) { b.replace(letterOffset('Z'), 2, packInt16(0)); }), "error",
                     "_OLD.ZIP (entry 4) cannot be found", tool::kExitError, "index.name-not-found"},
        PlantedFault{"path number 0",
                     index([](std::string& b) { b.replace(entryOffset(1) + kPathNumberOffset, 2, packInt16(0)); }),
                     "error", "ARCHIVE.ZIP (entry 1) names path entry 0, which shares its bytes", tool::kExitError, "index.path-number-out-of-range"},
        PlantedFault{"path number past the file",
                     index([](std::string& b) { b.replace(entryOffset(2) + kPathNumberOffset, 2, packInt16(7)); }),
                     "error", "BACKUP.ZIP (entry 2) names path entry 7, which lies past the end", tool::kExitError, "index.path-number-out-of-range"},
        PlantedFault{"name count beyond the file",
                     index([](std::string& b) { b.replace(kNameCountOffset, 2, packInt16(30)); }), "error",
                     "offset 0: the header counts 30 names, but the file ends after 12", tool::kExitError, "index.cut-short"},
        PlantedFault{"key in lower case",
                     index([](std::string& b) { b.replace(entryOffset(3), kKeyWidth, "oldnews txt"); }), "error",
                     "(its key holds lower-case letters)", tool::kExitError, "index.name-not-found"},
        PlantedFault{"index shorter than its header", index([](std::string& b) { b.resize(100); }), "error",
                     "DL\\INDEX\\MAIN.IDX: is 100 bytes long, shorter than its 128-byte header", tool::kExitError, "index.short-header"},
        // DLSEC
        PlantedFault{"blank before the comma of a directory", line("DLSEC", 1, "DL\\FREE\\ ,*.*,0,FREE"), "error",
                     "DLSEC: line 1: the directory \"DL\\FREE\\ \" ends with a blank (before the comma)",
                     tool::kExitError, "download-security.directory-blank"},
        PlantedFault{"blank before the comma of a pattern", line("DLSEC", 2, "DL\\SYSOP\\,*.* ,100,-"), "error",
                     "line 2: the pattern \"*.* \" ends with a blank", tool::kExitError, "download-security.pattern-blank"},
        PlantedFault{"pattern with a star", line("DLSEC", 2, "DL\\SYSOP\\,*.ZIP,100,-"), "error",
                     "line 2: the pattern \"*.ZIP\" holds a \"*\"", tool::kExitError, "download-security.pattern-star"},
        PlantedFault{"line of three fields", line("DLSEC", 1, "DL\\FREE\\,*.*,0"), "warning",
                     "line 1: entry 1 takes its four fields from line 1 to line 2, not from a line of its own",
                     tool::kExitWarnings, "download-security.entry-off-its-line"},
        PlantedFault{"line of five fields", line("DLSEC", 1, "DL\\FREE\\,*.*,0,FREE,X"), "warning",
                     "line 1: entry 2 takes its four fields from line 1 to line 2", tool::kExitWarnings, "download-security.entry-off-its-line"},
        PlantedFault{"directory of no conference", line("DLSEC", 2, "dl\\other\\,*.*,100,-"), "warning",
                     "line 2: the directory \"DL\\OTHER\\\" is no download directory of any conference",
                     tool::kExitWarnings, "download-security.no-download-directory"},
        PlantedFault{"second entry for a directory",
                     file("DLSEC", "DL\\FREE\\,*.*,0,FREE\r\nDL\\SYSOP\\,*.*,100,-\r\ndl\\free\\,*.*,0,-\r\n"),
                     "warning", "line 3: the directory \"DL\\FREE\\\" has its first entry on line 1",
                     tool::kExitWarnings, "download-security.second-entry"},
        PlantedFault{"FREE mark", [](const CheckBoard&) {}, "info",
                     "DLSEC: line 1: files in \"DL\\FREE\\\" are free", tool::kExitOk, "download-security.free"},
        // Security-level table
        PlantedFault{"levels out of order",
                     file("PWRD", std::string(kPwrdLine20) + std::string(kPwrdLine10) + std::string(kPwrdLine100)),
                     "error", "PWRD: line 2: level 10 comes after level 20 of line 1", tool::kExitError, "security-level-table.levels-out-of-order"},
        PlantedFault{"level repeated",
                     file("PWRD", std::string(kPwrdLine10) + std::string(kPwrdLine10) + std::string(kPwrdLine100)),
                     "warning", "line 2: level 10 repeats level 10 of line 1", tool::kExitWarnings, "security-level-table.level-repeated"},
        PlantedFault{"line of five fields runs into the next",
                     file("PWRD", ",10,30,50,2400\r\n" + std::string(kPwrdLine20) + std::string(kPwrdLine100)),
                     "warning", "line 1: the entry of level 10 does not sit on a line of its own",
                     tool::kExitWarnings, "security-level-table.entry-off-its-line"},
        PlantedFault{"empty table", file("PWRD", ""), "error", "PWRD: holds no entry", tool::kExitError, "security-level-table.empty"},
        PlantedFault{"eighteen-field lines", [](const CheckBoard&) {}, "info",
                     "PWRD: 3 lines hold more than six fields", tool::kExitOk, "security-level-table.long-lines"},
        PlantedFault{"the caller's limit", [](const CheckBoard&) {}, "info",
                     "the current caller (security 20) has a byte limit of 102400 bytes", tool::kExitOk, "security-level-table.caller-limit"},
        // VEKTA4.API
        PlantedFault{"no VEKTA4.API", removed("VEKTA4.API"), "warning", "VEKTA4.API: is missing",
                     tool::kExitWarnings, "door-interface.missing"},
        PlantedFault{"file shorter than its blocks",
                     [](const CheckBoard& b) {
                         // The complete file is built first, so its header states the sizes of
                         // undamaged blocks.
                         std::string api = kit::doorApiFile(sampleDoor());
                         // Ten bytes less at the end contradict those sizes. The first block is
                         // still the word table of 396 bytes, which the expected text quotes.
                         b.write("VEKTA4.API", api.substr(0, api.size() - 10));
                     },
                     "error", "the block sizes 396, 0 and", tool::kExitError, "door-interface.short-blocks"},
        PlantedFault{"link cycle",
                     door([](kit::DoorInterfaceDescription& d) {
                         // A string of the form "#:600" is a link to string 600, so the home
                         // directory's text has to be looked up there.
                         d.strings[door::kDoorHomeDirString] = "#:600";
                         // String 600 links back to 4 and closes the circle 4, 600, 4. Following
                         // such links without remembering the ones already seen would never end.
                         d.strings[600] = "#:4";
                     }),
                     "error", "string 4: the door home directory: its \"#:\" links (strings 4, 600, then back)",
                     tool::kExitError, "door-interface.link-cycle"},
        PlantedFault{"text in the door's memory",
                     door([](kit::DoorInterfaceDescription& d) {
                         // The text is taken out first, so that the id is described once, by the
                         // raw entry below, and not by a text as well.
                         d.strings.erase(door::kBbsIdString);
                         // Segment, offset and length of a text outside the file. The report
                         // prints the segment in decimal: 0x1234 is 4660.
                         d.rawEntries[door::kBbsIdString] = {0x1234, 0, 4};
                     }),
                     "warning", "string 510: the BBS id points into the door's memory (segment 4660)",
                     tool::kExitWarnings, "door-interface.string-in-memory"},
        PlantedFault{"entry outside the string table",
                     door([](kit::DoorInterfaceDescription& d) {
                         // Without the id no entry as high as 510 is needed, and the table built
                         // from the remaining strings ends before it.
                         d.strings.erase(door::kBbsIdString);
                         // The two protocol strings go as well. The expected text quotes the
                         // table's length, 2260 bytes, for the six strings that are left, so
                         // strings added to sampleDoor() can make that number change.
                         d.strings.erase(door::protocolDescriptionString('Z' - 64));
                         d.strings.erase(door::protocolLogVariableString('Z' - 64));
                     }),
                     "warning", "string 510: the BBS id lies outside the string table of 2260 bytes",
                     tool::kExitWarnings, "door-interface.string-outside-table"},
        PlantedFault{"word table too short",
                     door([](kit::DoorInterfaceDescription& d) { d.words.erase(door::kMinutesLeftWord); }),
                     "warning", "word 198: the caller's minutes left lies outside the word table of 270 bytes",
                     tool::kExitWarnings, "door-interface.word-outside-table"},
        PlantedFault{"transfer rate 0",
                     door([](kit::DoorInterfaceDescription& d) { d.words[door::kTransferRateWord] = 0; }),
                     "warning", "word 135: the transfer rate is 0 bytes per second", tool::kExitWarnings, "door-interface.transfer-rate"},
        PlantedFault{"door home directory without a separator",
                     door([](kit::DoorInterfaceDescription& d) { d.strings[door::kDoorHomeDirString] = "DOOR"; }),
                     "warning", "string 4: the door home directory \"DOOR\" does not end with a separator",
                     tool::kExitWarnings, "door-interface.directory-without-separator"},
        PlantedFault{"transfer-time value not a number",
                     door([](kit::DoorInterfaceDescription& d) { d.strings[door::kEstimateUpperString] = "fast"; }),
                     "warning", "string 279: the transfer-time value \"fast\" is not a number", tool::kExitWarnings, "door-interface.estimate-not-a-number"},
        PlantedFault{"protocol that is no batch protocol",
                     door([](kit::DoorInterfaceDescription& d) {
                         // Only the word "batch" is gone from the description; the log variable
                         // stays. The result is a mere "info", and the run still ends with
                         // kExitOk.
                         d.strings[door::protocolDescriptionString('Z' - 64)] = "Zmodem";
                     }),
                     "info", "string 120: protocol Z (\"Zmodem\") is no batch protocol", tool::kExitOk, "door-interface.protocol-not-batch"},
        PlantedFault{"batch protocol without a log variable",
                     door([](kit::DoorInterfaceDescription& d) {
                         // The description keeps its "batch", since the missing variable is
                         // reported for a batch protocol.
                         d.strings.erase(door::protocolLogVariableString('Z' - 64));
                     }),
                     "warning", "string 121: protocol Z names no log variable", tool::kExitWarnings, "door-interface.no-log-variable"},
        // PCBOARD.SYS
        PlantedFault{"no PCBOARD.SYS", removed("PCBOARD.SYS"), "error", "PCBOARD.SYS: is missing",
                     tool::kExitError, "node-file.missing"},
        PlantedFault{"node file too short", nodeFile({'N', "", "JOHN DOE", 100}), "warning",
                     "PCBOARD.SYS: is 100 bytes long, shorter than the 109", tool::kExitWarnings, "node-file.short"},
        PlantedFault{"graphics letter in lower case", nodeFile({'y', "", "JOHN DOE"}), "warning",
                     "offset 11: the graphics letter is \"y\"", tool::kExitWarnings, "node-file.graphics-letter"},
        PlantedFault{"caller without a name", nodeFile({'N', "", ""}), "warning",
                     "offset 84: the caller's name is empty", tool::kExitWarnings, "node-file.name-empty"},
        // Display files
        PlantedFault{"display file missing", removed("DOOR/TEXT/F-DOWN"), "warning",
                     "DOOR\\TEXT\\F-DOWN: does not exist: it opens the report of mode D", tool::kExitWarnings, "display-file.missing"},
        PlantedFault{"graphics variant in the caller's language is shown",
                     [](const CheckBoard& b) {
                         // A caller with graphics and the language extension .SPA. The display
                         // files looked for then carry a "G" and the extension, as in F-UPG.SPA
                         // for F-UP.
                         b.write("PCBOARD.SYS", kit::nodeFileBytes({'Y', ".SPA", "JOHN DOE"}));
                         // Only this one variant is supplied. Others, such as F-VEKTA2.SPA, are
                         // still missing for this caller, which is why an "info" row expects
                         // kExitWarnings.
                         b.write("DOOR/TEXT/F-UPG.SPA", "hola\r\n");
                     },
                     "info", "DOOR\\TEXT\\F-UPG.SPA: shown to this caller", tool::kExitWarnings, "display-file.shown"},
        PlantedFault{"no fallback from the caller's language",
                     [](const CheckBoard& b) { b.write("PCBOARD.SYS", kit::nodeFileBytes({'Y', ".SPA", "JOHN DOE"})); },
                     "warning", "DOOR\\TEXT\\F-VEKTA2.SPA: does not exist", tool::kExitWarnings, "display-file.missing"}),
    [](const auto& test) { return testing::caseName(test.param.label); });

// The sample index with its names in `directory` (path entry 1, at offset
// 244 of the four names).
std::function<void(const CheckBoard&)> indexIn(std::string directory) {
    // The directory is moved into the returned function, which needs its own copy when it runs
    // during the test.
    return [directory = std::move(directory)](const CheckBoard& board) {
        // The names are those of indexBytes(), so the count of 4 and the offset stay the same and
        // the directory is the one thing that differs.
        const std::vector<kit::IndexedDirectory> directories = {
            {directory, {"ARCHIVE.ZIP", "BACKUP.ZIP", "OLDNEWS.TXT", "_OLD.ZIP"}}};
        // No kind is passed, and the result goes to the file of the standard index, in which path
        // entry 1 starts 13 bytes later than in the sample's own index of three names (231).
        board.write(kIndex, kit::buildFileIndex(directories));
    };
}

// The file with its lines ended by LF alone.
std::function<void(const CheckBoard&)> lineFeedsOnly(std::string_view name) {
    // The capture copies the string_view, not the characters. The name must therefore outlive the
    // test, as the string literals passed by the rows do.
    return [=](const CheckBoard& board) {
        std::string text = board.read(name);
        // The search goes on from `at`, not from the start. In "1\r\n2\r\n" the first match is at
        // 1; once the CR is gone, the LF lies there and the next match is at 3.
        for (std::size_t at = text.find(kLineEnd); at != std::string::npos; at = text.find(kLineEnd, at)) {
            // Removes one character, the CR, and keeps the LF. Replacing each pair by nothing
            // would join the lines instead.
            text.erase(at, 1);
        }
        // Written back only after the loop, under the name it was read from, so the content
        // differs in its line ends alone.
        board.write(name, text);
    };
}

// For files whose size matters and whose content does not. The size is 64 bits wide so that 2 GiB,
// 2147483648, can be passed without overflow.
std::function<void(const CheckBoard&)> sized(std::string_view name, std::uintmax_t size) {
    return [=](const CheckBoard& board) {
        // resize_file() works on an existing file, so an empty one is made first.
        board.write(name, "");
        // Growing a file this way writes no data from here, and file systems with sparse files
        // store next to nothing for it, so the 2 GiB case needs neither the time nor the disk
        // space of a real one.
        std::filesystem::resize_file(board.path(name), size);
    };
}

// A download directory of 60 characters as DLPATH.2's second line, holding `names`.
std::function<void(const CheckBoard&)> longDirectory(std::vector<std::string> names) {
    // The list of names is moved into the result and kept there until the test plants it. It
    // should not be empty: the directory is only ever mentioned to the board as part of a file's
    // path.
    return [names = std::move(names)](const CheckBoard& board) {
        // Host form and without the closing separator, so 3 + 56 = 59 characters. The path list
        // adds the separator, which makes the 60 that count toward a full path.
        const std::string directory = "DL/" + std::string(56, 'L');
        // The files hold a single byte, as only the length of their paths matters: 60 + 8 = 68
        // characters for GAME.ZIP and 60 + 5 = 65 for A.ZIP, both above 64.
        for (const std::string& name : names) board.write(directory + "/" + name, "x");
        board.write("DLPATH.2", "DL\\GAMES\\\r\nDL\\" + std::string(56, 'L') + "\\\r\n");
    };
}

// The requests of the sample board's request file.
std::size_t sampleRequestCount() {
    // A scratch board apart from those of the tests, since the rows are built before any test has
    // one.
    TempDir temp;
    // Counting what the kit wrote, and not stating a number, keeps the expected text right when
    // requests are added to the sample board.
    return kit::writeSampleBoard((temp.path() / "board").string(), {}).requests.size();
}

// Rows made by a function, because some texts are computed and some rows exist on one platform
// only. Many show the value vkfreq takes from a bad number, and these can be worked out: reading
// stops at the first character that is no digit, so "1OO" with letters O gives 1, "2O" gives 2,
// and "l00" and an empty field give 0. Only 16 bits are kept, so 70000 gives 70000 - 65536 = 4464.
// The expected texts say what follows from the wrong value, so a change in number reading shows up
// here.
std::vector<PlantedFault> holesAndMisreadings() {
    // The directory planted by longDirectory() as the report shows it, with backslashes and the
    // closing separator. Both must use the same count of 56 letters, or the expected paths no
    // longer match.
    const std::string longDirectoryName = "DL\\" + std::string(56, 'L') + "\\";
    // Two characters more than the 64 of a name vkfreq can read lines from. The file can exist on
    // the host and still be unreadable to vkfreq.
    const std::string unreadableName(66, 'S');
    // Most texts name a line or an offset of the sample board, so moving a line of its path lists
    // or its DLSEC breaks rows here. Of the two LF rows, DLSEC is an error and PWRD a warning, as
    // only the first leaves directories open to callers.
    std::vector<PlantedFault> faults = {
        // DLSEC
        {"level with letters O", line("DLSEC", 2, "DL\\SYSOP\\,*.*,1OO,-"), "error",
         "DLSEC: line 2: the level \"1OO\" is no number as vkfreq reads numbers: it takes 1, so every caller "
         "of "
         "that level or above gets the files of \"DL\\SYSOP\\\"",
         tool::kExitError, "download-security.level-not-a-number"},
        {"level with a letter l", line("DLSEC", 2, "DL\\SYSOP\\,*.*,l00,-"), "error",
         "line 2: the level \"l00\" is no number as vkfreq reads numbers: it takes 0", tool::kExitError,
         "download-security.level-not-a-number"},
        {"empty level", line("DLSEC", 2, "DL\\SYSOP\\,*.*,,-"), "error",
         "line 2: the level \"\" is no number as vkfreq reads numbers: it takes 0", tool::kExitError,
         "download-security.level-not-a-number"},
        {"level past 16 bits", line("DLSEC", 2, "DL\\SYSOP\\,*.*,70000,-"), "error",
         "line 2: the level \"70000\" is no number as vkfreq reads numbers: it takes 4464", tool::kExitError,
         "download-security.level-not-a-number"},
        {"download security lines ended by LF alone", lineFeedsOnly("DLSEC"), "error",
         "DLSEC: line 1: 2 lines end with LF alone, from this line on: vkfreq needs CR LF line ends, and it "
         "counts the entries by their CRs: it reads 1 entry and no more, so the directories of the lines "
         "after "
         "them are open to every caller",
         tool::kExitError, "download-security.lf-line-ends"},
        {"download security file that cannot be read",
         [unreadableName](const CheckBoard& b) {
             // The content is that of the good DLSEC, so nothing but the length of the name can be
             // what keeps it from being read.
             b.write(unreadableName, b.read("DLSEC"));
             b.replaceLine("PCBOARD.DAT", 33, unreadableName);
         },
         "error",
         unreadableName +
             ": exists but cannot be read (its name is 66 characters long, more than the 64 of a "
             "file vkfreq can read lines of): while its restrictions cannot be known, vkfreq refuses "
             "every found file as \"Insufficient security\"",
         tool::kExitError, "download-security.unreadable"},
        {"directory written with a doubled separator", line("DLSEC", 2, "DL\\\\SYSOP\\,*.*,100,-"), "error",
         "DLSEC: line 2: the directory \"DL\\\\SYSOP\\\" names the same directory as \"DL\\SYSOP\\\" "
         "(DLPATH.1, line 2): vkfreq compares the texts, so this entry never applies: the protected "
         "directory is "
         "open to every caller",
         tool::kExitError, "download-security.spelled-otherwise"},
        {"directory without its separator", line("DLSEC", 2, "DL\\SYSOP,*.*,100,-"), "error",
         "line 2: the directory \"DL\\SYSOP\" names the same directory as \"DL\\SYSOP\\\" (DLPATH.1, line 2) "
         "but "
         "lacks the separator at its end",
         tool::kExitError, "download-security.spelled-otherwise"},
        // Security-level table
        {"level that is no number",
         file("PWRD", std::string(kPwrdLine10) + ",2O,60,100,2400,20\r\n" + std::string(kPwrdLine100)),
         "error", "PWRD: line 2: the level \"2O\" is no number as vkfreq reads numbers: it takes 2",
         tool::kExitError, "security-level-table.level-not-a-number"},
        {"limit that is no number",
         file("PWRD", std::string(kPwrdLine10) + ",20,60,1OOK,2400,20\r\n" + std::string(kPwrdLine100)),
         "error",
         "PWRD: line 2: the daily limit \"1OOK\" is no number as vkfreq reads numbers: it takes 1 K-bytes "
         "for "
         "level 20",
         tool::kExitError, "security-level-table.limit-not-a-number"},
        {"security-level lines ended by LF alone", lineFeedsOnly("PWRD"), "warning",
         "PWRD: line 1: 3 lines end with LF alone, from this line on: vkfreq needs CR LF line ends",
         tool::kExitWarnings, "security-level-table.lf-line-ends"},
        // Download directories that are none
        {"the board's directory", line("DLPATH.1", 2, ".\\"), "error",
         "DLPATH.1: line 2: the directory \".\\\" is the board's own directory", tool::kExitError,
         "area.guarded-directory"},
        {"the board's directory in host form", line("DLPATH.1", 2, "./"), "error",
         "DLPATH.1: line 2: the directory \"./\" is the board's own directory", tool::kExitError,
         "area.guarded-directory"},
        {"the board's directory by climbing", line("DLPATH.1", 2, "DL\\MAIN\\..\\..\\"), "error",
         "DLPATH.1: line 2: the directory \"DL\\MAIN\\..\\..\\\" is the board's own directory",
         tool::kExitError, "area.guarded-directory"},
        {"the board's parent", line("DLPATH.1", 2, "..\\"), "error",
         "holds the board's own directory: it is no download area, yet every file in it can be requested",
         tool::kExitError, "area.holds-guarded-directory"},
        {"the root", line("DLPATH.1", 2, "\\"), "error", "DLPATH.1: line 2: the directory \"\\\" is the root",
         tool::kExitError, "area.root"},
        {"the packet work directory", line("DLPATH.1", 2, "WORK1\\"), "error",
         "DLPATH.1: line 2: the directory \"WORK1\\\" is the packet work directory", tool::kExitError,
         "area.guarded-directory"},
        {"the door's directory", line("DLPATH.1", 2, "DOOR\\"), "error",
         "DLPATH.1: line 2: the directory \"DOOR\\\" is the door's home directory", tool::kExitError,
         "area.guarded-directory"},
        {"an index path entry of the board's directory", indexIn(".\\"), "error",
         "DL\\INDEX\\MAIN.IDX: offset 244 (path entry 1): the directory \".\\\" is the board's own directory",
         tool::kExitError, "area.guarded-directory"},
        {"an empty index path entry",
         index([](std::string& b) { b[static_cast<std::size_t>(kStandard.pathEntryOffset(4, 1))] = '\0'; }),
         "error",
         "DL\\INDEX\\MAIN.IDX: offset 244 (path entry 1): the path entry is empty: vkfreq finds none of its "
         "4 "
         "names",
         tool::kExitError, "index.path-entry-empty"},
        {"an index path entry that does not exist", indexIn("DL\\GONE\\"), "error",
         "offset 244 (path entry 1): the directory \"DL\\GONE\\\" does not exist: vkfreq finds none of its 4 "
         "names "
         "(ARCHIVE.ZIP, ...) (an index built while a drive was mapped otherwise?)",
         tool::kExitError, "index.directory-missing"},
        // The packet work directory
        {"packet work directory of the board",
         door([](kit::DoorInterfaceDescription& d) { d.strings[door::kPacketWorkDirString] = ".\\"; }),
         "error", "VEKTA4.API: string 5: the packet work directory \".\\\" is the board's own directory",
         tool::kExitError, "packet-directory.board-directory"},
        {"packet work directory holding a board file", file("WORK1/USERS.SYS", "x"), "error",
         "string 5: the packet work directory \"WORK1\\\" holds board files (USERS.SYS)", tool::kExitError,
         "packet-directory.board-files"},
        {"packet work directory that does not exist",
         door([](kit::DoorInterfaceDescription& d) { d.strings[door::kPacketWorkDirString] = "NOWORK#\\"; }),
         "error", "string 5: the packet work directory \"NOWORK1\\\" does not exist", tool::kExitError,
         "packet-directory.missing"},
        {"request file of another name",
         [](const CheckBoard& b) {
             // Copied before the original is removed, so that a well-formed request file remains
             // under a name that mode U does not look for.
             b.write("WORK1/OTHER.REQ", b.read("WORK1/DEMO.REQ"));
             // DEMO.REQ has to be gone: the warning is about a directory that holds some request
             // file but not the one named by the board id.
             b.remove("WORK1/DEMO.REQ");
         },
         "warning",
         "WORK1\\DEMO.REQ: mode U reads only this request file, named by the board id \"DEMO\" (VEKTA4.API "
         "string "
         "510), which does not exist, but the packet work directory holds OTHER.REQ",
         tool::kExitWarnings, "request-file.other-name"},
        {"the request file vkfreq reads", [](const CheckBoard&) {}, "info",
         "WORK1\\DEMO.REQ: mode U reads this request file: " + std::to_string(sampleRequestCount()) +
             " requests",
         tool::kExitOk, "request-file.present"},
        // Files in the download areas
        {"file named like the door's list", file("DL/MAIN/ATTACHED.LST", "x"), "warning",
         "DL\\MAIN\\ATTACHED.LST: the name is that of a list the door reads from the packet work directory: "
         "vkfreq refuses to copy it over that list",
         tool::kExitWarnings, "area.list-name"},
        {"file named like the door's other list in lower case", file("DL/MAIN/session.txt", "x"), "warning",
         "DL\\MAIN\\session.txt: the name is that of a list the door reads", tool::kExitWarnings,
         "area.list-name"},
        {"file named like the door's copy command", file("DL/MAIN/COPY.BAT", "x"), "warning",
         "DL\\MAIN\\COPY.BAT: the name is that of the door's COPY.BAT", tool::kExitWarnings,
         "area.copy-bat-name"},
        {"file named like the user file", file("DL/MAIN/USERS.SYS", "x"), "warning",
         "DL\\MAIN\\USERS.SYS: the name is that of one of the board's own files", tool::kExitWarnings,
         "area.board-file-name"},
        {"file named like the configuration", file("DL/MAIN/PCBOARD.DAT", "x"), "warning",
         "DL\\MAIN\\PCBOARD.DAT: the name is that of one of the board's own files", tool::kExitWarnings,
         "area.board-file-name"},
        {"file of 2 GiB", sized("DL/GAMES/HUGE.ZIP", std::uintmax_t{1} << 31), "warning",
         "DL\\GAMES\\HUGE.ZIP: the file is 2147483648 bytes long, 2 GiB or more: its size cannot be "
         "measured, so a "
         "charged request for it fails the byte limit",
         tool::kExitWarnings, "area.file-too-large"},
        {"file whose full path passes 64 characters", longDirectory({"GAME.ZIP"}), "warning",
         longDirectoryName + "GAME.ZIP: the full path is 68 characters, more than 64: its size cannot be "
                             "measured, so a charged request for it fails the byte limit",
         tool::kExitWarnings, "area.path-too-long"},
        {"many files whose full paths pass 64 characters",
         longDirectory({"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP"}), "warning",
         longDirectoryName + ": 4 files (A.ZIP, B.ZIP, C.ZIP, ...) have full paths of 65 to 79 characters",
         tool::kExitWarnings, "area.path-too-long"},
        // USERS.SYS
        {"user file that is missing", removed("USERS.SYS"), "error",
         "USERS.SYS: is missing: modes D and R do nothing at all without it", tool::kExitError,
         "users-sys.missing"},
        {"user file shorter than its fields",
         file("USERS.SYS", kit::usersSysImage({0, 7, 20000, 1500000}, 200)), "error",
         "USERS.SYS: is 200 bytes long, shorter than the 232 that hold the fields vkfreq uses: mode R writes "
         "past "
         "its end",
         tool::kExitError, "users-sys.short"},
        {"user file ending before the downloaded bytes",
         file("USERS.SYS", kit::usersSysImage({0, 7, 20000, 1500000}, 100)), "error",
         "USERS.SYS: is 100 bytes long, shorter than the 232 that hold the fields vkfreq uses: mode D reads "
         "the "
         "downloaded bytes (offset 154) as far as the file holds them",
         tool::kExitError, "users-sys.short"},
        {"negative downloaded bytes", file("USERS.SYS", kit::usersSysImage({0, 7, -5, 1500000})), "warning",
         "USERS.SYS: offset 154: the caller's downloaded bytes are -5: vkfreq counts them as 0, so the "
         "caller gets "
         "the whole byte limit",
         tool::kExitWarnings, "users-sys.negative-download-bytes"},
        // Lines ended by LF alone elsewhere
        {"configuration lines ended by LF alone", lineFeedsOnly("PCBOARD.DAT"), "error",
         "with LF alone, from this line on: vkfreq needs CR LF line ends, and reads the lines up to a CR as "
         "one, so "
         "the lines it uses (30 to 33 and 91) are not where it looks",
         tool::kExitError, "board-config.lf-line-ends"},
        {"display text lines ended by LF alone", lineFeedsOnly("DOOR/TEXT/F-UP"), "warning",
         "DOOR\\TEXT\\F-UP: line 1: 2 lines end with LF alone, from this line on: vkfreq needs CR LF line "
         "ends",
         tool::kExitWarnings, "display-file.lf-line-ends"},
    };
#ifndef _WIN32
    // Windows reads "/etc/" as a directory of the current drive, takes AUX.ZIP
    // for a device, and makes symbolic links for administrators only.
    faults.push_back({"a system directory", line("DLPATH.1", 2, "/etc/"), "error",
                      "DLPATH.1: line 2: the directory \"/etc/\" lies in the system's directory /etc",
                      tool::kExitError, "area.system-directory"});
    // DOS reserves a device's name whatever extension follows it, so AUX.ZIP means the device AUX.
    // On this host it is an ordinary file, which is what makes the row possible.
    faults.push_back({"file of a device's name", file("DL/MAIN/AUX.ZIP", "x"), "warning",
                      "DL\\MAIN\\AUX.ZIP: the name is a DOS device's: vkfreq never finds it",
                      tool::kExitWarnings, "area.device-name"});
    // An error, as the link turns one file from outside into something a caller can request by
    // name.
    faults.push_back({"link to a file outside the download areas",
                      [](const CheckBoard& b) {
                          // The path climbs out of the board's root, so the file lies beside the
                          // board, in no download area.
                          b.write("../OUTSIDE.TXT", "not for callers");
                          // The target comes first and the link second. The target is put together
                          // from root(), since a relative one would be resolved against DL/MAIN,
                          // where the link lies, and not against the current directory.
                          std::filesystem::create_symlink(b.root().parent_path() / "OUTSIDE.TXT",
                                                          b.root() / "DL/MAIN/LINKED.TXT");
                      },
                      "error", ", outside every download area: a request for it delivers that file",
                      tool::kExitError, "area.link-outside"});
    // Less severe than the link to a file: the row expects a warning, because a download path has
    // to lead through the link before anything behind it is reached.
    faults.push_back({"link to a directory outside the download areas",
                      [](const CheckBoard& b) {
                          // The target holds the board itself, so a walk that followed this link
                          // would arrive at DL/MAIN again and never come to an end.
                          std::filesystem::create_symlink(b.root().parent_path(), b.root() / "DL/MAIN/UP");
                      },
                      "warning",
                      ", outside every download area: a download path through it reaches files no area",
                      tool::kExitWarnings, "area.link-to-directory-outside"});
    // A row for the absence of a finding. Each row must name some finding, so it takes one about
    // the caller that has nothing to do with links; the real check is kExitOk, which a warning or
    // an error about the link would change.
    faults.push_back({"link inside the download areas is fine",
                      [](const CheckBoard& b) {
                          // Both ends lie in download areas, so the link gives callers nothing
                          // that they could not request already.
                          std::filesystem::create_symlink(b.root() / "DL/FREE/FREEBIE.ZIP",
                                                          b.root() / "DL/MAIN/FREEBIE.ZIP");
                      },
                      "info", "PCBOARD.SYS: caller \"JOHN DOE\"", tool::kExitOk, "node-file.caller"});
#endif
    return faults;
}

// The same test body under a second prefix. The prefix keeps the names of the suites apart, so a
// label need only be unique within its own list.
INSTANTIATE_TEST_SUITE_P(HolesAndMisreadings, PlantedFaults, ::testing::ValuesIn(holesAndMisreadings()),
                         [](const auto& test) { return testing::caseName(test.param.label); });

// Files that lie in the board but that no request finds, and faults weighed
// by what they open to callers.
std::vector<PlantedFault> reachAndWeight() {
    // Some texts run on into "; to do: ", which works because both the report and reportedLine()
    // put the advice on the finding's line. The index rows use the sample's own index: path entry
    // 1 lies at offset 231, not 244, as there are 3 names and not 4. Rows on spelling come in
    // pairs of different weight: a protected directory written otherwise is an error, since it
    // becomes open to every caller, while a free one merely loses its mark and gives a warning.
    std::vector<PlantedFault> faults = {
        // An index against the directories it names
        {"a file added where only an index reaches", file("DL/ARCHIVE/NEWFILE.ZIP", "x"), "warning",
         "DL\\INDEX\\MAIN.IDX: offset 231 (path entry 1): the directory \"DL\\ARCHIVE\\\" holds 1 file the "
         "index "
         "does not list (NEWFILE.ZIP): no request finds it through this index; to do: rebuild the index in "
         "the "
         "board's directory: vkboard index \"DL\\INDEX\\MAIN.IDX\" \"DL\\ARCHIVE\"",
         tool::kExitWarnings, "index.stale"},
        {"a file added to an index of the extended kind", file("DL/CDROM/DISK2.ZIP", "x"), "warning",
         "holds 1 file the index does not list (DISK2.ZIP): no request finds it through this index; to do: "
         "rebuild the index in the board's directory: vkboard index \"DL\\INDEX\\CDROM.IDX\" \"DL\\CDROM\" "
         "--extended",
         tool::kExitWarnings, "index.stale"},
        {"a name the index lists that is gone", [](const CheckBoard&) {}, "info",
         "DL\\INDEX\\MAIN.IDX: offset 231 (path entry 1): the index lists 1 name that \"DL\\ARCHIVE\\\" no "
         "longer "
         "holds (OLDNEWS.TXT): a request for one finds nothing there; to do: rebuild the index",
         tool::kExitOk, "index.names-gone"},
        {"a name no index holds where only an index reaches", file("DL/ARCHIVE/LONGNAME1.ZI", "x"), "warning",
         "the directory \"DL\\ARCHIVE\\\" holds 1 name that no index can hold, not being 8.3 names "
         "(LONGNAME1.ZI)",
         tool::kExitWarnings, "index.names-unindexable"},
        // Names no request reaches
        {"a name of more than 12 characters", file("DL/GAMES/Tetris-Deluxe.zip", "x"), "warning",
         "DL\\GAMES\\: \"Tetris-Deluxe.zip\": the name is 17 characters long, and a request holds at most "
         "12, so "
         "no caller can ask for it",
         tool::kExitWarnings, "area.name-unrequestable"},
        {"a file one directory below an area", file("DL/GAMES/OLD/OLDGAME.ZIP", "x"), "warning",
         "DL\\GAMES\\OLD\\: a directory below the download area \"DL\\GAMES\\\" (DLPATH.2, line 1) holds 1 "
         "file "
         "(OLDGAME.ZIP), which no request reaches: vkfreq looks for a name in the area itself, never below "
         "it; "
         "to do: name \"DL\\GAMES\\OLD\\\" on a line of the path list",
         tool::kExitWarnings, "area.subdirectory-unreached"},
        {"a directory below an area that an area is itself",
         [](const CheckBoard& b) {
             // The same file as in the row before, where it counts as unreached.
             b.write("DL/GAMES/OLD/OLDGAME.ZIP", "x");
             b.write("DLPATH.2", "DL\\GAMES\\\r\nDL\\GAMES\\OLD\\\r\n");
         },
         "info", "PCBOARD.SYS: caller \"JOHN DOE\"", tool::kExitOk, "node-file.caller"},
        // What opens a protected directory to every caller
        {"a protected directory written otherwise by another path list",
         file("DLPATH.2", "DL\\GAMES\\\r\nDL\\\\SYSOP\\\r\n"), "error",
         "DLPATH.2: line 2: the directory \"DL\\\\SYSOP\\\" is \"DL\\SYSOP\\\", which the entry of DLSEC "
         "line 2 "
         "keeps from callers below level 100, but written otherwise: vkfreq compares the texts, so the entry "
         "never "
         "applies to a file found through this line: the protected directory is open to every caller; to do: "
         "write line 2 of DLPATH.2 as \"DL\\SYSOP\\\"",
         tool::kExitError, "download-security.bypassed"},
        {"a free directory written otherwise loses only its mark",
         line("DLSEC", 1, "DL\\\\FREE\\,*.*,0,FREE"), "warning",
         "DLSEC: line 1: the directory \"DL\\\\FREE\\\" names the same directory as \"DL\\FREE\\\" "
         "(DLPATH.1, line "
         "1): vkfreq compares the texts, so this entry never applies, and the files there are not free",
         tool::kExitWarnings, "download-security.spelled-otherwise"},
        {"the caller log's directory missing", line("PCBOARD.DAT", 30, "NOLOGS\\CALLER"), "warning",
         "PCBOARD.DAT: line 30: the caller log \"NOLOGS\\CALLER1\" does not exist, nor does its directory "
         "\"NOLOGS\\\": mode R cannot create the log and writes no caller-log line at all",
         tool::kExitWarnings, "caller-log.directory-missing"},
        {"the fix of lines ended by LF alone", lineFeedsOnly("DLSEC"), "error",
         "to do: end every line with CR LF: sed -i 's/\\r*$/\\r/' ", tool::kExitError,
         "download-security.lf-line-ends"},
    };
#ifndef _WIN32
    // Windows holds no name with "?" and no two names that differ in letter
    // case alone, and makes hard links to a file under conditions of its own.
    faults.push_back(
        {"a name a request cannot hold", file("DL/MAIN/WHAT?.ZIP", "x"), "warning",
         "DL\\MAIN\\: \"WHAT?.ZIP\": the name holds \"?\", and a requested name holding it names no file",
         tool::kExitWarnings, "area.name-unrequestable"});
    // The board's DL/MAIN already has a README.TXT. On a host that tells letter case apart, both
    // names can exist, and the upper-cased request matches the other one.
    faults.push_back(
        {"a name another letter case stands in for",
         [](const CheckBoard& b) { b.write("DL/MAIN/readme.txt", "x"); }, "warning",
         "DL\\MAIN\\readme.txt: a request for this name (which vkfreq upper-cases) finds \"README.TXT\" "
         "in the same directory, never this file",
         tool::kExitWarnings, "area.name-shadowed"});
    // A hard link has no target that could be read from it, unlike a symbolic link. It is a second
    // name of the same file, so it can be recognized only by comparing the file itself with the
    // board's files.
    faults.push_back(
        {"a hard link to the user file",
         [](const CheckBoard& b) {
             // Both names lie below the board's root, which keeps them on one file system, as a
             // hard link requires. The new name is unlike USERS.SYS, so the check by name cannot
             // be what reports it.
             std::filesystem::create_hard_link(b.root() / "USERS.SYS", b.root() / "DL/MAIN/USERS.TXT");
         },
         "error",
         "DL\\MAIN\\USERS.TXT: a second name (a hard link) of the board's \"USERS.SYS\", outside every "
         "download area: a request for it delivers that file",
         tool::kExitError, "area.hard-link-to-board-file"});
    // Guards against reporting every file that has more than one name. The expected finding is
    // again the unrelated one about the caller, and the status carries the proof.
    faults.push_back({"a hard link between two download areas is fine",
                      [](const CheckBoard& b) {
                          // The second name sits in another download area, so the file was open to
                          // requests before the link was made.
                          std::filesystem::create_hard_link(b.root() / "DL/FREE/FREEBIE.ZIP",
                                                            b.root() / "DL/MAIN/FREEBIE.ZIP");
                      },
                      "info", "PCBOARD.SYS: caller \"JOHN DOE\"", tool::kExitOk, "node-file.caller"});
#endif
    return faults;
}

// Third use of the same test body. Rows belong in this list when their point is what a request can
// reach or how heavily a fault weighs.
INSTANTIATE_TEST_SUITE_P(ReachAndWeight, PlantedFaults, ::testing::ValuesIn(reachAndWeight()),
                         [](const auto& test) { return testing::caseName(test.param.label); });

}  // namespace
}  // namespace vkfreq::testing
