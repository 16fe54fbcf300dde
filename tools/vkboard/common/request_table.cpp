#include "common/request_table.h"

#include <algorithm>
#include <iomanip>

#include "common/command.h"
#include "common/name_translation.h"
#include "common/rehearsal_host.h"
#include "common/request_names.h"
#include "common/text_output.h"
#include "text/text.h"
#include "text/textio.h"

namespace vkfreq::tool {

RequestListContents readRequestList(platform::ToolHost& tools, const std::string& name) {
    const std::string opening = openFailure(tools, name);
    if (!opening.empty())
        throw CommandError("cannot open " + name + ": " + opening);
    platform::Outcome<std::string> read = tools.readWholeFile(name);
    if (!read)
        throw CommandError("cannot read " + name + ": " + read.reason());
    const std::string bytes = std::move(*read);
    RequestListContents contents;
    contents.bytes = bytes;
    contents.length = bytes.size();
    contents.owner = bytes.substr(0, std::min(bytes.size(), request_list::kHeaderSize));
    std::size_t at = request_list::kHeaderSize;
    for (; at + request_list::kRecordSize <= bytes.size(); at += request_list::kRecordSize) {
        contents.records.push_back(
            RequestRecord::decode(std::string_view(bytes).substr(at, request_list::kRecordSize)));
    }
    if (at < bytes.size())
        contents.trailingBytes = bytes.size() - at;
    return contents;
}

RequestListContents readRequestTable(platform::Host& host, platform::ToolHost& tools,
                                     const std::string& name) {
    RequestListContents contents = readRequestList(tools, name);
    // The duplicate rule as intake keeps it, over these bytes.
    RehearsalHost rehearsal(host, tools);
    rehearsal.placeFile(kRequestListFile, contents.bytes);
    RequestList list = RequestList::openForReading(rehearsal);
    for (const RequestRecord& record : contents.records)
        contents.firstOfItsRequest.push_back(
            list.firstRequest(record.conference, trimRight(record.fullPath)));
    return contents;
}

std::string whyNotARequestList(const RequestListContents& list) {
    if (list.length < request_list::kHeaderSize) {
        return "it is " + std::to_string(list.length) + " bytes long, shorter than the " +
               std::to_string(request_list::kHeaderSize) + "-byte header that names the caller";
    }
    const bool name = std::none_of(list.owner.begin(), list.owner.end(), [](char c) {
        auto byte = static_cast<unsigned char>(c);
        return byte != 0 && byte < 32;
    });
    if (!name)
        return "its first " + std::to_string(request_list::kHeaderSize) +
               " bytes hold control bytes, no caller's name";
    for (std::size_t k = 0; k < list.records.size(); ++k) {
        const RequestRecord& record = list.records[k];
        // Intake refuses with status 255 and accepts with 0; delivery and
        // completion move accepted records to 1 and 2 only.
        const bool known =
            stateName(record.state) != "unknown" &&
            (isDeliverable(record.state) ? record.deliveryStatus != DeliveryStatus::refused &&
                                               deliveryStatusName(record.deliveryStatus) != "unknown"
                                         : record.deliveryStatus == DeliveryStatus::refused);
        if (!known) {
            std::string grid =
                list.trailingBytes > 0 ? ", and its length is no header and whole records" : "";
            return "record " + std::to_string(k + 1) + " (offset " +
                   std::to_string(request_list::recordOffset(static_cast<std::int32_t>(k + 1))) +
                   ") holds state " + std::to_string(static_cast<int>(record.state)) +
                   " with delivery status " + std::to_string(static_cast<int>(record.deliveryStatus)) +
                   ", which no mode writes" + grid;
        }
    }
    return "";
}

std::string refusalRule(const RequestListContents& list, std::size_t number) {
    const RequestRecord& record = list.records[number - 1];
    const std::string name = trimRight(record.fileName);
    const std::string conference = std::to_string(record.conference);
    const std::string explain = "see vkboard explain " + commandWord(conference + ":" + name);
    switch (record.state) {
        case RequestState::accepted:
        case RequestState::acceptedFree:
            return "";
        case RequestState::ignored:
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
            const std::string directory =
                path.ends_with(upperName) ? path.substr(0, path.size() - upperName.size()) : path;
            return "the download security entry of " + tool::quoted(directory) + " asks a higher level; " +
                   explain;
        }
        case RequestState::duplicateRequest: {
            const std::int32_t earlier = list.firstOfItsRequest[number - 1];
            if (earlier > 0 && static_cast<std::size_t>(earlier) < number)
                return "record " + std::to_string(earlier) + " holds the same conference and path";
            return "a record since gone held the same conference and path; " + explain;
        }
    }
    return "a state no mode writes";
}

std::string recordReason(const RequestListContents& list, const DeliveryRehearsal* delivery,
                         std::size_t number) {
    const RequestRecord& record = list.records[number - 1];
    if (!isDeliverable(record.state))
        return refusalRule(list, number);
    if (record.deliveryStatus != DeliveryStatus::pending || delivery == nullptr ||
        number > delivery->records.size())
        return "";
    return "D: " + delivery->records[number - 1].message + ": " + deliveryReason(*delivery, number);
}

void printRequestTable(std::ostream& out, const RequestListContents& list,
                       const DeliveryRehearsal* delivery) {
    out << "Owner: " << tool::quoted(list.owner) << "\n";
    std::size_t pathWidth = 4;
    for (const RequestRecord& record : list.records)
        pathWidth = std::max(pathWidth, shown(trimRight(record.fullPath)).size());
    out << std::left << std::setw(5) << "#" << std::right << std::setw(6) << "Conf"
        << "  " << std::left << std::setw(14) << "Name" << std::setw(31) << "State" << std::setw(11)
        << "Delivery" << std::setw(static_cast<int>(pathWidth + 2)) << "Path"
        << "Why\n";
    for (std::size_t number = 1; number <= list.records.size(); ++number) {
        const RequestRecord& record = list.records[number - 1];
        std::string state =
            stateName(record.state) + " (" + std::to_string(static_cast<int>(record.state)) + ")";
        std::string why = recordReason(list, delivery, number);
        std::string path = shown(trimRight(record.fullPath));
        out << std::left << std::setw(5) << number << std::right << std::setw(6) << record.conference << "  "
            << std::left << std::setw(14) << shown(record.fileName) << std::setw(31) << state << std::setw(11)
            << deliveryStatusName(record.deliveryStatus);
        if (why.empty()) {
            out << path;
        } else {
            out << std::setw(static_cast<int>(pathWidth + 2)) << path << why;
        }
        out << std::right << "\n";
    }
    if (list.records.empty())
        out << "(no records)\n";
    if (list.trailingBytes > 0) {
        out << "note: " << list.trailingBytes << " bytes after the last whole record are not a record\n";
    }
}

void showLines(std::ostream& out, std::string_view text, std::string_view indent) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(kLineEnd, start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out << indent << shown(line) << "\n";
        if (end == std::string_view::npos)
            break;
        start = end + kLineEnd.size();
    }
}

}  // namespace vkfreq::tool
