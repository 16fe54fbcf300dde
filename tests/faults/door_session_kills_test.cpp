// Whole modes on the sample board, each killed right after its n-th write
// operation, for every n the mode has: the door kills vkfreq when the caller
// hangs up or the time runs out, and a node may go down at any moment. After
// each kill the same mode runs again and then the rest of the door session,
// and the board must come out as the session without a kill leaves it, but
// for the one booking the kill may have cut short: the request list a header
// and whole records, none lost and none stored twice; USERS.SYS changed at
// its counters only, by whole bookings, none counted twice; no piece of a
// copy in the packet under a file's own name; no torn line in the files the
// door, the protocol and the board read line by line. With a park, where
// the node's list and the caller's parked one change places, every list
// stands in one place at every kill point, whole, and another caller's as it
// was.
//
// Every n runs on every build: a kill point costs a fork and four short runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "board_image.h"
#include "delivery/attachment_lists.h"
#include "delivery/batch_queue.h"
#include "delivery/packet_copy.h"
#include "intake/index_hit_log.h"
#include "killing_host.h"
#include "kit/sample_board.h"
#include "records/request_list.h"
#include "records/users_sys.h"
#include "sample_session.h"
#include "session/session_context.h"
#include "support/board_invariants.h"
#include "support/system_host.h"
#include "text/text.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;
namespace sample = kit::sample_board;
using testing::BoardImage;
using testing::KillingHost;

enum class Mode { intake, delivery, completion };
constexpr Mode kSession[] = {Mode::intake, Mode::delivery, Mode::completion};

// Whose list the node holds when the caller's session starts.
enum class Parking {
    none,  // the caller's own, or none, and no park
    // Another caller's, whose requests wait; the caller's own is parked. U
    // parks the other's and brings back the caller's.
    replyPacket,
    // The same without a reply packet: D is the first to find the other's.
    noReplyPacket,
    // The same, and the door runs R only: R parks the other's.
    completionOnly,
};

struct KillCase {
    Mode mode;
    bool batchTransfer;
    std::string_view label;
    Parking parking = Parking::none;
};

constexpr KillCase kKillCases[] = {
    {Mode::intake, false, "IntakePacket"},
    {Mode::intake, true, "IntakeBatch"},
    {Mode::delivery, false, "DeliveryPacket"},
    {Mode::delivery, true, "DeliveryBatch"},
    {Mode::completion, false, "CompletionPacket"},
    {Mode::completion, true, "CompletionBatch"},
    {Mode::intake, false, "ParkingIntake", Parking::replyPacket},
    {Mode::delivery, false, "ParkingDelivery", Parking::noReplyPacket},
    {Mode::delivery, true, "ParkingDeliveryBatch", Parking::noReplyPacket},
    {Mode::completion, false, "ParkingCompletion", Parking::completionOnly},
};

void PrintTo(const KillCase& kill, std::ostream* out) {
    *out << kill.label;
}

char modeLetter(Mode mode) {
    switch (mode) {
        case Mode::delivery:
            return 'D';
        case Mode::completion:
            return 'R';
        case Mode::intake:
            break;
    }
    return 'U';
}

using namespace testing::session_files;
// The files others read line by line.
const std::string kLineFiles[] = {kCallerLog, kQueue, kAttached, kSessionText, kIndexLog};

std::string bytesOf(const BoardImage& image, const std::string& file) {
    const std::string* bytes = image.find(file);
    return bytes ? *bytes : "";
}

// The sample session, with the board as it stands before each mode, and
// after the whole session without a kill. With a park, the sample's caller
// has had his session first and left his list in the node, and the next
// caller's list waits parked, with the records of an earlier session of the
// same requests.
class SessionBoard {
public:
    SessionBoard(bool batchTransfer, Parking parking)
        : session_(batchTransfer, parking != Parking::none), caller_(sample::kCallerName) {
        if (parking != Parking::none)
            startAfterAnotherCaller(parking);
        for (Mode mode : modes_) {
            before_.emplace(mode, capture());
            session_.runAndAdvance(modeLetter(mode));
        }
        unkilled_ = capture();
    }

    const fs::path& root() const { return session_.root(); }
    Mode firstMode() const { return modes_.front(); }
    const BoardImage& before(Mode mode) const { return before_.at(mode); }
    const BoardImage& unkilled() const { return unkilled_; }
    BoardImage capture() const { return BoardImage::capture(root()); }
    const std::string& caller() const { return caller_; }

