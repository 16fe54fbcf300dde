// The duplicate rule's memory of a list: the first record of each request,
// also past the budget of requests that stand for names found nowhere.
#include "records/first_requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/text.h"

namespace vkfreq {
namespace {

std::string recordOf(std::int16_t conference, std::string path) {
    RequestRecord record;
    record.conference = conference;
    record.fileName = "NAME";
    record.fullPath = std::move(path);
    return record.encode();
}

// Records kept as a list holds them, read as the list would read them.
class Records {
public:
    void add(FirstRequests& first, std::int16_t conference, std::string path) {
        records_.push_back(recordOf(conference, std::move(path)));
        first.add(records_.back());
    }
    auto scanner() {
        return [this](std::int32_t from, auto visit) {
            ++scans_;
            for (auto number = static_cast<std::size_t>(from); number <= records_.size(); ++number) {
                if (!visit(std::string_view(records_[number - 1]), static_cast<std::int32_t>(number)))
                    break;
            }
            return true;
        };
    }
    int scans() const { return scans_; }

private:
    std::vector<std::string> records_;
    int scans_ = 0;
};

std::int32_t firstOf(FirstRequests& first, Records& records, std::int16_t conference, std::string_view path) {
    return first.first(packInt16(conference), path, records.scanner());
}

TEST(FirstRequests, GivesTheFirstRecordOfEachConferenceAndPath) {
    FirstRequests first;
    Records records;
    for (int k = 0; k < 1000; ++k) records.add(first, 2, "C:\\DL\\SAME.ZIP");
    records.add(first, 3, "C:\\DL\\SAME.ZIP");
    records.add(first, 2, "C:\\DL\\OTHER.ZIP   ");
    records.add(first, 2, "GONE.ZIP");
    EXPECT_EQ(first.count(), 1003);
    EXPECT_EQ(firstOf(first, records, 2, "C:\\DL\\SAME.ZIP"), 1);
    EXPECT_EQ(firstOf(first, records, 3, "C:\\DL\\SAME.ZIP"), 1001);
    EXPECT_EQ(firstOf(first, records, 2, "C:\\DL\\OTHER.ZIP"), 1002) << "the stored path is trimmed";
    EXPECT_EQ(firstOf(first, records, 2, "GONE.ZIP"), 1003);
    EXPECT_EQ(firstOf(first, records, 4, "C:\\DL\\SAME.ZIP"), 0);
    EXPECT_EQ(firstOf(first, records, 2, "C:\\DL\\SAME.ZI"), 0);
    EXPECT_EQ(records.scans(), 0);
}

// Past the budget, names found nowhere are not kept; a test for one reads the
// records from where the budget ran out, once, and meets later records too.
TEST(FirstRequests, ShortPathsPastTheBudgetAreFoundByReadingTheRecordsOnce) {
    FirstRequests first(3);
    Records records;
    for (const char* name : {"A.ZIP", "B.ZIP", "C.ZIP", "D.ZIP", "E.ZIP", "D.ZIP"})
        records.add(first, 1, name);
    records.add(first, 1, "C:\\DL\\LONGER.ZIP");
    EXPECT_EQ(firstOf(first, records, 1, "B.ZIP"), 2) << "kept within the budget";
    EXPECT_EQ(firstOf(first, records, 1, "C:\\DL\\LONGER.ZIP"), 7) << "a found file's path is always kept";
    EXPECT_EQ(records.scans(), 0);
    EXPECT_EQ(firstOf(first, records, 1, "D.ZIP"), 4);
    EXPECT_EQ(firstOf(first, records, 1, "D.ZIP"), 4);
    EXPECT_EQ(records.scans(), 1);
    EXPECT_EQ(firstOf(first, records, 1, "F.ZIP"), 0);
    records.add(first, 1, "F.ZIP");
    EXPECT_EQ(firstOf(first, records, 1, "F.ZIP"), 8) << "a record after the test";
    EXPECT_EQ(records.scans(), 2);
    EXPECT_EQ(firstOf(first, records, 2, "A.ZIP"), 0);
}

}  // namespace
}  // namespace vkfreq
