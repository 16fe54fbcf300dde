// The real host for a tool that runs vkfreq's own code on a live board to
// show what a mode would do, and must change nothing: every read goes through
// as vkfreq makes it, and what the mode writes (its lists, its copies, a file
// it removes) is kept in memory and seen by the rest of its run, never by the
// board. A board file the run writes is kept as the changes over it, and its
// other bytes are read from the board as the run asks for them, so a list of
// any length costs what the run changes in it. Nothing is locked, so a
// running door session is neither disturbed nor waited for. The command
// interpreter never runs: what it would do is not known, and vkfreq's own
// copy follows as when a command leaves no file.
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
    ~RehearsalHost() override;
    RehearsalHost(const RehearsalHost&) = delete;
    RehearsalHost& operator=(const RehearsalHost&) = delete;

    // The run finds the file `name` holding `bytes`.
    void placeFile(std::string_view name, std::string_view bytes);
    // The run finds the file `name` holding the first `length` bytes of the
    // board's file `source`, read from the board when the run reads them,
    // then `tail` (a request list to rehearse, with a record added).
    void placeFile(std::string_view name, std::string_view source, std::int64_t length,
                   std::string_view tail = "");
    // The board's file that holds what the run finds under `name`: `name`
    // itself while the run has not touched it, the file the run moved there
    // unchanged (a list brought back from the park); nullopt for one the run
    // wrote, made or removed.
    std::optional<std::string> boardFileOf(std::string_view name);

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
    // A file as the run has written it: the bytes of a board file below
    // `baseLength` (none for a file the run made), what the run wrote over
    // them, and zeros where it extended the file without writing. A file the
    // run updates (the request list, USERS.SYS) keeps every change, as the
    // run reads it back; the others keep theirs while they are few in all,
    // and of a large copy only its length counts.
    struct Written {
        std::string base;  // the board file's name, "" for none
        std::int64_t baseLength = 0;
        int baseSlot = -1;  // open on the board while the run has the file open
        // Pieces the run wrote, by offset; no two touch.
        std::map<std::int64_t, std::string> changes;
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
    // Keeps `data` written at `offset` of the file, or only its length once
    // the bytes of files never read back are too many.
    void keepWrite(Written& file, std::int64_t offset, std::string_view data);
    // Reads the file's board bytes at `offset`, as many as `count` while
    // they last; -1 when the board's file cannot be read.
    std::int64_t readBase(Written& file, std::int64_t offset, char* buffer, std::int64_t count);
    void closeBase(Written& file);
    void dropChanges(Written& file);
    void drop(std::map<std::string, Written>::iterator file);

    platform::ToolHost& tools_;
    std::map<std::string, Written> written_;
    std::int64_t unreadBytes_ = 0;   // kept of files the run never reads back
    std::set<std::string> removed_;  // board files the run removed
    std::map<int, std::string> slots_;
    int nextSlot_ = kFirstSlot;
    // Beyond the board's own slots, so that the two never meet.
    static constexpr int kFirstSlot = 1000;
};

}  // namespace vkfreq::tool
