/*
 * Checks that USERS.SYS exists, reaches as far as the fields vkfreq uses, and holds a plausible
 * count of downloaded bytes. A missing file ends the check. A short one is an error, yet its
 * counter is still decoded and judged, because vkfreq reads such a file too. A last finding gives
 * the count, unless it is negative and has its own warning.
 */
#include "check/users_sys_check.h"

#include "common/text_output.h"
#include "records/users_sys.h"
#include "text/textio.h"

namespace vkfreq::tool {

void checkUsersSys(BoardFacts& facts, FindingList& findings) {
    using namespace users_sys;
    const std::string file(kUsersFile);
    if (!facts.host.fileExists(file)) {
        findings.add(Severity::error, "users-sys.missing", file, "",
                     "is missing: modes D and R do nothing at all without it",
                     "check in the directory vkfreq runs in, the one that holds the board's user file");
        return;
    }
    OpenFile users(facts.host, file, platform::OpenMode::readOnly, true);
    const std::int32_t length = users.fileLength();
    // Asks for all the fields even if the file ends sooner, so the decoder must cope with fewer
    // bytes than kFieldsEnd.
    const UsersSysFields fields = decodeUsersSysFields(users.readBytes(kFieldsEnd));
    if (static_cast<std::size_t>(length) < kFieldsEnd) {
        // Tells whether the end of the file cuts into the counter or only into later fields. Were
        // the counter 4 bytes at offset 100, a file of 103 bytes would cut it and one of 104 would
        // not.
        const bool bytesMissing = static_cast<std::size_t>(length) < kDownloadBytesOffset + kCounter32Width;
        findings.add(Severity::error, "users-sys.short", file, "",
                     "is " + counted(length, "byte", "bytes") + " long, shorter than the " +
                         std::to_string(kFieldsEnd) + " that hold the fields vkfreq uses: " +
                         (bytesMissing ? "mode D reads the downloaded bytes (offset " +
                                             std::to_string(kDownloadBytesOffset) +
                                             ") as far as the file holds "
                                             "them, the rest as 0, and "
                                       : std::string()) +
                         "mode R writes past its end and so makes the file longer",
                     "put the board's own user file in place");
    }
    if (fields.downloadBytes < 0) {
        findings.add(Severity::warning, "users-sys.negative-download-bytes", file,
                     offsetPlace(static_cast<std::int64_t>(kDownloadBytesOffset)),
                     "the caller's downloaded bytes are " + std::to_string(fields.downloadBytes) +
                         ": vkfreq counts them as 0, so the caller gets the whole byte limit",
                     "set the counter to what the caller has downloaded");
        return;
    }
    findings.add(Severity::info, "users-sys.downloaded", file,
                 offsetPlace(static_cast<std::int64_t>(kDownloadBytesOffset)),
                 "the caller has downloaded " + counted(fields.downloadBytes, "byte", "bytes"));
}

}  // namespace vkfreq::tool
