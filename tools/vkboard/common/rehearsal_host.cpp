#include "common/rehearsal_host.h"

#include <algorithm>
#include <limits>

#include "platform/dos_names.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

// Bytes of a written file kept beyond this are dropped: the lists a mode
// writes are short, a copy of a download may be large and is never read back.
constexpr std::int64_t kKeptBytes = 1 << 20;

// The whole file open in `slot` of `host`, or as much of it as reads.
std::string readWhole(platform::Host& host, int slot) {
    std::string bytes;
    char block[64 * 1024];
    for (std::int64_t got;
         (got = host.readAt(slot, static_cast<std::int64_t>(bytes.size()), block, sizeof block)) > 0;)
        bytes.append(block, static_cast<std::size_t>(got));
    return bytes;
}

std::size_t lastSeparator(std::string_view name) {
    return name.find_last_of("\\/:");
}

// The directory a file of that name would be created in, as a name.
std::string directoryOf(std::string_view name) {
    const std::size_t end = lastSeparator(name);
    return end == std::string_view::npos ? std::string(".") : std::string(name.substr(0, end + 1));
}

}  // namespace

void RehearsalHost::placeFile(std::string_view name, std::string bytes) {
    const std::optional<std::string> key = keyOf(name);
    if (!key)
        return;
    const auto length = static_cast<std::int64_t>(bytes.size());
    written_[*key] = Written{std::move(bytes), true, true, length};
    removed_.erase(*key);
}

std::optional<std::string> RehearsalHost::keyOf(std::string_view name) {
    const platform::Outcome<std::string> path = tools_.hostPathOf(name);
    if (!path)
        return std::nullopt;
    const std::size_t end = path->find_last_of("\\/");
    const std::size_t start = end == std::string::npos ? 0 : end + 1;
    return path->substr(0, start) + upperCase(std::string_view(*path).substr(start));
}

std::optional<std::string> RehearsalHost::plainKeyOf(std::string_view name) {
    const std::size_t end = lastSeparator(name);
    if (platform::hasWildcard(end == std::string_view::npos ? name : name.substr(end + 1)))
        return std::nullopt;
    return keyOf(name);
}

bool RehearsalHost::canCreate(std::string_view name) {
    if (tools_.regularFilesIn(name) || inner().fileExists(name))
        return false;
    return static_cast<bool>(tools_.regularFilesIn(directoryOf(name)));
}

RehearsalHost::Written* RehearsalHost::writtenIn(int slot) {
    const auto open = slots_.find(slot);
    if (open == slots_.end())
        return nullptr;
    const auto file = written_.find(open->second);
    return file == written_.end() ? nullptr : &file->second;
}

bool RehearsalHost::standsThere(const std::string& key, std::string_view name) {
    return written_.contains(key) || (!removed_.contains(key) && inner().fileExists(name));
}

int RehearsalHost::openFile(std::string_view name, platform::OpenMode mode, bool, platform::Links links) {
    const bool writing = mode != platform::OpenMode::readOnly;
    const std::optional<std::string> key = keyOf(name);
    if (!key)
        return writing ? -1 : inner().openFile(name, platform::OpenMode::readOnly, true, links);
    auto file = written_.find(*key);
    if (file == written_.end()) {
        const bool removed = removed_.contains(*key);
        if (!writing)
            return removed ? -1 : inner().openFile(name, platform::OpenMode::readOnly, true, links);
        Written made;
        if (!removed) {
            if (links == platform::Links::refuse && inner().isLink(name))
                return -1;
            const int board = inner().openFile(name, platform::OpenMode::readOnly, true, links);
            // A file to be moved must exist, as one to be read must.
            if (board < 0 && (mode == platform::OpenMode::movable || !canCreate(name)))
                return -1;
            made.readBack = mode == platform::OpenMode::update || mode == platform::OpenMode::movable;
            if (board >= 0) {
                // What the run reads back of the file is the board's, until it writes.
                const std::int64_t length = inner().lengthOf(board);
                if (mode != platform::OpenMode::create) {
                    made.length = std::max<std::int64_t>(length, 0);
                    made.bytesKept = made.readBack || made.length <= kKeptBytes;
                    if (made.bytesKept)
                        made.bytes = readWhole(inner(), board);
                }
                inner().closeFile(board);
            }
        }
        removed_.erase(*key);
        file = written_.emplace(*key, std::move(made)).first;
    } else if (mode == platform::OpenMode::create) {
        file->second = Written{};
    }
    const int slot = nextSlot_++;
    slots_[slot] = *key;
    return slot;
}

void RehearsalHost::closeFile(int slot) {
    if (slots_.erase(slot) == 0)
        inner().closeFile(slot);
}

void RehearsalHost::closeAndRemove(int slot) {
    const auto open = slots_.find(slot);
    if (open == slots_.end()) {
        inner().closeFile(slot);
        return;
    }
    written_.erase(open->second);
    slots_.erase(open);
}

