#include "session/node_file.h"

#include <algorithm>
#include <cstdint>

#include "text/text.h"
#include "text/textio.h"

namespace vkfreq {

NodeFileFields readNodeFile(platform::Host& host) {
    OpenFile file(host, kNodeFile, platform::OpenMode::readOnly, true);
    const std::int64_t length = file.fileLength();
    bool readWhole = file.isOpen();
    // A field reads as much of it as the file holds; fewer bytes are a read
    // that failed.
    auto field = [&](std::size_t offset, std::size_t width) {
        file.seekTo(static_cast<std::int64_t>(offset));
        std::string bytes = file.readBytes(width);
        const auto held = std::clamp<std::int64_t>(length - static_cast<std::int64_t>(offset), 0,
                                                   static_cast<std::int64_t>(width));
        readWhole = readWhole && static_cast<std::int64_t>(bytes.size()) >= held;
        return bytes;
    };
    NodeFileFields fields;
    fields.graphicsMode = field(node_file::kGraphicsOffset, 1) == "Y";
    fields.languageExtension = trimRight(field(node_file::kLanguageOffset, node_file::kLanguageWidth));
    fields.userName = field(node_file::kUserNameOffset, node_file::kUserNameWidth);
    // Part of a name could name another caller, whose list the modes would
    // then restart or delete.
    if (!readWhole)
        fields.userName.clear();
    return fields;
}

bool namesCaller(std::string_view userName) {
    return !trimRight(userName).empty();
}

}  // namespace vkfreq
