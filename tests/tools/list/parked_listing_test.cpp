// vkboard list --parked: the park's lists with their owners, records, waiting
// requests and ages, and the removal of those that have waited too long.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/command.h"
#include "records/parked_lists.h"
#include "records/request_list.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

namespace fs = std::filesystem;

std::string record(DeliveryStatus status) {
    RequestRecord made;
    made.deliveryStatus = status;
    made.state = RequestState::accepted;
    made.fileName = "A.ZIP";
    made.fullPath = "DL\\A.ZIP";
    return made.encode();
}

std::string listOf(std::string_view owner, const std::vector<DeliveryStatus>& statuses) {
    std::string bytes = fixedWidth(owner, request_list::kHeaderSize);
    for (DeliveryStatus status : statuses) bytes += record(status);
    return bytes;
}

std::string parkedName(std::string_view owner, int slot = 0) {
    return parked_list::fileName(fixedWidth(owner, request_list::kHeaderSize), slot);
}

// A board directory with its park, "PARK", which VKFREQ_PARK names.
class ParkedListing : public ::testing::Test {
protected:
    ParkedListing() { fs::create_directory(temp.path() / "PARK"); }

    void park(std::string_view owner, const std::vector<DeliveryStatus>& statuses, int daysAgo,
              int slot = 0) {
        const std::string file = "PARK/" + parkedName(owner, slot);
        temp.write(file, listOf(owner, statuses));
        fs::last_write_time(temp.path() / file,
                            fs::file_time_type::clock::now() - std::chrono::hours(24 * daysAgo + 1));
    }
    bool parked(std::string_view owner, int slot = 0) const {
        return fs::exists(temp.path() / "PARK" / parkedName(owner, slot));
    }

    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    ScopedEnvironment variable{std::string(kParkVariable), "PARK"};
};

TEST_F(ParkedListing, ShowsEachListsOwnerRecordsWaitingRequestsAndAge) {
    park("JOHN DOE", {DeliveryStatus::completed, DeliveryStatus::pending, DeliveryStatus::included}, 12);
    park("JANE ROE", {DeliveryStatus::pending}, 0);
    temp.write("PARK/README.TXT", "not a parked list's name");
    temp.write("PARK/" + parkedName("BOB"), "BOB");
    const ToolOutput run = runToolCommand("list", {"--parked"});
    EXPECT_EQ(run.status, tool::kExitOk);
    const std::string john = parkedName("JOHN DOE");
    const std::string jane = parkedName("JANE ROE");
    const std::string bob = parkedName("BOB");
    // The file in 14 columns, the owner quoted in 29, the counts right-aligned in 7 and 9.
    const auto row = [](const std::string& file, std::string_view owner, std::string_view records,
                        std::string_view waiting, std::string_view age) {
        const std::string shown = "\"" + std::string(owner) + "\"";
        return file + std::string(14 - file.size(), ' ') + shown + std::string(29 - shown.size(), ' ') +
               std::string(7 - records.size(), ' ') + std::string(records) +
               std::string(9 - waiting.size(), ' ') + std::string(waiting) + "  " + std::string(age) + "\n";
    };
    EXPECT_NE(run.out.find(row(john, "JOHN DOE", "3", "2", "12 days")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(row(jane, "JANE ROE", "1", "1", "0 days")), std::string::npos) << run.out;
    EXPECT_NE(run.out.find(row(bob, "BOB", "0", "0", "0 days") +
                           "  note: it is no request list: it is 3 bytes long"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("README.TXT"), std::string::npos) << "only names vkfreq parks under";
    EXPECT_NE(run.out.find("3 parked lists\n"), std::string::npos);

    // A parked list is a list like any other.
    const ToolOutput shown = runToolCommand("list", {"PARK/" + john});
    EXPECT_EQ(shown.status, tool::kExitOk);
    EXPECT_TRUE(shown.out.starts_with("Owner: \"JOHN DOE                 \"\n")) << shown.out;

    const ToolOutput json = runToolCommand("list", {"--parked", "PARK", "--older-than", "10", "--json"});
    std::string hostDirectory;
    for (char c : fs::canonical("PARK").string())
        hostDirectory += c == '\\' ? std::string("\\\\") : std::string(1, c);
    EXPECT_EQ(
        json.out,
        "{\"directory\":\"PARK\\\\\",\"hostDirectory\":\"" + hostDirectory + "\",\"lists\":[{\"file\":\"" +
            john +
            "\",\"owner\":\"JOHN DOE\",\"records\":3,\"waiting\":2,\"ageDays\":12,\"problem\":\"\"}]}\n");
}

TEST_F(ParkedListing, RemovesOnlyTheListsOlderThanTheDaysGivenAndNoneInUse) {
    park("JOHN DOE", {DeliveryStatus::pending}, 100);
    park("JANE ROE", {DeliveryStatus::pending}, 100);
    park("BOB", {DeliveryStatus::pending}, 10);
    SystemHost otherNode;
    const int held =
        otherNode.openFile("PARK\\" + parkedName("JANE ROE"), platform::OpenMode::movable, false);
    ASSERT_GT(held, 0);
    const ToolOutput run = runToolCommand("list", {"--parked", "--older-than", "30", "--remove"});
    otherNode.closeFile(held);
    EXPECT_EQ(run.status, tool::kExitWarnings) << "one was left";
    EXPECT_NE(run.out.find("100 days  removed\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("100 days  in use or refused: left\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("BOB"), std::string::npos) << run.out;
    EXPECT_FALSE(parked("JOHN DOE"));
    EXPECT_TRUE(parked("JANE ROE"));
    EXPECT_TRUE(parked("BOB"));

    EXPECT_EQ(runToolCommand("list", {"--parked", "--older-than", "30", "--remove"}).status, tool::kExitOk);
    EXPECT_FALSE(parked("JANE ROE"));
    EXPECT_TRUE(parked("BOB"));
}

TEST_F(ParkedListing, RefusesWhatItCannotDo) {
    struct Case {
        const char* label;
        std::vector<std::string> arguments;
        std::string error;
    };
    const Case cases[] = {
        {"removing without an age", {"--parked", "--remove"}, "--remove removes only the lists --older-than"},
        {"an age that is no number",
         {"--parked", "--older-than", "ten"},
         "--older-than takes a number of days"},
        {"an age for one list", {"--older-than", "10"}, "--older-than and --remove go with --parked"},
        {"a park that does not exist", {"--parked", "NOPARK"}, "NOPARK\\ names no directory"},
    };
    for (const Case& c : cases) {
        try {
            runToolCommand("list", c.arguments);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const tool::CommandError& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos)
                << c.label << ": " << error.what();
        }
    }
    const ScopedEnvironment unset(std::string(kParkVariable), std::nullopt);
    EXPECT_THROW(runToolCommand("list", {"--parked"}), tool::CommandError) << "no park named at all";
}

}  // namespace
}  // namespace vkfreq::testing
