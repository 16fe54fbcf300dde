// vkboard explain: why a request comes out as it does, step by step, as text
// or as one JSON object.
#include <ostream>
#include <utility>
#include <vector>

#include "common/board_directory.h"
#include "common/command.h"
#include "common/json_writer.h"
#include "common/name_translation.h"
#include "common/number_text.h"
#include "common/request_argument.h"
#include "common/request_names.h"
#include "common/text_output.h"
#include "explain/request_trace.h"
#include "intake/file_index.h"
#include "intake/request_file.h"
#include "records/users_sys.h"

namespace vkfreq::tool {
namespace {

// Bucket 0 stands apart from the letters, so letter buckets count from 1: bucket 3 gives 'A' + 2,
// letter C. The last bucket is tested before the general case because it takes in more than its
// letter.
std::string bucketName(int bucket) {
    if (bucket == 0)
        return "the names before A";
    if (bucket == static_cast<int>(file_index::kLetterCount))
        return "letter Z and the names after it";
    return std::string("letter ") + static_cast<char>('A' + bucket - 1);
}

// The sign alone decides the wording, and it tells where the entry's key stands as seen from the
// name: -1 and -7 both read "before the name". Zero means the probed key and the name are equal.
std::string orderText(int order) {
    if (order == 0)
        return "the name";
    return order < 0 ? "before the name" : "after the name";
}

// So many earlier records are shown one by one; the rest are counted.
constexpr std::size_t kShownEarlierRecords = 20;

// Gives the empty string when the command may run, and copyJson writes that as it is. The switch
// has no default, so a compiler can warn when a new refusal is added without a text here; the
// return after it serves a value outside the enumerators.
std::string refusalText(const CopyPlan& plan) {
    switch (plan.refusal) {
        case CommandRefusal::none:
            return "";
        case CommandRefusal::noInterpreter:
            return "COMSPEC names no program that can run";
        case CommandRefusal::tooLong:
            // The length reported is that of the finished command line, not of the file name or
            // the destination alone.
            return "the line is " + std::to_string(plan.commandLine.size()) +
                   " characters long, more than the interpreter takes";
        case CommandRefusal::unsafeName:
            return "a name holds a byte the interpreter would read as its own syntax";
    }
    return "";
}

// --- Text -----------------------------------------------------------------

// What the text tells of a walk, gathered as it goes: the request's record,
// and of the records before it the first few that took bytes or time, how
// many did, and those that took nothing.
struct WalkSummary {
    // Filled from the return value of rehearseDelivery, after the watch has seen its last record.
    // The other members are filled during the walk.
    DeliveryRehearsal walk;  // as it ended
    bool reached = false;    // the walk handled the request's record
    // Holds something of the walk only when reached is true. Read reached first, since the list
    // may end before the request's record or the walk may be skipped.
    RecordDelivery request;
    std::string reason;  // D's for it
    std::vector<std::pair<std::int32_t, RecordDelivery>> took;
    // Counts every earlier record that took bytes or time, also those no longer kept in took, so
    // the difference between the two is the number left unshown.
    std::int64_t tookCount = 0;
    NumberRuns quiet;
};

// Reduces a walk to what the text needs, so that a long list does not have to be kept whole. It
// writes into a summary owned by the caller, which must outlive it, and prints nothing itself: the
// text about the request comes before the text about the records ahead of it.
class SummaryWatch final : public DeliveryWatch {
public:
    SummaryWatch(WalkSummary& summary, std::int32_t request) : summary_(summary), request_(request) {}

    void started(const DeliveryRehearsal&) override {}
    void handled(const DeliveryRehearsal& walk, std::int32_t number, const RecordDelivery& record) override {
        if (number == request_) {
            // The record is copied and its reason worked out at this moment, while the walk passed
            // in stands at the request's record. Later records can move the walk on.
            summary_.reached = true;
            summary_.request = record;
            summary_.reason = deliveryReason(walk, record);
        }
        // The request's own record and those after it stay out of the counts. What follows the
        // request has no bearing on the bytes and seconds left for it.
        if (number >= request_)
            return;
        // A record counts as having taken something when either budget changed. In a batch walk a
        // record may leave the bytes alone and still use up seconds, so both are compared.
        const bool took =
            record.bytesLeftAfter != record.bytesLeftBefore || record.secondsAfter != record.secondsBefore;
        // The counter goes up before it is compared, so the 20th such record is still stored and
        // the 21st is counted without being stored. Quiet records go in as bare numbers, which
        // NumberRuns turns into one short text.
        if (!took)
            summary_.quiet.add(number);
        else if (++summary_.tookCount <= static_cast<std::int64_t>(kShownEarlierRecords))
            summary_.took.emplace_back(number, record);
    }

private:
    WalkSummary& summary_;
    std::int32_t request_;
};

// Prints a finished trace in the order in which the board works: request, caller, intake, then
// delivery. Intake comes from the trace, but the delivery walks are rehearsed while printing,
// which is why the report needs both hosts. It keeps references, so stream, trace and hosts must
// live until print returns.
class TextReport {
public:
    TextReport(std::ostream& out, const RequestTrace& trace, platform::Host& board, platform::ToolHost& tools)
        : out_(out), trace_(trace), board_(board), tools_(tools) {}

