/*
 * Checks the fixed-layout text that nodeFileBytes builds from named fields: each value stands at
 * its own offset, blanks fill the rest, and the length is 128 unless given.
 */
#include "kit/node_file_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "session/session_context.h"

namespace vkfreq::kit {
namespace {

TEST(NodeFileWriter, PutsTheFieldsAtTheirOffsets) {
    const std::string bytes =
        nodeFileBytes({.graphicsLetter = 'Y', .languageExtension = ".SPA", .userName = "JOHN"});
    ASSERT_EQ(bytes.size(), 128u);
    EXPECT_EQ(bytes[node_file::kGraphicsOffset], 'Y');
    EXPECT_EQ(bytes.substr(node_file::kLanguageOffset, 4), ".SPA");
    EXPECT_EQ(bytes.substr(node_file::kUserNameOffset, 25), "JOHN" + std::string(21, ' '));
    EXPECT_EQ(bytes.substr(0, node_file::kGraphicsOffset), std::string(node_file::kGraphicsOffset, ' '));
}

TEST(NodeFileWriter, CutsOrExtendsToTheGivenLength) {
    // The name starts at offset 84, so a length of 88 ends right after its fourth letter and drops
    // the padding.
    EXPECT_EQ(nodeFileBytes({.userName = "JOHN", .length = 88}).substr(84), "JOHN");
    EXPECT_EQ(nodeFileBytes({.length = 0}), "");
    EXPECT_EQ(nodeFileBytes({.length = 200}).size(), 200u);
}

TEST(NodeFileWriter, RefusesFieldsWiderThanTheirPlace) {
    // One character over the 25 the name may take; the last case fills both fields exactly and
    // passes.
    EXPECT_THROW(nodeFileBytes({.userName = std::string(26, 'x')}), std::invalid_argument);
    EXPECT_THROW(nodeFileBytes({.languageExtension = ".SPAN"}), std::invalid_argument);
    EXPECT_NO_THROW(nodeFileBytes({.languageExtension = ".SPA", .userName = std::string(25, 'x')}));
}

}  // namespace
}  // namespace vkfreq::kit
