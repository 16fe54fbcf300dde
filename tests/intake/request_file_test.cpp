// The request file read on its grid a block at a time: every entry as the
// file holds it, the end where the file or a Ctrl-Z ends it, and a read that
// fails or comes short costing its own entries only.
#include "intake/request_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

using testing::FaultKind;
using testing::RecordingHost;

std::string entry(int k) {
    std::string bytes = "F" + std::to_string(k);
    bytes.resize(request_file::kEntrySize, ' ');
    return bytes;
}

struct Read {
    std::vector<std::string> entries;
    int reads = 0;
};

// The entries as intake reads them: the first before the end test.
Read readAll(const std::string& bytes, int faultAt = 0, FaultKind kind = FaultKind::readError) {
    testing::TempDir dir;
    // By a name relative to the directory: a host path may be longer than a name may be.
    const testing::ScopedWorkingDirectory inDir(dir.path());
    dir.write("R.REQ", bytes);
    testing::SystemHost disk;
    RecordingHost host(disk);
    OpenFile file(host, "R.REQ", platform::OpenMode::readOnly, false);
    host.clear();
    if (faultAt > 0)
        host.injectFault(host.fileOperations() + faultAt, kind);
    Read read;
    RequestEntries entries(file);
    do {
        read.entries.emplace_back(entries.next());
    } while (!entries.atEnd());
    read.reads = host.count(testing::Operation::Kind::read);
    return read;
}

TEST(RequestEntries, ReadsEveryEntryABlockAtATime) {
    std::string bytes;
    for (int k = 0; k < 10000; ++k) bytes += entry(k);
    const Read read = readAll(bytes + "TAIL");
    ASSERT_EQ(read.entries.size(), 10001u);
    EXPECT_EQ(read.entries[9999], entry(9999));
    EXPECT_EQ(read.entries[10000], "TAIL") << "a piece at the end is an entry of its own";
    EXPECT_LE(read.reads, 6);
}

TEST(RequestEntries, EndsAtACtrlZButReadsTheFirstEntryWhatever) {
    EXPECT_EQ(readAll(entry(1) + "\x1a" + entry(2)).entries.size(), 1u);
    EXPECT_EQ(readAll("\x1a" + entry(1).substr(1) + "\x1a").entries.size(), 1u);
    EXPECT_EQ(readAll("").entries, std::vector<std::string>{""});
}

TEST(RequestEntries, AReadThatFailsCostsTheEntriesItWouldHaveGiven) {
    std::string bytes;
    for (int k = 0; k < 8000; ++k) bytes += entry(k);
    for (FaultKind kind : {FaultKind::readError, FaultKind::shortRead}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const Read read = readAll(bytes, 2, kind);  // the second block
        ASSERT_EQ(read.entries.size(), 8000u) << "every entry keeps its place on the grid";
        int lost = 0;
        for (int k = 0; k < 8000; ++k) lost += read.entries[static_cast<std::size_t>(k)] != entry(k);
        EXPECT_LE(lost, 1);
    }
}

}  // namespace
}  // namespace vkfreq
