// The board's node file PCBOARD.SYS, written by the board for the caller
// online: the fields the start-up reads, at their byte offsets.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/host.h"

namespace vkfreq {

inline constexpr std::string_view kNodeFile = "PCBOARD.SYS";

namespace node_file {
inline constexpr std::size_t kGraphicsOffset = 11;
inline constexpr std::size_t kLanguageOffset = 80;
inline constexpr std::size_t kLanguageWidth = 4;
inline constexpr std::size_t kUserNameOffset = 84;
inline constexpr std::size_t kUserNameWidth = 25;
}  // namespace node_file

struct NodeFileFields {
    bool graphicsMode = false;
    std::string languageExtension;
    std::string userName;  // empty when the file could not be opened or read whole
};
NodeFileFields readNodeFile(platform::Host& host);

// False for a blank name (the node file could not be read, or its name field
// is blank or lies past its end): such a run knows no caller, and no request
// list is its to start, change or delete.
bool namesCaller(std::string_view userName);

}  // namespace vkfreq
