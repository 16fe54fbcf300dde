// The start-up: the gate, the values every mode needs, and the one line it
// prints.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "session/door_interface.h"
#include "session/node_file.h"

namespace vkfreq {

// The caller's request file in the packet work directory is the board's id
// followed by this.
inline constexpr std::string_view kRequestFileSuffix = ".REQ";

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

// The segment that the memory-form marker ("IP=" or "IP ", in any case) of a
// command tail names; nullopt without a marker.
std::optional<std::uint16_t> memoryFormSegment(std::string_view tail);

// Runs the start-up; nullopt when the gate stays closed (nothing printed).
std::optional<Session> buildSession(platform::Host& host);

// The request file's name without its directory: bbsId + ".REQ".
std::string requestFileName(const SessionContext& context);

}  // namespace vkfreq
