// Sessions of more requests than 16 bits count: every count a run keeps is
// exact. In 16 bits the processed count of intake printed 4,464 for 70,000,
// delivery's count of records read came back to 1 past 65,536 and it opened
// its report again, which failed on the report's own lock, so every later
// line was lost. The lists are written whole, as the kit writes a record.
// (The counts are the same on every system; under Wine, which runs the
// Windows tests, runs of 70,000 requests take minutes.)
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/conference_file_writer.h"
#include "kit/request_file_writer.h"
#include "records/request_list.h"
#include "sessions/door_board.h"
#include "text/text.h"

namespace vkfreq {
namespace {

using testing::attachedLine;
using testing::callerLogLine;
using testing::deliveryLine;
using testing::DoorBoard;
using testing::expectedRecord;
using testing::expectRunQuietly;
using testing::expectUsers;
using testing::intakeLine;
using testing::kUserLine;
namespace files = testing::door_files;

constexpr int kRequests = 70000;
// Every request names one of these files in one of these conferences: no two
// are the same request, so each is accepted.
constexpr int kFiles = 20;
constexpr int kConferences = kRequests / kFiles;

std::string fileName(int file) {
    return "F" + std::to_string(100 + file).substr(1) + ".ZIP";
}

std::string listOf(const std::vector<RequestRecord>& records) {
    std::string bytes = fixedWidth("JOHN DOE", request_list::kHeaderSize);
    bytes.reserve(bytes.size() + records.size() * request_list::kRecordSize);
    for (const RequestRecord& record : records) bytes += record.encode();
    return bytes;
}

TEST(LongLists, IntakeCountsEveryProcessedRequest) {
    DoorBoard board;
    board.write("c/PCB/CNAMES.@@@",
                kit::conferenceFileBytes(std::vector<std::string>(kConferences, "C:\\PCB\\DLPATH0")));
    std::vector<kit::RequestFileEntry> entries;
    for (int k = 0; k < kRequests; ++k) {
        const int file = k % kFiles;
        if (k < kFiles)
            board.write("c/DL/" + fileName(file), "f");
        entries.push_back({fileName(file), static_cast<std::int16_t>(k / kFiles)});
    }
    board.writeRequests(entries);
    expectRunQuietly(board.run("U"), kUserLine, "U");

    std::string report(testing::kUpText);
    for (const kit::RequestFileEntry& entry : entries)
        report += intakeLine(std::to_string(entry.conference), entry.name, "Request processed");
    report += "\r\n70000 file(s) processed\r\n";
    const std::string written = board.read(files::kReport);
    EXPECT_TRUE(written == report) << "the report ends with: " << written.substr(written.size() - 60);
    EXPECT_EQ(board.read(files::kList).size(),
              request_list::kHeaderSize + std::size_t{kRequests} * request_list::kRecordSize);
}

TEST(LongLists, DeliveryOpensItsReportOnceAndWritesALineForEveryRecord) {
    DoorBoard board;
    std::vector<RequestRecord> records(
        kRequests - 1, expectedRecord(DeliveryStatus::refused, RequestState::ignored, 0, "", ""));
    records.push_back(
        expectedRecord(DeliveryStatus::pending, RequestState::accepted, 0, "A.ZIP", "C:\\DL\\A.ZIP"));
    board.write(files::kList, listOf(records));
    expectRunQuietly(board.run("D"), kUserLine, "D");

    std::string report(testing::kDownText);
    for (int k = 1; k < kRequests; ++k) report += deliveryLine("", "File not found");
    report += deliveryLine("A.ZIP", "Included in this mail packet") + "\r\n";
    const std::string written = board.read(files::kReport);
    EXPECT_TRUE(written == report) << "the report ends with: " << written.substr(written.size() - 60);
    EXPECT_EQ(board.read(files::kAttached), attachedLine("0", true, "A.ZIP"));
    records.back().deliveryStatus = DeliveryStatus::included;
    EXPECT_TRUE(board.read(files::kList) == listOf(records));
}

// Each booking counts: the caller log gets a line for every one, and the
// count of downloads in USERS.SYS stops at its largest value.
TEST(LongLists, CompletionBooksEveryIncludedRecord) {
    DoorBoard board;
    std::vector<RequestRecord> records(
        kRequests, expectedRecord(DeliveryStatus::included, RequestState::acceptedFree, 1, "FREE.ZIP",
                                  "C:\\FREE\\FREE.ZIP"));
    board.write(files::kList, listOf(records));
    expectRunQuietly(board.run("R"), kUserLine, "R");

    for (RequestRecord& record : records) record.deliveryStatus = DeliveryStatus::completed;
    EXPECT_TRUE(board.read(files::kList) == listOf(records));
    const std::string log = board.read(files::kCallerLog);
    EXPECT_EQ(log.size(), std::size_t{kRequests} * callerLogLine("FREE.ZIP").size());
    EXPECT_EQ(log.substr(log.size() - 64), callerLogLine("FREE.ZIP"));
    expectUsers(board, {1, 32767, 100, 5000}, "R");
}

}  // namespace
}  // namespace vkfreq
