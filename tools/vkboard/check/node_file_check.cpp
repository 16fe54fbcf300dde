/*
 * Checks PCBOARD.SYS from two angles: the raw file, for its length and the stored graphics letter,
 * and the fields vkfreq decodes from it. Only a missing file ends the check early. A short file,
 * an odd letter or an empty name each adds a warning and lets it go on, so the summary of caller,
 * graphics and language closes each run that finds the file.
 */
#include "check/node_file_check.h"

#include "common/text_output.h"
#include "session/session_context.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {

void checkNodeFile(BoardFacts& facts, FindingList& findings) {
    using namespace node_file;
    platform::Host& host = facts.host;
    const std::string file(kNodeFile);
    if (!host.fileExists(file)) {
        findings.add(Severity::error, "node-file.missing", file, "",
                     "is missing: vkfreq does nothing at all without it",
                     "check in the directory where the board writes the node file");
        return;
    }
    OpenFile node(host, file, platform::OpenMode::readOnly, true);
    const std::int32_t length = node.fileLength();
    constexpr std::size_t kFieldsEnd = kUserNameOffset + kUserNameWidth;
    if (static_cast<std::size_t>(length) < kFieldsEnd) {
        findings.add(Severity::warning, "node-file.short", file, "",
                     "is " + counted(length, "byte", "bytes") + " long, shorter than the " +
                         std::to_string(kFieldsEnd) +
                         " that reach the caller's name: what lies past its end reads empty");
    }
    node.seekTo(kGraphicsOffset);
    const std::string graphics = node.readBytes(1);
    // readNodeFile gets the host, not this handle, so the raw read is finished and closed first.
    node.close();
    const NodeFileFields fields = readNodeFile(host);
    // The comparison minds case: "y" is reported although it looks right, because only "Y" turns
    // graphics on. An empty read has no letter to judge.
    if (!graphics.empty() && graphics != "Y" && graphics != "N") {
        findings.add(Severity::warning, "node-file.graphics-letter", file, offsetPlace(kGraphicsOffset),
                     "the graphics letter is " + tool::quoted(graphics) +
                         ": only \"Y\" turns graphics on, so the caller is shown the plain display files");
    }
    // The field has a fixed width, so a name of nothing but blanks trims to empty and counts as no
    // caller.
    const std::string name = trimRight(fields.userName);
    if (name.empty()) {
        findings.add(
            Severity::warning, "node-file.name-empty", file, offsetPlace(kUserNameOffset),
            "the caller's name is empty: vkfreq then knows no caller and leaves every request list alone");
    }
    findings.add(Severity::info, "node-file.caller", file, "",
                 "caller " + tool::quoted(name) + ", graphics " + (fields.graphicsMode ? "on" : "off") +
                     ", " +
                     (fields.languageExtension.empty()
                          ? "no language extension"
                          : "language extension " + tool::quoted(fields.languageExtension)));
}

}  // namespace vkfreq::tool
