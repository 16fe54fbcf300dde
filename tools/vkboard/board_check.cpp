/*
 * Runs the checks of a whole board and supplies the helpers they share. checkBoard starts the
 * session, stores it in one BoardFacts and hands that, with one FindingList, to check after check;
 * the list's worst severity then decides the exit status. The helpers word places and values for
 * findings, parse numbers and look up files and directories. LineMap ties byte offsets to lines,
 * and CappedReport keeps a frequent problem from flooding the list.
 */
#include "board_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "board_check_board_dat.h"
#include "board_check_conference_file.h"
#include "board_check_display_files.h"
#include "board_check_door_interface.h"
#include "board_check_download_areas.h"
#include "board_check_download_security.h"
#include "board_check_node_file.h"
#include "board_check_packet_directory.h"
#include "board_check_path_list.h"
#include "board_check_security_levels.h"
#include "board_check_session.h"
#include "board_check_users_file.h"
#include "command.h"
#include "session/text.h"
#include "session/textio.h"

namespace vkfreq::tool {

std::string_view severityName(Severity severity) {
    switch (severity) {
        case Severity::error:
            return "error";
        case Severity::warning:
            return "warning";
        case Severity::info:
            break;
    }
    return "info";
}

void FindingList::add(Severity severity, std::string file, std::string place, std::string problem,
                      std::string advice) {
    findings_.push_back({severity, std::move(file), std::move(place), std::move(problem), std::move(advice)});
}

int FindingList::count(Severity severity) const {
    return static_cast<int>(std::count_if(findings_.begin(), findings_.end(),
                                          [&](const Finding& f) { return f.severity == severity; }));
}

// Errors outrank warnings, and findings of severity info leave the status at kExitOk, as does an
// empty list.
int FindingList::exitStatus() const {
    if (count(Severity::error) > 0)
        return kExitError;
    if (count(Severity::warning) > 0)
        return kExitWarnings;
    return kExitOk;
}

FindingList checkBoard(platform::Host& host) {
    FindingList findings;
    BoardFacts facts(host);
    // The session goes into the facts first, because the checks receive it through them.
    facts.session = startSession(host);
    checkBoardDat(facts, findings);
    checkConferenceFile(facts, findings);
    // The loop walks a copy, so its iterators stay valid even if facts.pathLists changes during a
    // call.
    const std::vector<std::string> pathLists = facts.pathLists;
    for (const std::string& list : pathLists) checkPathList(facts, findings, list);
    checkDownloadAreas(facts, findings);
    checkDownloadSecurity(facts, findings);
    checkSecurityLevels(facts, findings);
    checkDoorInterface(facts, findings);
    checkNodeFile(facts, findings);
    checkDisplayFiles(facts, findings);
    checkPacketDirectory(facts, findings);
    checkUsersFile(facts, findings);
    return findings;
}

std::string linePlace(int line) {
    return "line " + std::to_string(line);
}

std::string offsetPlace(std::int64_t offset) {
    return "offset " + std::to_string(offset);
}

// For messages, not for reading back: a control byte appears in caret form, so byte 10 becomes
// "^J" (10 + 64 = 74), while quotes, backslashes and bytes above 127 stay as they are.
std::string quoted(std::string_view text) {
    std::string result = "\"";
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 32) {
            result += '^';
            result += static_cast<char>(c + 64);
        } else {
            result += c;
        }
    }
    return result + "\"";
}

