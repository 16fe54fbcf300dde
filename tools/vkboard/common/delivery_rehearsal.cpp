/*
 * Runs the delivery walk over a host that stands in front of the board, and turns what the walk
 * reports into reasons a sysop can read. rehearseDelivery places the list in that host and passes
 * an observer to deliverRequests. The observer gathers the facts of one record, compares the run
 * before and after it, and hands the result to the caller's watch. deliveryReason words such a
 * record and reads the running share of earlier records, so it belongs inside the watch's handled
 * call. skipReason covers a walk that did not start.
 */
#include "common/delivery_rehearsal.h"

#include "common/file_text.h"
#include "common/name_translation.h"
#include "common/rehearsal_host.h"
#include "common/text_output.h"
#include "delivery/attachment_lists.h"
#include "delivery/batch_queue.h"
#include "records/users_sys.h"
#include "session/board_config.h"

namespace vkfreq::tool {
namespace {

// Hands on what D reports, record by record.
class RehearsalObserver final : public DeliveryObserver {
public:
    RehearsalObserver(DeliveryRehearsal& rehearsal, DeliveryWatch& watch, platform::Host& board,
                      platform::ToolHost& tools, const SessionContext& context)
        : rehearsal_(rehearsal), watch_(watch), board_(board), tools_(tools), context_(context) {}

    // The reason is stored before the watch is told, since the watch learns of the skip only from
    // the rehearsal it is handed.
    void walkSkipped(DeliverySkip why) override {
        rehearsal_.skipped = why;
        watch_.started(rehearsal_);
    }
    void walkStarted(const SecurityLevelEntry& level, std::int32_t downloadBytes,
                     const DeliveryRun& run) override {
        rehearsal_.level = level;
        rehearsal_.downloadBytes = downloadBytes;
        rehearsal_.start = run;
        rehearsal_.levelTable = readBoardPaths(board_).securityLevelFile;
        // The text and its map last only for this statement; the line number is all that is kept
        // of them.
        rehearsal_.levelLine = LineMap(readWholeFile(tools_, rehearsal_.levelTable)).lineOf(level.offset);
        // The first record is measured against this state; without it, its bytes and seconds would
        // be compared with an empty run.
        before_ = run;
        watch_.started(rehearsal_);
    }
    // This and copyPlanned fill current_ ahead of the recordHandled call for the same record,
    // which hands the facts on and clears them.
    void fileMeasured(std::int32_t measuredSize) override { current_.measuredSize = measuredSize; }
    void copyPlanned(const CopyPlan& plan) override { current_.copy = plan; }

