#include "platform/caching_host.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vkfreq::platform {

CachingHost::~CachingHost() {
    for (int slot = 1; slot <= kFileSlots; ++slot) closeFile(slot);
}

// Slot numbers start at 1, so slot 1 is element 0. Returns null for a number out of range or a
// slot that is not open, which the callers turn into their own failure value.
CachingHost::Slot* CachingHost::slotOf(int slot) {
    if (slot < 1 || slot > kFileSlots)
        return nullptr;
    Slot& open = slots_[static_cast<std::size_t>(slot - 1)];
    return open.inner < 0 ? nullptr : &open;
}

int CachingHost::openFile(std::string_view name, OpenMode mode, bool shared, Links links) {
    const int slot = freeChannel();
    if (slot < 0)
        return -1;
    // A link is looked at by the inner host every time.
    if (mode == OpenMode::readOnly && shared && links == Links::follow) {
        if (const int kept = openKept(slot, name); kept > 0)
            return kept;
    }
    // The first open of a name for writing may create a file, which a name
    // looked up before could lead to now (its exact name, or a case variant
    // earlier in byte order); one opened for writing before creates none.
    const bool mayCreate = mode != OpenMode::readOnly && mode != OpenMode::movable;
    if (mayCreate && !written_.contains(name)) {
        named_.clear();
        namedFiles_.clear();
    }
    const int inner = ForwardingHost::openFile(name, mode, shared, links);
    if (inner < 0)
        return -1;
    if (mayCreate)
        written_.emplace(name);
    Slot open;
    open.inner = inner;
    open.identity = ForwardingHost::fileIdentity(inner);
    // The open emptied the file, and dropped what was kept of it.
    if (mode == OpenMode::create) {
        forgetFile(open.identity);
        open.mayBeKept = false;
    }
    open.keepable = mode == OpenMode::readOnly && shared && open.identity.has_value();
    if (open.keepable) {
        const auto kept = kept_.find(*open.identity);
        if (kept != kept_.end()) {
            kept->second.lastUse = ++uses_;
            open.contents = kept->second.contents;
        }
        if (const auto named = named_.find(name); named != named_.end())
            named->second = *open.identity;
        else
            named_.emplace(name, *open.identity);
        namedFiles_.emplace(open.identity->device, open.identity->file);
    }
    open.tried = !open.keepable || open.contents != nullptr;
    if (open.keepable)
        readerCame(*open.identity);
    slots_[static_cast<std::size_t>(slot - 1)] = std::move(open);
    return slot;
}

// Tells no writer: a name leads to a file only while no write to it came
// since the open that found it, which told them.
int CachingHost::openKept(int slot, std::string_view name) {
    const auto named = named_.find(name);
    if (named == named_.end())
        return -1;
    Slot open;
    open.inner = kKeptOnly;
    open.keepable = true;
    open.identity = named->second;
    if (const auto kept = kept_.find(named->second); kept != kept_.end()) {
        kept->second.lastUse = ++uses_;
        open.contents = kept->second.contents;
    }
    open.tried = open.contents != nullptr;
    open.name = name;
    slots_[static_cast<std::size_t>(slot - 1)] = std::move(open);
    return slot;
}

int CachingHost::openInner(Slot& open) {
    const int inner = ForwardingHost::openFile(open.name, OpenMode::readOnly, true);
    if (inner < 0)
        return -1;
    open.inner = inner;
    return inner;
}

int CachingHost::freeChannel() const {
    for (int slot = 1; slot <= kFileSlots; ++slot) {
        if (slots_[static_cast<std::size_t>(slot - 1)].inner < 0)
            return slot;
    }
    return -1;
}

void CachingHost::closeFile(int slot) {
    Slot* open = slotOf(slot);
    if (open == nullptr)
        return;
    if (open->inner != kKeptOnly)
        ForwardingHost::closeFile(open->inner);
    *open = Slot{};
}

void CachingHost::closeAndRemove(int slot) {
    Slot* open = slotOf(slot);
    if (open == nullptr)
        return;
    forgetFile(open->identity);
    // The name may lead elsewhere now, and opening it again may create.
    forgetNames();
    ForwardingHost::closeAndRemove(innerOf(*open));
    *open = Slot{};
}

void CachingHost::keep(Slot& slot) {
    // The file as long as it was at its open; one that has shrunk since reads
    // short and is not kept.
    const std::int64_t length = slot.identity->size;
    if (length < 0 || length > kLargestKeptFile)
        return;
    auto contents = std::make_shared<Contents>();
    contents->size = static_cast<std::size_t>(length);
    contents->bytes = std::make_unique_for_overwrite<char[]>(contents->size);
    std::size_t have = 0;
    while (have < contents->size) {
        const std::int64_t got = ForwardingHost::readAt(innerOf(slot), static_cast<std::int64_t>(have),
                                                        contents->bytes.get() + have, contents->size - have);
        if (got <= 0)
            return;
        have += static_cast<std::size_t>(got);
    }
    keptBytes_ += contents->size;
    readerCame(*slot.identity);
    kept_[*slot.identity] = Kept{contents, ++uses_};
    slot.contents = std::move(contents);
    dropUnusedBeyondLimit();
}

