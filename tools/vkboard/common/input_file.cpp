#include "common/input_file.h"

#include <iterator>

#include "common/command.h"
#include "common/name_translation.h"
#include "text/textio.h"

namespace vkfreq::tool {

std::string readInput(platform::Host& host, std::istream& in, const std::string& name) {
    if (name == "-") {
        std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (in.bad())
            throw CommandError("cannot read standard input");
        return bytes;
    }
    OpenFile file(host, name, platform::OpenMode::readOnly, true);
    if (!file.isOpen())
        throw CommandError("cannot open " + name + ": " + openFailure(host, name));
    const auto length = static_cast<std::size_t>(file.fileLength());
    std::string bytes = file.readBytes(length);
    if (bytes.size() != length)
        throw CommandError("cannot read " + name + ": " + host.lastFailure());
    return bytes;
}

}  // namespace vkfreq::tool
