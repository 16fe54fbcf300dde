// What `vkboard check` reports: findings, each with its severity, a stable
// code that names its kind for scripts, its file and place, what is wrong,
// and what to do.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tool_host.h"

namespace vkfreq::tool {

enum class Severity { error, warning, info };

std::string_view severityName(Severity severity);

struct Finding {
    Severity severity = Severity::info;
    std::string code;   // "index.stale": the kind of finding, the same in every version
    std::string file;   // as the board names it
    std::string place;  // "line 31", "offset 128", "string 4"; "" for the file as a whole
    std::string problem;
    std::string advice;  // what to do; "" when nothing is to be done
};

class FindingList {
public:
    // The finding's number in the list.
    std::size_t add(Severity severity, std::string_view code, std::string file, std::string place,
                    std::string problem, std::string advice = "");
    const std::vector<Finding>& all() const { return findings_; }
    Finding& at(std::size_t number) { return findings_[number]; }
    int count(Severity severity) const;
    // kExitOk without errors and warnings, kExitWarnings with warnings only,
    // kExitError with errors.
    int exitStatus() const;

private:
    std::vector<Finding> findings_;
};

// Adds the finding for a text whose lines end with LF alone, if it has any:
// what vkfreq does with such a file is `consequence`.
void checkLineEnds(platform::ToolHost& tools, FindingList& findings, Severity severity, std::string_view code,
                   const std::string& file, std::string_view text, const std::string& consequence);

// Says "and N more" once a kind of finding has been reported often enough,
// so that a broken file of thousands of entries gives a readable report.
class CappedReport {
public:
    // `what` names the findings in the closing count: "names out of order".
    CappedReport(FindingList& findings, Severity severity, std::string_view code, std::string file,
                 std::string what, int limit = 10);

    void add(std::string place, std::string problem, std::string advice = "");
    // Adds the count of the findings that were left out, if any.
    void finish();

private:
    FindingList& findings_;
    Severity severity_;
    std::string code_;
    std::string file_;
    std::string what_;
    int limit_;
    int count_ = 0;
};

}  // namespace vkfreq::tool