    // Completes the record from the change in the run. With 5000 bytes left before and 3800 after,
    // the record took 1200, and that sum joins the share.
    void recordHandled(std::int32_t number, const RequestRecord& record, std::string_view message,
                       const DeliveryRun& run) override {
        RecordDelivery& handled = current_;
        handled.record = record;
        handled.message = std::string(message);
        if (handled.copy)
            handled.destination = copyDestination(context_, handled.record);
        handled.bytesLeftBefore = before_.bytesRemaining;
        handled.bytesLeftAfter = run.bytesRemaining;
        handled.secondsBefore = before_.timeBudget;
        handled.secondsAfter = run.timeBudget;
        // The destination and both time values must be set by now, because whyNotCopied reads
        // them.
        if (message == delivery_message::kNotCopied)
            handled.notCopiedBecause = whyNotCopied(handled);
        rehearsal_.recordsHandled = number;
        watch_.handled(rehearsal_, number, handled);
        // The share grows only after the watch has been told, so that during the call it covers
        // earlier records alone. Records that took nothing, such as free ones, are left out of it.
        if (handled.bytesLeftAfter < handled.bytesLeftBefore) {
            rehearsal_.share.numbers.add(number);
            rehearsal_.share.bytes += handled.bytesLeftBefore - handled.bytesLeftAfter;
        }
        // Clearing keeps a size or copy plan from showing up under the next record. `handled`
        // refers to this same object, so nothing may read it for the old record after this.
        current_ = RecordDelivery();
        before_ = run;
    }

private:
    // Picks the reason from what the walk left behind. A batch run copies nothing here, so time
    // left over points to the queue file, and no time left points to the estimate: 300 seconds
    // before and -50 after mean an estimate of 350. Otherwise a missing plan, then a link, then
    // the file system is considered.
    std::string whyNotCopied(const RecordDelivery& handled) {
        if (rehearsal_.batch) {
            if (handled.secondsAfter > 0)
                return "its line could not be written to " + std::string(kBatchQueueFile);
            return "its estimate of " + std::to_string(handled.secondsBefore - handled.secondsAfter) +
                   " seconds leaves none of the " + std::to_string(handled.secondsBefore) +
                   " left for the batch transfer, so it is not queued";
        }
        if (!handled.copy) {
            return "its name is that of a list the door keeps in the packet work directory (" +
                   std::string(kAttachedListFile) + ", " + std::string(kSessionTextFile) +
                   " or the request file), and no copy goes over one";
        }
        const std::string& destination = handled.destination;
        if (handled.copy->destinationIsLink) {
            return "a link stands at " + tool::quoted(destination) +
                   " (the caller's upload may have placed it), and no copy is made through one";
        }
        std::string why = whyCopyFails(destination, std::string(deliveryPath(handled.record)));
        if (handled.copy->refusal == CommandRefusal::none)
            why += " (the command through COMSPEC runs first; what it copies is not known here)";
        return why;
    }

    // What on the board keeps vkfreq's own copy from arriving.
    std::string whyCopyFails(const std::string& destination, const std::string& source) {
        // The causes are tried in order and the first that holds is reported. They are looked up
        // on the board after the copy has failed, so the last return serves when none of them
        // explains it.
        if (tools_.regularFilesIn(destination))
            return tool::quoted(destination) + " is a directory, so no file can be copied under that name";
        if (!hostDirectoryOf(tools_, context_.packetWorkDir))
            return "the packet work directory " + tool::quoted(context_.packetWorkDir) + " does not exist";
        if (source.size() > platform::kMaxMeasuredNameLength ||
            destination.size() > platform::kMaxMeasuredNameLength) {
            return "a name of more than " + std::to_string(platform::kMaxMeasuredNameLength) +
                   " characters, which vkfreq's own copy does not take";
        }
        // An empty string from openFailure means that the file could be opened.
        if (const std::string failure = openFailure(tools_, source); !failure.empty())
            return "the file " + tool::quoted(source) + " cannot be read (" + failure + ")";
        return "the copy into " + tool::quoted(context_.packetWorkDir) + " could not be made";
    }

