// Door sessions inside a real DOSBox: the door calls VKFREQ.COM, which calls
// vkfreq on the host through vkboard bridge. What the caller's board holds
// afterwards and what the screen shows must be byte for byte what the same
// session leaves when the door runs vkfreq natively; a bridge that is not
// there, dies in a call or refuses one costs a line on the screen and
// nothing of the board.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "delivery/batch_queue.h"
#include "faults/board_image.h"
#include "kit/sample_board.h"
#include "platform/tcp_socket.h"
#include "session/door_api_file.h"
#include "sessions/dosbox_node.h"
#include "support/binaries.h"
#include "support/door_memory_layout.h"
#include "support/process_state.h"
#include "support/run_program.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

namespace fs = std::filesystem;
namespace sample = kit::sample_board;

constexpr std::string_view kStub = "D:\\VKFREQ.COM";
// A call that did not end with exit status 0 leaves this screen file.
constexpr std::string_view kStatusCheck = "IF ERRORLEVEL 1 ECHO not 0 >> E:\\STATUS.TXT";
constexpr std::string_view kDropped =
    "VKFREQ: no connection to vkboard bridge on COM2: see its log, restart DOSBox\r\n";

#define SKIP_WITHOUT_DOSBOX()                                                  \
    if (const std::string missing = dosboxSessionsMissing(); !missing.empty()) \
    GTEST_SKIP() << "DOSBox sessions cannot run: " << missing

kit::SampleBoard writeBoard(const fs::path& root, bool batch, bool dosNames) {
    kit::SampleBoardOptions options;
    options.batchTransfer = batch;
    options.dosNames = dosNames;
    return kit::writeSampleBoard(root.string(), options);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the sysop and the protocol do between the modes: a file of the
// request list goes before delivery; a batch protocol sends the queue and
// writes its log before completion.
std::string protocolLogAfterDelivery(const kit::SampleBoard& board) {
    return kit::sampleProtocolLog(readFile(fs::path(board.root) / kBatchQueueFile), sample::kUnsentFile);
}

// The session as the door runs it natively: the screen of each mode.
std::map<char, std::string> nativeSession(const kit::SampleBoard& board, std::string_view modes = "UDR") {
    std::map<char, std::string> screens;
    for (const char mode : modes) {
        if (mode == 'D')
            fs::remove(fs::path(board.root) / sample::kRemovedBeforeDelivery);
        if (mode == 'R' && board.options.batchTransfer) {
            std::ofstream(fs::path(board.root) / sample::kProtocolLog, std::ios::binary)
                << protocolLogAfterDelivery(board);
        }
        const ProgramRun run = runVkfreq(board.root, board.commandLine(mode), board.environment);
        EXPECT_EQ(run.exitCode, 0);
        screens[mode] = run.standardOutput;
    }
    return screens;
}

// The same session's door lines inside DOSBox, each mode's screen in
// E:\<mode>.TXT; `board` names its files as DOSBox sees them.
std::vector<std::string> dosSession(const kit::SampleBoard& board, std::string_view modes = "UDR") {
    std::vector<std::string> commands;
    for (const auto& [name, value] : board.environment) {
        if (!name.starts_with("VKFREQ_DRIVE_"))
            commands.push_back("SET " + name + "=" + value);
    }
    std::string removed(sample::kRemovedBeforeDelivery);
    std::replace(removed.begin(), removed.end(), '/', '\\');
    for (const char mode : modes) {
        if (mode == 'D')
            commands.push_back("DEL " + removed);
        if (mode == 'R' && board.options.batchTransfer)
            commands.push_back("COPY E:\\DSZ.NEW " + std::string(sample::kProtocolLog));
        commands.push_back(std::string(kStub) + " " + board.commandLine(mode) + " > E:\\" + mode + ".TXT");
        commands.emplace_back(kStatusCheck);
    }
    return commands;
}

void expectSameBoards(const fs::path& viaBridge, const fs::path& native) {
    const BoardImage bridged = BoardImage::capture(viaBridge);
    const BoardImage expected = BoardImage::capture(native);
    EXPECT_TRUE(bridged == expected) << "files that differ: "
                                     << ::testing::PrintToString(bridged.differencesFrom(expected));
}

// The number of log lines that end a call in `mode` with exit status 0.
int callsDone(const std::string& log, std::string_view mode) {
    int count = 0;
    for (std::size_t at = 0; (at = log.find(": " + std::string(mode) + " ", at)) != std::string::npos; ++at) {
        const std::size_t end = log.find('\n', at);
        count += log.substr(at, end - at).find(": exit 0, ") != std::string::npos;
    }
    return count;
}

class DosboxSession : public ::testing::TestWithParam<bool> {};

TEST_P(DosboxSession, TheBoardAndTheScreensAreTheNativeSessions) {
    SKIP_WITHOUT_DOSBOX();
    const bool batch = GetParam();
    TempDir temp;
    const kit::SampleBoard native = writeBoard(temp.path() / "native", batch, true);
    const kit::SampleBoard dos = writeBoard(temp.path() / "dos", batch, true);
    const std::map<char, std::string> screens = nativeSession(native);

    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + dos.root}, vkboardBinary());
    DosboxNode node(dos.root);
    if (batch)
        node.putScreenFile("DSZ.NEW", protocolLogAfterDelivery(native));
    const platform::ChildResult run = node.run(bridge.port(), dosSession(dos));
    ASSERT_TRUE(run.started && !run.timedOut) << run.standardOutput;

    for (const auto& [mode, screen] : screens)
        EXPECT_EQ(node.screen(std::string(1, mode) + ".TXT"), screen) << mode;
    EXPECT_EQ(node.screen("STATUS.TXT"), "");
    expectSameBoards(dos.root, native.root);
    const std::string log = bridge.log();
    for (const std::string_view mode : {"U", "D", "R"})
        EXPECT_EQ(callsDone(log, batch ? std::string(mode) + " /BATCH" : mode), 1) << log;
}

