/*
 * Starts a child with posix_spawn and then follows it by polling: the log file is read again in
 * full each time, and waitpid is asked without blocking. The process id is set only when the spawn
 * succeeds. Once awaitExit has collected the child, reaped_ keeps signal and the destructor from
 * using that id again, since the system may have given it to another process.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/background_program.h"

namespace vkfreq::testing {

BackgroundProgram::BackgroundProgram(const std::filesystem::path& program,
                                     const std::vector<std::string>& arguments,
                                     const std::map<std::string, std::string>& environment,
                                     const std::filesystem::path& log, const std::filesystem::path& directory)
    : log_(log) {
    std::vector<std::string> argumentTexts{program.string()};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings themselves, so argumentTexts must be complete here and
    // outlive the spawn; a string added later could move the others.
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    // The child sees just these variables, as envp replaces the parent's environment instead of
    // adding to it.
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // The actions run in the order they were added: standard output must already be the log when
    // standard error is duplicated from it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    if (!directory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    pid_t child = -1;
    if (::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0)
        process_ = child;
    posix_spawn_file_actions_destroy(&actions);
}

BackgroundProgram::~BackgroundProgram() {
    if (started() && !reaped_) {
        ::kill(process_, SIGKILL);
        // Collects the killed child, which would otherwise stay behind as a zombie while the test
        // process lives.
        int status = 0;
        ::waitpid(process_, &status, 0);
    }
}

std::string BackgroundProgram::log() const {
    std::ifstream file(log_, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<std::string> BackgroundProgram::awaitLog(const std::string& text,
                                                       std::chrono::milliseconds wait) const {
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // The log is read before the clock, so even a wait of zero looks once.
        std::string written = log();
        if (written.find(text) != std::string::npos)
            return written;
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void BackgroundProgram::signal(int number) const {
    if (started() && !reaped_)
        ::kill(process_, number);
}

std::optional<int> BackgroundProgram::awaitExit(std::chrono::milliseconds wait) {
    if (!started())
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    while (!reaped_) {
        int status = 0;
        if (::waitpid(process_, &status, WNOHANG) == process_) {
            reaped_ = true;
            // A child that calls exit(3) gives 3. The status is kept, so later calls return it
            // without waiting.
            exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        } else if (std::chrono::steady_clock::now() >= deadline) {
            return std::nullopt;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    return exitStatus_;
}

}  // namespace vkfreq::testing
