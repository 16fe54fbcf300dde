// The start-up: the gate, the values every mode needs, and the one line it
// prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "session/door_interface.h"

namespace vkfreq {

inline constexpr std::string_view kNodeFile = "PCBOARD.SYS";
// The caller's request file in the packet work directory is the board's id
// followed by this.
inline constexpr std::string_view kRequestFileSuffix = ".REQ";

// PCBOARD.SYS: the fields read, at their byte offsets.
namespace node_file {
inline constexpr std::size_t kGraphicsOffset = 11;
inline constexpr std::size_t kLanguageOffset = 80;
inline constexpr std::size_t kLanguageWidth = 4;
inline constexpr std::size_t kUserNameOffset = 84;
inline constexpr std::size_t kUserNameWidth = 25;
}  // namespace node_file

struct SessionContext {
    std::string modeLetter;  // at most one character, upper-cased
    std::int32_t secondsLeft = 0;
    std::string doorHomeDir;
    std::string packetWorkDir;
    std::string bbsId;
    std::int16_t protocolIndex = 0;
    bool batchTransfer = false;
    std::int16_t nodeNumber = 0;
    std::string nodeText;
    std::int16_t userSecurity = 0;
    bool graphicsMode = false;
    std::string languageExtension;
    std::string userName;  // as stored: up to 25 characters, not trimmed
};

// The caller's name as the request list's header holds it: 25 characters.
std::string ownerName(const SessionContext& context);

struct Session {
    SessionContext context;
    DoorInterface door;
};

// Runs the start-up; nullopt when the gate stays closed (nothing printed).
std::optional<Session> buildSession(platform::Host& host);

// The fields of the node file that the start-up reads.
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

// The request file's name without its directory: bbsId + ".REQ".
std::string requestFileName(const SessionContext& context);

}  // namespace vkfreq
