// vkboard list: each refused record says which rule refused it, as far as
// the record tells, and a file that is no request list is not shown as one.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "records/request_list.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "tools/check_board.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

// Checks how the list command explains the records of a request list, and that explain agrees with
// it. Some tests write a list from hand-made records into an empty temporary directory; others
// take the list that mode U writes on a sample board, where pending records are explained by what
// mode D would do with them. The allowance is used up in record order, so the expected numbers
// depend on the records before each one. On the board, a snapshot taken before the commands must
// equal its contents afterwards.
RequestRecord record(RequestState state, std::int16_t conference, std::string name, std::string path) {
    RequestRecord made;
    made.state = state;
    made.deliveryStatus = state == RequestState::accepted || state == RequestState::acceptedFree
                              ? DeliveryStatus::included
                              : DeliveryStatus::refused;
    made.conference = conference;
    made.fileName = std::move(name);
    made.fullPath = std::move(path);
    return made;
}

// The name is padded to the 25-byte header and the records follow without gaps, so record 1 starts
// at offset 25. An empty vector gives a header alone.
std::string listOf(const std::vector<RequestRecord>& records) {
    std::string bytes = fixedWidth("JOHN DOE", request_list::kHeaderSize);
    for (const RequestRecord& each : records) bytes += each.encode();
    return bytes;
}

class ListCommand : public ::testing::Test {
protected:
    TempDir temp;
    // Must follow temp, whose path it is built from.
    ScopedWorkingDirectory inTemp{temp.path()};
};

TEST_F(ListCommand, NamesTheRuleThatRefusedEachRecord) {
    struct Row {
        RequestRecord record;
        std::string rule;  // "" for an accepted record
    };
    // A row's position is its record number, counted from 1. The eighth row repeats conference 0
    // and the path of the first, so it names record 1; nothing before the ninth holds its
    // conference and path, so that one is told as a record since gone.
    const std::vector<Row> rows = {
        {record(RequestState::accepted, 0, "README.TXT", "DL\\MAIN\\README.TXT"), ""},
        {record(RequestState::ignored, 0, "", ""), "an empty name is not searched"},
        {record(RequestState::ignored, -1, "A.ZIP", ""), "a negative conference is not searched"},
        {record(RequestState::conferenceOutOfRange, 12, "FAR.ZIP", ""),
         "the conference file holds no conference 12"},
        {record(RequestState::downloadPathNotAvailable, 3, "ANY.ZIP", "ANY.ZIP"),
         "conference 3's download path list did not exist"},
        {record(RequestState::fileNotFound, 0, "nosuch.zip", "NOSUCH.ZIP"),
         "no download area of conference 0 held it; see vkboard explain 0:nosuch.zip"},
        {record(RequestState::insufficientSecurity, 1, "secret.zip", "DL\\SYSOP\\SECRET.ZIP"),
         "the download security entry of \"DL\\SYSOP\\\" asks a higher level; see vkboard explain "
         "1:secret.zip"},
        {record(RequestState::duplicateRequest, 0, "readme.txt", "DL\\MAIN\\README.TXT"),
         "record 1 holds the same conference and path"},
        {record(RequestState::duplicateRequest, 2, "OLD.ZIP", "DL\\OLD.ZIP"),
         "a record since gone held the same conference and path; see vkboard explain 2:OLD.ZIP"},
    };
    std::vector<RequestRecord> records;
    for (const Row& row : rows) records.push_back(row.record);
    temp.write("VK-FREQS.LST", listOf(records));

    // Without a file argument the command reads VK-FREQS.LST from the current directory.
    const ToolOutput table = runToolCommand("list", {});
    const ToolOutput json = runToolCommand("list", {"--json"});
    EXPECT_EQ(table.status, tool::kExitOk);
    EXPECT_NE(table.out.find("Delivery   Path                 Why\n"), std::string::npos) << table.out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].rule);
        // The number is searched for with a newline before it and a space after it, so digits
        // inside another row or a longer number do not match.
        const std::string row = std::to_string(k + 1) + " ";
        const std::size_t start = table.out.find("\n" + row);
        // Fatal, since the arithmetic below needs a real position.
        ASSERT_NE(start, std::string::npos) << table.out;
        const std::string line = table.out.substr(start + 1, table.out.find('\n', start + 1) - start - 1);
        const std::string path = trimRight(rows[k].record.fullPath);
        if (rows[k].rule.empty()) {
            // An accepted record that is already delivered has nothing in the last column, so its
            // row ends with the path and no trailing blanks.
            EXPECT_TRUE(line.ends_with("  " + path)) << line;
        } else {
            EXPECT_TRUE(line.ends_with(rows[k].rule)) << line;
        }
    }
    // For a refused record both fields carry the same text; for an accepted one that is not
    // pending both are empty.
    EXPECT_NE(json.out.find(
                  "\"refusedBy\":\"record 1 holds the same conference and path\",\"why\":\"record 1 holds "
                  "the same conference and path\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"fullPath\":\"DL\\\\MAIN\\\\README.TXT\",\"refusedBy\":\"\",\"why\":\"\"}"),
              std::string::npos)
        << json.out;
}

