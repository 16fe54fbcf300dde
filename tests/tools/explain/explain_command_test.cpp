// `vkboard explain` on the sample board, changed so that a request reaches
// each step vkfreq takes: the trace names what vkfreq's own code met there,
// and running it changes nothing on the board.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "records/parked_lists.h"
#include "records/request_list.h"
#include "support/labelled_cases.h"
#include "support/process_state.h"
#include "tools/check_board.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

// Runs the explain command on a fresh sample board for each case and looks for pieces of its
// report in the order given. A case may first change the board; the request and its options then
// go to the command with the board's directory, and the report is searched from where the last
// piece ended. Further tests compare the board's contents before and after a run, put the caller's
// list in a park, look for the same facts in the JSON form, and expect tool::CommandError for
// arguments that are no request. The cases share only the helpers that build a request list and
// fit paths to the host.
struct ExplainCase {
    const char* label;
    std::function<void(const CheckBoard&)> change;
    std::vector<std::string> arguments;  // the request first; the board's directory is added
    std::vector<std::string> shown;      // lines or pieces of lines of the trace, in this order
};
using testing::PrintTo;

// The request list of the caller with an earlier record of `name` for
// `fullPath`, after one of the next conference.
std::string listHolding(std::string_view fullPath, std::int16_t conference,
                        std::string_view name = "README.TXT") {
    // With equal conference and path, the name decides how explain takes this record. For
    // 0:README.TXT a record named OTHER.TXT makes the request a duplicate, while one named
    // readme.txt is taken for the request itself, whatever its letter case.
    RequestRecord earlier;
    earlier.state = RequestState::accepted;
    earlier.deliveryStatus = DeliveryStatus::included;
    earlier.conference = conference;
    earlier.fileName = std::string(name);
    earlier.fullPath = std::string(fullPath);
    // This copy differs only in its conference, so a test that looked at the path alone would
    // report the wrong record. It still counts in mode D: before WELCOME.TXT with its 800 bytes,
    // the two records take 2000 each, and the allowance goes from 82400 to 80400, 78400 and 77600.
    RequestRecord other = earlier;
    other.conference = static_cast<std::int16_t>(conference + 1);
    // The caller's name fills a header of fixed size and the records follow directly. The copy
    // comes first, so the record the cases ask about is record 2.
    return fixedWidth("JOHN DOE", request_list::kHeaderSize) + other.encode() + earlier.encode();
}

// `text` with each {relative/path} as the host shows that file of the board.
std::string withHostPaths(const CheckBoard& board, std::string text) {
    // Each opening brace needs its closing one, and a brace in a piece is read as a marker. The
    // JSON test, whose pieces hold literal braces, therefore searches for them without this
    // function.
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open)) {
        const std::size_t close = text.find('}', open);
        std::string path = text.substr(open + 1, close - open - 1);
#ifdef _WIN32
        // The report shows the full path with backslashes here. On other hosts the path stays as
        // written and only the braces go.
        path = (board.root() / path).make_preferred().string();
#else
        (void)board;
#endif
        text.replace(open, close - open + 1, path);
        // The search goes on behind the inserted path, so a brace in the name of the board's own
        // directory is not taken for another marker.
        open += path.size();
    }
    return text;
}

// There is no shared state here: the board is made inside the test body, so a change one case
// makes cannot reach the next.
class ExplainSteps : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(ExplainSteps, ShowWhatVkfreqMetThere) {
    const ExplainCase& c = GetParam();
    // Without an interpreter the copy plan is the same on every system.
    ScopedEnvironment noInterpreter("COMSPEC", std::nullopt);
    ScopedEnvironment driveQ("VKFREQ_DRIVE_Q", "");
    CheckBoard board;
    // A case that leaves the board as it is has an empty function, and calling an empty
    // std::function throws.
    if (c.change)
        c.change(board);
    std::vector<std::string> arguments = c.arguments;
    // The directory goes last, after any options, so a case with a level runs as 1:secret.zip
    // --security 100 DIR.
    arguments.push_back(board.root().string());
    const ToolOutput run = runToolCommand("explain", arguments);
    EXPECT_EQ(run.status, tool::kExitOk);
    // The end of the last piece found. Searching from here checks the order of the steps, and a
    // text that occurs in both delivery parts has to be found in the right one. Lines between two
    // pieces are allowed.
    std::size_t at = 0;
    for (const std::string& shown : c.shown) {
        const std::string piece = withHostPaths(board, shown);
        const std::size_t found = run.out.find(piece, at);
        // The search has to stop at the first missing piece: with nothing found there is no
        // position to go on from, and the later pieces would fail for no reason of their own.
        ASSERT_NE(found, std::string::npos) << "missing, or out of order: " << piece << "\n" << run.out;
        at = found + piece.size();
    }
}

