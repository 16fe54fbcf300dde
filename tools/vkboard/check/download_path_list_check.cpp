/*
 * Reads a download path list line by line and reports the lines through which no file would be
 * found. Lines that begin with the index mark go to checkIndexLine, other non-empty lines to
 * checkDirectoryLine. Both write to the shared BoardFacts: directories as text, usable directories
 * as download areas, and the indexes already checked. checkDownloadSecurity compares its entries
 * with those facts, so the path lists have to be checked before it runs.
 */
#include "check/download_path_list_check.h"

#include <algorithm>

#include "check/download_areas_check.h"
#include "check/file_index_check.h"
#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/text_output.h"
#include "intake/download_path_list.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

// The longest name a request can hold: 8 + 3 characters and the dot.
constexpr std::size_t kLongestRequestName = 12;

// The cast matters where char is signed: byte 0x84 would be -124 there and pass for a control
// byte, while cast it is 132.
bool hasControlByte(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

// The tests run in order and the first that fails ends the check. The line must not be empty,
// since front() and back() are called on it.
void checkDirectoryLine(BoardFacts& facts, FindingList& findings, const std::string& listName, int lineNumber,
                        const std::string& line) {
    const std::string place = linePlace(lineNumber);
    // Recorded before the tests, so a rejected line still counts as a directory the security
    // entries can match; upper case is the form they are compared in.
    facts.downloadDirectories.insert(upperCase(line));
    // Has to precede the control byte test, as a line feed is 10 and would be reported there
    // again.
    if (line.find(kLineFeed) != std::string::npos)
        return;  // told for the whole file
    if (hasControlByte(line)) {
        findings.add(Severity::error, "path-list.control-byte", listName, place,
                     "the directory " + tool::quoted(line) + " holds a control byte, so it names nothing",
                     "remove the control byte");
        return;
    }
    if (line.back() == kBlank || line.front() == kBlank) {
        findings.add(
            Severity::error, "path-list.blank", listName, place,
            "the directory " + tool::quoted(line) +
                " begins or ends with a blank, which is part of it: nothing is found through this line",
            "remove the blank");
        return;
    }
    // With "C:\FILES" and the name A.ZIP the path would be "C:\FILESA.ZIP".
    if (!endsWithSeparator(line)) {
        findings.add(Severity::error, "path-list.no-separator", listName, place,
                     "the directory " + tool::quoted(line) +
                         " does not end with a separator: names are appended to it as they stand, so nothing "
                         "is found through this line",
                     "end the line with \\");
        return;
    }
    if (!facts.tools.regularFilesIn(line)) {
        if (!facts.onUnreadyDrive(findings, line, listName, place)) {
            findings.add(
                Severity::error, "path-list.directory-missing", listName, place,
                "the directory " + tool::quoted(line) + " does not exist: nothing is found through this line",
                "create it or correct the line");
        }
        return;
    }
    // Noted as the line spells it, not in upper case, and only once the directory was found.
    addDownloadArea(facts, line, listName, place);
    // A directory of 70 characters makes paths of up to 82. A sum equal to the limit still passes.
    if (line.size() + kLongestRequestName > platform::kMaxNameLength) {
        findings.add(Severity::warning, "path-list.directory-too-long", listName, place,
                     "the directory " + tool::quoted(line) + " is " + std::to_string(line.size()) +
                         " characters long: with a name of 12 the path passes " +
                         std::to_string(platform::kMaxNameLength) +
                         " characters, and such a file is never found",
                     "use a shorter directory");
    }
}

void checkIndexLine(BoardFacts& facts, FindingList& findings, const std::string& listName, int lineNumber,
                    const std::string& index) {
    const std::string place = linePlace(lineNumber);
    if (index.find(kLineFeed) != std::string::npos)
        return;  // told for the whole file
    if (index.empty()) {
        findings.add(Severity::error, "path-list.index-unnamed", listName, place,
                     "the index line names no index", "write the index's name after the %");
        return;
    }
    // Opened only to see whether it can be; the temporary is gone before the body runs.
    if (!OpenFile(facts.host, index, platform::OpenMode::readOnly, true).isOpen()) {
        if (facts.onUnreadyDrive(findings, index, listName, place))
            return;
        findings.add(Severity::error, "path-list.index-unopenable", listName, place,
                     "the file index " + tool::quoted(index) + " cannot be opened (" +
                         openFailure(facts.tools, index) +
                         "): the line is skipped and nothing is found through it",
                     "build the index or correct the line");
        return;
    }
    // insert() reports true only the first time, so an index named by several lists is checked
    // once, while one that cannot be opened is dealt with at each line naming it.
    if (facts.checkedIndexes.insert(index).second)
        checkFileIndex(facts, findings, index);
}

}  // namespace

void checkDownloadPathList(BoardFacts& facts, FindingList& findings, const std::string& listName) {
    OpenFile list(facts.host, listName, platform::OpenMode::readOnly, true);
    if (!list.isOpen()) {
        findings.add(Severity::error, "path-list.unopenable", listName, "",
                     "cannot be opened (" + openFailure(facts.tools, listName) +
                         "): its conferences' requests find no file");
        return;
    }
    // The line checks stay silent about a line feed because this call reports it for the whole
    // text.
    checkLineEnds(facts.tools, findings, Severity::error, "path-list.lf-line-ends", listName,
                  readWholeFile(facts.tools, listName),
                  "it reads the lines up to a CR as one, a directory or index that names nothing: nothing is "
                  "found through them");
    // The number advances in the loop header, so skipped empty lines are counted too and places
    // stay true to the file.
    for (int lineNumber = 1; !list.atEnd(); ++lineNumber) {
        const std::string line = list.readLine();
        if (line.empty())
            continue;
        // A line of the mark alone leaves an empty index name, which checkIndexLine reports.
        if (line.front() == kIndexLineMark) {
            checkIndexLine(facts, findings, listName, lineNumber, line.substr(1));
        } else {
            checkDirectoryLine(facts, findings, listName, lineNumber, line);
        }
    }
}

}  // namespace vkfreq::tool
