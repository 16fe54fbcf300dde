/*
 * Tests how request lists move between the node's VK-FREQS.LST and a park directory when callers
 * take turns at a node. The first tests check plain rules: the names parked files get, which
 * records still wait for their caller, and how the park variable becomes a directory. The fixture
 * then lays out real files in a temporary directory, runs takeBackCallersList or
 * parkOtherCallersList for a given caller, and compares whole files. In these runs
 * takeBackCallersList returns true exactly when the node has a list afterwards, whoever owns it,
 * so true alone does not say that anything moved.
 */
#include "records/parked_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "records/request_list.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;
using platform::OpenMode;
using testing::ScopedEnvironment;
using testing::ScopedWorkingDirectory;
using testing::SystemHost;
using testing::TempDir;

// Parked names are formed from the stored header, blanks included, so the tests have to pad a name
// before they ask for its file name.
std::string header(std::string_view name) {
    return fixedWidth(name, request_list::kHeaderSize);
}

// Status and state decide whether a record waits; the name and path only make its bytes
// recognisable when a moved list is compared.
std::string record(DeliveryStatus status, RequestState state, std::string_view name) {
    RequestRecord made;
    made.deliveryStatus = status;
    made.state = state;
    made.fileName = std::string(name);
    made.fullPath = "DL\\" + std::string(name);
    return made.encode();
}

// One record of each kind the park tells apart. Only kWaiting keeps a list worth parking: kBooked
// is completed, and kRefused names a file that was not found.
const std::string kWaiting = record(DeliveryStatus::pending, RequestState::accepted, "WAITS.ZIP");
const std::string kBooked = record(DeliveryStatus::completed, RequestState::accepted, "BOOKED.ZIP");
const std::string kRefused = record(DeliveryStatus::refused, RequestState::fileNotFound, "NONE.ZIP");

// The padded owner and the encoded records follow each other with nothing between them, as on
// disk, so the result can be compared with a file byte for byte.
std::string listOf(std::string_view owner, const std::vector<std::string>& records) {
    std::string bytes = header(owner);
    for (const std::string& each : records) bytes += each;
    return bytes;
}

// A name is eight hexadecimal digits from the header, then .P and a two-digit slot, which fits the
// 8.3 form. The literal digits matter because parked files outlive the run that wrote them: with
// another hash, lists already parked would no longer be found.
TEST(ParkedListNames, FitEveryDosAndTellTheirHeadersApart) {
    EXPECT_EQ(parked_list::fileName(header("JOHN DOE"), 0), "00433828.P00") << "the same on every system";
    EXPECT_EQ(parked_list::fileName(header("JOHN DOE"), 15), "00433828.P15");
    EXPECT_NE(parked_list::fileName(header("JOHN DOE"), 0), parked_list::fileName(header("JOHN DOF"), 0));
    EXPECT_EQ(parked_list::filePattern(header("JOHN DOE")), "00433828.P*");
    struct Case {
        const char* name;
        bool parked;
    };
    // Either letter case passes, and slots run from 00 to 15, so P15 is a parked name and P16 is
    // not. The rest fail on the extension, on six digits instead of eight, on G, which is no
    // hexadecimal digit, or on a slot of one digit.
    const Case cases[] = {
        {"00433828.P00", true}, {"3fa2c81d.p15", true},  {"3FA2C81D.P16", false}, {"3FA2C81D.LST", false},
        {"3FA2C8.P00", false},  {"3FA2C81G.P00", false}, {"3FA2C81D.P0", false},  {"VK-FREQS.LST", false},
    };
    for (const Case& c : cases) EXPECT_EQ(parked_list::isParkedName(c.name), c.parked) << c.name;
}

TEST(ParkedListNames, ARecordWaitsUntilItIsBooked) {
    struct Case {
        DeliveryStatus status;
        RequestState state;
        bool waits;
    };
    // Both values have to allow it: an accepted state stops waiting once its status is completed,
    // and a refused state does not wait even while its status is pending.
    const Case cases[] = {
        {DeliveryStatus::pending, RequestState::accepted, true},
        {DeliveryStatus::pending, RequestState::acceptedFree, true},
        {DeliveryStatus::included, RequestState::accepted, true},  // the packet may not have arrived
        {DeliveryStatus::completed, RequestState::accepted, false},
        {DeliveryStatus::refused, RequestState::duplicateRequest, false},
        {DeliveryStatus::pending, RequestState::fileNotFound, false},  // no mode delivers it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parked_list::waitsForCaller(c.state, c.status), c.waits)
            << static_cast<int>(c.status) << "/" << static_cast<int>(c.state);
    }
}