INSTANTIATE_TEST_SUITE_P(PacketAndBatch, DosboxSession, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "batch" : "packet"; });

TEST(DosboxSessions, TwoNodesAtOnceEachOnItsOwnDirectory) {
    SKIP_WITHOUT_DOSBOX();
    TempDir temp;
    std::vector<kit::SampleBoard> natives;
    std::vector<kit::SampleBoard> nodes;
    fs::create_directories(temp.path() / "native");
    fs::create_directories(temp.path() / "c");
    for (const std::string_view node : {"N1", "N2"}) {
        natives.push_back(writeBoard(temp.path() / "native" / node, false, false));
        nodes.push_back(writeBoard(temp.path() / "c" / node, false, false));
        nativeSession(natives.back());
    }
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + (temp.path() / "c").string()},
                         vkboardBinary());
    std::vector<std::unique_ptr<DosboxNode>> boxes;
    std::vector<platform::ChildResult> runs(nodes.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        boxes.push_back(std::make_unique<DosboxNode>(temp.path() / "c"));
        std::vector<std::string> commands = {"CD \\N" + std::to_string(i + 1)};
        for (const std::string& command : dosSession(nodes[i])) commands.push_back(command);
        threads.emplace_back([&, i, commands] { runs[i] = boxes[i]->run(bridge.port(), commands); });
    }
    for (std::thread& thread : threads) thread.join();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        ASSERT_TRUE(runs[i].started && !runs[i].timedOut);
        EXPECT_EQ(boxes[i]->screen("STATUS.TXT"), "");
        EXPECT_EQ(boxes[i]->screen("U.TXT"), "User name: JOHN DOE\r\n");
        expectSameBoards(nodes[i].root, natives[i].root);
    }
    EXPECT_EQ(callsDone(bridge.log(), "D"), 2) << bridge.log();
}

TEST(DosboxSessions, WithoutABridgeTheDoorGoesOnAndTheBoardStaysAsItWas) {
    SKIP_WITHOUT_DOSBOX();
    TempDir temp;
    const kit::SampleBoard dos = writeBoard(temp.path() / "dos", false, true);
    const BoardImage before = BoardImage::capture(dos.root);
    // A port nobody listens on any more.
    std::uint16_t port = 0;
    {
        std::string error;
        port = platform::TcpListener::open({"127.0.0.1", 0}, error)->port();
    }
    DosboxNode node(dos.root);
    const platform::ChildResult run = node.run(port, dosSession(dos, "U"));
    ASSERT_TRUE(run.started && !run.timedOut);
    EXPECT_EQ(node.screen("U.TXT"),
              "VKFREQ: no answer from vkboard bridge on COM2: start it, then DOSBox\r\n");
    EXPECT_EQ(node.screen("STATUS.TXT"), "");
    EXPECT_TRUE(BoardImage::capture(dos.root) == before);
}

// A vkfreq that takes its time: 6 seconds before U, longer than the stub
// waits for a silent bridge, and 3 before D, while the test kills the bridge.
std::string slowVkfreq(const fs::path& marks) {
    return "case \"$1\" in\n"
           "    *U*) sleep 6 ;;\n"
           "    *D*) : > '" +
           (marks / "running").string() +
           "'; sleep 3 ;;\n"
           "esac\n'" +
           vkfreqBinary().string() +
           "' \"$@\"\n"
           "echo \"$1\" >> '" +
           (marks / "finished").string() + "'\n";
}

