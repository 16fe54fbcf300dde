/*
 * Reads a request list in blocks, judges whether its bytes can be one, and prints it as a table
 * with a reason beside each refused record. A first pass counts the records, measures the widest
 * path and notes the first record with impossible codes; the table needs these results before its
 * heading can be laid out. A second pass decodes each record again and prints it. Duplicate
 * refusals are explained by asking the list's own lookup, run on an in-memory host where the list
 * stands under its usual name.
 */
#include "common/request_table.h"

#include <algorithm>
#include <iomanip>
#include <memory>

#include "common/command.h"
#include "common/name_translation.h"
#include "common/rehearsal_host.h"
#include "common/request_names.h"
#include "common/text_output.h"
#include "records/parked_lists.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {
namespace {

using namespace request_list;

// Records read at once: a long list costs few reads and one block of memory.
constexpr std::size_t kBlockRecords = 512;

// Intake refuses with status 255 and accepts with 0; delivery and
// completion move accepted records to 1 and 2 only.
bool holdsKnownCodes(const RequestRecord& record) {
    // The two codes must agree: an accepted state with delivery status refused fails, and so does
    // a refused state with pending. An unlisted state fails at once, whatever its delivery status.
    return stateName(record.state) != "unknown" &&
           (isDeliverable(record.state) ? record.deliveryStatus != DeliveryStatus::refused &&
                                              deliveryStatusName(record.deliveryStatus) != "unknown"
                                        : record.deliveryStatus == DeliveryStatus::refused);
}

// The checks run from the start of the file on, and the first that fails gives the answer.
// Trailing bytes alone do not disqualify a list; they are only mentioned as further evidence once
// a record has failed.
std::string whyNotARequestList(const RequestListScan& scan, const std::optional<std::int32_t>& oddRecord,
                               const RequestRecord& odd) {
    if (scan.length < static_cast<std::int64_t>(kHeaderSize)) {
        return "it is " + std::to_string(scan.length) + " bytes long, shorter than the " +
               std::to_string(kHeaderSize) + "-byte header that names the caller";
    }
    const bool name = std::none_of(scan.owner.begin(), scan.owner.end(), [](char c) {
        // Where char is signed, a byte from 128 up would be negative and count as a control byte,
        // so accented names would be rejected without this cast. Zero bytes pass as well.
        auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte < 32;
    });
    if (!name)
        return "its first " + std::to_string(kHeaderSize) + " bytes hold control bytes, no caller's name";
    if (!oddRecord)
        return "";
    const std::string grid = scan.trailingBytes > 0 ? ", and its length is no header and whole records" : "";
    return "record " + std::to_string(*oddRecord) + " (offset " + std::to_string(recordOffset(*oddRecord)) +
           ") holds state " + std::to_string(static_cast<int>(odd.state)) + " with delivery status " +
           std::to_string(static_cast<int>(odd.deliveryStatus)) + ", which no mode writes" + grid;
}

}  // namespace

// Returns 0 when visit stops the walk, the same as for a file that ends on a whole record, so a
// caller that stops early learns nothing about trailing bytes.
std::optional<std::size_t> forEachListRecord(
    OpenFile& list, std::int32_t first, const std::function<bool(std::string_view, std::int32_t)>& visit) {
    const std::size_t room = kBlockRecords * kRecordSize;
    const auto block = std::make_unique_for_overwrite<char[]>(room);
    list.seekTo(recordOffset(first));
    std::size_t held = 0;  // bytes read and not handed on: a piece of a record
    for (std::int32_t number = first;;) {
        // The read goes in behind the piece carried over. That piece is shorter than a record, so
        // there is always room and a result of 0 means the end of the file, not a full block.
        const std::size_t got = list.readBlock(block.get() + held, room - held);
        if (list.readFailed())
            return std::nullopt;
        if (got == 0)
            return held;
        held += got;
        std::size_t at = 0;
        for (; at + kRecordSize <= held; at += kRecordSize, ++number) {
            if (!visit(std::string_view(block.get() + at, kRecordSize), number))
                return 0;
        }
        // A read may end inside a record. With 128-byte records, 300 bytes give two records and
        // leave 44 bytes, which move to the front so that the next read completes the third.
        std::copy(block.get() + at, block.get() + held, block.get());
        held -= at;
    }
}

