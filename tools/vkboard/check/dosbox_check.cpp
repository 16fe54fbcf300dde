/*
 * Holds a DOSBox configuration against the settings of the bridge and reports as findings where
 * the two do not fit together. The configuration is read in one pass into a DosboxConfig, the
 * bridge's side into a Bridge that starts from defaults; the checks of the serial line and of the
 * drives then compare the two. A configuration that cannot be opened ends the check at once.
 * Bridge settings that cannot be read do not: the serial line is then held against the default
 * address, and the drives count as unknown.
 */
#include "check/dosbox_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <system_error>
#include <utility>

#include "bridge/bridge_call.h"
#include "common/command.h"
#include "common/text_output.h"
#include "platform/tcp_socket.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kOptionsVariable = "VKBOARD_BRIDGE_OPTIONS";
constexpr std::string_view kPortVariable = "VKFREQ_BRIDGE";
constexpr std::string_view kDefaultListen = "127.0.0.1:5000";
// DOSBox's nullmodem connects to this port when its line names none.
constexpr std::string_view kDosboxDefaultPort = "23";

std::string trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    // A text of blanks alone ends here, as substr would throw with npos as its start.
    if (first == std::string_view::npos)
        return "";
    return std::string(text.substr(first, text.find_last_not_of(" \t\r") - first + 1));
}

// Words split at blanks; a word in double quotes may hold blanks.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    std::string word;
    bool quoted = false;
    // Kept apart from word being empty: a pair of quotes with nothing between them is a word too,
    // an empty one.
    bool inWord = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t' || c == '\r')) {
            if (inWord)
                result.push_back(std::exchange(word, ""));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The last word has no blank behind it. A quote left open takes the rest of the text, blanks
    // included, into this word.
    if (inWord)
        result.push_back(word);
    return result;
}

// What the check knows of the bridge.
struct Bridge {
    std::string source = "the bridge's defaults";
    // Dereferenced unchecked, so kDefaultListen must remain an address that parseTcpAddress
    // accepts.
    platform::TcpAddress listen = *platform::parseTcpAddress(kDefaultListen);
    // Without a value the drives are not known, and no mount is compared. An empty map is another
    // matter: the bridge is known to map no drive.
    std::optional<bridge::DriveMap> drives;
};

// The returns after a failure or a missing variable leave listen at its default and drives unset,
// which checkDrives takes as unknown.
Bridge readBridgeSettings(FindingList& findings, const fs::path& file) {
    Bridge bridge;
    bridge.source = file.string();
    std::ifstream in(file);
    if (!in) {
        findings.add(Severity::warning, "bridge.settings-unreadable", file.string(), "",
                     "cannot be read: the bridge's settings are not known",
                     "name the bridge's settings with --bridge FILE");
        return bridge;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        if (!text.starts_with(std::string(kOptionsVariable) + "="))
            continue;
        static constexpr std::string_view kOptions[] = {"--listen", "--drive", "--key"};
        // The value in quotes, which systemd splits at blanks.
        const std::vector<std::string> quoted = words(text.substr(kOptionsVariable.size() + 1));
        const std::vector<std::string> given = words(quoted.empty() ? "" : quoted[0]);
        ParsedArguments parsed;
        try {
            parsed = parseArguments(joinOptionValues(given, kOptions), kOptions);
        } catch (const CommandError& error) {
            findings.add(
                Severity::error, "bridge.options-invalid", file.string(), linePlace(number),
                std::string(kOptionsVariable) + " holds " + error.what() + ": the bridge does not start",
                "see vkboard bridge --help");
            return bridge;
        }
        // Set before the options are looked at: a line without --drive then yields an empty map,
        // and each DOSBox mount is reported as not bridged.
        bridge.drives.emplace();
        for (const auto& [option, value] : parsed.options) {
            if (option == "--listen") {
                if (const std::optional<platform::TcpAddress> address = platform::parseTcpAddress(value))
                    bridge.listen = *address;
            } else if (option == "--drive") {
                if (const auto mapping = bridge::parseDriveMapping(value))
                    bridge.drives->emplace(mapping->first, mapping->second);
            }
        }
        return bridge;
    }
    findings.add(Severity::warning, "bridge.options-missing", file.string(), "",
                 "sets no " + std::string(kOptionsVariable),
                 "give the bridge's options there, as in /usr/share/doc/vkfreq/examples/vkboard-bridge");
    return bridge;
}

// The configuration as far as the check reads it: the serial lines, and the
// mounts and variables of [autoexec].
struct DosboxConfig {
    std::map<int, std::pair<int, std::string>> serialLines;   // port: line number, value
    std::map<char, std::pair<int, fs::path>> mounts;          // drive: line number, directory
    std::optional<std::pair<int, std::string>> portVariable;  // SET VKFREQ_BRIDGE=
};

