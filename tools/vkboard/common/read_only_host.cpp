/*
 * Opens files shared and read-only whatever mode is asked for, and refuses to create one.
 */
#include "common/read_only_host.h"

namespace vkfreq::tool {

int ReadOnlyHost::openFile(std::string_view name, platform::OpenMode mode, bool, platform::Links links) {
    if (mode == platform::OpenMode::create)
        return -1;
    return inner().openFile(name, platform::OpenMode::readOnly, true, links);
}

}  // namespace vkfreq::tool
