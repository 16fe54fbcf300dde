// Changes to the process that a platform test makes for a while and undoes:
// an environment variable, the working directory, where a descriptor points.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace vkfreq::testing {

class ScopedEnvironment {
public:
    // Sets the variable to `value`, or unsets it for nullopt.
    ScopedEnvironment(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) saved_ = old;
        apply(value);
    }
    ~ScopedEnvironment() { apply(saved_); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    void apply(const std::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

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

// Points descriptor `fd` at another open descriptor (a file, a terminal)
// until destroyed.
class RedirectedDescriptor {
public:
    RedirectedDescriptor(int fd, int target) : fd_(fd), saved_(::dup(fd)) { ::dup2(target, fd_); }
    // Points `fd` at `file`, created empty.
    RedirectedDescriptor(int fd, const std::string& file) : fd_(fd), saved_(::dup(fd)) {
        const int target = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ::dup2(target, fd_);
        ::close(target);
    }
    ~RedirectedDescriptor() {
        ::dup2(saved_, fd_);
        ::close(saved_);
    }
    RedirectedDescriptor(const RedirectedDescriptor&) = delete;
    RedirectedDescriptor& operator=(const RedirectedDescriptor&) = delete;

private:
    int fd_;
    int saved_;
};

}  // namespace vkfreq::testing
