#include "check/display_file_check.h"

#include "common/file_text.h"
#include "common/name_translation.h"
#include "session/display_file.h"

namespace vkfreq::tool {
namespace {

struct DisplayText {
    std::string_view base;
    std::string_view use;
};

constexpr DisplayText kDisplayTexts[] = {
    {display_text::kIntakeReport, "opens the report of mode U"},
    {display_text::kDeliveryReport, "opens the report of mode D"},
    {display_text::kSessionOpening, "opens SESSION.TXT in the mail packet"},
    {display_text::kSessionClosing, "closes SESSION.TXT"},
};

}  // namespace

void checkDisplayFiles(BoardFacts& facts, FindingList& findings) {
    if (!facts.session)
        return;  // no start-up without VEKTA4.API and PCBOARD.SYS, told with them
    const SessionContext& context = facts.session->context;
    for (const DisplayText& text : kDisplayTexts) {
        const std::string file =
            resolveDisplayFile(facts.host, context, context.doorHomeDir + std::string(text.base));
        if (facts.host.fileExists(file)) {
            findings.add(Severity::info, "display-file.shown", file, "",
                         "shown to this caller: it " + std::string(text.use));
            checkLineEnds(facts.tools, findings, Severity::warning, "display-file.lf-line-ends", file,
                          readWholeFile(facts.tools, file), "it copies the text up to a CR as one line");
        } else if (!facts.onUnreadyDrive(findings, file, file, "")) {
            findings.add(
                Severity::warning, "display-file.missing", file, "",
                "does not exist: it " + std::string(text.use) + ", and this caller is shown nothing there",
                "create it (for callers with graphics, a variant ending in G before the language "
                "extension is taken when it exists)");
        }
    }
}

}  // namespace vkfreq::tool
