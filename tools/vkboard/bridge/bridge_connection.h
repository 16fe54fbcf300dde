// One DOSBox's connection to the bridge: the calls of its stub, one after
// the other, for as long as that DOSBox runs (it connects once, when it
// starts).
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "bridge/bridge_call.h"
#include "platform/host.h"
#include "platform/tcp_socket.h"

namespace vkfreq::tool::bridge {

struct BridgeSettings {
    DriveMap drives;  // each directory as resolved at the start
    std::optional<std::string> key;
    std::filesystem::path vkfreq;
    // Variables of the bridge's own environment that vkfreq gets (PATH).
    std::map<std::string, std::string> ownEnvironment;
    // The stub gives up after 5 seconds of silence.
    std::chrono::milliseconds keepAlive{1000};
    std::chrono::milliseconds memoryAnswerWait{5000};
    // A vkfreq that runs this long is stuck; a long copy takes far less.
    std::chrono::milliseconds vkfreqTimeout{std::chrono::hours(1)};
    // Connections served at once, one a DOSBox: far more nodes than a board
    // runs, and a bound on the threads that local programs which connect
    // and wait can hold.
    std::size_t mostConnections = 64;
};

// One line at a time on the bridge's standard error, from every connection;
// or, for a bridge inside another command, kept until that takes them.
class BridgeLog {
public:
    explicit BridgeLog(std::ostream& out) : out_(&out) {}
    BridgeLog() = default;
    void line(const std::string& text);
    // The lines kept since the last call.
    std::string takeLines();

private:
    std::mutex mutex_;
    std::ostream* out_ = nullptr;
    std::string kept_;
};

// Serves the connection until the DOSBox closes it, it breaks the protocol,
// or `stop` says so while no call runs. `host` serves the program's reader
// of the door interface in memory form.
void serveConnection(platform::TcpStream stream, const BridgeSettings& settings, BridgeLog& log,
                     platform::Host& host, const std::function<bool()>& stop);

// Serves every connection the listener takes, each in a thread of its own,
// until `stop` says so; then waits for the calls that run. A connection past
// the settings' most is closed at once.
void serveConnections(platform::TcpListener& listener, const BridgeSettings& settings, BridgeLog& log,
                      platform::Host& host, const std::function<bool()>& stop);

}  // namespace vkfreq::tool::bridge
