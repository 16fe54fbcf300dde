// vkboard bridge: serves VKFREQ.COM, the DOS side that a door inside DOSBox
// calls as it would call vkfreq. Each DOSBox connects once, through its
// emulated serial port, when it starts; each call runs the vkfreq beside this
// program in the host directory of the DOS current directory.
#include <filesystem>
#include <system_error>

#include "bridge/bridge_connection.h"
#include "common/command.h"
#include "common/file_text.h"
#include "common/input_file.h"
#include "platform/stop_signals.h"
#include "platform/tcp_socket.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;
using bridge::BridgeSettings;

// runBridge dereferences the parsed form of this text without a test, so it must stay an address
// that parseTcpAddress accepts.
constexpr std::string_view kDefaultListen = "127.0.0.1:5000";
constexpr std::int64_t kMostConnections = 1024;
// What vkfreq takes from the bridge's own environment: the search path (the
// DOS side's names DOS directories), and on Windows the system's directory,
// which the system's libraries need.
constexpr std::string_view kOwnVariables[] = {"PATH", "SystemRoot"};

// Turns the options into settings and throws a CommandError at the first one that does not hold.
// `address` comes in with the default and changes only when --listen is given; of several --listen
// options the last one stands. Each --drive adds a mapping instead.
BridgeSettings settingsFrom(CommandContext& context, const ParsedArguments& parsed,
                            platform::TcpAddress& address) {
    BridgeSettings settings;
    for (const auto& [option, value] : parsed.options) {
        if (option == "--listen") {
            std::optional<platform::TcpAddress> given = platform::parseTcpAddress(value);
            if (!given)
                throw CommandError(
                    "--listen takes an IPv4 address and a port, such as 127.0.0.1:5000, not '" + value + "'");
            address = *given;
        } else if (option == "--drive") {
            auto mapping = bridge::parseDriveMapping(value);
            if (!mapping)
                throw CommandError("--drive takes a letter, = and a directory, such as C=/srv/bbs/c, not '" +
                                   value + "'");
            std::error_code error;
            // Resolved once at the start, so a relative directory is taken from where vkboard was
            // started and the log shows the full path.
            const fs::path directory = fs::canonical(mapping->second, error);
            if (error || !fs::is_directory(directory, error))
                throw CommandError("--drive " + value + ": no such directory");
            // parseDriveMapping has upper-cased the letter, so c=/a and C=/b collide here. emplace
            // would keep the first mapping and drop the second without a word, hence the error.
            if (!settings.drives.emplace(mapping->first, directory).second)
                throw CommandError("--drive " + value + ": drive " + std::string(1, mapping->first) +
                                   " is mapped twice");
        } else if (option == "--connections") {
            // Both ends are allowed: 1 and 1024 pass, 0 and 1025 do not.
            const std::optional<std::int64_t> most = numberAsWritten(value, 1, kMostConnections);
            if (!most)
                throw CommandError("--connections takes a number from 1 to " +
                                   std::to_string(kMostConnections) + ", not '" + value + "'");
            settings.mostConnections = static_cast<std::size_t>(*most);
        } else if (option == "--key") {
            // Goes through the same keyText as the key of a call, so a line end in the key file
            // makes no difference to the comparison. Without --key, settings.key stays unset and
            // calls are not asked for one.
            const std::string key = bridge::keyText(readInput(context.tools, context.in, value));
            if (key.empty() || key.size() > bridge::frame::kMaxKey)
                throw CommandError("--key " + value + ": the key is its first line, of 1 to 64 bytes");
            settings.key = key;
        }
    }
    // Without a drive hostDirectory would refuse every call, so the bridge does not start.
    if (settings.drives.empty())
        throw CommandError("expects at least one --drive LETTER=DIR");
    settings.vkfreq = context.vkfreqProgram;
    std::error_code error;
    // Tested before listening, so a missing program shows at the start and not at the first call.
    // Starting it can still fail later, which the connection reports as a refusal.
    if (!fs::is_regular_file(settings.vkfreq, error))
        throw CommandError("there is no vkfreq beside vkboard (" + settings.vkfreq.string() + ")");
    for (const std::string_view name : kOwnVariables) {
        // An unset variable and an empty one are treated alike: neither is passed on. The DOS
        // side's own PATH and SYSTEMROOT are dropped by bridgeOwnsVariable, so these values are
        // the ones vkfreq gets.
        if (std::string value = context.host.environmentValue(name); !value.empty())
            settings.ownEnvironment[std::string(name)] = std::move(value);
    }
    return settings;
}

std::string drivesText(const bridge::DriveMap& drives) {
    std::string text;
    // Gives, for example, "C: /srv/bbs/c, D: /srv/bbs/d", in the order of the letters because the
    // map is sorted.
    for (const auto& [letter, directory] : drives)
        text += (text.empty() ? "" : ", ") + std::string(1, letter) + ": " + directory.string();
    return text;
}

}  // namespace

int runBridge(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--listen", "--drive", "--key", "--connections"};
    const ParsedArguments parsed = parseArguments(joinOptionValues(arguments, kOptions), kOptions);
    if (!parsed.operands.empty())
        throw CommandError("takes no operands, only options");
    platform::TcpAddress address = *platform::parseTcpAddress(kDefaultListen);
    const BridgeSettings settings = settingsFrom(context, parsed, address);

    // Set up before the listener opens, so that a stop request is noticed through stopRequested()
    // from the first connection on.
    platform::catchStopSignals();
    std::string error;
    std::optional<platform::TcpListener> listener = platform::TcpListener::open(address, error);
    if (!listener)
        throw CommandError("cannot listen on " + address.host + ":" + std::to_string(address.port) + ": " +
                           error);
    bridge::BridgeLog log(context.err);
    // The port is asked of the listener because it can differ from the one requested: for port 0
    // the system picks a free one.
    log.line("vkboard bridge: listening on " + address.host + ":" + std::to_string(listener->port()) +
             " for " + drivesText(settings.drives) + (settings.key ? ", with a key" : ""));

    // Blocks until a stop is requested and returns after joining its threads. They use settings,
    // log and the host by reference, so these must live until then.
    bridge::serveConnections(*listener, settings, log, context.host,
                             [] { return platform::stopRequested(); });
    log.line("vkboard bridge: stopped");
    return kExitOk;
}

}  // namespace vkfreq::tool
