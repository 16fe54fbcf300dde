// Copying a delivered file into the packet work directory: by a command line
// through the command interpreter (the door's COPY.BAT, or the interpreter's
// own COPY), and by the program itself when the command left no file.
#pragma once

#include <cstddef>
#include <cstdint>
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
inline constexpr std::size_t kCopyBufferSize = 2048;
}  // namespace packet_copy

// The command that copies `source` to `destination`: the prefix, a blank,
// the source, a blank, the destination.
std::string copyCommandLine(platform::Host& host, std::string_view doorHomeDir, std::string_view source,
                            std::string_view destination);

// True when the interpreter may be handed `commandLine` for these names: it
// is short enough and the names hold no byte the interpreter reads as its own
// syntax.
bool commandMayRun(std::string_view commandLine, std::string_view source, std::string_view destination);

// Copies the file into the packet; whether it arrived is for the caller to see.
void copyIntoPacket(platform::Host& host, std::string_view doorHomeDir, std::string_view source,
                    std::string_view destination);

// Runs the command line with the screen saved around it and a header on
// standard error; an empty line runs nothing.
void runShellCommand(platform::Host& host, std::string_view commandLine);

// Copies the file block by block. A copy that cannot be completed is removed,
// so that no partial copy is ever taken for the file. True when it arrived.
bool copyFileDirect(platform::Host& host, std::string_view source, std::string_view destination);

}  // namespace vkfreq
