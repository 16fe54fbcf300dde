/*
 * Starts the bridge as a background process and learns its port from what it logs. The constructor
 * puts together arguments and environment, starts the program, waits for the listening line and
 * reads the port behind it. A helper lays out a directory with a copied vkboard and a shell script
 * as its vkfreq.
 */
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "support/binaries.h"
#include "support/running_bridge.h"

namespace vkfreq::testing {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kListening = "listening on 127.0.0.1:";

}  // namespace

RunningBridge::RunningBridge(const fs::path& log, const std::vector<std::string>& arguments,
                             const fs::path& vkboard, const fs::path& launcher) {
    std::vector<std::string> all = {"bridge", "--listen", "127.0.0.1:0"};
    // With a launcher, that is the program started, and vkboard becomes its first argument, ahead
    // of "bridge".
    if (!launcher.empty())
        all.insert(all.begin(), vkboard.string());
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::string> environment;
    if (const char* path = std::getenv("PATH"))
        environment["PATH"] = path;
    for (const char* name : {"HOME", "TMPDIR", "VKFREQ_WINEPREFIX"}) {
        if (const char* value = std::getenv(name))
            environment[name] = value;
    }
    program_ =
        std::make_unique<BackgroundProgram>(launcher.empty() ? vkboard : launcher, all, environment, log);
    const std::optional<std::string> written =
        program_->awaitLog(std::string(kListening), std::chrono::seconds(60));
    // Without the listening line there is no port to give out, so the log goes into the error
    // instead.
    if (!written)
        throw std::runtime_error("vkboard bridge did not start: " + program_->log());
    // Parsing stops at the first byte that is no digit, so log text after the port does no harm.
    const std::size_t at = written->find(kListening) + kListening.size();
    std::from_chars(written->data() + at, written->data() + written->size(), port_);
}

fs::path vkboardBeside(const fs::path& directory, const std::string& script) {
    fs::create_directories(directory);
    fs::copy_file(vkboardBinary(), directory / "vkboard");
    std::ofstream(directory / "vkfreq", std::ios::binary) << "#!/bin/sh\n" << script;
    fs::permissions(directory / "vkfreq", fs::perms::owner_all);
    return directory / "vkboard";
}

}  // namespace vkfreq::testing