// Cases whose host paths are written {relative/with/slashes}: shown so on
// POSIX hosts, as the full path with backslashes on Windows.
std::vector<ExplainCase> explainCases() {
    // The byte counts follow from the sample board. Level 20 allows 100 K-bytes, 100 * 1024 =
    // 102400; less the 20000 already downloaded, 82400 are left. README.TXT takes 2000 of them,
    // leaving 80400. BIGGAME.ZIP with 90000 does not fit. MOVIE.ZIP has 600000 but is free, so the
    // limit does not stop it; only the batch transfer does, where its 2675 seconds exceed the 1800
    // left. A change to the sample files or limits changes these pieces too.
    std::vector<ExplainCase> cases = {
        ExplainCase{
            "found in a directory, delivered within the limit",
            {},
            {"0:readme.txt"},
            {"Request: conference 0, \"readme.txt\", searched as \"README.TXT\"",
             "Caller: \"JOHN DOE\", security 20 (from the door interface)",
             "conference file \"CNAMES.@@@\": record size 548, 4 conferences",
             "conference 0: record at offset 2, download path list \"DLPATH.0\" -> {DLPATH.0}: exists",
             "line 1: directory \"DL\\MAIN\\\"",
             "\"DL\\MAIN\\README.TXT\" -> {DL/MAIN/README.TXT}: exists",
             "found: \"DL\\MAIN\\README.TXT\"",
             "download security \"DLSEC\" (2 entries): no entry names the directory: allowed, not free",
             "duplicate test: VK-FREQS.LST does not exist: U starts it",
             "state U stores: accepted (255)",
             "report line: \"              0             readme.txt      Request processed\"",
             "\nDelivery (mode D)\n  U adds it to VK-FREQS.LST as record 1 of 1: D handles the records in "
             "their order",
             "byte limit: \"PWRD\" line 2, level 20: 100 K-bytes = 102400 bytes",
             "downloaded: 20000 bytes (USERS.SYS offset 154): 82400 bytes left at the start of the walk",
             "record 1 (this request): size 2000 bytes, charged; 82400 bytes left before it",
             "in the packet: copied to \"WORK1\\readme.txt\" by \"COPY  DL\\MAIN\\README.TXT "
             "WORK1\\readme.txt\"",
             "no command runs: COMSPEC names no program that can run; vkfreq copies the file itself",
             "D reports \"Included in this mail packet\": copied into the packet work directory, 2000 bytes "
             "of the "
             "allowance taken, 80400 bytes left",
             "\nDelivery (mode D /BATCH, protocol \"Zmodem batch\")\n",
             "82400 bytes left at the start of the walk, and 1800 seconds for the batch transfer",
             "D reports \"Included in this mail packet\": queued for the batch protocol, its estimate of 8 "
             "of the "
             "1800 seconds left, 2000 bytes of the allowance taken, 80400 bytes left"}},
        ExplainCase{
            "found through a file index after a directory without it",
            {},
            {"0:archive.zip"},
            {"line 1: directory \"DL\\MAIN\\\"",
             "\"DL\\MAIN\\ARCHIVE.ZIP\" -> {DL/MAIN/ARCHIVE.ZIP}: no file",
             "line 2: file index \"DL\\INDEX\\MAIN.IDX\" -> {DL/INDEX/MAIN.IDX}: opened",
             "key \"ARCHIVE ZIP\", letter A: entries 1 to 2", "entry 1 \"ARCHIVE ZIP\": the name",
             "path entry 1: \"DL\\ARCHIVE\\\"",
             "\"DL\\ARCHIVE\\ARCHIVE.ZIP\" -> {DL/ARCHIVE/ARCHIVE.ZIP}: exists (U logs it in VK-FREQ.1)",
             "state U stores: accepted (255)"}},
        ExplainCase{
            "an index that does not hold the name",
            {},
            {"0:BACKUP.TXT"},
            {"key \"BACKUP  TXT\", letter B: entries 2 to 3", "entry 2 \"BACKUP  ZIP\": after the name",
             "the index does not hold the name", "nothing found", "state U stores: fileNotFound (3)",
             "report line: \"              0             BACKUP.TXT      File not found\""}},
        ExplainCase{"a drive that is not ready",
                    line("DLPATH.2", 1, "Q:\\DL\\GAMES\\"),
                    {"2:BIGGAME.ZIP"},
                    {"line 1: directory \"Q:\\DL\\GAMES\\\"",
                     "\"Q:\\DL\\GAMES\\BIGGAME.ZIP\" -> names no file: drive Q: is not ready: map it with "
                     "VKFREQ_DRIVE_Q: no file",
                     "nothing found", "state U stores: fileNotFound (3)"}},
        ExplainCase{
            "refused by the level of its directory's entry",
            {},
            {"1:secret.zip"},
            {"\"DL\\SYSOP\\SECRET.ZIP\" -> {DL/SYSOP/SECRET.ZIP}: exists",
             "download security \"DLSEC\" (2 entries): line 2 (entry 2) decides",
             "directory \"DL\\SYSOP\\\", pattern \"*.*\" (the name matches), level \"100\" read as 100, not "
             "FREE",
             "level 100 is above the caller's 20: refused, not free",
             "state U stores: insufficientSecurity (4)",
             "report line: \"              1             secret.zip      Insufficient security\""}},
        ExplainCase{
            "a download security file that cannot be read",
            [](const CheckBoard& b) {
                // Two characters over the limit of 64 that the expected message gives.
                const std::string name(66, 'S');
                // The contents are those of DLSEC, so the length of the name is the only thing
                // that keeps the file from being read.
                b.write(name, b.read("DLSEC"));
                b.replaceLine("PCBOARD.DAT", 33, name);
            },
            {"1:secret.zip"},
            {"found: \"DL\\SYSOP\\SECRET.ZIP\"",
             "download security \"" + std::string(66, 'S') +
                 "\" exists but cannot be read (its name is 66 characters long, more than the 64 of a file "
                 "vkfreq can read lines of): "}},
        ExplainCase{"the caller's level given on the command line",
                    {},
                    {"1:secret.zip", "--security", "100"},
                    {"Caller: \"JOHN DOE\", security 100 (given with --security)", "line 2 (entry 2) decides",
                     "allowed, not free", "state U stores: accepted (255)",
                     "byte limit: \"PWRD\" line 3, level 100: 10000 K-bytes = 10240000 bytes"}},
        ExplainCase{"free in its directory's entry",
                    {},
                    {"1:MOVIE.ZIP"},
                    {"line 1 (entry 1) decides", "level \"0\" read as 0, FREE", "allowed, free",
                     "state U stores: acceptedFree (254)",
                     "record 1 (this request): size 600000 bytes, free; 82400 bytes left before it",
                     "D reports \"Included in this mail packet\": copied into the packet work directory, "
                     "free of charge",
                     "D reports \"Could not copy this file\": its estimate of 2675 seconds leaves none of "
                     "the 1800 left "
                     "for the batch transfer, so it is not queued"}},
        ExplainCase{
            "a duplicate of an earlier record",
            file("VK-FREQS.LST", listHolding("DL\\MAIN\\README.TXT", 0, "OTHER.TXT")),
            {"0:README.TXT"},
            {"duplicate test: VK-FREQS.LST holds 2 records of this caller; record 2 holds conference 0 and "
             "this path: a duplicate",
             "state U stores: duplicateRequest (5)",
             "U adds it to VK-FREQS.LST as record 3 of 3: D reports \"Duplicate request\": mode U refused "
             "the "
             "request, and D lists it as refused"}},
        ExplainCase{
            "a request the list holds is judged against the records before it",
            file("VK-FREQS.LST", listHolding("DL\\MAIN\\README.TXT", 0, "readme.txt")),
            {"0:README.TXT"},
            {"duplicate test: VK-FREQS.LST holds 1 record of this caller before it; none holds conference 0 "
             "and "
             "this path",
             "state U stores: accepted (255)",
             "VK-FREQS.LST holds this request as record 2: accepted (255), included",
             "VK-FREQS.LST holds it as record 2 of 2: D handles the records in their order",
             "record 1 \"readme.txt\": \"Included in this mail packet\", 2000 bytes taken, 80400 bytes left",
             "record 2 (this request): size 2000 bytes, charged; 80400 bytes left before it"}},
        ExplainCase{
            "a list of another caller holds no duplicate",
            [](const CheckBoard& b) {
                // These records hold the very conference and path of the request, so under the
                // caller's own name they would matter to the duplicate test. Only the name in the
                // header makes them another caller's.
                std::string list = listHolding("DL\\MAIN\\README.TXT", 0);
                // SOMEBODY ELSE has 13 characters and replaces exactly 13 bytes of the padded
                // header. The header keeps its size and the records stay where they were; a name
                // of another length needs another number here.
                b.write("VK-FREQS.LST", "SOMEBODY ELSE" + list.substr(13));
            },
            {"0:README.TXT"},
            {"VK-FREQS.LST names another caller: U empties it first", "state U stores: accepted (255)"}},
        ExplainCase{
            "the caller's earlier records come first in mode D",
            file("VK-FREQS.LST", listHolding("DL\\MAIN\\README.TXT", 0)),
            {"0:WELCOME.TXT"},
            {"duplicate test: VK-FREQS.LST holds 2 records of this caller; none holds conference 0 "
             "and this path\n",
             "state U stores: accepted (255)", "U adds it to VK-FREQS.LST as record 3 of 3",
             "record 1 \"README.TXT\": \"Included in this mail packet\", 2000 bytes taken, 80400 bytes left",
             "record 2 \"README.TXT\": \"Included in this mail packet\", 2000 bytes taken, 78400 bytes left",
             "record 3 (this request): size 800 bytes, charged; 78400 bytes left before it",
             "D reports \"Included in this mail packet\": copied into the packet work directory, 800 bytes "
             "of the allowance taken, 77600 bytes left"}},
        ExplainCase{
            "over the byte limit",
            {},
            {"2:BIGGAME.ZIP"},
            {"record 1 (this request): size 90000 bytes, charged; 82400 bytes left before it",
             "D reports \"Exceeds download byte limits\": its 90000 bytes do not fit the 82400 bytes left of "
             "the limit of 102400 bytes: USERS.SYS counts 20000 bytes downloaded\n"}},
        ExplainCase{"a conference the board does not have",
                    {},
                    {"12:FARAWAY.ZIP"},
                    {"4 conferences", "state U stores: conferenceOutOfRange (1)",
                     "report line: \"              12            FARAWAY.ZIP     Conference out of range\""}},
        ExplainCase{"a conference without its download path list",
                    removed("DLPATH.3"),
                    {"3:ANY.ZIP"},
                    {"download path list \"DLPATH.3\" -> {DLPATH.3}: no file",
                     "state U stores: downloadPathNotAvailable (2)"}},
        ExplainCase{
            "nothing found: an index of the conference does not list it",
            file("DL/ARCHIVE/NEWFILE.ZIP", "x"),
            {"0:NEWFILE.ZIP"},
            {"key \"NEWFILE ZIP\", letter N: no name of the index begins so", "nothing found",
             "state U stores: fileNotFound (3)",
             "elsewhere: \"DL\\ARCHIVE\\NEWFILE.ZIP\" lies in a directory of the file index "
             "\"DL\\INDEX\\MAIN.IDX\" (line 2), which does not list it; to do: rebuild the index in the "
             "board's directory: vkboard index \"DL\\INDEX\\MAIN.IDX\" \"DL\\ARCHIVE\"\n"}},
        ExplainCase{"nothing found: asked in the wrong conference",
                    {},
                    {"0:BIGGAME.ZIP"},
                    {"nothing found",
                     "elsewhere: conference 2's download areas hold \"DL\\GAMES\\BIGGAME.ZIP\"; "
                     "to do: ask for it in conference 2: vkboard explain 2:BIGGAME.ZIP\n"}},
        ExplainCase{
            "nothing found: a directory below an area holds it",
            file("DL/GAMES/OLD/OLDGAME.ZIP", "x"),
            {"2:OLDGAME.ZIP"},
            {"nothing found",
             "elsewhere: \"DL\\GAMES\\OLD\\OLDGAME.ZIP\" lies one directory below \"DL\\GAMES\\\", one "
             "of the download areas of \"DLPATH.2\" (line 1): vkfreq looks for a name in an area itself, "
             "never below it; to do: name \"DL\\GAMES\\OLD\\\" on a line of \"DLPATH.2\", or move the "
             "file into \"DL\\GAMES\\\"\n"}},
        ExplainCase{"no PCBOARD.DAT",
                    removed("PCBOARD.DAT"),
                    {"0:README.TXT"},
                    {"PCBOARD.DAT is missing: mode U ends at once"}}};
#ifndef _WIN32
    // On Windows letter case is the file system's affair: no component differs.
    cases.push_back(  // On Windows letter case is the file system's affair: no component differs.
        ExplainCase{
            "letter case taken from the disk",
            [](const CheckBoard& b) { std::filesystem::rename(b.root() / "DL/MAIN", b.root() / "DL/Main"); },
            {"0:README.TXT"},
            {"\"DL\\MAIN\\README.TXT\" -> {DL/Main/README.TXT} (letter case from the disk: \"Main\" for "
             "\"MAIN\"): exists",
             "state U stores: accepted (255)"}});
#endif
    return cases;
}