    void print() {
        out_ << "Request: conference " << trace_.conference << ", " << tool::quoted(trace_.name)
             << ", searched as " << tool::quoted(trace_.searchedAs) << "\n";
        // A session that does not start is no reason to stop: the intake part is still shown, and
        // the delivery part then gives its own reason for stopping.
        if (!trace_.sessionStarted)
            out_ << "vkfreq does not start here: " << trace_.sessionMissing << "; traced as if it did\n";
        out_ << "Caller: " << tool::quoted(trace_.callerName) << ", security " << trace_.security
             << (trace_.securityGiven ? " (given with --security)" : " (from the door interface)") << "\n";
        out_ << "\nIntake (mode U)\n";
        // When intake never reaches the request there is no search, verdict or delivery to show,
        // so the report ends here rather than print fields that were not filled.
        if (!trace_.intakeStopped.empty()) {
            out_ << "  " << trace_.intakeStopped << "\n";
            return;
        }
        out_ << "  conference file " << tool::quoted(trace_.conferenceFile) << ": record size "
             << trace_.recordSize << ", " << counted(trace_.conferenceCount, "conference", "conferences")
             << "\n";
        search();
        access();
        outcome();
        if (trace_.delivery)
            delivery(*trace_.delivery);
    }

private:
    void search() {
        // The flag is set when intake names a path list. Without it the path list and the steps
        // hold nothing to report, not even "nothing found".
        if (!trace_.searched)
            return;
        out_ << "  conference " << trace_.conference << ": record at offset " << trace_.recordOffset
             << ", download path list " << tool::quoted(trace_.pathList) << " -> "
             << describeTranslation(trace_.pathListHost) << ": "
             << (trace_.pathListExists ? "exists" : "no file") << "\n";
        // Steps stand in the order intake took them. A file name in indexFile marks an index line;
        // without one the line names a directory directly.
        for (const SearchStep& step : trace_.steps) {
            out_ << "  line " << step.line << ": ";
            if (!step.indexFile.empty()) {
                out_ << "file index " << tool::quoted(step.indexFile) << " -> "
                     << describeTranslation(step.indexHost) << ": "
                     << (step.indexOpened ? "opened" : "cannot be opened, the line is skipped") << "\n";
                index(step);
            } else {
                out_ << "directory " << tool::quoted(step.directory) << "\n";
            }
            // An index line can carry this part as well: once the index yields a directory, the
            // full path is tried just as for a directory line. An index without a hit has no path
            // to show.
            if (step.tried) {
                out_ << "    " << tool::quoted(step.fullPath) << " -> "
                     << describeTranslation(step.fullPathHost) << ": "
                     << (step.exists ? "exists" : "no file");
                if (!step.indexFile.empty())
                    out_ << " (U logs it in " << trace_.hitLog << ")";
                out_ << "\n";
            }
        }
        if (trace_.foundPath.empty())
            out_ << "  nothing found\n";
        else
            out_ << "  found: " << tool::quoted(trace_.foundPath) << "\n";
    }

