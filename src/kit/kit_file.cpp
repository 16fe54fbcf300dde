#include "kit/kit_file.h"

#include <stdexcept>
#include <string>

namespace vkfreq::kit {

void writeKitFile(platform::ToolHost& host, std::string_view name, std::string_view bytes) {
    const platform::Outcome<platform::Done> written = host.writeWholeFile(name, bytes);
    if (!written)
        throw std::runtime_error("cannot write " + std::string(name) + ": " + written.reason());
}

void makeKitDirectory(platform::ToolHost& host, std::string_view name) {
    const platform::Outcome<platform::Done> made = host.makeDirectory(name);
    if (!made)
        throw std::runtime_error("cannot create the directory " + std::string(name) + ": " + made.reason());
}

void makeKitDirectories(platform::ToolHost& host, const std::string& root, std::string_view relative) {
    std::string path = root;
    std::string_view rest = relative;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        path += "/" + std::string(rest.substr(0, slash));
        makeKitDirectory(host, path);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
}

}  // namespace vkfreq::kit
