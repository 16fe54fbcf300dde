// A small client in the place of VKFREQ.COM, talking to the real vkboard
// bridge: frames that are malformed or too large cost only their connection,
// and the door interface's memory form is fetched as vkfreq reads it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bridge/bridge_frame.h"
#include "kit/sample_board.h"
#include "platform/tcp_socket.h"
#include "session/door_api_file.h"
#include "support/binaries.h"
#include "support/door_memory_layout.h"
#include "support/run_program.h"
#include "support/running_bridge.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

namespace fs = std::filesystem;
using namespace tool::bridge;

constexpr std::uint16_t kCallNumber = 0x5A5A;

// What the bridge sent back for one call.
struct Answer {
    std::string output;
    std::string refusal;
    bool ended = false;
    bool closed = false;
    int memoryReads = 0;
};

class Client {
public:
    explicit Client(std::uint16_t port) : stream_(*platform::connectTcp({"127.0.0.1", port})) {}

    void send(std::string_view bytes) { ASSERT_TRUE(stream_.sendAll(bytes)); }
    // Frames until E or X, or the connection's end; R is answered from
    // `memory` (an image from address 0).
    Answer await(const std::string& memory = "") {
        Answer answer;
        FrameReader reader(Sender::bridge);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!answer.ended && answer.refusal.empty() && std::chrono::steady_clock::now() < deadline) {
            char buffer[4096];
            const std::ptrdiff_t got = stream_.receive(buffer, sizeof buffer, std::chrono::milliseconds(100));
            if (got < 0) {
                answer.closed = true;
                break;
            }
            reader.add(std::string_view(buffer, static_cast<std::size_t>(got)));
            while (std::optional<Frame> frame = reader.next()) {
                EXPECT_EQ(frame->call, kCallNumber);
                if (frame->kind == frame::kStandardOutput)
                    answer.output += frame->payload;
                if (frame->kind == frame::kRefused)
                    answer.refusal = frame->payload;
                answer.ended = answer.ended || frame->kind == frame::kEnd;
                if (frame->kind == frame::kReadMemory) {
                    ++answer.memoryReads;
                    std::string bytes;
                    const std::optional<std::vector<MemoryRange>> ranges = decodeReadMemory(frame->payload);
                    EXPECT_TRUE(ranges);
                    for (const MemoryRange& range : ranges.value_or(std::vector<MemoryRange>{})) {
                        const std::size_t address = std::size_t{range.segment} * 16 + range.offset;
                        std::string piece =
                            address < memory.size() ? memory.substr(address, range.count) : "";
                        piece.resize(range.count, '\0');
                        bytes += piece;
                    }
                    send(encodeFrame({frame::kMemory, kCallNumber, bytes}));
                }
            }
            EXPECT_EQ(reader.fault(), FrameReader::Fault::none);
        }
        return answer;
    }

private:
    platform::TcpStream stream_;
};

std::string callFrame(const CallRequest& call) {
    return encodeFrame({frame::kCall, kCallNumber, encodeCall(call)});
}

kit::SampleBoard writeBoard(const fs::path& root) {
    kit::SampleBoardOptions options;
    options.dosNames = true;
    return kit::writeSampleBoard(root.string(), options);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(BridgeClient, AMalformedFrameCostsOnlyItsConnection) {
    TempDir temp;
    const kit::SampleBoard board = writeBoard(temp.path() / "board");
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + board.root}, vkboardBinary());
    const CallRequest good{" U", "C:\\", "", {"DSZLOG=C:\\DSZ.LOG"}};
    std::string version2 = encodeCall(good);
    version2[0] = 2;
    std::string oversized = "VKC";
    oversized += std::string("\x5A\x5A\xFF\xFF", 4);
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"noise", "GET / HTTP/1.0\r\n\r\n"},
        {"another version", encodeFrame({frame::kCall, kCallNumber, version2})},
        {"a call too large", oversized + std::string(70000, 'x')},
        {"a memory answer outside a call", encodeFrame({frame::kMemory, kCallNumber, "abc"})},
        {"an entry without =",
         encodeFrame({frame::kCall, kCallNumber, encodeCall({" U", "C:\\", "", {"DSZLOG"}})})},
        {"a kind the DOS side never sends", encodeFrame({frame::kEnd, kCallNumber, ""})},
    };
    for (const auto& [label, bytes] : cases) {
        Client client(bridge.port());
        client.send(bytes);
        const Answer answer = client.await();
        EXPECT_TRUE(answer.closed) << label;
        EXPECT_FALSE(answer.ended) << label;
        EXPECT_EQ(answer.output, "") << label;
    }
    // Nothing ran: the board is as the kit wrote it, and the bridge serves
    // the next connection.
    EXPECT_FALSE(fs::exists(fs::path(board.root) / "VK-FREQS.LST"));
    Client client(bridge.port());
    client.send(callFrame(good));
    const Answer answer = client.await();
    EXPECT_TRUE(answer.ended);
    EXPECT_EQ(answer.output, "User name: JOHN DOE\r\n");
}