// The current section is remembered from line to line, so a setting counts by the header above it;
// lines ahead of the first header are passed over. Where a port, a drive or the variable is set
// twice, the later line replaces the earlier.
DosboxConfig readDosboxConfig(std::istream& in) {
    DosboxConfig config;
    std::string section;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string text = trimmed(line);
        if (text.starts_with("[") && text.ends_with("]")) {
            section = upperCase(text.substr(1, text.size() - 2));
            continue;
        }
        if (section == "AUTOEXEC") {
            std::vector<std::string> command = words(text.starts_with("@") ? text.substr(1) : text);
            // The line "mount c /dos" is stored under C with /dos. The second word must be a
            // single character, which passes over switches such as -u. The cast is needed because
            // toupper is undefined for a negative char.
            if (command.size() >= 3 && upperCase(command[0]) == "MOUNT" && command[1].size() == 1)
                config.mounts[static_cast<char>(std::toupper(static_cast<unsigned char>(command[1][0])))] = {
                    number, command[2]};
            // The prefix is looked for in upper case, but the value is cut from the text as
            // written, so that a message can quote it unchanged. This relies on upperCase keeping
            // the length.
            const std::string upper = upperCase(text);
            const std::string set = "SET " + std::string(kPortVariable) + "=";
            if (upper.starts_with(set))
                config.portVariable = {number, trimmed(text.substr(set.size()))};
            continue;
        }
        const std::size_t equals = text.find('=');
        if (section != "SERIAL" || text.starts_with("#") || equals == std::string::npos)
            continue;
        const std::string key = upperCase(trimmed(text.substr(0, equals)));
        // For "Serial2 = nullmodem" the key is SERIAL2, seven characters long, and '2' - '0' gives
        // port 2. A key such as serial5 is passed over.
        if (key.size() == 7 && key.starts_with("SERIAL") && key[6] >= '1' && key[6] <= '4')
            config.serialLines[key[6] - '0'] = {number, trimmed(text.substr(equals + 1))};
    }
    return config;
}

// The value of "name:value" among the words of a serial line.
std::optional<std::string> serialOption(const std::vector<std::string>& line, std::string_view name) {
    for (const std::string& word : line) {
        if (upperCase(word).starts_with(upperCase(name) + ":"))
            return word.substr(name.size() + 1);
    }
    return std::nullopt;
}

