// vkboard demo: writes the sample board, runs a whole door session on it the
// way the door does (vkfreq U, D and R as child processes), and tells what
// each mode did and wrote.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iomanip>
#include <map>
#include <memory>
#include <ostream>
#include <sstream>
#include <system_error>

#include "bridge/private_directory.h"
#include "common/command.h"
#include "common/request_names.h"
#include "common/request_table.h"
#include "delivery/attachment_lists.h"
#include "delivery/batch_queue.h"
#include "demo/dosbox_door.h"
#include "intake/index_hit_log.h"
#include "kit/kit_file.h"
#include "kit/sample_board.h"
#include "platform/child_process.h"
#include "records/report_file.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;
using kit::SampleBoard;

// Marks a directory as a sample board this command made, so a later demo may
// replace it; no other directory is ever written into.
constexpr std::string_view kMarkerFile = ".vkboard-sample-board";
constexpr std::string_view kDefaultDirectory = "vkfreq-sample-board";

// The result points into the argument's own bytes. run() may pass a temporary because it takes
// only the size, within the same statement.
std::string_view trimEndOfText(std::string_view text) {
    while (!text.empty() && text.back() == kEndOfText) text.remove_suffix(1);
    return text;
}

// The text in single quotes as a POSIX shell reads it back.
std::string shellQuoted(std::string_view text) {
    std::string quoted = "'";
    // A single quote cannot stand inside single quotes, so each one closes the word, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

fs::path prepareDirectory(const std::string& requested) {
    fs::path directory = fs::absolute(requested.empty() ? fs::path(kDefaultDirectory) : fs::path(requested));
    std::error_code error;
    if (fs::exists(directory, error)) {
        // This test must come before remove_all, which deletes the directory with all it holds. An
        // existing directory without the mark is refused, even an empty one.
        if (!fs::exists(directory / kMarkerFile, error)) {
            throw CommandError(directory.string() +
                               " exists and is not a sample board; name a new directory");
        }
        fs::remove_all(directory, error);
        if (error)
            throw CommandError("cannot clear the earlier sample board " + directory.string() + ": " +
                               error.message());
    }
    return directory;
}

// How the door runs a mode: what the mode printed, and the line the demo
// shows for the call.
struct ModeRun {
    // May run over several lines: under DOSBox the bridge's lines are added below the call.
    std::string call;
    std::string screen;
};
using ModeRunner = std::function<ModeRun(const SampleBoard& board, char mode)>;

// vkfreq as the door's child, in the board's directory.
ModeRun runNatively(CommandContext& context, const SampleBoard& board, char mode) {
    platform::ChildRequest request;
    request.program = context.vkfreqProgram;
    const std::string line = board.commandLine(mode);
    request.commandTail = line;
    request.workingDirectory = board.root;
    request.environment = board.environment;
    // getenv gives null when PATH is not set, and a string must not be built from null. When it is
    // set, it replaces any PATH of the board's environment.
    if (const char* searchPath = std::getenv("PATH"))
        request.environment["PATH"] = searchPath;
    platform::ChildResult result = platform::runChildProcess(request);
    if (!result.started)
        throw CommandError("cannot run " + context.vkfreqProgram);
    if (result.timedOut)
        throw CommandError("vkfreq " + line + " did not end in time");
    std::string call = "$ vkfreq " + line;
    // A failure status does not stop the demo: it is shown beside the call and the session goes
    // on, unlike a child that did not start or ran out of time.
    if (result.exitCode != 0)
        call += "    (exit status " + std::to_string(result.exitCode) + ")";
    return {call, result.standardOutput};
}

// The board's files are read and written by their names relative to its
// directory, as vkfreq running there takes them: the directory may lie
// anywhere.
class Demo {
public:
    Demo(CommandContext& context, SampleBoard board, ModeRunner runner)
        : context_(context),
          board_(std::move(board)),
          runner_(std::move(runner)),
          files_(kit::boardHost(board_.root)) {}

    void run();

private:
    std::ostream& out() { return context_.out; }
    std::string readFile(std::string_view relative) {
        OpenFile file(*files_, relative, platform::OpenMode::readOnly, true);
        return file.readBytes(static_cast<std::size_t>(file.fileLength()));
    }
    bool exists(std::string_view relative) { return files_->fileExists(relative); }
    // Reads the list from the file at each call, so the result is a snapshot of what the last mode
    // left. account pairs the snapshots by position, so the order of the records must be kept.
    std::vector<RequestRecord> requestRecords() {
        std::vector<RequestRecord> records;
        OpenFile list(*files_, kRequestListFile, platform::OpenMode::readOnly, true);
        forEachListRecord(list, 1, [&](std::string_view bytes, std::int32_t) {
            records.push_back(RequestRecord::decode(bytes));
            return true;
        });
        return records;
    }
    void showRequestTable() { printRequestTable(out(), *files_, *files_, std::string(kRequestListFile)); }

    void heading(std::string_view title) {
        // The signs fill the line to a fixed width: a title of 17 characters gets 53 of them. A
        // title may have at most 70, since the subtraction is unsigned and would wrap to a huge
        // length.
        out() << "\n== " << title << " " << std::string(70 - title.size(), '=') << "\n";
    }
    void showFile(std::string_view relative, std::string_view note = "");
    void showTail(std::string_view relative, std::size_t fromOffset);
    void showCounters(std::string_view when, const UsersSysFields& fields);
    void runMode(char mode);
    void introduce();
    void account(const std::vector<RequestRecord>& afterIntake,
                 const std::vector<RequestRecord>& afterDelivery);

    CommandContext& context_;
    // Must stay declared before files_: members are built in this order, and files_ is opened on
    // board_.root, the constructor's parameter having been moved from by then.
    SampleBoard board_;
    ModeRunner runner_;
    std::unique_ptr<platform::NativeHost> files_;
};

void Demo::showFile(std::string_view relative, std::string_view note) {
    out() << "\n--- " << relative;
    if (!note.empty())
        out() << " (" << note << ")";
    out() << "\n";
    if (!exists(relative)) {
        out() << "    (not there)\n";
        return;
    }
    showLines(out(), readFile(relative));
}

void Demo::showTail(std::string_view relative, std::size_t fromOffset) {
    std::string text = readFile(relative);
    out() << "\n--- " << relative << " (the lines this session added)\n";
    // substr throws when the offset lies beyond the end, so a log no longer than before shows
    // nothing. With an offset of 200 and a log of 260 bytes, the last 60 are shown.
    showLines(out(), fromOffset < text.size() ? text.substr(fromOffset) : "");
}

void Demo::showCounters(std::string_view when, const UsersSysFields& fields) {
    out() << "USERS.SYS " << when << ": completion flag " << int{fields.completionFlag} << ", downloads "
          << fields.downloadCount << ", bytes downloaded " << fields.downloadBytes << ", bytes in all "
          << fields.downloadBytesTotal << "\n";
}

void Demo::runMode(char mode) {
    const ModeRun run = runner_(board_, mode);
    out() << run.call << "\n";
    showLines(out(), run.screen, "  | ");
}

// The byte limit and the bytes already downloaded are fixed words here, unlike the caller,
// security and node, so a change to the sample board must be carried over by hand.
void Demo::introduce() {
    out() << "A sample board in " << board_.root << "\n"
          << "Caller " << kit::sample_board::kCallerName << ", security "
          << kit::sample_board::kCallerSecurity << ", node " << kit::sample_board::kNodeNumber << ", "
          << (board_.options.batchTransfer ? "transferring with a batch protocol (Zmodem)"
                                           : "taking the files in the mail packet")
          << ".\nByte limit of security 20: 100 K, of which 20,000 bytes are already downloaded.\n";
    if (board_.options.dosNames)
        out() << "The board's files name drive C:, mapped to the board's directory.\n";
    out() << "\nThe request file " << kit::sample_board::kRequestFile << " asks for:\n";
    int number = 0;
    for (const kit::SampleRequest& request : board_.requests) {
        out() << std::setw(4) << ++number << "  conference " << std::setw(2) << request.conference << "  "
              << std::left << std::setw(14) << (request.name.empty() ? "(blank)" : request.name) << std::right
              << request.shows << "\n";
    }
}

// Tells each request's story from three snapshots of the list: after mode U, after mode D, and the
// one read here, after mode R. A record pending after U, included after D and completed now was
// "delivered and booked". If it is still not completed, the protocol did not report it sent; if it
// was not included after D either, it was accepted but not delivered.
void Demo::account(const std::vector<RequestRecord>& afterIntake,
                   const std::vector<RequestRecord>& afterDelivery) {
    std::vector<RequestRecord> finalRecords = requestRecords();
    heading("What became of each request");
    for (std::size_t i = 0; i < finalRecords.size(); ++i) {
        const RequestRecord& record = finalRecords[i];
        std::string name = trimRight(record.fileName);
        out() << std::setw(4) << i + 1 << "  " << std::left << std::setw(14)
              << (name.empty() ? "(blank)" : name) << std::setw(26) << stateName(record.state) << std::right;
        std::string story = "refused in intake";
        // Pending after intake is what counts as accepted. The index checks let an earlier
        // snapshot be shorter than the final list: a record it lacks counts as refused, or as not
        // included.
        if (i < afterIntake.size() && afterIntake[i].deliveryStatus == DeliveryStatus::pending) {
            bool included =
                i < afterDelivery.size() && afterDelivery[i].deliveryStatus == DeliveryStatus::included;
            if (record.deliveryStatus == DeliveryStatus::completed) {
                story = "delivered and booked";
            } else if (included) {
                story = "delivered, but the protocol did not report it sent";
            } else {
                story = "accepted, not delivered (see the delivery report)";
            }
        }
        out() << story << "\n";
    }
}

// Plays the session in the order a door would: U, a change to the board, D, the transfer, R. The
// user counters and the length of the caller log are taken before the first mode, and the request
// list is read after each of U and D, because the next mode may change these files and the closing
// account needs their earlier state.
void Demo::run() {
    introduce();
    UsersSysFields before = decodeUsersSysFields(readFile(kUsersFile));
    // New lines start where the Ctrl-Z that ends the caller log stood.
    std::size_t callerLogStart = trimEndOfText(readFile(kit::sample_board::kCallerLog)).size();

    heading("Mode U: the reply packet has arrived");
    runMode('U');
    std::vector<RequestRecord> afterIntake = requestRecords();
    out() << "\n--- " << kRequestListFile << "\n";
    showRequestTable();
    showFile(kReportFile, "the report the door puts into the next mail packet");
    showFile(indexHitLogName(decimalText(kit::sample_board::kNodeNumber)),
             "names found through a file index, with whether the file exists");

    heading("Between the modes");
    // Done after the snapshot of intake and before mode D, so that delivery meets a board that has
    // lost a file since the requests were checked.
    files_->deleteFiles(kit::sample_board::kRemovedBeforeDelivery);
    out() << "The sysop removes " << kit::sample_board::kRemovedBeforeDelivery << ".\n";

    heading("Mode D: the door builds the mail packet");
    runMode('D');
    std::vector<RequestRecord> afterDelivery = requestRecords();
    out() << "\n--- " << kRequestListFile << "\n";
    showRequestTable();
    showFile(kReportFile, "the delivery report");
    std::string work = std::string(kit::sample_board::kPacketWorkDir) + "/";
    showFile(work + std::string(kAttachedListFile), "what the door attaches; 0 delivered, -1 refused");
    showFile(work + std::string(kSessionTextFile), "the caller's summary in the packet");
    if (board_.options.batchTransfer) {
        showFile(kBatchQueueFile, "the queue the batch protocol sends");
        // No protocol runs here: its log is made up from the queue that mode D wrote, with
        // kUnsentFile passed along. It has to be in place before mode R starts, and the queue has
        // to be read after mode D.
        std::string log = kit::sampleProtocolLog(readFile(kBatchQueueFile), kit::sample_board::kUnsentFile);
        kit::writeKitFile(*files_, kit::sample_board::kProtocolLog, log);
        out() << "\nThe protocol sends the queue and writes its log ("
              << kit::sample_board::kProtocolLogVariable << "):\n";
        showFile(kit::sample_board::kProtocolLog);
    } else {
        out() << "\nCopied into the packet work directory " << work << ":\n";
        for (const RequestRecord& record : afterDelivery) {
            std::string copy = work + trimBoth(record.fileName);
            // A record marked included is listed only when its copy is there, since its size is
            // asked for next. The name is trimmed before it is joined to the work directory, or
            // padding would become part of the path.
            if (record.deliveryStatus == DeliveryStatus::included && exists(copy)) {
                out() << "    " << std::left << std::setw(14) << trimBoth(record.fileName) << std::right
                      << files_->fileSize(copy) << " bytes\n";
            }
        }
    }

    heading("Mode R: the packet went out");
    runMode('R');
    out() << "\n--- " << kRequestListFile << "\n";
    showRequestTable();
    if (board_.options.batchTransfer) {
        out() << "\nA batch transfer writes no caller-log line; the protocol keeps its own log.\n";
    } else {
        showTail(kit::sample_board::kCallerLog, callerLogStart);
    }
    out() << "\n";
    showCounters("before", before);
    // The file is decoded afresh, as mode R may have changed it since `before` was taken. The
    // blank in "after " makes it as long as "before", so the two lines align.
    showCounters("after ", decodeUsersSysFields(readFile(kUsersFile)));

    account(afterIntake, afterDelivery);
    out() << "\nThe board stays in " << board_.root << "; `vkboard list "
          << (fs::path(board_.root) / kRequestListFile).string() << "` shows the list again.\n";
    if (board_.options.dosNames) {
        // Without the mapping, drive C: is not ready: nothing of the board exists.
        out() << "Its files name drive C:, so map the drive to it first, then check it:\n"
              << "    export VKFREQ_DRIVE_C=" << shellQuoted(board_.root) << "     # sh, bash\n"
              << "    set VKFREQ_DRIVE_C=" << board_.root << "     # Windows' command interpreter\n"
              << "    vkboard check " << shellQuoted(board_.root) << "\n";
    }
}

}  // namespace

