// The sharing contract of Host::openFile, against the host of the system the
// tests run on: one table, with the outcome on each system where they differ.
#include <gtest/gtest.h>

#include <string>

#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq::testing {
namespace {

using platform::OpenMode;

// The arguments of openFile that decide which opens may stand together; the file name is the same
// in every row.
struct Open {
    OpenMode mode;
    bool shared;
};

constexpr Open kUnsharedReader{OpenMode::readOnly, false};
constexpr Open kUnsharedWriter{OpenMode::update, false};
// Used only as the second open and only in rows refused on both systems: a create that got in
// would empty the file and break the content check that ends the row.
constexpr Open kUnsharedCreate{OpenMode::create, false};
constexpr Open kSharedReader{OpenMode::readOnly, true};
// Append keeps the bytes already there, so "records" survives the rows in which this open
// succeeds.
constexpr Open kSharedWriter{OpenMode::append, true};
constexpr Open kMover{OpenMode::movable, false};

// The first open stays in place while the second is tried. Both flags tell the outcome of the
// second alone; the first has to succeed on either system.
struct SharingCase {
    const char* label;
    Open first;
    Open second;
    bool opensOnPosix;
    bool opensOnWindows;
};

// In labels with "beside", the open named first is the one made second: "a shared writer beside an
// unshared reader" opens the reader, then the writer. In labels with "refuses", the open named
// first already holds the file.
constexpr SharingCase kCases[] = {
    {"two unshared readers", kUnsharedReader, kUnsharedReader, true, true},
    {"an unshared reader refuses an unshared create", kUnsharedReader, kUnsharedCreate, false, false},
    {"an unshared writer refuses an unshared reader", kUnsharedWriter, kUnsharedReader, false, false},
    {"an unshared writer refuses an unshared create", kUnsharedWriter, kUnsharedCreate, false, false},
    {"two shared readers", kSharedReader, kSharedReader, true, true},
    {"a shared writer beside a shared reader", kSharedReader, kSharedWriter, true, true},
    {"two shared writers", kSharedWriter, kSharedWriter, true, true},
    {"a shared reader beside an unshared reader", kUnsharedReader, kSharedReader, true, true},
    {"an unshared reader beside a shared reader", kSharedReader, kUnsharedReader, true, true},
    // Where one of a shared and an unshared open writes.
    {"a shared writer beside an unshared reader", kUnsharedReader, kSharedWriter, true, false},
    {"a shared reader beside an unshared writer", kUnsharedWriter, kSharedReader, true, false},
    {"a shared writer beside an unshared writer", kUnsharedWriter, kSharedWriter, true, false},
    {"an unshared writer beside a shared reader", kSharedReader, kUnsharedWriter, true, false},
    {"an unshared reader beside a shared writer", kSharedWriter, kUnsharedReader, true, false},
    {"an unshared writer beside a shared writer", kSharedWriter, kUnsharedWriter, true, false},
    // A mover holds the file as a writer does.
    {"a mover refuses a mover", kMover, kMover, false, false},
    {"a mover refuses an unshared reader", kMover, kUnsharedReader, false, false},
    {"an unshared reader refuses a mover", kUnsharedReader, kMover, false, false},
    {"an unshared writer refuses a mover", kUnsharedWriter, kMover, false, false},
    {"a shared reader beside a mover", kMover, kSharedReader, true, false},
    {"a mover beside a shared reader", kSharedReader, kMover, true, false},
};

#ifdef _WIN32
constexpr bool kPosix = false;
#else
constexpr bool kPosix = true;
#endif

TEST(HostSharing, OpensStandSideBySideAsTheContractSays) {
    TempDir temp;
    const ScopedWorkingDirectory inTemp(temp.path());
    SystemHost host;
    temp.write("VK-FREQS.LST", "records");
    for (const SharingCase& c : kCases) {
        SCOPED_TRACE(c.label);
        const int first = host.openFile("VK-FREQS.LST", c.first.mode, c.first.shared);
        ASSERT_GT(first, 0);
        const int second = host.openFile("VK-FREQS.LST", c.second.mode, c.second.shared);
        EXPECT_EQ(second > 0, kPosix ? c.opensOnPosix : c.opensOnWindows);
        // The first open holds slot 1, so 2 is the lowest free slot unless the refused open kept
        // it.
        if (second < 0) {
            EXPECT_EQ(host.freeChannel(), 2) << "a refused open holds no slot";
        }
        // After a refusal second is negative, so this relies on closeFile ignoring a number that
        // names no open slot.
        host.closeFile(second);
        host.closeFile(first);
        EXPECT_EQ(temp.read("VK-FREQS.LST"), "records") << "a refused create empties nothing";
    }
    // An unshared writer is refused by an unshared holder, so a lock left behind by such an open
    // in the rows would show here.
    const int again = host.openFile("VK-FREQS.LST", OpenMode::update, false);
    EXPECT_GT(again, 0) << "closing lets every open in again";
}

}  // namespace
}  // namespace vkfreq::testing