    // The caller's list: the node's, or the one in the park; "" for none.
    std::string callersList(const BoardImage& image) const {
        const std::string header = fixedWidth(caller_, request_list::kHeaderSize);
        for (const auto& [file, bytes] : image.files()) {
            if (isListFile(file) && bytes.starts_with(header))
                return bytes;
        }
        return bytesOf(image, kList);
    }

    void run(platform::Host& host, Mode mode) const { session_.run(host, modeLetter(mode)); }

    // The mode and what the door session does after it, up to its end.
    void runFrom(Mode first) const {
        for (Mode mode : modes_) {
            if (mode >= first)
                session_.runAndAdvance(modeLetter(mode));
        }
    }

private:
    void startAfterAnotherCaller(Parking parking) {
        session_.startNextCallersSession(parking == Parking::replyPacket);
        caller_ = testing::SampleSession::kNextCaller;
        if (parking == Parking::completionOnly)
            modes_ = {Mode::completion};
    }

    testing::SampleSession session_;
    std::string caller_;
    std::vector<Mode> modes_{std::begin(kSession), std::end(kSession)};
    std::map<Mode, BoardImage> before_;
    BoardImage unkilled_;
};

// The write operations of the mode's run on the board as it stands.
int writeOperationsOf(const SessionBoard& board, Mode mode) {
    testing::SystemHost disk;
    KillingHost counting(disk, 0);
    board.run(counting, mode);
    return counting.writeOperations();
}

// Runs the mode in a child process that ends right after its n-th write
// operation; false when the child ended any other way.
bool runKilled(const SessionBoard& board, Mode mode, int n) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        try {
            testing::SystemHost disk;
            KillingHost host(disk, n);
            board.run(host, mode);
        } catch (...) {
        }
        ::_exit(0);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == KillingHost::kKilledStatus;
}

// --- What must hold ---------------------------------------------------------

class Findings {
public:
    void expect(bool holds, std::string_view what) {
        if (!holds)
            items_.emplace_back(what);
    }
    void add(std::string what) { items_.push_back(std::move(what)); }
    bool empty() const { return items_.empty(); }
    std::string text() const {
        std::string all;
        for (const std::string& item : items_) all += "\n  " + item;
        return all;
    }

private:
    std::vector<std::string> items_;
};

std::vector<RequestRecord> recordsOf(std::string_view list) {
    return testing::decodeRecords(testing::splitList(list));
}

// The lines of a text, without their ends; a piece after the last line end
// counts as a line.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(kLineEnd), text.size());
        lines.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + kLineEnd.size(), text.size()));
    }
    return lines;
}

bool deliverable(const RequestRecord& record) {
    return record.state == RequestState::accepted || record.state == RequestState::acceptedFree;
}

// A name as the program forms it ("DL\MAIN\README.TXT"), as a file of an
// image: the sample board's names are relative.
std::string imageName(std::string_view name) {
    std::string file = trimBoth(name);
    for (char& c : file) {
        if (c == '\\')
            c = '/';
    }
    return file;
}

// What one booking adds to each counter.
struct Booking {
    std::int64_t files = 1;
    std::int64_t bytes = 0;  // a charged file's size
};

// The bookings of the session without a kill from `mode` on: the records it
// completed that were not completed before.
std::vector<Booking> bookingsFrom(const SessionBoard& board, Mode mode) {
    const std::vector<RequestRecord> before = recordsOf(board.callersList(board.before(mode)));
    const std::vector<RequestRecord> after = recordsOf(board.callersList(board.unkilled()));
    std::vector<Booking> bookings;
    for (std::size_t k = 0; k < after.size(); ++k) {
        if (after[k].deliveryStatus != DeliveryStatus::completed ||
            (k < before.size() && before[k].deliveryStatus == DeliveryStatus::completed)) {
            continue;
        }
        Booking booking;
        if (after[k].state == RequestState::accepted)
            booking.bytes =
                static_cast<std::int64_t>(bytesOf(board.unkilled(), imageName(after[k].fullPath)).size());
        bookings.push_back(booking);
    }
    return bookings;
}