// The cases are built before the tests run, when no board exists yet. That is why a case carries
// its change as a function, which the test calls with its own board. The labels become test names,
// which googletest requires to be unique, so no two cases may share one.
INSTANTIATE_TEST_SUITE_P(SampleBoard, ExplainSteps, ::testing::ValuesIn(explainCases()),
                         [](const auto& test) { return testing::caseName(test.param.label); });

TEST(ExplainCommand, WritesNothingAndLocksNothing) {
    CheckBoard board;
    board.write("VK-FREQS.LST", listHolding("DL\\MAIN\\README.TXT", 0));
    // Taken after the list is written, so the comparison at the end covers the caller's list as
    // well as the sample files.
    const auto before = board.contents();
    // Through an index (whose hits U logs), and a file U accepts (which D copies).
    for (const char* request : {"0:archive.zip", "0:WELCOME.TXT", "2:STUCK.ZIP"}) {
        SCOPED_TRACE(request);
        EXPECT_EQ(runToolCommand("explain", {request, board.root().string()}).status, tool::kExitOk);
        // The JSON form runs on the same board as the text form, so a write by either would show
        // in the one comparison after the loop.
        EXPECT_EQ(runToolCommand("explain", {request, board.root().string(), "--json"}).status,
                  tool::kExitOk);
    }
    EXPECT_EQ(board.contents(), before);
}