TEST(DosboxSessions, ABridgeKilledInDLeavesTheModeWholeAndTheDoorGoesOn) {
    SKIP_WITHOUT_DOSBOX();
    TempDir temp;
    const kit::SampleBoard native = writeBoard(temp.path() / "native", false, true);
    const kit::SampleBoard dos = writeBoard(temp.path() / "dos", false, true);
    const std::map<char, std::string> screens = nativeSession(native, "UD");
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + dos.root},
                         vkboardBeside(temp.path() / "bin", slowVkfreq(temp.path())));
    DosboxNode node(dos.root);
    std::thread killer([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (!fs::exists(temp.path() / "running") && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        bridge.program().signal(SIGKILL);
    });
    const platform::ChildResult run = node.run(bridge.port(), dosSession(dos));
    killer.join();
    ASSERT_TRUE(run.started && !run.timedOut);

    // U outlasted the stub's patience for silence: the bridge said it was
    // there while vkfreq worked.
    EXPECT_EQ(node.screen("U.TXT"), screens.at('U'));
    EXPECT_EQ(node.screen("D.TXT"), kDropped);
    EXPECT_EQ(node.screen("R.TXT"), kDropped);
    EXPECT_EQ(node.screen("STATUS.TXT"), "");
    // vkfreq D ran on to its end without the bridge; R never ran.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (readFile(temp.path() / "finished").find("D") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(readFile(temp.path() / "finished"), " U\n D\n");
    expectSameBoards(dos.root, native.root);
}

TEST(DosboxSessions, ARefusedCallChangesNothingAndTheNextCallIsServed) {
    SKIP_WITHOUT_DOSBOX();
    TempDir temp;
    const kit::SampleBoard native = writeBoard(temp.path() / "native", false, true);
    const kit::SampleBoard dos = writeBoard(temp.path() / "dos", false, true);
    const std::map<char, std::string> screens = nativeSession(native, "U");
    temp.write("bridge.key", "K3y-0f-the-bridge\r\n");
    // The key is named as the bridge takes names, from where it runs.
    const ScopedWorkingDirectory inTemp(temp.path());
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + dos.root, "--key", "bridge.key"},
                         vkboardBinary());
    DosboxNode node(dos.root, {{"VKFREQ.KEY", "n0t-the-k3y\r\n"}});
    node.putScreenFile("RIGHT.KEY", "K3y-0f-the-bridge\r\n");
    const platform::ChildResult run =
        node.run(bridge.port(),
                 {std::string(kStub) + " U > E:\\WRONG.TXT", std::string(kStatusCheck),
                  "COPY E:\\RIGHT.KEY D:\\VKFREQ.KEY", "D:", std::string(kStub) + " U > E:\\OUTSIDE.TXT",
                  std::string(kStatusCheck), std::string(kStub) + " X > E:\\MODE.TXT",
                  "C:", std::string(kStub) + " U > E:\\U.TXT", std::string(kStatusCheck)});
    ASSERT_TRUE(run.started && !run.timedOut);

    EXPECT_EQ(node.screen("WRONG.TXT"), "VKFREQ: vkboard bridge refused: wrong key\r\n");
    EXPECT_EQ(node.screen("OUTSIDE.TXT"),
              "VKFREQ: vkboard bridge refused: the directory D:\\ lies on no drive of the bridge\r\n");
    EXPECT_EQ(node.screen("MODE.TXT"), "VKFREQ: vkboard bridge refused: the mode must be U, D or R\r\n");
    EXPECT_EQ(node.screen("U.TXT"), screens.at('U'));
    EXPECT_EQ(node.screen("STATUS.TXT"), "");
    expectSameBoards(dos.root, native.root);
    const std::string log = bridge.log();
    EXPECT_EQ(log.find("K3y"), std::string::npos) << log;
    EXPECT_EQ(log.find("k3y"), std::string::npos) << log;
    EXPECT_EQ(callsDone(log, "U"), 1) << log;
}

