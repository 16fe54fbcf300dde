// The bridge's reading of what arrives on a DOSBox's connection: any bytes,
// in pieces of any size, give the same whole frames or one fault and nothing
// after it; every call taken is one that encodes back to its own bytes, and
// nothing of the environment the DOS side sends can set what the bridge
// decides for vkfreq.
//
// Input: one byte whose value modulo 32 (plus 1) is the size of the pieces
// the bytes arrive in, then the bytes of the connection.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board_harness.h"
#include "bridge/bridge_call.h"
#include "bridge/bridge_frame.h"

namespace vkfreq::fuzz {
namespace {

using namespace vkfreq::tool::bridge;

std::vector<Frame> framesOf(Sender from, std::string_view bytes, std::size_t piece, FrameReader::Fault& fault,
                            std::size_t& pending) {
    FrameReader reader(from);
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.add(bytes.substr(at, piece));
        while (std::optional<Frame> frame = reader.next()) frames.push_back(std::move(*frame));
    }
    fault = reader.fault();
    pending = reader.pending();
    return frames;
}

void checkCall(const Frame& frame) {
    const std::optional<CallRequest> call = decodeCall(frame.payload);
    if (!call)
        return;
    require(encodeCall(*call) == frame.payload, "a call taken encodes back to other bytes");
    const DriveMap drives = {{'C', "/srv/bbs/c"}};
    const std::map<std::string, std::string> environment =
        vkfreqEnvironment(*call, drives, {{"PATH", "/usr/bin"}}, "");
    for (const auto& [name, value] : environment) {
        if (!bridgeOwnsVariable(name))
            continue;
        require(
            (name == "PATH" && value == "/usr/bin") || (name == "VKFREQ_DRIVE_C" && value == "/srv/bbs/c"),
            "a variable the bridge decides came from the DOS side");
    }
    require(environment.count("VKFREQ_DRIVE_C") == 1, "the bridge's drive mapping is missing");
}

void checkReadMemory(const Frame& frame) {
    if (frame.kind != frame::kReadMemory)
        return;
    if (const std::optional<std::vector<MemoryRange>> ranges = decodeReadMemory(frame.payload))
        require(encodeReadMemory(*ranges) == frame.payload,
                "a memory read taken encodes back to other bytes");
}

}  // namespace
}  // namespace vkfreq::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vkfreq::fuzz;
    if (size == 0)
        return 0;
    const std::size_t piece = data[0] % 32 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (const Sender from : {Sender::dosSide, Sender::bridge}) {
        FrameReader::Fault fault{};
        FrameReader::Fault wholeFault{};
        std::size_t pending = 0;
        std::size_t wholePending = 0;
        const std::vector<Frame> frames = framesOf(from, bytes, piece, fault, pending);
        const std::vector<Frame> whole = framesOf(from, bytes, bytes.size() + 1, wholeFault, wholePending);
        require(frames == whole && fault == wholeFault, "the pieces of the bytes change the frames");
        std::size_t taken = 0;
        for (const Frame& frame : frames) {
            require(frame.payload.size() <= 65535, "a frame longer than its length field");
            taken += vkfreq::tool::bridge::frame::kHeaderSize + frame.payload.size();
            require(encodeFrame(frame) ==
                        bytes.substr(taken - encodeFrame(frame).size(), encodeFrame(frame).size()),
                    "a frame is not the bytes it came from");
            if (from == Sender::dosSide && frame.kind == vkfreq::tool::bridge::frame::kCall)
                checkCall(frame);
            if (from == Sender::bridge)
                checkReadMemory(frame);
        }
        if (fault == FrameReader::Fault::none)
            require(taken + pending == bytes.size(), "bytes were lost between the frames");
    }
    return 0;
}
