// The two lists in the packet work directory that tell the mail door what
// became of the requests: ATTACHED.LST, one line per delivered file and per
// refused request, and SESSION.TXT, the text shown to the caller with the
// door's opening and closing display texts around its lines. Neither is
// written through a link, and the caller's names stand in them line-safe.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "records/request_list.h"
#include "session/session_context.h"
#include "text/textio.h"

namespace vkfreq {

inline constexpr std::string_view kAttachedListFile = "ATTACHED.LST";
inline constexpr std::string_view kSessionTextFile = "SESSION.TXT";

namespace attachment_lists {
// ATTACHED.LST: conference and blank, flag, name, separator, name again.
inline constexpr std::string_view kIncludedFlag = ",0,";
inline constexpr std::string_view kRefusedFlag = ",-1,";
inline constexpr std::string_view kNameSeparator = ",";
// SESSION.TXT: the 12-character name field starts in this 1-based column and
// the text follows in the next zone.
inline constexpr int kSessionNameColumn = 10;
inline constexpr std::string_view kBytesSuffix = " bytes";
}  // namespace attachment_lists

// A requested name as an ATTACHED.LST field: line-safe (lineSafe), and each
// comma as "_" too, since a comma would end the field there and give the
// door's reader more fields than it reads (no DOS name holds one).
std::string attachedListName(std::string_view name);

class AttachmentLists {
public:
    AttachmentLists(platform::Host& host, const SessionContext& context) : host_(host), context_(context) {}

    // Creates ATTACHED.LST anew, opens SESSION.TXT for appending and adds the
    // opening display text to it.
    void openAttachmentLists();
    // `bytes` is the file's byte count where it is known: a file queued for
    // the batch transfer, which has no copy, as measured at its stored path;
    // a copy whose size the copy knows. Without it the copy at `destination`
    // is measured.
    void listIncluded(const RequestRecord& record, std::string_view destination,
                      std::optional<std::int32_t> bytes);
    void listRefused(const RequestRecord& record, std::string_view message);
    // Adds the display text for `base` (resolved for the caller) to SESSION.TXT.
    void appendDisplayText(std::string_view base);
    void closeAttachmentLists();

private:
    void writeAttachedLine(const RequestRecord& record, std::string_view flag);

    platform::Host& host_;
    const SessionContext& context_;
    OpenFile attached_;
    OpenFile session_;
};

}  // namespace vkfreq
