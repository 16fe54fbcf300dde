/*
 * Decides from a call's raw text whether and where it may run, and with which variables. The
 * functions keep no state between calls: the connection code asks for key, mode and directory in
 * turn, then builds the environment from the same request. Directory lookups touch the host's file
 * system; the other functions work on their arguments alone.
 */
#include "bridge/bridge_call.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#include "text/text.h"

namespace vkfreq::tool::bridge {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDriveVariablePrefix = "VKFREQ_DRIVE_";

// Loader and C library variables that a process started for someone else
// must not take from them (the set a set-user-ID program drops).
constexpr std::array<std::string_view, 16> kLoaderVariables = {
    "GCONV_PATH", "GETCONF_DIR", "GLIBC_TUNABLES",   "HOSTALIASES", "LOCALDOMAIN", "LOCPATH", "MALLOC_TRACE",
    "NIS_PATH",   "NLSPATH",     "RESOLV_HOST_CONF", "RES_OPTIONS", "TMPDIR",      "TZDIR",   "PATH",
    "SYSTEMROOT", "WINDIR"};
constexpr std::array<std::string_view, 3> kLoaderPrefixes = {"LD_", "DYLD_", "MALLOC_"};
constexpr std::array<std::string_view, 2> kBridgeVariables = {"VKFREQ_DOOR_MEMORY", "COMSPEC"};

bool isSeparator(char c) {
    return c == '\\' || c == '/';
}

// The entry of `directory` that `component` names: as written, else the
// first in byte order that equals it without regard to letter case.
std::optional<fs::path> entryNamed(const fs::path& directory, const std::string& component) {
    std::error_code error;
    // The exact spelling wins, so the directory is scanned only when no entry has it.
    if (fs::exists(directory / component, error))
        return directory / component;
    const std::string wanted = upperCase(component);
    std::optional<std::string> found;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        // Keeping the smallest name makes the result independent of the order in which the host
        // lists entries. For "node1" with both "Node1" and "NODE1" present, "NODE1" is chosen, as
        // 'O' sorts before 'o'.
        if (upperCase(name) == wanted && (!found || name < *found))
            found = name;
    }
    if (!found)
        return std::nullopt;
    return directory / *found;
}

// Compares whole path components, not characters: /srv/bbs/c lies within /srv/bbs, but /srv/bbs2
// does not. A directory also lies within itself. Both paths must be resolved beforehand, since
// `..` would count as an ordinary component here.
bool liesWithin(const fs::path& inner, const fs::path& outer) {
    auto [outerEnd, innerAt] = std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end());
    return outerEnd == outer.end();
}

}  // namespace

std::optional<std::pair<char, fs::path>> parseDriveMapping(std::string_view text) {
    // At least three characters are needed, so "C=" without a directory is refused. Whether the
    // directory exists is left to the caller.
    if (text.size() < 3 || text[1] != '=' || !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    return std::pair<char, fs::path>(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))),
                                     fs::path(std::string(text.substr(2))));
}

std::variant<fs::path, Refusal> hostDirectory(const DriveMap& drives, std::string_view dosDirectory) {
    const Refusal outside{"the directory " + std::string(dosDirectory) + " lies on no drive of the bridge"};
    if (dosDirectory.size() < 2 || dosDirectory[1] != ':')
        return outside;
    const auto drive =
        drives.find(static_cast<char>(std::toupper(static_cast<unsigned char>(dosDirectory[0]))));
    if (drive == drives.end())
        return outside;
    fs::path directory = drive->second;
    std::string_view rest = dosDirectory.substr(2);
    // Walks "\PCB\NODE1" component by component. The leading separator yields an empty component,
    // which is skipped, as are doubled and trailing ones; "C:" alone therefore stands for the
    // drive's own directory.
    while (!rest.empty()) {
        const auto end = std::find_if(rest.begin(), rest.end(), isSeparator);
        const std::string component(rest.begin(), end);
        rest.remove_prefix(static_cast<std::size_t>(end - rest.begin()));
        if (!rest.empty())
            rest.remove_prefix(1);
        if (component.empty())
            continue;
        std::optional<fs::path> entry = entryNamed(directory, component);
        if (!entry)
            return Refusal{"the directory " + std::string(dosDirectory) + " is not there on the host"};
        directory = std::move(*entry);
    }
    std::error_code error;
    // The walk accepts `..` and links like other entries, so the place is known only after
    // canonical(). The containment test below has to use this resolved path, not the one put
    // together above.
    fs::path resolved = fs::canonical(directory, error);
    if (error || !fs::is_directory(resolved, error))
        return Refusal{"the directory " + std::string(dosDirectory) + " is not there on the host"};
    // Any mapped drive will do, not just the one named. With C=/srv/c and D=/srv/d, "C:\..\d"
    // resolves to /srv/d and is accepted, while "C:\.." gives /srv and is refused. A root that
    // cannot be resolved is passed over.
    for (const auto& [letter, root] : drives) {
        const fs::path resolvedRoot = fs::canonical(root, error);
        if (!error && liesWithin(resolved, resolvedRoot))
            return resolved;
    }
    return outside;
}

