// A host that passes every call to another: the base of hosts that watch or
// change a few operations (counting, fault injection, recording in tests) and
// leave the rest alone.
#pragma once

#include "platform/host.h"
#include "platform/joined_prefixes.h"
#include "platform/tool_host.h"

namespace vkfreq::platform {

// Slot numbers are those of the wrapped host and pass through unchanged, so this object and the
// wrapped host share one set of open files. An override in a derived class sees just the calls
// made through this object: what the wrapped host calls on itself does not come back here.
class ForwardingHost : public Host {
public:
    // Keeps a reference and takes no ownership: `inner` must outlive this object.
    explicit ForwardingHost(Host& inner) : inner_(inner) {}

    // C++ takes a default argument from the static type of the call, not from the override that
    // runs, so `links` repeats the default of Host::openFile. A different default here would make
    // the same call behave differently through a ForwardingHost than through a Host reference.
    int openFile(std::string_view name, OpenMode mode, bool shared, Links links = Links::follow) override {
        return inner_.openFile(name, mode, shared, links);
    }
    int freeChannel() const override { return inner_.freeChannel(); }
    void closeFile(int slot) override { inner_.closeFile(slot); }
    // Goes to the wrapped host in one call and does not pass through this object's closeFile. A
    // derived host that counts closes has to override both.
    void closeAndRemove(int slot) override { inner_.closeAndRemove(slot); }
    std::int64_t readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) override {
        return inner_.readAt(slot, offset, buffer, count);
    }
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override {
        return inner_.writeAt(slot, offset, data, count);
    }
    std::int64_t lengthOf(int slot) override { return inner_.lengthOf(slot); }
    bool truncateTo(int slot, std::int64_t length) override { return inner_.truncateTo(slot, length); }
    bool copyModificationTime(int fromSlot, int toSlot) override {
        return inner_.copyModificationTime(fromSlot, toSlot);
    }
    std::optional<FileIdentity> fileIdentity(int slot) override { return inner_.fileIdentity(slot); }

    // Also the test that firstPrefixHolding runs on joined names, so an override can be entered
    // from there, and must not itself call firstPrefixHolding on this object.
    bool fileExists(std::string_view pattern) override { return inner_.fileExists(pattern); }
    bool isLink(std::string_view name) override { return inner_.isLink(name); }
    bool mayNameOneFile(std::string_view first, std::string_view second) override {
        return inner_.mayNameOneFile(first, second);
    }
    // A name tested in a held prefix is tested whole through this host's
    // fileExists, so that a host that watches or changes existence tests
    // sees every one; a host that leaves them alone passes both calls on.
    int holdPrefix(std::string_view prefix) override { return prefixes_.hold(prefix); }
    // The lambda calls the virtual fileExists on this object, which is how a derived override gets
    // the joined name. The numbers in `prefixes` must come from this object's holdPrefix: the
    // wrapped host is never told of these prefixes, and its own numbers mean nothing here.
    std::size_t firstPrefixHolding(std::span<const int> prefixes, std::string_view name) override {
        return prefixes_.firstHolding(prefixes, name,
                                      [&](std::string_view joined) { return fileExists(joined); });
    }
    void deleteFiles(std::string_view pattern) override { inner_.deleteFiles(pattern); }
    std::int32_t fileSize(std::string_view pattern) override { return inner_.fileSize(pattern); }
    bool renameFile(std::string_view from, std::string_view to) override {
        return inner_.renameFile(from, to);
    }
    bool moveFile(int slot, std::string_view to) override { return inner_.moveFile(slot, to); }

    std::string commandTail() override { return inner_.commandTail(); }
    std::string environmentValue(std::string_view name) override { return inner_.environmentValue(name); }
    std::int32_t largestFreeMemory() override { return inner_.largestFreeMemory(); }
    void runInterpreter(std::string_view commandLine) override { inner_.runInterpreter(commandLine); }
    bool interpreterSwitchIsSlash() override { return inner_.interpreterSwitchIsSlash(); }
    std::optional<std::string> readDoorMemory(std::uint32_t address, std::size_t count) override {
        return inner_.readDoorMemory(address, count);
    }

    void writeStandardOutput(std::string_view text) override { inner_.writeStandardOutput(text); }
    void writeStandardError(std::string_view text) override { inner_.writeStandardError(text); }
    std::string boxLineCharacter() override { return inner_.boxLineCharacter(); }
    void saveAndClearScreen() override { inner_.saveAndClearScreen(); }
    void restoreScreen() override { inner_.restoreScreen(); }

protected:
    // Lets an override reach the wrapped host directly. It is not const, so an override of the
    // const freeChannel calls ForwardingHost::freeChannel instead.
    Host& inner() { return inner_; }

private:
    Host& inner_;
    JoinedPrefixes prefixes_;
};

// The same for the tools' calls.
class ForwardingToolHost : public ToolHost {
public:
    explicit ForwardingToolHost(ToolHost& inner) : inner_(inner) {}

    Outcome<Done> makeDirectory(std::string_view name) override { return inner_.makeDirectory(name); }
    Outcome<std::vector<std::string>> regularFilesIn(std::string_view directory) override {
        return inner_.regularFilesIn(directory);
    }
    Outcome<std::string> hostPathOf(std::string_view name) override { return inner_.hostPathOf(name); }
    Outcome<Done> openToRead(std::string_view name) override { return inner_.openToRead(name); }
    Outcome<std::string> readWholeFile(std::string_view name) override { return inner_.readWholeFile(name); }
    Outcome<Done> writeWholeFile(std::string_view name, std::string_view bytes) override {
        return inner_.writeWholeFile(name, bytes);
    }

private:
    // Not owned, and private without an accessor: a derived class reaches the wrapped host through
    // the base methods, such as ForwardingToolHost::openToRead.
    ToolHost& inner_;
};

}  // namespace vkfreq::platform