RequestListScan scanRequestList(platform::Host& host, platform::ToolHost& tools, const std::string& name) {
    OpenFile list(host, name, platform::OpenMode::readOnly, true);
    if (!list.isOpen())
        throw CommandError("cannot open " + name + ": " + openFailure(tools, name));
    RequestListScan scan;
    scan.owner = list.readBytes(kHeaderSize);
    std::optional<std::int32_t> oddRecord;
    RequestRecord odd;
    const std::optional<std::size_t> trailing =
        forEachListRecord(list, 1, [&](std::string_view bytes, std::int32_t number) {
            const RequestRecord record = RequestRecord::decode(bytes);
            // Numbers start at 1 and rise by one, so the last one visited is the count; an empty
            // list keeps 0.
            scan.records = number;
            if (parked_list::waitsForCaller(record.state, record.deliveryStatus))
                ++scan.waiting;
            // Measured on the text as printed, since showing a byte may take more than one
            // character.
            scan.pathWidth = std::max(scan.pathWidth, shown(trimRight(record.fullPath)).size());
            if (!oddRecord && !holdsKnownCodes(record)) {
                oddRecord = number;
                odd = record;
            }
            return true;
        });
    // This tests for a failed read, not for a count of zero.
    if (!trailing)
        throw CommandError("cannot read " + name + ": a read of it failed");
    scan.trailingBytes = *trailing;
    // Summed from what was read, so it always agrees with the record count even if the list grows
    // meanwhile: a 25-byte header, 3 records and 10 bytes more give 419. The verdict below needs
    // this length and the trailing count already set.
    scan.length = static_cast<std::int64_t>(scan.owner.size() + *trailing) +
                  static_cast<std::int64_t>(kRecordSize) * scan.records;
    scan.notAList = whyNotARequestList(scan, oddRecord, odd);
    return scan;
}

ListDuplicates::ListDuplicates(platform::Host& host, platform::ToolHost& tools, const std::string& name,
                               const RequestListScan& scan)
    : host_(host, tools) {
    // The length from the scan cuts off anything appended since, so the lookup covers the same
    // records as the table.
    host_.placeFile(kRequestListFile, name, scan.length);
}

std::int32_t ListDuplicates::firstOf(const RequestRecord& record) {
    // Opened once and kept, so later duplicates are answered from the same list.
    if (!list_)
        list_ = RequestList::openForReading(host_);
    return list_->firstRequest(record.conference, trimRight(record.fullPath));
}

std::string refusalRule(const RequestRecord& record, std::size_t number, ListDuplicates& duplicates) {
    const std::string name = trimRight(record.fileName);
    const std::string conference = std::to_string(record.conference);
    const std::string explain = "see vkboard explain " + commandWord(conference + ":" + name);
    switch (record.state) {
        case RequestState::accepted:
        case RequestState::acceptedFree:
            return "";
        case RequestState::ignored:
            // The order matters: an entry with both an empty name and a negative conference is
            // reported for its name, and the last reason is what remains when neither applies.
            if (name.empty())
                return "an empty name is not searched";
            if (record.conference < 0)
                return "a negative conference is not searched";
            return "the request file ended inside the entry";
        case RequestState::conferenceOutOfRange:
            return "the conference file holds no conference " + conference;
        case RequestState::downloadPathNotAvailable:
            return "conference " + conference + "'s download path list did not exist";
        case RequestState::fileNotFound:
            return "no download area of conference " + conference + " held it; " + explain;
        case RequestState::insufficientSecurity: {
            // The stored path is the directory the file was found in, then the name.
            const std::string path = trimRight(record.fullPath);
            const std::string upperName = upperCase(name);
            // The name is compared in upper case and cut off the end: "C:\FILES\A.ZIP" with the
            // name "a.zip" leaves "C:\FILES\". A path that does not end so is shown whole.
            const std::string directory =
                path.ends_with(upperName) ? path.substr(0, path.size() - upperName.size()) : path;
            return "the download security entry of " + tool::quoted(directory) + " asks a higher level; " +
                   explain;
        }
        case RequestState::duplicateRequest: {
            const std::int32_t earlier = duplicates.firstOf(record);
            // Only a record before this one can have caused the refusal. For record 7, an answer
            // of 3 is named, while 0, or 7 itself, means that the earlier one is no longer in the
            // list.
            if (earlier > 0 && static_cast<std::size_t>(earlier) < number)
                return "record " + std::to_string(earlier) + " holds the same conference and path";
            return "a record since gone held the same conference and path; " + explain;
        }
    }
    return "a state no mode writes";
}

