#include "check/board_config_check.h"

#include <array>
#include <optional>

#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/text_output.h"
#include "completion/caller_log.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

using namespace board_config;

struct NamedFile {
    int line;
    std::optional<FindingCode> code;  // of the file missing; none for one told elsewhere
    std::string_view what;
    std::string text;   // the line as read
    std::string named;  // the file it leads to
    Severity severity;  // of a missing file
    std::string_view consequence;
};

// The farthest a line added or lost above line 30 is looked for.
constexpr int kLargestShift = 3;

// The directory part of a name, with its separator: "" for a name without one.
std::string directoryPart(std::string_view name) {
    const std::size_t end = name.find_last_of("\\/:");
    return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

bool directoryExists(platform::ToolHost& tools, std::string_view directory) {
    return hostDirectoryOf(tools, directory.empty() ? std::string_view(".\\") : directory).has_value();
}

// The names lines 30 to 33 give when read `shift` lines further down, and
// how many of them lead to what such a line names.
struct ShiftedReading {
    int shift = 0;
    std::array<std::string, 4> lines;  // caller log base, conference file, level table, download security
    int fitting = 0;
    bool conferenceFileFits = false;
};

ShiftedReading readShifted(BoardFacts& facts, const std::vector<std::string>& lines, int shift) {
    platform::Host& host = facts.host;
    ShiftedReading reading;
    reading.shift = shift;
    for (int k = 0; k < 4; ++k) {
        const int line = kCallerLogBaseLine + shift + k;  // from 1
        if (line >= 1 && line <= static_cast<int>(lines.size()))
            reading.lines[static_cast<std::size_t>(k)] = lines[static_cast<std::size_t>(line - 1)];
    }
    const auto& [callerLog, conferences, levels, security] = reading.lines;
    reading.conferenceFileFits =
        !conferences.empty() && host.fileExists(conferences + std::string(kConferenceFileSuffix));
    reading.fitting = (reading.conferenceFileFits ? 1 : 0) +
                      (!levels.empty() && host.fileExists(levels) ? 1 : 0) +
                      (!security.empty() && host.fileExists(security) ? 1 : 0) +
                      (!callerLog.empty() && directoryExists(facts.tools, directoryPart(callerLog)) ? 1 : 0);
    return reading;
}

// The lines of the text as vkfreq reads lines: up to each CR.
std::vector<std::string> linesOf(platform::Host& host, const std::string& file, int count) {
    OpenFile dat(host, file, platform::OpenMode::readOnly, true);
    std::vector<std::string> lines;
    for (int line = 1; line <= count; ++line) lines.push_back(dat.readLine());
    return lines;
}

// True when the lines vkfreq reads are where another line count puts them:
// a line added or lost above them moves every one, and what each then names
// would be reported as a fault of its own.
bool reportShiftedLines(BoardFacts& facts, FindingList& findings, const std::string& file, int lines) {
    const std::vector<std::string> text = linesOf(facts.host, file, lines);
    const ShiftedReading asRead = readShifted(facts, text, 0);
    if (asRead.conferenceFileFits)
        return false;
    ShiftedReading best = asRead;
    for (int shift = -kLargestShift; shift <= kLargestShift; ++shift) {
        const ShiftedReading reading = readShifted(facts, text, shift);
        if (shift != 0 && reading.conferenceFileFits && reading.fitting > best.fitting)
            best = reading;
    }
    if (best.shift == 0 || best.fitting < 2)
        return false;
    const int moved = best.shift > 0 ? best.shift : -best.shift;
    const std::string lineCount = counted(moved, "line", "lines");
    const std::string which = moved == 1 ? std::string("line") : lineCount;
    auto at = [&](int k) { return std::to_string(kCallerLogBaseLine + best.shift + k); };
    findings.add(Severity::error, "board-config.lines-shifted", file, linePlace(kCallerLogBaseLine),
                 "the lines vkfreq reads lie " + lineCount +
                     (best.shift > 0 ? " further down" : " further up") + ": line " + at(0) +
                     " names the caller log " + tool::quoted(best.lines[0]) + ", line " + at(1) +
                     " the conference file " + tool::quoted(best.lines[1]) + ", line " + at(2) +
                     " the security-level table " + tool::quoted(best.lines[2]) + " and line " + at(3) +
                     " the download security file " + tool::quoted(best.lines[3]) +
                     ", so vkfreq takes the wrong names from lines 30 to 33 and 91: mode U " +
                     "ends before its first request and mode D delivers nothing",
                 best.shift > 0 ? "remove the " + which + " added before line 30"
                                : "put back the " + which + " missing before line 30");
    return true;
}

}  // namespace