TEST_F(ListCommand, ShowsTheBytesOfACallersNamesEscaped) {
    // Bytes a caller chose: ESC and BEL, CR, DEL and a C1 control.
    const std::vector<RequestRecord> records = {
        record(RequestState::fileNotFound, 0, "\x1b[2J\x07\rX\x7f\x9b", "\x1b[2J\x07\rX\x7f\x9b"),
        record(RequestState::accepted, 0, "A.ZIP", "DL\\\x1b]0;owned\x07\\A.ZIP")};
    std::string list = listOf(records);
    // Eight bytes replace the eight of JOHN DOE, so the header keeps its 25 bytes and the records
    // stay in place. The literal is split because the digit 1 would otherwise be read as part of
    // the \x9b escape.
    list.replace(0, 8,
                 "J\x7f\x9b"
                 "1mE  ");  // the owner's name from the node file, too
    temp.write("VK-FREQS.LST", list);
    const ToolOutput table = runToolCommand("list", {});
    EXPECT_EQ(table.status, tool::kExitOk) << table.err;
    EXPECT_TRUE(onlyPrintable(table.out)) << table.out;
    // The backslashes are literal here: the output must hold the four characters \x1B, not the
    // byte itself. Printable bytes such as [2J pass unchanged.
    EXPECT_NE(table.out.find("\\x1B[2J\\x07\\x0DX\\x7F\\x9B"), std::string::npos) << table.out;
    EXPECT_NE(table.out.find("Owner: \"J\\x7F\\x9B1mE"), std::string::npos) << table.out;
    EXPECT_TRUE(onlyPrintable(runToolCommand("list", {"--json"}).out));
}

// The row of record `number` in the table.
std::string rowOf(const std::string& table, std::size_t number) {
    // The newline and the space keep a search for 1 from matching 10 or 21. A number without a row
    // gives an empty string, which callers use to detect the end of the table.
    const std::size_t start = table.find("\n" + std::to_string(number) + " ");
    if (start == std::string::npos)
        return "";
    return table.substr(start + 1, table.find('\n', start + 1) - start - 1);
}

// The sample board after mode U, with the file the demo's sysop removes
// before mode D, as the current directory.
class ListOnTheSampleBoard : public ::testing::Test {
protected:
    // The order matters: U has to accept GONE.ZIP while it still exists, so that its record is
    // pending when the file disappears. The board becomes the current directory last, for the list
    // and explain runs in the tests. If U fails, the fatal assertion keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_EQ(runVkfreq(board.root(), "U").exitCode, 0);
        board.remove("DL/GAMES/GONE.ZIP");
        inBoard.emplace(board.root());
    }

    // Without an interpreter the copies are the same on every system.
    ScopedEnvironment noInterpreter{"COMSPEC", std::nullopt};
    CheckBoard board;
    // Optional because the change of directory waits for SetUp. Declared after board, so it is
    // destroyed before it.
    std::optional<ScopedWorkingDirectory> inBoard;
};