std::string recordReason(const RequestRecord& record, std::size_t number, ListDuplicates& duplicates,
                         const RecordDelivery* delivery, const std::string& reason) {
    if (!isDeliverable(record.state))
        return refusalRule(record, number, duplicates);
    // Without a delivery walk the pointer is null, and a pending record gets no reason.
    if (record.deliveryStatus != DeliveryStatus::pending || delivery == nullptr)
        return "";
    return "D: " + delivery->message + ": " + reason;
}

// Keeps references to the stream and the scan, so both must outlive the table. The path column is
// never narrower than its heading, and two spaces part it from the reason.
RequestTable::RequestTable(std::ostream& out, const RequestListScan& scan)
    : out_(out), scan_(scan), pathWidth_(std::max<std::size_t>(scan.pathWidth, 4)) {
    out_ << "Owner: " << tool::quoted(scan.owner) << "\n";
    out_ << std::left << std::setw(5) << "#" << std::right << std::setw(6) << "Conf"
         << "  " << std::left << std::setw(14) << "Name" << std::setw(31) << "State" << std::setw(11)
         << "Delivery" << std::setw(static_cast<int>(pathWidth_ + 2)) << "Path"
         << "Why\n";
}

void RequestTable::row(std::size_t number, const RequestRecord& record, const std::string& why) {
    std::string state = stateName(record.state) + " (" + std::to_string(static_cast<int>(record.state)) + ")";
    std::string path = shown(trimRight(record.fullPath));
    out_ << std::left << std::setw(5) << number << std::right << std::setw(6) << record.conference << "  "
         << std::left << std::setw(14) << shown(record.fileName) << std::setw(31) << state << std::setw(11)
         << deliveryStatusName(record.deliveryStatus);
    // With no reason to follow, the path is left unpadded, so the line gets no trailing blanks.
    if (why.empty()) {
        out_ << path;
    } else {
        out_ << std::setw(static_cast<int>(pathWidth_ + 2)) << path << why;
    }
    // Alignment stays set on a stream, unlike width, so it is put back for whoever writes next.
    out_ << std::right << "\n";
}

void RequestTable::finish() {
    if (scan_.records == 0)
        out_ << "(no records)\n";
    if (scan_.trailingBytes > 0) {
        out_ << "note: " << scan_.trailingBytes << " bytes after the last whole record are not a record\n";
    }
}

void printRequestTable(std::ostream& out, platform::Host& host, platform::ToolHost& tools,
                       const std::string& name) {
    const RequestListScan scan = scanRequestList(host, tools, name);
    ListDuplicates duplicates(host, tools, name, scan);
    RequestTable table(out, scan);
    OpenFile list(host, name, platform::OpenMode::readOnly, true);
    forEachListRecord(list, 1, [&](std::string_view bytes, std::int32_t number) {
        // A running mode may append between the two passes. Stopping at the scanned count keeps
        // the rows in step with the column width and the closing notes.
        if (number > scan.records)
            return false;
        const RequestRecord record = RequestRecord::decode(bytes);
        const auto at = static_cast<std::size_t>(number);
        table.row(at, record, recordReason(record, at, duplicates, nullptr, ""));
        return true;
    });
    table.finish();
}

void showLines(std::ostream& out, std::string_view text, std::string_view indent) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(kLineEnd, start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out << indent << shown(line) << "\n";
        // The last line is shown even without a line end, while a line end at the very end of the
        // text adds no empty line.
        if (end == std::string_view::npos)
            break;
        start = end + kLineEnd.size();
    }
}

}  // namespace vkfreq::tool