// Checks the form and sets no limit on the size. One sign is allowed, so "-5" passes, while "",
// "-" and "+-5" do not.
bool isIntegerText(std::string_view text) {
    std::string digits = trimBoth(text);
    if (digits.starts_with('-') || digits.starts_with('+'))
        digits.erase(0, 1);
    return !digits.empty() &&
           std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A colon counts because a bare drive such as "C:" can be followed directly by a file name.
bool endsWithSeparator(std::string_view directory) {
    return !directory.empty() &&
           (directory.back() == '\\' || directory.back() == '/' || directory.back() == ':');
}

std::string counted(std::int64_t count, std::string_view singular, std::string_view plural) {
    return std::to_string(count) + " " + std::string(count == 1 ? singular : plural);
}

std::string readWholeFile(platform::Host& host, std::string_view name) {
    OpenFile file(host, name, platform::OpenMode::readOnly, true);
    return file.readBytes(static_cast<std::size_t>(file.fileLength()));
}

// Gives a remark to append to a message, hence its leading blank. It is empty when the name has no
// drive letter or when the host can list the drive's root, as the drive is then not the cause.
std::string driveHint(platform::Host& host, std::string_view name) {
    bool onDrive = name.size() >= 2 && name[1] == ':' &&
                   ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    if (!onDrive)
        return "";
    std::string drive = upperCase(name.substr(0, 1));
    if (host.regularFilesIn(drive + ":\\"))
        return "";
    return " (drive " + drive + ": is not ready: map it with VKFREQ_DRIVE_" + drive + ")";
}

std::optional<std::string> hostDirectoryOf(platform::Host& host, std::string_view directory) {
    // The directory of a file in it: a name ending with a separator names
    // no file, and "*" is a plain character when a name is translated.
    const std::optional<std::string> inside = host.hostPathOf(std::string(directory) + "*");
    if (!inside)
        return std::nullopt;
    std::filesystem::path path = std::filesystem::path(*inside).parent_path();
    std::error_code error;
    // weakly_canonical also accepts a path whose last parts do not exist, so is_directory has to
    // be asked separately before the path is returned.
    path =
        std::filesystem::weakly_canonical(std::filesystem::absolute(path.empty() ? "." : path, error), error);
    if (error || !std::filesystem::is_directory(path, error))
        return std::nullopt;
    return path.string();
}

// Reads a decimal number, or a hexadecimal one after &H, and gives nothing for other text or a
// value outside low to high. A hexadecimal number is not taken as signed: &HFFFF is 65535, not -1.
std::optional<std::int64_t> numberAsWritten(std::string_view text, std::int64_t low, std::int64_t high) {
    std::string digits = trimBoth(text);
    if (digits.empty())
        return std::nullopt;
    std::int64_t value = 0;
    // "&H" without digits is too short for this test and fails in the decimal branch at the "&".
    const bool hexadecimal = digits.size() > 2 && digits[0] == '&' && (digits[1] == 'H' || digits[1] == 'h');
    if (hexadecimal) {
        for (char c : std::string_view(digits).substr(2)) {
            // Setting bit 0x20 makes a letter lower case: 'F' gives 'f' - 'a' + 10 = 15. So &H1F
            // is 1, then 1 * 16 + 15 = 31.
            const int digit = std::isxdigit(static_cast<unsigned char>(c)) == 0 ? -1
                              : c <= '9'                                        ? c - '0'
                                                                                : (c | 0x20) - 'a' + 10;
            // Checked before the next digit is added, so a long row of digits stops early and does
            // not overflow. With high = 65535 the value gets no further than 65535 * 16 + 15.
            if (digit < 0 || value > high)
                return std::nullopt;
            value = value * 16 + digit;
        }
    } else {
        std::size_t at = digits.front() == '-' || digits.front() == '+' ? 1 : 0;
        if (at == digits.size())
            return std::nullopt;
        for (; at < digits.size(); ++at) {
            // Digits are collected without their sign, so the bound has to leave room for negative
            // numbers too: for -32768 to 65535 it is 98303. The exact range is tested at the end,
            // after the sign is applied.
            if (digits[at] < '0' || digits[at] > '9' || value > high - low)
                return std::nullopt;
            value = value * 10 + (digits[at] - '0');
        }
        if (digits.front() == '-')
            value = -value;
    }
    if (value < low || value > high)
        return std::nullopt;
    return value;
}

BareLineFeeds bareLineFeeds(std::string_view text) {
    text = text.substr(0, text.find(kEndOfText));
    BareLineFeeds found;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == kLineFeed && (i == 0 || text[i - 1] != kCarriageReturn)) {
            if (found.count++ == 0)
                found.firstLine = line;
        }
        // Steps onto the LF of a CR LF pair, so the pair counts as one line end. A lone CR also
        // begins a new line but is not reported.
        if (text[i] == kCarriageReturn && i + 1 < text.size() && text[i + 1] == kLineFeed)
            ++i;
        if (text[i] == kCarriageReturn || text[i] == kLineFeed)
            ++line;
    }
    return found;
}