// Asks the file system whether both paths lead to the same directory, so links and different
// spellings do not matter. On an error, such as a directory that does not exist, the answer is
// false.
bool sameDirectory(const fs::path& a, const fs::path& b) {
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// Compares the resolved paths component by component: /dos/board lies within /dos, but /dos2 does
// not, though its text begins alike.
bool liesWithin(const fs::path& inner, const fs::path& outer) {
    std::error_code error;
    const fs::path a = fs::weakly_canonical(inner, error);
    const fs::path b = fs::weakly_canonical(outer, error);
    auto [outerEnd, innerAt] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    // A trailing separator can leave an empty last component in the outer path; a mismatch there
    // still means that what stands before it matched.
    return outerEnd == b.end() || (std::next(outerEnd) == b.end() && outerEnd->empty());
}

// The tests return once the later ones would have nothing to compare. Those of transparent and
// usedtr go on instead, since a line can be wrong in both and in its address as well.
void checkSerialLine(FindingList& findings, const std::string& file, const DosboxConfig& config, int port,
                     const Bridge& bridge) {
    const std::string name = "serial" + std::to_string(port);
    const std::string wanted = name + "=nullmodem server:" + bridge.listen.host +
                               " port:" + std::to_string(bridge.listen.port) + " transparent:1";
    const auto found = config.serialLines.find(port);
    if (found == config.serialLines.end()) {
        findings.add(Severity::error, "dosbox.serial-line-missing", file, "",
                     "has no " + name + " line: VKFREQ.COM says \"DOSBox gives no serial port COM" +
                         std::to_string(port) + "\"",
                     "add " + wanted + " under [serial]");
        return;
    }
    const std::string place = linePlace(found->second.first);
    const std::vector<std::string> line = words(found->second.second);
    if (line.empty() || upperCase(line[0]) != "NULLMODEM") {
        findings.add(Severity::error, "dosbox.serial-not-nullmodem", file, place,
                     name + " is no nullmodem: it cannot reach the bridge", "write " + wanted);
        return;
    }
    const std::optional<std::string> server = serialOption(line, "server");
    if (!server) {
        findings.add(
            Severity::error, "dosbox.serial-no-server", file, place,
            name + " names no server: DOSBox then waits for a connection itself and never reaches the bridge",
            "write " + wanted);
        return;
    }
    // A missing option compares unequal to "1" just as another value does, so both are reported.
    if (serialOption(line, "transparent") != "1")
        findings.add(Severity::error, "dosbox.serial-not-transparent", file, place,
                     name +
                         " lacks transparent:1: DOSBox puts bytes of its own on the line, and VKFREQ.COM "
                         "says \"sent no frame\"",
                     "add transparent:1");
    if (serialOption(line, "usedtr") == "1")
        findings.add(
            Severity::warning, "dosbox.serial-usedtr", file, place,
            name + " has usedtr:1: DOSBox then connects at the first call and loses what that call sends",
            "leave usedtr out");
    const std::string dosboxPort = serialOption(line, "port").value_or(std::string(kDosboxDefaultPort));
    if (*server != bridge.listen.host || dosboxPort != std::to_string(bridge.listen.port)) {
        findings.add(Severity::error, "dosbox.serial-elsewhere", file, place,
                     name + " connects to " + *server + ":" + dosboxPort + ", but the bridge listens on " +
                         bridge.listen.host + ":" + std::to_string(bridge.listen.port) + " (" +
                         bridge.source + ")",
                     "make them the same");
        return;
    }
    // Tried last, when the line is known to lead to this address. It shows the state at the time
    // of the check, so the finding is a warning.
    if (!platform::connectTcp(bridge.listen))
        findings.add(Severity::warning, "bridge.not-listening", file, place,
                     "nothing listens on " + bridge.listen.host + ":" + std::to_string(bridge.listen.port) +
                         " now: DOSBox connects only when it starts",
                     "start vkboard bridge, then DOSBox");
}

void checkDrives(FindingList& findings, const std::string& file, const DosboxConfig& config,
                 const Bridge& bridge, const fs::path& boardDirectory) {
    bool boardMounted = false;
    for (const auto& [letter, mount] : config.mounts) {
        // Worked out ahead of the continue below, so the board's directory is looked for among the
        // mounts even when the bridge's drives are unknown.
        boardMounted = boardMounted || liesWithin(boardDirectory, mount.second);
        if (!bridge.drives)
            continue;
        const std::string drive(1, letter);
        const auto mapped = bridge.drives->find(letter);
        if (mapped == bridge.drives->end()) {
            findings.add(
                Severity::info, "dosbox.drive-not-bridged", file, linePlace(mount.first),
                "DOSBox mounts drive " + drive + ": from " + mount.second.string() +
                    ", which the bridge does not map: a call from that drive is refused",
                "give the bridge --drive " + drive + "=" + mount.second.string() + " if the door runs there");
        } else if (!sameDirectory(mapped->second, mount.second)) {
            findings.add(Severity::error, "dosbox.drive-elsewhere", file, linePlace(mount.first),
                         "DOSBox mounts drive " + drive + ": from " + mount.second.string() +
                             ", the bridge maps it to " + mapped->second.string() +
                             ": vkfreq would run in another directory than the door",
                         "give both the same directory");
        }
    }
    if (!boardMounted)
        findings.add(Severity::warning, "dosbox.board-not-mounted", file, "",
                     "no drive DOSBox mounts holds the board's directory " + boardDirectory.string(),
                     "mount the drive that holds it in [autoexec]");
    if (!bridge.drives)
        findings.add(Severity::info, "bridge.drives-unknown", file, "",
                     "the bridge's drives are not known (no " + std::string(kBridgeSettingsFile) + ")",
                     "give the bridge a --drive for each mount, or name its settings with --bridge FILE");
}

}  // namespace

void checkDosboxSettings(FindingList& findings, const fs::path& dosboxConfig, const fs::path& boardDirectory,
                         const std::optional<fs::path>& bridgeSettings) {
    const std::string file = dosboxConfig.string();
    std::ifstream in(dosboxConfig);
    if (!in) {
        findings.add(Severity::error, "dosbox.unreadable", file, "", "cannot be read",
                     "name the node's DOSBox configuration");
        return;
    }
    const DosboxConfig config = readDosboxConfig(in);
    const Bridge bridge = bridgeSettings ? readBridgeSettings(findings, *bridgeSettings) : Bridge{};
    // COM2 holds when the variable is not set, and also when its value is invalid, so the serial
    // line is checked in either case.
    int port = 2;
    if (config.portVariable) {
        const std::string value = upperCase(config.portVariable->second);
        // A value of "com3" gives '3' - '0' = 3; COM5 and COM10 are refused.
        if (value.size() == 4 && value.starts_with("COM") && value[3] >= '1' && value[3] <= '4') {
            port = value[3] - '0';
        } else {
            findings.add(Severity::error, "dosbox.port-variable-invalid", file,
                         linePlace(config.portVariable->first),
                         std::string(kPortVariable) + " is " + tool::quoted(config.portVariable->second) +
                             ": VKFREQ.COM says it must be COM1, COM2, COM3 or COM4",
                         "set it to the port of the serial line");
        }
    }
    checkSerialLine(findings, file, config, port, bridge);
    checkDrives(findings, file, config, bridge, boardDirectory);
}

}  // namespace vkfreq::tool
