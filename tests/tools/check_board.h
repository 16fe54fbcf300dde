// A sample board in a temporary directory for `vkboard check`: the edits
// that plant one fault in it, and the findings read back from the report.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/sample_board.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {

// One finding of the text report, with the file it is listed under.
struct ReportedFinding {
    std::string file;
    std::string severity;
    std::string text;  // place, problem and advice as printed
};

// The report's findings: a line that does not start with a blank names a
// file, "  severity: text" lines under it are its findings.
inline std::vector<ReportedFinding> findingsOf(std::string_view report) {
    std::vector<ReportedFinding> findings;
    std::string file;
    while (!report.empty()) {
        std::size_t end = std::min(report.find('\n'), report.size());
        std::string_view line = report.substr(0, end);
        report.remove_prefix(std::min(end + 1, report.size()));
        if (line.empty())
            continue;
        if (line.front() != ' ') {
            file = std::string(line);
            continue;
        }
        std::size_t colon = line.find(": ");
        if (!line.starts_with("  ") || colon == std::string_view::npos)
            continue;
        findings.push_back(
            {file, std::string(line.substr(2, colon - 2)), std::string(line.substr(colon + 2))});
    }
    return findings;
}

// The sample board, with the path list of conference 3 that the sample board
// leaves out to show a request there: a board without a fault of its own, so
// that each case shows the one it plants.
class CheckBoard {
public:
    explicit CheckBoard(const kit::SampleBoardOptions& options = {}) : root_(temp_.path() / "board") {
        kit::writeSampleBoard(root_.string(), options);
        write("DLPATH.3", "");
    }

    const std::filesystem::path& root() const { return root_; }
    std::string path(std::string_view relative) const { return (root_ / relative).string(); }

    void write(std::string_view relative, std::string_view bytes) const {
        temp_.write("board/" + std::string(relative), bytes);
    }
    std::string read(std::string_view relative) const { return temp_.read("board/" + std::string(relative)); }
    void remove(std::string_view relative) const { std::filesystem::remove(root_ / relative); }
    // Line `number` (from 1) of a text of CR LF lines becomes `text`.
    void replaceLine(std::string_view relative, int number, std::string_view text) const {
        std::string bytes = read(relative);
        std::size_t start = 0;
        for (int line = 1; line < number; ++line) start = bytes.find(kLineEnd, start) + kLineEnd.size();
        bytes.replace(start, bytes.find(kLineEnd, start) - start, text);
        write(relative, bytes);
    }
    void patch(std::string_view relative, std::size_t offset, std::string_view bytes) const {
        std::string content = read(relative);
        content.replace(offset, bytes.size(), bytes);
        write(relative, content);
    }

    // Every file of the board with its bytes and time of last change: what a
    // command that writes nothing leaves as it was.
    std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>> contents()
        const {
        std::map<std::filesystem::path, std::pair<std::string, std::filesystem::file_time_type>> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
            if (!entry.is_regular_file())
                continue;
            const std::filesystem::path relative = std::filesystem::relative(entry.path(), root_);
            files[relative] = {read(relative.generic_string()), entry.last_write_time()};
        }
        return files;
    }

    // `vkboard check` of the board, run in-process from another directory.
    ToolOutput check(std::vector<std::string> arguments = {}) const {
        arguments.insert(arguments.begin(), root_.string());
        return runToolCommand("check", arguments);
    }

private:
    TempDir temp_;
    std::filesystem::path root_;
};

// Changes that plant one fault in the board.
inline std::function<void(const CheckBoard&)> line(std::string_view file, int number, std::string_view text) {
    return [=](const CheckBoard& board) { board.replaceLine(file, number, text); };
}

inline std::function<void(const CheckBoard&)> file(std::string_view name, std::string bytes) {
    return [name, bytes = std::move(bytes)](const CheckBoard& board) { board.write(name, bytes); };
}

inline std::function<void(const CheckBoard&)> removed(std::string_view name) {
    return [=](const CheckBoard& board) { board.remove(name); };
}

}  // namespace vkfreq::testing