// Each pending record gets what D does with it, from D's walk in this order
// of records.
TEST_F(ListOnTheSampleBoard, GivesEveryPendingRecordWhatModeDDoesWithIt) {
    // Taken after U and the removal, so only what the commands below write could change it.
    const auto before = board.contents();
    // The allowance starts at 102400 - 20000 = 82400 bytes. Record 1 takes 2000 and leaves 80400;
    // records 1-3 together take 33500 and leave 48900, which is too little for the 90000 of record
    // 5. Record 4 is free and changes nothing.
    const struct {
        std::size_t number;
        std::string why;
    } expected[] = {
        {1,
         "D: Included in this mail packet: copied into the packet work directory, 2000 bytes of the "
         "allowance "
         "taken, 80400 bytes left"},
        {4, "D: Included in this mail packet: copied into the packet work directory, free of charge"},
        {5,
         "D: Exceeds download byte limits: its 90000 bytes do not fit the 48900 bytes left of the limit of "
         "102400 bytes: USERS.SYS counts 20000 bytes downloaded, and records 1-3 took 33500 bytes before it"},
        {12,
         "D: Request processed: the file \"DL\\GAMES\\GONE.ZIP\" is no longer there, so D lists the request "
         "as refused"},
        {13,
         "D: Could not copy this file: \"WORK1\\STUCK.ZIP\" is a directory, so no file can be copied under "
         "that name"},
    };
    const ToolOutput table = runToolCommand("list", {});
    const ToolOutput json = runToolCommand("list", {"--json"});
    for (const auto& [number, why] : expected) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(rowOf(table.out, number).ends_with(why)) << rowOf(table.out, number);
        std::string inJson;
        // Escapes backslashes and quotes as JSON does. That is enough here, as the expected texts
        // hold no control characters.
        for (char c : why) inJson += c == '\\' || c == '"' ? std::string("\\") + c : std::string(1, c);
        EXPECT_NE(json.out.find("\"why\":\"" + inJson + "\""), std::string::npos) << json.out;
    }
    // Every pending record has its reason.
    for (std::size_t number = 1; !rowOf(table.out, number).empty(); ++number) {
        const std::string row = rowOf(table.out, number);
        if (row.find(" pending ") != std::string::npos) {
            EXPECT_NE(row.find(" D: "), std::string::npos) << row;
        }
    }
    // As the door runs D with /BATCH, time runs out for the free movie.
    EXPECT_TRUE(
        rowOf(runToolCommand("list", {"--batch"}).out, 14)
            .ends_with("D: Could not copy this file: its estimate of 2675 seconds leaves none of the 1097 "
                       "left for the batch transfer, so it is not queued"));
    // explain tells the same of the request the list holds, with the walk before it.
    const ToolOutput explained = runToolCommand("explain", {"2:BIGGAME.ZIP"});
    for (const char* piece :
         {"VK-FREQS.LST holds this request as record 5: accepted (255), pending",
          "record 3 \"CDGUIDE.TXT\": \"Included in this mail packet\", 1500 bytes taken, 48900 bytes left",
          "(record 4 before it takes nothing)",
          "record 5 (this request): size 90000 bytes, charged; 48900 bytes left before it",
          "D reports \"Exceeds download byte limits\": its 90000 bytes do not fit the 48900 bytes left"}) {
        EXPECT_NE(explained.out.find(piece), std::string::npos) << piece << "\n" << explained.out;
    }
    // The list already holds this very request; explain must treat that record as the request
    // itself and not as an earlier one that it duplicates.
    EXPECT_EQ(explained.out.find("a duplicate"), std::string::npos) << explained.out;
    // D's walks, in either form, wrote nothing to the board.
    EXPECT_EQ(board.contents(), before);
}

