// The records a batch protocol's log books, line by line: the first included
// record in list order whose path the line holds, each once.
#include "completion/included_records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "completion_board.h"

namespace vkfreq::testing {
namespace {

TEST(IncludedRecords, EachLineFindsTheFirstIncludedRecordWhosePathItHolds) {
    TempDir dir;
    ScopedWorkingDirectory inDir(dir.path());
    dir.write(std::string(kRequestListFile),
              listBytes({
                  included("A.ZIP", "C:\\DL\\A.ZIP"),
                  requestRecord(DeliveryStatus::completed, RequestState::accepted, "B.ZIP", "C:\\DL\\B.ZIP"),
                  included("B.ZIP", "C:\\DL\\B.ZIP"),
                  included("A.ZIP", "C:\\DL\\A.ZIP"),
                  included("AB.ZIP", "C:\\DL\\AB.ZIP"),
              }));
    SystemHost disk;
    RequestList list = RequestList::openForWalk(disk);
    IncludedRecords records(list);

    struct Case {
        const char* line;
        std::int32_t first;
    } cases[] = {
        {"Z 1024 C:\\DL\\A.ZIP -1", 1},
        {"Z 1024 C:\\DL\\B.ZIP -1", 3},  // record 2 is completed already
        {"Z 1024 c:\\dl\\a.zip -1", 0},  // letter case counts
        {"C:\\DL\\AB.ZIP", 5},           // holds "AB.ZIP", not "A.ZIP" after the directory
        {"xC:\\DL\\A.ZIPx", 1},          // anywhere in the line
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(records.firstNamedIn(c.line), c.first) << c.line;

    records.booked(1);
    EXPECT_EQ(records.firstNamedIn("C:\\DL\\A.ZIP"), 4) << "the next of the same path";
    EXPECT_EQ(trimRight(records.record(4).fileName), "A.ZIP");
    records.booked(4);
    EXPECT_EQ(records.firstNamedIn("C:\\DL\\A.ZIP"), 0);
    EXPECT_EQ(records.firstNamedIn("C:\\DL\\AB.ZIP and C:\\DL\\B.ZIP"), 3) << "the first in list order";
}

// A path trimmed to nothing stands in every line that is not empty.
TEST(IncludedRecords, AnEmptyPathStandsInEveryLine) {
    TempDir dir;
    ScopedWorkingDirectory inDir(dir.path());
    dir.write(std::string(kRequestListFile),
              listBytes({included("X.ZIP", "C:\\X.ZIP"), included("Y.ZIP", "")}));
    SystemHost disk;
    RequestList list = RequestList::openForWalk(disk);
    IncludedRecords records(list);
    EXPECT_EQ(records.firstNamedIn("anything"), 2);
    EXPECT_EQ(records.firstNamedIn("C:\\X.ZIP"), 1);
    EXPECT_EQ(records.firstNamedIn(""), 0);
}

}  // namespace
}  // namespace vkfreq::testing