// USERS.SYS changed at its fields only, and each counter holds its value in
// `base` raised by whole bookings: by those of one of the `allowed` sets.
// The sample's counters lie far from their limits, so plain sums give them.
void expectWholeBookings(std::string_view base, std::string_view now,
                         const std::vector<std::vector<Booking>>& allowed, std::string_view when,
                         Findings& findings) {
    const std::string prefix = std::string(when) + ": ";
    if (std::optional<std::string> problem = testing::changedOutsideUsersSysFields(base, now)) {
        findings.add(prefix + *problem);
        return;
    }
    std::set<std::int64_t> fileRaises;
    std::set<std::int64_t> byteRaises;
    for (const std::vector<Booking>& bookings : allowed) {
        Booking sum{0, 0};
        for (const Booking& booking : bookings) {
            sum.files += booking.files;
            sum.bytes += booking.bytes;
        }
        fileRaises.insert(sum.files);
        byteRaises.insert(sum.bytes);
    }
    const UsersSysFields was = decodeUsersSysFields(base);
    const UsersSysFields is = decodeUsersSysFields(now);
    findings.expect(
        is.completionFlag == was.completionFlag || is.completionFlag == users_sys::kCompletionFlagSet,
        prefix + "the completion flag took another value");
    findings.expect(
        fileRaises.contains(std::int64_t{is.downloadCount} - was.downloadCount),
        prefix + "the download count holds no number of whole bookings: " + std::to_string(is.downloadCount));
    findings.expect(
        byteRaises.contains(std::int64_t{is.downloadBytes} - was.downloadBytes),
        prefix + "the downloaded bytes hold no sum of whole bookings: " + std::to_string(is.downloadBytes));
    findings.expect(byteRaises.contains(std::int64_t{is.downloadBytesTotal} - was.downloadBytesTotal),
                    prefix + "the total downloaded bytes hold no sum of whole bookings: " +
                        std::to_string(is.downloadBytesTotal));
}

// Every set of the bookings: what a run killed after any of them counted.
std::vector<std::vector<Booking>> subsetsOf(const std::vector<Booking>& bookings) {
    std::vector<std::vector<Booking>> subsets = {{}};
    for (const Booking& booking : bookings) {
        const std::size_t count = subsets.size();
        for (std::size_t k = 0; k < count; ++k) {
            subsets.push_back(subsets[k]);
            subsets.back().push_back(booking);
        }
    }
    return subsets;
}

// All the bookings, and all but one: at most the one in flight is lost.
std::vector<std::vector<Booking>> allButOne(const std::vector<Booking>& bookings) {
    std::vector<std::vector<Booking>> sets = {bookings};
    for (std::size_t lost = 0; lost < bookings.size(); ++lost) {
        sets.push_back(bookings);
        sets.back().erase(sets.back().begin() + static_cast<std::ptrdiff_t>(lost));
    }
    return sets;
}

// A file read line by line holds, after the kill, what it held before or the
// run's lines up to a line end: a piece of a line would run into the next.
void expectWholeLines(const BoardImage& before, const BoardImage& killed, const BoardImage& done,
                      Findings& findings) {
    for (const std::string& file : kLineFiles) {
        const std::string* was = before.find(file);
        const std::string* is = killed.find(file);
        if ((was == nullptr && is == nullptr) || (was != nullptr && is != nullptr && *was == *is))
            continue;
        const std::string* whole = done.find(file);
        const bool wholeLines = is != nullptr && whole != nullptr && whole->starts_with(*is) &&
                                (is->empty() || is->ends_with(kLineEnd));
        findings.expect(wholeLines, "after the kill " + file + " ends in a torn line or changed otherwise");
    }
}

// The packet work directory holds, under a file's own name, the whole copy
// the run makes, nothing, or what lay there before the run; a piece only
// under the temporary name.
void expectWholeCopies(const BoardImage& before, const BoardImage& killed, const BoardImage& done,
                       Findings& findings) {
    for (const auto& [file, bytes] : killed.files()) {
        if (!file.starts_with(kWork) || file == kAttached || file == kSessionText || file == kUnfinishedCopy)
            continue;
        const std::string* was = before.find(file);
        if (was != nullptr && *was == bytes)
            continue;
        const std::string* whole = done.find(file);
        findings.expect(whole != nullptr && *whole == bytes,
                        "after the kill " + file + " is not a whole copy");
    }
}

// The list after a killed intake: the `kept` records the caller's list held
// before, the records the killed run stored after them, and then one record
// per request of the rerun, where the duplicate rule refuses what the killed
// run had accepted.
std::string listAfterKilledIntake(std::string_view unkilled, std::size_t kept, std::size_t stored) {
    const std::vector<RequestRecord> records = recordsOf(unkilled);
    std::string list(unkilled.substr(0, request_list::kHeaderSize));
    for (std::size_t k = 0; k < kept + stored && k < records.size(); ++k) list += records[k].encode();
    for (std::size_t k = kept; k < records.size(); ++k) {
        RequestRecord record = records[k];
        if (k < kept + stored && deliverable(record)) {
            record.state = RequestState::duplicateRequest;
            record.deliveryStatus = DeliveryStatus::refused;
        }
        list += record.encode();
    }
    return list;
}

