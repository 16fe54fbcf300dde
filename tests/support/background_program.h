// A program that runs beside a test (a server, an emulator) while the test
// talks to it: started with its own arguments, directory and environment, its
// standard error kept in a file, and ended when the test is done with it.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vkfreq::testing {

class BackgroundProgram {
public:
    // Standard output and error both go to `log`.
    BackgroundProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment, const std::filesystem::path& log,
                      const std::filesystem::path& directory = {});
    // Kills it when it still runs.
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    bool started() const { return process_ > 0; }
    // What it has written so far.
    std::string log() const;
    // Waits until its log holds `text`; the log then, or nullopt when it
    // did not come within `wait`.
    std::optional<std::string> awaitLog(const std::string& text, std::chrono::milliseconds wait) const;
    // Sends the signal (SIGTERM, SIGKILL ...).
    void signal(int number) const;
    // Waits for its end: its exit status, -1 when it ended by a signal, or
    // nullopt when it still runs after `wait`.
    std::optional<int> awaitExit(std::chrono::milliseconds wait);

private:
    int process_ = -1;
    std::filesystem::path log_;
    bool reaped_ = false;
    int exitStatus_ = -1;
};

}  // namespace vkfreq::testing
