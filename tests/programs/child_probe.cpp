// A child for the tests of runChildProcess. Without arguments, or with
// arguments it does not know, it prints what it was given: each argument in
// brackets on a line, "tail:" and its command tail, "cwd:" and its working
// directory, "env:" and the variable PROBE_VARIABLE ("(unset)" without it).
// "flood N" writes N bytes to standard output and N to standard error in
// turns; "sleep" waits a minute, and "quiet-sleep" closes both streams first;
// "exit N" ends with status N.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/system_host.h"

namespace {

int report(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) std::printf("[%s]\n", argv[i]);
    std::printf("tail:%s\n", vkfreq::platform::makeSystemHost(argc, argv)->commandTail().c_str());
    std::printf("cwd:%s\n", std::filesystem::current_path().string().c_str());
    const char* variable = std::getenv("PROBE_VARIABLE");
    std::printf("env:%s\n", variable == nullptr ? "(unset)" : variable);
    return 0;
}

// Turns of a few kilobytes, so each stream fills its pipe while the other
// waits to be read.
int flood(long count) {
    const std::string chunk(4096, 'x');
    for (long written = 0; written < count; written += static_cast<long>(chunk.size())) {
        const std::size_t size = static_cast<std::size_t>(std::min<long>(count - written, 4096));
        std::fwrite(chunk.data(), 1, size, stdout);
        std::fflush(stdout);
        std::fwrite(chunk.data(), 1, size, stderr);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "flood" && argc == 3)
        return flood(std::atol(argv[2]));
    if (command == "exit" && argc == 3)
        return std::atoi(argv[2]);
    if (command == "quiet-sleep") {
        std::fclose(stdout);
        std::fclose(stderr);
    }
    if (command == "sleep" || command == "quiet-sleep") {
        std::this_thread::sleep_for(std::chrono::minutes(1));
        return 0;
    }
    return report(argc, argv);
}
