// Whole door sessions through the real binary with a park directory
// (VKFREQ_PARK) that the board's nodes share: a caller's requests wait there
// through other callers' sessions and come back, byte for byte, on whichever
// node the caller's next call comes in; nodes that park and bring back at the
// same moment lose, tear and double nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "records/parked_lists.h"
#include "records/request_list.h"
#include "sessions/door_board.h"
#include "support/board_invariants.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;
using testing::DoorBoard;
using testing::expectedRecord;
using testing::expectRunQuietly;
namespace files = testing::door_files;

constexpr std::string_view kJohn = "JOHN DOE";
constexpr std::string_view kJane = "JANE ROE";

std::string userLine(std::string_view caller) {
    return "User name: " + std::string(caller) + "\r\n";
}

std::string listOf(std::string_view owner, const std::vector<RequestRecord>& records) {
    std::string bytes = fixedWidth(owner, request_list::kHeaderSize);
    for (const RequestRecord& record : records) bytes += record.encode();
    return bytes;
}

RequestRecord accepted(DeliveryStatus status, std::string_view name) {
    return expectedRecord(status, RequestState::accepted, 0, name, "C:\\DL\\" + std::string(name));
}

// The park every node names, on drive P: of its own.
class Park {
public:
    Park() { fs::create_directories(dir.path() / "VKPARK"); }

    std::map<std::string, std::string> environment() const {
        return {{"VKFREQ_DRIVE_P", dir.path().string()}, {std::string(kParkVariable), "P:\\VKPARK\\"}};
    }
    // The parked lists, by file name.
    std::map<std::string, std::string> lists() const {
        std::map<std::string, std::string> found;
        for (const auto& entry : fs::directory_iterator(dir.path() / "VKPARK"))
            found[entry.path().filename().string()] = dir.read("VKPARK/" + entry.path().filename().string());
        return found;
    }
    std::string fileOf(std::string_view owner) const {
        return parked_list::fileName(fixedWidth(owner, request_list::kHeaderSize), 0);
    }

    testing::TempDir dir;
};

// A node of the board: the door's board, run with the park's environment.
struct Node {
    Node(const Park& shared, std::string_view caller) : park(shared), board(caller) {
        // Each node's caller starts with nothing downloaded today: 1 KB left.
        board.write(files::kUsers, kit::usersSysImage({0, 0, 0, 0}));
        board.write("c/DL/C.ZIP", std::string(1000, 'c'));
        board.write("c/DL/D.ZIP", std::string(950, 'd'));
    }

    // The caller's session: U (when a reply packet came), D and R.
    void session(std::string_view caller, const std::vector<kit::RequestFileEntry>& requests) const {
        board.setCaller(caller);
        board.write(files::kUsers, kit::usersSysImage({0, 0, 0, 0}));
        board.remove(files::kRequestFile);
        if (!requests.empty())
            board.writeRequests(requests);
        for (const char* mode : {"U", "D", "R"}) expectRunQuietly(run(mode), userLine(caller), mode);
    }
    testing::ProgramRun run(const std::string& args) const {
        std::map<std::string, std::string> environment = board.environment();
        environment.merge(park.environment());
        return testing::runVkfreq(board.dir.path(), args, environment);
    }
    std::string list() const { return board.exists(files::kList) ? board.read(files::kList) : ""; }

    const Park& park;
    DoorBoard board;
};

