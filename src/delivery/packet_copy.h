// Copying a delivered file into the packet work directory: by a command line
// through the command interpreter (the door's COPY.BAT, or the interpreter's
// own COPY), and by the program itself when the command left no file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vkfreq {

namespace packet_copy {
inline constexpr std::string_view kCopyBatchFile = "COPY.BAT";
inline constexpr std::string_view kCopyCommand = "COPY ";
// The command runs only with more free memory than this.
inline constexpr std::int32_t kShellMemoryThreshold = 99999;
// The longest command tail the interpreter is handed in one piece.
inline constexpr std::size_t kLongestCommandLine = 126;
inline constexpr std::string_view kHeaderPrefix = "DOS: ";
inline constexpr std::size_t kHeaderCommandWidth = 74;
inline constexpr std::size_t kHeaderRuleWidth = 80;
// Each read and write of the direct copy moves up to this many bytes: the
// copy's result does not depend on it, its cost does (a block a system call).
inline constexpr std::size_t kCopyBlockSize = 64 * 1024;
// The direct copy is made under this name beside its destination and takes
// the destination's name only when complete. Longer than any requested name
// (12 characters), so it is never a copy's own name; short enough that beside
// every destination the copy accepts it stays a name that can be opened.
inline constexpr std::string_view kTemporaryCopyName = "VKFREQ-COPY.TMP";
static_assert(kTemporaryCopyName.size() > 12);
static_assert(platform::kMaxMeasuredNameLength - 1 + kTemporaryCopyName.size() <= platform::kMaxNameLength);
}  // namespace packet_copy

// The command that copies `source` to `destination`: the prefix, a blank,
// the source, a blank, the destination.
std::string copyCommandLine(platform::Host& host, std::string_view doorHomeDir, std::string_view source,
                            std::string_view destination);

// Why the interpreter is not handed a copy's command line.
enum class CommandRefusal {
    none,           // it runs
    noInterpreter,  // too little free memory: COMSPEC names no program that can run
    tooLong,        // longer than the interpreter takes in one piece
    unsafeName,     // a name holds a byte the interpreter reads as its own syntax
};

// For these names: none when the line is short enough and the names hold no
// byte the interpreter reads as its own syntax ("/" among them when
// `slashIsSwitch`).
CommandRefusal commandRefusal(std::string_view commandLine, std::string_view source,
                              std::string_view destination, bool slashIsSwitch);

// How copyIntoPacket goes about one file: the command line, and why it does
// not run when it does not. The direct copy follows when no file lies at the
// destination afterwards. Nothing at all is copied over a link at the
// destination, dangling or not: the caller's upload may have put it there to
// aim the copy at another file (the door's COPY.BAT, USERS.SYS).
struct CopyPlan {
    bool destinationIsLink = false;
    std::string commandLine;
    CommandRefusal refusal = CommandRefusal::none;
};
CopyPlan planCopy(platform::Host& host, std::string_view doorHomeDir, std::string_view source,
                  std::string_view destination);

// What copyIntoPacket left at the destination.
struct PacketCopy {
    bool arrived = false;  // a file stands there
    // The bytes it holds, where the copy knows them without measuring the
    // file again: a file found there with the source's size, or the direct
    // copy's. nullopt after a command, which may change a file as it copies
    // it, and where what lay there counts whatever it holds.
    std::optional<std::int32_t> size;
};

// Copies the file into the packet as `plan` (planCopy's for these names)
// says: whether a file stands at the destination afterwards. With
// `sourceSize`, a file that lies at the destination before the copy and holds
// another number of bytes is removed first: a piece of an earlier copy cut
// short by a kill or a full disk, or a file of the caller's upload, would
// travel as the requested file. Without it (the source's size is unknown, or
// this run copied that file there itself, which an interpreter may have
// changed as it copied it) whatever lies there counts as the copy. One that
// cannot be removed is no copy: nothing arrived, and nothing is copied.
PacketCopy copyIntoPacket(platform::Host& host, const CopyPlan& plan, std::string_view source,
                          std::string_view destination,
                          std::optional<std::int32_t> sourceSize = std::nullopt);

// True when a regular file that is no link lies at the destination and holds
// `sourceSize` bytes, or any number when that is unknown (-1): what a batch
// run delivers of a file it did not queue.
bool liesAtDestination(platform::Host& host, std::string_view destination, std::int32_t sourceSize);

// Runs the command line with the screen saved around it and a header on
// standard error; an empty line runs nothing.
void runShellCommand(platform::Host& host, std::string_view commandLine);

// Copies the file block by block under the temporary name in the
// destination's directory, then renames it: the destination is the whole
// file or absent, also when the process is killed half way. A copy that
// cannot be completed is removed; no copy is written through a link. The
// bytes copied when it arrived, -1 for more than a 32-bit count holds, as a
// measurement of the copy gives them.
std::optional<std::int32_t> copyFileDirect(platform::Host& host, std::string_view source,
                                           std::string_view destination);

// Removes what a copy that was cut short by the end of its process left in
// the directory `directory` names (its separator at its end).
void removeUnfinishedCopy(platform::Host& host, std::string_view directory);

}  // namespace vkfreq
