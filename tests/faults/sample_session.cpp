/*
 * Builds a sample board in a temporary directory, starts one session for each of the modes U, D
 * and R, and runs them against a host the caller supplies. The constructor writes the board, sets
 * the environment and enters the board directory before it starts the sessions. runAndAdvance()
 * also changes the board's files after U and D, and startNextCallersSession() plays all three
 * modes before it prepares the next caller's files and starts new sessions.
 */
#include "sample_session.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include "board_image.h"
#include "delivery/attachment_lists.h"
#include "delivery/batch_queue.h"
#include "delivery/packet_copy.h"
#include "intake/index_hit_log.h"
#include "kit/kit_file.h"
#include "kit/node_file_writer.h"
#include "program/modes.h"
#include "records/parked_lists.h"
#include "records/report_file.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "text/text.h"

namespace vkfreq::testing {

namespace fs = std::filesystem;
namespace sample = kit::sample_board;

namespace session_files {
const std::string kList(kRequestListFile);
const std::string kUsers(kUsersFile);
const std::string kQueue(kBatchQueueFile);
const std::string kReport(kReportFile);
const std::string kCallerLog(sample::kCallerLog);
const std::string kIndexLog = indexHitLogName(std::to_string(sample::kNodeNumber));
const std::string kWork = std::string(sample::kPacketWorkDir) + "/";
const std::string kAttached = kWork + std::string(kAttachedListFile);
const std::string kSessionText = kWork + std::string(kSessionTextFile);
const std::string kUnfinishedCopy = kWork + std::string(packet_copy::kTemporaryCopyName);
const std::string kPark = std::string(SampleSession::kParkDirectory) + "/";

bool isListFile(std::string_view file) {
    // kPark ends in a slash, so a name must lie below the directory, not merely begin like it.
    return file == kList || file.starts_with(kPark);
}
}  // namespace session_files

namespace {

// Every run writes and removes the packet copies again: a board in memory,
// where the system has a memory file system, keeps thousands of runs quick.
fs::path boardBase() {
    // With the error_code overload a failed check yields false instead of throwing, and the
    // temporary directory is used.
    std::error_code error;
    return fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
}

Session startSession(const std::string& commandLine) {
    SystemHost disk(commandLine);
    RecordingHost quiet(disk, RecordingHost::Screen::quiet);
    std::optional<Session> session = buildSession(quiet);
    if (!session)
        throw std::runtime_error("the sample board's start-up gate stays closed");
    return std::move(*session);
}

}  // namespace

SampleSession::SampleSession(bool batchTransfer, bool parking)
    : temp_(boardBase()), root_(temp_.path() / "board") {
    sample_ = kit::writeSampleBoard(root_.string(), {batchTransfer, false});
    // Without an interpreter every copy is made by the program itself,
    // through the host the suite hands it.
    environment_.push_back(std::make_unique<ScopedEnvironment>("COMSPEC", std::nullopt));
    environment_.push_back(std::make_unique<ScopedEnvironment>(
        std::string(kParkVariable), parking ? std::optional<std::string>(kParkDirectory) : std::nullopt));
    if (parking)
        fs::create_directory(root_ / kParkDirectory);
    for (const auto& [name, value] : sample_.environment) {
        environment_.push_back(std::make_unique<ScopedEnvironment>(name, value));
    }
    // From here on relative names resolve inside the board; startNextCallersSession() counts on
    // this when it writes the parked list under kParkDirectory.
    workingDirectory_.emplace(root_);
    startSessions();
}

void SampleSession::startSessions() {
    // emplace() keeps an entry that already exists, so without clearing first a restart would
    // leave the old sessions in place.
    sessions_.clear();
    for (char mode : {'U', 'D', 'R'}) sessions_.emplace(mode, startSession(sample_.commandLine(mode)));
}

void SampleSession::startNextCallersSession(bool replyPacket) {
    for (char mode : {'U', 'D', 'R'}) runAndAdvance(mode);
    SystemHost disk;
    const BoardImage board = BoardImage::capture(root_);
    const std::string* johns = board.find(session_files::kList);
    if (johns == nullptr)
        throw std::runtime_error("the sample session left no request list");
    // The header gets the width that substr() cuts off below, so the entries after it keep their
    // offsets. A list shorter than a header makes substr() throw.
    const std::string header = fixedWidth(kNextCaller, request_list::kHeaderSize);
    kit::writeKitFile(disk, (fs::path(kParkDirectory) / parked_list::fileName(header, 0)).string(),
                      header + johns->substr(request_list::kHeaderSize));
    kit::writeKitFile(disk, kNodeFile, kit::nodeFileBytes({'N', "", std::string(kNextCaller)}));
    if (!replyPacket)
        fs::remove(root_ / sample::kRequestFile);
    startSessions();
}

void SampleSession::run(platform::Host& host, char mode) const {
    const Session& session = sessions_.at(mode);
    // at() throws for a mode without a session. The handler is chosen by the letter in the
    // session's context, not by the argument.
    modeTable().at(session.context.modeLetter)(host, session);
}

void SampleSession::runAndAdvance(char mode) const {
    SystemHost disk;
    RecordingHost quiet(disk, RecordingHost::Screen::quiet);
    run(quiet, mode);
    if (mode == 'U')
        fs::remove(root_ / sample::kRemovedBeforeDelivery);
    if (mode == 'D' && sample_.options.batchTransfer) {
        // Captured after the D run, so the log is built from the queue as that run left it; a
        // missing queue counts as empty text.
        const BoardImage queued = BoardImage::capture(root_);
        const std::string* queue = queued.find(std::string(kBatchQueueFile));
        kit::writeKitFile(disk, sample::kProtocolLog,
                          kit::sampleProtocolLog(queue ? *queue : "", sample::kUnsentFile));
    }
}

}  // namespace vkfreq::testing