// Each caller asks for a file that is over the allowance left after an
// earlier download of the day; on the next call the allowance is whole again.
TEST(ParkingSession, TwoCallersAlternatingOnOneNodeEachGetTheirWaitingRequests) {
    Park park;
    Node node(park, kJohn);
    node.board.write(files::kUsers, kit::usersSysImage({0, 0, 200, 0}));
    node.board.setCaller(kJohn);
    node.board.writeRequests({{"C.ZIP", 0}});
    expectRunQuietly(node.run("U"), userLine(kJohn), "John's U");
    expectRunQuietly(node.run("D"), userLine(kJohn), "John's D");
    const std::string johns = listOf(kJohn, {accepted(DeliveryStatus::pending, "C.ZIP")});
    ASSERT_EQ(node.list(), johns) << "over the allowance: it waits";

    node.board.setCaller(kJane);
    node.board.write(files::kUsers, kit::usersSysImage({0, 0, 200, 0}));
    node.board.writeRequests({{"D.ZIP", 0}});
    expectRunQuietly(node.run("U"), userLine(kJane), "Jane's U");
    const std::string janes = listOf(kJane, {accepted(DeliveryStatus::pending, "D.ZIP")});
    EXPECT_EQ(node.list(), janes);
    EXPECT_EQ(park.lists(), (std::map<std::string, std::string>{{park.fileOf(kJohn), johns}}));
    expectRunQuietly(node.run("D"), userLine(kJane), "Jane's D");
    expectRunQuietly(node.run("R"), userLine(kJane), "Jane's R");
    ASSERT_EQ(node.list(), janes);

    // John calls again without a reply packet: D brings his list back and
    // delivers what waited; Jane's waits in the park meanwhile.
    node.session(kJohn, {});
    EXPECT_EQ(node.board.read("c/WORK1/C.ZIP"), std::string(1000, 'c'));
    EXPECT_EQ(node.list(), listOf(kJohn, {accepted(DeliveryStatus::completed, "C.ZIP")}));
    EXPECT_EQ(park.lists(), (std::map<std::string, std::string>{{park.fileOf(kJane), janes}}));

    // And Jane: John's list holds nothing that waits, so it is not kept.
    node.session(kJane, {});
    EXPECT_EQ(node.board.read("c/WORK1/D.ZIP"), std::string(950, 'd'));
    EXPECT_EQ(node.list(), listOf(kJane, {accepted(DeliveryStatus::completed, "D.ZIP")}));
    EXPECT_TRUE(park.lists().empty());
}

TEST(ParkingSession, ACallerMovingToAnotherNodeFindsTheRequestsThere) {
    Park park;
    Node first(park, kJohn);
    Node second(park, kJane);
    first.board.write(files::kUsers, kit::usersSysImage({0, 0, 200, 0}));
    first.board.setCaller(kJohn);
    first.board.writeRequests({{"C.ZIP", 0}});
    expectRunQuietly(first.run("U"), userLine(kJohn), "U on the first node");
    const std::string johns = first.list();
    ASSERT_EQ(johns, listOf(kJohn, {accepted(DeliveryStatus::pending, "C.ZIP")}));
    first.session(kJane, {{"A.ZIP", 0}});
    ASSERT_EQ(park.lists(), (std::map<std::string, std::string>{{park.fileOf(kJohn), johns}}));

    // On the second node, whose list is nobody's yet: the list comes back,
    // the new request follows it and the duplicate rule sees the old one.
    second.board.setCaller(kJohn);
    second.board.writeRequests({{"B.ZIP", 0}, {"C.ZIP", 0}});
    expectRunQuietly(second.run("U"), userLine(kJohn), "U on the second node");
    EXPECT_EQ(second.list(), johns + accepted(DeliveryStatus::pending, "B.ZIP").encode() +
                                 expectedRecord(DeliveryStatus::refused, RequestState::duplicateRequest, 0,
                                                "C.ZIP", "C:\\DL\\C.ZIP")
                                     .encode());
    EXPECT_TRUE(park.lists().empty());
    EXPECT_EQ(first.list(), listOf(kJane, {accepted(DeliveryStatus::completed, "A.ZIP")}));
}

// The lists that stood before two runs at once, each in one place afterwards:
// parked as it was, or in a node's list with its records in front, changed at
// most in their delivery status; every list file a header and whole records.
void expectEachListOnce(const std::vector<std::string>& before, const std::vector<std::string>& now,
                        const std::string& label) {
    for (const std::string& list : now) {
        EXPECT_EQ((list.size() - request_list::kHeaderSize) % request_list::kRecordSize, 0u)
            << label << ": a torn list";
    }
    for (const std::string& list : before) {
        const auto holds = [&](const std::string& file) { return testing::holdsRecordsOf(file, list); };
        EXPECT_EQ(std::count_if(now.begin(), now.end(), holds), 1)
            << label << ": the list of " << trimRight(list.substr(0, request_list::kHeaderSize));
    }
}

