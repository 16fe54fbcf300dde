// vkboard explain: why a request comes out as it does, step by step, as text
// or as one JSON object.
#include <ostream>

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

std::string bucketName(int bucket) {
    if (bucket == 0)
        return "the names before A";
    if (bucket == static_cast<int>(file_index::kLetterCount))
        return "letter Z and the names after it";
    return std::string("letter ") + static_cast<char>('A' + bucket - 1);
}

std::string orderText(int order) {
    if (order == 0)
        return "the name";
    return order < 0 ? "before the name" : "after the name";
}

std::string refusalText(const CopyPlan& plan) {
    switch (plan.refusal) {
        case CommandRefusal::none:
            return "";
        case CommandRefusal::noInterpreter:
            return "COMSPEC names no program that can run";
        case CommandRefusal::tooLong:
            return "the line is " + std::to_string(plan.commandLine.size()) +
                   " characters long, more than the interpreter takes";
        case CommandRefusal::unsafeName:
            return "a name holds a byte the interpreter would read as its own syntax";
    }
    return "";
}

// --- Text -----------------------------------------------------------------

class TextReport {
public:
    TextReport(std::ostream& out, const RequestTrace& trace) : out_(out), trace_(trace) {}

    void print() {
        out_ << "Request: conference " << trace_.conference << ", " << tool::quoted(trace_.name)
             << ", searched as " << tool::quoted(trace_.searchedAs) << "\n";
        if (!trace_.sessionStarted)
            out_ << "vkfreq does not start here: " << trace_.sessionMissing << "; traced as if it did\n";
        out_ << "Caller: " << tool::quoted(trace_.callerName) << ", security " << trace_.security
             << (trace_.securityGiven ? " (given with --security)" : " (from the door interface)") << "\n";
        out_ << "\nIntake (mode U)\n";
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
        if (!trace_.searched)
            return;
        out_ << "  conference " << trace_.conference << ": record at offset " << trace_.recordOffset
             << ", download path list " << tool::quoted(trace_.pathList) << " -> "
             << describeTranslation(trace_.pathListHost) << ": "
             << (trace_.pathListExists ? "exists" : "no file") << "\n";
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

    void index(const SearchStep& step) {
        if (!step.indexOpened)
            return;
        out_ << "    key " << tool::quoted(step.indexKey) << ", " << bucketName(step.bucket);
        if (step.low == 0) {
            out_ << ": no name of the index begins so, no entry is read\n";
            return;
        }
        out_ << ": entries " << step.low << " to " << step.high << "\n";
        for (const IndexProbe& probe : step.probes)
            out_ << "    entry " << probe.entry << " " << tool::quoted(probe.key) << ": "
                 << orderText(probe.order) << "\n";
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
        const AccessTrace& access = *trace_.access;
        out_ << "  download security ";
        if (!access.loaded) {
            out_ << tool::quoted(access.file)
                 << " does not exist: every found file is allowed, none is free\n";
            return;
        }
        if (!access.unreadable.empty()) {
            out_ << tool::quoted(access.file) << " exists but cannot be read (" << access.unreadable
                 << "): " << (access.allowed ? "allowed" : "refused") << ", "
                 << (access.freeFile ? "free" : "not free") << "\n";
            return;
        }
        out_ << tool::quoted(access.file) << " ("
             << counted(static_cast<std::int64_t>(access.entryCount), "entry", "entries") << "): ";
        if (access.entryNumber == 0) {
            out_ << "no entry names the directory: ";
        } else {
            out_ << "line " << access.entryLine << " (entry " << access.entryNumber
                 << ") decides\n    directory " << tool::quoted(access.directory) << ", pattern "
                 << tool::quoted(access.pattern)
                 << (access.patternMatches ? " (the name matches)" : " (the name does not match)")
                 << ", level " << tool::quoted(access.levelText) << " read as " << access.minLevel << ", "
                 << (access.free ? "FREE" : "not FREE") << "\n    ";
            if (!access.allowed)
                out_ << "level " << access.minLevel << " is above the caller's " << trace_.security << ": ";
        }
        out_ << (access.allowed ? "allowed" : "refused") << ", " << (access.freeFile ? "free" : "not free")
             << "\n";
    }

    void outcome() {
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
    }

    void delivery(const DeliveryTrace& d) {
        out_ << "\nDelivery (mode D)\n";
        if (!d.stopped.empty()) {
            out_ << "  " << d.stopped << "\n";
            return;
        }
        out_ << "  size: "
             << (d.measuredSize < 0 ? "cannot be measured" : counted(d.measuredSize, "byte", "bytes"))
             << "\n";
        out_ << "  byte limit: " << tool::quoted(d.levelTable) << " line " << d.levelLine << ", level "
             << d.level << ": " << d.limitKb << " K-bytes = " << counted(d.byteLimit, "byte", "bytes")
             << "\n";
        out_ << "  downloaded: " << counted(d.downloadBytes, "byte", "bytes") << " (" << kUsersFile
             << " offset " << users_sys::kDownloadBytesOffset << ")\n";
        out_ << "  left at the start of the walk: " << counted(d.bytesLeft, "byte", "bytes") << "; ";
        if (!d.charged)
            out_ << "the file is free: it passes and leaves that unchanged\n";
        else if (d.passes)
            out_ << "the file fits, " << counted(d.bytesLeftAfter, "byte", "bytes") << " left after it\n";
        else
            out_ << "the file does not fit: \"Exceeds download byte limits\"\n";
        if (d.earlierRecords > 0)
            out_ << "  (the " << counted(d.earlierRecords, "record", "records") << " before it in "
                 << kRequestListFile << " come first and may take their share)\n";
        if (!d.passes)
            return;
        if (d.batchProtocol) {
            out_ << "  batch transfer (protocol " << tool::quoted(d.protocolDescription)
                 << ", when the door runs D with /BATCH): estimate " << d.estimateSeconds << " of the "
                 << d.secondsLeft << " seconds left at the start of the walk: "
                 << (d.inTime ? "queued in VKDSZ.LST" : "no time is left after it, it is not queued") << "\n";
        }
        if (d.overAList || d.copy.destinationIsLink) {
            out_ << "  in the packet: no copy to " << tool::quoted(d.destination) << ": "
                 << (d.overAList ? "it would go over a list of the packet work directory"
                                 : "a link stands there, placed by the caller's upload")
                 << ", \"Could not copy this file\"\n";
            return;
        }
        out_ << "  in the packet: copied to " << tool::quoted(d.destination) << " by "
             << tool::quoted(d.copy.commandLine) << "\n";
        if (d.copy.refusal == CommandRefusal::none)
            out_ << "    the command runs through COMSPEC; ";
        else
            out_ << "    no command runs: " << refusalText(d.copy) << "; ";
        out_ << (d.destinationExists ? "a file of that name lies there already, so it counts as copied\n"
                                     : "vkfreq copies the file itself when no copy lies there afterwards\n");
    }

    std::ostream& out_;
    const RequestTrace& trace_;
};

// --- JSON -----------------------------------------------------------------

void translationJson(JsonWriter& json, std::string_view key, const NameTranslation& translation) {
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

void stepJson(JsonWriter& json, const SearchStep& step) {
    json.beginObject();
    json.field("line", step.line);
    if (!step.indexFile.empty()) {
        json.key("index");
        json.beginObject();
        json.field("file", step.indexFile);
        translationJson(json, "host", step.indexHost);
        json.field("opened", step.indexOpened);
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
                json.field("order", probe.order);
                json.endObject();
            }
            json.endArray();
        }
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

void deliveryJson(JsonWriter& json, const DeliveryTrace& d) {
    json.key("delivery");
    json.beginObject();
    if (!d.stopped.empty()) {
        json.field("stopped", d.stopped);
        json.endObject();
        return;
    }
    json.field("size", d.measuredSize);
    json.field("securityLevelTable", d.levelTable);
    json.field("securityLevelLine", d.levelLine);
    json.field("level", d.level);
    json.field("limitKb", d.limitKb);
    json.field("byteLimit", d.byteLimit);
    json.field("downloadBytes", d.downloadBytes);
    json.field("downloadBytesOffset", users_sys::kDownloadBytesOffset);
    json.field("bytesLeft", d.bytesLeft);
    json.field("charged", d.charged);
    json.field("withinLimit", d.passes);
    json.field("bytesLeftAfter", d.bytesLeftAfter);
    json.field("earlierRecords", d.earlierRecords);
    json.field("batchProtocol", d.batchProtocol);
    json.field("protocol", d.protocolDescription);
    json.field("estimateSeconds", d.estimateSeconds);
    json.field("secondsLeft", d.secondsLeft);
    json.field("inTime", d.inTime);
    json.field("destination", d.destination);
    json.field("copyOverAList", d.overAList);
    json.field("destinationIsLink", d.copy.destinationIsLink);
    json.field("commandLine", d.copy.commandLine);
    json.field("commandRuns", d.copy.refusal == CommandRefusal::none);
    json.field("commandRefused", refusalText(d.copy));
    json.field("destinationExists", d.destinationExists);
    json.endObject();
}

void printJson(std::ostream& out, const RequestTrace& trace) {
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
        json.field("found", trace.foundPath);
        if (trace.access)
            accessJson(json, *trace.access);
        if (trace.access && trace.access->allowed) {
            json.field("requestList", trace.listState);
            json.field("duplicateOf", trace.duplicateOf);
        }
        json.field("state", stateName(trace.state));
        json.field("stateCode", static_cast<int>(trace.state));
        json.field("reportLine", trace.reportLine);
        if (trace.delivery)
            deliveryJson(json, *trace.delivery);
    }
    json.endObject();
    out << "\n";
}

}  // namespace

