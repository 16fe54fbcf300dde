/*
 * Checks that a download path list is written as one CRLF-ended line per item, with index files
 * marked by a leading percent sign, and that lines which could not be read back unchanged are
 * refused.
 */
#include "kit/download_path_list_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vkfreq::kit {
namespace {

TEST(DownloadPathListWriter, WritesOneLinePerDirectoryOrIndex) {
    const std::vector<std::string> lines = {"C:\\DL\\", indexLine("C:\\PCB\\DLS.IDX"), "/srv/dl/ "};
    EXPECT_EQ(downloadPathListText(lines), "C:\\DL\\\r\n%C:\\PCB\\DLS.IDX\r\n/srv/dl/ \r\n");
    EXPECT_EQ(downloadPathListText({}), "");
}

TEST(DownloadPathListWriter, RefusesLinesThatWouldReadBackOtherwise) {
    // An empty list is allowed, but not an empty line in it. The explicit length of 2 makes the
    // NUL part of the last string.
    for (const std::string& line : {std::string(), std::string("A\rB"), std::string("A\nB"),
                                    std::string("A\x1a"), std::string("A\0", 2)}) {
        EXPECT_THROW(downloadPathListText(std::vector<std::string>{line}), std::invalid_argument);
    }
    EXPECT_THROW(indexLine(""), std::invalid_argument);
}

}  // namespace
}  // namespace vkfreq::kit
