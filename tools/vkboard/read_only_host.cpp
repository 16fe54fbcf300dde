/*
 * Refuses create with -1 and turns any other open into a read-only one.
 */
#include "read_only_host.h"

namespace vkfreq::tool {

int ReadOnlyHost::openFile(std::string_view name, platform::OpenMode mode, bool) {
    if (mode == platform::OpenMode::create)
        return -1;
    return inner().openFile(name, platform::OpenMode::readOnly, true);
}

}  // namespace vkfreq::tool
