/*
 * Reads the download security file entry by entry and reports entries that have no effect as
 * written. The path comes from facts.paths, so the check that sets it has to run first. Each
 * entry's start and end offsets go through a LineMap of the whole text, which lets the findings
 * name line numbers. Later checks of an entry are skipped once its directory is found unusable or
 * already listed.
 */
#include "board_check_download_security.h"

#include <map>

#include "intake/download_security.h"
#include "session/text.h"
#include "session/textio.h"

namespace vkfreq::tool {
namespace {

using namespace download_security;

// The trailing blank is tested first, so a pattern with both faults gets one finding. With "*.ZIP"
// the second branch reports the star, while ".ZIP" passes both tests as a piece of a name.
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

}  // namespace

void checkDownloadSecurity(BoardFacts& facts, FindingList& findings) {
    if (!facts.paths || facts.paths->downloadSecurityFile.empty())
        return;
    platform::Host& host = facts.host;
    const std::string file = facts.paths->downloadSecurityFile;
    if (!host.fileExists(file))
        return;  // told with PCBOARD.DAT
    // A negative count stands for a file that cannot be read, which ends the check here. A count
    // of zero goes on, and the loop below then runs no round.
    const std::int16_t entryCount = countLines(host, file);
    if (entryCount < 0) {
        findings.add(Severity::error, file, "", "cannot be read: every found file is allowed, none is free");
        return;
    }
    const std::string text = readWholeFile(host, file);
    const LineMap lines(text);
    OpenFile security(host, file, platform::OpenMode::readOnly, true);
    // finish() has to follow the last add(), which is why the loop is left by break and not by
    // return.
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
            // `end` is the offset after the entry and may already belong to the next line, so the
            // last byte read decides. With start 40 and end 62, byte 61 gives the last line; max()
            // keeps an empty entry at its start.
            const int lastLine = lines.lineOf(std::max(start, end - 1));
            straddling.add(
                place,
                "entry " + std::to_string(k) + " takes its four fields from line " + std::to_string(line) +
                    (lastLine > line ? " to line " + std::to_string(lastLine) : "") +
                    ", not from a line of its own: a line of more or fewer than four fields shifts the "
                    "entries after it",
                "give every line exactly four fields: directory,pattern,level,marks");
        }
        // Such an entry is left before it enters firstEntryLine, so a later entry with the
        // directory written properly still counts as the first.
        if (entry.directory.ends_with(kBlank)) {
            findings.add(
                Severity::error, file, place,
                "the directory " + quoted(entry.directory) +
                    " ends with a blank (before the comma), which is part of it: the entry matches no "
                    "download directory",
                "remove the blank before the comma");
            continue;
        }
        const auto [first, isFirst] = firstEntryLine.emplace(entry.directory, line);
        if (!isFirst) {
            findings.add(Severity::warning, file, place,
                         "the directory " + quoted(entry.directory) + " has its first entry on line " +
                             std::to_string(first->second) +
                             ": only that one is consulted, this one never applies",
                         "merge the two entries");
            continue;
        }
        // Without path lists there is nothing to compare with, and every entry would be reported.
        // An unknown directory is no reason to skip the pattern check below.
        if (!facts.pathLists.empty() && !facts.downloadDirectories.contains(entry.directory)) {
            findings.add(Severity::warning, file, place,
                         "the directory " + quoted(entry.directory) +
                             " is no download directory of any conference: the entry never applies",
                         "write the directory exactly as the download path lists or file indexes name it");
        }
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
