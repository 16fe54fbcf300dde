// Listing a directory's regular files through the POSIX host's names.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix_host.h"
#include "support/process_state.h"
#include "support/temp_dir.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::ScopedEnvironment;
using vkfreq::testing::ScopedWorkingDirectory;
using vkfreq::testing::TempDir;
using Names = std::vector<std::string>;

// In files, nullopt stands for a directory that can't be listed, while an empty vector is a
// listing that succeeded and found nothing.
struct ListingCase {
    const char* label;
    std::string directory;
    std::optional<Names> files;
};

TEST(DirectoryListing, GivesTheRegularFilesInByteOrderOrNothing) {
    TempDir temp;
    ScopedWorkingDirectory inTemp(temp.path());
    ScopedEnvironment driveC("VKFREQ_DRIVE_C", temp.path().string());
    // Passing nullopt takes the variable away, so drive D is not ready even where the surrounding
    // environment sets it.
    ScopedEnvironment driveD("VKFREQ_DRIVE_D", std::nullopt);
    for (const char* name : {"b.zip", "A.ZIP", "_last", "C"}) temp.write(std::string("dl/main/") + name, "x");
    // SUB holds a file so that the listing is seen both to leave out the directory itself and not
    // to descend into it.
    temp.write("dl/main/SUB/INNER.TXT", "x");
    std::filesystem::create_directories(temp.path() / "dl/empty");
    // Link targets are relative to the link's own directory. LINK.ZIP leads to a regular file and
    // is listed under its own name; LINKDIR leads to a directory and DANGLING to nothing, so
    // neither is.
    ASSERT_EQ(::symlink("A.ZIP", temp.file("dl/main/LINK.ZIP").c_str()), 0);
    ASSERT_EQ(::symlink("SUB", temp.file("dl/main/LINKDIR").c_str()), 0);
    ASSERT_EQ(::symlink("GONE", temp.file("dl/main/DANGLING").c_str()), 0);
    // Byte order puts capitals first, then the underscore (0x5F), then small letters: "_last"
    // comes before "b.zip" (0x62). An order that ignores case would differ.
    const Names main = {"A.ZIP", "C", "LINK.ZIP", "_last", "b.zip"};
    // A host path from the root is a name like any other: one longer than a
    // name may be names nothing, wherever the temporary directory lies.
    const std::string absolute = temp.file("dl/main");
    // The length depends on where the temporary directory lies, so the expectation is worked out
    // at run time: the full listing up to kMaxNameLength, nothing beyond it.
    const std::optional<Names> absoluteListing =
        absolute.size() <= kMaxNameLength ? std::optional(main) : std::nullopt;

    const std::vector<ListingCase> cases = {
        {"host form with a separator at the end", "dl/main/", main},
        {"host form without one", "dl/main", main},
        {"DOS form, components in another case", "DL\\MAIN\\", main},
        {"drive mapped by its variable", "C:\\DL\\MAIN\\", main},
        {"absolute host path", absolute, absoluteListing},
        {"an empty directory is no failure", "dl/empty", Names{}},
        {"directory missing", "dl/none/", std::nullopt},
        {"a file is no directory", "dl/main/C", std::nullopt},
        {"drive not ready", "D:\\DL\\MAIN\\", std::nullopt},
    };
    PosixHost host{""};
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(host.regularFilesIn(c.directory).value(), c.files);
    }
}

}  // namespace
}  // namespace vkfreq::platform
