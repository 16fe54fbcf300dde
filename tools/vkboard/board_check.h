// `vkboard check`: the diagnosis of a board as vkfreq sees it from the
// directory it runs in. Each checker reads one kind of file through the
// system's own readers and adds what it finds to a FindingList; the checks
// run in one order, and later ones use what earlier ones learned (BoardFacts).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host.h"
#include "session/board_paths.h"
#include "session/session_context.h"

namespace vkfreq::tool {

enum class Severity { error, warning, info };

std::string_view severityName(Severity severity);

struct Finding {
    Severity severity = Severity::info;
    std::string file;   // as the board names it
    std::string place;  // "line 31", "offset 128", "string 4"; "" for the file as a whole
    std::string problem;
    std::string advice;  // what to do; "" when nothing is to be done
};

class FindingList {
public:
    void add(Severity severity, std::string file, std::string place, std::string problem,
             std::string advice = "");
    const std::vector<Finding>& all() const { return findings_; }
    int count(Severity severity) const;
    // kExitOk without errors and warnings, kExitWarnings with warnings only,
    // kExitError with errors.
    int exitStatus() const;

private:
    std::vector<Finding> findings_;
};

// A download directory as a path list's line or an index's path entry names it.
struct DownloadArea {
    std::string directory;  // as written there
    std::string file;       // the path list or the index
    std::string place;      // where in it
    // The directory it names on the host, resolved; nullopt when none exists.
    std::optional<std::string> hostDirectory;
};

// What the checks learn and pass on.
struct BoardFacts {
    explicit BoardFacts(platform::Host& boardHost) : host(boardHost) {}

    platform::Host& host;
    std::optional<BoardPaths> paths;            // when PCBOARD.DAT exists
    std::optional<Session> session;             // the session vkfreq would start here
    std::vector<std::string> pathLists;         // existing download path lists, each once
    std::set<std::string> checkedIndexes;       // file indexes already checked
    std::set<std::string> downloadDirectories;  // upper case: path-list lines and index directories
    std::vector<DownloadArea> downloadAreas;    // every line and path entry, in the order met
};

// Runs every check in the current directory.
FindingList checkBoard(platform::Host& host);

// --- Helpers shared by the checkers -------------------------------------

std::string linePlace(int line);
std::string offsetPlace(std::int64_t offset);
// The text in double quotes, bytes below 32 shown as ^X.
std::string quoted(std::string_view text);
// An optional sign and decimal digits, blanks around them allowed.
bool isIntegerText(std::string_view text);
// Ends with "\", "/" or a drive's ":", so a name can be appended directly.
bool endsWithSeparator(std::string_view directory);
// "1 name", "2 names".
std::string counted(std::int64_t count, std::string_view singular, std::string_view plural);
// The whole file, read shared; "" when it cannot be opened.
std::string readWholeFile(platform::Host& host, std::string_view name);
// For a name on a drive that is not ready: why nothing exists there.
std::string driveHint(platform::Host& host, std::string_view name);
// The host directory a directory as the board writes it names (to which a
// file name is appended), resolved through links and ".."; nullopt when it
// names no directory that exists.
std::optional<std::string> hostDirectoryOf(platform::Host& host, std::string_view directory);
// The number the text holds when all of it is one as vkfreq reads numbers
// (digits after an optional sign, or "&H" and hexadecimal digits) and it lies
// from `low` to `high`; nullopt otherwise.
std::optional<std::int64_t> numberAsWritten(std::string_view text, std::int64_t low, std::int64_t high);

// The LF bytes of a text that no CR comes before: vkfreq reads lines up to a
// CR only.
struct BareLineFeeds {
    int count = 0;
    int firstLine = 0;  // the line, counted as LineMap counts, that the first one ends
};
BareLineFeeds bareLineFeeds(std::string_view text);
// Adds the finding for a text whose lines end with LF alone, if it has any:
// what vkfreq does with such a file is `consequence`.
void checkLineEnds(FindingList& findings, Severity severity, const std::string& file, std::string_view text,
                   const std::string& consequence);

// Line numbers of byte offsets of a text, lines ending with CR LF, CR or LF.
class LineMap {
public:
    explicit LineMap(std::string_view text);
    int lineOf(std::int64_t offset) const;
    // True when the bytes from `start` to `end` are exactly one line and its
    // end (or the last line without one): how a record of fields should sit.
    bool holdsOneLine(std::int64_t start, std::int64_t end) const;

private:
    std::string_view text_;
    std::vector<std::int64_t> lineStarts_;
};

// Says "and N more" once a kind of finding has been reported often enough,
// so that a broken file of thousands of entries gives a readable report.
class CappedReport {
public:
    // `what` names the findings in the closing count: "names out of order".
    CappedReport(FindingList& findings, Severity severity, std::string file, std::string what,
                 int limit = 10);

    void add(std::string place, std::string problem, std::string advice = "");
    // Adds the count of the findings that were left out, if any.
    void finish();

private:
    FindingList& findings_;
    Severity severity_;
    std::string file_;
    std::string what_;
    int limit_;
    int count_ = 0;
};

}  // namespace vkfreq::tool