std::variant<char, Refusal> modeOf(std::string_view tail) {
    // Only the first character after blanks and tabs counts, so " upload" gives U. An empty tail
    // gives '\0', which ends in the refusal.
    const std::size_t first = tail.find_first_not_of(" \t");
    const char letter = first == std::string_view::npos
                            ? '\0'
                            : static_cast<char>(std::toupper(static_cast<unsigned char>(tail[first])));
    if (letter == 'U' || letter == 'D' || letter == 'R')
        return letter;
    return Refusal{"the mode must be U, D or R"};
}

std::string keyText(std::string_view bytes) {
    // Ends at the first CR, LF or Ctrl-Z, so "abc\r\n" gives "abc". Without any of them the whole
    // text is the key.
    return std::string(bytes.substr(0, bytes.find_first_of("\r\n\x1A")));
}

bool sameKey(std::string_view expected, std::string_view given) {
    // Every byte of the longer one is looked at, whatever the others hold.
    const std::size_t length = std::max(expected.size(), given.size());
    // Starts at 1 for unequal lengths, because the shorter key is padded with zeros below: "ab"
    // and "ab" followed by a NUL would otherwise show no difference.
    unsigned difference = expected.size() == given.size() ? 0 : 1;
    for (std::size_t i = 0; i < length; ++i) {
        const auto a = static_cast<unsigned char>(i < expected.size() ? expected[i] : 0);
        const auto b = static_cast<unsigned char>(i < given.size() ? given[i] : 0);
        difference |= static_cast<unsigned>(a ^ b);
    }
    return difference == 0;
}

bool bridgeOwnsVariable(std::string_view name) {
    // DOS names are upper case, Windows compares them without case: a
    // lower-case spelling must not slip past.
    const std::string upper = upperCase(name);
    auto startsWith = [&](std::string_view prefix) { return std::string_view(upper).starts_with(prefix); };
    return startsWith(kDriveVariablePrefix) || std::ranges::any_of(kLoaderPrefixes, startsWith) ||
           std::ranges::find(kLoaderVariables, upper) != kLoaderVariables.end() ||
           std::ranges::find(kBridgeVariables, upper) != kBridgeVariables.end();
}

std::map<std::string, std::string> vkfreqEnvironment(const CallRequest& call, const DriveMap& drives,
                                                     const std::map<std::string, std::string>& own,
                                                     const fs::path& memoryImage) {
    // Later steps overwrite earlier ones: the DOS side's variables go in first, then the bridge's
    // own, the drives and the memory image.
    std::map<std::string, std::string> environment;
    for (const std::string& entry : call.environment) {
        // The first '=' divides name and value, so "A=B=C" gives A the value "B=C".
        const std::size_t equals = entry.find('=');
        const std::string name = entry.substr(0, equals);
        if (!bridgeOwnsVariable(name))
            environment[name] = entry.substr(equals + 1);
    }
    for (const auto& [name, value] : own) environment[name] = value;
    for (const auto& [letter, root] : drives)
        environment[std::string(kDriveVariablePrefix) + letter] = root.string();
    if (!memoryImage.empty())
        environment["VKFREQ_DOOR_MEMORY"] = memoryImage.string();
    return environment;
}

}  // namespace vkfreq::tool::bridge
