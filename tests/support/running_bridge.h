// vkboard bridge in the background for a test, the way a sysop starts it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/background_program.h"

namespace vkfreq::testing {

// vkboard bridge in the background, listening on a free port of 127.0.0.1.
class RunningBridge {
public:
    // `vkboard` is the program to start (a copy may stand beside another
    // vkfreq), through `launcher` when one is named (Wine); the arguments
    // follow "bridge --listen 127.0.0.1:0".
    RunningBridge(const std::filesystem::path& log, const std::vector<std::string>& arguments,
                  const std::filesystem::path& vkboard, const std::filesystem::path& launcher = {});
    std::uint16_t port() const { return port_; }
    std::string log() const { return program_->log(); }
    BackgroundProgram& program() { return *program_; }

private:
    std::unique_ptr<BackgroundProgram> program_;
    std::uint16_t port_ = 0;
};

// A copy of vkboard in `directory` (made), beside a vkfreq that is the shell
// script `script`: the bridge runs the vkfreq beside it, so a test can make
// vkfreq slow or watch it run. Returns the copy's path.
std::filesystem::path vkboardBeside(const std::filesystem::path& directory, const std::string& script);

}  // namespace vkfreq::testing
