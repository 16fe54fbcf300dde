/*
 * Checks the writer of conference files against the reader that intake uses. Names written at
 * several record sizes must come back unchanged through ConferenceFile, and input that could not
 * come back that way must be refused.
 */
#include "kit/conference_file_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "intake/conference_file.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

TEST(ConferenceFileWriter, WritesRecordsThatReadBackName) {
    // An empty name, the longest one allowed at 33 characters, and a leading blank, which must
    // survive.
    const std::vector<std::string> names = {"DLPATH.0", "", std::string(33, 'N'), " LEADING BLANK"};
    testing::TempDir dir;
    const testing::ScopedWorkingDirectory inDir(dir.path());
    testing::SystemHost host;
    // The smallest size, one between, and the largest a signed 16-bit number holds. Four names at
    // 548 make 2 + 4 * 548 = 2194 bytes.
    for (std::int32_t size : {548, 700, 32767}) {
        SCOPED_TRACE(size);
        std::string bytes = conferenceFileBytes(names, size);
        ASSERT_EQ(bytes.size(), 2 + names.size() * static_cast<std::size_t>(size));
        EXPECT_EQ(unpackInt16(bytes), size);
        dir.write("CNAMES.@@@", bytes);
        ConferenceFile conferences(host, "CNAMES.@@@");
        ASSERT_EQ(conferences.conferenceCount(), static_cast<std::int32_t>(names.size()));
        for (std::size_t n = 0; n < names.size(); ++n) {
            EXPECT_EQ(conferences.pathListName(static_cast<std::int32_t>(n)), names[n]);
        }
    }
}

TEST(ConferenceFileWriter, RefusesWhatWouldNotReadBack) {
    // The size is checked even when there are no names to write.
    EXPECT_THROW(conferenceFileBytes({}, 547), std::invalid_argument);
    EXPECT_THROW(conferenceFileBytes({}, 32768), std::invalid_argument);
    for (const std::string& name : {std::string(34, 'N'), std::string("A\0B", 3), std::string("TRAILING ")}) {
        EXPECT_THROW(conferenceFileBytes(std::vector<std::string>{name}), std::invalid_argument) << name;
    }
    EXPECT_EQ(conferenceFileBytes({}), packInt16(548));
}

}  // namespace
}  // namespace vkfreq::kit
