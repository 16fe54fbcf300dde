// The door's interface file and the board's node file, through the start-up
// and every read of the interface's catalogue.
//
// Input: a 16-bit little-endian length, that many bytes of VEKTA4.API, and
// the rest as PCBOARD.SYS.
#include <cstddef>
#include <cstdint>

#include "board_harness.h"
#include "text/text.h"

namespace vkfreq::fuzz {
namespace {

constexpr std::size_t kLengthPrefix = 2;

HarnessHost& startupHost() {
    return hostInEmptyDirectory("startup");
}

// These checks hold for whatever bytes the two files contain, so a failure points at the start-up
// code and not at an odd input.
void requireSessionSound(const Session& session) {
    const SessionContext& context = session.context;
    // The letter is the U of the command tail set once in LLVMFuzzerInitialize; no input byte may
    // change it.
    require(context.modeLetter == "U", "the mode letter comes from the command line");
    require(context.userName.size() <= node_file::kUserNameWidth, "the user name is at most its field");
    require(context.languageExtension.size() <= node_file::kLanguageWidth &&
                context.languageExtension == trimRight(context.languageExtension),
            "the language extension is its field, trimmed");
    require(context.nodeText == decimalText(context.nodeNumber), "the node text is the node number");
    require(ownerName(context).size() == request_list::kHeaderSize, "the list's owner fills its header");
}

// Every word and string the modes read, the current protocol's group
// included. However the links point, each walk ends.
void fetchCatalogue(const Session& session) {
    // The words' values are dropped because any value is allowed; the calls only have to return.
    const DoorInterface& door = session.door;
    for (int word : {kStringTableSegmentWord, kSecondBlockSegmentWord, door::kNodeNumberWord,
                     door::kUserSecurityWord, door::kTransferRateWord, door::kMinutesLeftWord}) {
        static_cast<void>(door.fetchWord(word));
    }
    const int protocol = session.context.protocolIndex;
    for (int string : {door::kDoorHomeDirString, door::kPacketWorkDirString, door::kEstimateLowerString,
                       door::kEstimateUpperString, door::kCallerNameString, door::kProtocolLetterString,
                       door::kBbsIdString, door::protocolDescriptionString(protocol),
                       door::protocolLogVariableString(protocol)}) {
        const std::string text = door.fetchString(string);
        const DoorInterface::LinkWalk walk = door.walkLinks(string);
        const std::set<int> distinct(walk.entries.begin(), walk.entries.end());
        // A set drops repeats, so a walk over entries 5, 300, 5 would give two distinct entries
        // against three read and fail here.
        require(distinct.size() == walk.entries.size(), "a walk reads no entry twice");
        require(!walk.cycle || text.empty(), "a walk that comes back to an entry gives the empty text");
    }
}

}  // namespace
}  // namespace vkfreq::fuzz

using namespace vkfreq;
using namespace vkfreq::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    keepPathsAbsolute(argc, argv);
    // Set once for all runs. requireSessionSound compares the mode letter with this tail, so the
    // two must change together.
    startupHost().setCommandTail("U /BATCH");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    HarnessHost& host = startupHost();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // The length is capped at what follows the prefix: with 12 input bytes and a prefix of 300,
    // the interface file gets 10 bytes and the node file none. An input shorter than the prefix
    // gives two empty files.
    const std::size_t apiLength = std::min<std::size_t>(unpackUint16(input.substr(0, kLengthPrefix)),
                                                        input.size() - std::min(input.size(), kLengthPrefix));
    // substr throws when its start lies past the end, so an input of 0 or 1 bytes needs this cap.
    const std::string_view rest = input.substr(std::min(input.size(), kLengthPrefix));
    kit::writeKitFile(host, kDoorInterfaceFile, rest.substr(0, apiLength));
    kit::writeKitFile(host, kNodeFile, rest.substr(apiLength));
    // Taken after both files are written, so they belong to the state that start-up must leave
    // alone.
    const Listing before = listWorkDirectory();

    const std::optional<Session> session = buildSession(host);
    require(session.has_value(), "a readable interface file and a node file open the gate");
    requireSessionSound(*session);
    fetchCatalogue(*session);

    requireAllFilesClosed(host);
    // The empty list allows no changed file at all.
    requireOnlyChanged(before, listWorkDirectory(), {});
    return 0;
}