// With a park, U brings the caller's parked list back before it judges, and
// D walks it: explain does the same, in memory, and the park keeps the list.
TEST(ExplainCommand, TakesTheCallersListFromThePark) {
    ScopedEnvironment noInterpreter("COMSPEC", std::nullopt);
    // The park is named relative to the board, and the parked list is written into that same PARK
    // directory below.
    ScopedEnvironment park("VKFREQ_PARK", "PARK\\");
    CheckBoard board;
    // Record 1 of this list is for conference 3 and record 2 is the request itself. That is why
    // the report counts one record before it and finds the request as record 2 of 2.
    const std::string callers = listHolding("DL\\GAMES\\BIGGAME.ZIP", 2, "BIGGAME.ZIP");
    // The name of a parked list is derived from the list's header, so the test cuts the header off
    // the front and asks parked_list for the name. A name made up here might not be the one
    // explain looks for.
    board.write("PARK/" + parked_list::fileName(callers.substr(0, request_list::kHeaderSize), 0), callers);
    // Another caller's list holds the place of VK-FREQS.LST, with the name swapped byte for byte
    // as in the case above. If explain judged by this file and not by the parked one, the pieces
    // below would be missing.
    board.write("VK-FREQS.LST", "SOMEBODY ELSE" + callers.substr(13));
    const auto before = board.contents();
    const ToolOutput run = runToolCommand("explain", {"2:BIGGAME.ZIP", board.root().string()});
    for (const char* piece :
         {"duplicate test: VK-FREQS.LST (brought back from the park) holds 1 record of this "
          "caller before it",
          "VK-FREQS.LST holds this request as record 2: accepted (255), included",
          "VK-FREQS.LST holds it as record 2 of 2: D handles the records in their order"}) {
        EXPECT_NE(run.out.find(piece), std::string::npos) << piece << "\n" << run.out;
    }
    // Bringing the list back must happen in memory only: the park still holds its file, and
    // VK-FREQS.LST still names the other caller.
    EXPECT_EQ(board.contents(), before);
}