void checkBoardConfig(BoardFacts& facts, FindingList& findings) {
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file(kBoardConfigurationFile);
    if (!host.fileExists(file)) {
        findings.add(Severity::error, "board-config.missing", file, "",
                     "is missing: every mode of vkfreq ends at once without it",
                     "check in the directory vkfreq runs in, the one that holds PCBOARD.DAT");
        return;
    }
    const int lines = countLines(host, file);
    if (lines < 0) {
        findings.add(Severity::error, "board-config.unreadable", file, "",
                     "cannot be read (" + readFailure(tools, file) + "): every line counts as empty");
        return;
    }
    const BareLineFeeds bare = bareLineFeeds(readWholeFile(tools, file));
    if (bare.count > 0) {
        // Every line after the first CR-less end runs into one: what lines 30
        // to 91 name is nothing a finding per line could tell.
        checkLineEnds(
            tools, findings, Severity::error, "board-config.lf-line-ends", file, readWholeFile(tools, file),
            "reads the lines up to a CR as one, so the lines it uses (30 to 33 and 91) are not where it "
            "looks: mode U ends before its first request, mode D delivers nothing");
        return;
    }
    if (reportShiftedLines(facts, findings, file, lines))
        return;
    BoardPaths paths = readBoardPaths(host);
    facts.paths = paths;
    const std::string callerLog = callerLogName(paths);

    const NamedFile named[] = {
        {kCallerLogBaseLine, FindingCode("caller-log.missing"), "caller log", paths.callerLogBase, callerLog,
         Severity::warning, "mode R starts a new caller log there instead of adding to the board's"},
        {kConferenceFileLine, FindingCode("conference-file.missing"), "conference file", paths.conferenceFile,
         paths.conferenceFile + std::string(kConferenceFileSuffix), Severity::error,
         "mode U ends before its first request"},
        {kSecurityLevelFileLine, FindingCode("security-level-table.missing"), "security-level table",
         paths.securityLevelFile, paths.securityLevelFile, Severity::error, "mode D delivers nothing"},
        // Whether a missing one opens protected directories is told with the
        // download security file, once the download areas are known.
        {kDownloadSecurityFileLine, std::nullopt, "download security file", paths.downloadSecurityFile,
         paths.downloadSecurityFile, Severity::error, "every file found is allowed to every caller"},
    };
    for (const NamedFile& entry : named) {
        std::string place = linePlace(entry.line);
        std::string what(entry.what);
        if (entry.line > lines) {
            findings.add(Severity::error, "board-config.line-missing", file, place,
                         "the file ends before this line (it has " + counted(lines, "line", "lines") +
                             "), which names the " + what + ": " + std::string(entry.consequence),
                         "name the " + what + " on line " + std::to_string(entry.line));
        } else if (entry.text.empty()) {
            findings.add(
                Severity::error, "board-config.line-empty", file, place,
                "the line is empty, but it names the " + what + ": " + std::string(entry.consequence),
                "name the " + what + " on line " + std::to_string(entry.line));
        } else if (entry.code && !host.fileExists(entry.named) &&
                   !facts.onUnreadyDrive(findings, entry.named, file, place)) {
            const std::string blanks =
                entry.text != trimBoth(entry.text)
                    ? " (the blanks at the start or end of the line are part of the name)"
                    : "";
            const std::string directory = directoryPart(entry.named);
            if (entry.line == kCallerLogBaseLine && !directoryExists(tools, directory)) {
                findings.add(
                    Severity::warning, "caller-log.directory-missing", file, place,
                    "the caller log " + tool::quoted(entry.named) +
                        " does not exist, nor does its directory " + tool::quoted(directory) + blanks +
                        ": mode R cannot create the log and writes no caller-log line at all (it still "
                        "marks the requests completed and counts them in USERS.SYS)",
                    "create the directory " + tool::quoted(directory) + ", or correct line 30");
                continue;
            }
            findings.add(entry.severity, *entry.code, file, place,
                         "the " + what + " " + tool::quoted(entry.named) + " does not exist" + blanks + ": " +
                             std::string(entry.consequence),
                         "correct line " + std::to_string(entry.line) + " or put the file in place");
        }
    }
    if (kCallerLogNumberLine > lines) {
        findings.add(Severity::warning, "board-config.caller-log-number-missing", file,
                     linePlace(kCallerLogNumberLine),
                     "the file ends before this line (it has " + counted(lines, "line", "lines") +
                         "), which gives the caller log number: vkfreq takes 0, so the caller log is " +
                         tool::quoted(callerLog),
                     "give the node's caller log number on line 91");
    } else {
        const std::string text = linesOf(host, file, kCallerLogNumberLine).back();
        if (!isIntegerText(text)) {
            findings.add(Severity::warning, "board-config.caller-log-number-not-a-number", file,
                         linePlace(kCallerLogNumberLine),
                         "the caller log number " + tool::quoted(text) + " is not a number: vkfreq takes " +
                             decimalText(paths.callerLogNumber) + ", so the caller log is " +
                             tool::quoted(callerLog),
                         "write the node's caller log number on line 91");
        }
    }
}

}  // namespace vkfreq::tool
