// vkboard check: the diagnosis of a board, as vkfreq would see it from the
// directory it runs in, one finding per line or as JSON.
#include <algorithm>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "board_check.h"
#include "command.h"
#include "json_writer.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

// vkfreq runs in the board's directory and every name of the board's files
// is taken from there: relative names, the length limit on names as formed,
// and drives mapped to relative directories. Checking from the same place
// sees the same files.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const fs::path& directory) : saved_(fs::current_path()) {
        std::error_code error;
        fs::current_path(directory, error);
        if (error)
            throw CommandError("cannot change to " + directory.string() + ": " + error.message());
    }
    ~WorkingDirectory() {
        std::error_code ignored;
        fs::current_path(saved_, ignored);
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    fs::path saved_;
};

// Only a count of 1 goes without the "s": 0 gives "0 errors", 1 "1 error", 2 "2 errors". The word
// must form its plural with a plain "s".
std::string plural(int count, std::string_view word) {
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

void printText(std::ostream& out, const fs::path& directory, const FindingList& findings) {
    out << "Board in " << directory.string() << "\n";
    // Grouped by file, the files in the order the checks met them.
    std::vector<std::string> files;
    // A linear search in a vector keeps the order of first appearance, which a sorted set of names
    // would lose.
    for (const Finding& finding : findings.all()) {
        if (std::find(files.begin(), files.end(), finding.file) == files.end())
            files.push_back(finding.file);
    }
    for (const std::string& file : files) {
        out << "\n" << file << "\n";
        // All findings are walked again for each file, so findings on one file that were added at
        // different times still come under one heading, in the order they were added.
        for (const Finding& finding : findings.all()) {
            if (finding.file != file)
                continue;
            out << "  " << severityName(finding.severity) << ": ";
            if (!finding.place.empty())
                out << finding.place << ": ";
            out << finding.problem;
            if (!finding.advice.empty())
                out << "; to do: " << finding.advice;
            out << "\n";
        }
    }
    out << "\n"
        << plural(findings.count(Severity::error), "error") << ", "
        << plural(findings.count(Severity::warning), "warning") << ", "
        << plural(findings.count(Severity::info), "info") << "\n";
}

void printJson(std::ostream& out, const fs::path& directory, const FindingList& findings) {
    JsonWriter json(out);
    json.beginObject();
    json.field("directory", directory.string());
    json.key("findings");
    json.beginArray();
    // The findings stay one flat array in the order they were added, without the grouping of the
    // text form. Empty places and advice are written too, so each finding has the same five keys.
    for (const Finding& finding : findings.all()) {
        json.beginObject();
        json.field("severity", severityName(finding.severity));
        json.field("file", finding.file);
        json.field("place", finding.place);
        json.field("problem", finding.problem);
        json.field("advice", finding.advice);
        json.endObject();
    }
    json.endArray();
    json.field("errors", findings.count(Severity::error));
    json.field("warnings", findings.count(Severity::warning));
    json.field("infos", findings.count(Severity::info));
    // The same value runCheck returns, so a reader of the JSON need not catch the process's exit
    // status.
    json.field("exitStatus", findings.exitStatus());
    json.endObject();
    out << "\n";
}

}  // namespace

int runCheck(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--json"};
    ParsedArguments parsed = parseArguments(arguments, kOptions);
    if (parsed.operands.size() > 1)
        throw CommandError("expects at most one DIR");
    std::error_code error;
    fs::path directory =
        fs::absolute(parsed.operands.empty() ? fs::path(".") : fs::path(parsed.operands[0]), error);
    directory = directory.lexically_normal();
    if (!directory.has_filename() && directory.has_relative_path())
        directory = directory.parent_path();
    if (error || !fs::is_directory(directory, error))
        throw CommandError(directory.string() + " is not a directory");
    FindingList findings;
    {
        WorkingDirectory board(directory);
        findings = checkBoard(context.host);
    }
    if (parsed.has("--json")) {
        printJson(context.out, directory, findings);
    } else {
        printText(context.out, directory, findings);
    }
    return findings.exitStatus();
}

}  // namespace vkfreq::tool
