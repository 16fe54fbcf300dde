#include "kit/kit_file.h"

#include <stdexcept>
#include <string>

#include "session/textio.h"

namespace vkfreq::kit {

void writeKitFile(platform::Host& host, std::string_view name, std::string_view bytes) {
    OpenFile file(host, name, platform::OpenMode::create, false);
    if (!file.isOpen() || !file.writeBlock(bytes)) {
        throw std::runtime_error("cannot write " + std::string(name) + ": " + host.lastFailure());
    }
}

}  // namespace vkfreq::kit