TEST(ExplainCommand, JsonCarriesTheSameSteps) {
    CheckBoard board;
    const ToolOutput run = runToolCommand("explain", {"0:archive.zip", "--json", board.root().string()});
    for (const char* piece :
         {"{\"conference\":0,\"name\":\"archive.zip\",\"searchedAs\":\"ARCHIVE.ZIP\",",
          "\"search\":[{\"line\":1,\"directory\":\"DL\\\\MAIN\\\\\",\"fullPath\":\"DL\\\\MAIN\\\\ARCHIVE."
          "ZIP\",",
          "{\"line\":2,\"index\":{\"file\":\"DL\\\\INDEX\\\\MAIN.IDX\",",
          "\"key\":\"ARCHIVE "
          "ZIP\",\"bucket\":1,\"low\":1,\"high\":2,\"probes\":[{\"entry\":1,\"key\":\"ARCHIVE "
          "ZIP\",\"order\":0}],\"pathNumber\":1,\"directory\":\"DL\\\\ARCHIVE\\\\\"}",
          "\"exists\":true}],\"hitLog\":\"VK-FREQ.1\",\"found\":\"DL\\\\ARCHIVE\\\\ARCHIVE.ZIP\",",
          "\"state\":\"accepted\",\"stateCode\":255,",
          "\"delivery\":{\"record\":1,\"added\":true,\"packet\":{\"securityLevelTable\":\"PWRD\",",
          "\"before\":[],\"size\":30000,\"charged\":true,\"bytesLeftBefore\":82400,\"bytesLeftAfter\":52400,",
          "\"message\":\"Included in this mail packet\",", "\"batch\":{"}) {
        EXPECT_NE(run.out.find(piece), std::string::npos) << piece << "\n" << run.out;
    }
    EXPECT_EQ(run.out.back(), '\n');
}

