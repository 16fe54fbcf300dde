// Listing a directory's regular files through the Windows host's names.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows_host.h"
#include "support/temp_dir.h"

namespace vkfreq::platform {
namespace {

using vkfreq::testing::TempDir;
using Names = std::vector<std::string>;

// A files value of nullopt means the listing fails; an empty vector means it succeeds with no
// files in it.
struct ListingCase {
    const char* label;
    std::string directory;
    std::optional<Names> files;
};

TEST(DirectoryListing, GivesTheRegularFilesInByteOrderOrNothing) {
    TempDir temp;
    for (const char* name : {"b.zip", "A.ZIP", "_last", "C"}) temp.write(std::string("dl/main/") + name, "x");
    // The entry SUB and the file inside it must both stay out of the listing, which takes regular
    // files of the one directory only.
    temp.write("dl/main/SUB/INNER.TXT", "x");
    std::filesystem::create_directories(temp.path() / "dl/empty");
    const std::string root = temp.path().string();
    // In byte order "_" (0x5F) stands after the capitals and before "b" (0x62), whatever order the
    // directory itself returns.
    const Names main = {"A.ZIP", "C", "_last", "b.zip"};

    // Every case starts from the absolute root, so the result depends on neither the working
    // directory nor a drive variable.
    const std::vector<ListingCase> cases = {
        {"a separator at the end", root + "\\dl\\main\\", main},
        {"slashes, none at the end", root + "/dl/main", main},
        {"components in another case", root + "\\DL\\MAIN", main},
        {"an empty directory is no failure", root + "\\dl\\empty", Names{}},
        {"directory missing", root + "\\dl\\none\\", std::nullopt},
        {"a file is no directory", root + "\\dl\\main\\C", std::nullopt},
    };
    WindowsHost host(L"vkfreq");
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(host.regularFilesIn(c.directory).value(), c.files);
    }
}

}  // namespace
}  // namespace vkfreq::platform
