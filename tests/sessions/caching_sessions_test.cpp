// Whole door sessions on the kit's boards leave the same files, byte for
// byte, and print the same, whether each run keeps what it reads (as the
// program's own host does) or asks the disk every time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/kit_file.h"
#include "kit/large_board.h"
#include "kit/sample_board.h"
#include "platform/forwarding_host.h"
#include "program/modes.h"
#include "support/binaries.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/textio.h"

namespace vkfreq {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnvironment;

enum class Board { sample, large };

struct Variant {
    const char* label;
    Board board;
    bool batchTransfer;
    bool dosNames;  // the sample board's names on drive C; the large board's always are
    bool interpreter;
};

// A large board small enough to run often, still with every kind of request,
// names found only by the letter-case rule, both indexes and earlier records.
kit::LargeBoardShape smallLargeBoard(bool batchTransfer) {
    kit::LargeBoardShape shape;
    shape.conferences = 3;
    shape.pathListLines = 12;
    shape.poolDirectories = 20;
    shape.filesPerDirectory = 4;
    shape.archiveNames = 200;
    shape.securityEntries = 10;
    shape.earlierRecords = 120;
    shape.requests = 60;
    shape.batchTransfer = batchTransfer;
    return shape;
}

// Passes everything on but keeps what the run prints.
class PrintCatcher final : public platform::ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;
    void writeStandardOutput(std::string_view text) override { printed += text; }
    void writeStandardError(std::string_view text) override { printed += text; }
    std::string printed;
};

// Tells no file apart, so that no reader keeps what it read by the identity
// of its file either: the run reads everything afresh.
class KeepingNothing final : public platform::ForwardingHost {
public:
    explicit KeepingNothing(std::unique_ptr<platform::Host> inner)
        : ForwardingHost(*inner), inner_(std::move(inner)) {}
    std::optional<platform::FileIdentity> fileIdentity(int) override { return std::nullopt; }

private:
    std::unique_ptr<platform::Host> inner_;
};

using Tree = std::map<std::string, std::string>;

Tree treeOf(const fs::path& root) {
    Tree tree;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        tree[fs::relative(entry.path(), root).generic_string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return tree;
}

struct AfterMode {
    Tree tree;
    std::string printed;
    bool operator==(const AfterMode&) const = default;
};

// Runs U, D and R on a fresh board in `root`, each as one run with a host of
// its own, as the door starts them; between them the board changes as the
// sample session's sysop and protocol change it.
std::vector<AfterMode> runSession(const Variant& variant, const fs::path& root, bool keeping) {
    testing::SystemHost disk;
    std::map<std::string, std::string> environment;
    std::string tail;
    if (variant.board == Board::sample) {
        kit::SampleBoard board =
            kit::writeSampleBoard(root.string(), {variant.batchTransfer, variant.dosNames});
        environment = board.environment;
        tail = board.commandLine('U');
    } else {
        kit::LargeBoard board = kit::writeLargeBoard(root.string(), smallLargeBoard(variant.batchTransfer));
        environment = board.environment;
        tail = board.commandLine('U');
    }
    std::vector<std::unique_ptr<ScopedEnvironment>> scoped;
    for (const auto& [name, value] : environment)
        scoped.push_back(std::make_unique<ScopedEnvironment>(name, value));
    scoped.push_back(std::make_unique<ScopedEnvironment>(
        "COMSPEC",
        variant.interpreter ? std::optional(testing::standInInterpreter().string()) : std::nullopt));
    testing::ScopedWorkingDirectory inBoard(root);

    std::vector<AfterMode> outcomes;
    for (char mode : {'U', 'D', 'R'}) {
        if (mode == 'D')
            disk.deleteFiles(std::string(kit::sample_board::kRemovedBeforeDelivery));
        if (mode == 'R' && disk.fileExists("VKDSZ.LST")) {
            OpenFile queue(disk, "VKDSZ.LST", platform::OpenMode::readOnly, true);
            kit::writeKitFile(disk, "DSZ.LOG",
                              kit::sampleProtocolLog(queue.readToEnd().value_or(""), "STUCK.ZIP"));
        }
        tail[0] = mode;
        std::unique_ptr<platform::Host> run =
            keeping ? testing::makeRunHost(tail)
                    : std::make_unique<KeepingNothing>(testing::makeSystemHost(tail));
        PrintCatcher printing(*run);
        runProgram(printing, modeTable());
        outcomes.push_back({treeOf(root), printing.printed});
    }
    return outcomes;
}

std::vector<std::string> differences(const Tree& a, const Tree& b) {
    std::vector<std::string> files;
    for (const auto& [name, bytes] : a) {
        auto other = b.find(name);
        if (other == b.end() || other->second != bytes)
            files.push_back(name);
    }
    for (const auto& [name, bytes] : b) {
        if (!a.contains(name))
            files.push_back(name);
    }
    return files;
}

TEST(CachingSessions, LeaveTheSameBoardAsRunsThatKeepNothing) {
    const Variant variants[] = {
        {"sample board, packet form", Board::sample, false, false, false},
        {"sample board, batch form, DOS names", Board::sample, true, true, false},
        {"sample board, packet form, an interpreter that copies", Board::sample, false, false, true},
        {"large board, packet form, an interpreter that copies", Board::large, false, true, true},
        {"large board, batch form", Board::large, true, true, false},
    };
    for (const Variant& variant : variants) {
        SCOPED_TRACE(variant.label);
        testing::TempDir temp;
        const std::vector<AfterMode> afresh = runSession(variant, temp.path() / "board", false);
        fs::remove_all(temp.path() / "board");
        const std::vector<AfterMode> keeping = runSession(variant, temp.path() / "board", true);
        ASSERT_EQ(afresh.size(), keeping.size());
        for (std::size_t mode = 0; mode < afresh.size(); ++mode) {
            SCOPED_TRACE("after mode " + std::string(1, "UDR"[mode]));
            EXPECT_EQ(differences(afresh[mode].tree, keeping[mode].tree), std::vector<std::string>{});
            EXPECT_EQ(afresh[mode].printed, keeping[mode].printed);
        }
        // The session did its work: a list, a report, and copies or a queue.
        const Tree& last = afresh.back().tree;
        EXPECT_GT(last.size(), 10u);
        EXPECT_TRUE(last.contains("VEKTA4.TXT"));
    }
}

}  // namespace
}  // namespace vkfreq
