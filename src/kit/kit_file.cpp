#include "kit/kit_file.h"

#include <stdexcept>
#include <string>

#include "text/textio.h"

namespace vkfreq::kit {

void writeKitFile(platform::Host& host, std::string_view name, std::string_view bytes) {
    OpenFile file(host, name, platform::OpenMode::create, false);
    if (!file.isOpen() || !file.writeBlock(bytes)) {
        throw std::runtime_error("cannot write " + std::string(name) + ": " + host.lastFailure());
    }
}

void makeKitDirectories(platform::Host& host, const std::string& root, std::string_view relative) {
    std::string path = root;
    std::string_view rest = relative;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        path += "/" + std::string(rest.substr(0, slash));
        if (!host.makeDirectory(path))
            throw std::runtime_error("cannot create the directory " + path + ": " + host.lastFailure());
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    }
}

}  // namespace vkfreq::kit
