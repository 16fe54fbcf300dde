/*
 * Walks the security-level table with readSecurityLevelEntry while a line map of the same file
 * tells where each entry began and ended. Comparing the two shows entries that run over a line
 * end, which the reader itself does not mind. Along the way it checks level and limit as written
 * and the ascending order of levels. The closing info asks readByteLimit for the current caller's
 * limit, so it shows what that function makes of the file, faults included.
 */
#include "check/security_level_table_check.h"

#include <cstdint>

#include "common/file_text.h"
#include "common/text_output.h"
#include "delivery/security_level_table.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {

void checkSecurityLevelTable(BoardFacts& facts, FindingList& findings) {
    if (!facts.paths || facts.paths->securityLevelFile.empty())
        return;
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file = facts.paths->securityLevelFile;
    if (!host.fileExists(file))
        return;  // told with PCBOARD.DAT
    const std::string text = readWholeFile(tools, file);
    checkLineEnds(tools, findings, Severity::warning, "security-level-table.lf-line-ends", file, text,
                  "this table still reads right only because its fields end at an LF too");
    // The map is built from the whole text and the entries come from a separate handle; both count
    // byte offsets from the file's start, which lets one be looked up in the other.
    const LineMap lines(text);
    OpenFile table(host, file, platform::OpenMode::readOnly, true);
    // Has to come before the loop, which reads its first entry without asking whether there is
    // one.
    if (table.atEnd()) {
        findings.add(Severity::error, "security-level-table.empty", file, "",
                     "holds no entry: every caller's byte limit is 0, so only free files are delivered",
                     "give one line per security level, in ascending order of level");
        return;
    }
    CappedReport straddling(findings, Severity::warning, "security-level-table.entry-off-its-line", file,
                            "entries off their lines", 5);
    int longLines = 0;
    std::int16_t highest = 0;
    int highestLine = 0;
    // Entries are read as delivery reads them: the first one always, then
    // while the table has more.
    do {
        // The offset is taken before the read, since the read moves it on; together with the
        // offset afterwards it bounds the entry.
        const std::int64_t start = table.currentOffset();
        const SecurityLevelEntry entry = readSecurityLevelEntry(table);
        const int line = lines.lineOf(start);
        const std::string place = linePlace(line);
        // A line such as "PW,10,60,100" has four fields, so the reader takes two more from the
        // next line. The following entry then starts in the middle of that line, and one short
        // line can put several entries off theirs.
        if (!lines.holdsOneLine(start, table.currentOffset())) {
            straddling.add(
                place,
                "the entry of level " + std::to_string(entry.level) +
                    " does not sit on a line of its own: a line of fewer than six fields takes the "
                    "rest from the next line",
                "give every line at least six fields: password,level,time,K-bytes,baud rate,batch");
        }
        if (entry.restOfLineSkipped)
            ++longLines;
        // In an entry that straddles lines the fields may belong to other columns. Judging their
        // numbers would blame the wrong text, so only the straddling is reported.
        const bool ownLine = lines.holdsOneLine(start, table.currentOffset());
        if (ownLine && !numberAsWritten(entry.levelText, INT16_MIN, INT16_MAX)) {
            findings.add(Severity::error, "security-level-table.level-not-a-number", file, place,
                         "the level " + tool::quoted(entry.levelText) +
                             " is no number as vkfreq reads numbers: it takes " +
                             std::to_string(entry.level) + ", so this line's limit goes to other callers",
                         "write the level in digits, from -32768 to 32767");
        }
        if (ownLine && !numberAsWritten(entry.limitText, INT32_MIN, INT32_MAX)) {
            findings.add(Severity::error, "security-level-table.limit-not-a-number", file, place,
                         "the daily limit " + tool::quoted(entry.limitText) +
                             " is no number as vkfreq reads numbers: it takes " +
                             std::to_string(entry.limitKb) + " K-bytes for level " +
                             std::to_string(entry.level),
                         "write the limit in K-bytes, in digits");
        }
        // A highestLine of 0 means that no entry has been accepted yet, so the first level is
        // taken even when it is negative. For levels 10, 30, 20, 30, 40 the 20 is an error and the
        // second 30 a warning, both measured against the first 30; the highest level stays put
        // until 40 raises it.
        if (highestLine > 0 && entry.level <= highest) {
            bool same = entry.level == highest;
            findings.add(
                same ? Severity::warning : Severity::error,
                same ? FindingCode("security-level-table.level-repeated")
                     : FindingCode("security-level-table.levels-out-of-order"),
                file, place,
                "level " + std::to_string(entry.level) + (same ? " repeats" : " comes after") + " level " +
                    std::to_string(highest) + " of line " + std::to_string(highestLine) +
                    ": the first entry whose level is at least the caller's applies, so this one never does",
                "list the levels in ascending order, each once");
        } else {
            highest = entry.level;
            highestLine = line;
        }
    } while (!table.atEnd());
    straddling.finish();
    if (longLines > 0) {
        findings.add(Severity::info, "security-level-table.long-lines", file, "",
                     counted(longLines, "line holds", "lines hold") +
                         " more than six fields (the 18-field format): vkfreq reads the first six, the level "
                         "second and the daily K-byte limit fourth, and skips the rest of the line");
    }
    // Needs the caller's security level, which only a session supplies; without one the table is
    // still checked in full.
    if (facts.session) {
        const std::int16_t security = facts.session->context.userSecurity;
        findings.add(Severity::info, "security-level-table.caller-limit", file, "",
                     "the current caller (security " + std::to_string(security) + ") has a byte limit of " +
                         std::to_string(readByteLimit(host, file, security)) + " bytes");
    }
}

}  // namespace vkfreq::tool