std::int64_t CachingHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    Slot* open = slotOf(slot);
    if (open == nullptr || offset < 0)
        return -1;
    if (!open->tried) {
        open->tried = true;
        // The first reader of a large file, or one that takes a file whole
        // at once, gets its bytes from the disk directly: a file read once,
        // such as one copied into the packet, is never copied twice. It is
        // kept when another open reads it.
        const bool whole = offset == 0 && static_cast<std::int64_t>(count) >= open->identity->size;
        if (!((whole || open->identity->size > kKeptAtOnce) && seenOnce_.insert(*open->identity).second))
            keep(*open);
        else
            open->takenWhole = whole;
    } else if (open->takenWhole && offset < open->identity->size) {
        // Read again: kept now, as a second open would have it. A read at
        // the end, as a copy's last, asks for nothing kept.
        open->takenWhole = false;
        keep(*open);
    }
    if (!open->contents)
        return ForwardingHost::readAt(innerOf(*open), offset, buffer, count);
    const Contents& contents = *open->contents;
    if (static_cast<std::uint64_t>(offset) >= contents.size)
        return 0;
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t n = std::min(count, contents.size - from);
    std::memcpy(buffer, contents.bytes.get() + from, n);
    return static_cast<std::int64_t>(n);
}

std::int64_t CachingHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    Slot* open = slotOf(slot);
    if (open == nullptr)
        return -1;
    // Every line and record of a run is a write: the usual one passes on at once.
    if (!open->mayBeKept && open->inner != kKeptOnly) [[likely]]
        return ForwardingHost::writeAt(open->inner, offset, data, count);
    return writeForgetting(*open, offset, data, count);
}

std::int64_t CachingHost::writeForgetting(Slot& open, std::int64_t offset, const char* data,
                                          std::size_t count) {
    if (open.mayBeKept) {
        forgetFile(open.identity);
        open.mayBeKept = false;
    }
    return ForwardingHost::writeAt(innerOf(open), offset, data, count);
}

std::int64_t CachingHost::lengthOf(int slot) {
    Slot* open = slotOf(slot);
    if (open == nullptr)
        return -1;
    if (open->contents)
        return static_cast<std::int64_t>(open->contents->size);
    return ForwardingHost::lengthOf(innerOf(*open));
}

bool CachingHost::truncateTo(int slot, std::int64_t length) {
    Slot* open = slotOf(slot);
    if (open == nullptr)
        return false;
    forgetFile(open->identity);
    return ForwardingHost::truncateTo(innerOf(*open), length);
}

bool CachingHost::copyModificationTime(int fromSlot, int toSlot) {
    Slot* from = slotOf(fromSlot);
    Slot* to = slotOf(toSlot);
    if (from == nullptr || to == nullptr)
        return false;
    forgetFile(to->identity);
    return ForwardingHost::copyModificationTime(innerOf(*from), innerOf(*to));
}

std::optional<FileIdentity> CachingHost::fileIdentity(int slot) {
    Slot* open = slotOf(slot);
    return open == nullptr ? std::nullopt : open->identity;
}

void CachingHost::deleteFiles(std::string_view pattern) {
    // A pattern can match many files whose identities are not known here, so everything is
    // forgotten.
    forgetAll();
    ForwardingHost::deleteFiles(pattern);
}

bool CachingHost::renameFile(std::string_view from, std::string_view to) {
    forgetAll();
    return ForwardingHost::renameFile(from, to);
}

// A moved file keeps its contents and its identity: what is kept stays, but
// the names lead elsewhere.
bool CachingHost::moveFile(int slot, std::string_view to) {
    Slot* open = slotOf(slot);
    if (open == nullptr || !ForwardingHost::moveFile(innerOf(*open), to))
        return false;
    forgetNames();
    return true;
}

void CachingHost::runInterpreter(std::string_view commandLine) {
    ForwardingHost::runInterpreter(commandLine);
    // Forgetting comes after the command, which may have changed files while it ran.
    forgetAll();
}

void CachingHost::forgetFile(const std::optional<FileIdentity>& identity) {
    if (!identity)
        return;
    // Identities order by file first: the kept states of one file lie together.
    constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
    auto kept = kept_.lower_bound(FileIdentity{identity->device, identity->file, kLeast, kLeast});
    while (kept != kept_.end() && kept->first.device == identity->device &&
           kept->first.file == identity->file) {
        keptBytes_ -= kept->second.contents->size;
        kept = kept_.erase(kept);
    }
    if (namedFiles_.erase({identity->device, identity->file}) != 0) {
        std::erase_if(named_, [&](const auto& named) {
            return named.second.device == identity->device && named.second.file == identity->file;
        });
    }
    // Opens of the file read it from the disk from now on.
    for (Slot& open : slots_) {
        if (open.identity && open.identity->device == identity->device &&
            open.identity->file == identity->file) {
            open.contents.reset();
            open.tried = true;
            open.takenWhole = false;
        }
    }
}

void CachingHost::readerCame(const FileIdentity& identity) {
    for (Slot& open : slots_) {
        if (open.identity && open.identity->device == identity.device && open.identity->file == identity.file)
            open.mayBeKept = true;
    }
}

void CachingHost::forgetNames() {
    named_.clear();
    namedFiles_.clear();
    written_.clear();
}

void CachingHost::forgetAll() {
    forgetNames();
    kept_.clear();
    seenOnce_.clear();
    keptBytes_ = 0;
    for (Slot& open : slots_) {
        open.contents.reset();
        open.tried = true;
        open.takenWhole = false;
    }
}

void CachingHost::dropUnusedBeyondLimit() {
    // One entry always stays, even if it exceeds the limit alone.
    while (keptBytes_ > kKeptBytesLimit && kept_.size() > 1) {
        // Age counts from the last open or load, not from the last read, so a file still being
        // read can be dropped; its slots hold on to the bytes until they close or forget them.
        const auto oldest = std::min_element(kept_.begin(), kept_.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        keptBytes_ -= oldest->second.contents->size;
        kept_.erase(oldest);
    }
}

}  // namespace vkfreq::platform
