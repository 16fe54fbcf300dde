/*
 * Runs one request through the board's own intake code on a rehearsal host and records each step
 * in a RequestTrace. traceRequest sets up the caller's context, puts a request list in place that
 * ends before the request, and calls judgeRequest, whose callbacks fill the trace through
 * TraceObserver. If nothing was found, findElsewhere looks at what the search did not reach. Last
 * comes the list for delivery, which is prepared here but not walked; the printers do that.
 * forEachLaterListing serves the printers too, and needs the list the trace names still in place
 * on the board.
 */
#include "explain/request_trace.h"

#include <filesystem>
#include <system_error>

#include "common/board_session.h"
#include "common/file_text.h"
#include "common/index_building.h"
#include "common/name_translation.h"
#include "common/rehearsal_host.h"
#include "common/request_table.h"
#include "common/text_output.h"
#include "intake/download_path_search.h"
#include "intake/file_index.h"
#include "intake/index_hit_log.h"
#include "intake/request_intake.h"
#include "kit/request_file_writer.h"
#include "platform/dos_names.h"
#include "records/parked_lists.h"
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
    // Everything is held by reference, so the trace, both hosts and the inputs must outlive the
    // judging. searchedAs has to be in the trace already, because the callbacks compute keys and
    // pattern matches from it.
    TraceObserver(RequestTrace& trace, platform::Host& host, platform::ToolHost& tools,
                  const IntakeInputs& inputs)
        : trace_(trace), host_(host), tools_(tools), inputs_(inputs) {}

    // This call alone marks the request as searched. A request turned away before any path list is
    // named keeps the mark unset, and the printers leave the search out.
    void pathListNamed(std::string_view pathList, bool exists) override {
        trace_.searched = true;
        trace_.pathList = std::string(pathList);
        trace_.pathListHost = translateName(tools_, pathList);
        trace_.pathListExists = exists;
    }
    // Starts a new step, to which the range, the probes and the hit are then attached through
    // steps.back(). Those callbacks would have no step to write to, or the wrong one, if they came
    // first.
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
    // Probes are kept in the order they arrive, which shows how the lookup closed in on the name.
    // The key is copied, since the trace lives on after the call.
    void indexProbe(std::int64_t entry, std::string_view key, int order) override {
        trace_.steps.back().probes.push_back({entry, std::string(key), order});
    }
    // Setting the path number is what marks the name as held by the index. A negative number or an
    // empty directory is stored too, so that the report can tell a useless entry from a missing
    // one.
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
        // foundPath stays empty as long as no tried path exists, and traceRequest takes that as
        // the sign to look elsewhere.
        if (exists)
            trace_.foundPath = step.fullPath;
    }
    // Creating the access part is itself the sign that the check took place; without it the
    // printers show no verdict. The verdict is passed in and stored, while the facts about the
    // file are gathered here.
    void accessChecked(const DownloadSecurityEntry* entry, std::size_t number, bool allowed,
                       bool free) override {
        AccessTrace& access = trace_.access.emplace();
        access.file = inputs_.paths.downloadSecurityFile;
        access.loaded = host_.fileExists(access.file);
        // A negative line count signals that reading failed. The file's existence is tested first,
        // so that a missing file and an unreadable one get different explanations.
        if (access.loaded && countLines(host_, access.file) < 0)
            access.unreadable = readFailure(tools_, access.file);
        access.entryCount = inputs_.security.entries().size();
        access.entryNumber = number;
        access.allowed = allowed;
        access.freeFile = free;
        // Without a deciding entry the verdict and the count are complete, and the fields
        // describing an entry stay as they were created.
        if (entry == nullptr)
            return;
        // The entry knows its byte offset, not its line, so the file is read again and the offset
        // mapped to a line number that a person can find in an editor.
        access.entryLine = LineMap(readWholeFile(tools_, access.file)).lineOf(entry->offset);
        access.directory = entry->directory;
        access.pattern = entry->pattern;
        // Tested against the upper-case name used for the search, not the name as the caller wrote
        // it.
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

// Meant to be called after startSession has failed. The files are tested one after another, and
// the last answer follows by elimination: both exist, so reading the door interface is what
// failed.
std::string whyNoSession(platform::Host& host) {
    if (!host.fileExists(kNodeFile))
        return std::string(kNodeFile) + " is missing: vkfreq does nothing at all";
    if (!host.fileExists(kDoorInterfaceFile))
        return std::string(kDoorInterfaceFile) + " is missing: vkfreq does nothing at all unless the door " +
               "gives its interface in memory";
    return std::string(kDoorInterfaceFile) + " cannot be read: vkfreq does nothing at all";
}

// Called when the inputs cannot judge a request. If the conference file is open after all, its
// record size is given as the cause.
std::string whyNoJudging(platform::ToolHost& tools, const ConferenceFile& conferences,
                         const std::string& file) {
    if (!conferences.isOpen()) {
        return "the conference file " + tool::quoted(file) + " cannot be opened (" +
               openFailure(tools, file) + "): U ends before its first request";
    }
    return "the conference file " + tool::quoted(file) + " gives the record size " +
           std::to_string(conferences.recordSize()) + ": U ends before its first request";
}

// Whether the record holds the request: its conference, and its name in any
// letter case (intake keeps the case the caller wrote).
bool holdsRequest(const RequestRecord& record, std::int16_t conference, std::string_view name) {
    // The stored name is trimmed first, because the field has a fixed width: "readme.zip" followed
    // by two blanks then equals "README.ZIP". The conference must match too, since one name may be
    // asked for in several.
    return record.conference == conference && platform::equalIgnoringCase(trimRight(record.fileName), name);
}

// A file of the name in a directory right below `directory` (as the board
// writes it); "" for none.
std::string fileBelow(platform::ToolHost& tools, const std::string& directory, std::string_view upperName) {
    // The board's spelling of the directory is turned into a host path for looking, but the result
    // is built from the board's spelling. upperName must already be in upper case, because just
    // the names on disk are converted before comparing.
    const std::optional<std::string> path = hostDirectoryOf(tools, directory);
    if (!path)
        return "";
    namespace fs = std::filesystem;
    // With an error code, a directory that cannot be opened gives an empty range instead of an
    // exception, and so counts as holding no such file.
    std::error_code error;
    for (const fs::directory_entry& below : fs::directory_iterator(*path, error)) {
        if (!below.is_directory(error))
            continue;
        for (const fs::directory_entry& file : fs::directory_iterator(below.path(), error)) {
            if (file.is_regular_file(error) && upperCase(file.path().filename().string()) == upperName) {
                // The separator follows the style of the given directory, which must end in one
                // because the next name is appended directly. "C:\FILES\" with OLD and A.ZIP gives
                // "C:\FILES\OLD\A.ZIP".
                const char separator = directory.find('\\') != std::string::npos ? '\\' : '/';
                return directory + below.path().filename().string() + separator +
                       file.path().filename().string();
            }
        }
    }
    return "";
}

// Where a file of the requested name lies that the search did not reach:
// another conference's areas, a directory below one of this conference's
// areas, an index of this conference that does not list it.
std::vector<FoundElsewhere> findElsewhere(platform::Host& host, platform::ToolHost& tools,
                                          const SessionContext& context, IntakeInputs& inputs,
                                          const RequestTrace& trace) {
    std::vector<FoundElsewhere> found;
    // A name the search would not accept cannot be found in any conference, so there is nothing to
    // suggest.
    if (!isSearchableName(trace.searchedAs))
        return found;
    for (std::int32_t conference = 0; conference < inputs.conferences.conferenceCount(); ++conference) {
        if (conference == trace.conference)
            continue;
        // The real search is used, with the same caller and node, so a suggested conference is one
        // where the search does find the file. No observer is passed, and the steps already traced
        // stay as they are.
        const SearchResult other = findRequestedFile(host, inputs.conferences, inputs.pathLists, conference,
                                                     trace.searchedAs, context.userName, context.nodeText);
        if (other.outcome == SearchOutcome::found) {
            found.push_back({"conference " + std::to_string(conference) + "'s download areas hold " +
                                 tool::quoted(other.fullPath),
                             "ask for it in conference " + std::to_string(conference) + ": vkboard explain " +
                                 std::to_string(conference) + ":" + trace.name});
        }
    }
    const std::string areasOf = "the download areas of " + tool::quoted(trace.pathList);
    // Goes through the lines the search consulted and collects the directories behind each: one
    // for a directory line, those named by the index for an index line, none for an index that
    // could not be opened.
    for (const SearchStep& step : trace.steps) {
        std::vector<std::string> areas;
        if (step.indexFile.empty()) {
            areas.push_back(step.directory);
        } else if (step.indexOpened) {
            const std::string bytes = readWholeFile(tools, step.indexFile);
            areas = indexDirectories(bytes);
            for (const std::string& directory : areas) {
                // Looked at only when the index does not hold the name. The file is then there but
                // unlisted, and the loop stops at the first such directory because one rebuild
                // covers the whole index.
                if (!step.pathNumber && !directory.empty() && host.fileExists(directory + trace.searchedAs)) {
                    found.push_back(
                        {tool::quoted(directory + trace.searchedAs) +
                             " lies in a directory of the file index " + tool::quoted(step.indexFile) +
                             " (line " + std::to_string(step.line) + "), which does not list it",
                         "rebuild the index in the board's directory: " +
                             indexRebuildCommand(
                                 step.indexFile, areas,
                                 file_index::layoutOf(bytes).kind == file_index::IndexKind::extended)});
                    break;
                }
            }
        }
        for (const std::string& directory : areas) {
            if (directory.empty())
                continue;
            if (const std::string below = fileBelow(tools, directory, trace.searchedAs); !below.empty()) {
                // Cuts after the last separator of either kind and keeps it: "C:\FILES\OLD\A.ZIP"
                // becomes "C:\FILES\OLD\", in the form a path list line is suggested.
                const std::string belowDirectory = below.substr(0, below.find_last_of("\\/") + 1);
                found.push_back({tool::quoted(below) + " lies one directory below " +
                                     tool::quoted(directory) + ", one of " + areasOf + " (line " +
                                     std::to_string(step.line) +
                                     "): vkfreq looks for a name in an area itself, never below it",
                                 "name " + tool::quoted(belowDirectory) + " on a line of " +
                                     tool::quoted(trace.pathList) + ", or move the file into " +
                                     tool::quoted(directory)});
            }
        }
    }
    return found;
}

}  // namespace