    // The observer owns none of these five; they must outlive the walk. The rehearsal and the
    // context are locals of rehearseDelivery.
    DeliveryRehearsal& rehearsal_;
    DeliveryWatch& watch_;
    platform::Host& board_;
    platform::ToolHost& tools_;
    const SessionContext& context_;
    RecordDelivery current_;
    // The run as it stood after the previous record, or at the start of the walk.
    DeliveryRun before_;
};

std::string bytes(std::int64_t count) {
    return counted(count, "byte", "bytes");
}

}  // namespace

DeliveryRehearsal rehearseDelivery(platform::Host& board, platform::ToolHost& tools, const Session& session,
                                   const PlacedList& list, bool batch, DeliveryWatch& watch) {
    // A copy, so that the batch setting can be changed without touching the caller's session.
    // Asking for batch cannot turn it on where the session has it off.
    Session rehearsed = session;
    rehearsed.context.batchTransfer = batch && session.context.batchTransfer;
    DeliveryRehearsal rehearsal;
    rehearsal.batch = rehearsed.context.batchTransfer;
    RehearsalHost host(board, tools);
    // The list has to be in place before deliverRequests runs, since the walk takes it under this
    // name.
    host.placeFile(kRequestListFile, list.source, list.length, list.tail);
    // The observer gets the real board and tools, not the rehearsal host, so its explanations
    // describe the board itself. Its context is the adjusted copy, the same one the walk uses.
    RehearsalObserver observer(rehearsal, watch, board, tools, rehearsed.context);
    deliverRequests(host, rehearsed, observer);
    return rehearsal;
}

std::string skipReason(platform::Host& board, DeliverySkip skip) {
    switch (skip) {
        case DeliverySkip::inputMissing:
            // The skip does not say which input was missing, so the files are probed again. The
            // first one absent is named, and the request list is blamed only when both others
            // exist.
            for (std::string_view input : {kUsersFile, kBoardConfigurationFile}) {
                if (!board.fileExists(input))
                    return std::string(input) + " is missing: mode D does nothing";
            }
            return std::string(kRequestListFile) + " is missing: mode D does nothing";
        case DeliverySkip::listOfAnotherCaller:
            return "the list names another caller than PCBOARD.SYS does: mode D deletes it and delivers "
                   "nothing";
        case DeliverySkip::listParked:
            return "the list names another caller than PCBOARD.SYS does: mode D parks it, the park holds no "
                   "list of "
                   "this caller, and nothing is delivered";
        case DeliverySkip::listOfNobody:
            return "the list cannot be read, or PCBOARD.SYS names no caller: mode D leaves the list alone "
                   "and "
                   "delivers nothing";
        case DeliverySkip::noSecurityLevelTable:
            return "the security-level table " + tool::quoted(readBoardPaths(board).securityLevelFile) +
                   " does not exist: mode D delivers nothing";
    }
    return "";
}

// The message decides first and the record's state only afterwards, so the last three returns
// serve records that were neither included, nor over the limit, nor left uncopied by a failure.
std::string deliveryReason(const DeliveryRehearsal& rehearsal, const RecordDelivery& handled) {
    const RequestState state = handled.record.state;
    std::string why;
    if (handled.message == delivery_message::kIncluded) {
        // The estimate is the drop in the time budget: 900 seconds before and 780 after give 120
        // of the 900.
        why += rehearsal.batch ? "queued for the batch protocol, its estimate of " +
                                     std::to_string(handled.secondsBefore - handled.secondsAfter) +
                                     " of the " + std::to_string(handled.secondsBefore) + " seconds left"
                               : "copied into the packet work directory";
        const std::int64_t taken = handled.bytesLeftBefore - handled.bytesLeftAfter;
        why += isCharged(state) ? ", " + bytes(taken) + " of the allowance taken, " +
                                      bytes(handled.bytesLeftAfter) + " left"
                                : ", free of charge";
        return why;
    }
    if (handled.message == delivery_message::kOverLimit) {
        // Holds only records handled before this one while the watch is being told. Read after the
        // walk, it would also count those that came later.
        const EarlierShare& share = rehearsal.share;
        why += handled.measuredSize && *handled.measuredSize < 0
                   ? "its size cannot be measured, and a charged file of unknown size never fits"
                   : "its " + bytes(handled.measuredSize.value_or(0)) + " do not fit the " +
                         bytes(handled.bytesLeftBefore) + " left";
        why += " of the limit of " + bytes(rehearsal.start.byteLimit) + ": " + std::string(kUsersFile) +
               " counts " + bytes(rehearsal.downloadBytes) + " downloaded";
        if (!share.numbers.empty()) {
            why += std::string(share.numbers.count() == 1 ? ", and record " : ", and records ") +
                   share.numbers.text() + " took " + bytes(share.bytes) + " before it";
        }
        return why;
    }
    if (handled.message == delivery_message::kNotCopied)
        return handled.notCopiedBecause;
    // A deliverable state with none of the messages above leaves the vanished file as the
    // explanation.
    if (isDeliverable(state))
        return "the file " + tool::quoted(deliveryPath(handled.record)) +
               " is no longer there, so D lists the request as refused";
    if (state == RequestState::ignored)
        return "mode U did not search the entry";
    return "mode U refused the request, and D lists it as refused";
}

}  // namespace vkfreq::tool