TEST(ParkDirectory, IsTheVariablesDirectoryWithASeparatorAtItsEnd) {
    struct Case {
        std::optional<std::string> value;
        std::string directory;
    };
    // Unset and empty both give no directory. A backslash is added only where the value does not
    // already end in a separator, and the colon of "C:" counts as one: "C:\" would name the root
    // of the drive instead of its current directory.
    const Case cases[] = {
        {std::nullopt, ""}, {"", ""},     {"VKPARK", "VKPARK\\"}, {"C:\\PCB\\VKPARK\\", "C:\\PCB\\VKPARK\\"},
        {"park/", "park/"}, {"C:", "C:"},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment park(std::string(kParkVariable), c.value);
        SystemHost host;
        EXPECT_EQ(parkDirectory(host), c.directory) << c.value.value_or("(unset)");
    }
}

// A node directory and, below it, the park; the caller online is JOHN DOE.
class ParkedListsTest : public ::testing::Test {
protected:
    // The body runs after the members are built, so temp already exists when the park is made
    // below it.
    ParkedListsTest() { fs::create_directories(temp.path() / "PARK"); }

    // The path is relative and uses a forward slash, so it serves temp.write, the host in its
    // working directory and the names that files() returns.
    std::string parked(std::string_view owner, int slot = 0) const {
        return "PARK/" + parked_list::fileName(header(owner), slot);
    }
    bool exists(const std::string& file) const { return fs::exists(temp.path() / file); }
    // The park's files and the node's list, by name.
    std::vector<std::string> files() const {
        // Only regular files are listed, so an empty PARK directory gives an empty result.
        // Directory order is unspecified, hence the sort; PARK/ comes before VK-FREQS.LST in the
        // expected lists.
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
            if (entry.is_regular_file())
                names.push_back(fs::relative(entry.path(), temp.path()).generic_string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The name stays unpadded, while list headers are 25 bytes wide; the exact rule still has to
    // match the two.
    SessionContext caller(std::string_view name = "JOHN DOE") const {
        SessionContext context;
        context.userName = std::string(name);
        return context;
    }

    // The order of these members matters: they are destroyed in reverse, so the working directory
    // is left before temp, which it points into, goes away.
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
    ScopedEnvironment park{std::string(kParkVariable), "PARK"};
    SystemHost host;
    // Each list holds a waiting record among others, so it is worth parking, and the two differ in
    // their records as well as in their headers.
    const std::string johns = listOf("JOHN DOE", {kBooked, kWaiting, kRefused});
    const std::string janes = listOf("JANE ROE", {kRefused, kWaiting});
};

TEST_F(ParkedListsTest, ParksAnotherCallersListAndBringsBackTheCallersOwn) {
    temp.write("VK-FREQS.LST", janes);
    temp.write(parked("JOHN DOE"), johns);
    // Jane's list must leave VK-FREQS.LST before John's can take that name. John's parked file is
    // gone afterwards, so there is one copy of each list.
    EXPECT_TRUE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    EXPECT_EQ(temp.read("VK-FREQS.LST"), johns);
    EXPECT_EQ(temp.read(parked("JANE ROE")), janes);
    EXPECT_EQ(files(), (std::vector<std::string>{parked("JANE ROE"), "VK-FREQS.LST"}));

    // Jane again: the lists change places once more, byte for byte.
    EXPECT_TRUE(ParkedLists(host, caller("JANE ROE")).takeBackCallersList(OwnerRule::trimmed));
    EXPECT_EQ(temp.read("VK-FREQS.LST"), janes);
    EXPECT_EQ(temp.read(parked("JOHN DOE")), johns);
    EXPECT_EQ(files(), (std::vector<std::string>{parked("JOHN DOE"), "VK-FREQS.LST"}));
}

TEST_F(ParkedListsTest, KeepsNoListInWhichNothingWaits) {
    // Nothing in Jane's list waits, so taking back drops it instead of parking it. John has no
    // parked list either, which leaves no file at all and the result false.
    temp.write("VK-FREQS.LST", listOf("JANE ROE", {kBooked, kRefused}));
    EXPECT_FALSE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    EXPECT_TRUE(files().empty());

    // Completion leaves such a list alone, as it leaves every other caller's.
    temp.write("VK-FREQS.LST", listOf("JANE ROE", {kBooked}));
    ParkedLists(host, caller()).parkOtherCallersList();
    EXPECT_EQ(temp.read("VK-FREQS.LST"), listOf("JANE ROE", {kBooked}));
    EXPECT_EQ(files(), std::vector<std::string>{"VK-FREQS.LST"});
}

// The list is read a piece at a time: a waiting request far down still keeps it.
TEST_F(ParkedListsTest, ARequestWaitingAfterManyBookedOnesKeepsTheList) {
    // 700 records of 128 bytes put 89,600 bytes before the one that waits, so a check that stopped
    // after the first piece would drop the list.
    std::vector<std::string> records(700, kBooked);
    records.push_back(kWaiting);
    const std::string longList = listOf("JANE ROE", records);
    temp.write("VK-FREQS.LST", longList);
    // False because John has nothing parked: Jane's list has moved away and none took its place.
    EXPECT_FALSE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    EXPECT_EQ(temp.read(parked("JANE ROE")), longList);
}

TEST_F(ParkedListsTest, LeavesTheCallersOwnListByTheModesRule) {
    // Delivery takes a header equal after trimming for the caller's; intake
    // only the exact one, and parks the other.
    const std::string trailingNuls = std::string("JOHN DOE") + std::string(17, '\0') + kWaiting;
    // The header is 8 letters and 17 NULs, 25 bytes in all. It equals JOHN DOE once trimmed but
    // differs from the blank-padded header in every byte after the name.
    temp.write("VK-FREQS.LST", trailingNuls);
    temp.write(parked("JOHN DOE"), johns);
    EXPECT_TRUE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::trimmed));
    ParkedLists(host, caller()).parkOtherCallersList();
    EXPECT_EQ(temp.read("VK-FREQS.LST"), trailingNuls);
    EXPECT_EQ(temp.read(parked("JOHN DOE")), johns);

