#include "delivery/attachment_lists.h"

#include <algorithm>
#include <string>

#include "session/display_file.h"
#include "text/text.h"

namespace vkfreq {

using namespace attachment_lists;

namespace {

// A SESSION.TXT line up to the record's name, for its text to follow.
LineText sessionLine(const RequestRecord& record) {
    LineText line;
    line.padToColumn(kSessionNameColumn).safeZoned(record.fileName);
    return line;
}

}  // namespace

std::string attachedListName(std::string_view name) {
    std::string field = lineSafe(name);
    if (field.find(',') != std::string::npos)
        std::replace(field.begin(), field.end(), ',', '_');
    return field;
}

void AttachmentLists::openAttachmentLists() {
    // The caller's upload fills the packet work directory: a list that is a
    // link would write the file it names (USERS.SYS, the board's files).
    attached_ = OpenFile(host_, context_.packetWorkDir + std::string(kAttachedListFile),
                         platform::OpenMode::create, false, platform::Links::refuse);
    session_ = OpenFile(host_, context_.packetWorkDir + std::string(kSessionTextFile),
                        platform::OpenMode::append, false, platform::Links::refuse);
    appendDisplayText(context_.doorHomeDir + std::string(display_text::kSessionOpening));
}

void AttachmentLists::listIncluded(const RequestRecord& record, std::string_view destination,
                                   std::optional<std::int32_t> bytes) {
    writeAttachedLine(record, kIncludedFlag);
    if (!bytes)
        bytes = host_.fileSize(destination);
    // A size that cannot be measured shows as 0, never as -1.
    session_.writeWholeLine(
        sessionLine(record).text(formatGroupedNumber(std::max(*bytes, 0))).text(kBytesSuffix));
}

void AttachmentLists::listRefused(const RequestRecord& record, std::string_view message) {
    writeAttachedLine(record, kRefusedFlag);
    session_.writeWholeLine(sessionLine(record).text(message));
}

void AttachmentLists::appendDisplayText(std::string_view base) {
    copyDisplayFile(host_, resolveDisplayFile(host_, context_, base), session_);
}

void AttachmentLists::closeAttachmentLists() {
    attached_.close();
    session_.close();
}

// Each line is written whole or not at all: the door reads ATTACHED.LST to
// attach the files, and a piece of a line would run into the next.
void AttachmentLists::writeAttachedLine(const RequestRecord& record, std::string_view flag) {
    // A CR or LF of the caller's in the name would add a line of the
    // caller's own making, a comma a field.
    const std::string name = attachedListName(trimmedRight(record.fileName));
    attached_.writeWholeLine(
        LineText().number(record.conference).text(flag).text(name).text(kNameSeparator).text(name));
}

}  // namespace vkfreq
