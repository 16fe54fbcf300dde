// Where a POSIX descriptor points, changed for a while: for the platform
// tests that point standard error at a terminal or a file.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

namespace vkfreq::testing {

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
