#include "records/users_sys.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "text/text.h"

namespace vkfreq {

using namespace users_sys;

namespace {

// The field's bytes as far as the file holds them (a short file gives fewer,
// which count as 0 high bytes); nullopt when bytes it holds were not read.
std::optional<std::string> readFieldBytes(OpenFile& file, std::size_t offset, std::size_t width) {
    file.seekTo(static_cast<std::int64_t>(offset));
    std::string bytes = file.readBytes(width);
    if (bytes.size() == width)
        return bytes;
    std::int64_t held = std::clamp<std::int64_t>(file.fileLength() - static_cast<std::int64_t>(offset), 0,
                                                 static_cast<std::int64_t>(width));
    if (static_cast<std::int64_t>(bytes.size()) < held)
        return std::nullopt;
    return bytes;
}

// A write that falls short puts back the bytes it replaced (a missing high
// byte as 0, which reads the same), so the field keeps its old value rather
// than half of the new one.
bool writeFieldBytes(OpenFile& file, std::size_t offset, std::string_view bytes, std::string_view old) {
    const auto start = static_cast<std::int64_t>(offset);
    file.seekTo(start);
    if (file.writeBlock(bytes))
        return true;
    const std::int64_t written = file.currentOffset() - start;
    if (written > 0) {
        std::string restored(old.substr(0, static_cast<std::size_t>(written)));
        restored.resize(static_cast<std::size_t>(written), kNul);
        file.seekTo(start);
        file.writeBlock(restored);
    }
    return false;
}

// Raises the counter at `offset` by `amount` through `add`, from what
// `known` holds of it or else from the file.
template <typename Add>
bool raiseCounter(OpenFile& file, std::size_t offset, std::size_t width, KnownCounters* known, Add&& add) {
    const std::string* kept = known ? known->find(offset) : nullptr;
    std::optional<std::string> read;
    if (kept == nullptr) {
        read = readFieldBytes(file, offset, width);
        if (!read)
            return false;
    }
    const std::string& bytes = kept ? *kept : *read;
    std::string raised = add(bytes);
    const bool written = writeFieldBytes(file, offset, raised, bytes);
    if (known) {
        if (written)
            known->keep(offset, std::move(raised));
        else
            known->forget(offset);
    }
    return written;
}

template <typename Counter>
Counter heldAdd(Counter a, Counter b) {
    const std::int64_t sum = std::int64_t{a} + std::int64_t{b};
    return static_cast<Counter>(std::clamp<std::int64_t>(sum, std::numeric_limits<Counter>::min(),
                                                         std::numeric_limits<Counter>::max()));
}

}  // namespace

std::int16_t saturatingAdd(std::int16_t a, std::int16_t b) {
    return heldAdd(a, b);
}

std::int32_t saturatingAdd(std::int32_t a, std::int32_t b) {
    return heldAdd(a, b);
}

UsersSysFields decodeUsersSysFields(std::string_view image) {
    auto field = [image](std::size_t offset, std::size_t width) {
        return offset < image.size() ? image.substr(offset, width) : std::string_view();
    };
    UsersSysFields fields;
    std::string_view flag = field(kCompletionFlagOffset, 1);
    fields.completionFlag = flag.empty() ? 0 : static_cast<std::uint8_t>(flag.front());
    fields.downloadCount = unpackInt16(field(kDownloadCountOffset, kCounter16Width));
    fields.downloadBytes = unpackInt32(field(kDownloadBytesOffset, kCounter32Width));
    fields.downloadBytesTotal = unpackInt32(field(kDownloadBytesTotalOffset, kCounter32Width));
    return fields;
}

std::int32_t readDownloadBytes(platform::Host& host) {
    OpenFile usersFile(host, kUsersFile, platform::OpenMode::update, true);
    usersFile.seekTo(static_cast<std::int64_t>(kDownloadBytesOffset));
    return unpackInt32(usersFile.readBytes(kCounter32Width));
}

bool setCompletionFlag(OpenFile& usersFile) {
    // One byte is written whole or not at all.
    usersFile.seekTo(static_cast<std::int64_t>(kCompletionFlagOffset));
    return usersFile.writeBlock(std::string(1, static_cast<char>(kCompletionFlagSet)));
}

bool raiseCounter16(OpenFile& usersFile, std::size_t offset, std::int16_t amount, KnownCounters* known) {
    return raiseCounter(usersFile, offset, kCounter16Width, known, [amount](std::string_view bytes) {
        return packInt16(saturatingAdd(unpackInt16(bytes), amount));
    });
}

bool raiseCounter32(OpenFile& usersFile, std::size_t offset, std::int32_t amount, KnownCounters* known) {
    return raiseCounter(usersFile, offset, kCounter32Width, known, [amount](std::string_view bytes) {
        return packInt32(saturatingAdd(unpackInt32(bytes), amount));
    });
}

const std::string* KnownCounters::find(std::size_t offset) const {
    for (const auto& [at, bytes] : fields_) {
        if (at == offset)
            return &bytes;
    }
    return nullptr;
}

void KnownCounters::keep(std::size_t offset, std::string bytes) {
    for (auto& [at, kept] : fields_) {
        if (at == offset) {
            kept = std::move(bytes);
            return;
        }
    }
    fields_.emplace_back(offset, std::move(bytes));
}

void KnownCounters::forget(std::size_t offset) {
    std::erase_if(fields_, [offset](const auto& field) { return field.first == offset; });
}

}  // namespace vkfreq
