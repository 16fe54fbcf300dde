/*
 * Checks the 18-byte request entry: a name padded with blanks to 12 bytes, a two-byte number with
 * its low byte first, and four zero bytes.
 */
#include "kit/request_file_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace vkfreq::kit {
namespace {

TEST(RequestFileWriter, LaysOutEighteenByteEntries) {
    const std::vector<RequestFileEntry> entries = {
        {"GAME.ZIP", 3}, {"", -1}, {std::string("A\0\r\x1a", 4), 258}};
    std::string bytes = requestFileBytes(entries);
    ASSERT_EQ(bytes.size(), 54u);
    // The explicit length keeps the NULs, where a plain literal would end.
    EXPECT_EQ(bytes.substr(0, 18), std::string("GAME.ZIP    \x03\x00\0\0\0\0", 18));
    EXPECT_EQ(bytes.substr(18, 18), std::string("            \xff\xff\0\0\0\0", 18));
    // 258 is 0x0102, hence 02 then 01.
    EXPECT_EQ(bytes.substr(36, 18), std::string("A\0\r\x1a        \x02\x01\0\0\0\0", 18));  // raw bytes kept
    EXPECT_EQ(requestEntryBytes({"ABCDEFGHIJKL", 0}).substr(0, 12), "ABCDEFGHIJKL");
    EXPECT_THROW(requestEntryBytes({"ABCDEFGHIJKLM", 0}), std::invalid_argument);
}

}  // namespace
}  // namespace vkfreq::kit