    // Under the exact rule the same file belongs to someone else, so it is parked and John's own
    // list comes back.
    EXPECT_TRUE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    EXPECT_EQ(temp.read("VK-FREQS.LST"), johns);
    // The expected name is formed from the 25 stored bytes with their NULs, not from the name
    // padded with blanks.
    EXPECT_EQ(temp.read("PARK/" + parked_list::fileName(trailingNuls.substr(0, 25), 0)), trailingNuls);
}

TEST_F(ParkedListsTest, OwnersWhoseNamesGiveOneNameKeepTheirOwnLists) {
    // Under John's first name lies Carol's list, under Bob's first Dave's:
    // names their headers would give if they hashed alike.
    const std::string carols = listOf("CAROL", {kWaiting});
    const std::string daves = listOf("DAVE", {kWaiting});
    const std::string bobs = listOf("BOB", {kWaiting, kWaiting});
    // A slot's name is only a hint, and the header inside the file decides. John's search has to
    // pass slot 0, which holds Carol's list, and go on to slot 1; Bob's list finds slot 0 taken by
    // Dave's and has to use slot 1 without overwriting it.
    temp.write(parked("JOHN DOE", 0), carols);
    temp.write(parked("JOHN DOE", 1), johns);
    temp.write(parked("BOB", 0), daves);
    temp.write("VK-FREQS.LST", bobs);
    EXPECT_TRUE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    EXPECT_EQ(temp.read("VK-FREQS.LST"), johns);
    EXPECT_EQ(temp.read(parked("BOB", 1)), bobs) << "parked beside Dave's";
    EXPECT_EQ(temp.read(parked("BOB", 0)), daves);
    EXPECT_EQ(temp.read(parked("JOHN DOE", 0)), carols) << "not taken for John's";
    EXPECT_FALSE(exists(parked("JOHN DOE", 1)));
}

TEST_F(ParkedListsTest, OfTwoListsOfTheCallerTheOneWrittenLeastRecentlyComesBack) {
    const std::string older = listOf("JOHN DOE", {kWaiting});
    temp.write(parked("JOHN DOE", 0), johns);
    temp.write(parked("JOHN DOE", 1), older);
    const auto now = fs::file_time_type::clock::now();
    // The times are set after both writes, since writing a file renews its time. Slot 1 gets the
    // older one, so taking the first slot found would bring back the wrong list.
    fs::last_write_time(temp.path() / parked("JOHN DOE", 0), now - std::chrono::hours(1));
    fs::last_write_time(temp.path() / parked("JOHN DOE", 1), now - std::chrono::hours(48));
    EXPECT_TRUE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    EXPECT_EQ(temp.read("VK-FREQS.LST"), older);
    // The newer list stays parked for a later run; the two are not joined.
    EXPECT_EQ(temp.read(parked("JOHN DOE", 0)), johns);
}

