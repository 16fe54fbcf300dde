// Where the built programs are, for tests that run them as a door would.
#pragma once

#include <filesystem>

namespace vkfreq::testing {

std::filesystem::path vkfreqBinary();
std::filesystem::path vkboardBinary();

}  // namespace vkfreq::testing
