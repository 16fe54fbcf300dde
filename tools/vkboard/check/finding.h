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

// The stable name of a finding's kind, "area.kind" in lower case
// ("index.stale"), written where the finding is made. Only such a literal
// makes one, so that neither a file's name nor a text is taken for it.
class FindingCode {
public:
    consteval FindingCode(const char* name) : name_(name) {
        bool dot = false;
        for (const char* c = name; *c != '\0'; ++c) {
            const bool allowed = (*c >= 'a' && *c <= 'z') || (*c >= '0' && *c <= '9') || *c == '-';
            if (*c == '.' && !dot && c != name)
                dot = true;
            else if (!allowed)
                throw "a finding code is lower-case words, a dot between its area and its kind";
        }
        if (!dot)
            throw "a finding code names its area, a dot, and its kind";
    }
    constexpr std::string_view name() const { return name_; }

private:
    std::string_view name_;
};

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
    std::size_t add(Severity severity, FindingCode code, std::string file, std::string place,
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
void checkLineEnds(platform::ToolHost& tools, FindingList& findings, Severity severity, FindingCode code,
                   const std::string& file, std::string_view text, const std::string& consequence);

// Says "and N more" once a kind of finding has been reported often enough,
// so that a broken file of thousands of entries gives a readable report.
class CappedReport {
public:
    // `what` names the findings in the closing count: "names out of order".
    CappedReport(FindingList& findings, Severity severity, FindingCode code, std::string file,
                 std::string what, int limit = 10);

    void add(std::string place, std::string problem, std::string advice = "");
    // Adds the count of the findings that were left out, if any.
    void finish();

private:
    FindingList& findings_;
    Severity severity_;
    FindingCode code_;
    std::string file_;
    std::string what_;
    int limit_;
    int count_ = 0;
};

}  // namespace vkfreq::tool