// Programs that connect and wait hold a thread each: past the bound a
// connection is closed at once, and the ones held go on being served.
TEST(BridgeClient, AConnectionPastTheMostServedIsClosedAtOnce) {
    TempDir temp;
    const kit::SampleBoard board = writeBoard(temp.path() / "board");
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + board.root, "--connections", "1"},
                         vkboardBinary());
    Client held(bridge.port());
    const CallRequest call{" U", "C:\\", "", {}};
    held.send(callFrame(call));
    ASSERT_TRUE(held.await().ended) << "the first connection is served";
    Client past(bridge.port());
    past.send(callFrame(call));
    const Answer refused = past.await();
    EXPECT_TRUE(refused.closed);
    EXPECT_FALSE(refused.ended);
    held.send(callFrame(call));
    EXPECT_TRUE(held.await().ended) << "and still is";
    EXPECT_NE(bridge.log().find("connections are open already"), std::string::npos) << bridge.log();
}

TEST(BridgeClient, ACallWithAControlByteWhereNoneBelongsIsRefused) {
    TempDir temp;
    const kit::SampleBoard board = writeBoard(temp.path() / "board");
    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + board.root}, vkboardBinary());
    Client client(bridge.port());
    client.send(callFrame({std::string(" U\0X", 4), "C:\\", "", {}}));
    EXPECT_EQ(client.await().refusal, "the command line holds a NUL byte");
    client.send(callFrame({" U", std::string("C:\\\0..", 5), "", {}}));
    EXPECT_EQ(client.await().refusal, "the directory's name holds a control byte");
    EXPECT_FALSE(fs::exists(fs::path(board.root) / "VK-FREQS.LST"));
    // The connection goes on.
    client.send(callFrame({" R", "C:\\", "", {}}));
    EXPECT_TRUE(client.await().ended);
}

// A stop (SIGTERM, as systemd sends it, or SIGINT, Ctrl-C) lets the call that
// runs finish, then ends the bridge; nothing new is taken meanwhile.
TEST(BridgeClient, AStopLetsTheCallThatRunsFinish) {
    for (const int stop : {SIGTERM, SIGINT}) {
        TempDir temp;
        const kit::SampleBoard board = writeBoard(temp.path() / "board");
        const fs::path vkboard =
            vkboardBeside(temp.path() / "bin", "sleep 1\nexec '" + vkfreqBinary().string() + "' \"$@\"\n");
        RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + board.root}, vkboard);
        Client client(bridge.port());
        client.send(callFrame({" U", "C:\\", "", {"DSZLOG=C:\\DSZ.LOG"}}));
        ASSERT_TRUE(bridge.program().awaitLog(": connected", std::chrono::seconds(10)));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        bridge.program().signal(stop);
        const Answer answer = client.await();
        EXPECT_TRUE(answer.ended) << stop;
        EXPECT_EQ(answer.output, "User name: JOHN DOE\r\n") << stop;
        EXPECT_EQ(bridge.program().awaitExit(std::chrono::seconds(10)), 0) << stop;
        EXPECT_NE(bridge.log().find("vkboard bridge: stopped"), std::string::npos) << bridge.log();
        EXPECT_FALSE(platform::connectTcp({"127.0.0.1", bridge.port()})) << stop;
    }
}

// The memory form: the board has no VEKTA4.API, the door's blocks lie in the
// client's memory at segment 0x1234 (IP=4660), and vkfreq comes out as the
// native run with an image of that memory.
TEST(BridgeClient, TheDoorsMemoryIsFetchedAsVkfreqReadsIt) {
    TempDir temp;
    const kit::SampleBoard native = writeBoard(temp.path() / "native");
    const kit::SampleBoard viaBridge = writeBoard(temp.path() / "bridged");
    const std::string image =
        doorMemoryImage(doorMemoryLayout(readFile(fs::path(native.root) / kDoorInterfaceFile)), 0x1234);
    for (const kit::SampleBoard* board : {&native, &viaBridge})
        fs::remove(fs::path(board->root) / kDoorInterfaceFile);
    temp.write("memory.bin", image);
    std::map<std::string, std::string> environment = native.environment;
    environment["VKFREQ_DOOR_MEMORY"] = temp.file("memory.bin");
    const ProgramRun expected = runVkfreq(native.root, "U IP=4660", environment);
    ASSERT_EQ(expected.standardOutput, "User name: JOHN DOE\r\n");

    RunningBridge bridge(temp.path() / "bridge.log", {"--drive", "C=" + viaBridge.root}, vkboardBinary());
    Client client(bridge.port());
    client.send(callFrame({" U IP=4660", "C:\\", "", {"DSZLOG=C:\\DSZ.LOG"}}));
    const Answer answer = client.await(image);
    EXPECT_TRUE(answer.ended) << bridge.log();
    EXPECT_EQ(answer.output, expected.standardOutput);
    // The walks need a few rounds, not a read of the whole memory.
    EXPECT_GE(answer.memoryReads, 2);
    EXPECT_LE(answer.memoryReads, 6);
    for (const std::string_view file : {"VK-FREQS.LST", "VEKTA4.TXT", "VK-FREQ.1"})
        EXPECT_EQ(readFile(fs::path(viaBridge.root) / file), readFile(fs::path(native.root) / file)) << file;
    // The image lived in a directory of the bridge's own, which is gone.
    EXPECT_EQ(bridge.log().find("refused"), std::string::npos) << bridge.log();
}

}  // namespace
}  // namespace vkfreq::testing