// The message is a piece of the error's text, not the whole of it, so the wording around it may
// change.
struct RefusalCase {
    const char* label;
    std::vector<std::string> arguments;
    std::string message;
};

// The last values lie just past or clearly past a limit. ABCDEFGHIJKLM has 13 characters where 12
// are allowed, and 40000 exceeds 32767, the largest signed 16-bit number, though it would fit an
// unsigned one. That level is also given in the form with an equals sign, so both ways of writing
// the option are covered.
TEST(ExplainCommand, RefusesWhatIsNoRequest) {
    // An empty directory is enough, because the refusal has to come from the arguments. Only the
    // case with two directories uses it.
    TempDir temp;
    const std::vector<RefusalCase> cases = {
        {"no request", {}, "expects CONF:NAME"},
        {"no colon", {"README.TXT"}, "\"README.TXT\" is not CONF:NAME"},
        {"a name of 13 bytes", {"0:ABCDEFGHIJKLM"}, "a requested name holds at most 12 characters"},
        {"a level that is no number", {"0:A", "--security", "high"}, "--security takes a level"},
        {"a level above 16 bits", {"0:A", "--security=40000"}, "--security takes a level"},
        {"two directories", {"0:A", temp.path().string(), temp.path().string()}, "expects at most one DIR"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            runToolCommand("explain", c.arguments);
            // Reached only when the command returns normally. Without this line a command that
            // accepted bad arguments would pass the test, since the message is checked only in the
            // handler.
            ADD_FAILURE() << "no refusal";
        } catch (const tool::CommandError& refusal) {
            EXPECT_NE(std::string(refusal.what()).find(c.message), std::string::npos) << refusal.what();
        }
    }
}

}  // namespace
}  // namespace vkfreq::testing
