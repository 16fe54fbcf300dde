// `vkboard check` as a sysop runs it: the sample boards come out clean, the
// report groups its findings by file and counts them, --json carries the
// same findings, and the board's directory decides what the names mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/command.h"
#include "common/text_output.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "tools/check_board.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

// Runs the check command on boards in temporary directories and compares its report, its JSON and
// its exit status with the faults planted there. In-process runs go through CheckBoard::check or
// runToolCommand; runVkboard starts the program itself where its output streams or starting
// directory matter. findingsOf splits the text report into file, severity and text, which the
// helpers here count and search. A test edits its board first and runs the check afterwards, since
// the findings come from the files as they stand at that moment.
int countOf(const std::vector<ReportedFinding>& findings, std::string_view severity) {
    return static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                          [&](const ReportedFinding& f) { return f.severity == severity; }));
}

// Line feeds at the end are dropped first, so "a\nb\n\n" gives "b". Both searches lean on npos + 1
// being 0: a text of line feeds alone gives an empty string, and a text of one line comes back
// whole.
std::string lastLine(const std::string& text) {
    std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
    return trimmed.substr(trimmed.rfind('\n') + 1);
}

// The search moves on by one character, not by the length of the piece, so overlapping matches
// count too: "aa" occurs twice in "aaa".
std::size_t occurrences(const std::string& text, std::string_view piece) {
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
    return count;
}

// The sample board names a download path list for conference 3 that it never
// made, to show a request there: the one warning of a board otherwise clean.
TEST(CheckCommand, BoardsTheDemoLeavesBehindHaveNothingWrongButTheirMissingPathListInEitherNameForm) {
    for (bool dosNames : {false, true}) {
        SCOPED_TRACE(dosNames ? "DOS names on drive C" : "relative names");
        TempDir temp;
        const std::filesystem::path board = temp.path() / "board";
        std::vector<std::string> demo = {"demo", board.string()};
        if (dosNames)
            demo.push_back("--dos-names");
        const platform::ChildResult made = runVkboard(temp.path(), demo);
        // An assertion that ends the test, because without a finished demo board the checks below
        // would only report errors that follow from this one.
        ASSERT_EQ(made.exitCode, tool::kExitOk);
        // The demo tells how to map the drive its files name, as this check does.
        EXPECT_EQ(made.standardOutput.find("VKFREQ_DRIVE_C=") != std::string::npos, dosNames);
        if (dosNames) {
            EXPECT_NE(made.standardOutput.find("export VKFREQ_DRIVE_C='" + board.string() + "'"),
                      std::string::npos);
        }

        // Set before the check runs and to the same directory the export line above names, so that
        // names on drive C lead back into this board. It lasts for one pass of the loop.
        ScopedEnvironment drive("VKFREQ_DRIVE_C", dosNames ? std::optional(board.string()) : std::nullopt);
        const ToolOutput run = runToolCommand("check", {board.string()});
        const std::vector<ReportedFinding> findings = findingsOf(run.out);
        // One warning and no error give the warning status; the infos expected below do not raise
        // it.
        EXPECT_EQ(run.status, tool::kExitWarnings) << run.out;
        EXPECT_EQ(countOf(findings, "error"), 0) << run.out;
        ASSERT_EQ(countOf(findings, "warning"), 1) << run.out;
        EXPECT_NE(run.out.find("warning: conference 3: the download path list"), std::string::npos)
            << run.out;
        EXPECT_GT(countOf(findings, "info"), 0) << run.out;
    }
}

TEST(CheckCommand, ReportGroupsFindingsUnderTheirFileAndCountsThem) {
    CheckBoard board;
    board.replaceLine("PCBOARD.DAT", 91, "X1");
    // The blank after *.* is the planted fault. The search below finds the finding by the pattern
    // quoted together with that blank.
    board.replaceLine("DLSEC", 2, "DL\\SYSOP\\,*.* ,100,-");
    const ToolOutput run = board.check();
    EXPECT_EQ(run.status, tool::kExitError);
    EXPECT_NE(
        run.out.find("\nPCBOARD.DAT\n  warning: line 30: the caller log \"LOGS\\CALLER0\" does not exist: "
                     "mode R starts a new caller log there instead of adding to the board's; to do: correct "
                     "line 30 or put the file in place\n"
                     "  warning: line 91: "),
        std::string::npos)
        << run.out;
    const std::vector<ReportedFinding> findings = findingsOf(run.out);
    const auto pattern = std::find_if(findings.begin(), findings.end(), [](const ReportedFinding& finding) {
        return finding.text.find("\"*.* \"") != std::string::npos;
    });
    // The iterator is dereferenced next, so a missing finding has to end the test here.
    ASSERT_NE(pattern, findings.end()) << run.out;
    EXPECT_EQ(pattern->file, "DLSEC");
    // Only a count of exactly 1 goes without the plural s: 0 gives "0 errors", 1 gives "1 error".
    // The expected last line is built from the parsed findings, so it compares the report's
    // summary with its own body.
    auto counted = [&](std::string_view severity) {
        int count = countOf(findings, severity);
        return std::to_string(count) + " " + std::string(severity) + (count == 1 ? "" : "s");
    };
    EXPECT_EQ(lastLine(run.out), counted("error") + ", " + counted("warning") + ", " + counted("info"));
}

