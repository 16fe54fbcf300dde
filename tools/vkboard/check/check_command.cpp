// vkboard check: the diagnosis of a board, as vkfreq would see it from the
// directory it runs in, one finding per line or as JSON.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "check/board_check.h"
#include "check/dosbox_check.h"
#include "common/board_directory.h"
#include "common/command.h"
#include "common/json_writer.h"
#include "common/text_output.h"

namespace vkfreq::tool {
namespace {

namespace fs = std::filesystem;

std::string plural(int count, std::string_view word) {
    return std::to_string(count) + " " + std::string(word) + (count == 1 ? "" : "s");
}

// Every byte of the report as the tools show bytes: names and texts of the
// board's and its callers' making hold what they hold.
void printText(std::ostream& terminal, const fs::path& directory, const FindingList& findings) {
    std::ostringstream out;
    out << "Board in " << directory.string() << "\n";
    // Grouped by file, the files in the order the checks met them.
    std::vector<std::string> files;
    for (const Finding& finding : findings.all()) {
        if (std::find(files.begin(), files.end(), finding.file) == files.end())
            files.push_back(finding.file);
    }
    for (const std::string& file : files) {
        out << "\n" << file << "\n";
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
    writeShown(terminal, out.str());
}

void printJson(std::ostream& out, const fs::path& directory, const FindingList& findings) {
    JsonWriter json(out);
    json.beginObject();
    json.field("directory", directory.string());
    json.key("findings");
    json.beginArray();
    for (const Finding& finding : findings.all()) {
        json.beginObject();
        json.field("code", finding.code);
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
    json.field("exitStatus", findings.exitStatus());
    json.endObject();
    out << "\n";
}

}  // namespace

int runCheck(CommandContext& context, std::span<const std::string> arguments) {
    static constexpr std::string_view kOptions[] = {"--json", "--dosbox", "--bridge"};
    static constexpr std::string_view kValued[] = {"--dosbox", "--bridge"};
    ParsedArguments parsed = parseArguments(joinOptionValues(arguments, kValued), kOptions);
    const fs::path directory = boardDirectory(parsed.operands);
    std::optional<fs::path> dosboxConfig;
    std::optional<fs::path> bridgeSettings;
    std::error_code error;
    if (fs::exists(kBridgeSettingsFile, error))
        bridgeSettings = fs::path(kBridgeSettingsFile);
    for (const auto& [option, value] : parsed.options) {
        if (option == "--dosbox")
            dosboxConfig = fs::absolute(value);
        if (option == "--bridge")
            bridgeSettings = fs::absolute(value);
    }
    if (parsed.has("--bridge") && !dosboxConfig)
        throw CommandError("--bridge goes with --dosbox CONF");
    FindingList findings;
    {
        WorkingDirectory board(directory);
        findings = checkBoard(context.host, context.tools);
    }
    if (dosboxConfig)
        checkDosboxSettings(findings, *dosboxConfig, directory, bridgeSettings);
    if (parsed.has("--json")) {
        printJson(context.out, directory, findings);
    } else {
        printText(context.out, directory, findings);
    }
    return findings.exitStatus();
}

}  // namespace vkfreq::tool
