/*
 * Lets a run write, move and delete files in memory while the board's files are only read. Files
 * the run has written lie in written_ under a key made from their host path, removed board files
 * are noted in removed_, and names in neither go to the inner host. A written file is a board file
 * as its base, if it has one, with pieces of changed bytes over it. Slots given out here lead
 * through slots_ to a key, and a slot not found there is taken for the inner host's, so the two
 * kinds of number must not overlap.
 */
#include "common/rehearsal_host.h"

#include <algorithm>
#include <limits>

#include "platform/dos_names.h"
#include "text/text.h"

namespace vkfreq::tool {
namespace {

// Bytes of the files the run never reads back (its report, the packet's
// lists, copies of downloads) are kept up to this many in all, then only
// their lengths: no mode reads them, and a walk of a long list writes lines
// without end.
constexpr std::int64_t kKeptBytes = 1 << 20;

std::size_t lastSeparator(std::string_view name) {
    return name.find_last_of("\\/:");
}

// The directory a file of that name would be created in, as a name.
std::string directoryOf(std::string_view name) {
    // The separator stays on: "DL\A.TXT" gives "DL\" and "C:A.TXT" gives "C:".
    const std::size_t end = lastSeparator(name);
    return end == std::string_view::npos ? std::string(".") : std::string(name.substr(0, end + 1));
}

std::int64_t sizeOf(const std::string& bytes) {
    return static_cast<std::int64_t>(bytes.size());
}

}  // namespace

RehearsalHost::~RehearsalHost() {
    // The base slots belong to the inner host, and a Written does not close its own.
    for (auto& [key, file] : written_) closeBase(file);
}

void RehearsalHost::placeFile(std::string_view name, std::string_view bytes) {
    placeFile(name, "", 0, bytes);
}

// The file reads as the first `length` bytes of `source` followed by `tail`: length 100 and a tail
// of 20 bytes give 120, with the tail kept as a change at offset 100. No source means no base, and
// the tail is the whole file.
void RehearsalHost::placeFile(std::string_view name, std::string_view source, std::int64_t length,
                              std::string_view tail) {
    const std::optional<std::string> key = keyOf(name);
    if (!key)
        return;
    // An earlier file of that key has to go first, as emplace would leave it in place.
    if (const auto old = written_.find(*key); old != written_.end())
        drop(old);
    Written placed;
    placed.base = std::string(source);
    placed.baseLength = source.empty() ? 0 : std::max<std::int64_t>(length, 0);
    // Set before keepWrite, so that the tail does not count toward kKeptBytes.
    placed.readBack = true;
    placed.length = placed.baseLength;
    keepWrite(placed, placed.length, tail);
    written_.emplace(*key, std::move(placed));
    removed_.erase(*key);
}

std::optional<std::string> RehearsalHost::boardFileOf(std::string_view name) {
    const std::optional<std::string> key = keyOf(name);
    if (!key)
        return std::nullopt;
    const auto file = written_.find(*key);
    // A name the run has not touched stands for itself, and a removed one for nothing.
    if (file == written_.end())
        return removed_.contains(*key) ? std::nullopt : std::optional<std::string>(name);
    const Written& written = file->second;
    if (written.base.empty() || !written.bytesKept || !written.changes.empty() ||
        written.length != written.baseLength)
        return std::nullopt;
    return written.base;
}

std::optional<std::string> RehearsalHost::keyOf(std::string_view name) {
    const platform::Outcome<std::string> path = tools_.hostPathOf(name);
    if (!path)
        return std::nullopt;
    const std::size_t end = path->find_last_of("\\/");
    const std::size_t start = end == std::string::npos ? 0 : end + 1;
    // Only the last component is put in upper case, so that "new.txt" and "NEW.TXT" meet in one
    // entry though neither is on the disk yet.
    return path->substr(0, start) + upperCase(std::string_view(*path).substr(start));
}

std::optional<std::string> RehearsalHost::plainKeyOf(std::string_view name) {
    const std::size_t end = lastSeparator(name);
    // A pattern can stand for several files and so has no key. Wildcards are looked for in the
    // last component only.
    if (platform::hasWildcard(end == std::string_view::npos ? name : name.substr(end + 1)))
        return std::nullopt;
    return keyOf(name);
}

bool RehearsalHost::canCreate(std::string_view name) {
    // A name whose files can be listed is a directory. A file that exists but could not be opened
    // is not to be created either.
    if (tools_.regularFilesIn(name) || inner().fileExists(name))
        return false;
    return static_cast<bool>(tools_.regularFilesIn(directoryOf(name)));
}

// Gives nullptr for a slot of the inner host, and also for one whose file has since been removed
// under its key.
RehearsalHost::Written* RehearsalHost::writtenIn(int slot) {
    const auto open = slots_.find(slot);
    if (open == slots_.end())
        return nullptr;
    const auto file = written_.find(open->second);
    return file == written_.end() ? nullptr : &file->second;
}

// Whether the run would find a file there: one it wrote, or a board file it has not removed.
bool RehearsalHost::standsThere(const std::string& key, std::string_view name) {
    return written_.contains(key) || (!removed_.contains(key) && inner().fileExists(name));
}

void RehearsalHost::keepWrite(Written& file, std::int64_t offset, std::string_view data) {
    // The length grows even when the bytes are no longer kept, so that sizes stay right.
    file.length = std::max(file.length, offset + static_cast<std::int64_t>(data.size()));
    if (!file.bytesKept || data.empty())
        return;
    // The write goes into the piece it falls in or follows, which grows in
    // place as a file written line after line does, and the pieces it
    // reaches join that one.
    std::int64_t added = 0;
    // With ten bytes each at 0 and 20, a write of 12 at offset 10 finds the piece at 20, steps
    // back to the one ending at 10 and grows it to 22 bytes. The piece at 20 overlaps by 2, so its
    // other 8 are appended: one piece of 30 bytes, and `added` is 12 - 2 = 10.
    auto piece = file.changes.upper_bound(offset);
    if (piece != file.changes.begin() && std::prev(piece)->first + sizeOf(std::prev(piece)->second) >= offset)
        --piece;
    else
        piece = file.changes.emplace_hint(piece, offset, std::string());
    std::string& bytes = piece->second;
    const auto at = static_cast<std::size_t>(offset - piece->first);
    if (bytes.size() < at + data.size()) {
        added += static_cast<std::int64_t>(at + data.size() - bytes.size());
        bytes.resize(at + data.size());
    }
    std::copy(data.begin(), data.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
    for (auto next = std::next(piece);
         next != file.changes.end() && next->first <= piece->first + sizeOf(bytes);) {
        const std::int64_t overlap = piece->first + sizeOf(bytes) - next->first;
        // The new data wins where they overlap: only what the later piece holds beyond it is taken
        // over, and a piece wholly covered just goes.
        if (overlap < sizeOf(next->second))
            bytes.append(next->second, static_cast<std::size_t>(overlap));
        added -= std::min(overlap, sizeOf(next->second));
        next = file.changes.erase(next);
    }
    if (file.readBack)
        return;
    unreadBytes_ += added;
    // The file whose write passes the limit loses its bytes; other files keep theirs.
    if (unreadBytes_ > kKeptBytes)
        dropChanges(file);
}

void RehearsalHost::dropChanges(Written& file) {
    // The bytes are given back to the count before the pieces go, since their sizes are read from
    // them.
    if (!file.readBack) {
        for (const auto& [offset, bytes] : file.changes) unreadBytes_ -= sizeOf(bytes);
    }
    file.changes.clear();
    // From here on reads of the file fail and writes change its length alone.
    file.bytesKept = false;
}

void RehearsalHost::closeBase(Written& file) {
    if (file.baseSlot >= 0)
        inner().closeFile(file.baseSlot);
    // -1 marks the base as not open; readBase opens it again when it is needed.
    file.baseSlot = -1;
}

void RehearsalHost::drop(std::map<std::string, Written>::iterator file) {
    // Both calls come before the erase: they give back the inner host's slot and the counted
    // bytes, which the erase alone would lose.
    closeBase(file->second);
    dropChanges(file->second);
    written_.erase(file);
}

std::int64_t RehearsalHost::readBase(Written& file, std::int64_t offset, char* buffer, std::int64_t count) {
    if (file.baseSlot < 0)
        file.baseSlot = inner().openFile(file.base, platform::OpenMode::readOnly, true);
    if (file.baseSlot < 0)
        return -1;
    std::int64_t done = 0;
    // A read may give fewer bytes than asked, so it is repeated until the count is reached or the
    // file ends. An error after some bytes returns those, and -1 means that none were read.
    while (done < count) {
        const std::int64_t got = inner().readAt(file.baseSlot, offset + done, buffer + done,
                                                static_cast<std::size_t>(count - done));
        if (got < 0)
            return done > 0 ? done : -1;
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

int RehearsalHost::openFile(std::string_view name, platform::OpenMode mode, bool, platform::Links links) {
    const bool writing = mode != platform::OpenMode::readOnly;
    const std::optional<std::string> key = keyOf(name);
    // Without a host path there is no key to keep a written file under, so writing fails, while a
    // read gets the inner host's own answer.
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
            // Opened for reading even when the run wants to write: the slot shows that the file
            // exists, and it can then serve as the base.
            const int board = inner().openFile(name, platform::OpenMode::readOnly, true, links);
            // A file to be moved must exist, as one to be read must.
            if (board < 0 && (mode == platform::OpenMode::movable || !canCreate(name)))
                return -1;
            // These modes read the file back, so its changes must be kept whole and stay outside
            // the kKeptBytes limit.
            made.readBack = mode == platform::OpenMode::update || mode == platform::OpenMode::movable;
            if (board >= 0 && mode != platform::OpenMode::create) {
                // What the run reads of the file is the board's, until it writes.
                made.base = std::string(name);
                made.baseLength = std::max<std::int64_t>(inner().lengthOf(board), 0);
                made.length = made.baseLength;
                made.baseSlot = board;
            } else if (board >= 0) {
                // A created file starts empty, so the board's file was needed only to show that
                // the name can be had.
                inner().closeFile(board);
            }
        }
        // A key is in written_ or in removed_, not in both; the lookups elsewhere rely on it.
        removed_.erase(*key);
        file = written_.emplace(*key, std::move(made)).first;
    } else if (mode == platform::OpenMode::create) {
        // Creating over a file the run wrote empties it. The base slot and the counted bytes are
        // given back before the entry is overwritten.
        closeBase(file->second);
        dropChanges(file->second);
        file->second = Written{};
    }
    const int slot = nextSlot_++;
    slots_[slot] = *key;
    return slot;
}

void RehearsalHost::closeFile(int slot) {
    const auto open = slots_.find(slot);
    if (open == slots_.end()) {
        inner().closeFile(slot);
        return;
    }
    // Copied, because the erase destroys the string that `open` refers to.
    const std::string key = open->second;
    slots_.erase(open);
    // The board's file stays open while the run has one open on it.
    const auto file = written_.find(key);
    // The written bytes stay for a later open; just the base slot is closed, once no other slot
    // leads to this key.
    if (file != written_.end() &&
        std::none_of(slots_.begin(), slots_.end(), [&](const auto& other) { return other.second == key; }))
        closeBase(file->second);
}

void RehearsalHost::closeAndRemove(int slot) {
    const auto open = slots_.find(slot);
    if (open == slots_.end()) {
        // A slot of the inner host is on a board file, so it is closed and nothing is removed.
        inner().closeFile(slot);
        return;
    }
    if (const auto file = written_.find(open->second); file != written_.end())
        drop(file);
    slots_.erase(open);
}

// Builds the bytes in layers: the base, zeros beyond it, then the changes on top. With a base of
// 100, a length of 130 and 20 changed bytes at 110, a read of 50 at offset 90 gives 40 bytes: 10
// from the base, 10 zeros and the 20 changed ones.
std::int64_t RehearsalHost::readAt(int slot, std::int64_t offset, char* buffer, std::size_t count) {
    if (!slots_.contains(slot))
        return inner().readAt(slot, offset, buffer, count);
    Written* file = writtenIn(slot);
    if (file == nullptr || !file->bytesKept || offset < 0)
        return -1;
    if (offset >= file->length)
        return 0;
    std::int64_t got = std::min(static_cast<std::int64_t>(count), file->length - offset);
    const std::int64_t fromBase = std::clamp<std::int64_t>(file->baseLength - offset, 0, got);
    if (fromBase > 0) {
        const std::int64_t read = readBase(*file, offset, buffer, fromBase);
        if (read < 0)
            return -1;
        // The board's file came short: the rest is not known.
        if (read < fromBase)
            got = read;
    }
    // After a short read of the base `got` is below fromBase, so nothing is filled.
    if (got > fromBase)
        std::fill(buffer + fromBase, buffer + got, '\0');
    // The piece before counts only if it reaches past the offset; one that ends right at it has no
    // byte to give, though keepWrite would extend it.
    auto at = file->changes.upper_bound(offset);
    if (at != file->changes.begin() && std::prev(at)->first + sizeOf(std::prev(at)->second) > offset)
        --at;
    for (; at != file->changes.end() && at->first < offset + got; ++at) {
        const std::int64_t from = std::max(at->first, offset);
        const std::int64_t to = std::min(at->first + sizeOf(at->second), offset + got);
        std::copy(at->second.data() + (from - at->first), at->second.data() + (to - at->first),
                  buffer + (from - offset));
    }
    return got;
}

std::int64_t RehearsalHost::writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) {
    Written* file = writtenIn(slot);
    if (file == nullptr || offset < 0)
        return -1;
    keepWrite(*file, offset, std::string_view(data, count));
    // The full count is reported even when only the length was kept, so the run goes on as after a
    // real write.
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
    // The base shrinks too, or growing the file again would bring the board's old bytes back: cut
    // from 100 to 40 and then written at 60, it reads as zeros from 40 to 59.
    file->baseLength = std::min(file->baseLength, length);
    // Cut what lies beyond; what the file grows by reads as zeros.
    auto at = file->changes.lower_bound(length);
    // A piece that starts before the new end and reaches beyond it is shortened: 20 bytes at 30,
    // cut at 40, lose 10. The pieces after it start at or beyond the end and go whole.
    if (at != file->changes.begin() && std::prev(at)->first + sizeOf(std::prev(at)->second) > length) {
        --at;
        const std::int64_t cut = sizeOf(at->second) - (length - at->first);
        if (!file->readBack)
            unreadBytes_ -= cut;
        at->second.resize(static_cast<std::size_t>(length - at->first));
        ++at;
    }
    while (at != file->changes.end()) {
        if (!file->readBack)
            unreadBytes_ -= sizeOf(at->second);
        at = file->changes.erase(at);
    }
    return true;
}

bool RehearsalHost::copyModificationTime(int, int toSlot) {
    // No time is copied; the answer is yes for a file the run holds, so that the run carries on.
    return writtenIn(toSlot) != nullptr;
}

std::optional<platform::FileIdentity> RehearsalHost::fileIdentity(int slot) {
    if (slots_.contains(slot))
        return std::nullopt;  // no file of the board's is it
    return inner().fileIdentity(slot);
}

bool RehearsalHost::fileExists(std::string_view pattern) {
    // A pattern with wildcards has no key and is answered from the board's files alone.
    const std::optional<std::string> key = plainKeyOf(pattern);
    if (key && written_.contains(*key))
        return true;
    if (key && removed_.contains(*key))
        return false;
    return inner().fileExists(pattern);
}

bool RehearsalHost::isLink(std::string_view name) {
    const std::optional<std::string> key = keyOf(name);
    // What the run wrote is a plain file in memory, and what it removed is not there.
    if (key && (written_.contains(*key) || removed_.contains(*key)))
        return false;
    return inner().isLink(name);
}

void RehearsalHost::deleteFiles(std::string_view pattern) {
    const std::optional<std::string> key = plainKeyOf(pattern);
    if (!key)
        return;  // no mode removes by a pattern
    const auto file = written_.find(*key);
    // A file the run wrote is forgotten; a board file is only noted as removed and stays on the
    // disk.
    if (file != written_.end())
        drop(file);
    else if (inner().fileExists(pattern))
        removed_.insert(*key);
}

std::int32_t RehearsalHost::fileSize(std::string_view pattern) {
    const std::optional<std::string> key = plainKeyOf(pattern);
    if (key && pattern.size() <= platform::kMaxMeasuredNameLength) {
        if (const auto file = written_.find(*key); file != written_.end()) {
            // A length that does not fit the 32-bit result gives -1, the same as for a removed
            // file.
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
    // Taken out of its entry first, since the erase would destroy it. Its base slot and pieces
    // travel with it, so nothing is closed or counted anew.
    Written moved = std::move(file->second);
    written_.erase(file);
    removed_.insert(open->second);  // the board's file of that name is gone for the run
    written_[*target] = std::move(moved);
    removed_.erase(*target);
    // The open slot follows the file to its new key, so reads and writes through it go on.
    open->second = *target;
    return true;
}

// Slots keep their keys here, unlike in moveFile, so a file has to be closed before it is renamed.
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
    // Taken out before the target is looked up: when both names have one key, as with a change of
    // letter case alone, there is then nothing to drop and the file goes back in.
    Written moved = std::move(file->second);
    written_.erase(file);
    if (const auto replaced = written_.find(*target); replaced != written_.end())
        drop(replaced);
    written_[*target] = std::move(moved);
    removed_.erase(*target);
    return true;
}

}  // namespace vkfreq::tool
