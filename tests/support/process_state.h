// Changes to the process that a test makes for a while and undoes: an
// environment variable, the working directory, where standard output goes.
// Each system keeps its variables and standard handles its own way; they are
// set where that system's host reads them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vkfreq::testing {

// The variable's value; nullopt when it is not set.
std::optional<std::string> environmentVariable(const std::string& name);
// Sets the variable to `value`, or unsets it for nullopt.
void setEnvironmentVariable(const std::string& name, const std::optional<std::string>& value);
// True where names of variables are looked up without regard to letter case
// (Windows).
bool environmentNamesIgnoreCase();

class ScopedEnvironment {
public:
    // Sets the variable to `value`, or unsets it for nullopt.
    ScopedEnvironment(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)), saved_(environmentVariable(name_)) {
        setEnvironmentVariable(name_, value);
    }
    ~ScopedEnvironment() { setEnvironmentVariable(name_, saved_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

class ScopedWorkingDirectory {
public:
    explicit ScopedWorkingDirectory(const std::filesystem::path& directory)
        : saved_(std::filesystem::current_path()) {
        std::filesystem::current_path(directory);
    }
    ~ScopedWorkingDirectory() { std::filesystem::current_path(saved_); }
    ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
    ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

// Points the process's standard output at `file`, created empty, until
// destroyed.
class RedirectedStandardOutput {
public:
    explicit RedirectedStandardOutput(const std::filesystem::path& file);
    ~RedirectedStandardOutput();
    RedirectedStandardOutput(const RedirectedStandardOutput&) = delete;
    RedirectedStandardOutput& operator=(const RedirectedStandardOutput&) = delete;

private:
    // Descriptors on POSIX, handles on Windows.
    std::intptr_t saved_;
    std::intptr_t file_;
};

}  // namespace vkfreq::testing
