// Where the built programs are, for tests that run them as a door would.
#pragma once

#include <filesystem>

namespace vkfreq::testing {

std::filesystem::path vkfreqBinary();
std::filesystem::path vkboardBinary();
// A program to name in COMSPEC (see tests/programs/stand_in_interpreter.cpp).
std::filesystem::path standInInterpreter();
// A child that prints what it was given (see tests/programs/child_probe.cpp).
std::filesystem::path childProbe();

}  // namespace vkfreq::testing
