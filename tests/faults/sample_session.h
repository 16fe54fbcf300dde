// The sample board of one caller's door session, for the suites that run its
// modes again and again: in a temporary directory, which is the current
// directory while it lives, with the environment the door gives vkfreq.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/sample_board.h"
#include "platform/host.h"
#include "session/session_context.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {

// The session's files as board images name them.
namespace session_files {
extern const std::string kList;
extern const std::string kUsers;
extern const std::string kQueue;
extern const std::string kReport;
extern const std::string kCallerLog;
extern const std::string kIndexLog;
extern const std::string kWork;  // the packet work directory, with its "/"
extern const std::string kAttached;
extern const std::string kSessionText;
extern const std::string kUnfinishedCopy;
extern const std::string kPark;  // the park directory of the sessions with one, with its "/"
// The request lists among the files: the node's and the parked.
bool isListFile(std::string_view file);
}  // namespace session_files

class SampleSession {
public:
    // The park directory of the board's nodes, when `parking`: "PARK" below
    // the board, named relative to it.
    static constexpr std::string_view kParkDirectory = "PARK";
    // The caller online after the sample's caller, in the sessions with a park.
    static constexpr std::string_view kNextCaller = "JANE ROE";

    explicit SampleSession(bool batchTransfer, bool parking = false);
    SampleSession(const SampleSession&) = delete;
    SampleSession& operator=(const SampleSession&) = delete;

    const std::filesystem::path& root() const { return root_; }
    const kit::SampleBoard& sample() const { return sample_; }

    // Mode 'U', 'D' or 'R' over `host`, as the door starts it.
    void run(platform::Host& host, char mode) const;
    // The mode over a quiet host of the system, then what happens before the
    // next one: the sysop removes a file before delivery, the protocol sends
    // the queue after a batch delivery.
    void runAndAdvance(char mode) const;
    // For a session with a park: the sample caller's whole session leaves
    // his list, in which requests wait, in the node; then the next caller
    // comes online, whose list waits parked, holding the records of an
    // earlier session of hers with the same requests. Without `replyPacket`
    // her reply packet brings no request file.
    void startNextCallersSession(bool replyPacket);

private:
    void startSessions();

    TempDir temp_;
    std::filesystem::path root_;
    kit::SampleBoard sample_;
    std::vector<std::unique_ptr<ScopedEnvironment>> environment_;
    std::optional<ScopedWorkingDirectory> workingDirectory_;
    std::map<char, Session> sessions_;
};

}  // namespace vkfreq::testing
