// Whole modes on the sample board with one failing file operation: for every
// operation n a mode performs and every kind of fault, the mode runs again on
// the board as it stood before it, with operation n failing, and the board's
// records must come out whole: the request list on its grid and changed only
// as the mode may change it, USERS.SYS never half-written, no partial copy or
// torn line where the door, the protocol or the board will read it. The
// invariants that hold for any run, which the fuzz targets check as well, are
// the test support's (support/board_invariants.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "board_image.h"
#include "completion/caller_log.h"
#include "delivery/batch_queue.h"
#include "delivery/security_level_table.h"
#include "kit/sample_board.h"
#include "program/modes.h"
#include "records/report_file.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "sample_session.h"
#include "session/board_config.h"
#include "session/session_context.h"
#include "support/board_invariants.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;
namespace sample = kit::sample_board;
using testing::BoardImage;
using testing::FaultKind;
using testing::ListImage;
using testing::Operation;
using testing::RecordingHost;

// The board as it stands before a mode: the three modes of a caller's first
// door session, and the intake of the same caller's next one, which appends
// to the list the first session left.
enum class Stage { intake, delivery, completion, nextIntake };

struct ModeCase {
    Stage stage;
    bool batchTransfer;
    std::string_view label;
};

constexpr ModeCase kModeCases[] = {
    {Stage::intake, false, "IntakePacket"},         {Stage::intake, true, "IntakeBatch"},
    {Stage::nextIntake, false, "NextIntakePacket"}, {Stage::delivery, false, "DeliveryPacket"},
    {Stage::delivery, true, "DeliveryBatch"},       {Stage::completion, false, "CompletionPacket"},
    {Stage::completion, true, "CompletionBatch"},
};

void PrintTo(const ModeCase& mode, std::ostream* out) {
    *out << mode.label;
}

char modeLetter(Stage stage) {
    switch (stage) {
        case Stage::delivery:
            return 'D';
        case Stage::completion:
            return 'R';
        case Stage::intake:
        case Stage::nextIntake:
            break;
    }
    return 'U';
}

// A name as the program forms it ("DL\MAIN\README.TXT"), as a file of a
// BoardImage ("DL/MAIN/README.TXT"): the sample board's names are relative.
std::string imageName(std::string_view name) {
    std::string file(name);
    std::replace(file.begin(), file.end(), '\\', '/');
    return file;
}

using namespace testing::session_files;

// The board's download areas, which every mode reads and none writes. They
// are kept apart from the rest of the board, which is read after every run.
bool inDownloadAreas(std::string_view file) {
    return file.starts_with("DL/");
}
bool outsideDownloadAreas(std::string_view file) {
    return !inDownloadAreas(file);
}

struct BoardState {
    BoardImage records;    // every file outside the download areas
    BoardImage downloads;  // the download areas

    static BoardState capture(const fs::path& root) {
        return {BoardImage::capture(root, outsideDownloadAreas), BoardImage::capture(root, inDownloadAreas)};
    }
};

// The sample session, with the board as it stood before each mode, from one
// run of the whole session.
class SessionBoard {
public:
    explicit SessionBoard(bool batchTransfer) : session_(batchTransfer) {
        testing::SystemHost disk;
        paths_ = readBoardPaths(disk);
        for (Stage stage : {Stage::intake, Stage::delivery, Stage::completion}) {
            before_.emplace(stage, BoardState::capture(root()));
            session_.runAndAdvance(modeLetter(stage));
        }
        before_.emplace(Stage::nextIntake, BoardState::capture(root()));
    }

    const fs::path& root() const { return session_.root(); }
    const kit::SampleBoard& sample() const { return session_.sample(); }
    const BoardPaths& paths() const { return paths_; }
    const BoardState& before(Stage stage) const { return before_.at(stage); }

    void run(platform::Host& host, Stage stage) const { session_.run(host, modeLetter(stage)); }

private:
    testing::SampleSession session_;
    BoardPaths paths_;
    std::map<Stage, BoardState> before_;
};

// --- Reading the board's records -------------------------------------------

std::vector<RequestRecord> recordsOf(const BoardImage& image) {
    const std::string* list = image.find(kList);
    return list ? testing::decodeRecords(testing::splitList(*list)) : std::vector<RequestRecord>{};
}

bool deliverable(const RequestRecord& record) {
    return record.state == RequestState::accepted || record.state == RequestState::acceptedFree;
}

std::string storedPath(const RequestRecord& record) {
    return trimBoth(record.fullPath);
}

// The file of the board a deliverable record names; nullptr when it has none.
const std::string* downloadFile(const BoardImage& image, const RequestRecord& record) {
    return image.find(imageName(storedPath(record)));
}

// --- One run with a fault, and what must hold after it ---------------------

