#include "explain/request_trace.h"

#include "common/board_session.h"
#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/read_only_host.h"
#include "common/text_output.h"
#include "delivery/batch_queue.h"
#include "delivery/delivery.h"
#include "delivery/security_level_table.h"
#include "intake/download_path_search.h"
#include "intake/file_index.h"
#include "intake/index_hit_log.h"
#include "intake/request_intake.h"
#include "kit/request_file_writer.h"
#include "records/report_file.h"
#include "records/users_sys.h"
#include "session/board_config.h"
#include "session/door_interface.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

// Fills the trace from what intake reports while it judges the request.
class TraceObserver final : public IntakeObserver {
public:
    TraceObserver(RequestTrace& trace, platform::Host& host, platform::ToolHost& tools,
                  const IntakeInputs& inputs)
        : trace_(trace), host_(host), tools_(tools), inputs_(inputs) {}

    void pathListNamed(std::string_view pathList, bool exists) override {
        trace_.searched = true;
        trace_.pathList = std::string(pathList);
        trace_.pathListHost = translateName(tools_, pathList);
        trace_.pathListExists = exists;
    }
    void indexConsulted(int line, std::string_view indexFile, bool opened) override {
        SearchStep& step = trace_.steps.emplace_back();
        step.line = line;
        step.indexFile = std::string(indexFile);
        step.indexHost = translateName(tools_, indexFile);
        step.indexOpened = opened;
        step.indexKey = indexKey(trace_.searchedAs);
    }
    void indexRange(int bucket, std::int64_t low, std::int64_t high) override {
        SearchStep& step = trace_.steps.back();
        step.bucket = bucket;
        step.low = low;
        step.high = high;
    }
    void indexProbe(std::int64_t entry, std::string_view key, int order) override {
        trace_.steps.back().probes.push_back({entry, std::string(key), order});
    }
    void indexHit(std::int64_t pathNumber, std::string_view directory) override {
        trace_.steps.back().pathNumber = pathNumber;
        trace_.steps.back().indexDirectory = std::string(directory);
    }
    void directoryTried(int line, std::string_view directory, std::string_view fullPath,
                        bool exists) override {
        // An index line's step is there already; a directory line gets its own.
        if (trace_.steps.empty() || trace_.steps.back().line != line)
            trace_.steps.emplace_back().line = line;
        SearchStep& step = trace_.steps.back();
        step.tried = true;
        step.directory = std::string(directory);
        step.fullPath = std::string(fullPath);
        step.fullPathHost = translateName(tools_, fullPath);
        step.exists = exists;
        if (exists)
            trace_.foundPath = step.fullPath;
    }
    void accessChecked(const DownloadSecurityEntry* entry, std::size_t number, bool allowed,
                       bool free) override {
        AccessTrace& access = trace_.access.emplace();
        access.file = inputs_.paths.downloadSecurityFile;
        access.loaded = host_.fileExists(access.file);
        if (access.loaded && countLines(host_, access.file) < 0)
            access.unreadable = readFailure(tools_, access.file);
        access.entryCount = inputs_.security.entries().size();
        access.entryNumber = number;
        access.allowed = allowed;
        access.freeFile = free;
        if (entry == nullptr)
            return;
        access.entryLine = LineMap(readWholeFile(tools_, access.file)).lineOf(entry->offset);
        access.directory = entry->directory;
        access.pattern = entry->pattern;
        access.patternMatches = matchesPattern(entry->pattern, trace_.searchedAs);
        access.minLevel = entry->minLevel;
        access.levelText = entry->levelText;
        access.free = entry->free;
    }
    void duplicateFound(std::int32_t recordNumber) override { trace_.duplicateOf = recordNumber; }

private:
    RequestTrace& trace_;
    platform::Host& host_;
    platform::ToolHost& tools_;
    const IntakeInputs& inputs_;
};

std::string whyNoSession(platform::Host& host) {
    if (!host.fileExists(kNodeFile))
        return std::string(kNodeFile) + " is missing: vkfreq does nothing at all";
    if (!host.fileExists(kDoorInterfaceFile))
        return std::string(kDoorInterfaceFile) + " is missing: vkfreq does nothing at all unless the door " +
               "gives its interface in memory";
    return std::string(kDoorInterfaceFile) + " cannot be read: vkfreq does nothing at all";
}

std::string whyNoJudging(platform::ToolHost& tools, const ConferenceFile& conferences,
                         const std::string& file) {
    if (!conferences.isOpen()) {
        return "the conference file " + tool::quoted(file) + " cannot be opened (" +
               openFailure(tools, file) + "): U ends before its first request";
    }
    return "the conference file " + tool::quoted(file) + " gives the record size " +
           std::to_string(conferences.recordSize()) + ": U ends before its first request";
}