// The number of times `piece` stands in `text`.
std::size_t occurrences(std::string_view text, std::string_view piece) {
    std::size_t count = 0;
    // Moves on by one byte after a match, so overlapping matches count: "aa" stands twice in
    // "aaa".
    for (std::size_t at = text.find(piece); at != std::string_view::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// A list of many records is read a block at a time and printed as D's walk
// hands each record on: the rows far into it read as the first ones do, the
// duplicate rule and the earlier records' share of the allowance reach back
// across the blocks, and explain finds every record of a request.
TEST_F(ListOnTheSampleBoard, ShowsAListOfManyRecordsAsItShowsAShortOne) {
    // Taken before the list grows, as the reference for its first fifteen rows.
    const ToolOutput shortTable = runToolCommand("list", {});
    const auto pending = [](std::int16_t conference, std::string name, std::string path) {
        RequestRecord made = record(RequestState::accepted, conference, std::move(name), std::move(path));
        // record() marks accepted records as included; they have to be pending for D's walk to
        // handle them.
        made.deliveryStatus = DeliveryStatus::pending;
        return made;
    };
    // Past the fifteen records U wrote, names found nowhere, and among them:
    const std::map<std::size_t, RequestRecord> among = {
        {600, pending(0, "CDGUIDE.TXT", "DL\\CDROM\\CDGUIDE.TXT")},
        {1100, pending(2, "BIGGAME.ZIP", "DL\\GAMES\\BIGGAME.ZIP")},
        {1150, pending(0, "WELCOME.TXT", "DL\\MAIN\\WELCOME.TXT")},
        {1200, record(RequestState::duplicateRequest, 0, "N0000700.ZIP", "N0000700.ZIP")},
        {1250, record(RequestState::duplicateRequest, 0, "readme.txt", "DL\\MAIN\\README.TXT")},
    };
    constexpr std::size_t kRecords = 1300;
    std::string list = board.read("VK-FREQS.LST");
    // Starts at 16 because the list read from the board already holds fifteen records.
    for (std::size_t number = 16; number <= kRecords; ++number) {
        // Pads the number to seven digits, so a base name has 8 characters: 513 gives
        // N0000513.ZIP.
        const std::string name =
            "N" + std::string(7 - std::to_string(number).size(), '0') + std::to_string(number) + ".ZIP";
        const auto special = among.find(number);
        list += (special != among.end() ? special->second : record(RequestState::fileNotFound, 0, name, name))
                    .encode();
    }
    // The four extra bytes are no whole record and must end up in the closing note, not in a row.
    board.write("VK-FREQS.LST", list + "torn");
    const auto before = board.contents();

    const ToolOutput table = runToolCommand("list", {});
    for (std::size_t number = 1; number <= 15; ++number) {
        SCOPED_TRACE(number);
        // Compares whole rows, so the 1285 records added after them must not alter their columns
        // or their reasons.
        EXPECT_EQ(rowOf(table.out, number), rowOf(shortTable.out, number));
    }
    // Carries the walk on from 48900 bytes left: record 600 takes 1500 and leaves 47400, and the
    // total taken rises from 33500 to 35000. Record 1100 still does not fit and takes nothing.
    // Rows 513 and 1300 check plain fillers, the latter as the last row.
    const struct {
        std::size_t number;
        std::string why;
    } expected[] = {
        {513, "no download area of conference 0 held it; see vkboard explain 0:N0000513.ZIP"},
        {600,
         "D: Included in this mail packet: copied into the packet work directory, 1500 bytes of the "
         "allowance "
         "taken, 47400 bytes left"},
        {1100,
         "D: Exceeds download byte limits: its 90000 bytes do not fit the 47400 bytes left of the limit of "
         "102400 bytes: USERS.SYS counts 20000 bytes downloaded, and records 1-3, 600 took 35000 bytes "
         "before "
         "it"},
        {1200, "record 700 holds the same conference and path"},
        {1250, "record 1 holds the same conference and path"},
        {kRecords, "no download area of conference 0 held it; see vkboard explain 0:N0001300.ZIP"},
    };
    for (const auto& [number, why] : expected) {
        SCOPED_TRACE(number);
        EXPECT_TRUE(rowOf(table.out, number).ends_with(why)) << rowOf(table.out, number);
    }
    // The torn bytes get no row of their own.
    EXPECT_EQ(rowOf(table.out, kRecords + 1), "");
    EXPECT_TRUE(table.out.ends_with("\nnote: 4 bytes after the last whole record are not a record\n"))
        << table.out.substr(table.out.size() - 200);
    const ToolOutput json = runToolCommand("list", {"--json"});
    // One object for each whole record; the torn piece adds none.
    EXPECT_EQ(occurrences(json.out, "{\"number\":"), kRecords);
    EXPECT_NE(json.out.find("{\"number\":1300,"), std::string::npos);
    // This is the reason of record 1100, which holds neither a quote nor a backslash and so needs
    // no escaping.
    EXPECT_NE(json.out.find("\"why\":\"" + expected[2].why + "\""), std::string::npos);

    // explain walks as far as its request, and finds its every record.
    const ToolOutput welcome = runToolCommand("explain", {"0:WELCOME.TXT"});
    // Record 1100 falls within the range that takes nothing because it did not fit, so the 47400
    // bytes left after record 600 still stand before record 1150.
    for (const char* piece :
         {"VK-FREQS.LST holds it as record 1150 of 1300: D handles the records in their order\n",
          "  record 600 \"CDGUIDE.TXT\": \"Included in this mail packet\", 1500 bytes taken, 47400 bytes "
          "left\n"
          "  (records 4-599, 601-1149 before it take nothing)\n"
          "  record 1150 (this request): size 800 bytes, charged; 47400 bytes left before it\n"}) {
        EXPECT_NE(welcome.out.find(piece), std::string::npos) << piece << "\n" << welcome.out;
    }
    const ToolOutput again = runToolCommand("explain", {"0:readme.txt"});
    // A request is matched without regard to case, and its duplicates are listed along with the
    // first record.
    EXPECT_NE(again.out.find("holds this request as record 1: accepted (255), pending; again as record 10; "
                             "again as record 1250\n"),
              std::string::npos)
        << again.out;
    // The request's record, and each before it in the packet's walk and the batch protocol's.
    EXPECT_EQ(occurrences(runToolCommand("explain", {"0:WELCOME.TXT", "--json"}).out, "\"record\":"),
              1 + 2 * 1149);
    EXPECT_EQ(board.contents(), before);
}

// why is the complete reason, since the test compares the whole error line with it.
struct NotAListCase {
    const char* label;
    std::string bytes;
    std::string why;
};

TEST_F(ListCommand, AFileThatIsNoRequestListIsNotShown) {
    RequestRecord garbled = record(RequestState::ignored, 0, "A.ZIP", "");
    garbled.deliveryStatus = DeliveryStatus::pending;  // intake stores every refusal as refused
    // The text file has its first line break at bytes 19 and 20, inside the 25-byte header. The
    // last case passes as a name of 25 printable bytes, but its first record is made of the letter
    // y, code 121, and its 300 bytes do not divide into whole records. The garbled list has a
    // fitting length, so its reason leaves the length out.
    const std::vector<NotAListCase> cases = {
        {"a text file", "Line one of a text\r\nLine two\r\n",
         "its first 25 bytes hold control bytes, no caller's name"},
        {"shorter than the header", "JOHN",
         "it is 4 bytes long, shorter than the 25-byte header that names the caller"},
        {"records of codes no mode writes", listOf({garbled}),
         "record 1 (offset 25) holds state 0 with delivery status 0, which no mode writes"},
        {"a text of printable bytes off the record grid", std::string(25, 'x') + std::string(300, 'y'),
         "record 1 (offset 25) holds state 121 with delivery status 121, which no mode writes, and its "
         "length "
         "is no header and whole records"},
    };
    for (const NotAListCase& c : cases) {
        SCOPED_TRACE(c.label);
        temp.write("FILE", c.bytes);
        const ToolOutput run = runToolCommand("list", {"FILE"});
        // A file that is no list gives a warning status and an empty output, not an exception.
        EXPECT_EQ(run.status, tool::kExitWarnings);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vkboard list: FILE is not a request list: " + c.why + "\n");
    }
    // A piece left by a short write is no reason: the list is shown with a note.
    temp.write("FILE", listOf({record(RequestState::accepted, 0, "A.ZIP", "DL\\A.ZIP")}) + "torn");
    const ToolOutput torn = runToolCommand("list", {"FILE"});
    EXPECT_EQ(torn.status, tool::kExitOk);
    EXPECT_NE(torn.out.find("note: 4 bytes after the last whole record are not a record"), std::string::npos);
}

}  // namespace
}  // namespace vkfreq::testing
