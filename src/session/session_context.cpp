/*
 * Decides whether a run may start and gathers the values it works with. The door data comes from
 * the interface file or, only when that file does not exist, from memory at a segment named on the
 * command line. Without door data or the node file, buildSession returns nullopt before it prints.
 * Values then flow from the door's strings and words, and last from the node file, into a
 * SessionContext that is returned together with the door.
 */
#include "session/session_context.h"

#include <algorithm>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {
namespace {

constexpr std::string_view kMemoryMarker = "IP=";
constexpr std::string_view kMemoryMarkerWithBlank = "IP ";
// memoryFormSegment skips kMemoryMarker.size() characters whichever form was found, so both
// markers must be equally long.
static_assert(kMemoryMarker.size() == kMemoryMarkerWithBlank.size());
constexpr std::string_view kBatchRequest = "/BATCH";
constexpr std::string_view kBatchProtocolMark = "BATCH";
constexpr std::string_view kUserNameLabel = "User name: ";
// Protocol letter A is protocol 1.
constexpr int kProtocolLetterBase = 64;
constexpr std::int32_t kSecondsPerMinute = 60;

// 1-based position of the memory-form marker in the upper-cased command
// line; 0 when there is none.
std::size_t memoryMarkerPosition(std::string_view upperTail) {
    // The form with the equals sign wins wherever it stands; the blank form counts only when the
    // other is absent.
    std::size_t position = findText(1, upperTail, kMemoryMarker);
    return position > 0 ? position : findText(1, upperTail, kMemoryMarkerWithBlank);
}

}  // namespace

std::optional<std::uint16_t> memoryFormSegment(std::string_view tail) {
    const std::size_t marker = memoryMarkerPosition(upperCase(tail));
    if (marker == 0)
        return std::nullopt;
    // The upper-cased copy is as long as the original, so its 1-based position fits the original
    // too. In "G IP=&H9F00" the marker is 3, the number starts at index 3 - 1 + 3 = 5, and the
    // result is hexadecimal 9F00.
    return static_cast<std::uint16_t>(parseInteger(tail.substr(marker - 1 + kMemoryMarker.size())));
}

std::string ownerName(const SessionContext& context) {
    return fixedWidth(context.userName, node_file::kUserNameWidth);
}

std::string requestFileName(const SessionContext& context) {
    return context.bbsId + std::string(kRequestFileSuffix);
}

std::optional<Session> buildSession(platform::Host& host) {
    const std::string tail = host.commandTail();
    const std::string upperTail = upperCase(tail);

    std::optional<DoorInterface> door;
    std::optional<std::uint16_t> segment;
    if (host.fileExists(kDoorInterfaceFile)) {
        // A file that exists but cannot be read closes the gate, whatever the
        // command line says.
        door = DoorInterface::loadInterfaceFile(host);
    } else {
        segment = memoryFormSegment(tail);
    }
    if (!host.fileExists(kNodeFile))
        return std::nullopt;
    if (segment)
        door = DoorInterface::locateInterfaceInMemory(host, *segment);
    if (!door)
        return std::nullopt;

    SessionContext context;
    context.modeLetter = upperCase(tail.substr(0, 1));

    host.writeStandardOutput(std::string(kUserNameLabel) + door->fetchString(door::kCallerNameString) +
                             std::string(kLineEnd));

    // The word is taken as signed before it is widened, so 65535 counts as -1 minute and gives -60
    // seconds.
    context.secondsLeft =
        std::int32_t{static_cast<std::int16_t>(door->fetchWord(door::kMinutesLeftWord))} * kSecondsPerMinute;
    const std::string doorHomeDir = door->fetchString(door::kDoorHomeDirString);
    const std::string packetWorkDir = door->fetchString(door::kPacketWorkDirString);
    const std::string bbsId = door->fetchString(door::kBbsIdString);
    context.protocolIndex = static_cast<std::int16_t>(
        firstCharCode(door->fetchString(door::kProtocolLetterString)) - kProtocolLetterBase);
    if (findText(1, upperTail, kBatchRequest) > 0) {
        // An empty protocol letter names entry -244, which the table does not
        // hold: such a protocol is no batch protocol.
        const std::string description =
            door->fetchString(door::protocolDescriptionString(context.protocolIndex));
        context.batchTransfer = findText(1, upperCase(description), kBatchProtocolMark) > 0;
    }
    context.nodeNumber = static_cast<std::int16_t>(door->fetchWord(door::kNodeNumberWord));
    context.nodeText = decimalText(context.nodeNumber);
    // nodeText must be set by now: it takes the place of the first "#" in each of these three
    // strings.
    context.doorHomeDir = replaceFirstHash(doorHomeDir, context.nodeText);
    context.packetWorkDir = replaceFirstHash(packetWorkDir, context.nodeText);
    context.bbsId = replaceFirstHash(bbsId, context.nodeText);
    context.userSecurity = static_cast<std::int16_t>(door->fetchWord(door::kUserSecurityWord));

    NodeFileFields node = readNodeFile(host);
    context.graphicsMode = node.graphicsMode;
    context.languageExtension = std::move(node.languageExtension);
    context.userName = std::move(node.userName);

    return Session{std::move(context), std::move(*door)};
}

}  // namespace vkfreq
