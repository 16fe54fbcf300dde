// The demo's door inside DOSBox: each mode runs as VKFREQ.COM in a headless
// DOSBox whose serial port reaches a vkboard bridge of the demo's own, which
// runs the vkfreq beside vkboard.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "bridge/bridge_connection.h"
#include "bridge/private_directory.h"
#include "common/command.h"
#include "kit/sample_board.h"
#include "platform/tcp_socket.h"

namespace vkfreq::tool {

class DosboxDoor {
public:
    // DOSBox and VKFREQ.COM; CommandError when DOSBox is not installed
    // (saying how to install it) or VKFREQ.COM is not beside vkboard.
    struct Tools {
        std::filesystem::path dosbox;
        std::filesystem::path stub;
    };
    static Tools findTools(const CommandContext& context);

    DosboxDoor(CommandContext& context, const kit::SampleBoard& board);
    // Stops the bridge.
    ~DosboxDoor();
    DosboxDoor(const DosboxDoor&) = delete;
    DosboxDoor& operator=(const DosboxDoor&) = delete;

    // What VKFREQ.COM printed for the mode's command line, inside DOSBox.
    std::string runMode(char mode);
    // The lines the bridge wrote since the last call.
    std::string bridgeLines();

private:
    CommandContext& context_;
    const kit::SampleBoard& board_;
    bridge::PrivateDirectory work_;
    Tools tools_;
    bridge::BridgeSettings settings_;
    std::optional<platform::TcpListener> listener_;
    bridge::BridgeLog log_;
    std::atomic<bool> stop_{false};
    std::function<bool()> stopWhen_;
    std::thread server_;
};

}  // namespace vkfreq::tool
