/*
 * Checks the download security file against the download areas and directories already gathered in
 * BoardFacts, which must be complete before checkDownloadSecurity is called. It reads the entries
 * in sequence with the board's own reader, and sets aside those that are shifted off their lines,
 * end in a blank or repeat a directory. Each remaining entry is compared with the areas in two
 * ways: as text, which decides whether it applies, and as a host directory, which shows where the
 * same place is written otherwise. The helpers turn the differences into findings.
 */
#include "check/download_security_check.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/text_output.h"
#include "intake/download_security.h"
#include "platform/host.h"
#include "records/report_file.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

using namespace download_security;

// What every caller gets where an entry that keeps callers out does not apply.
constexpr std::string_view kOpenToEveryCaller = "the protected directory is open to every caller";

// An entry keeps out the callers below its level; one of level 0 or below
// keeps out nobody, and only its FREE mark is lost where it does not apply.
bool protects(const DownloadSecurityEntry& entry) {
    return entry.minLevel > 0;
}

// Quotes the message from ReportFile itself, so the finding keeps the same wording if that message
// changes.
std::string refusal() {
    return tool::quoted(ReportFile::stateMessage(RequestState::insufficientSecurity));
}

// Reports at most one fault per pattern, the blank first: "*.ZIP " has both a star and a blank at
// its end, and gets the finding for the blank.
void checkPattern(FindingList& findings, const std::string& file, const std::string& place,
                  const std::string& pattern) {
    if (pattern.ends_with(kBlank)) {
        findings.add(
            Severity::error, "download-security.pattern-blank", file, place,
            "the pattern " + tool::quoted(pattern) +
                " ends with a blank (before the comma), which is part of it: it matches no name, so the "
                "level guards nothing",
            "remove the blank before the comma");
    } else if (pattern != kMatchAllPattern && pattern.find('*') != std::string::npos) {
        findings.add(Severity::error, "download-security.pattern-star", file, place,
                     "the pattern " + tool::quoted(pattern) + " holds a \"*\": only " +
                         tool::quoted(kMatchAllPattern) +
                         " is a wildcard, any other pattern is a piece of the name (\"?\" standing for one "
                         "character), so this one matches no name and the level guards nothing",
                     "write the piece the names hold, for example \".ZIP\" for every name ending in .ZIP");
    }
}

// Compares the text of the level with the number the reader made of it. The finding does not stop
// the entry: the later checks go on with minLevel as read, so a text that was read as 0 is treated
// as keeping nobody out.
void checkLevel(FindingList& findings, const std::string& file, const std::string& place,
                const DownloadSecurityEntry& entry) {
    if (numberAsWritten(entry.levelText, INT16_MIN, INT16_MAX))
        return;
    findings.add(Severity::error, "download-security.level-not-a-number", file, place,
                 "the level " + tool::quoted(entry.levelText) +
                     " is no number as vkfreq reads numbers: it takes " + std::to_string(entry.minLevel) +
                     ", so every caller of that level or above gets the files of " +
                     tool::quoted(entry.directory) + " that the pattern guards",
                 "write the level in digits, from -32768 to 32767");
}

// The host directory an entry's directory names, with or without the
// separator at its end.
std::optional<std::string> hostDirectoryOfEntry(platform::ToolHost& tools, const std::string& directory) {
    // The separator is added only for this lookup, so "C:\FILES" and "C:\FILES\" lead to the same
    // host directory. The entry's own text stays as written, and the text comparisons use that.
    return hostDirectoryOf(tools, endsWithSeparator(directory) ? directory : directory + "\\");
}

// The line that writes the directory as the entry does, where the download
// area is one.
std::string rewriteAdvice(const DownloadArea& area, const std::string& directory) {
    // The place text alone tells a path list's line from an index's path entry. If linePlace ever
    // began otherwise than with "line ", this advice and the wording in checkOtherSpellings would
    // both go wrong.
    if (area.place.starts_with("line "))
        return "write " + area.place + " of " + area.file + " as " + tool::quoted(directory);
    return "rebuild the index with the directory written " + tool::quoted(directory);
}

