// A path that names the file itself, whatever its last component: on Windows
// a plain path that ends in a device name (AUX, COM1.ZIP) opens the device.
#pragma once

#include <filesystem>

namespace vkfreq::testing {

std::filesystem::path literalPath(const std::filesystem::path& path);

}  // namespace vkfreq::testing
