#include "kit/users_sys_writer.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "records/users_sys.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

TEST(UsersSysWriter, FieldsStandAtTheirOffsetsAndFillerEverywhereElse) {
    const UsersSysFields fields{1, -32768, INT32_MIN, INT32_MAX};
    const std::string image = usersSysImage(fields);
    ASSERT_EQ(image.size(), kUsersSysDefaultSize);
    const UsersSysFields decoded = decodeUsersSysFields(image);
    EXPECT_EQ(decoded.completionFlag, 1);
    EXPECT_EQ(decoded.downloadCount, -32768);
    EXPECT_EQ(decoded.downloadBytes, INT32_MIN);
    EXPECT_EQ(decoded.downloadBytesTotal, INT32_MAX);
    int fieldBytes = 0;
    for (std::size_t offset = 0; offset < image.size(); ++offset) {
        if (isUsersSysField(offset)) {
            ++fieldBytes;
            continue;
        }
        ASSERT_EQ(image[offset], usersSysFiller(offset)) << "@" << offset;
        // Filler also differs from the NUL and end-of-text bytes, so neither can be mistaken for
        // it.
        ASSERT_NE(image[offset], kNul) << "@" << offset;
        ASSERT_NE(image[offset], kEndOfText) << "@" << offset;
        if (offset > 0) {
            ASSERT_NE(usersSysFiller(offset), usersSysFiller(offset - 1)) << "a shifted byte would not show";
        }
    }
    // The flag, the count and the two byte totals take 11 bytes.
    EXPECT_EQ(fieldBytes, 1 + 2 + 4 + 4);
}

TEST(UsersSysWriter, ShortFileHoldsTheFrontOfTheFieldsThatReachPastItsEnd) {
    // At 156 bytes only the low half of 0x03040506 fits, stored as 06 05; the bytes cut off decode
    // as zero, giving 0x0506, and the total after it decodes as 0.
    const std::string image = usersSysImage({1, 0x0102, 0x03040506, 0x0708090A}, 156);
    ASSERT_EQ(image.size(), 156u);
    const UsersSysFields decoded = decodeUsersSysFields(image);
    EXPECT_EQ(decoded.downloadCount, 0x0102);
    EXPECT_EQ(decoded.downloadBytes, 0x0506);
    EXPECT_EQ(decoded.downloadBytesTotal, 0);
}

}  // namespace
}  // namespace vkfreq::kit
