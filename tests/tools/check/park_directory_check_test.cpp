// vkboard check on VKFREQ_PARK: whether vkfreq can park in the directory it
// names, and the lists there that have waited long.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "records/parked_lists.h"
#include "records/request_list.h"
#include "support/process_state.h"
#include "text/text.h"
#include "tools/check_board.h"

namespace vkfreq::testing {
namespace {

namespace fs = std::filesystem;

// Sets VKFREQ_PARK to a good or a faulty value for a fresh sample board, plants parked lists in
// it, and looks for one expected finding and the exit status. The helpers derive both the content
// and the name of a parked list from its owner, so a case can make the two agree or differ. For
// each case the directory and its lists come first, then the variable, then the check.
std::string waitingList(std::string_view owner) {
    RequestRecord record;
    record.deliveryStatus = DeliveryStatus::pending;
    record.state = RequestState::accepted;
    record.fileName = "BIGGAME.ZIP";
    record.fullPath = "DL\\GAMES\\BIGGAME.ZIP";
    return fixedWidth(owner, request_list::kHeaderSize) + record.encode();
}

std::string parkedName(std::string_view owner) {
    return "PARK/" + parked_list::fileName(fixedWidth(owner, request_list::kHeaderSize), 0);
}

std::function<void(const CheckBoard&)> parkedAgo(std::string_view owner, int days) {
    // The view is captured, not its characters, so the owner must outlive the returned function;
    // the string literals in the table do.
    return [owner, days](const CheckBoard& board) {
        board.write(parkedName(owner), waitingList(owner));
        // Set after the write, which would otherwise renew the time. For 100 days the list is 2401
        // hours old: the extra hour keeps it past 100 full days and well short of 101.
        fs::last_write_time(board.root() / parkedName(owner),
                            fs::file_time_type::clock::now() - std::chrono::hours(24 * days + 1));
    };
}

// A variable of nullopt stands for one that is not set. The status is that of the whole run: 0
// with infos alone, 1 for a warning, 2 for an error.
struct ParkCase {
    const char* label;
    std::optional<std::string> variable;
    std::function<void(const CheckBoard&)> plant;
    std::string_view severity;
    std::string text;
    int status;
};

TEST(ParkDirectoryCheck, TellsWhetherListsCanWaitThereAndWhichWaitedLong) {
    const auto nothing = [](const CheckBoard&) {};
    // The name too long comes to 83 characters from 70 letters, a separator and the 12 of a list's
    // name such as 00433828.P00.
    const ParkCase cases[] = {
        {"no variable", std::nullopt, nothing, "info", "VKFREQ_PARK: is not set", 0},
        {"a directory that does not exist", "NOPARK", nothing, "error", "\"NOPARK\\\", which is no directory",
         2},
        {"a drive that is not ready", "Q:\\PARK\\", nothing, "error", "drive Q: is not ready", 2},
        {"the packet work directory", "WORK1\\", nothing, "error", "names the packet work directory", 2},
        {"a name too long for the lists' names", std::string(70, 'P'), nothing, "error",
         "83 characters, more than the 79", 2},
        {"a list parked long ago", "PARK", parkedAgo("JANE ROE", 100), "warning",
         "last written 100 days ago, the list of \"JANE ROE\" with 1 request waiting", 1},
        {"a file named as a parked list that is none", "PARK", file("PARK/00433828.P00", "JOHN"), "warning",
         "it is no request list", 1},
        {"a list under another owner's name", "PARK",
         [](const CheckBoard& board) { board.write(parkedName("JOHN DOE"), waitingList("JANE ROE")); },
         "warning", "its name is not one its owner's name gives", 1},
        {"a park in order", "PARK", parkedAgo("JANE ROE", 3), "info",
         "holds 1 parked list with 1 request waiting", 0},
    };
    for (const ParkCase& c : cases) {
        SCOPED_TRACE(c.label);
        CheckBoard board;
        // Made for every case, so a test of another name fails on that name and not for want of a
        // PARK directory.
        std::filesystem::create_directory(board.root() / "PARK");
        c.plant(board);
        const ScopedEnvironment park(std::string(kParkVariable), c.variable);
        const ToolOutput run = board.check();
        const std::vector<ReportedFinding> findings = findingsOf(run.out);
        const bool reported =
            std::any_of(findings.begin(), findings.end(), [&](const ReportedFinding& finding) {
                // The heading is joined to the text so that a case can ask for both, as
                // "VKFREQ_PARK: is not set" does.
                return finding.severity == c.severity &&
                       (finding.file + ": " + finding.text).find(c.text) != std::string::npos;
            });
        EXPECT_TRUE(reported) << run.out;
        EXPECT_EQ(run.status, c.status) << run.out;
    }
}

}  // namespace
}  // namespace vkfreq::testing