struct KillPoint {
    const KillCase& kill;
    const SessionBoard& board;
    const BoardImage& done;  // the board after the mode without a kill
};

// Every list of the board stands in one place, a header and whole records:
// the node's or the park's; another caller's as it was before the run.
void expectListsInOnePlace(const BoardImage& before, const BoardImage& after, const std::string& caller,
                           std::string_view when, Findings& findings) {
    const std::string prefix = std::string(when) + ": ";
    std::map<std::string, std::vector<std::string>> placesOf;  // by header
    for (const auto& [file, bytes] : after.files()) {
        // An empty list is an intake's, killed before it wrote the header.
        if (!isListFile(file) || (file == kList && bytes.empty()))
            continue;
        findings.expect(!testing::offTheRecordGrid(bytes),
                        prefix + file + " is not a header and whole records");
        placesOf[bytes.substr(0, request_list::kHeaderSize)].push_back(file);
    }
    for (const auto& [header, places] : placesOf) {
        if (places.size() > 1)
            findings.add(prefix + "the list of \"" + trimRight(header) + "\" is in " + places.front() +
                         " and " + places.back());
    }
    const std::string callers = fixedWidth(caller, request_list::kHeaderSize);
    for (const auto& [file, bytes] : before.files()) {
        const std::string header = bytes.substr(0, request_list::kHeaderSize);
        if (!isListFile(file) || header == callers)
            continue;
        const auto places = placesOf.find(header);
        findings.expect(places != placesOf.end() && bytesOf(after, places->second.front()) == bytes,
                        prefix + "the list of \"" + trimRight(header) + "\" is lost or changed");
    }
}

void checkAfterKill(const KillPoint& point, const BoardImage& killed, Findings& findings) {
    const BoardImage& before = point.board.before(point.kill.mode);
    expectListsInOnePlace(before, killed, point.board.caller(), "after the kill", findings);
    const std::string list = point.board.callersList(killed);
    if (!list.empty()) {
        const std::string whole = point.board.callersList(point.done);
        findings.expect(
            !testing::offTheRecordGrid(list) && whole.starts_with(list.substr(0, request_list::kHeaderSize)),
            "after the kill the request list is not its header and whole records");
        if (point.kill.mode == Mode::intake) {
            findings.expect(whole.starts_with(list), "after the kill the request list holds other records");
        } else {
            findings.expect(list.size() == whole.size(),
                            "after the kill the request list changed its length");
        }
    } else {
        // Only an intake, killed before it created the list or wrote its header.
        findings.expect(point.kill.mode == Mode::intake, "after the kill the request list is gone or empty");
    }
    const std::vector<Booking> bookings = point.kill.mode == Mode::completion
                                              ? bookingsFrom(point.board, Mode::completion)
                                              : std::vector<Booking>{};
    expectWholeBookings(bytesOf(before, kUsers), bytesOf(killed, kUsers), subsetsOf(bookings),
                        "after the kill", findings);
    expectWholeLines(before, killed, point.done, findings);
    expectWholeCopies(before, killed, point.done, findings);
}