// Adds a single finding however many lines are affected. `consequence` completes the sentence
// after "and".
void checkLineEnds(FindingList& findings, Severity severity, const std::string& file, std::string_view text,
                   const std::string& consequence) {
    const BareLineFeeds bare = bareLineFeeds(text);
    if (bare.count == 0)
        return;
    findings.add(severity, file, linePlace(bare.firstLine),
                 counted(bare.count, "line ends", "lines end") +
                     " with LF alone, from this line on: vkfreq needs "
                     "CR LF line ends, and " +
                     consequence,
                 "end every line with CR LF");
}

// Records the offset at which each line starts, taking CR LF as one end: "ab", CR LF, "cd" gives 0
// and 4. The offsets ascend, as the search in lineOf requires.
LineMap::LineMap(std::string_view text) : text_(text.substr(0, text.find(kEndOfText))) {
    lineStarts_.push_back(0);
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == kCarriageReturn && i + 1 < text_.size() && text_[i + 1] == kLineFeed)
            ++i;
        if (text_[i] == kCarriageReturn || text_[i] == kLineFeed) {
            lineStarts_.push_back(static_cast<std::int64_t>(i) + 1);
        }
    }
}

int LineMap::lineOf(std::int64_t offset) const {
    return static_cast<int>(std::upper_bound(lineStarts_.begin(), lineStarts_.end(), offset) -
                            lineStarts_.begin());
}

// Tells whether the bytes from start up to end are one complete line, with or without its line
// end. In "ab", CR LF, "cd", the ranges 0 to 4 and 4 to 6 are, while 0 to 2 stops early and 0 to 6
// holds two lines. `start` must not be negative.
bool LineMap::holdsOneLine(std::int64_t start, std::int64_t end) const {
    auto isLineEnd = [](char c) { return c == kCarriageReturn || c == kLineFeed; };
    auto size = static_cast<std::int64_t>(text_.size());
    // `start` is limited first, because clamp needs a lower bound that is not above the upper one.
    start = std::min(start, size);
    end = std::clamp(end, start, size);
    if (start > 0 && !isLineEnd(text_[static_cast<std::size_t>(start - 1)]))
        return false;
    std::string_view piece =
        text_.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    // The full line end is tried before a single character; otherwise the CR of a pair would stay
    // behind and look like a line end inside the piece.
    if (piece.ends_with(kLineEnd)) {
        piece.remove_suffix(kLineEnd.size());
    } else if (!piece.empty() && isLineEnd(piece.back())) {
        piece.remove_suffix(1);
    } else if (end < size) {
        return false;  // it stopped in the middle of a line
    }
    return std::none_of(piece.begin(), piece.end(), isLineEnd);
}

CappedReport::CappedReport(FindingList& findings, Severity severity, std::string file, std::string what,
                           int limit)
    : findings_(findings),
      severity_(severity),
      file_(std::move(file)),
      what_(std::move(what)),
      limit_(limit) {}

void CappedReport::add(std::string place, std::string problem, std::string advice) {
    // Counting goes on past the limit, since finish() needs the total.
    if (++count_ <= limit_)
        findings_.add(severity_, file_, std::move(place), std::move(problem), std::move(advice));
}

// Call it once, after the last add: with a limit of 3 and 5 problems added, it reports "and 2 more
// of these". Within the limit it adds nothing.
void CappedReport::finish() {
    if (count_ > limit_) {
        findings_.add(severity_, file_, "",
                      "and " + std::to_string(count_ - limit_) + " more of these: " + what_);
    }
}

}  // namespace vkfreq::tool