TEST(ParkingSession, NodesParkingAndBringingBackAtOnceLoseAndDoubleNothing) {
    struct Case {
        const char* label;
        std::string_view firstCaller, secondCaller;  // who calls on each node now
        std::string mode;                            // U with a reply packet, D without
    };
    const Case cases[] = {
        {"two callers change nodes, with reply packets", kJane, kJohn, "U"},
        {"two callers change nodes, without reply packets", kJane, kJohn, "D"},
        {"one caller on two nodes at once", kJohn, kJohn, "D"},
    };
    const std::string johns = listOf(kJohn, {accepted(DeliveryStatus::pending, "C.ZIP")});
    const std::string janes = listOf(kJane, {accepted(DeliveryStatus::pending, "D.ZIP")});
    const std::string bobs = listOf("BOB", {accepted(DeliveryStatus::pending, "BIG.ZIP")});
    for (const Case& c : cases) {
        for (int round = 0; round < 8; ++round) {
            const std::string label = std::string(c.label) + ", round " + std::to_string(round);
            Park park;
            Node first(park, c.firstCaller);
            Node second(park, c.secondCaller);
            std::vector<std::string> before;
            if (c.firstCaller == c.secondCaller) {
                // Both nodes hold other callers' lists; the caller's waits parked.
                first.board.write(files::kList, janes);
                second.board.write(files::kList, bobs);
                park.dir.write("VKPARK/" + park.fileOf(kJohn), johns);
                before = {johns, janes, bobs};
            } else {
                first.board.write(files::kList, johns);
                second.board.write(files::kList, janes);
                before = {johns, janes};
            }
            for (const Node* node : {&first, &second}) {
                node->board.write(files::kUsers, kit::usersSysImage({0, 0, 2000, 0}));
                if (c.mode == "U")
                    node->board.writeRequests({{"A.ZIP", 0}});
            }
            testing::ProgramRun one, two;
            std::thread other([&] { two = second.run(c.mode); });
            one = first.run(c.mode);
            other.join();
            EXPECT_EQ(one.exitCode, 0) << label;
            EXPECT_EQ(two.exitCode, 0) << label;
            std::vector<std::string> now;
            for (const Node* node : {&first, &second}) {
                if (node->board.exists(files::kList))
                    now.push_back(node->list());
            }
            for (const auto& [file, list] : park.lists()) {
                EXPECT_TRUE(parked_list::isParkedName(file)) << label << ": " << file;
                now.push_back(list);
            }
            expectEachListOnce(before, now, label);
        }
    }
}

// Every file of the board after John's session and then Jane's on one node,
// each run with the variables `extra` besides the board's own.
std::map<std::string, std::string> sessionsImage(const std::map<std::string, std::string>& extra) {
    DoorBoard board(kJohn);
    auto run = [&](const char* mode, std::string_view caller) {
        std::map<std::string, std::string> variables = board.environment();
        variables.insert(extra.begin(), extra.end());
        expectRunQuietly(testing::runVkfreq(board.dir.path(), mode, variables), userLine(caller), mode);
    };
    board.writeRequests({{"A.ZIP", 0}, {"BIG.ZIP", 0}});
    for (const char* mode : {"U", "D", "R"}) run(mode, kJohn);
    board.setCaller(kJane);
    for (const char* mode : {"U", "D", "R"}) run(mode, kJane);
    std::map<std::string, std::string> image;
    for (const auto& entry : fs::recursive_directory_iterator(board.dir.path())) {
        if (entry.is_regular_file()) {
            const std::string name = fs::relative(entry.path(), board.dir.path()).generic_string();
            image[name] = board.read(name);
        }
    }
    return image;
}

// A park that cannot be used: the sessions are what they are without one.
TEST(ParkingSession, WithoutAParkThatCanBeUsedNothingChanges) {
    struct Case {
        const char* label;
        std::string park;
    };
    const Case cases[] = {
        {"a directory that does not exist", "P:\\NOPARK\\"},
        {"a file, not a directory", "P:\\VKPARK\\FILE"},
        {"a drive that is not ready", "Q:\\VKPARK\\"},
        {"a name too long for DOS", "P:\\" + std::string(70, 'D') + "\\"},
    };
    const std::map<std::string, std::string> without = sessionsImage({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Park park;
        park.dir.write("VKPARK/FILE", "not a directory");
        std::map<std::string, std::string> environment = park.environment();
        environment[std::string(kParkVariable)] = c.park;
        EXPECT_EQ(sessionsImage(environment), without);
        EXPECT_EQ(park.lists(), (std::map<std::string, std::string>{{"FILE", "not a directory"}}));
    }
}

}  // namespace
}  // namespace vkfreq
