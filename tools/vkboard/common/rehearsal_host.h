// The real host for a tool that runs vkfreq's own code on a live board to
// show what a mode would do, and must change nothing: every read goes through
// as vkfreq makes it, and what the mode writes (its lists, its copies, a file
// it removes) is kept in memory and seen by the rest of its run, never by the
// board. Nothing is locked, so a running door session is neither disturbed
// nor waited for. The command interpreter never runs: what it would do is
// not known, and vkfreq's own copy follows as when a command leaves no file.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/forwarding_host.h"
#include "platform/tool_host.h"

namespace vkfreq::tool {

class RehearsalHost final : public platform::ForwardingHost {
public:
    // `tools` is the board's system too: how names reach it, and what its
    // directories hold.
    RehearsalHost(platform::Host& board, platform::ToolHost& tools) : ForwardingHost(board), tools_(tools) {}

    // The run finds the file `name` holding `bytes` (a request list to rehearse).
    void placeFile(std::string_view name, std::string bytes);

    int openFile(std::string_view name, platform::OpenMode mode, bool shared,
                 platform::Links links = platform::Links::follow) override;
    void closeFile(int slot) override;
    void closeAndRemove(int slot) override;
    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    std::int64_t lengthOf(int slot) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;
    std::optional<platform::FileIdentity> fileIdentity(int slot) override;

    bool fileExists(std::string_view pattern) override;
    bool isLink(std::string_view name) override;
    void deleteFiles(std::string_view pattern) override;
    std::int32_t fileSize(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;
    // A file opened movable is the run's own from then on: it moves in
    // memory, and the board keeps it where it lies.
    bool moveFile(int slot, std::string_view to) override;
    void runInterpreter(std::string_view) override {}

    void writeStandardOutput(std::string_view) override {}
    void writeStandardError(std::string_view) override {}
    void saveAndClearScreen() override {}
    void restoreScreen() override {}

private:
    // A file as the run has written it. A file the run updates (the request
    // list, USERS.SYS) keeps every byte, as the run reads it back; another
    // keeps them while they are few, and of a large copy only its length
    // counts.
    struct Written {
        std::string bytes;
        bool bytesKept = true;
        bool readBack = false;
        std::int64_t length = 0;
    };

    // The name's file as one key whatever letter case names it, as the
    // board's names find a file; nullopt when it names no file.
    std::optional<std::string> keyOf(std::string_view name);
    // The key of a name without wildcards; nullopt for one with them, which
    // goes to the board as it stands.
    std::optional<std::string> plainKeyOf(std::string_view name);
    // Whether a file could be created under the name on the board: its
    // directory exists, and no directory or unopenable file stands there.
    bool canCreate(std::string_view name);
    // Whether a file stands under the name for the run.
    bool standsThere(const std::string& key, std::string_view name);
    Written* writtenIn(int slot);

    platform::ToolHost& tools_;
    std::map<std::string, Written> written_;
    std::set<std::string> removed_;  // board files the run removed
    std::map<int, std::string> slots_;
    int nextSlot_ = kFirstSlot;
    // Beyond the board's own slots, so that the two never meet.
    static constexpr int kFirstSlot = 1000;
};

}  // namespace vkfreq::tool
