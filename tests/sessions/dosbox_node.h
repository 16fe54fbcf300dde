// A board node inside a real DOSBox whose door calls VKFREQ.COM, and the
// vkboard bridge it calls: DOSBox runs headless, with a home and a
// configuration of its own in a temporary directory, so nothing of the
// user's is read or written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/child_process.h"
#include "support/running_bridge.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {

// Why DOSBox sessions cannot run on this machine (no dosbox, no nasm when the
// build was configured); empty when they can.
std::string dosboxSessionsMissing();

class DosboxNode {
public:
    // DOSBox's drive C is `driveC`; drive D holds VKFREQ.COM (and what
    // `stubFiles` adds, such as VKFREQ.KEY), drive E the screens.
    DosboxNode(const std::filesystem::path& driveC, const std::map<std::string, std::string>& stubFiles = {});

    // Runs DOSBox with COM2 connected to the port and `commands` as its
    // start-up batch (after the mounts and "C:"), until DOSBox ends.
    platform::ChildResult run(std::uint16_t port, const std::vector<std::string>& commands) const;
    // A screen that a command wrote with "> E:\NAME".
    std::string screen(std::string_view name) const { return temp_.read("screens/" + std::string(name)); }
    void putScreenFile(std::string_view name, std::string_view bytes) const {
        temp_.write("screens/" + std::string(name), bytes);
    }
    // The directory of drive D.
    std::filesystem::path stubDirectory() const { return temp_.path() / "stub"; }

private:
    TempDir temp_;
    std::filesystem::path driveC_;
};

}  // namespace vkfreq::testing
