#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/child_process.h"

namespace vkfreq::platform {
namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        // Close-on-exec keeps these descriptors out of the new program; the copies dup2 makes in
        // the child do not carry the flag, so its standard streams stay open.
        if (::pipe2(fds, O_CLOEXEC) != 0)
            return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void closeBoth() {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
        // With -1 in both ends a second call does nothing, so cleanup paths may overlap.
        read = write = -1;
    }
};

// Between fork and exec only async-signal-safe calls are allowed, so
// everything the child needs is prepared before the fork. A child that
// cannot become the program writes a byte to `failed`, which closes unwritten
// when the exec succeeds.
[[noreturn]] void execChild(const std::filesystem::path& directory, int out, int err, int failed, bool alone,
                            char* const* argv, char* const* envp) {
    if (alone) {
        // An ignored signal stays ignored across exec.
        ::setpgid(0, 0);
        ::signal(SIGPIPE, SIG_IGN);
    }
    int nullInput = ::open("/dev/null", O_RDONLY);
    if (nullInput >= 0)
        ::dup2(nullInput, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    if (directory.empty() || ::chdir(directory.c_str()) == 0)
        ::execve(argv[0], argv, envp);
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(failed, &byte, 1);
    ::_exit(127);
}

// True when the child wrote to its end of `failed` before it ended.
bool execFailed(Pipe& failed) {
    ::close(failed.write);
    failed.write = -1;
    char byte = 0;
    ssize_t got = 0;
    // Blocks until the child execs, which closes the last write end and gives 0, or reports
    // failure, which gives 1.
    while ((got = ::read(failed.read, &byte, 1)) < 0 && errno == EINTR) {
    }
    failed.closeBoth();
    return got > 0;
}

// Waits for the child to end until `deadline`; false when it still runs.
bool reapedBefore(pid_t child, std::chrono::steady_clock::time_point deadline, int& status) {
    constexpr auto kPollInterval = std::chrono::milliseconds(5);
    for (;;) {
        // Gives 0 while the child runs. With 12 ms left the checks fall at about 0, 5, 10 and 15
        // ms, so the wait may overrun by one interval.
        const pid_t reaped = ::waitpid(child, &status, WNOHANG);
        if (reaped == child || (reaped < 0 && errno != EINTR))
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
}

}  // namespace

ChildResult runChildProcess(const ChildRequest& request, ChildOutput& output) {
    ChildResult result;
    std::vector<std::string> argumentTexts{request.program.string()};
    argumentTexts.insert(argumentTexts.end(), request.arguments.begin(), request.arguments.end());
    if (!request.commandTail.empty())
        argumentTexts.push_back(request.commandTail);
    std::vector<char*> argv;
    for (auto& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : request.environment) environmentTexts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    Pipe out, err, failed;
    if (!out.open() || !err.open() || !failed.open()) {
        out.closeBoth();
        err.closeBoth();
        failed.closeBoth();
        return result;
    }
    pid_t child = ::fork();
    if (child == 0)
        execChild(request.workingDirectory, out.write, err.write, failed.write, request.keepRunningAlone,
                  argv.data(), envp.data());
    ::close(out.write);
    ::close(err.write);
    out.write = err.write = -1;
    if (child < 0 || execFailed(failed)) {
        out.closeBoth();
        err.closeBoth();
        failed.closeBoth();
        int status = 0;
        while (child > 0 && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }
    result.started = true;

    auto deadline = std::chrono::steady_clock::now() + request.timeout;
    std::array<pollfd, 2> streams{{{out.read, POLLIN, 0}, {err.read, POLLIN, 0}}};
    int openStreams = 2;
    while (openStreams > 0) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                          std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            ::kill(child, SIGKILL);
            result.timedOut = true;
            break;
        }
        const bool quietEnds = output.quietInterval.count() > 0 && output.quietInterval < left;
        int ready = ::poll(streams.data(), streams.size(),
                           static_cast<int>((quietEnds ? output.quietInterval : left).count()));
        if (ready < 0 && errno != EINTR)
            break;
        if (ready == 0 && quietEnds)
            output.quiet();
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (streams[i].fd < 0 || streams[i].revents == 0)
                continue;
            char buffer[4096];
            ssize_t got = ::read(streams[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                const std::string_view bytes(buffer, static_cast<std::size_t>(got));
                if (i == 0) {
                    output.standardOutput(bytes);
                } else {
                    output.standardError(bytes);
                }
            } else if (got == 0 || errno != EINTR) {
                streams[i].fd = -1;
                --openStreams;
            }
        }
    }
    out.closeBoth();
    err.closeBoth();
    int status = 0;
    // A child that closed its streams may still run: it gets what is left of
    // its time, then is killed like one that kept them open.
    if (!result.timedOut && !reapedBefore(child, deadline, status)) {
        ::kill(child, SIGKILL);
        result.timedOut = true;
    }
    while (result.timedOut && ::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!result.timedOut && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
}

std::size_t longestWorkingDirectory() {
    // chdir takes a path whole, with its terminating NUL.
    return PATH_MAX - 1;
}

std::filesystem::path siblingProgram(const std::string& name, const char* self) {
    std::error_code error;
    std::filesystem::path path = std::filesystem::canonical("/proc/self/exe", error);
    // Without /proc, a relative `self` is resolved against the current directory.
    if (error)
        path = std::filesystem::absolute(self);
    return path.parent_path() / name;
}

std::filesystem::path programOnSearchPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path ? path : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const std::string_view directory = rest.substr(0, colon);
        rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
        const std::filesystem::path candidate = std::filesystem::path(directory) / name;
        if (!directory.empty() && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace vkfreq::platform