int runExplain(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--json", "--security"};
    static constexpr std::string_view kValued[] = {"--security"};
    const ParsedArguments parsed = parseArguments(joinOptionValues(arguments, kValued), kOptions);
    if (parsed.operands.empty())
        throw CommandError("expects CONF:NAME");
    const kit::RequestFileEntry request = parseRequestArgument(parsed.operands[0]);
    if (request.name.size() > request_file::kNameWidth)
        throw CommandError("a requested name holds at most 12 characters: " + tool::quoted(request.name));
    std::optional<std::int16_t> security;
    for (const auto& [option, value] : parsed.options) {
        if (option != "--security")
            continue;
        const std::optional<std::int64_t> level = parseNumber(value, INT16_MIN, INT16_MAX);
        if (!level)
            throw CommandError("--security takes a level from -32768 to 32767, not " + tool::quoted(value));
        security = static_cast<std::int16_t>(*level);
    }
    const std::filesystem::path directory = boardDirectory(std::span(parsed.operands).subspan(1));
    RequestTrace trace;
    {
        WorkingDirectory board(directory);
        trace = traceRequest(context.host, context.tools, request.conference, request.name, security);
    }
    if (parsed.has("--json")) {
        printJson(context.out, trace);
    } else {
        context.out << "Board in " << directory.string() << "\n";
        TextReport(context.out, trace).print();
    }
    return kExitOk;
}

}  // namespace vkfreq::tool
