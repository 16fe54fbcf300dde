#include "intake/request_intake.h"

#include <optional>
#include <string>
#include <vector>

#include "intake/conference_file.h"
#include "intake/download_path_search.h"
#include "intake/download_security.h"
#include "intake/request_file.h"
#include "records/parked_lists.h"
#include "records/report_file.h"
#include "records/request_list.h"
#include "session/board_config.h"
#include "session/display_file.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {
namespace {

struct Intake {
    platform::Host& host;
    const SessionContext& context;
    IntakeInputs& inputs;
    RequestList& list;
    ReportFile& report;

    // Judges one entry of the request file and books it; every entry read
    // gets a record.
    void handle(std::string_view entry) {
        RequestRecord record = judgeRequest(host, context, inputs, &list, entry);
        if (!list.appendRecord(record))
            return;  // a request that is not stored is not reported
        if (record.state == RequestState::ignored)
            return;
        if (!report.reportOpen()) {
            report.openReport(resolveDisplayFile(
                host, context, context.doorHomeDir + std::string(display_text::kIntakeReport)));
        }
        report.writeIntakeLine(record.conference, record.fileName, record.state);
    }
};

void judge(platform::Host& host, const SessionContext& context, IntakeInputs& inputs, RequestList* list,
           RequestRecord& record, IntakeObserver& observer) {
    std::int32_t conference = record.conference;
    // An empty name in range and every negative conference stay ignored.
    if (record.fileName.empty() || conference < 0 || conference >= inputs.conferences.conferenceCount()) {
        if (conference >= inputs.conferences.conferenceCount())
            record.state = RequestState::conferenceOutOfRange;
        return;
    }
    std::string upperName = upperCase(record.fileName);
    record.fullPath = upperName;
    SearchResult found = findRequestedFile(host, inputs.conferences, inputs.pathLists, conference, upperName,
                                           context.userName, context.nodeText, observer);
    if (found.outcome == SearchOutcome::downloadPathNotAvailable) {
        record.state = RequestState::downloadPathNotAvailable;
        return;
    }
    if (found.outcome == SearchOutcome::fileNotFound) {
        record.state = RequestState::fileNotFound;
        return;
    }
    record.fullPath = found.fullPath;
    // Restrictions that cannot be read may guard any directory: every found
    // file is refused rather than handed to every caller.
    AccessDecision access = inputs.securityUnknown
                                ? AccessDecision{false, false, 0}
                                : inputs.security.check(found.directory, upperName, context.userSecurity);
    observer.accessChecked(
        access.entryNumber > 0 ? &inputs.security.entries()[access.entryNumber - 1] : nullptr,
        access.entryNumber, access.allowed, access.free);
    if (!access.allowed) {
        record.state = RequestState::insufficientSecurity;
        return;
    }
    std::int32_t duplicate = list ? findDuplicateRequest(*list, record.conference, found.fullPath) : 0;
    if (duplicate > 0) {
        observer.duplicateFound(duplicate);
        record.state = RequestState::duplicateRequest;
        return;
    }
    record.deliveryStatus = DeliveryStatus::pending;
    record.state = access.free ? RequestState::acceptedFree : RequestState::accepted;
}

}  // namespace

IntakeInputs readIntakeInputs(platform::Host& host) {
    BoardPaths paths = readBoardPaths(host);
    std::optional<std::vector<DownloadSecurityEntry>> security = std::vector<DownloadSecurityEntry>{};
    if (host.fileExists(paths.downloadSecurityFile)) {
        security = loadDownloadSecurity(host, paths.downloadSecurityFile);
    }
    ConferenceFile conferences(host, paths.conferenceFile + std::string(kConferenceFileSuffix));
    const bool unknown = !security.has_value();
    return IntakeInputs{std::move(paths),
                        DownloadSecurity(std::move(security).value_or(std::vector<DownloadSecurityEntry>{})),
                        unknown, std::move(conferences), PathListLines()};
}

RequestRecord judgeRequest(platform::Host& host, const SessionContext& context, IntakeInputs& inputs,
                           RequestList* list, std::string_view entry, IntakeObserver& observer) {
    RequestRecord record;
    record.fileName = trimRight(entry.substr(request_file::kNameOffset, request_file::kNameWidth));
    if (entry.size() >= request_file::kConferenceOffset + request_file::kConferenceWidth) {
        record.conference =
            unpackInt16(entry.substr(request_file::kConferenceOffset, request_file::kConferenceWidth));
        judge(host, context, inputs, list, record, observer);
    }
    return record;
}

void runRequestIntake(platform::Host& host, const Session& session) {
    const SessionContext& context = session.context;
    if (!host.fileExists(kBoardConfigurationFile))
        return;
    std::string requestFile = context.packetWorkDir + requestFileName(context);
    if (!host.fileExists(requestFile))
        return;
    IntakeInputs inputs = readIntakeInputs(host);
    if (!inputs.canJudge())
        return;

    // The caller's upload fills the packet work directory: a request file that
    // is a link would echo the file it names into the report. It counts as
    // missing.
    OpenFile requests(host, requestFile, platform::OpenMode::readOnly, false, platform::Links::refuse);
    if (requests.fileLength() == 0)
        return;
    // Another caller's list waits in the park instead of being emptied, and
    // the caller's own comes back from there.
    ParkedLists(host, context).takeBackCallersList(OwnerRule::exact);
    // A list that names nobody cannot store the requests, so none is judged
    // or reported.
    std::optional<RequestList> list = RequestList::openForIntake(host, ownerName(context));
    if (!list)
        return;

    ReportFile report(host);
    Intake intake{host, context, inputs, *list, report};
    // The first entry is read before the end test: a request file that starts
    // with a Ctrl-Z still yields one request. Entries are read on their grid,
    // so that a read cut short inside the file costs that entry only, not the
    // alignment of every entry after it.
    RequestEntries entries(requests);
    do {
        intake.handle(entries.next());
    } while (!entries.atEnd());

    list->close();
    report.finishIntakeReport();
    inputs.conferences.close();
    requests.close();
}

}  // namespace vkfreq