    // Follows one lookup from key to bucket, to entry range, to probes, to path entry. Each stage
    // depends on the one before, so the method returns as soon as a stage has nothing to hand on.
    void index(const SearchStep& step) {
        if (!step.indexOpened)
            return;
        out_ << "    key " << tool::quoted(step.indexKey) << ", " << bucketName(step.bucket);
        // A low bound of 0 means an empty range, not an entry numbered 0. There are no probes to
        // list in that case.
        if (step.low == 0) {
            out_ << ": no name of the index begins so, no entry is read\n";
            return;
        }
        out_ << ": entries " << step.low << " to " << step.high << "\n";
        for (const IndexProbe& probe : step.probes)
            out_ << "    entry " << probe.entry << " " << tool::quoted(probe.key) << ": "
                 << orderText(probe.order) << "\n";
        // There are three endings here. No path number at all means the name was not in the index;
        // a number that is negative or leads to an empty directory means the name was there but
        // gives no path; anything else is a usable directory.
        if (!step.pathNumber) {
            out_ << "    the index does not hold the name\n";
        } else if (*step.pathNumber < 0 || step.indexDirectory.empty()) {
            out_ << "    path entry " << *step.pathNumber
                 << (*step.pathNumber < 0 ? " is negative" : " is empty")
                 << ": no hit, the next line is tried\n";
        } else {
            out_ << "    path entry " << *step.pathNumber << ": " << tool::quoted(step.indexDirectory)
                 << "\n";
        }
    }

    void access() {
        if (!trace_.access)
            return;
        // The verdict can rest on a missing file, on a file that cannot be read, on no matching
        // entry or on one deciding entry. The first two return early because they have no entry
        // count or line worth showing.
        const AccessTrace& access = *trace_.access;
        out_ << "  download security ";
        if (!access.loaded) {
            out_ << tool::quoted(access.file)
                 << " does not exist: every found file is allowed, none is free\n";
            return;
        }
        // The file exists, so the missing-file rule does not cover this case. The verdict printed
        // is the one intake reached, not one derived here.
        if (!access.unreadable.empty()) {
            out_ << tool::quoted(access.file) << " exists but cannot be read (" << access.unreadable
                 << "): " << (access.allowed ? "allowed" : "refused") << ", "
                 << (access.freeFile ? "free" : "not free") << "\n";
            return;
        }
        out_ << tool::quoted(access.file) << " ("
             << counted(static_cast<std::int64_t>(access.entryCount), "entry", "entries") << "): ";
        // Entry numbers count from 1, so 0 is free to mean that no entry decided.
        if (access.entryNumber == 0) {
            out_ << "no entry names the directory: ";
        } else {
            out_ << "line " << access.entryLine << " (entry " << access.entryNumber
                 << ") decides\n    directory " << tool::quoted(access.directory) << ", pattern "
                 << tool::quoted(access.pattern)
                 << (access.patternMatches ? " (the name matches)" : " (the name does not match)")
                 << ", level " << tool::quoted(access.levelText) << " read as " << access.minLevel << ", "
                 << (access.free ? "FREE" : "not FREE") << "\n    ";
            // Gives the cause before the verdict for a refusal. With an entry of level 50 and a
            // caller of security 20 the line ends "level 50 is above the caller's 20: refused".
            if (!access.allowed)
                out_ << "level " << access.minLevel << " is above the caller's " << trace_.security << ": ";
        }
        out_ << (access.allowed ? "allowed" : "refused") << ", " << (access.freeFile ? "free" : "not free")
             << "\n";
    }

    // Puts two results side by side: the state worked out now, and the state already stored in the
    // list if this request is in it. The two are kept apart because they can differ.
    void outcome() {
        // The duplicate test is reported for a found and allowed file. For any other request the
        // list plays no part in the answer, and its state would mislead.
        if (trace_.access && trace_.access->allowed) {
            out_ << "  duplicate test: " << trace_.listState;
            if (trace_.duplicateOf > 0)
                out_ << "; record " << trace_.duplicateOf << " holds conference " << trace_.conference
                     << " and this path: a duplicate";
            else if (trace_.listKept)
                out_ << "; none holds conference " << trace_.conference << " and this path";
            out_ << "\n";
        }
        out_ << "  state U stores: " << stateName(trace_.state) << " (" << static_cast<int>(trace_.state)
             << ")\n";
        if (trace_.reportLine.empty())
            out_ << "  report line: none (an ignored request gets none)\n";
        else
            out_ << "  report line: " << tool::quoted(trace_.reportLine) << "\n";
        if (trace_.listedAs > 0) {
            out_ << "  " << kRequestListFile << " holds this request as record " << trace_.listedAs << ": "
                 << stateName(trace_.listed.state) << " (" << static_cast<int>(trace_.listed.state) << "), "
                 << deliveryStatusName(trace_.listed.deliveryStatus);
            // The trace keeps the first listing. Further ones are read from the board's list at
            // this point, so the board's directory must still be the working directory.
            forEachLaterListing(board_, trace_,
                                [&](std::int32_t number) { out_ << "; again as record " << number; });
            out_ << "\n";
            // The record was judged when it was stored, and the trace judges it afresh. A
            // difference points at files or settings that have changed between the two.
            if (trace_.listed.state != trace_.state)
                out_ << "  (U stored another state then: the board has changed since)\n";
        }
        for (const FoundElsewhere& other : trace_.elsewhere)
            out_ << "  elsewhere: " << other.where << "; to do: " << other.change << "\n";
    }