// After the rerun and the rest of the session, the board is the one of the
// session without a kill, but for what the killed run did once more: the
// lines it wrote, the requests an intake stored twice, a booking it cut short.
void checkAfterRerun(const KillPoint& point, const BoardImage& killed, const BoardImage& final,
                     Findings& findings) {
    const BoardImage& unkilled = point.board.unkilled();
    const Mode mode = point.kill.mode;
    const std::string list = point.board.callersList(final);
    if (mode == Mode::intake) {
        const std::size_t kept = recordsOf(point.board.callersList(point.board.before(mode))).size();
        const std::size_t held = recordsOf(point.board.callersList(killed)).size();
        const std::size_t stored = held > kept ? held - kept : 0;
        findings.expect(list == listAfterKilledIntake(point.board.callersList(unkilled), kept, stored),
                        "the request list lost or doubled a request of the " + std::to_string(stored) +
                            " the killed intake had stored");
    } else {
        findings.expect(list == point.board.callersList(unkilled),
                        "the request list differs from the session without a kill");
    }
    expectListsInOnePlace(point.board.before(mode), final, point.board.caller(), "after the session",
                          findings);
    for (const BoardImage* image : {&unkilled, &final}) {
        for (const auto& [file, bytes] : image->files()) {
            findings.expect(!file.starts_with(kPark) || bytesOf(final, file) == bytesOf(unkilled, file),
                            file + " differs from the session without a kill");
        }
    }

    const Mode first = point.board.firstMode();
    const std::vector<Booking> bookings = bookingsFrom(point.board, first);
    const std::string start = bytesOf(point.board.before(first), kUsers);
    if (mode == Mode::completion) {
        // A booking the kill cut short between marking its record and its
        // counters stays uncounted; none is counted twice.
        expectWholeBookings(start, bytesOf(final, kUsers), allButOne(bookings), "after the session",
                            findings);
        const std::vector<std::string> log = linesOf(bytesOf(final, kCallerLog));
        const std::vector<std::string> all = linesOf(bytesOf(unkilled, kCallerLog));
        bool allButOneLine = log == all;
        for (std::size_t lost = 0; lost < all.size() && !allButOneLine; ++lost) {
            std::vector<std::string> rest = all;
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(lost));
            allButOneLine = log == rest;
        }
        findings.expect(allButOneLine,
                        "the caller log lost more than the booking in flight or got a line twice");
    } else {
        findings.expect(bytesOf(final, kUsers) == bytesOf(unkilled, kUsers),
                        "USERS.SYS differs from the session without a kill");
        findings.expect(bytesOf(final, kCallerLog) == bytesOf(unkilled, kCallerLog),
                        "the caller log differs from the session without a kill");
    }

    for (const auto& [file, bytes] : unkilled.files()) {
        if (file.starts_with(kWork) && file != kAttached && file != kSessionText) {
            findings.expect(bytesOf(final, file) == bytes && final.contains(file),
                            file + " is not the whole copy");
        }
    }
    for (const auto& [file, bytes] : final.files()) {
        if (file.starts_with(kWork) && !unkilled.contains(file))
            findings.add(file + " is left in the packet work directory");
    }
    for (const std::string& file : kLineFiles) {
        const std::string bytes = bytesOf(final, file);
        findings.expect(bytes == bytesOf(unkilled, file) || bytes.empty() || bytes.ends_with(kLineEnd),
                        file + " ends in a torn line");
    }
    // A delivery run again queues its files again; the protocol sends them
    // twice, and the second log line finds no record left to book.
    const std::vector<std::string> queued = linesOf(bytesOf(unkilled, kQueue));
    for (const std::string& line : linesOf(bytesOf(final, kQueue))) {
        findings.expect(std::find(queued.begin(), queued.end(), line) != queued.end(),
                        "the batch queue names what the session without a kill does not: " + line);
    }
}

// --- The suite --------------------------------------------------------------

class DoorSessionKills : public ::testing::TestWithParam<KillCase> {};

// Findings are reported for this many kill points; the rest are counted.
constexpr int kReportedKillPoints = 8;

TEST_P(DoorSessionKills, LoseNothingButTheBookingInFlight) {
    const KillCase& kill = GetParam();
    SessionBoard board(kill.batchTransfer, kill.parking);
    const BoardImage& before = board.before(kill.mode);
    before.restore(board.root(), board.unkilled());
    const int writes = writeOperationsOf(board, kill.mode);
    const BoardImage done = board.capture();
    ASSERT_GT(writes, 0);

    BoardImage current = done;
    int broken = 0;
    for (int n = 1; n <= writes; ++n) {
        before.restore(board.root(), current);
        const bool killed = runKilled(board, kill.mode, n);
        const BoardImage afterKill = board.capture();
        board.runFrom(kill.mode);
        current = board.capture();

        const KillPoint point{kill, board, done};
        Findings findings;
        findings.expect(killed, "the run did not end at the kill");
        checkAfterKill(point, afterKill, findings);
        checkAfterRerun(point, afterKill, current, findings);
        if (findings.empty())
            continue;
        if (++broken <= kReportedKillPoints)
            ADD_FAILURE() << "killed after write operation " << n << " of " << writes << ":"
                          << findings.text();
    }
    EXPECT_EQ(broken, 0) << "kill points with findings, of " << writes;
    RecordProperty("killPoints", writes);
}

INSTANTIATE_TEST_SUITE_P(SampleBoard, DoorSessionKills, ::testing::ValuesIn(kKillCases),
                         [](const auto& test) { return std::string(test.param.label); });

}  // namespace
}  // namespace vkfreq
