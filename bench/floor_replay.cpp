// Replays, from an strace(1) log of one run, only the work that no run of
// its kind can leave out: the listing of each directory it listed, and each
// read and write at its size and place in its file. Each file is opened at
// its first read or write and stays open; a file the run opened for writing
// is written in a scratch directory instead. What the replay takes is a floor
// under the run's own time: the run's other calls (opens, tests, locks,
// renames) and all of its own computation come on top of it.
//
//   floor_replay TRACE RUNDIR SCRATCH
//
// TRACE is `strace -f -o TRACE` of a run in RUNDIR, which must hold the
// board as it stood before that run. Prints "listings reads writes
// milliseconds", the time being the CPU time of the replay alone.
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct Action {
    enum class Kind { list, read, write } kind;
    std::size_t file;  // the directory's path for a listing, else the file's number
    std::size_t size;
    long offset;
};

// The files of the replay: a file of the board, read where it lies and opened
// once, or a file the run opened for writing, made new in the scratch
// directory for each of its opens (a copy's temporary file, renamed away
// after each copy, is a new file each time).
struct Files {
    std::vector<std::string> paths;
    std::vector<bool> written;
    std::map<std::string, std::size_t> read;

    std::size_t add(const std::string& path, bool write) {
        if (!write) {
            const auto [at, added] = read.try_emplace(path, paths.size());
            if (!added)
                return at->second;
        }
        paths.push_back(path);
        written.push_back(write);
        return paths.size() - 1;
    }
};

long numberAt(std::string_view text) {
    long value = -1;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// The first quoted string of a line, with strace's escapes of a quote and a
// backslash undone (the board's paths hold no other).
std::string quoted(std::string_view line) {
    std::string text;
    const std::size_t start = line.find('"');
    for (std::size_t at = start + 1; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size())
            ++at;
        text += line[at];
    }
    return text;
}

// The result of a call, after its last "= "; -1 for a failure.
long resultOf(std::string_view line) {
    const std::size_t equals = line.rfind("= ");
    return equals == std::string_view::npos ? -1 : numberAt(line.substr(equals + 2));
}

// The last two arguments of pread64/pwrite64: size and offset.
std::pair<std::size_t, long> sizeAndOffset(std::string_view line) {
    const std::size_t close = line.rfind(')', line.rfind("= "));
    const std::size_t offsetComma = line.rfind(',', close);
    const std::size_t sizeComma = line.rfind(',', offsetComma - 1);
    return {static_cast<std::size_t>(numberAt(line.substr(sizeComma + 2))),
            numberAt(line.substr(offsetComma + 2))};
}

struct Trace {
    Files files;
    std::vector<std::string> directories;
    std::vector<Action> actions;
};

Trace readTrace(const char* path, const std::string& runDirectory) {
    Trace trace;
    std::map<long, std::size_t> descriptors;  // a descriptor of the run's, its file
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        std::string_view line = text;
        line.remove_prefix(std::min(line.find_first_not_of("0123456789 "), line.size()));
        if (line.starts_with("openat(")) {
            const long descriptor = resultOf(line);
            if (descriptor < 0)
                continue;
            std::string file = quoted(line);
            if (!file.starts_with('/'))
                file = runDirectory + "/" + file;
            const std::string_view flags = line.substr(line.find("\", ") + 3);
            if (flags.starts_with("O_RDONLY") && flags.find("O_DIRECTORY") < flags.find(')')) {
                trace.actions.push_back({Action::Kind::list, trace.directories.size(), 0, 0});
                trace.directories.push_back(file);
            }
            const bool writable = flags.find("O_WRONLY") < flags.find(')') ||
                                  flags.find("O_RDWR") < flags.find(')') ||
                                  flags.find("O_CREAT") < flags.find(')');
            descriptors[descriptor] = trace.files.add(file, writable);
        } else if (line.starts_with("pread64(") || line.starts_with("pwrite64(")) {
            if (resultOf(line) < 0)
                continue;
            const bool write = line.starts_with("pwrite64(");
            const auto found = descriptors.find(numberAt(line.substr(line.find('(') + 1)));
            if (found == descriptors.end())
                continue;
            const auto [size, offset] = sizeAndOffset(line);
            trace.actions.push_back(
                {write ? Action::Kind::write : Action::Kind::read, found->second, size, offset});
        }
    }
    return trace;
}

double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor_replay TRACE RUNDIR SCRATCH\n");
        return 2;
    }
    const Trace trace = readTrace(argv[1], argv[2]);
    const std::string scratch = argv[3];
    std::vector<char> buffer(1 << 20);
    std::vector<int> descriptors(trace.files.paths.size(), -1);
    std::size_t counts[3] = {};

    const double start = cpuMilliseconds();
    for (const Action& action : trace.actions) {
        ++counts[static_cast<int>(action.kind)];
        if (action.kind == Action::Kind::list) {
            const int directory =
                ::open(trace.directories[action.file].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            while (directory >= 0 && ::syscall(SYS_getdents64, directory, buffer.data(), 32768) > 0) {
            }
            if (directory >= 0)
                ::close(directory);
            continue;
        }
        int& descriptor = descriptors[action.file];
        if (descriptor < 0) {
            descriptor = trace.files.written[action.file]
                             ? ::open((scratch + "/" + std::to_string(action.file)).c_str(),
                                      O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                             : ::open(trace.files.paths[action.file].c_str(), O_RDONLY | O_CLOEXEC);
        }
        const std::size_t size = std::min(action.size, buffer.size());
        if (action.kind == Action::Kind::read)
            (void)::pread(descriptor, buffer.data(), size, action.offset);
        else
            (void)::pwrite(descriptor, buffer.data(), size, action.offset);
    }
    const double elapsed = cpuMilliseconds() - start;
    std::printf("%zu %zu %zu %.3f\n", counts[0], counts[1], counts[2], elapsed);
    return 0;
}
