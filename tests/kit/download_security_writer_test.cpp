#include "kit/download_security_writer.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "intake/download_security.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq::kit {
namespace {

TEST(DownloadSecurityWriter, WritesLinesThatLoadBackAsWritten) {
    const std::vector<DownloadSecurityLine> lines = {
        {"C:\\DL\\", "*.*", 50, "FREE"},
        {"/srv/dl/ ", ".EXE ", -32768, "no charge, refree"},  // trailing blanks are part of a field
        {"D:\\", "", 32767, ""},
    };
    std::string text = downloadSecurityText(std::vector<DownloadSecurityLine>{lines[0]});
    EXPECT_EQ(text, "C:\\DL\\,*.*,50,FREE\r\n");

    EXPECT_THROW(downloadSecurityText(lines), std::invalid_argument);  // the comma in the marks
    std::vector<DownloadSecurityLine> loadable = lines;
    loadable[1].marks = "no charge; refree";
    testing::TempDir dir;
    const testing::ScopedWorkingDirectory inDir(dir.path());
    dir.write("DLSEC", downloadSecurityText(loadable));
    testing::SystemHost host;
    const std::vector<DownloadSecurityEntry> entries =
        loadDownloadSecurity(host, "DLSEC").value_or(std::vector<DownloadSecurityEntry>{});
    ASSERT_EQ(entries.size(), 3u);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        EXPECT_EQ(entries[k].directory, upperCase(loadable[k].directory));
        EXPECT_EQ(entries[k].pattern, upperCase(loadable[k].pattern));
        EXPECT_EQ(entries[k].minLevel, loadable[k].minLevel);
    }
    EXPECT_TRUE(entries[0].free);
    EXPECT_TRUE(entries[1].free);
    EXPECT_FALSE(entries[2].free);
}

TEST(DownloadSecurityWriter, RefusesFieldsThatWouldNotReadBackAsOne) {
    // Each value is tried as directory, pattern and marks in turn, with the other fields valid, so
    // a refusal can come only from that field.
    for (const char* field : {"A,B", " LEADING", "\"QUOTED\"", "A\r\nB", "A\x1a"}) {
        SCOPED_TRACE(field);
        EXPECT_THROW(downloadSecurityText(std::vector<DownloadSecurityLine>{{field, "*.*", 0, ""}}),
                     std::invalid_argument);
        EXPECT_THROW(downloadSecurityText(std::vector<DownloadSecurityLine>{{"DL\\", field, 0, ""}}),
                     std::invalid_argument);
        EXPECT_THROW(downloadSecurityText(std::vector<DownloadSecurityLine>{{"DL\\", "*.*", 0, field}}),
                     std::invalid_argument);
    }
}

}  // namespace
}  // namespace vkfreq::kit