// Another node holds the list (it is bringing it back, or walking it): it
// stays where it is, and the run goes on without it.
TEST_F(ParkedListsTest, AListInUseStaysWhereItIs) {
    temp.write(parked("JOHN DOE"), johns);
    SystemHost otherNode;
    const int held = otherNode.openFile(parked("JOHN DOE"), OpenMode::movable, false);
    ASSERT_GT(held, 0);
    // With the parked list held and no list at the node, there is nothing to go on with, so the
    // result is false.
    EXPECT_FALSE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    otherNode.closeFile(held);
    EXPECT_EQ(files(), std::vector<std::string>{parked("JOHN DOE")});

    temp.write("VK-FREQS.LST", janes);
    // Now the node's own list is held. Jane's cannot be parked, so John's must stay parked too:
    // bringing it back would need the name hers still has.
    const int list = otherNode.openFile("VK-FREQS.LST", OpenMode::update, false);
    ASSERT_GT(list, 0);
    EXPECT_TRUE(ParkedLists(host, caller()).takeBackCallersList(OwnerRule::exact));
    ParkedLists(host, caller()).parkOtherCallersList();
    otherNode.closeFile(list);
    EXPECT_EQ(temp.read("VK-FREQS.LST"), janes);
    EXPECT_EQ(temp.read(parked("JOHN DOE")), johns);
}

TEST_F(ParkedListsTest, CompletionParksButBringsNothingBack) {
    temp.write("VK-FREQS.LST", janes);
    temp.write(parked("JOHN DOE"), johns);
    // John's list stays in the park although VK-FREQS.LST has become free; only
    // takeBackCallersList brings lists back.
    ParkedLists(host, caller()).parkOtherCallersList();
    EXPECT_FALSE(exists("VK-FREQS.LST"));
    EXPECT_EQ(temp.read(parked("JANE ROE")), janes);
    EXPECT_EQ(temp.read(parked("JOHN DOE")), johns);
}

// Without a park that can be used, and for a run that knows no caller, the
// node's list is as the mode would find it without a park.
TEST_F(ParkedListsTest, NothingMovesWithoutAParkOrACaller) {
    struct Case {
        const char* label;
        std::optional<std::string> park;
        std::string caller;
    };
    const Case cases[] = {
        {"no variable", std::nullopt, "JOHN DOE"},
        {"a park that does not exist", "NOPARK", "JOHN DOE"},
        {"a park on a drive that is not ready", "Q:\\PARK\\", "JOHN DOE"},
        {"no caller", "PARK", std::string(25, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScopedEnvironment variable(std::string(kParkVariable), c.park);
        // Both files are written anew for each case, so a case that moved something cannot change
        // the next one's result.
        temp.write("VK-FREQS.LST", janes);
        temp.write(parked("JOHN DOE"), johns);
        ParkedLists lists(host, caller(c.caller));
        // True although the list is Jane's: it is still there for the mode to open, and judging
        // its owner is left to the mode.
        EXPECT_TRUE(lists.takeBackCallersList(OwnerRule::exact));
        lists.parkOtherCallersList();
        EXPECT_EQ(temp.read("VK-FREQS.LST"), janes);
        EXPECT_EQ(files(), (std::vector<std::string>{parked("JOHN DOE"), "VK-FREQS.LST"}));
    }
}

TEST_F(ParkedListsTest, TellsWhetherTheParkMayHoldTheCallersList) {
    EXPECT_FALSE(ParkedLists(host, caller()).mayHoldCallersList());
    // Slot 3 is used with slots 0 to 2 empty, so the answer may not depend on slot 0 or stop at
    // the first gap.
    temp.write(parked("JOHN DOE", 3), johns);
    EXPECT_TRUE(ParkedLists(host, caller()).mayHoldCallersList());
    EXPECT_FALSE(ParkedLists(host, caller("JANE ROE")).mayHoldCallersList());
}

}  // namespace
}  // namespace vkfreq