RequestTrace traceRequest(platform::Host& boardHost, platform::ToolHost& tools, std::int16_t conference,
                          const std::string& name, std::optional<std::int16_t> security) {
    RehearsalHost host(boardHost, tools);
    RequestTrace trace;
    trace.conference = conference;
    trace.name = name;
    // Both spellings are kept: the upper-case one for searching and comparing patterns, the
    // caller's own for the request entry and the messages.
    trace.searchedAs = upperCase(name);

    std::optional<Session> session = startSession(host);
    SessionContext context;
    if (session) {
        context = session->context;
        trace.sessionStarted = true;
    } else {
        trace.sessionMissing = whyNoSession(host);
        // Without a session the user name still comes from the node file, so that the trace can
        // name the caller and compare the owner of the list.
        context.userName = readNodeFile(host).userName;
    }
    // Applied after the session is read, so a given level replaces the caller's real one for
    // everything that follows.
    if (security) {
        context.userSecurity = *security;
        trace.securityGiven = true;
    }
    trace.callerName = trimRight(context.userName);
    trace.security = context.userSecurity;
    trace.hitLog = indexHitLogName(context.nodeText);

    // Both early returns leave the delivery part unset, which is how the printers know there is
    // nothing more to tell.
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

    // Intake keeps the caller's own list and empties any other first. A
    // request the list holds already was judged against the records before
    // it: the list is cut there for the judging.
    const std::string owner = ownerName(context);
    // The starting point is a list made of a header alone, filled to its fixed width with the
    // owner's name. It stands unless a list held by this caller is read below.
    trace.list.tail = fixedWidth(owner, request_list::kHeaderSize);
    // As U does first: another caller's list waits in the park, and the
    // caller's own comes back from there (in the host's memory alone).
    ParkedLists(host, context).takeBackCallersList(OwnerRule::exact);
    // Tells which file on the board supplies the list after the exchange. A name other than the
    // usual one means the list came out of the park.
    const std::optional<std::string> listFile = host.boardFileOf(kRequestListFile);
    const std::string fromPark =
        listFile && *listFile != kRequestListFile ? " (brought back from the park)" : "";
    RequestList list = RequestList::openForReading(host);
    if (!list.isOpen()) {
        trace.listState =
            std::string(kRequestListFile) + " does not exist: U starts it, no earlier request counts";
    } else if (!list.isHeldBy(owner)) {
        trace.listState = std::string(kRequestListFile) + " names another caller: U empties it first, no " +
                          "earlier request counts";
    } else {
        list.forEachWholeRecord(1, [&](std::string_view bytes, std::int32_t number) {
            trace.listRecords = number;
            const RequestRecord record = RequestRecord::decode(bytes);
            // Only the first match is kept, for that is the listing the request is explained by.
            // The loop still runs on to the end, because listRecords must finish as the number of
            // the last whole record.
            if (trace.listedAs == 0 && holdsRequest(record, conference, name)) {
                trace.listedAs = number;
                trace.listed = record;
            }
            return true;
        });
        // Its bytes as the board holds them: the header is the owner's, and
        // the whole records read follow it.
        trace.list = PlacedList{listFile.value_or(std::string(kRequestListFile)),
                                request_list::recordOffset(trace.listRecords + 1), ""};
        trace.listKept = true;
        // With the request listed as record 4, three earlier records count; unlisted, all of them
        // do.
        const std::int32_t earlierRecords = trace.listedAs > 0 ? trace.listedAs - 1 : trace.listRecords;
        trace.listState = std::string(kRequestListFile) + fromPark + " holds " +
                          counted(earlierRecords, "record", "records") +
                          (trace.listedAs > 0 ? " of this caller before it" : " of this caller");
    }
    // Closed before another file is put in place under the same name.
    list.close();
    PlacedList judged = trace.list;
    // The cut falls where the request's own record begins: listed as record 4, it leaves the
    // header and records 1 to 3. Otherwise the request would be found as a duplicate of itself.
    // The copy is cut, so trace.list stays whole for the delivery.
    if (trace.listedAs > 0)
        judged.length = request_list::recordOffset(trace.listedAs);
    host.placeFile(kRequestListFile, judged.source, judged.length, judged.tail);
    RequestList earlierList = RequestList::openForReading(host);

    TraceObserver observer(trace, host, tools, inputs);
    // The list is passed when it is the caller's own; otherwise a null pointer tells intake that
    // there are no earlier requests. The request goes in as the bytes of a request file entry, the
    // same form intake reads from the file.
    const RequestRecord record = judgeRequest(host, context, inputs, trace.listKept ? &earlierList : nullptr,
                                              kit::requestEntryBytes({name, conference}), observer);
    earlierList.close();
    trace.state = record.state;
    // An ignored request gets no line in the report, so message and line stay empty, and the
    // printers read that as none.
    if (record.state != RequestState::ignored) {
        trace.stateMessage = std::string(ReportFile::stateMessage(record.state));
        trace.reportLine = intakeLine(record.conference, record.fileName, trace.stateMessage);
    }
    if (trace.foundPath.empty() && !name.empty())
        trace.elsewhere = findElsewhere(host, tools, context, inputs, trace);

    DeliveryTrace& delivery = trace.delivery.emplace();
    delivery.list = trace.list;
    // A listed request is delivered from the place it has. An unlisted one is appended as intake
    // would store it, with the state just judged: after 5 records it becomes record 6.
    if (trace.listedAs > 0) {
        delivery.recordNumber = trace.listedAs;
    } else {
        delivery.added = true;
        delivery.recordNumber = trace.listRecords + 1;
        delivery.list.tail += record.encode();
    }
    // The stopping reason and the session exclude each other, and the printers rely on that when
    // they use the session after testing the reason alone.
    if (!session) {
        delivery.stopped = "without the door interface the packet work directory is unknown";
        return trace;
    }
    delivery.session = *session;
    // The session is a copy of the one started, which still has the caller's real security. The
    // level in use is carried over so that delivery is rehearsed at the same level as intake.
    delivery.session->context.userSecurity = context.userSecurity;
    delivery.batch = session->context.batchTransfer;
    if (delivery.batch) {
        delivery.protocolDescription =
            session->door.fetchString(door::protocolDescriptionString(session->context.protocolIndex));
    }
    return trace;
}

void forEachLaterListing(platform::Host& board, const RequestTrace& trace,
                         const std::function<void(std::int32_t)>& visit) {
    // Without a first listing there can be no later one, and starting at record 1 would be wrong.
    if (trace.listedAs == 0)
        return;
    // The source names the file as the board itself holds it, in the park or not, so the plain
    // host can open it without the exchange made for the trace.
    OpenFile list(board, trace.list.source, platform::OpenMode::readOnly, true);
    forEachListRecord(list, trace.listedAs + 1, [&](std::string_view bytes, std::int32_t number) {
        // Returning false ends the reading. The limit is the number of whole records seen by the
        // trace, so both speak of the same list.
        if (number > trace.listRecords)
            return false;
        if (holdsRequest(RequestRecord::decode(bytes), trace.conference, trace.name))
            visit(number);
        return true;
    });
}

}  // namespace vkfreq::tool
