#include "check/board_config_check.h"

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
    std::string_view what;
    std::string text;   // the line as read
    std::string named;  // the file it leads to
    Severity severity;  // of a missing file
    std::string_view consequence;
};

}  // namespace

void checkBoardConfig(BoardFacts& facts, FindingList& findings) {
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file(kBoardConfigurationFile);
    if (!host.fileExists(file)) {
        findings.add(Severity::error, file, "", "is missing: every mode of vkfreq ends at once without it",
                     "check in the directory vkfreq runs in, the one that holds PCBOARD.DAT");
        return;
    }
    const int lines = countLines(host, file);
    if (lines < 0) {
        findings.add(Severity::error, file, "",
                     "cannot be read (" + readFailure(tools, file) + "): every line counts as empty");
        return;
    }
    const BareLineFeeds bare = bareLineFeeds(readWholeFile(tools, file));
    if (bare.count > 0) {
        // Every line after the first CR-less end runs into one: what lines 30
        // to 91 name is nothing a finding per line could tell.
        findings.add(
            Severity::error, file, linePlace(bare.firstLine),
            counted(bare.count, "line ends", "lines end") +
                " with LF alone, from this line on: vkfreq needs CR LF line ends, and reads the lines up "
                "to a CR as one, so the lines it uses (30 to 33 and 91) are not where it looks: mode U "
                "ends before its first request, mode D delivers nothing",
            "end every line with CR LF");
        return;
    }
    BoardPaths paths = readBoardPaths(host);
    facts.paths = paths;
    const std::string callerLog = callerLogName(paths);

    const NamedFile named[] = {
        {kCallerLogBaseLine, "caller log", paths.callerLogBase, callerLog, Severity::warning,
         "mode R starts a new caller log there instead of adding to the board's"},
        {kConferenceFileLine, "conference file", paths.conferenceFile,
         paths.conferenceFile + std::string(kConferenceFileSuffix), Severity::error,
         "mode U ends before its first request"},
        {kSecurityLevelFileLine, "security-level table", paths.securityLevelFile, paths.securityLevelFile,
         Severity::error, "mode D delivers nothing"},
        {kDownloadSecurityFileLine, "download security file", paths.downloadSecurityFile,
         paths.downloadSecurityFile, Severity::warning,
         "every file found is allowed to every caller, and none is free"},
    };
    for (const NamedFile& entry : named) {
        std::string place = linePlace(entry.line);
        std::string what(entry.what);
        if (entry.line > lines) {
            findings.add(Severity::error, file, place,
                         "the file ends before this line (it has " + counted(lines, "line", "lines") +
                             "), which names the " + what + ": " + std::string(entry.consequence),
                         "name the " + what + " on line " + std::to_string(entry.line));
        } else if (entry.text.empty()) {
            findings.add(
                Severity::error, file, place,
                "the line is empty, but it names the " + what + ": " + std::string(entry.consequence),
                "name the " + what + " on line " + std::to_string(entry.line));
        } else if (!host.fileExists(entry.named)) {
            std::string blanks = entry.text != trimBoth(entry.text)
                                     ? " (the blanks at the start or end of the line are part of the name)"
                                     : "";
            findings.add(entry.severity, file, place,
                         "the " + what + " " + quoted(entry.named) + " does not exist" + blanks +
                             driveHint(tools, entry.named) + ": " + std::string(entry.consequence),
                         "correct line " + std::to_string(entry.line) + " or put the file in place");
        }
    }
    if (kCallerLogNumberLine > lines) {
        findings.add(Severity::warning, file, linePlace(kCallerLogNumberLine),
                     "the file ends before this line (it has " + counted(lines, "line", "lines") +
                         "), which gives the caller log number: vkfreq takes 0, so the caller log is " +
                         quoted(callerLog),
                     "give the node's caller log number on line 91");
    } else {
        OpenFile dat(host, file, platform::OpenMode::readOnly, true);
        std::string text;
        for (int line = 1; line <= kCallerLogNumberLine; ++line) text = dat.readLine();
        if (!isIntegerText(text)) {
            findings.add(Severity::warning, file, linePlace(kCallerLogNumberLine),
                         "the caller log number " + quoted(text) + " is not a number: vkfreq takes " +
                             decimalText(paths.callerLogNumber) + ", so the caller log is " +
                             quoted(callerLog),
                         "write the node's caller log number on line 91");
        }
    }
}

}  // namespace vkfreq::tool