    void delivery(const DeliveryTrace& d) {
        if (!d.stopped.empty()) {
            out_ << "\nDelivery (mode D)\n  " << d.stopped << "\n";
            return;
        }
        out_ << "\nDelivery (mode D)\n";
        const WalkSummary packet = summarize(d, false);
        walk(d, packet);
        // The batch section follows when the packet walk ran, came to the request and had a size
        // for it. A request D does not deliver would just repeat its message. The JSON report has
        // no such condition and gives both walks whenever the session uses batch transfer.
        const bool delivers =
            !packet.walk.skipped && packet.reached && packet.request.measuredSize.has_value();
        if (d.batch && delivers) {
            out_ << "\nDelivery (mode D /BATCH, protocol " << tool::quoted(d.protocolDescription) << ")\n";
            walk(d, summarize(d, true));
        }
    }

    // Runs one whole rehearsal. The session must be present, which holds once the trace gives no
    // reason for stopping. The watch writes into the local summary during the call, and the walk
    // as it ended is added afterwards.
    WalkSummary summarize(const DeliveryTrace& d, bool batch) {
        WalkSummary summary;
        SummaryWatch watch(summary, d.recordNumber);
        summary.walk = rehearseDelivery(board_, tools_, *d.session, d.list, batch, watch);
        return summary;
    }

    void walk(const DeliveryTrace& d, const WalkSummary& summary) {
        const DeliveryRehearsal& walk = summary.walk;
        if (walk.skipped) {
            out_ << "  " << skipReason(board_, *walk.skipped) << "\n";
            return;
        }
        const std::size_t number = static_cast<std::size_t>(d.recordNumber);
        // An added record exists in the rehearsed list alone, so the wording tells it from one the
        // board's file really holds.
        out_ << "  "
             << (d.added ? "U adds it to " + std::string(kRequestListFile) + " as record "
                         : std::string(kRequestListFile) + " holds it as record ")
             << number << " of " << walk.recordsHandled;
        const RecordDelivery& handled = summary.request;
        // An absent size marks a request D does not deliver. Limits and earlier records are then
        // left out, since the message does not depend on them.
        if (summary.reached && !handled.measuredSize) {
            // Nothing of the walk before it counts for a file D does not deliver.
            out_ << ": D reports " << tool::quoted(handled.message) << ": " << summary.reason << "\n";
            return;
        }
        out_ << ": D handles the records in their order\n";
        // Shows where the byte limit comes from: the table, the line in it, the level found there
        // and its K-bytes beside the resulting bytes, so that a reader can check each step against
        // the board's own files.
        out_ << "  byte limit: " << tool::quoted(walk.levelTable) << " " << linePlace(walk.levelLine)
             << ", level " << walk.level.level << ": " << walk.level.limitKb
             << " K-bytes = " << bytes(walk.start.byteLimit) << "\n";
        out_ << "  downloaded: " << bytes(walk.downloadBytes) << " (" << kUsersFile << " offset "
             << users_sys::kDownloadBytesOffset << "): " << bytes(walk.start.bytesRemaining)
             << " left at the start of the walk";
        // Seconds are shown for the batch walk alone. The JSON report writes them for both walks.
        if (walk.batch)
            out_ << ", and " << walk.start.timeBudget << " seconds for the batch transfer";
        out_ << "\n";
        earlierRecords(summary);
        // This test must come before the request's figures are used, because they were never
        // filled when the walk ended early.
        if (!summary.reached) {
            out_ << "  the walk ends before it: a record that begins with a Ctrl-Z ends the list\n";
            return;
        }
        // An absent size has already led to a return above, so the negative sizes met here come
        // from the measuring itself. They are printed as words, since -1 bytes would make no
        // sense.
        const std::int32_t size = handled.measuredSize.value_or(-1);
        out_ << "  record " << number << " (this request): size "
             << (size < 0 ? std::string("cannot be measured") : bytes(size)) << ", "
             << (isCharged(handled.record.state) ? "charged" : "free") << "; "
             << bytes(handled.bytesLeftBefore) << " left before it";
        if (walk.batch)
            out_ << ", " << handled.secondsBefore << " seconds";
        out_ << "\n";
        // A request without a copy plan goes straight on to D's message.
        if (handled.copy)
            copyPlan(handled.destination, *handled.copy);
        out_ << "  D reports " << tool::quoted(handled.message) << ": " << summary.reason << "\n";
    }