// `context` is the session's, with the level the sysop gave.
void traceDelivery(platform::Host& host, platform::ToolHost& tools, const std::optional<Session>& session,
                   const SessionContext& context, const IntakeInputs& inputs, const RequestRecord& judged,
                   std::int32_t earlierRecords, DeliveryTrace& delivery) {
    // D works from the record as the list stores it.
    const RequestRecord record = RequestRecord::decode(judged.encode());
    if (!session) {
        delivery.stopped = "without the door interface the packet work directory is unknown";
        return;
    }
    if (!host.fileExists(kUsersFile)) {
        delivery.stopped = std::string(kUsersFile) + " is missing: mode D does nothing";
        return;
    }
    delivery.levelTable = inputs.paths.securityLevelFile;
    if (!host.fileExists(delivery.levelTable)) {
        delivery.stopped = "the security-level table " + tool::quoted(delivery.levelTable) +
                           " does not exist: mode D delivers nothing";
        return;
    }
    const std::string path = deliveryPath(record);
    delivery.measuredSize = host.fileSize(path);
    const SecurityLevelEntry level = findSecurityLevel(host, delivery.levelTable, context.userSecurity);
    delivery.levelLine = LineMap(readWholeFile(tools, delivery.levelTable)).lineOf(level.offset);
    delivery.level = level.level;
    delivery.limitKb = level.limitKb;
    delivery.byteLimit = byteLimitOf(level);
    delivery.downloadBytes = readDownloadBytes(host);
    delivery.bytesLeft = allowanceLeft(delivery.byteLimit, delivery.downloadBytes);
    delivery.charged = record.state == RequestState::accepted;
    delivery.passes = passesByteLimit(record.state, delivery.bytesLeft, delivery.measuredSize);
    delivery.bytesLeftAfter = bytesLeftAfter(record.state, delivery.bytesLeft, delivery.measuredSize);
    delivery.earlierRecords = earlierRecords;

    delivery.batchProtocol = context.batchTransfer;
    delivery.protocolDescription =
        session->door.fetchString(door::protocolDescriptionString(context.protocolIndex));
    delivery.estimateSeconds = estimateTransferSeconds(host, session->door, path);
    delivery.secondsLeft = context.secondsLeft;
    std::int32_t timeBudget = context.secondsLeft;
    delivery.inTime = spendTime(timeBudget, delivery.estimateSeconds);

    delivery.destination = copyDestination(context, record);
    delivery.overAList = copiesOverAList(context, record);
    delivery.copy = planCopy(host, context.doorHomeDir, path, delivery.destination);
    delivery.destinationExists = host.fileExists(delivery.destination);
}

}  // namespace

RequestTrace traceRequest(platform::Host& boardHost, platform::ToolHost& tools, std::int16_t conference,
                          const std::string& name, std::optional<std::int16_t> security) {
    ReadOnlyHost host(boardHost);
    RequestTrace trace;
    trace.conference = conference;
    trace.name = name;
    trace.searchedAs = upperCase(name);

    std::optional<Session> session = startSession(host);
    SessionContext context;
    if (session) {
        context = session->context;
        trace.sessionStarted = true;
    } else {
        trace.sessionMissing = whyNoSession(host);
        context.userName = readNodeFile(host).userName;
    }
    if (security) {
        context.userSecurity = *security;
        trace.securityGiven = true;
    }
    trace.callerName = trimRight(context.userName);
    trace.security = context.userSecurity;
    trace.hitLog = indexHitLogName(context.nodeText);

    if (!host.fileExists(kBoardConfigurationFile)) {
        trace.intakeStopped = std::string(kBoardConfigurationFile) + " is missing: mode U ends at once";
        return trace;
    }
    IntakeInputs inputs = readIntakeInputs(host);
    trace.conferenceFile = inputs.paths.conferenceFile + std::string(kConferenceFileSuffix);
    trace.recordSize = inputs.conferences.recordSize();
    trace.conferenceCount = inputs.conferences.conferenceCount();
    trace.recordOffset = conference_file::recordOffset(conference, trace.recordSize);
    if (!inputs.canJudge()) {
        trace.intakeStopped = whyNoJudging(tools, inputs.conferences, trace.conferenceFile);
        return trace;
    }

    // Intake keeps the caller's own list and empties any other first.
    RequestList list = RequestList::openForReading(host);
    RequestList* earlier = nullptr;
    std::int32_t earlierRecords = 0;
    if (!list.isOpen()) {
        trace.listState =
            std::string(kRequestListFile) + " does not exist: U starts it, no earlier request counts";
    } else if (!list.isHeldBy(ownerName(context))) {
        trace.listState = std::string(kRequestListFile) + " names another caller: U empties it first, no " +
                          "earlier request counts";
    } else {
        earlier = &list;
        trace.listKept = true;
        earlierRecords = list.recordCount();
        trace.listState = std::string(kRequestListFile) + " holds " +
                          counted(earlierRecords, "record", "records") + " of this caller";
    }

    TraceObserver observer(trace, host, tools, inputs);
    const RequestRecord record =
        judgeRequest(host, context, inputs, earlier, kit::requestEntryBytes({name, conference}), observer);
    trace.state = record.state;
    if (record.state != RequestState::ignored) {
        trace.stateMessage = std::string(ReportFile::stateMessage(record.state));
        trace.reportLine = intakeLine(record.conference, record.fileName, trace.stateMessage);
    }
    if (record.state == RequestState::accepted || record.state == RequestState::acceptedFree)
        traceDelivery(host, tools, session, context, inputs, record, earlierRecords,
                      trace.delivery.emplace());
    return trace;
}

}  // namespace vkfreq::tool