struct FaultRun {
    const ModeCase& mode;
    FaultKind kind;
    int operation;
    const Operation& target;                   // what operation `operation` is, from the run without a fault
    bool headerRead;                           // the target is the read of the list's header
    const std::vector<Operation>& operations;  // the operations that reached the files
    // The board but its download areas: before the run, after it, and after
    // the run without a fault.
    const BoardImage& before;
    const BoardImage& after;
    const BoardImage& faultFree;
    const BoardImage& downloads;
    const std::vector<kit::SampleRequest>& requests;
    std::int64_t allowance;               // the bytes the caller may still download
    std::string_view securityLevelTable;  // as PCBOARD.DAT names it
    bool filesLeftOpen;
};

class Findings {
public:
    void expect(bool holds, std::string_view what) {
        if (!holds)
            items_.emplace_back(what);
    }
    void add(std::string what) { items_.push_back(std::move(what)); }
    bool empty() const { return items_.empty(); }
    const std::vector<std::string>& items() const { return items_; }

private:
    std::vector<std::string> items_;
};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

bool failedOpenOf(const FaultRun& run, std::string_view file) {
    return run.target.kind == Operation::Kind::open && imageName(run.target.file) == file;
}

// The board equals `expected` in every file but `except`.
void expectSameBut(const FaultRun& run, const BoardImage& expected, const std::set<std::string>& except,
                   std::string_view what, Findings& findings) {
    std::vector<std::string> differences = run.after.differencesFrom(expected);
    std::erase_if(differences, [&](const std::string& file) { return except.contains(file); });
    if (!differences.empty())
        findings.add(std::string(what) + ": " + joined(differences));
}

// A record intake wrote for request `request`: whole, or, when the entry was
// read cut short, what was read of the name, without a conference.
bool standsFor(const RequestRecord& record, const kit::SampleRequest& request) {
    if (record.fileName == fixedWidth(request.name, request_list::kFileNameWidth) &&
        record.conference == request.conference) {
        return true;
    }
    std::string read = trimRight(record.fileName);
    return record.state == RequestState::ignored && record.conference == 0 && request.name.starts_with(read);
}

// What is wrong with a record intake wrote, judged by its own fields.
std::optional<std::string> recordProblem(const RequestRecord& record, const BoardImage& board) {
    const auto state = record.state;
    const bool knownState =
        (state >= RequestState::ignored && state <= RequestState::duplicateRequest) || deliverable(record);
    if (!knownState)
        return "an unknown state";
    if (record.deliveryStatus != (deliverable(record) ? DeliveryStatus::pending : DeliveryStatus::refused)) {
        return "a delivery status that does not go with its state";
    }
    const std::string upperName = upperCase(trimRight(record.fileName));
    switch (state) {
        case RequestState::ignored:
        case RequestState::conferenceOutOfRange:
            if (trimRight(record.fullPath).empty())
                return std::nullopt;
            return "a path though nothing was searched";
        case RequestState::downloadPathNotAvailable:
        case RequestState::fileNotFound:
            if (trimRight(record.fullPath) == upperName)
                return std::nullopt;
            return "a path other than the name though nothing was found";
        default:
            if (storedPath(record).ends_with(upperName) && downloadFile(board, record) != nullptr) {
                return std::nullopt;
            }
            return "the path of no download file: " + storedPath(record);
    }
}

constexpr RequestState kReportedStates[] = {
    RequestState::conferenceOutOfRange, RequestState::downloadPathNotAvailable, RequestState::fileNotFound,
    RequestState::insufficientSecurity, RequestState::duplicateRequest,         RequestState::accepted,
};

struct ReportedRequest {
    std::size_t request;  // its place in the request file
    std::string message;
};

// The request, from the `from`-th on, whose intake line the report's line is,
// as the writer lays it out with one of the messages: a line torn by a full
// disk is none.
std::optional<ReportedRequest> reportedRequest(std::string_view line,
                                               const std::vector<kit::SampleRequest>& requests,
                                               std::size_t from) {
    for (std::size_t k = from; k < requests.size(); ++k) {
        const std::string name =
            trimRight(std::string_view(requests[k].name).substr(0, request_list::kFileNameWidth));
        for (RequestState state : kReportedStates) {
            const std::string_view message = ReportFile::stateMessage(state);
            if (intakeLine(requests[k].conference, name, message) == line)
                return ReportedRequest{k, std::string(message)};
        }
    }
    return std::nullopt;
}

