// The frames of the serial line: what the bridge takes from the DOS side,
// what it refuses, and the payloads of a call and of a memory read.
#include "bridge/bridge_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vkfreq::tool::bridge {
namespace {

// Builds the seven bytes that open a frame and nothing after them: "VK", the kind, then call and
// length, each with its low byte first. header('K', 1, 1) gives V K K 01 00 01 00. Only the low 16
// bits of length are kept, so a limit plus one, as the cases pass it, must stay below 65536.
std::string header(char kind, std::uint16_t call, std::size_t length) {
    std::string bytes = "VK";
    bytes += kind;
    bytes += static_cast<char>(call & 0xFF);
    bytes += static_cast<char>(call >> 8);
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    return bytes;
}

// The blank that opens the tail has to survive encoding and decoding. The broken payloads further
// down are cut and patched from this call too, so their offsets follow its lengths.
const CallRequest kCall{" D /BATCH", "C:\\PCB\\NODE1", "secret", {"DSZLOG=C:\\DSZ.LOG", "PROMPT=$P$G"}};

TEST(BridgeFrame, FramesComeWholeHoweverTheBytesArrive) {
    const std::string first = encodeFrame({frame::kCall, 0x1234, encodeCall(kCall)});
    const std::string second = encodeFrame({frame::kMemory, 0x1234, "abc"});
    const std::string stream = first + second;
    // Byte by byte, as a slow line delivers them, and all at once.
    for (const std::size_t piece : {std::size_t{1}, stream.size()}) {
        FrameReader reader(Sender::dosSide);
        std::vector<Frame> frames;
        // substr() shortens the last piece to what is left. Frames are drained after each add(),
        // since one piece can finish both of them.
        for (std::size_t at = 0; at < stream.size(); at += piece) {
            reader.add(std::string_view(stream).substr(at, piece));
            while (std::optional<Frame> frame = reader.next()) frames.push_back(*frame);
        }
        // A wrong count ends the test here, as the lines below index both frames.
        ASSERT_EQ(frames.size(), 2u) << "pieces of " << piece;
        EXPECT_EQ(frames[0].kind, frame::kCall);
        EXPECT_EQ(frames[0].call, 0x1234);
        EXPECT_EQ(decodeCall(frames[0].payload), kCall);
        EXPECT_EQ(frames[1], (Frame{frame::kMemory, 0x1234, "abc"}));
        EXPECT_EQ(reader.pending(), 0u);
        EXPECT_EQ(reader.fault(), FrameReader::Fault::none);
    }
}

struct StreamCase {
    std::string_view label;
    Sender from;
    std::string bytes;
    FrameReader::Fault fault;
};

TEST(BridgeFrame, TheFirstBadBytesEndTheStream) {
    const std::vector<StreamCase> cases = {
        {"noise before any frame", Sender::dosSide, "GET / HTTP/1.0\r\n", FrameReader::Fault::badMagic},
        {"a wrong second byte is seen at once", Sender::dosSide, "VX", FrameReader::Fault::badMagic},
        {"a kind only the bridge sends", Sender::dosSide, header('1', 1, 0), FrameReader::Fault::unknownKind},
        {"a kind of nobody", Sender::dosSide, "VKZ", FrameReader::Fault::unknownKind},
        {"a call longer than a DOS side can send", Sender::dosSide,
         header(frame::kCall, 1, frame::kMaxCallPayload + 1), FrameReader::Fault::tooLarge},
        {"a memory answer past the largest read", Sender::dosSide,
         header(frame::kMemory, 1, frame::kMaxMemoryAnswer + 1), FrameReader::Fault::tooLarge},
        {"output past the DOS side's buffer", Sender::bridge, header('1', 1, frame::kMaxText + 1),
         FrameReader::Fault::tooLarge},
        {"a keep-alive with a payload", Sender::bridge, header('K', 1, 1), FrameReader::Fault::tooLarge},
        {"a call sent by the bridge", Sender::bridge, header(frame::kCall, 1, 0),
         FrameReader::Fault::unknownKind},
    };
    for (const StreamCase& c : cases) {
        // A fault stays with its reader, so each case needs a new one.
        FrameReader reader(c.from);
        reader.add(c.bytes);
        // The cases built by header() carry no payload bytes, so the refusal has to come from the
        // header alone, before any payload is waited for.
        EXPECT_FALSE(reader.next()) << c.label;
        EXPECT_EQ(reader.fault(), c.fault) << c.label;
        // Nothing after a fault is a frame, not even a good one.
        reader.add(encodeFrame({frame::kMemory, 1, ""}));
        EXPECT_FALSE(reader.next()) << c.label;
    }
}

TEST(BridgeFrame, ALargestCallIsTaken) {
    CallRequest call{std::string(frame::kMaxTail, 'T'),
                     std::string(frame::kMaxDirectory, 'D'),
                     std::string(frame::kMaxKey, 'K'),
                     {}};
    // Entries of 1,000 bytes with their NULs, and one more to fill 32 KiB.
    while (encodeCall(call).size() + 1000 <= frame::kMaxCallPayload)
        call.environment.push_back("V=" + std::string(997, 'x'));
    // The loop stops with fewer than 1000 bytes free. One last entry fills them exactly: 2 bytes
    // of "W=", left - 3 of "y" and its NUL. left must be at least 3, or the subtraction wraps
    // around.
    const std::size_t left = frame::kMaxCallPayload - encodeCall(call).size();
    call.environment.push_back("W=" + std::string(left - 3, 'y'));
    const std::string payload = encodeCall(call);
    // The limit itself must pass; one byte more is the tooLarge case of the test above.
    ASSERT_EQ(payload.size(), frame::kMaxCallPayload);
    FrameReader reader(Sender::dosSide);
    reader.add(encodeFrame({frame::kCall, 7, payload}));
    const std::optional<Frame> frame = reader.next();
    ASSERT_TRUE(frame);
    EXPECT_EQ(decodeCall(frame->payload), call);
}

TEST(BridgeFrame, ACallIsTakenOnlyWhole) {
    const std::string good = encodeCall(kCall);
    // The unchanged payload has to decode first, so that a refusal below can be put down to the
    // one change made.
    ASSERT_TRUE(decodeCall(good));
    std::string badVersion = good;
    badVersion[0] = 2;
    std::string longTail = good;
    // Byte 1 is the tail's length; the tail's own bytes stay as they were.
    longTail[1] = static_cast<char>(frame::kMaxTail + 1);
    CallRequest withoutEquals = kCall;
    withoutEquals.environment.push_back("NOEQUALS");
    CallRequest emptyName = kCall;
    emptyName.environment.push_back("=VALUE");
    // Drops the last byte but leaves the environment's length alone, unlike lastEntryOpen below,
    // where both shrink together.
    std::string shortEnvironment = good.substr(0, good.size() - 1);
    const std::vector<std::pair<std::string_view, std::string>> cases = {
        {"another version", badVersion},
        {"a tail longer than a PSP holds", longTail},
        {"an entry without =", encodeCall(withoutEquals)},
        {"an entry without a name", encodeCall(emptyName)},
        {"an environment shorter than its length", shortEnvironment},
        {"bytes after the environment", good + "x"},
        {"nothing", ""},
        {"a directory cut short", good.substr(0, 1 + 1 + kCall.tail.size() + 3)},
    };
    for (const auto& [label, payload] : cases) EXPECT_FALSE(decodeCall(payload)) << label;
    // The last entry without its NUL: the length counts one byte less.
    std::string lastEntryOpen = good.substr(0, good.size() - 1);
    // Offset of the environment's length, behind the version byte and three texts that each follow
    // a length byte: 1 + 1 + 9 + 1 + 12 + 1 + 6 = 31 for kCall.
    const std::size_t lengthAt =
        1 + 1 + kCall.tail.size() + 1 + kCall.directory.size() + 1 + kCall.key.size();
    // The two entries take 18 and 12 bytes with their NULs, so 30 becomes 29 and agrees with the
    // cut payload; only the open entry is left to refuse.
    lastEntryOpen[lengthAt] = static_cast<char>(lastEntryOpen[lengthAt] - 1);
    EXPECT_FALSE(decodeCall(lastEntryOpen)) << "an entry without its NUL";
}

TEST(BridgeFrame, AMemoryReadNamesItsRangesAndTheirTotal) {
    const std::vector<MemoryRange> ranges = {{0x1234, 0, 396}, {0xFFFF, 0x10, 6}};
    const std::string payload = encodeReadMemory(ranges);
    // Two bytes for the total, here 396 + 6 = 402, and six for each range make 14.
    EXPECT_EQ(payload.size(), 2 + 6 * ranges.size());
    EXPECT_EQ(decodeReadMemory(payload), ranges);
    std::string wrongTotal = payload;
    wrongTotal[0] = static_cast<char>(wrongTotal[0] + 1);
    EXPECT_FALSE(decodeReadMemory(wrongTotal));
    EXPECT_FALSE(decodeReadMemory(encodeReadMemory({{1, 2, 0}}))) << "an empty range";
    EXPECT_FALSE(decodeReadMemory(payload.substr(0, payload.size() - 1))) << "a range cut short";
    // Each length fits 16 bits by itself; it is their sum, 60001, that is refused.
    EXPECT_FALSE(decodeReadMemory(encodeReadMemory({{1, 2, 60000}, {1, 2, 1}})))
        << "more than one answer holds";
}

}  // namespace
}  // namespace vkfreq::tool::bridge
