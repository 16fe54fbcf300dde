#include "check/download_security_check.h"

#include <algorithm>
#include <cstdint>
#include <map>

#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/text_output.h"
#include "intake/download_security.h"
#include "platform/host.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

using namespace download_security;

void checkPattern(FindingList& findings, const std::string& file, const std::string& place,
                  const std::string& pattern) {
    if (pattern.ends_with(kBlank)) {
        findings.add(
            Severity::error, file, place,
            "the pattern " + quoted(pattern) +
                " ends with a blank (before the comma), which is part of it: it matches no name, so the "
                "level guards nothing",
            "remove the blank before the comma");
    } else if (pattern != kMatchAllPattern && pattern.find('*') != std::string::npos) {
        findings.add(Severity::error, file, place,
                     "the pattern " + quoted(pattern) + " holds a \"*\": only " + quoted(kMatchAllPattern) +
                         " is a wildcard, any other pattern is a piece of the name (\"?\" standing for one "
                         "character), so this one matches no name and the level guards nothing",
                     "write the piece the names hold, for example \".ZIP\" for every name ending in .ZIP");
    }
}

void checkLevel(FindingList& findings, const std::string& file, const std::string& place,
                const DownloadSecurityEntry& entry) {
    if (numberAsWritten(entry.levelText, INT16_MIN, INT16_MAX))
        return;
    findings.add(Severity::error, file, place,
                 "the level " + quoted(entry.levelText) + " is no number as vkfreq reads numbers: it takes " +
                     std::to_string(entry.minLevel) +
                     ", so every caller of that level or above gets the files of " + quoted(entry.directory) +
                     " that the pattern guards",
                 "write the level in digits, from -32768 to 32767");
}

// A directory no download directory is written as: the same directory
// written otherwise never matches, as the texts are compared.
void checkUnmatchedDirectory(BoardFacts& facts, FindingList& findings, const std::string& file,
                             const std::string& place, const std::string& directory) {
    const bool separated = endsWithSeparator(directory);
    const std::optional<std::string> host =
        hostDirectoryOf(facts.tools, separated ? directory : directory + "\\");
    const auto same =
        std::find_if(facts.downloadAreas.begin(), facts.downloadAreas.end(),
                     [&](const DownloadArea& area) { return host && area.hostDirectory == host; });
    if (same != facts.downloadAreas.end()) {
        findings.add(
            Severity::error, file, place,
            "the directory " + quoted(directory) + " names the same directory as " + quoted(same->directory) +
                " (" + same->file + ", " + same->place + ")" +
                (separated ? "" : " but lacks the separator at its end") +
                ": vkfreq compares the texts, so this entry never applies, and the files there are open "
                "to every caller",
            "write the directory as " + quoted(upperCase(same->directory)));
    } else if (!separated) {
        findings.add(Severity::warning, file, place,
                     "the directory " + quoted(directory) +
                         " does not end with a separator, as every download directory does: the entry never "
                         "applies",
                     "write the directory exactly as the download path lists or file indexes name it");
    } else {
        findings.add(Severity::warning, file, place,
                     "the directory " + quoted(directory) +
                         " is no download directory of any conference: the entry never applies",
                     "write the directory exactly as the download path lists or file indexes name it");
    }
}

}  // namespace

void checkDownloadSecurity(BoardFacts& facts, FindingList& findings) {
    if (!facts.paths || facts.paths->downloadSecurityFile.empty())
        return;
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file = facts.paths->downloadSecurityFile;
    if (!host.fileExists(file))
        return;  // told with PCBOARD.DAT
    const std::int16_t entryCount = countLines(host, file);
    if (entryCount < 0) {
        findings.add(Severity::error, file, "",
                     "exists but cannot be read (" + readFailure(tools, file) +
                         "): while its restrictions cannot be known, vkfreq refuses every found file as "
                         "\"Insufficient security\"",
                     "make the file readable, under a name of at most " +
                         std::to_string(platform::kMaxMeasuredNameLength) + " characters");
        return;
    }
    const std::string text = readWholeFile(tools, file);
    checkLineEnds(findings, Severity::error, file, text,
                  "it counts the entries by their CRs: it reads " + counted(entryCount, "entry", "entries") +
                      " and no more, so the directories of the lines after them are open to every caller");
    const LineMap lines(text);
    OpenFile security(host, file, platform::OpenMode::readOnly, true);
    CappedReport straddling(findings, Severity::warning, file, "entries off their lines", 5);
    std::map<std::string, int> firstEntryLine;  // directory -> line of its first entry
    for (int k = 1; k <= entryCount; ++k) {
        // A Ctrl-Z after the last line counts as a line of its own; its entry
        // is read at the end of the text and matches nothing.
        if (security.atEnd())
            break;
        const std::int64_t start = security.currentOffset();
        const DownloadSecurityEntry entry = readDownloadSecurityEntry(security);
        const std::int64_t end = security.currentOffset();
        const int line = lines.lineOf(start);
        const std::string place = linePlace(line);
        if (!lines.holdsOneLine(start, end)) {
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
        if (entry.directory.ends_with(kBlank)) {
            findings.add(
                Severity::error, file, place,
                "the directory " + quoted(entry.directory) +
                    " ends with a blank (before the comma), which is part of it: the entry matches no "
                    "download directory",
                "remove the blank before the comma");
            continue;
        }
        checkLevel(findings, file, place, entry);
        const auto [first, isFirst] = firstEntryLine.emplace(entry.directory, line);
        if (!isFirst) {
            findings.add(Severity::warning, file, place,
                         "the directory " + quoted(entry.directory) + " has its first entry on line " +
                             std::to_string(first->second) +
                             ": only that one is consulted, this one never applies",
                         "merge the two entries");
            continue;
        }
        if (!facts.pathLists.empty() && !facts.downloadDirectories.contains(entry.directory))
            checkUnmatchedDirectory(facts, findings, file, place, entry.directory);
        checkPattern(findings, file, place, entry.pattern);
        if (entry.free) {
            findings.add(Severity::info, file, place,
                         "files in " + quoted(entry.directory) +
                             " are free: they do not count against the byte limit");
        }
    }
    straddling.finish();
}

}  // namespace vkfreq::tool
