// A Host that keeps, for the rest of the run, the contents of the files the
// run reads, so that a download path list read for every request, or a file
// index searched for many names, is read from the disk once, and opened
// once: an open of a name opened before takes the file it found, served from
// what was kept.
//
// A file opened for reading only and shared (the board's files, which other
// nodes may change but this run never writes through such an open) is read
// whole at its first read, and that open and every later one of the same
// file, as its identity tells, is served from what was kept. A large file, or
// one whose first reader takes it whole at once, is kept only once a second
// open reads it, or the first reader reads in it again (a small table read
// field by field, whose first look ahead took it whole): one read once, such
// as a file copied into the packet, goes from the disk to its reader
// directly. A run sees the
// board as it was when it first read each file, together with everything it
// does itself: a write, a truncation or a removal through any open drops what
// was kept of that file, and a deletion, a rename, a new directory or a child
// process, which may change any file, drops everything. A read that fails, or a file
// that changed between its open and its first read, is never kept. A name
// leads to the file it led to until the run may have made another one that
// it leads to: the first open of a name for writing, which may create a
// file, makes every name be looked up again. Everything else passes to the
// inner host unchanged; an open served from what was kept is opened there
// when an operation needs the file itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/forwarding_host.h"

namespace vkfreq::platform {

class CachingHost final : public ForwardingHost {
public:
    // A file larger than this is read from the disk as it is asked for.
    static constexpr std::int64_t kLargestKeptFile = std::int64_t{16} << 20;
    // A file up to this size is kept at its first read, unless that read
    // takes it whole; a larger one at the first read of a second open.
    static constexpr std::int64_t kKeptAtOnce = std::int64_t{64} << 10;
    // Beyond this many bytes kept, the longest unused files are dropped.
    static constexpr std::size_t kKeptBytesLimit = std::size_t{32} << 20;

    explicit CachingHost(Host& inner) : ForwardingHost(inner) {}
    ~CachingHost() override;
    CachingHost(const CachingHost&) = delete;
    CachingHost& operator=(const CachingHost&) = delete;

    int openFile(std::string_view name, OpenMode mode, bool shared, Links links = Links::follow) override;
    int freeChannel() const override;
    void closeFile(int slot) override;
    void closeAndRemove(int slot) override;

    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override;
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override;
    std::int64_t lengthOf(int slot) override;
    bool truncateTo(int slot, std::int64_t length) override;
    bool copyModificationTime(int fromSlot, int toSlot) override;
    std::optional<FileIdentity> fileIdentity(int slot) override;

    // Existence tests pass to the inner host as they are.
    int holdPrefix(std::string_view prefix) override { return inner().holdPrefix(prefix); }
    std::size_t firstPrefixHolding(std::span<const int> prefixes, std::string_view name) override {
        return inner().firstPrefixHolding(prefixes, name);
    }
    void deleteFiles(std::string_view pattern) override;
    bool renameFile(std::string_view from, std::string_view to) override;
    bool moveFile(int slot, std::string_view to) override;
    void runInterpreter(std::string_view commandLine) override;

    // Bytes of file contents kept now.
    std::size_t keptBytes() const { return keptBytes_; }

private:
    struct Contents {
        std::unique_ptr<char[]> bytes;
        std::size_t size = 0;
    };
    // The inner slot of an open served from what was kept, until one is needed.
    static constexpr int kKeptOnly = 0;

    struct Slot {
        int inner = -1;         // kKeptOnly for an open served from what was kept
        bool keepable = false;  // opened for reading only, shared
        bool tried = false;     // reading it whole was tried, or must not be
        // Its first read took it whole and it was not kept: a reader that
        // reads in it again has it kept then.
        bool takenWhole = false;
        // Something of its file may be kept since this open last dropped
        // what was: only then does a write through it drop it again.
        bool mayBeKept = true;
        std::optional<FileIdentity> identity;
        std::shared_ptr<const Contents> contents;
        // The name an open served from what was kept was made by.
        std::string name;
    };
    struct Kept {
        std::shared_ptr<const Contents> contents;
        std::uint64_t lastUse = 0;
    };

    Slot* slotOf(int slot);
    // The slot of the inner host, opened now for an open served from what
    // was kept; -1 when it cannot be opened.
    int innerOf(Slot& slot) { return slot.inner != kKeptOnly ? slot.inner : openInner(slot); }
    [[gnu::noinline]] int openInner(Slot& slot);
    // A write that first drops what is kept of the file, or that needs the
    // file itself.
    [[gnu::noinline]] std::int64_t writeForgetting(Slot& slot, std::int64_t offset, const char* data,
                                                   std::size_t count);
    // An open of a name opened before, served from what was kept; -1 when
    // the name must be looked up.
    int openKept(int slot, std::string_view name);
    // Reads the slot's file whole and keeps it, when it may be kept.
    void keep(Slot& slot);
    // Drops what is kept of the file, whatever its size and time.
    void forgetFile(const std::optional<FileIdentity>& identity);
    // The file is read to be kept, or by a name kept: a write through any
    // open of it drops that again.
    void readerCame(const FileIdentity& identity);
    // Every name is looked up again, and opening any may create.
    void forgetNames();
    void forgetAll();
    void dropUnusedBeyondLimit();

    std::array<Slot, kFileSlots> slots_{};
    std::map<FileIdentity, Kept> kept_;
    // The files opened for reading and shared, by the names they were
    // opened by: an open of such a name again takes the file it found.
    std::map<std::string, FileIdentity, std::less<>> named_;
    // The files (device and number) that names lead to: a write to any other
    // file leaves the names alone.
    std::set<std::pair<std::uint64_t, std::uint64_t>> namedFiles_;
    // The names opened for writing since names were last looked up again:
    // opening one of them again creates no file.
    std::set<std::string, std::less<>> written_;
    // The files read once so far without being kept.
    std::set<FileIdentity> seenOnce_;
    std::size_t keptBytes_ = 0;
    std::uint64_t uses_ = 0;
};

}  // namespace vkfreq::platform