std::int64_t RehearsalHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    if (!slots_.contains(slot))
        return inner().readAt(slot, offset, buffer, count);
    const Written* file = writtenIn(slot);
    if (file == nullptr || !file->bytesKept || offset < 0)
        return -1;
    const auto start = static_cast<std::size_t>(offset);
    if (offset >= file->length || start >= file->bytes.size())
        return 0;
    const std::size_t got = std::min(count, file->bytes.size() - start);
    std::copy_n(file->bytes.data() + start, got, buffer);
    return static_cast<std::int64_t>(got);
}

std::int64_t RehearsalHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    Written* file = writtenIn(slot);
    if (file == nullptr || offset < 0)
        return -1;
    const std::int64_t end = offset + static_cast<std::int64_t>(count);
    file->length = std::max(file->length, end);
    if (file->bytesKept && !file->readBack && file->length > kKeptBytes) {
        file->bytesKept = false;
        file->bytes.clear();
    }
    if (file->bytesKept) {
        if (file->bytes.size() < static_cast<std::size_t>(end))
            file->bytes.resize(static_cast<std::size_t>(end), '\0');
        std::copy_n(data, count, file->bytes.data() + offset);
    }
    return static_cast<std::int64_t>(count);
}

std::int64_t RehearsalHost::lengthOf(int slot) {
    if (!slots_.contains(slot))
        return inner().lengthOf(slot);
    const Written* file = writtenIn(slot);
    return file == nullptr ? -1 : file->length;
}

bool RehearsalHost::truncateTo(int slot, std::int64_t length) {
    Written* file = writtenIn(slot);
    if (file == nullptr || length < 0)
        return false;
    file->length = length;
    if (file->bytesKept)
        file->bytes.resize(static_cast<std::size_t>(length), '\0');
    return true;
}

bool RehearsalHost::copyModificationTime(int, int toSlot) {
    return writtenIn(toSlot) != nullptr;
}

std::optional<platform::FileIdentity> RehearsalHost::fileIdentity(int slot) {
    if (slots_.contains(slot))
        return std::nullopt;  // no file of the board's is it
    return inner().fileIdentity(slot);
}

bool RehearsalHost::fileExists(std::string_view pattern) {
    const std::optional<std::string> key = plainKeyOf(pattern);
    if (key && written_.contains(*key))
        return true;
    if (key && removed_.contains(*key))
        return false;
    return inner().fileExists(pattern);
}

bool RehearsalHost::isLink(std::string_view name) {
    const std::optional<std::string> key = keyOf(name);
    if (key && (written_.contains(*key) || removed_.contains(*key)))
        return false;
    return inner().isLink(name);
}

void RehearsalHost::deleteFiles(std::string_view pattern) {
    const std::optional<std::string> key = plainKeyOf(pattern);
    if (!key)
        return;  // no mode removes by a pattern
    const bool wasWritten = written_.erase(*key) > 0;
    if (!wasWritten && inner().fileExists(pattern))
        removed_.insert(*key);
}

std::int32_t RehearsalHost::fileSize(std::string_view pattern) {
    const std::optional<std::string> key = plainKeyOf(pattern);
    if (key && pattern.size() <= platform::kMaxMeasuredNameLength) {
        if (const auto file = written_.find(*key); file != written_.end()) {
            return file->second.length > std::numeric_limits<std::int32_t>::max()
                       ? -1
                       : static_cast<std::int32_t>(file->second.length);
        }
    }
    if (key && removed_.contains(*key))
        return -1;
    return inner().fileSize(pattern);
}

bool RehearsalHost::moveFile(int slot, std::string_view to) {
    const auto open = slots_.find(slot);
    const std::optional<std::string> target = keyOf(to);
    // Never over a file, and only into a directory that exists.
    if (open == slots_.end() || !target || *target == open->second || standsThere(*target, to) ||
        !tools_.regularFilesIn(directoryOf(to))) {
        return false;
    }
    const auto file = written_.find(open->second);
    if (file == written_.end())
        return false;
    Written moved = std::move(file->second);
    written_.erase(file);
    removed_.insert(open->second);  // the board's file of that name is gone for the run
    written_[*target] = std::move(moved);
    removed_.erase(*target);
    open->second = *target;
    return true;
}

bool RehearsalHost::renameFile(std::string_view from, std::string_view to) {
    const std::optional<std::string> source = keyOf(from);
    const std::optional<std::string> target = keyOf(to);
    if (!source || !target)
        return false;
    const auto file = written_.find(*source);
    // The modes rename only what they wrote, and no file takes the place of
    // a directory.
    if (file == written_.end() || (!written_.contains(*target) && tools_.regularFilesIn(to)))
        return false;
    Written moved = std::move(file->second);
    written_.erase(file);
    written_[*target] = std::move(moved);
    removed_.erase(*target);
    return true;
}

}  // namespace vkfreq::tool
