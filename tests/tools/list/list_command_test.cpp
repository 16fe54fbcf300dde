// vkboard list: each refused record says which rule refused it, as far as
// the record tells, and a file that is no request list is not shown as one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/command.h"
#include "records/request_list.h"
#include "support/process_state.h"
#include "support/temp_dir.h"
#include "text/text.h"
#include "tools/tool_run.h"

namespace vkfreq::testing {
namespace {

RequestRecord record(RequestState state, std::int16_t conference, std::string name, std::string path) {
    RequestRecord made;
    made.state = state;
    made.deliveryStatus = state == RequestState::accepted || state == RequestState::acceptedFree
                              ? DeliveryStatus::included
                              : DeliveryStatus::refused;
    made.conference = conference;
    made.fileName = std::move(name);
    made.fullPath = std::move(path);
    return made;
}

std::string listOf(const std::vector<RequestRecord>& records) {
    std::string bytes = fixedWidth("JOHN DOE", request_list::kHeaderSize);
    for (const RequestRecord& each : records) bytes += each.encode();
    return bytes;
}

class ListCommand : public ::testing::Test {
protected:
    TempDir temp;
    ScopedWorkingDirectory inTemp{temp.path()};
};

TEST_F(ListCommand, NamesTheRuleThatRefusedEachRecord) {
    struct Row {
        RequestRecord record;
        std::string rule;  // "" for an accepted record
    };
    const std::vector<Row> rows = {
        {record(RequestState::accepted, 0, "README.TXT", "DL\\MAIN\\README.TXT"), ""},
        {record(RequestState::ignored, 0, "", ""), "an empty name is not searched"},
        {record(RequestState::ignored, -1, "A.ZIP", ""), "a negative conference is not searched"},
        {record(RequestState::conferenceOutOfRange, 12, "FAR.ZIP", ""),
         "the conference file holds no conference 12"},
        {record(RequestState::downloadPathNotAvailable, 3, "ANY.ZIP", "ANY.ZIP"),
         "conference 3's download path list did not exist"},
        {record(RequestState::fileNotFound, 0, "nosuch.zip", "NOSUCH.ZIP"),
         "no download area of conference 0 held it; see vkboard explain 0:nosuch.zip"},
        {record(RequestState::insufficientSecurity, 1, "secret.zip", "DL\\SYSOP\\SECRET.ZIP"),
         "the download security entry of \"DL\\SYSOP\\\" asks a higher level; see vkboard explain "
         "1:secret.zip"},
        {record(RequestState::duplicateRequest, 0, "readme.txt", "DL\\MAIN\\README.TXT"),
         "record 1 holds the same conference and path"},
        {record(RequestState::duplicateRequest, 2, "OLD.ZIP", "DL\\OLD.ZIP"),
         "a record since gone held the same conference and path; see vkboard explain 2:OLD.ZIP"},
    };
    std::vector<RequestRecord> records;
    for (const Row& row : rows) records.push_back(row.record);
    temp.write("VK-FREQS.LST", listOf(records));

    const ToolOutput table = runToolCommand("list", {});
    const ToolOutput json = runToolCommand("list", {"--json"});
    EXPECT_EQ(table.status, tool::kExitOk);
    EXPECT_NE(table.out.find("Delivery   Path                 Why refused\n"), std::string::npos)
        << table.out;
    for (std::size_t k = 0; k < rows.size(); ++k) {
        SCOPED_TRACE(rows[k].rule);
        const std::string row = std::to_string(k + 1) + " ";
        const std::size_t start = table.out.find("\n" + row);
        ASSERT_NE(start, std::string::npos) << table.out;
        const std::string line = table.out.substr(start + 1, table.out.find('\n', start + 1) - start - 1);
        const std::string path = trimRight(rows[k].record.fullPath);
        if (rows[k].rule.empty()) {
            EXPECT_TRUE(line.ends_with("  " + path)) << line;
        } else {
            EXPECT_TRUE(line.ends_with(rows[k].rule)) << line;
        }
    }
    EXPECT_NE(json.out.find("\"refusedBy\":\"record 1 holds the same conference and path\"}"),
              std::string::npos)
        << json.out;
    EXPECT_NE(json.out.find("\"fullPath\":\"DL\\\\MAIN\\\\README.TXT\",\"refusedBy\":\"\"}"),
              std::string::npos)
        << json.out;
}

struct NotAListCase {
    const char* label;
    std::string bytes;
    std::string why;
};

TEST_F(ListCommand, AFileThatIsNoRequestListIsNotShown) {
    RequestRecord garbled = record(RequestState::ignored, 0, "A.ZIP", "");
    garbled.deliveryStatus = DeliveryStatus::pending;  // intake stores every refusal as refused
    const std::vector<NotAListCase> cases = {
        {"a text file", "Line one of a text\r\nLine two\r\n",
         "its first 25 bytes hold control bytes, no caller's name"},
        {"shorter than the header", "JOHN",
         "it is 4 bytes long, shorter than the 25-byte header that names the caller"},
        {"records of codes no mode writes", listOf({garbled}),
         "record 1 (offset 25) holds state 0 with delivery status 0, which no mode writes"},
        {"a text of printable bytes off the record grid", std::string(25, 'x') + std::string(300, 'y'),
         "record 1 (offset 25) holds state 121 with delivery status 121, which no mode writes, and its "
         "length "
         "is no header and whole records"},
    };
    for (const NotAListCase& c : cases) {
        SCOPED_TRACE(c.label);
        temp.write("FILE", c.bytes);
        const ToolOutput run = runToolCommand("list", {"FILE"});
        EXPECT_EQ(run.status, tool::kExitWarnings);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vkboard list: FILE is not a request list: " + c.why + "\n");
    }
    // A piece left by a short write is no reason: the list is shown with a note.
    temp.write("FILE", listOf({record(RequestState::accepted, 0, "A.ZIP", "DL\\A.ZIP")}) + "torn");
    const ToolOutput torn = runToolCommand("list", {"FILE"});
    EXPECT_EQ(torn.status, tool::kExitOk);
    EXPECT_NE(torn.out.find("note: 4 bytes after the last whole record are not a record"), std::string::npos);
}

}  // namespace
}  // namespace vkfreq::testing