// Every regular file below `root` but the demo's mark, by its path from
// `root`, with its bytes.
std::map<std::string, std::string> filesBelow(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        // The mark is left out because runDemo writes it on the first board only; counted, it
        // would show up as a difference in each comparison. Directories are passed over too, so
        // one that is empty on a single board goes unnoticed. Names are taken from `root` because
        // the two boards lie in different places.
        if (!entry.is_regular_file() || entry.path().filename() == kMarkerFile)
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files[fs::relative(entry.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Runs the same session with vkfreq as the door's child on a second sample
// board, and tells whether the board of `board` came out the same, byte for
// byte; kExitWarnings when it did not.
int compareWithNativeSession(CommandContext& context, const SampleBoard& board) {
    bridge::PrivateDirectory native;
    if (native.path().empty())
        throw CommandError("cannot make a temporary directory for the native session");
    const SampleBoard second = kit::writeSampleBoard((native.path() / "board").string(), board.options);
    // The second session's screen output goes into this stream and is dropped, as only the files
    // it leaves are compared. Its board gets the same options as the first, so both sessions start
    // alike.
    std::ostringstream unseen;
    CommandContext quiet{context.host, context.tools, unseen, unseen, context.vkfreqProgram, context.in};
    Demo(quiet, second, [&quiet](const SampleBoard& b, char mode) {
        return runNatively(quiet, b, mode);
    }).run();

    const std::map<std::string, std::string> viaDosbox = filesBelow(board.root);
    const std::map<std::string, std::string> expected = filesBelow(second.root);
    std::vector<std::string> differ;
    // This pass finds files that are missing from the DOSBox board or hold other bytes; the next
    // adds those that only the DOSBox board has. Together they name each differing file once. With
    // A and B expected and A and C found, A being the same, the list is B, C.
    for (const auto& [name, bytes] : expected) {
        const auto found = viaDosbox.find(name);
        if (found == viaDosbox.end() || found->second != bytes)
            differ.push_back(name);
    }
    for (const auto& [name, bytes] : viaDosbox) {
        if (!expected.contains(name))
            differ.push_back(name);
    }
    std::ostream& out = context.out;
    out << "\n== Against the native session " << std::string(48, '=') << "\n";
    if (differ.empty()) {
        out << "The same session with vkfreq run natively, on a second sample board, leaves the same "
            << expected.size() << " files, byte for byte.\n";
        return kExitOk;
    }
    out << "These files differ from what the same session with vkfreq run natively leaves:\n";
    for (const std::string& name : differ) out << "    " << name << "\n";
    return kExitWarnings;
}

int runDemo(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--batch", "--dos-names", "--dosbox"};
    ParsedArguments parsed = parseArguments(arguments, kOptions);
    if (parsed.operands.size() > 1)
        throw CommandError("expects at most one DIR");
    // Called only for the error it throws; the door looks the tools up again. It must come before
    // prepareDirectory, which removes an earlier sample board, so that a missing tool does not
    // cost the caller that board.
    if (parsed.has("--dosbox"))
        DosboxDoor::findTools(context);
    fs::path directory = prepareDirectory(parsed.operands.empty() ? "" : parsed.operands[0]);
    // Measured on the absolute path and before the new board is written. A path of exactly the
    // limit still passes.
    if (directory.string().size() > platform::longestWorkingDirectory()) {
        throw CommandError(
            directory.string() + " lies too deep for a door session: vkfreq runs in the board's " +
            "directory, and this system starts no program in a directory whose path is longer " + "than " +
            std::to_string(platform::longestWorkingDirectory()) + " characters; name a shorter one");
    }
    kit::SampleBoardOptions options;
    options.batchTransfer = parsed.has("--batch");
    options.dosNames = parsed.has("--dos-names");
    SampleBoard board = kit::writeSampleBoard(directory.string(), options);
    // Written once the board stands. From here on prepareDirectory takes the directory for its
    // own, and a later demo may replace it.
    kit::writeKitFile(*kit::boardHost(board.root), kMarkerFile, "made by vkboard demo\n");
    if (!parsed.has("--dosbox")) {
        Demo(context, std::move(board), [&context](const SampleBoard& b, char mode) {
            return runNatively(context, b, mode);
        }).run();
        return kExitOk;
    }
    {
        // The block ends the door before the comparison starts: its destructor stops the bridge
        // and waits for its thread, so no bridge is still serving the board while its files are
        // read.
        DosboxDoor door(context, board);
        context.out
            << "The door runs inside DOSBox (headless) and calls VKFREQ.COM, which reaches vkfreq on\n"
            << "the host through a vkboard bridge over DOSBox's serial port COM2.\n\n";
        // Demo gets a copy of the board here, where the native branch moves it: the door holds a
        // reference to this one, and the comparison needs it afterwards.
        Demo(context, board, [&door](const SampleBoard& b, char mode) {
            ModeRun run{"C:\\> D:\\VKFREQ.COM " + b.commandLine(mode) + "    (inside DOSBox)",
                        door.runMode(mode)};
            // The call's line; a connection's start and end come when DOSBox
            // starts and ends, which is no news here.
            std::istringstream lines(door.bridgeLines());
            // Read after the mode has ended, as the braces above run door.runMode first.
            // bridgeLines hands over what came since the last call, so lines are not shown twice;
            // those kept are indented below the call.
            for (std::string line; std::getline(lines, line);) {
                if (!line.ends_with(": connected") && !line.ends_with(": disconnected"))
                    run.call += "\n  " + line;
            }
            return run;
        }).run();
    }
    return compareWithNativeSession(context, board);
}

}  // namespace vkfreq::tool
