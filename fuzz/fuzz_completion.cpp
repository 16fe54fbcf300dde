// The batch protocol's log, through a whole completion on the sample board
// after a batch delivery. Before each run the request list and USERS.SYS are
// put back as the delivery left them.
#include <cstddef>
#include <cstdint>

#include "board_harness.h"
#include "completion/completion.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

// One board serves every input in the process. The list and users texts are both what each run
// starts from and what its result is compared with, so nothing may change them after the set-up.
struct CompletionBoard {
    HarnessHost host;
    kit::SampleBoard sample;
    std::optional<Session> session;
    // The log's file name, taken from the sample environment; each input becomes that file's
    // contents.
    std::string protocolLog;
    // As the delivery left them.
    std::string list;
    std::string users;
};

// Built at the first call and kept until the process ends. The delivery has to run before the two
// files are read, since its included records are what a completion can book.
CompletionBoard& completionBoard() {
    static CompletionBoard* board = [] {
        auto* made = new CompletionBoard;
        kit::SampleBoardOptions options;
        options.batchTransfer = true;
        made->sample = enterSampleBoard(made->host, "completion", options);
        runIntakeAndDelivery(made->host, made->sample);
        made->session = startMode(made->host, made->sample.commandLine('R'));
        require(made->session->context.batchTransfer, "the sample caller transfers in batch");
        made->protocolLog = made->host.environmentValue(kit::sample_board::kProtocolLogVariable);
        made->list = readWholeFile(made->host, kRequestListFile).value_or("");
        made->users = readWholeFile(made->host, kUsersFile).value_or("");
        // With no included record no booking would be possible, and every input would pass without
        // testing one. A list that can't be read becomes "" and stops here too.
        bool anyIncluded = false;
        for (const RequestRecord& record : recordsOf(made->list))
            anyIncluded = anyIncluded || record.deliveryStatus == DeliveryStatus::included;
        require(anyIncluded, "the batch delivery queued files for the log to name");
        return made;
    }();
    return *board;
}

struct Booked {
    std::int16_t files = 0;
    std::int32_t bytes = 0;
};

// Completion changes a record's status from included to completed and no
// other byte of the list.
Booked requireOnlyBookings(platform::Host& host, std::string_view before, std::string_view after) {
    const testing::WalkChanges walk = testing::statusChanges(before, after);
    if (!walk.problems.empty())
        fail(walk.problems.front());
    Booked booked;
    for (const testing::StatusChange& change : walk.changes) {
        require(change.before.deliveryStatus == DeliveryStatus::included &&
                    change.after.deliveryStatus == DeliveryStatus::completed,
                "only an included record is booked, and it becomes completed");
        // Adding in the counter's own width, as the later check does, lets both sides agree at the
        // limit.
        booked.files = saturatingAdd(booked.files, std::int16_t{1});
        const std::int32_t size = host.fileSize(trimRight(change.before.fullPath));
        // Each changed record counts as a file, but only an accepted one with a size above zero
        // adds bytes: an accepted file of 1000 bytes and an acceptedFree one of 500 give 2 files
        // and 1000 bytes.
        if (change.before.state == RequestState::accepted && size > 0)
            booked.bytes = saturatingAdd(booked.bytes, size);
    }
    return booked;
}

// USERS.SYS changes at its four fields only, by what the run booked.
void requireCountersRaised(std::string_view before, std::string_view after, const Booked& booked) {
    requireNothingBroken(testing::changedOutsideUsersSysFields(before, after));
    // This has to come before the flag check, because a run without bookings must not be asked for
    // a completion flag.
    if (booked.files == 0) {
        require(after == before, "a run that books nothing leaves USERS.SYS alone");
        return;
    }
    const UsersSysFields was = decodeUsersSysFields(before);
    const UsersSysFields now = decodeUsersSysFields(after);
    require(now.completionFlag == users_sys::kCompletionFlagSet, "a booking run sets the completion flag");
    require(now.downloadCount == saturatingAdd(was.downloadCount, booked.files),
            "one download per booked file");
    require(now.downloadBytes == saturatingAdd(was.downloadBytes, booked.bytes) &&
                now.downloadBytesTotal == saturatingAdd(was.downloadBytesTotal, booked.bytes),
            "both byte counters rise by the charged files' sizes");
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Must come first: building the board changes the current directory, and relative corpus paths
    // would then resolve inside it.
    keepPathsAbsolute(argc, argv);
    completionBoard();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CompletionBoard& board = completionBoard();
    kit::writeKitFile(board.host, kRequestListFile, board.list);
    kit::writeKitFile(board.host, kUsersFile, board.users);
    kit::writeKitFile(board.host, board.protocolLog,
                      std::string_view(reinterpret_cast<const char*>(data), size));
    // Taken after the three writes above, so they don't count as the run's. The protocol log is
    // not among the allowed names, so a completion that alters or deletes it aborts.
    const Listing before = listWorkDirectory();

    runCompletion(board.host, *board.session);

    requireAllFilesClosed(board.host);
    requireOnlyChanged(
        before, listWorkDirectory(),
        {std::string(kRequestListFile), std::string(kUsersFile), std::string(kit::sample_board::kCallerLog)});
    const std::string list = readWholeFile(board.host, kRequestListFile).value_or("");
    // The grid is checked before the list is compared record by record.
    requireNothingBroken(testing::offTheRecordGrid(list));
    const Booked booked = requireOnlyBookings(board.host, board.list, list);
    requireCountersRaised(board.users, readWholeFile(board.host, kUsersFile).value_or(""), booked);
    return 0;
}