// Intake: the records before the run stay as they were, every new one is a
// valid record of a request of the request file, in its order, and every
// request the report names is stored with the outcome the report gives.
void checkIntakeList(const FaultRun& run, Findings& findings) {
    const std::string* old = run.before.find(kList);
    const std::string* now = run.after.find(kList);
    if (now == nullptr) {
        findings.expect(old == nullptr, "the request list is gone");
        return;
    }
    const std::string owner = fixedWidth(sample::kCallerName, request_list::kHeaderSize);
    if (now->size() < request_list::kHeaderSize) {
        // Only a header write that failed leaves this: the list was new or
        // another caller's, emptied as a new session's list is.
        const bool ownListBefore = old != nullptr && old->starts_with(owner);
        findings.expect(!ownListBefore && owner.starts_with(*now),
                        "the request list holds less than a header");
        return;
    }
    const ListImage list = testing::splitList(*now);
    findings.expect(list.header == owner, "the list's header does not name the caller");
    findings.expect(list.tornBytes == 0 || run.kind == FaultKind::diskFull,
                    "a piece of a record trails the list");
    std::size_t kept = 0;
    if (old != nullptr) {
        const ListImage earlier = testing::splitList(*old);
        kept = earlier.records.size();
        if (list.records.size() < kept) {
            findings.add("records of the earlier session are gone");
            return;
        }
        for (std::size_t k = 0; k < kept; ++k) {
            if (list.records[k] != earlier.records[k]) {
                findings.add("record " + std::to_string(k + 1) + " of the earlier session changed");
            }
        }
    }
    std::map<std::size_t, RequestRecord> stored;  // by the request's place in the request file
    std::size_t next = 0;
    for (std::size_t k = kept; k < list.records.size(); ++k) {
        const RequestRecord record = RequestRecord::decode(list.records[k]);
        const std::string label = "record " + std::to_string(k + 1);
        std::size_t request = next;
        while (request < run.requests.size() && !standsFor(record, run.requests[request])) ++request;
        if (request == run.requests.size()) {
            findings.add(label +
                         " stands for no request of the request file in its order: " + record.fileName);
            continue;
        }
        if (std::optional<std::string> problem = recordProblem(record, run.downloads)) {
            findings.add(label + " has " + *problem);
        }
        stored.emplace(request, record);
        next = request + 1;
    }

    const std::string* report = run.after.find(kReport);
    const std::string* earlierReport = run.before.find(kReport);
    if (report == nullptr || (earlierReport != nullptr && *earlierReport == *report))
        return;
    next = 0;
    for (std::string_view rest = *report; !rest.empty();) {
        const std::size_t end = rest.find(kLineEnd);
        if (end == std::string_view::npos)
            break;
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + kLineEnd.size());
        const std::optional<ReportedRequest> reported = reportedRequest(line, run.requests, next);
        if (!reported) {
            if (reportedRequest(line, run.requests, 0))
                findings.add("the report names a request out of its order: " + std::string(line));
            continue;
        }
        const std::size_t request = reported->request;
        next = request + 1;
        auto record = stored.find(request);
        if (record == stored.end()) {
            findings.add("request " + std::to_string(request + 1) + " is reported but not stored");
        } else if (ReportFile::stateMessage(record->second.state) != reported->message) {
            findings.add("request " + std::to_string(request + 1) + " is reported as \"" + reported->message +
                         "\" but stored otherwise");
        }
    }
}

