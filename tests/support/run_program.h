// Running the real vkfreq as the door does: in a board's directory, with a
// command tail and a controlled environment, its output and status captured.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/child_process.h"

namespace vkfreq::testing {

// started, timedOut, exitCode, standardOutput, standardError.
using ProgramRun = platform::ChildResult;

// Runs vkfreq in `dir` with `args` as its whole command tail (blanks kept as
// written). The environment holds PATH and the given variables, nothing else;
// a run that takes longer than 20 seconds is killed and reports timedOut.
ProgramRun runVkfreq(const std::filesystem::path& dir, const std::string& args,
                     const std::map<std::string, std::string>& env = {});

// Runs the vkboard program in `dir` with only PATH in its environment; its
// outputs as the text it wrote.
ProgramRun runVkboard(const std::filesystem::path& dir, const std::vector<std::string>& arguments);

}  // namespace vkfreq::testing