TEST(CheckCommand, JsonCarriesTheSameFindingsAndTheStatus) {
    CheckBoard board;
    board.replaceLine("PCBOARD.DAT", 32, "NOPWRD");
    board.replaceLine("DLSEC", 1, "DL\\FREE\\,*.*,0");
    // Both forms come from the same unchanged board, so their findings can be compared by number.
    const ToolOutput text = board.check();
    const ToolOutput json = board.check({"--json"});
    const std::vector<ReportedFinding> findings = findingsOf(text.out);
    EXPECT_EQ(json.status, text.status);
    // Counting the key counts the findings: quotes inside a problem text are escaped in JSON, so
    // such a text cannot add a match.
    EXPECT_EQ(occurrences(json.out, "\"severity\":"), findings.size());
    EXPECT_EQ(occurrences(json.out, "\"severity\":\"error\""),
              static_cast<std::size_t>(countOf(findings, "error")));
    EXPECT_NE(
        json.out.find("{\"code\":\"security-level-table.missing\",\"severity\":\"error\",\"file\":"
                      "\"PCBOARD.DAT\",\"place\":\"line 32\",\"problem\":"
                      "\"the security-level table \\\"NOPWRD\\\" does not exist: mode D delivers nothing\","),
        std::string::npos)
        << json.out;
    // The closing brace in the searched text holds the status to the end of its object.
    EXPECT_NE(json.out.find("\"exitStatus\":2}"), std::string::npos) << json.out;
}

TEST(CheckCommand, NamesAreTakenFromTheBoardsDirectoryAsVkfreqTakesThem) {
    // A board whose own path is longer than any name vkfreq can open: only
    // names relative to its directory stay within the limit.
    TempDir temp;
    // The two long names, "board" and the separators come to 128 characters, on top of the
    // temporary directory's own path.
    const std::filesystem::path deep = temp.path() / std::string(60, 'd') / std::string(60, 'e');
    std::filesystem::create_directories(deep);
    CheckBoard sample;
    std::filesystem::copy(sample.root(), deep / "board", std::filesystem::copy_options::recursive);
    // The check runs inside the test process, where a working directory left changed would shift
    // the relative paths of whatever runs next.
    const std::filesystem::path before = std::filesystem::current_path();

    const ToolOutput run = runToolCommand("check", {(deep / "board").string()});
    EXPECT_EQ(run.status, tool::kExitOk) << run.out;
    EXPECT_EQ(std::filesystem::current_path(), before);

    // Without a directory argument the check takes the one it is started in, so the child process
    // starts in the board itself.
    const platform::ChildResult here = runVkboard(deep / "board", {"check"});
    EXPECT_EQ(here.exitCode, tool::kExitOk) << here.standardOutput;
}

// The report of a board on which check finds one error or warning alone.
std::string reportOfOneFault(const CheckBoard& board) {
    const ToolOutput run = board.check();
    const std::vector<ReportedFinding> findings = findingsOf(run.out);
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value. Infos
    // are left out of the sum, as a board without faults has them too.
    EXPECT_EQ(countOf(findings, "error") + countOf(findings, "warning"), 1) << run.out;
    return run.out;
}

