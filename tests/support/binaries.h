// Where the built programs are, for tests that run them as a door would.
#pragma once

#include <filesystem>

namespace vkfreq::testing {

std::filesystem::path vkfreqBinary();
std::filesystem::path vkboardBinary();
// A program to name in COMSPEC (see tests/programs/stand_in_interpreter.cpp).
std::filesystem::path standInInterpreter();

}  // namespace vkfreq::testing
