/*
 * Collects what the checks report and turns it into an exit status. A check adds findings straight
 * to the list, or through a CappedReport that passes on the first few and counts the rest. The
 * status depends on severities alone, not on codes or texts.
 */
#include "check/finding.h"

#include <algorithm>

#include "common/command.h"
#include "common/file_text.h"
#include "common/text_output.h"

namespace vkfreq::tool {
namespace {

// A CR before each LF that has none, and none doubled.
std::string crLfAdvice(platform::ToolHost& tools, std::string_view file) {
    // Without a host path there is no file to name in a command, so the advice stays general.
    const platform::Outcome<std::string> path = tools.hostPathOf(file);
    if (!path)
        return "end every line with CR LF";
    return "end every line with CR LF: sed -i 's/\\r*$/\\r/' " + commandWord(*path);
}

}  // namespace

std::string_view severityName(Severity severity) {
    switch (severity) {
        case Severity::error:
            return "error";
        case Severity::warning:
            return "warning";
        case Severity::info:
            break;
    }
    return "info";
}

std::size_t FindingList::add(Severity severity, FindingCode code, std::string file, std::string place,
                             std::string problem, std::string advice) {
    findings_.push_back({severity, std::string(code.name()), std::move(file), std::move(place),
                         std::move(problem), std::move(advice)});
    // A number, not a reference, because a later add may move the findings in memory. It stays
    // valid, as nothing here removes a finding.
    return findings_.size() - 1;
}

int FindingList::count(Severity severity) const {
    return static_cast<int>(std::count_if(findings_.begin(), findings_.end(),
                                          [&](const Finding& f) { return f.severity == severity; }));
}

int FindingList::exitStatus() const {
    // Errors are asked for first, so they outrank any number of warnings.
    if (count(Severity::error) > 0)
        return kExitError;
    if (count(Severity::warning) > 0)
        return kExitWarnings;
    return kExitOk;
}

void checkLineEnds(platform::ToolHost& tools, FindingList& findings, Severity severity, FindingCode code,
                   const std::string& file, std::string_view text, const std::string& consequence) {
    const BareLineFeeds bare = bareLineFeeds(text);
    if (bare.count == 0)
        return;
    findings.add(severity, code, file, linePlace(bare.firstLine),
                 counted(bare.count, "line ends", "lines end") +
                     " with LF alone, from this line on: vkfreq needs "
                     "CR LF line ends, and " +
                     consequence,
                 crLfAdvice(tools, file));
}

CappedReport::CappedReport(FindingList& findings, Severity severity, FindingCode code, std::string file,
                           std::string what, int limit)
    : findings_(findings),
      severity_(severity),
      code_(code),
      file_(std::move(file)),
      what_(std::move(what)),
      limit_(limit) {}

void CappedReport::add(std::string place, std::string problem, std::string advice) {
    // The count goes up even when the finding is left out: with a limit of 10, 13 calls add 10
    // findings and leave 3 for finish.
    if (++count_ <= limit_)
        findings_.add(severity_, code_, file_, std::move(place), std::move(problem), std::move(advice));
}

void CappedReport::finish() {
    // The destructor does not do this, so without the call the left-out findings go unmentioned.
    if (count_ > limit_) {
        findings_.add(severity_, code_, file_, "",
                      "and " + std::to_string(count_ - limit_) + " more of these: " + what_);
    }
}

}  // namespace vkfreq::tool