    // Shown records come first, then the count of those beyond the limit, then the ones that took
    // nothing. With 23 records that took something, 20 are printed and the line after them speaks
    // of 3 more records.
    void earlierRecords(const WalkSummary& summary) {
        for (const auto& [k, earlier] : summary.took) {
            out_ << "  record " << k << " " << tool::quoted(trimRight(earlier.record.fileName)) << ": "
                 << tool::quoted(earlier.message);
            // The amount taken is the fall from before to after: 50000 left before and 38000 after
            // give 12000 taken. Bytes and seconds are tested apart, so a record that used one of
            // them shows one of them.
            if (earlier.bytesLeftAfter != earlier.bytesLeftBefore)
                out_ << ", " << bytes(earlier.bytesLeftBefore - earlier.bytesLeftAfter) << " taken, "
                     << bytes(earlier.bytesLeftAfter) << " left";
            if (earlier.secondsAfter != earlier.secondsBefore)
                out_ << ", " << (earlier.secondsBefore - earlier.secondsAfter) << " seconds taken, "
                     << earlier.secondsAfter << " left";
            out_ << "\n";
        }
        // The total is 64 bits wide and signed, so the unsigned size is cast before subtracting.
        const auto more = summary.tookCount - static_cast<std::int64_t>(summary.took.size());
        if (more > 0)
            out_ << "  (and " << counted(more, "more record", "more records") << " that took their share)\n";
        if (!summary.quiet.empty())
            out_ << "  (" << (summary.quiet.count() == 1 ? "record " : "records ") << summary.quiet.text()
                 << " before it " << (summary.quiet.count() == 1 ? "takes" : "take") << " nothing)\n";
    }

    // A link at the destination overrides everything else in the plan: neither the command nor
    // vkfreq's own copy takes place, so the command line is not printed.
    void copyPlan(const std::string& destination, const CopyPlan& plan) {
        if (plan.destinationIsLink) {
            out_ << "  in the packet: no copy to " << tool::quoted(destination)
                 << ": a link stands there, placed by the caller's upload\n";
            return;
        }
        out_ << "  in the packet: copied to " << tool::quoted(destination) << " by "
             << tool::quoted(plan.commandLine) << "\n";
        // Both branches end in vkfreq's own copy, but for different reasons: after a command that
        // left no file, or in place of a command that was refused.
        if (plan.refusal == CommandRefusal::none)
            out_ << "    the command runs through COMSPEC; vkfreq copies the file itself when it leaves no "
                    "copy\n";
        else
            out_ << "    no command runs: " << refusalText(plan) << "; vkfreq copies the file itself\n";
    }

    static std::string bytes(std::int64_t count) { return counted(count, "byte", "bytes"); }