// The Windows bridge, for DOSBox on 64-bit Windows: vkboard.exe under Wine,
// which the Linux DOSBox connects to. scripts/check names the Windows build's
// vkboard.exe in VKFREQ_WINDOWS_VKBOARD.
TEST(DosboxSessions, TheWindowsBridgeServesTheSameSession) {
    SKIP_WITHOUT_DOSBOX();
    const char* windowsVkboard = std::getenv("VKFREQ_WINDOWS_VKBOARD");
    if (!windowsVkboard)
        GTEST_SKIP()
            << "VKFREQ_WINDOWS_VKBOARD names no vkboard.exe (scripts/check names the Windows build's)";
    TempDir temp;
    const kit::SampleBoard native = writeBoard(temp.path() / "native", false, true);
    const kit::SampleBoard dos = writeBoard(temp.path() / "dos", false, true);
    const std::map<char, std::string> screens = nativeSession(native);
    // Wine's drive Z: is the root of the host.
    std::string windowsRoot = "Z:" + dos.root;
    std::replace(windowsRoot.begin(), windowsRoot.end(), '/', '\\');
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + windowsRoot}, windowsVkboard,
                         VKFREQ_WINE_RUN);
    DosboxNode node(dos.root);
    const platform::ChildResult run = node.run(bridge.port(), dosSession(dos));
    ASSERT_TRUE(run.started && !run.timedOut);

    for (const auto& [mode, screen] : screens)
        EXPECT_EQ(node.screen(std::string(1, mode) + ".TXT"), screen) << mode;
    EXPECT_EQ(node.screen("STATUS.TXT"), "");
    expectSameBoards(dos.root, native.root);
    EXPECT_EQ(callsDone(bridge.log(), "D"), 1) << bridge.log();
}

// As a sysop tries it: vkboard demo --dosbox.
TEST(DosboxSessions, TheDemoRunsInsideDosboxAndLeavesTheNativeSessionsBoard) {
    SKIP_WITHOUT_DOSBOX();
    TempDir temp;
    const ProgramRun run = runVkboard(temp.path(), {"demo", "board", "--dosbox", "--batch"});
    EXPECT_EQ(run.exitCode, 0) << run.standardError;
    EXPECT_NE(run.standardOutput.find("leaves the same 37 files, byte for byte."), std::string::npos)
        << run.standardOutput;
    for (const std::string_view call :
         {"D:\\VKFREQ.COM U /BATCH", "D:\\VKFREQ.COM D /BATCH", "D:\\VKFREQ.COM R /BATCH"})
        EXPECT_NE(run.standardOutput.find(call), std::string::npos) << call;
}

// Without DOSBox the demo says how to install it.
TEST(DosboxSessions, TheDemoWithoutDosboxSaysHowToInstallIt) {
    TempDir temp;
    platform::ChildRequest request;
    request.program = vkboardBinary();
    request.arguments = {"demo", "board", "--dosbox"};
    request.workingDirectory = temp.path();
    request.environment = {{"PATH", temp.path().string()}};
    const platform::ChildResult run = platform::runChildProcess(request);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.standardError.find("sudo apt install dosbox"), std::string::npos) << run.standardError;
    EXPECT_FALSE(fs::exists(temp.path() / "board"));
}

// The memory form: DOORMEM.COM holds the door's blocks in its memory and
// calls VKFREQ.COM with "IP=" and their segment; the board has no
// VEKTA4.API. Batch form, so that the protocol's strings are read too.
TEST(DosboxSessions, TheMemoryFormComesOutAsTheFileForm) {
    SKIP_WITHOUT_DOSBOX();
    TempDir temp;
    const kit::SampleBoard native = writeBoard(temp.path() / "native", true, true);
    const kit::SampleBoard dos = writeBoard(temp.path() / "dos", true, true);
    const std::string interfaceFile = readFile(fs::path(dos.root) / kDoorInterfaceFile);
    fs::remove(fs::path(dos.root) / kDoorInterfaceFile);
    const std::map<char, std::string> screens = nativeSession(native);
    fs::remove(fs::path(native.root) / kDoorInterfaceFile);

    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + dos.root}, vkboardBinary());
    DosboxNode node(dos.root, {{"DOORMEM.COM", readFile(DOOR_MEMORY_HELPER)}});
    node.putScreenFile("DSZ.NEW", protocolLogAfterDelivery(native));
    node.putScreenFile("MEMORY.BIN", doorMemoryLayout(interfaceFile).bytes);
    std::vector<std::string> commands = dosSession(dos);
    for (std::string& command : commands) {
        if (command.starts_with(kStub))
            command.replace(0, kStub.size(), "D:\\DOORMEM.COM");
    }
    const platform::ChildResult run = node.run(bridge.port(), commands);
    ASSERT_TRUE(run.started && !run.timedOut);

    for (const auto& [mode, screen] : screens)
        EXPECT_EQ(node.screen(std::string(1, mode) + ".TXT"), screen) << mode;
    expectSameBoards(dos.root, native.root);
    EXPECT_NE(bridge.log().find(": D /BATCH IP="), std::string::npos) << bridge.log();
    EXPECT_EQ(callsDone(bridge.log(), "D /BATCH"), 1) << bridge.log();
}

}  // namespace
}  // namespace vkfreq::testing