// A directory no download directory is written as: the same directory
// written otherwise never matches, as the texts are compared.
void checkUnmatchedDirectory(BoardFacts& facts, FindingList& findings, const std::string& file,
                             const std::string& place, const DownloadSecurityEntry& entry) {
    const std::string& directory = entry.directory;
    const bool separated = endsWithSeparator(directory);
    const std::optional<std::string> host = hostDirectoryOfEntry(facts.tools, directory);
    // An entry without a host directory matches no area, as host is tested first. The search stops
    // at the first match, so the finding names one area even if several write the directory
    // differently.
    const auto same =
        std::find_if(facts.downloadAreas.begin(), facts.downloadAreas.end(),
                     [&](const DownloadArea& area) { return host && area.hostDirectory == host; });
    if (same != facts.downloadAreas.end()) {
        // An entry of level 10 that never applies leaves files open and is an error; one of level
        // 0 loses only its free mark and is a warning.
        findings.add(protects(entry) ? Severity::error : Severity::warning,
                     "download-security.spelled-otherwise", file, place,
                     "the directory " + tool::quoted(directory) + " names the same directory as " +
                         tool::quoted(same->directory) + " (" + same->file + ", " + same->place + ")" +
                         (separated ? "" : " but lacks the separator at its end") +
                         ": vkfreq compares the texts, so this entry never applies" +
                         (protects(entry) ? ": " + std::string(kOpenToEveryCaller)
                                          : ", and the files there are not free"),
                     "write the directory as " + tool::quoted(upperCase(same->directory)));
    } else if (!separated) {
        // Reached only when no area is the same host directory; a missing separator on a known
        // directory is told in the branch above.
        findings.add(Severity::warning, "download-security.no-separator", file, place,
                     "the directory " + tool::quoted(directory) +
                         " does not end with a separator, as every download directory does: the entry never "
                         "applies",
                     "write the directory exactly as the download path lists or file indexes name it");
    } else {
        findings.add(Severity::warning, "download-security.no-download-directory", file, place,
                     "the directory " + tool::quoted(directory) +
                         " is no download directory of any conference: the entry never applies",
                     "write the directory exactly as the download path lists or file indexes name it");
    }
}

// An entry that applies where its directory is written as it writes it, and
// not where a path list or an index writes the same directory otherwise:
// what is found there passes the entry.
void checkOtherSpellings(BoardFacts& facts, FindingList& findings, const std::string& file, int line,
                         const DownloadSecurityEntry& entry) {
    // An entry that keeps nobody out cannot be passed by, so other spellings do it no harm.
    if (!protects(entry))
        return;
    const std::optional<std::string> host = hostDirectoryOfEntry(facts.tools, entry.directory);
    if (!host)
        return;
    for (const DownloadArea& area : facts.downloadAreas) {
        // Skips areas that are another directory, and those whose text matches once in upper case:
        // "c:\files\" matches the entry "C:\FILES\". The entry's directory is not converted here,
        // so it must already be in upper case.
        if (area.hostDirectory != host || upperCase(area.directory) == entry.directory)
            continue;
        // Filed under the path list or index that holds the other spelling, not under the security
        // file, and once for each such area.
        findings.add(
            Severity::error, "download-security.bypassed", area.file, area.place,
            "the directory " + tool::quoted(area.directory) + " is " + tool::quoted(entry.directory) +
                ", which the entry of " + file + " line " + std::to_string(line) +
                " keeps from callers "
                "below level " +
                std::to_string(entry.minLevel) +
                ", but written otherwise: vkfreq compares the texts, so the entry never applies to a "
                "file found through this " +
                (area.place.starts_with("line ") ? "line" : "path entry") + ": " +
                std::string(kOpenToEveryCaller),
            rewriteAdvice(area, entry.directory));
    }
}

// A missing file names no restriction: every download directory is open.
void reportMissing(BoardFacts& facts, FindingList& findings, const std::string& file) {
    const std::string dat(kBoardConfigurationFile);
    // The finding points to the configuration line that names the file. The advice below writes
    // that line number out as text, so the two must be changed together.
    const std::string place = linePlace(board_config::kDownloadSecurityFileLine);
    // On a drive that is not ready the file cannot be said to be missing, so no such finding is
    // made.
    if (facts.onUnreadyDrive(findings, file, dat, place))
        return;
    // Without any download area nothing is exposed yet, so the finding is a warning and leaves out
    // the count of open areas.
    const bool areas = !facts.downloadAreas.empty();
    findings.add(areas ? Severity::error : Severity::warning, "download-security.missing", dat, place,
                 "the download security file " + tool::quoted(file) +
                     " does not exist: every file found is allowed to "
                     "every caller, and none is free" +
                     (areas ? ": every protected directory is open to every caller (the " +
                                  counted(static_cast<std::int64_t>(facts.downloadAreas.size()),
                                          "download area", "download areas") +
                                  " of the path lists and indexes are, whatever their level should be)"
                            : std::string()),
                 "correct line 33 or put the file in place");
}

}  // namespace

