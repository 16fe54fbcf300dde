#include "check/conference_file_check.h"

#include <algorithm>

#include "common/name_translation.h"
#include "common/text_output.h"
#include "intake/conference_file.h"
#include "records/report_file.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

using namespace conference_file;

std::string noPathOutcome() {
    return tool::quoted(ReportFile::stateMessage(RequestState::downloadPathNotAvailable));
}

}  // namespace

void checkConferenceFile(BoardFacts& facts, FindingList& findings) {
    if (!facts.paths || facts.paths->conferenceFile.empty())
        return;
    platform::Host& host = facts.host;
    platform::ToolHost& tools = facts.tools;
    const std::string file = facts.paths->conferenceFile + std::string(kConferenceFileSuffix);
    if (!host.fileExists(file))
        return;  // told with PCBOARD.DAT
    ConferenceFile conferences(host, file);
    if (!conferences.isOpen()) {
        findings.add(
            Severity::error, "conference-file.unopenable", file, "",
            "cannot be opened (" + openFailure(tools, file) + "): mode U ends before its first request");
        return;
    }
    const std::int16_t recordSize = conferences.recordSize();
    if (recordSize <= 0) {
        findings.add(
            Severity::error, "conference-file.record-size-invalid", file, offsetPlace(0),
            "the record size is " + std::to_string(recordSize) + ": mode U ends before its first request",
            "the file starts with the record size, a 16-bit number of at least " +
                std::to_string(kMinimumRecordSize));
        return;
    }
    if (static_cast<std::size_t>(recordSize) < kMinimumRecordSize) {
        findings.add(Severity::error, "conference-file.record-size-small", file, offsetPlace(0),
                     "the record size " + std::to_string(recordSize) + " is below " +
                         std::to_string(kMinimumRecordSize) + ": the path list name at offset " +
                         std::to_string(kPathListNameOffset) + " of a record runs into the next one",
                     "give the record size the board's conference records have");
    }
    const std::int32_t count = conferences.conferenceCount();
    findings.add(
        Severity::info, "conference-file.conferences", file, "",
        counted(count, "conference", "conferences") + " of " + std::to_string(recordSize) + " bytes");
    const std::int32_t length = OpenFile(host, file, platform::OpenMode::readOnly, true).fileLength();
    const std::int64_t whole = recordOffset(count, recordSize);
    if (length > whole) {
        findings.add(Severity::warning, "conference-file.trailing-piece", file, offsetPlace(whole),
                     "a trailing piece of " + counted(length - whole, "byte", "bytes") +
                         " is no whole record: conference " + std::to_string(count) +
                         " does not exist for vkfreq",
                     "make the file a whole number of records long, or correct the record size");
    }

    std::vector<std::int64_t> unnamed;
    for (std::int32_t conference = 0; conference < count; ++conference) {
        const std::string list = conferences.pathListName(conference);
        const std::string place = "conference " + std::to_string(conference);
        if (list.empty()) {
            unnamed.push_back(conference);
        } else if (!host.fileExists(list)) {
            if (facts.onUnreadyDrive(findings, list, file, place))
                continue;
            findings.add(Severity::warning, "path-list.missing", file, place,
                         "the download path list " + tool::quoted(list) +
                             " does not exist: requests in conference " + std::to_string(conference) +
                             " get " + noPathOutcome(),
                         "write the path list, or name none for the conference");
        } else if (std::find(facts.pathLists.begin(), facts.pathLists.end(), list) == facts.pathLists.end()) {
            facts.pathLists.push_back(list);
        }
    }
    if (!unnamed.empty()) {
        findings.add(Severity::info, "conference.no-path-list", file, "",
                     std::string(unnamed.size() == 1 ? "conference " : "conferences ") + numberRuns(unnamed) +
                         " name no download path list: their requests get " + noPathOutcome());
    }
}

}  // namespace vkfreq::tool
