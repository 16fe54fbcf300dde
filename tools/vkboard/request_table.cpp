/*
 * Reads a request list into memory in one go and prints it, and prints text with its control bytes
 * made visible. readRequestList splits the bytes into owner header, whole records and a count of
 * what is left over; printRequestTable works from that result alone and does not touch the file.
 */
#include "request_table.h"

#include <iomanip>

#include "command.h"
#include "request_names.h"
#include "session/text.h"
#include "session/textio.h"

namespace vkfreq::tool {

RequestListContents readRequestList(platform::Host& host, const std::string& name) {
    OpenFile file(host, name, platform::OpenMode::readOnly, true);
    if (!file.isOpen())
        throw CommandError("cannot open " + name);
    std::string bytes = file.readBytes(static_cast<std::size_t>(file.fileLength()));
    RequestListContents contents;
    contents.owner = bytes.substr(0, std::min(bytes.size(), request_list::kHeaderSize));
    std::size_t at = request_list::kHeaderSize;
    // Only whole records are decoded. A file no longer than the header gives no records and no
    // trailing bytes, since at already starts at or past its end.
    for (; at + request_list::kRecordSize <= bytes.size(); at += request_list::kRecordSize) {
        contents.records.push_back(
            RequestRecord::decode(std::string_view(bytes).substr(at, request_list::kRecordSize)));
    }
    if (at < bytes.size())
        contents.trailingBytes = bytes.size() - at;
    return contents;
}

void printRequestTable(std::ostream& out, const RequestListContents& list) {
    out << "Owner: \"" << list.owner << "\"\n";
    out << std::left << std::setw(5) << "#" << std::right << std::setw(6) << "Conf"
        << "  " << std::left << std::setw(14) << "Name" << std::setw(31) << "State" << std::setw(11)
        << "Delivery"
        << "Path\n";
    int number = 0;
    for (const RequestRecord& record : list.records) {
        std::string state =
            stateName(record.state) + " (" + std::to_string(static_cast<int>(record.state)) + ")";
        // The alignment is set anew for each column because it persists in the stream; the row
        // ends by switching back to std::right.
        out << std::left << std::setw(5) << ++number << std::right << std::setw(6) << record.conference
            << "  " << std::left << std::setw(14) << record.fileName << std::setw(31) << state
            << std::setw(11) << deliveryStatusName(record.deliveryStatus) << trimRight(record.fullPath)
            << std::right << "\n";
    }
    if (list.records.empty())
        out << "(no records)\n";
    if (list.trailingBytes > 0) {
        out << "note: " << list.trailingBytes << " bytes after the last whole record are not a record\n";
    }
}

void showLines(std::ostream& out, std::string_view text, std::string_view indent) {
    std::size_t start = 0;
    // Text that ends in a line end gets no extra empty line, as start then equals the size; empty
    // text prints nothing.
    while (start < text.size()) {
        std::size_t end = text.find(kLineEnd, start);
        std::string_view line =
            text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        out << indent;
        for (char c : line) {
            // Made unsigned first, so that bytes from 128 up are not negative where char is signed
            // and do not pass for control bytes.
            auto byte = static_cast<unsigned char>(c);
            if (byte < 32) {
                // Adding 64 gives the caret letter: a tab, 9, becomes 73 and shows as ^I.
                out << '^' << static_cast<char>(byte + 64);
            } else {
                out << c;
            }
        }
        out << "\n";
        if (end == std::string_view::npos)
            break;
        start = end + kLineEnd.size();
    }
}

}  // namespace vkfreq::tool
