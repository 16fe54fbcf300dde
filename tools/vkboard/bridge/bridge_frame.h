// The frames that VKFREQ.COM, the DOS side, and vkboard bridge exchange over
// the emulator's serial line. Every frame is a header of 7 bytes and a
// payload:
//
//   0  2  "VK"
//   2  1  kind (below)
//   3  2  call number, little-endian: the DOS side draws one for each call
//         and drops frames of another (a call it gave up on)
//   5  2  payload length, little-endian
//
// DOS side to bridge:
//   C  a call: version 1, the command tail, the current directory, the key
//      (a byte of length before each), the environment (2 bytes of length,
//      then its NAME=VALUE entries, each ending with a NUL)
//   M  the memory bytes an R asked for, in its order
// Bridge to DOS side:
//   1, 2  bytes for standard output, standard error
//   K  nothing: the bridge is there and works
//   R  read memory: the total count (2 bytes), then ranges of segment,
//      offset and count (2 bytes each)
//   E  the call is done
//   X  the call is refused: the payload is the reason, one line
//
// The same file layout lives in dos/vkfreq.asm.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vkfreq::tool::bridge {

namespace frame {
inline constexpr std::string_view kMagic = "VK";
inline constexpr std::size_t kHeaderSize = 7;
inline constexpr char kCall = 'C';
inline constexpr char kMemory = 'M';
inline constexpr char kStandardOutput = '1';
inline constexpr char kStandardError = '2';
inline constexpr char kKeepAlive = 'K';
inline constexpr char kReadMemory = 'R';
inline constexpr char kEnd = 'E';
inline constexpr char kRefused = 'X';
inline constexpr std::uint8_t kCallVersion = 1;

// What the DOS side holds: a tail of 127 bytes (the PSP's), a directory of
// a drive, ":\" and 64 bytes, an environment of 32 KiB, a key of 64 bytes;
// an output or refusal payload fills its buffer of 512 bytes.
inline constexpr std::size_t kMaxTail = 127;
inline constexpr std::size_t kMaxDirectory = 67;
inline constexpr std::size_t kMaxKey = 64;
inline constexpr std::size_t kMaxEnvironment = 32768;
inline constexpr std::size_t kMaxCallPayload =
    1 + (1 + kMaxTail) + (1 + kMaxDirectory) + (1 + kMaxKey) + (2 + kMaxEnvironment);
inline constexpr std::size_t kMaxText = 512;
// One R asks for at most this many bytes, in at most this many ranges, so
// that its answer is one M and its request fits the DOS side's buffer.
inline constexpr std::size_t kMaxMemoryAnswer = 60000;
inline constexpr std::size_t kMaxRanges = 80;
}  // namespace frame

struct Frame {
    char kind = 0;
    std::uint16_t call = 0;
    std::string payload;
    bool operator==(const Frame&) const = default;
};

std::string encodeFrame(const Frame& frame);

// Which end sends the frames a reader takes.
enum class Sender { dosSide, bridge };

// Takes the bytes of a connection as they arrive and cuts them into frames.
// It knows the kinds its sender sends and their limits: anything else is a
// fault, after which it takes nothing more.
class FrameReader {
public:
    enum class Fault { none, badMagic, unknownKind, tooLarge };

    explicit FrameReader(Sender from) : from_(from) {}

    void add(std::string_view bytes);
    // The next whole frame, or nullopt when more bytes must come first (or
    // after a fault).
    std::optional<Frame> next();
    Fault fault() const { return fault_; }
    // Bytes taken that belong to no whole frame yet.
    std::size_t pending() const { return buffer_.size() - start_; }

private:
    Sender from_;
    std::string buffer_;
    std::size_t start_ = 0;
    Fault fault_ = Fault::none;
};
std::string_view faultText(FrameReader::Fault fault);

// The payload of a C frame.
struct CallRequest {
    std::string tail;
    std::string directory;
    std::string key;
    // NAME=VALUE entries in the DOS side's order.
    std::vector<std::string> environment;
    bool operator==(const CallRequest&) const = default;
};
std::string encodeCall(const CallRequest& call);
// nullopt unless the payload is exactly one call of version 1 within the
// limits, each environment entry a name, "=" and a value without a NUL.
std::optional<CallRequest> decodeCall(std::string_view payload);

// One range of the DOS side's memory.
struct MemoryRange {
    std::uint16_t segment = 0;
    std::uint16_t offset = 0;
    std::uint16_t count = 0;
    bool operator==(const MemoryRange&) const = default;
};
std::string encodeReadMemory(const std::vector<MemoryRange>& ranges);
std::optional<std::vector<MemoryRange>> decodeReadMemory(std::string_view payload);

}  // namespace vkfreq::tool::bridge