// Returns without a finding when no security file is configured. A missing or unreadable file gets
// its own report and ends the check, since there are no entries to go through.
void checkDownloadSecurity(BoardFacts& facts, FindingList& findings) {
    if (!facts.paths || facts.paths->downloadSecurityFile.empty())
        return;
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file = facts.paths->downloadSecurityFile;
    // Tested before the lines are counted, so that a negative count below can be reported as a
    // failure to read, not as a missing file.
    if (!host.fileExists(file)) {
        reportMissing(facts, findings, file);
        return;
    }
    const std::int16_t entryCount = countLines(host, file);
    // Negative means the file could not be read. Zero is a valid count: the line ends are still
    // checked, and the loop over the entries does not run.
    if (entryCount < 0) {
        findings.add(Severity::error, "download-security.unreadable", file, "",
                     "exists but cannot be read (" + readFailure(facts.tools, file) +
                         "): while its restrictions cannot be known, vkfreq refuses every found file as " +
                         refusal(),
                     "make the file readable, under a name of at most " +
                         std::to_string(platform::kMaxMeasuredNameLength) + " characters");
        return;
    }
    const std::string text = readWholeFile(facts.tools, file);
    checkLineEnds(tools, findings, Severity::error, "download-security.lf-line-ends", file, text,
                  "it counts the entries by their CRs: it reads " + counted(entryCount, "entry", "entries") +
                      " and no more, so the directories of the lines after them are open to every caller");
    // Turns offsets in the open file below into line numbers of this text, so both must come from
    // the same contents.
    const LineMap lines(text);
    OpenFile security(host, file, platform::OpenMode::readOnly, true);
    CappedReport straddling(findings, Severity::warning, "download-security.entry-off-its-line", file,
                            "entries off their lines", 5);
    std::map<std::string, int> firstEntryLine;  // directory -> line of its first entry
    // k counts entries, not lines: after a shifted entry the two can differ, so places are taken
    // from the offset where an entry starts.
    for (int k = 1; k <= entryCount; ++k) {
        // A Ctrl-Z after the last line counts as a line of its own; its entry
        // is read at the end of the text and matches nothing.
        if (security.atEnd())
            break;
        // Taken just before and just after the read, the two offsets enclose the bytes the entry
        // used; another read between them would spoil the line test.
        const std::int64_t start = security.currentOffset();
        const DownloadSecurityEntry entry = readDownloadSecurityEntry(security);
        const std::int64_t end = security.currentOffset();
        const int line = lines.lineOf(start);
        const std::string place = linePlace(line);
        if (!lines.holdsOneLine(start, end)) {
            // end lies one past the last byte read, so end - 1 is that byte: from 40 to 75 it is
            // 74. If nothing was read, max keeps the offset at start, 40 and not 39.
            const int lastLine = lines.lineOf(std::max(start, end - 1));
            straddling.add(
                place,
                "entry " + std::to_string(k) + " takes its four fields from line " + std::to_string(line) +
                    (lastLine > line ? " to line " + std::to_string(lastLine) : "") +
                    ", not from a line of its own: a line of more or fewer than four fields shifts the "
                    "entries after it",
                "give every line exactly four fields: directory,pattern,level,marks");
            continue;  // its fields are the shifted ones: what they hold says nothing more
        }
        // Skipped before it reaches the map, so it is not taken for the first entry of any
        // directory.
        if (entry.directory.ends_with(kBlank)) {
            findings.add(
                Severity::error, "download-security.directory-blank", file, place,
                "the directory " + tool::quoted(entry.directory) +
                    " ends with a blank (before the comma), which is part of it: the entry matches no "
                    "download directory",
                "remove the blank before the comma");
            continue;
        }
        // Comes before the test for a second entry, so a bad level is reported there too.
        checkLevel(findings, file, place, entry);
        const auto [first, isFirst] = firstEntryLine.emplace(entry.directory, line);
        if (!isFirst) {
            findings.add(Severity::warning, "download-security.second-entry", file, place,
                         "the directory " + tool::quoted(entry.directory) + " has its first entry on line " +
                             std::to_string(first->second) +
                             ": only that one is consulted, this one never applies",
                         "merge the two entries");
            continue;
        }
        // Without path lists a directory missing from the set proves nothing, so the entry is not
        // reported as unmatched. An entry that is found may still be written otherwise elsewhere,
        // which the other branch looks for.
        if (!facts.pathLists.empty() && !facts.downloadDirectories.contains(entry.directory))
            checkUnmatchedDirectory(facts, findings, file, place, entry);
        else
            checkOtherSpellings(facts, findings, file, line, entry);
        checkPattern(findings, file, place, entry.pattern);
        if (entry.free) {
            findings.add(Severity::info, "download-security.free", file, place,
                         "files in " + tool::quoted(entry.directory) +
                             " are free: they do not count against the byte limit");
        }
    }
    // The loop is left only by break or continue, so this is reached however it ends; a return
    // added inside it would skip this call.
    straddling.finish();
}

}  // namespace vkfreq::tool
