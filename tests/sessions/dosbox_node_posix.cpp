/*
 * Builds a scratch directory tree, writes a DOSBox configuration into it and runs dosbox on that
 * as a child process. The constructor fills the directories that run() later mounts as D and E, so
 * files can be placed there before a run and screens read after it.
 */
#include <chrono>
#include <fstream>
#include <stdexcept>

#include "sessions/dosbox_node.h"
#include "support/binaries.h"

namespace vkfreq::testing {

namespace fs = std::filesystem;

namespace {

std::string quotedForDosbox(const fs::path& path) {
    return "\"" + path.string() + "\"";
}

}  // namespace

std::string dosboxSessionsMissing() {
    // An empty path means the stub was not built. It is tested first, so this reason is the one
    // given when dosbox is missing too.
    if (std::string_view(VKFREQ_DOS_STUB).empty())
        return "nasm was not found when the build was configured, so VKFREQ.COM was not built "
               "(scripts/setup installs nasm)";
    if (platform::programOnSearchPath("dosbox").empty())
        return "dosbox is not installed (scripts/setup installs it)";
    return "";
}

DosboxNode::DosboxNode(const fs::path& driveC, const std::map<std::string, std::string>& stubFiles)
    : driveC_(driveC) {
    fs::create_directories(temp_.path() / "home");
    fs::create_directories(temp_.path() / "screens");
    fs::create_directories(stubDirectory());
    fs::copy_file(VKFREQ_DOS_STUB, stubDirectory() / "VKFREQ.COM");
    for (const auto& [name, bytes] : stubFiles) temp_.write("stub/" + name, bytes);
}

platform::ChildResult DosboxNode::run(std::uint16_t port, const std::vector<std::string>& commands) const {
    // DOSBox is the connecting side, so the port must already be listening. With transparent:1
    // only data bytes cross the socket, no handshake signals.
    std::string config =
        "[sdl]\noutput=surface\n[dosbox]\nmemsize=16\n[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
        "[serial]\nserial1=disabled\nserial2=nullmodem server:127.0.0.1 port:" +
        std::to_string(port) +
        " transparent:1\n[autoexec]\n"
        "mount c " +
        quotedForDosbox(driveC_) + "\nmount d " + quotedForDosbox(stubDirectory()) + "\nmount e " +
        quotedForDosbox(temp_.path() / "screens") + "\nc:\n";
    for (const std::string& command : commands) config += command + "\n";
    // Without this DOSBox would wait at its prompt until the timeout below.
    config += "exit\n";
    temp_.write("dosbox.conf", config);

    platform::ChildRequest request;
    request.program = platform::programOnSearchPath("dosbox");
    request.arguments = {"-conf", temp_.file("dosbox.conf")};
    request.environment = {{"HOME", temp_.file("home")},
                           {"SDL_VIDEODRIVER", "dummy"},
                           {"SDL_AUDIODRIVER", "dummy"},
                           {"PATH", "/usr/bin:/bin"}};
    request.workingDirectory = temp_.path();
    // Bounds a hung session; callers check timedOut before they trust the screens.
    request.timeout = std::chrono::seconds(60);
    return platform::runChildProcess(request);
}

}  // namespace vkfreq::testing
