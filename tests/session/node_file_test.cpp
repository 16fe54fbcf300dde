#include "session/node_file.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/node_file_writer.h"
#include "session/session_context.h"
#include "support/process_state.h"
#include "support/recording_host.h"
#include "support/system_host.h"
#include "support/temp_dir.h"

namespace vkfreq {
namespace {

class NodeFileTest : public ::testing::Test {
protected:
    void writeNode() {
        dir.write(
            std::string(kNodeFile),
            kit::nodeFileBytes({.graphicsLetter = 'Y', .languageExtension = ".SPA", .userName = "JOHN DOE"}));
    }

    testing::TempDir dir;
    testing::ScopedWorkingDirectory inDir{dir.path()};
};

TEST_F(NodeFileTest, ANodeFileThatCannotBeOpenedGivesAnEmptyName) {
    writeNode();
    testing::SystemHost disk;
    testing::RecordingHost host(disk);
    host.injectFault(1, testing::FaultKind::openRefused);
    const NodeFileFields fields = readNodeFile(host);
    EXPECT_FALSE(fields.graphicsMode);
    EXPECT_EQ(fields.languageExtension, "");
    EXPECT_EQ(fields.userName, "");
    SessionContext context;
    context.userName = fields.userName;
    EXPECT_EQ(ownerName(context), std::string(25, ' '));
}

// Part of a name, or a name read around a failure, would name another
// caller, whose list the modes would restart or delete: whichever read of the
// node file fails or falls short, the name is whole or empty.
TEST_F(NodeFileTest, ANodeFileReadInPartNamesNoCaller) {
    writeNode();
    const std::string name = "JOHN DOE" + std::string(17, ' ');
    int operations = 0;
    {
        testing::SystemHost disk;
        testing::RecordingHost host(disk);
        ASSERT_EQ(readNodeFile(host).userName, name);
        operations = host.fileOperations();
    }
    for (testing::FaultKind kind :
         {testing::FaultKind::openRefused, testing::FaultKind::readError, testing::FaultKind::shortRead}) {
        for (int n = 1; n <= operations; ++n) {
            testing::SystemHost disk;
            testing::RecordingHost host(disk);
            host.injectFault(n, kind);
            const std::string read = readNodeFile(host).userName;
            EXPECT_TRUE(read == name || read.empty())
                << static_cast<int>(kind) << " at " << n << ": " << read;
            EXPECT_EQ(namesCaller(read), read == name);
        }
    }
}

}  // namespace
}  // namespace vkfreq