// A fault that every later name repeats is told once, with its fix.
TEST(CheckCommand, OneCauseGivesOneFinding) {
    // Covers the whole test, so that a mapping of drive Q in the environment of whoever runs it
    // cannot make the drive ready.
    ScopedEnvironment driveQ("VKFREQ_DRIVE_Q", "");
    {
        SCOPED_TRACE("a drive that is not ready");
        CheckBoard board;
        const char* lines[] = {"Q:\\LOGS\\CALLER", "Q:\\CNAMES", "Q:\\PWRD", "Q:\\DLSEC"};
        for (int k = 0; k < 4; ++k) board.replaceLine("PCBOARD.DAT", 30 + k, lines[k]);
        const std::string report = reportOfOneFault(board);
        EXPECT_NE(
            report.find("error: line 30: drive Q: is not ready (VKFREQ_DRIVE_Q maps no directory to it), so "
                        "nothing the board names on it exists for vkfreq: 4 names of the board lie on it "
                        "(PCBOARD.DAT line 30, line 31, line 32, line 33); to do: map the drive in the "
                        "environment the door gives vkfreq: VKFREQ_DRIVE_Q=" +
                        tool::commandWord(board.root().string()) + "\n"),
            std::string::npos)
            << report;
        EXPECT_NE(board.check({"--json"}).out.find("{\"code\":\"drive.not-ready\",\"severity\":\"error\""),
                  std::string::npos);
    }
    {
        SCOPED_TRACE("a line inserted into PCBOARD.DAT");
        CheckBoard board;
        std::string dat = board.read("PCBOARD.DAT");
        board.write("PCBOARD.DAT", "A LINE OF ITS OWN\r\n" + dat);
        const std::string report = reportOfOneFault(board);
        EXPECT_NE(
            report.find("error: line 30: the lines vkfreq reads lie 1 line further down: line 31 names the "
                        "caller log \"LOGS\\CALLER\", line 32 the conference file \"CNAMES\", line 33 the "
                        "security-level table \"PWRD\" and line 34 the download security file \"DLSEC\", so "
                        "vkfreq takes the wrong names from lines 30 to 33 and 91"),
            std::string::npos)
            << report;
        EXPECT_NE(report.find("; to do: remove the line added before line 30\n"), std::string::npos)
            << report;
        board.write("PCBOARD.DAT", dat.substr(dat.find("\r\n") + 2));
        EXPECT_NE(
            board.check().out.find("lie 1 line further up: line 29 names the caller log \"LOGS\\CALLER\""),
            std::string::npos);
    }
}

#ifndef _WIN32
// Windows holds no name with bytes below 32.
TEST(CheckCommand, ShowsTheBytesOfNamesOfACallersOrTheBoardsMakingEscaped) {
    CheckBoard board;
    // The name holds an escape sequence that sets a terminal's title, ended by the BEL byte. The
    // content is that of the sample's own request list, so only the name is unusual.
    board.write("WORK1/\x1b]0;owned\x07.REQ", board.read("WORK1/DEMO.REQ"));  // the caller's upload
    board.remove("WORK1/DEMO.REQ");
    board.write("DL/MAIN/\x1b[2Jx.zip", "x");  // a heading of its own: X.ZIP takes its requests
    board.write("DL/MAIN/\x1b[2JX.ZIP", "x");
    const ToolOutput run = board.check();
    EXPECT_TRUE(onlyPrintable(run.out)) << run.out;
    EXPECT_NE(run.out.find("the packet work directory holds \\x1B]0;owned\\x07.REQ"), std::string::npos)
        << run.out;
    // Of the two backslashes before x1B the first ends the directory and the second begins the
    // escaped byte. The line feeds on both sides make this a heading that fills its line.
    EXPECT_NE(run.out.find("\nDL\\MAIN\\\\x1B[2Jx.zip\n"), std::string::npos) << run.out;
    EXPECT_TRUE(onlyPrintable(board.check({"--json"}).out));
}
#endif

TEST(CheckCommand, ADirThatIsNoDirectoryIsRefused) {
    TempDir temp;
    temp.write("file", "x");
    // In-process the refusal arrives as an exception; the program run below turns it into one line
    // on standard error and the error status.
    EXPECT_THROW(runToolCommand("check", {temp.file("file")}), tool::CommandError);
    const platform::ChildResult run = runVkboard(temp.path(), {"check", "missing", "--json"});
    EXPECT_EQ(run.exitCode, tool::kExitError);
    EXPECT_EQ(run.standardError,
              "vkboard check: " + (temp.path() / "missing").string() + " is not a directory\n");
    // Even with --json nothing goes to standard output, so a reader of the JSON gets no half-made
    // object.
    EXPECT_EQ(run.standardOutput, "");
}

}  // namespace
}  // namespace vkfreq::testing