    std::ostream& out_;
    const RequestTrace& trace_;
    platform::Host& board_;
    platform::ToolHost& tools_;
};

// --- JSON -----------------------------------------------------------------

void translationJson(JsonWriter& json, std::string_view key, const NameTranslation& translation) {
    // Writes the key itself, so callers name it and must not have an open key of their own.
    // Exactly one of hostPath and namesNoFile appears, which lets a reader tell success from
    // failure by the field present.
    json.key(key);
    json.beginObject();
    if (translation.hostPath)
        json.field("hostPath", *translation.hostPath);
    else
        json.field("namesNoFile", translation.whyNoFile);
    if (!translation.drive.empty()) {
        json.field("drive", translation.drive);
        json.field("driveDirectory", translation.driveDirectory);
    }
    // Written even when no letter case had to be changed, as an empty array, so a reader need not
    // test for the key.
    json.key("caseFromDisk");
    json.beginArray();
    for (const auto& [written, found] : translation.caseChanges) {
        json.beginObject();
        json.field("written", written);
        json.field("found", found);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// One object for each line searched. An index line nests its lookup under "index", and the path
// that was tried stands beside it, so the key "directory" can occur at both levels without a
// clash.
void stepJson(JsonWriter& json, const SearchStep& step) {
    json.beginObject();
    json.field("line", step.line);
    if (!step.indexFile.empty()) {
        json.key("index");
        json.beginObject();
        json.field("file", step.indexFile);
        translationJson(json, "host", step.indexHost);
        json.field("opened", step.indexOpened);
        // Bucket 0 is a real bucket, the names before A, so the test lets it through. A negative
        // bucket means no range was reported for this index, and key, range and probes are left
        // out together.
        if (step.bucket >= 0) {
            json.field("key", step.indexKey);
            json.field("bucket", step.bucket);
            json.field("low", step.low);
            json.field("high", step.high);
            json.key("probes");
            json.beginArray();
            for (const IndexProbe& probe : step.probes) {
                json.beginObject();
                json.field("entry", probe.entry);
                json.field("key", probe.key);
                // The comparison result goes out as a number, where the text keeps just its sign
                // as words.
                json.field("order", probe.order);
                json.endObject();
            }
            json.endArray();
        }
        // A missing pathNumber tells that the index does not hold the name. A negative one is
        // written as it is, with whatever directory came with it, and leaves the reader to see
        // that it gave no hit.
        if (step.pathNumber) {
            json.field("pathNumber", *step.pathNumber);
            json.field("directory", step.indexDirectory);
        }
        json.endObject();
    }
    if (step.tried) {
        json.field("directory", step.directory);
        json.field("fullPath", step.fullPath);
        translationJson(json, "host", step.fullPathHost);
        json.field("exists", step.exists);
    }
    json.endObject();
}

void accessJson(JsonWriter& json, const AccessTrace& access) {
    json.key("access");
    json.beginObject();
    json.field("file", access.file);
    json.field("exists", access.loaded);
    if (!access.unreadable.empty())
        json.field("unreadable", access.unreadable);
    json.field("entries", static_cast<long long>(access.entryCount));
    // The entry object is left out when no entry decided. The verdict fields after it are written
    // in either case, because a verdict exists without an entry too.
    if (access.entryNumber > 0) {
        json.key("entry");
        json.beginObject();
        json.field("number", static_cast<long long>(access.entryNumber));
        json.field("line", access.entryLine);
        json.field("directory", access.directory);
        json.field("pattern", access.pattern);
        json.field("patternMatches", access.patternMatches);
        json.field("levelText", access.levelText);
        json.field("minLevel", access.minLevel);
        json.field("free", access.free);
        json.endObject();
    }
    json.field("allowed", access.allowed);
    json.field("freeFile", access.freeFile);
    json.endObject();
}

// The copy plan must be present: it is dereferenced without a test, and the caller has made one.
// commandRefused is empty exactly when no refusal has a text to give, as when commandRuns is true.
void copyJson(JsonWriter& json, const RecordDelivery& handled) {
    json.key("copy");
    json.beginObject();
    json.field("destination", handled.destination);
    json.field("destinationIsLink", handled.copy->destinationIsLink);
    json.field("commandLine", handled.copy->commandLine);
    json.field("commandRuns", handled.copy->refusal == CommandRefusal::none);
    json.field("commandRefused", refusalText(*handled.copy));
    json.endObject();
}

// Writes a walk's object as D's walk goes: the records before the request
// one by one, then the request's.
class JsonWalk final : public DeliveryWatch {
public:
    JsonWalk(JsonWriter& json, platform::Host& board, std::string_view key, std::int32_t request)
        : json_(json), board_(board), key_(key), request_(request) {}

    // Opens the walk's object and, unless the walk is skipped, the array "before", and leaves both
    // open. The handled calls add to that array and finish closes what is open, so the three must
    // come in this order.
    void started(const DeliveryRehearsal& walk) override {
        json_.key(key_);
        json_.beginObject();
        // A skipped walk never opens the array. finish makes the same test, which keeps the
        // brackets paired.
        if (walk.skipped) {
            json_.field("skipped", skipReason(board_, *walk.skipped));
            return;
        }
        json_.field("securityLevelTable", walk.levelTable);
        json_.field("securityLevelLine", walk.levelLine);
        json_.field("level", walk.level.level);
        json_.field("limitKb", walk.level.limitKb);
        json_.field("byteLimit", walk.start.byteLimit);
        json_.field("downloadBytes", walk.downloadBytes);
        json_.field("downloadBytesOffset", users_sys::kDownloadBytesOffset);
        json_.field("bytesLeftAtStart", walk.start.bytesRemaining);
        json_.field("secondsLeftAtStart", walk.start.timeBudget);
        json_.key("before");
        json_.beginArray();
    }
    void handled(const DeliveryRehearsal& walk, std::int32_t number, const RecordDelivery& record) override {
        // The request's record cannot be written yet, because the array of earlier records is
        // still open. It is kept as a copy, with its reason taken now, until finish has closed the
        // array.
        if (number == request_) {
            reached_ = true;
            handled_ = record;
            reason_ = deliveryReason(walk, record);
        }
        if (number >= request_)
            return;
        // Every earlier record gets an object here, including those that took nothing. The limit
        // on shown records applies to the text report alone.
        json_.beginObject();
        json_.field("record", static_cast<long long>(number));
        json_.field("fileName", trimRight(record.record.fileName));
        json_.field("message", record.message);
        json_.field("bytesLeftAfter", record.bytesLeftAfter);
        json_.field("secondsLeftAfter", record.secondsAfter);
        json_.endObject();
    }
    // Must be called once, after the rehearsal has returned. It closes the array, adds the
    // request's fields if the walk came to it, and closes the object. A request that was not
    // reached leaves just the array and the figures at the start.
    void finish(const DeliveryRehearsal& walk) {
        if (!walk.skipped) {
            json_.endArray();
            if (reached_)
                requestJson();
        }
        json_.endObject();
    }

private:
    void requestJson() {
        const RecordDelivery& handled = handled_;
        // An absent size field tells that D does not deliver the file; the message and the reason
        // say why.
        if (handled.measuredSize)
            json_.field("size", *handled.measuredSize);
        json_.field("charged", isCharged(handled.record.state));
        json_.field("bytesLeftBefore", handled.bytesLeftBefore);
        json_.field("bytesLeftAfter", handled.bytesLeftAfter);
        json_.field("secondsLeftBefore", handled.secondsBefore);
        json_.field("secondsLeftAfter", handled.secondsAfter);
        if (handled.copy)
            copyJson(json_, handled);
        json_.field("message", handled.message);
        json_.field("reason", reason_);
    }

    JsonWriter& json_;
    platform::Host& board_;
    // A view, not a copy: the text it points at must outlive this object. walkJson receives
    // literals from deliveryJson, which last for the whole program.
    std::string_view key_;
    std::int32_t request_;
    bool reached_ = false;
    RecordDelivery handled_;
    std::string reason_;
};

void walkJson(JsonWriter& json, platform::Host& board, platform::ToolHost& tools, std::string_view key,
              const DeliveryTrace& d, bool batch) {
    // The same object watches the rehearsal and then receives its result. The argument of finish
    // is evaluated first, so every record has been seen before the array is closed.
    JsonWalk walk(json, board, key, d.recordNumber);
    walk.finish(rehearseDelivery(board, tools, *d.session, d.list, batch, walk));
}

// The walks are rehearsed as the object is written. A reason for stopping comes first and ends the
// object, because without a session neither walk can be run.
void deliveryJson(JsonWriter& json, platform::Host& board, platform::ToolHost& tools,
                  const DeliveryTrace& d) {
    json.key("delivery");
    json.beginObject();
    if (!d.stopped.empty()) {
        json.field("stopped", d.stopped);
        json.endObject();
        return;
    }
    json.field("record", d.recordNumber);
    json.field("added", d.added);
    walkJson(json, board, tools, "packet", d, false);
    if (d.batch) {
        json.field("protocol", d.protocolDescription);
        walkJson(json, board, tools, "batch", d, true);
    }
    json.endObject();
}

// The writer puts fields out as they are given, so the order of the calls is the order in the
// document, and every begin needs its end on each path through the branches.
void printJson(std::ostream& out, const RequestTrace& trace, platform::Host& board,
               platform::ToolHost& tools) {
    JsonWriter json(out);
    json.beginObject();
    json.field("conference", trace.conference);
    json.field("name", trace.name);
    json.field("searchedAs", trace.searchedAs);
    json.field("sessionStarted", trace.sessionStarted);
    if (!trace.sessionStarted)
        json.field("sessionMissing", trace.sessionMissing);
    json.field("caller", trace.callerName);
    json.field("security", trace.security);
    json.field("securityGiven", trace.securityGiven);
    // An intake that stopped leaves all later fields unwritten, delivery among them. A reader
    // should test for this key before looking for a state.
    if (!trace.intakeStopped.empty()) {
        json.field("intakeStopped", trace.intakeStopped);
    } else {
        json.field("conferenceFile", trace.conferenceFile);
        json.field("recordSize", trace.recordSize);
        json.field("conferenceCount", trace.conferenceCount);
        if (trace.searched) {
            json.field("recordOffset", trace.recordOffset);
            json.field("pathList", trace.pathList);
            translationJson(json, "pathListHost", trace.pathListHost);
            json.field("pathListExists", trace.pathListExists);
            json.key("search");
            json.beginArray();
            for (const SearchStep& step : trace.steps) stepJson(json, step);
            json.endArray();
            json.field("hitLog", trace.hitLog);
        }
        // Written also when nothing was found, as an empty string, while "elsewhere" appears only
        // when it has something to list.
        json.field("found", trace.foundPath);
        if (!trace.elsewhere.empty()) {
            json.key("elsewhere");
            json.beginArray();
            for (const FoundElsewhere& other : trace.elsewhere) {
                json.beginObject();
                json.field("where", other.where);
                json.field("change", other.change);
                json.endObject();
            }
            json.endArray();
        }
        if (trace.access)
            accessJson(json, *trace.access);
        if (trace.access && trace.access->allowed) {
            json.field("requestList", trace.listState);
            json.field("duplicateOf", trace.duplicateOf);
        }
        json.field("state", stateName(trace.state));
        json.field("stateCode", static_cast<int>(trace.state));
        json.field("reportLine", trace.reportLine);
        // The number is written in any case, with values above 0 naming a record. The two fields
        // of the stored record follow only then, since otherwise there is no such record to
        // describe.
        json.field("listedAs", trace.listedAs);
        if (trace.listedAs > 0) {
            json.field("listedState", stateName(trace.listed.state));
            json.field("listedDeliveryStatus", deliveryStatusName(trace.listed.deliveryStatus));
        }
        if (trace.delivery)
            deliveryJson(json, board, tools, *trace.delivery);
    }
    json.endObject();
    out << "\n";
}

}  // namespace

// Checks the arguments, enters the board's directory, traces the request once and hands the trace
// to one of the two printers. All bad input is rejected with a CommandError before the board is
// touched.
int runExplain(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--json", "--security"};
    static constexpr std::string_view kValued[] = {"--security"};
    const ParsedArguments parsed = parseArguments(joinOptionValues(arguments, kValued), kOptions);
    if (parsed.operands.empty())
        throw CommandError("expects CONF:NAME");
    const kit::RequestFileEntry request = parseRequestArgument(parsed.operands[0]);
    // The limit is that of the name field in the request file. A name of 13 characters could not
    // be stored there, so tracing it would explain a request the board can never receive.
    if (request.name.size() > request_file::kNameWidth)
        throw CommandError("a requested name holds at most 12 characters: " + tool::quoted(request.name));
    // Left empty unless the option is given, and the trace then uses the session's own security. A
    // plain number could not serve as the mark, because 0 and negative levels are allowed.
    std::optional<std::int16_t> security;
    // The loop does not stop at the first match, so with the option given twice the last level
    // counts. Each one is still checked.
    for (const auto& [option, value] : parsed.options) {
        if (option != "--security")
            continue;
        const std::optional<std::int64_t> level = parseNumber(value, INT16_MIN, INT16_MAX);
        if (!level)
            throw CommandError("--security takes a level from -32768 to 32767, not " + tool::quoted(value));
        // The narrowing cannot lose anything, because parseNumber was given the limits of the
        // 16-bit type.
        security = static_cast<std::int16_t>(*level);
    }
    // The first operand is the request, and what follows it chooses the board. Taking the rest
    // from index 1 relies on the test for an empty list above.
    const std::filesystem::path directory = boardDirectory(std::span(parsed.operands).subspan(1));
    // The report reads what it shows of the board as the trace does, from
    // the board's directory.
    WorkingDirectory board(directory);
    // Tracing comes before either printer, but it does not finish the reading: both printers
    // rehearse deliveries on the board later. The working directory set above therefore has to
    // stay in force until this function ends.
    const RequestTrace trace =
        traceRequest(context.host, context.tools, request.conference, request.name, security);
    if (parsed.has("--json")) {
        printJson(context.out, trace, context.host, context.tools);
    } else {
        // The text passes through a ShownStream, while the JSON goes to the plain output.
        ShownStream text(context.out);
        text << "Board in " << directory.string() << "\n";
        TextReport(text, trace, context.host, context.tools).print();
    }
    // A request that is refused, ignored or not found is still explained, so it counts as success.
    // Failure is reported by exceptions.
    return kExitOk;
}

}  // namespace vkfreq::tool