// The lines this run added to the batch queue; a change to the lines before
// them, or a line written only in part, is a finding.
std::vector<std::string> queuedLines(const FaultRun& run, Findings& findings) {
    const std::string* oldQueue = run.before.find(kQueue);
    const std::string* newQueue = run.after.find(kQueue);
    const std::string old = oldQueue ? *oldQueue : "";
    const std::string now = newQueue ? *newQueue : "";
    if (!now.starts_with(old)) {
        findings.add("earlier lines of the batch queue changed");
        return {};
    }
    std::vector<std::string> lines;
    std::string_view rest = std::string_view(now).substr(old.size());
    while (!rest.empty()) {
        std::size_t end = rest.find(kLineEnd);
        if (end == std::string_view::npos) {
            findings.add("the batch queue ends in a torn line: " + std::string(rest));
            break;
        }
        lines.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

// The batch queue: only delivery of a batch transfer adds to it, each line the
// whole path of a deliverable request, once; and a queued file's record is
// marked included, unless the fault was the write that marks it.
void checkBatchQueue(const FaultRun& run, Findings& findings) {
    const std::vector<std::string> lines = queuedLines(run, findings);
    if (lines.empty())
        return;
    if (run.mode.stage != Stage::delivery || !run.mode.batchTransfer) {
        findings.add("the batch queue grew outside the delivery of a batch transfer");
        return;
    }
    const std::vector<RequestRecord> records = recordsOf(run.after);
    const bool markFailed = run.target.kind == Operation::Kind::write && imageName(run.target.file) == kList;
    std::set<std::string> seen;
    for (const std::string& line : lines) {
        if (!seen.insert(line).second)
            findings.add("the batch queue names a file twice: " + line);
        auto record = std::find_if(records.begin(), records.end(), [&](const RequestRecord& candidate) {
            return deliverable(candidate) && storedPath(candidate) == line;
        });
        if (record == records.end()) {
            findings.add("the batch queue names a file no deliverable request names: " + line);
        } else if (record->deliveryStatus != DeliveryStatus::included && !markFailed) {
            findings.add("a queued file's record is not marked included: " + line);
        }
    }
}

// Delivery: the list keeps its length and header, and a record changes only
// in its delivery status, only to included, and only when its file is in the
// packet whole or queued whole; the charged files stay within the allowance
// unless the fault hid the limit's inputs (a charged file whose size cannot
// be measured does not go out). A file whose size the fault hid may go out
// as what already lay under its name in the packet work directory, which no
// size shows to be another file.
void checkDeliveryList(const FaultRun& run, Findings& findings) {
    const std::string* now = run.after.find(kList);
    if (now == nullptr) {
        findings.add("the request list is gone");
        return;
    }
    const testing::WalkChanges walk = testing::statusChanges(*run.before.find(kList), *now);
    for (const std::string& problem : walk.problems) findings.add(problem);
    Findings queueFindings;
    const std::vector<std::string> queued = queuedLines(run, queueFindings);
    std::int64_t charged = 0;
    for (const testing::StatusChange& change : walk.changes) {
        const std::string label = "record " + std::to_string(change.number);
        const RequestRecord& record = change.after;
        if (record.deliveryStatus != DeliveryStatus::included || !deliverable(record)) {
            findings.add(label + " got the delivery status " +
                         std::to_string(static_cast<int>(record.deliveryStatus)));
            continue;
        }
        const std::string* source = downloadFile(run.downloads, record);
        if (record.state == RequestState::accepted && source != nullptr) {
            charged += static_cast<std::int64_t>(source->size());
        }
        const std::string copyName = kWork + trimBoth(record.fileName);
        const std::string* copy = run.after.find(copyName);
        const std::string* lying = run.before.find(copyName);
        const bool sizeHidden = run.kind == FaultKind::openRefused &&
                                run.target.kind == Operation::Kind::sizeQuery &&
                                imageName(run.target.file) == imageName(storedPath(record));
        if (sizeHidden && lying != nullptr && copy != nullptr && *copy == *lying)
            continue;
        if (run.mode.batchTransfer) {
            findings.expect(std::find(queued.begin(), queued.end(), storedPath(record)) != queued.end(),
                            label + " is marked included but its file is not queued whole");
        } else {
            findings.expect(copy != nullptr && source != nullptr && *copy == *source,
                            label + " is marked included but its copy is not in the packet whole");
        }
    }
    const std::string limitInput = imageName(run.target.file);
    const bool limitHidden = limitInput == kUsers || limitInput == imageName(run.securityLevelTable);
    findings.expect(charged <= run.allowance || limitHidden,
                    "charged files beyond the caller's byte limit went out");
}

// Completion: a record changes only from included to completed. The records
// this run completed.
std::vector<RequestRecord> checkCompletionList(const FaultRun& run, Findings& findings) {
    const std::string* now = run.after.find(kList);
    if (now == nullptr) {
        findings.add("the request list is gone");
        return {};
    }
    const testing::WalkChanges walk = testing::statusChanges(*run.before.find(kList), *now);
    for (const std::string& problem : walk.problems) findings.add(problem);
    std::vector<RequestRecord> completed;
    for (const testing::StatusChange& change : walk.changes) {
        if (change.before.deliveryStatus == DeliveryStatus::included &&
            change.after.deliveryStatus == DeliveryStatus::completed) {
            completed.push_back(change.after);
        } else {
            findings.add("record " + std::to_string(change.number) +
                         " changed other than from included to completed");
        }
    }
    return completed;
}

// USERS.SYS: no byte outside the four fields changes; only completion raises
// the counters, each by the whole of what the run booked, and never by part
// of a write. A fault that meets USERS.SYS costs a counter one booking (the
// one whose read or write it met), or all of them when the file cannot be
// opened; one that hides a size costs the bytes that file would add.
void checkUsersSys(const FaultRun& run, const std::vector<RequestRecord>& completed, Findings& findings) {
    const std::string& old = *run.before.find(kUsers);
    const std::string* now = run.after.find(kUsers);
    if (now == nullptr) {
        findings.add("USERS.SYS is gone");
        return;
    }
    if (std::optional<std::string> problem = testing::changedOutsideUsersSysFields(old, *now)) {
        findings.add(*problem);
        if (now->size() != old.size())
            return;
    }
    if (run.mode.stage != Stage::completion || completed.empty()) {
        findings.expect(*now == old, "USERS.SYS changed though the run booked nothing");
        return;
    }
    const UsersSysFields was = decodeUsersSysFields(old);
    const UsersSysFields is = decodeUsersSysFields(*now);
    std::int32_t bytes = 0;
    std::vector<std::int32_t> chargedSizes;
    for (const RequestRecord& record : completed) {
        const std::string* file = downloadFile(run.downloads, record);
        if (record.state == RequestState::accepted && file != nullptr) {
            chargedSizes.push_back(static_cast<std::int32_t>(file->size()));
            bytes = saturatingAdd(bytes, chargedSizes.back());
        }
    }
    const bool countersMet = testing::meets(run.kind, run.target) && imageName(run.target.file) == kUsers;
    const bool sizeHidden =
        run.kind == FaultKind::openRefused && run.target.kind == Operation::Kind::sizeQuery;
    std::set<std::int32_t> byteRaises = {0, bytes};
    if (countersMet || sizeHidden) {
        for (std::int32_t size : chargedSizes) byteRaises.insert(bytes - size);
    }
    auto raisedBy = [&](std::int32_t value, std::int32_t before) {
        return std::any_of(byteRaises.begin(), byteRaises.end(),
                           [&](std::int32_t raise) { return saturatingAdd(before, raise) == value; });
    };
    const auto count = static_cast<std::int16_t>(completed.size());
    findings.expect(
        is.completionFlag == was.completionFlag || is.completionFlag == users_sys::kCompletionFlagSet,
        "the completion flag took another value");
    // The sample's counters lie far from their ends: a raise is a plain difference.
    const int countRaise = is.downloadCount - was.downloadCount;
    findings.expect(countRaise == 0 || countRaise == count || (countersMet && countRaise == count - 1),
                    "the download count is raised by other than the files booked: " +
                        std::to_string(countRaise) + " for " + std::to_string(count));
    findings.expect(raisedBy(is.downloadBytes, was.downloadBytes),
                    "the downloaded bytes are raised by other than the bytes booked: " +
                        std::to_string(is.downloadBytes - was.downloadBytes) + " for " +
                        std::to_string(bytes));
    findings.expect(raisedBy(is.downloadBytesTotal, was.downloadBytesTotal),
                    "the total downloaded bytes are raised by other than the bytes booked");
}

// The caller log: only completion of a packet delivery adds to it, whole
// lines only, each for a delivered file; the earlier lines stay.
void checkCallerLog(const FaultRun& run, Findings& findings) {
    const std::string& old = *run.before.find(kCallerLog);
    const std::string* now = run.after.find(kCallerLog);
    if (now == nullptr) {
        findings.add("the caller log is gone");
        return;
    }
    if (run.mode.stage != Stage::completion || run.mode.batchTransfer) {
        findings.expect(*now == old, "the caller log changed outside the completion of a packet delivery");
        return;
    }
    // The new lines start over the Ctrl-Z that ends the log, or after it
    // when it could not be found.
    std::string_view base = old;
    while (base.ends_with(kEndOfText)) base.remove_suffix(1);
    std::string_view added;
    if (now->starts_with(old)) {
        added = std::string_view(*now).substr(old.size());
    } else if (now->starts_with(base)) {
        added = std::string_view(*now).substr(base.size());
    } else {
        findings.add("earlier lines of the caller log changed");
        return;
    }
    const std::size_t lineSize = caller_log::kLineWidth + kLineEnd.size();
    if (added.size() % lineSize != 0)
        findings.add("the caller log grew by a torn line");
    std::set<std::string> delivered;
    for (const RequestRecord& record : recordsOf(run.before)) {
        if (record.deliveryStatus == DeliveryStatus::included)
            delivered.insert(callerLogLine(record.fileName).take());
    }
    findings.expect(added.size() / lineSize <= delivered.size(),
                    "the caller log got more lines than files went out");
    for (std::size_t at = 0; at + lineSize <= added.size(); at += lineSize) {
        std::string_view line = added.substr(at, lineSize);
        if (!line.ends_with(kLineEnd) ||
            !delivered.contains(std::string(line.substr(0, caller_log::kLineWidth)))) {
            findings.add("the caller log got a line for no delivered file: " + std::string(line));
        }
    }
}

// No file the run wrote into the packet work directory is a partial copy.
void checkPacketWorkDirectory(const FaultRun& run, Findings& findings) {
    std::map<std::string, std::string, std::less<>> written;
    for (const auto& [file, bytes] : run.after.files()) {
        const std::string* was = run.before.find(file);
        if (file.starts_with(kWork) && (was == nullptr || *was != bytes))
            written.emplace(file.substr(kWork.size()), bytes);
    }
    const auto downloadFileAt = [&](std::string_view storedPath) {
        return run.downloads.find(imageName(storedPath));
    };
    for (const std::string& problem :
         testing::packetCopyProblems(written, recordsOf(run.before), downloadFileAt))
        findings.add(kWork + problem);
}

// The outcomes the failure rules name for a failing operation.
void checkNamedOutcomes(const FaultRun& run, Findings& findings) {
    if (!meets(run.kind, run.target)) {
        expectSameBut(run, run.faultFree, {}, "a fault that meets no operation changed the outcome",
                      findings);
        return;
    }
    const Stage stage = run.mode.stage;
    const std::string* list = run.before.find(kList);
    if (failedOpenOf(run, kList) || (run.headerRead && list != nullptr && !list->empty())) {
        expectSameBut(run, run.before, {}, "a list that cannot be opened or read was not left alone",
                      findings);
    }
    if (failedOpenOf(run, kReport) && stage != Stage::completion) {
        expectSameBut(run, run.faultFree, {kReport}, "the mode did not go on without its report", findings);
    }
    if (failedOpenOf(run, kCallerLog) && stage == Stage::completion) {
        expectSameBut(run, run.faultFree, {kCallerLog}, "the bookings did not go on without the caller log",
                      findings);
        findings.expect(*run.after.find(kCallerLog) == *run.before.find(kCallerLog),
                        "a caller log that cannot be opened changed");
    }
    if (failedOpenOf(run, kUsers) && stage == Stage::completion) {
        expectSameBut(run, run.faultFree, {kUsers}, "the bookings did not go on without USERS.SYS", findings);
        findings.expect(*run.after.find(kUsers) == *run.before.find(kUsers),
                        "a USERS.SYS that cannot be opened changed");
    }
}

// The download areas are left out of the images read after every run: a file
// there can change only through an operation that writes or removes it.
void checkDownloadAreas(const FaultRun& run, Findings& findings) {
    for (const Operation& operation : run.operations) {
        const bool writes =
            (operation.kind == Operation::Kind::open && operation.mode != platform::OpenMode::readOnly) ||
            operation.kind == Operation::Kind::deletion || operation.kind == Operation::Kind::removal;
        if (writes && inDownloadAreas(imageName(operation.file)))
            findings.add("a download file was written or removed: " + operation.file);
    }
}

Findings examine(const FaultRun& run) {
    Findings findings;
    std::vector<RequestRecord> completed;
    switch (run.mode.stage) {
        case Stage::intake:
        case Stage::nextIntake:
            checkIntakeList(run, findings);
            break;
        case Stage::delivery:
            checkDeliveryList(run, findings);
            break;
        case Stage::completion:
            completed = checkCompletionList(run, findings);
            break;
    }
    checkUsersSys(run, completed, findings);
    checkCallerLog(run, findings);
    checkPacketWorkDirectory(run, findings);
    checkBatchQueue(run, findings);
    checkNamedOutcomes(run, findings);
    checkDownloadAreas(run, findings);
    findings.expect(!run.filesLeftOpen, "the mode left files open");
    return findings;
}

std::string describe(const FaultRun& run) {
    return std::string(testing::faultName(run.kind)) + " at file operation " + std::to_string(run.operation) +
           " (" + std::string(testing::kindName(run.target.kind)) + " of " + run.target.file + ")";
}

// --- The suite --------------------------------------------------------------

class DoorSessionFaults : public ::testing::TestWithParam<std::tuple<ModeCase, FaultKind>> {};

// Findings are reported for this many fault points; the rest are counted.
constexpr int kReportedFaultPoints = 8;

TEST_P(DoorSessionFaults, LeaveTheBoardsRecordsWhole) {
    const auto& [mode, kind] = GetParam();
    SessionBoard board(mode.batchTransfer);
    const BoardState& state = board.before(mode.stage);
    state.downloads.restore(board.root(), BoardImage::capture(board.root(), inDownloadAreas));
    const BoardImage& before = state.records;
    BoardImage current = BoardImage::capture(board.root(), outsideDownloadAreas);
    before.restore(board.root(), current);

    // The file operations of the run without a fault, in their numbering.
    std::vector<Operation> trace;
    {
        testing::SystemHost disk;
        RecordingHost tracing(disk, RecordingHost::Screen::quiet);
        board.run(tracing, mode.stage);
        std::ranges::copy_if(tracing.operations(), std::back_inserter(trace), [](const Operation& operation) {
            return testing::isFileOperation(operation.kind);
        });
    }
    const BoardImage faultFree = BoardImage::capture(board.root(), outsideDownloadAreas);
    const auto headerRead = std::find_if(trace.begin(), trace.end(), [](const Operation& operation) {
        return operation.kind == Operation::Kind::read && operation.file == kList;
    });
    std::int64_t allowance = 0;
    {
        testing::SystemHost disk;
        allowance = readByteLimit(disk, board.paths().securityLevelFile, sample::kCallerSecurity) -
                    decodeUsersSysFields(*before.find(kUsers)).downloadBytes;
    }

    current = faultFree;
    int faulty = 0;
    for (int n = 1; n <= static_cast<int>(trace.size()); ++n) {
        before.restore(board.root(), current);
        bool threw = false;
        bool filesLeftOpen = false;
        std::vector<Operation> operations;
        {
            testing::SystemHost disk;
            RecordingHost host(disk, RecordingHost::Screen::quiet);
            host.injectFault(n, kind);
            try {
                board.run(host, mode.stage);
            } catch (...) {
                threw = true;
            }
            filesLeftOpen = disk.freeChannel() != 1;
            operations = host.operations();
        }
        current = BoardImage::capture(board.root(), outsideDownloadAreas);
        const auto at = static_cast<std::size_t>(n - 1);
        const FaultRun run{mode,
                           kind,
                           n,
                           trace[at],
                           headerRead == trace.begin() + n - 1,
                           operations,
                           before,
                           current,
                           faultFree,
                           state.downloads,
                           board.sample().requests,
                           allowance,
                           board.paths().securityLevelFile,
                           filesLeftOpen};
        Findings findings = examine(run);
        if (threw)
            findings.add("an exception left the mode");
        if (findings.empty())
            continue;
        if (++faulty <= kReportedFaultPoints) {
            ADD_FAILURE() << describe(run) << ":\n  " << [&] {
                std::string text;
                for (const std::string& item : findings.items()) text += item + "\n  ";
                return text;
            }();
        }
    }
    EXPECT_EQ(faulty, 0) << "fault points with findings, of " << trace.size();
    RecordProperty("faultPoints", static_cast<int>(trace.size()));
}

// A whole run, start-up and mode, with each of its opens refused in turn, as
// when the board holds a file for a moment: the caller's requests are never
// lost. The list keeps its header and every record it held, changed at most
// in the delivery status; a node file that cannot be read names no caller
// whose list could be restarted or deleted.
TEST(WholeRunOpenFaults, NeverLoseTheCallersRequests) {
    SessionBoard board(false);
    bool nodeFileFailed = false;
    for (Stage stage : {Stage::delivery, Stage::completion, Stage::nextIntake}) {
        const BoardState& state = board.before(stage);
        state.downloads.restore(board.root(), BoardImage::capture(board.root(), inDownloadAreas));
        BoardImage current = BoardImage::capture(board.root(), outsideDownloadAreas);
        const std::string commandLine = board.sample().commandLine(modeLetter(stage));
        auto runWhole = [&](std::optional<int> failingOpen) {
            state.records.restore(board.root(), current);
            testing::SystemHost disk(commandLine);
            RecordingHost host(disk, RecordingHost::Screen::quiet);
            if (failingOpen)
                host.injectFault(*failingOpen, FaultKind::openRefused);
            runProgram(host, modeTable());
            current = BoardImage::capture(board.root(), outsideDownloadAreas);
            std::vector<Operation> fileOperations = host.operations();
            std::erase_if(fileOperations, [](const Operation& operation) {
                return !testing::isFileOperation(operation.kind);
            });
            return fileOperations;
        };
        const std::vector<Operation> trace = runWhole(std::nullopt);
        const ListImage before = testing::splitList(*state.records.find(kList));
        for (int n = 1; n <= static_cast<int>(trace.size()); ++n) {
            const Operation& open = trace[static_cast<std::size_t>(n - 1)];
            if (open.kind != Operation::Kind::open)
                continue;
            nodeFileFailed = nodeFileFailed || open.file == kNodeFile;
            runWhole(n);
            SCOPED_TRACE(std::string(1, modeLetter(stage)) + ": the open of " + open.file + " refused");
            const std::string* now = current.find(kList);
            ASSERT_NE(now, nullptr) << "the list is gone";
            const ListImage after = testing::splitList(*now);
            EXPECT_EQ(after.header, before.header);
            ASSERT_GE(after.records.size(), before.records.size()) << "records are gone";
            for (std::size_t k = 0; k < before.records.size(); ++k) {
                EXPECT_EQ(after.records[k].substr(1), before.records[k].substr(1)) << "record " << k + 1;
            }
        }
    }
    EXPECT_TRUE(nodeFileFailed) << "the start-up's open of the node file was among those refused";
}

std::string caseName(const ::testing::TestParamInfo<DoorSessionFaults::ParamType>& info) {
    return std::string(std::get<0>(info.param).label) + "_" +
           std::string(testing::faultName(std::get<1>(info.param)));
}

INSTANTIATE_TEST_SUITE_P(SampleBoard, DoorSessionFaults,
                         ::testing::Combine(::testing::ValuesIn(kModeCases),
                                            ::testing::ValuesIn(testing::kFaultKinds)),
                         caseName);

// --- With a park -------------------------------------------------------------

// The next caller's session with a park (see SampleSession), from where the
// mode that finds the sample caller's list in the node stands.
struct ParkingCase {
    Stage stage;
    std::string_view label;
};

constexpr ParkingCase kParkingCases[] = {
    {Stage::intake, "ParkingIntake"},          // U parks and brings back
    {Stage::delivery, "ParkingDelivery"},      // no reply packet: D does
    {Stage::completion, "ParkingCompletion"},  // the door runs R only: R parks
};

void PrintTo(const ParkingCase& parking, std::ostream* out) {
    *out << parking.label;
}

// The lists of an image: the node's and the parked, by file.
std::map<std::string, std::string> listsOf(const BoardImage& image) {
    std::map<std::string, std::string> lists;
    for (const auto& [file, bytes] : image.files()) {
        if (isListFile(file))
            lists.emplace(file, bytes);
    }
    return lists;
}

// However a fault meets the run, each list stands in one place, whole: the
// other caller's as it was, or dropped only where the mode drops it without
// a park (intake empties it, delivery deletes it), when the park could not
// take it; the caller's parked one as it was, or in the node with its
// records in front. An intake that could not bring the caller's back goes on
// without it, with a list of its own requests.
void checkParkedLists(Stage stage, FaultKind kind, const BoardImage& before, const BoardImage& after,
                      Findings& findings) {
    const std::string others = *before.find(kList);
    std::string callers;
    for (const auto& [file, bytes] : listsOf(before)) {
        if (file != kList)
            callers = bytes;
    }
    const std::map<std::string, std::string> lists = listsOf(after);
    for (const auto& [file, bytes] : lists) {
        const bool parked = file != kList;
        findings.expect(!testing::offTheRecordGrid(bytes) || (!parked && kind == FaultKind::diskFull),
                        file + " is not a header and whole records");
        findings.expect(!parked || bytes == others || bytes == callers,
                        file + " is a list the park never held");
    }
    const auto holding = [&](auto holds) {
        return std::count_if(lists.begin(), lists.end(),
                             [&](const auto& list) { return holds(list.second); });
    };
    const auto othersKept = holding([&](const std::string& bytes) { return bytes == others; });
    const std::string* node = after.find(kList);
    const bool droppedAsWithoutAPark = (stage == Stage::intake && node != nullptr &&
                                        node->starts_with(callers.substr(0, request_list::kHeaderSize))) ||
                                       (stage == Stage::delivery && node == nullptr);
    findings.expect(othersKept == 1 || (othersKept == 0 && droppedAsWithoutAPark),
                    "the other caller's list is lost or changed");
    const auto callersKept =
        holding([&](const std::string& bytes) { return testing::holdsRecordsOf(bytes, callers); });
    findings.expect(callersKept == 1, "the caller's parked list is lost, changed or doubled");
    if (stage == Stage::completion)
        findings.expect(node == nullptr || *node == others, "completion brought a list back");
}

class DoorSessionParkingFaults : public ::testing::TestWithParam<std::tuple<ParkingCase, FaultKind>> {};

TEST_P(DoorSessionParkingFaults, KeepEveryListWholeInOnePlace) {
    const auto& [parking, kind] = GetParam();
    testing::SampleSession session(false, true);
    session.startNextCallersSession(parking.stage == Stage::intake);
    const char mode = modeLetter(parking.stage);
    const BoardImage before = BoardImage::capture(session.root(), outsideDownloadAreas);
    int operations = 0;
    {
        testing::SystemHost disk;
        RecordingHost tracing(disk, RecordingHost::Screen::quiet);
        session.run(tracing, mode);
        operations = tracing.fileOperations();
    }
    BoardImage current = BoardImage::capture(session.root(), outsideDownloadAreas);
    int faulty = 0;
    for (int n = 1; n <= operations; ++n) {
        before.restore(session.root(), current);
        Findings findings;
        {
            testing::SystemHost disk;
            RecordingHost host(disk, RecordingHost::Screen::quiet);
            host.injectFault(n, kind);
            try {
                session.run(host, mode);
            } catch (...) {
                findings.add("an exception left the mode");
            }
            findings.expect(disk.freeChannel() == 1, "the mode left files open");
        }
        current = BoardImage::capture(session.root(), outsideDownloadAreas);
        checkParkedLists(parking.stage, kind, before, current, findings);
        if (!findings.empty() && ++faulty <= kReportedFaultPoints) {
            std::string text;
            for (const std::string& item : findings.items()) text += "\n  " + item;
            ADD_FAILURE() << testing::faultName(kind) << " at file operation " << n << ":" << text;
        }
    }
    EXPECT_EQ(faulty, 0) << "fault points with findings, of " << operations;
    RecordProperty("faultPoints", operations);
}

INSTANTIATE_TEST_SUITE_P(SampleBoard, DoorSessionParkingFaults,
                         ::testing::Combine(::testing::ValuesIn(kParkingCases),
                                            ::testing::ValuesIn(testing::kFaultKinds)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).label) + "_" +
                                    std::string(testing::faultName(std::get<1>(test.param)));
                         });

}  // namespace
}  // namespace vkfreq
