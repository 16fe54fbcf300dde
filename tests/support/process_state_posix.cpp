/*
 * Backs the process helpers with POSIX calls on state the whole process shares, the environment
 * and descriptor 1, so a change made here is seen by all code in the process.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "support/process_state.h"

namespace vkfreq::testing {

std::optional<std::string> environmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr)
        return std::nullopt;
    // Copies the text into a string, since a later setenv may change the storage getenv points to.
    return value;
}

void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
    } else {
        ::unsetenv(name.c_str());
    }
}

bool environmentNamesIgnoreCase() {
    return false;
}

// dup2 replaces descriptor 1 itself, so the old target survives only through the duplicate in
// saved_, which the destructor puts back.
RedirectedStandardOutput::RedirectedStandardOutput(const std::filesystem::path& file)
    : saved_(::dup(STDOUT_FILENO)),
      file_(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) {
    ::dup2(static_cast<int>(file_), STDOUT_FILENO);
}

RedirectedStandardOutput::~RedirectedStandardOutput() {
    ::dup2(static_cast<int>(saved_), STDOUT_FILENO);
    ::close(static_cast<int>(saved_));
    ::close(static_cast<int>(file_));
}

}  // namespace vkfreq::testing
