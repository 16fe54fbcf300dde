#include "text/textio.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <memory>
#include <utility>

namespace vkfreq {
namespace {

// A forward view of a file from one offset, fetched as far as a reader looks:
// a small first read, as most lines and fields are short, then as many bytes
// again each time. It lives for one primitive only: nothing outlasts the call.
class Lookahead {
public:
    // `failed` is set when a read reports an error rather than the end.
    Lookahead(platform::Host& host, int slot, std::int64_t start, bool& failed)
        : host_(host), slot_(slot), start_(start), failed_(failed) {}

    // The byte at `index` from the start, or -1 past the end of the file.
    int at(std::size_t index) {
        while (index >= size_ && !exhausted_) fetch();
        return index < size_ ? static_cast<unsigned char>(data()[index]) : -1;
    }
    // A byte that ends text for every reader: the end of the file or Ctrl-Z.
    bool endsText(std::size_t index) {
        int c = at(index);
        return c < 0 || c == kEndOfText;
    }
    std::string_view span(std::size_t from, std::size_t to) {
        return std::string_view(data() + from, to - from);
    }
    // The bytes fetched so far; the first piece is fetched when none is.
    std::string_view fetched() {
        if (size_ == 0 && !exhausted_)
            fetch();
        return {data(), size_};
    }
    // Fetches the next piece; false when the file holds no more.
    bool fetchMore() {
        if (exhausted_)
            return false;
        fetch();
        return true;
    }

private:
    char* data() { return grown_ ? grown_.get() : first_.data(); }

    void fetch() {
        std::size_t want = std::max(kReadChunk, size_);
        if (size_ + want > capacity_) {
            // Not zeroed: every byte is read before it is looked at.
            auto larger = std::make_unique_for_overwrite<char[]>(size_ + want);
            std::memcpy(larger.get(), data(), size_);
            grown_ = std::move(larger);
            capacity_ = size_ + want;
        }
        std::int64_t got =
            host_.readAt(slot_, start_ + static_cast<std::int64_t>(size_), data() + size_, want);
        if (got <= 0) {
            failed_ = failed_ || got < 0;
            exhausted_ = true;
            return;
        }
        size_ += static_cast<std::size_t>(got);
        if (static_cast<std::size_t>(got) < want)
            exhausted_ = true;
    }

    platform::Host& host_;
    int slot_;
    std::int64_t start_;
    bool& failed_;
    std::array<char, kReadChunk> first_;  // left uninitialised on purpose
    std::unique_ptr<char[]> grown_;
    std::size_t size_ = 0;
    std::size_t capacity_ = kReadChunk;
    bool exhausted_ = false;
};

}  // namespace

namespace {

// The line of `bytes` that ends at `carriageReturn` (nullptr: at the end of
// the bytes), where no Ctrl-Z stands in front of it.
LineExtent lineEndingAt(std::string_view bytes, const char* carriageReturn) {
    if (carriageReturn == nullptr)
        return {bytes.size(), bytes.size()};
    const auto length = static_cast<std::size_t>(carriageReturn - bytes.data());
    std::size_t consumed = length + 1;
    if (consumed < bytes.size() && bytes[consumed] == kLineFeed)
        ++consumed;
    return {length, consumed};
}

const char* firstCarriageReturn(std::string_view bytes) {
    return static_cast<const char*>(std::memchr(bytes.data(), kCarriageReturn, bytes.size()));
}

}  // namespace

LineExtent lineExtent(std::string_view bytes) {
    const char* carriageReturn = firstCarriageReturn(bytes);
    const std::size_t lineLength =
        carriageReturn ? static_cast<std::size_t>(carriageReturn - bytes.data()) : bytes.size();
    if (const void* endOfText = std::memchr(bytes.data(), kEndOfText, lineLength)) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(endOfText) - bytes.data());
        return {length, length};
    }
    return lineEndingAt(bytes, carriageReturn);
}

std::string_view TextLines::readLine() {
    if (atEnd())
        return {};
    // The text holds no Ctrl-Z.
    const std::string_view rest = text_.substr(position_);
    const LineExtent line = lineEndingAt(rest, firstCarriageReturn(rest));
    position_ += line.consumed;
    return rest.substr(0, line.length);
}

OpenFile::OpenFile(platform::Host& host, std::string_view name, platform::OpenMode mode, bool shared,
                   platform::Links links)
    : host_(&host) {
    slot_ = host.openFile(name, mode, shared, links);
    if (isOpen() && mode == platform::OpenMode::append && !backOverEndOfText())
        close();
}

OpenFile::~OpenFile() {
    close();
}

OpenFile::OpenFile(OpenFile&& other) noexcept
    : host_(other.host_),
      slot_(std::exchange(other.slot_, -1)),
      position_(other.position_),
      outputColumn_(other.outputColumn_),
      readFailed_(other.readFailed_),
      pending_(std::move(other.pending_)) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    if (this != &other) {
        close();
        host_ = other.host_;
        slot_ = std::exchange(other.slot_, -1);
        position_ = other.position_;
        outputColumn_ = other.outputColumn_;
        readFailed_ = other.readFailed_;
        pending_ = std::move(other.pending_);
    }
    return *this;
}

void OpenFile::close() {
    if (!isOpen())
        return;
    flush();
    host_->closeFile(std::exchange(slot_, -1));
}

void OpenFile::closeAndRemove() {
    if (!isOpen())
        return;
    pending_.clear();
    host_->closeAndRemove(std::exchange(slot_, -1));
}

bool OpenFile::moveTo(std::string_view name) {
    return isOpen() && flush() && host_->moveFile(slot_, name);
}

bool OpenFile::flush() {
    if (pending_.empty())
        return true;
    // Cleared, not given away: the next line reuses the room.
    const bool whole = writeAtPosition(pending_);
    pending_.clear();
    return whole;
}

// New text of an appended file overwrites the Ctrl-Z bytes that end it. False
// when the end cannot be found: text written at any other place would
// overwrite lines already there.
bool OpenFile::backOverEndOfText() {
    const std::int64_t length = host_->lengthOf(slot_);
    if (length < 0)
        return false;
    position_ = length;
    std::array<char, kReadChunk> tail;
    while (position_ > 0) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(position_, kReadChunk));
        std::int64_t from = position_ - static_cast<std::int64_t>(count);
        if (host_->readAt(slot_, from, tail.data(), count) != static_cast<std::int64_t>(count))
            return true;
        std::size_t kept = count;
        while (kept > 0 && tail[kept - 1] == kEndOfText) --kept;
        position_ = from + static_cast<std::int64_t>(kept);
        if (kept > 0)
            return true;
    }
    return true;
}

std::string OpenFile::readLine() {
    if (!isOpen())
        return "";
    flush();
    Lookahead ahead(*host_, slot_, position_, readFailed_);
    std::string_view bytes = ahead.fetched();
    LineExtent extent = lineExtent(bytes);
    // The line is known once it ends short of the bytes fetched (so the byte
    // after a CR is seen too), or once the file holds no more.
    while (extent.consumed == bytes.size() && ahead.fetchMore()) {
        bytes = ahead.fetched();
        extent = lineExtent(bytes);
    }
    position_ += static_cast<std::int64_t>(extent.consumed);
    return std::string(bytes.substr(0, extent.length));
}

std::string OpenFile::readFieldText(FieldKind kind, FieldEnd* end) {
    if (end)
        *end = FieldEnd::none;
    if (!isOpen())
        return "";
    flush();
    Lookahead ahead(*host_, slot_, position_, readFailed_);
    std::size_t at = 0;
    while (ahead.at(at) == kBlank) ++at;
    std::string field;
    if (ahead.endsText(at)) {
        position_ += static_cast<std::int64_t>(at);
        return field;
    }
    if (ahead.at(at) == '"') {
        std::size_t start = ++at;
        while (!ahead.endsText(at) && ahead.at(at) != '"') ++at;
        field = ahead.span(start, at);
        if (ahead.at(at) == '"')
            ++at;
    } else {
        std::size_t start = at;
        auto endsField = [&](std::size_t i) {
            int c = ahead.at(i);
            return ahead.endsText(i) || c == ',' || c == kCarriageReturn || c == kLineFeed ||
                   (kind == FieldKind::integer && c == kBlank);
        };
        while (!endsField(at)) ++at;
        field = ahead.span(start, at);
    }
    while (ahead.at(at) == kBlank) ++at;
    switch (ahead.at(at)) {
        case ',':
            ++at;
            if (end)
                *end = FieldEnd::comma;
            break;
        case kCarriageReturn:
            ++at;
            if (ahead.at(at) == kLineFeed)
                ++at;
            if (end)
                *end = FieldEnd::lineEnd;
            break;
        case kLineFeed:
            ++at;
            if (end)
                *end = FieldEnd::lineEnd;
            break;
        default:
            break;
    }
    position_ += static_cast<std::int64_t>(at);
    return field;
}

std::string OpenFile::readField(FieldEnd* end) {
    return readFieldText(FieldKind::text, end);
}

std::int16_t OpenFile::readInt16Field(FieldEnd* end) {
    return static_cast<std::int16_t>(parseInteger(readIntegerText(end)));
}

std::int32_t OpenFile::readInt32Field(FieldEnd* end) {
    return parseInteger(readIntegerText(end));
}

std::string OpenFile::readIntegerText(FieldEnd* end) {
    return readFieldText(FieldKind::integer, end);
}

void OpenFile::skipLine() {
    if (!isOpen())
        return;
    flush();
    Lookahead ahead(*host_, slot_, position_, readFailed_);
    std::size_t at = 0;
    while (!ahead.endsText(at) && ahead.at(at) != kCarriageReturn && ahead.at(at) != kLineFeed) ++at;
    if (ahead.at(at) == kCarriageReturn) {
        ++at;
        if (ahead.at(at) == kLineFeed)
            ++at;
    } else if (ahead.at(at) == kLineFeed) {
        ++at;
    }
    position_ += static_cast<std::int64_t>(at);
}

bool OpenFile::atEnd() {
    if (!isOpen())
        return true;
    flush();
    char next = 0;
    const std::int64_t got = host_->readAt(slot_, position_, &next, 1);
    readFailed_ = readFailed_ || got < 0;
    return got != 1 || next == kEndOfText;
}

std::string OpenFile::readBytes(std::size_t count) {
    if (!isOpen() || count == 0)
        return "";
    flush();
    // Most reads are of a record or a few fields: they go through a buffer
    // left unzeroed, and only the bytes read are copied out.
    std::array<char, 4096> small;
    if (count <= small.size()) {
        const std::int64_t got = host_->readAt(slot_, position_, small.data(), count);
        readFailed_ = readFailed_ || got < 0;
        const std::size_t have = got > 0 ? static_cast<std::size_t>(got) : 0;
        position_ += static_cast<std::int64_t>(have);
        return std::string(small.data(), have);
    }
    std::string bytes(count, kNul);
    std::int64_t got = host_->readAt(slot_, position_, bytes.data(), count);
    readFailed_ = readFailed_ || got < 0;
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    position_ += static_cast<std::int64_t>(bytes.size());
    return bytes;
}

std::optional<std::string> OpenFile::readToEnd() {
    if (!isOpen())
        return std::nullopt;
    flush();
    std::int64_t length = host_->lengthOf(slot_);
    if (length < 0)
        return std::nullopt;
    // The file as long as it was when asked: what it grows by since is
    // another process's change, which a run may miss. Most files read whole
    // are short: the first piece goes through a buffer left unzeroed, and
    // only a longer file is read on into room made for it.
    const auto wanted = static_cast<std::size_t>(std::max<std::int64_t>(length - position_, 0));
    std::string bytes;
    std::array<char, kWholeReadPiece> piece;
    std::int64_t got = host_->readAt(slot_, position_, piece.data(), std::min(piece.size(), wanted));
    if (got < 0) {
        readFailed_ = true;
        return std::nullopt;
    }
    bytes.assign(piece.data(), static_cast<std::size_t>(got));
    position_ += got;
    if (got == 0 || bytes.size() == wanted)
        return bytes;
    std::size_t have = bytes.size();
    bytes.resize(wanted);
    while (have < wanted) {
        got = host_->readAt(slot_, position_, bytes.data() + have, wanted - have);
        if (got < 0) {
            readFailed_ = true;
            return std::nullopt;
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
        position_ += got;
    }
    bytes.resize(have);
    return bytes;
}

bool OpenFile::appendExactly(std::string& into, std::size_t count) {
    if (!isOpen())
        return false;
    flush();
    const std::size_t before = into.size();
    const std::int64_t start = position_;
    std::array<char, kWholeReadPiece> piece;
    while (into.size() - before < count) {
        const std::size_t want = std::min(piece.size(), count - (into.size() - before));
        const std::int64_t got = host_->readAt(slot_, position_, piece.data(), want);
        if (got <= 0) {
            readFailed_ = readFailed_ || got < 0;
            into.resize(before);
            position_ = start;
            return false;
        }
        into.append(piece.data(), static_cast<std::size_t>(got));
        position_ += got;
    }
    return true;
}

std::size_t OpenFile::readBlock(char* buffer, std::size_t size) {
    if (!isOpen() || size == 0)
        return 0;
    flush();
    std::int64_t got = host_->readAt(slot_, position_, buffer, size);
    readFailed_ = readFailed_ || got < 0;
    if (got <= 0)
        return 0;
    position_ += got;
    return static_cast<std::size_t>(got);
}

bool OpenFile::writeAtPosition(std::string_view bytes) {
    if (!isOpen())
        return false;
    if (bytes.empty())
        return true;
    std::int64_t written = host_->writeAt(slot_, position_, bytes.data(), bytes.size());
    if (written > 0)
        position_ += written;
    return written == static_cast<std::int64_t>(bytes.size());
}

bool OpenFile::writeBlock(std::string_view bytes) {
    bool piecesWritten = flush();
    return writeAtPosition(bytes) && piecesWritten;
}

bool OpenFile::writeLine(std::string_view text) {
    if (!isOpen())
        return false;
    pending_ += text;
    pending_ += kLineEnd;
    outputColumn_ = 0;
    return flush();
}

bool OpenFile::writeLine(LineText& line) {
    return writeEndedLine(line);
}

bool OpenFile::writeEndedLine(LineText& line) {
    if (!pending_.empty())
        return writeLine(line.str());
    line.text(kLineEnd);
    outputColumn_ = 0;
    return writeAtPosition(line.str());
}

bool OpenFile::writeWholeLine(std::string_view text) {
    const std::int64_t lineStart = position_;
    if (writeLine(text))
        return true;
    cutBackTo(lineStart);
    return false;
}

bool OpenFile::writeWholeLine(LineText& line) {
    const std::int64_t lineStart = position_;
    if (writeEndedLine(line))
        return true;
    cutBackTo(lineStart);
    return false;
}

void OpenFile::cutBackTo(std::int64_t lineStart) {
    truncateTo(lineStart);
    seekTo(lineStart);
}

bool OpenFile::writeNumber(std::int64_t value) {
    if (!isOpen())
        return false;
    const LineText piece = LineText(outputColumn_).number(value);
    pending_ += piece.str();
    outputColumn_ = piece.column();
    return true;
}

void OpenFile::seekTo(std::int64_t offset) {
    if (!isOpen() || offset < 0)
        return;
    flush();
    position_ = offset;
}

std::int32_t OpenFile::fileLength() {
    if (!isOpen())
        return 0;
    flush();
    std::int64_t length = host_->lengthOf(slot_);
    return length > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)) : 0;
}

bool OpenFile::truncateTo(std::int64_t length) {
    if (!isOpen())
        return false;
    flush();
    return host_->truncateTo(slot_, length);
}

bool OpenFile::copyModificationTimeFrom(const OpenFile& source) {
    if (!isOpen() || !source.isOpen())
        return false;
    flush();
    return host_->copyModificationTime(source.slot_, slot_);
}

char* LineText::extendLonger(std::size_t count) {
    if (longer_.empty())
        longer_.assign(short_.data(), size_);
    const std::size_t at = longer_.size();
    longer_.resize(at + count);
    return longer_.data() + at;
}

LineText& LineText::longerText(std::string_view piece) {
    if (!piece.empty())
        std::memcpy(extend(piece.size()), piece.data(), piece.size());
    column_ += static_cast<int>(piece.size());
    return *this;
}

LineText& LineText::zoned(std::string_view piece) {
    text(piece);
    blanks(kZoneWidth - column_ % kZoneWidth);
    return *this;
}

LineText& LineText::safeText(std::string_view piece) {
    if (!piece.empty()) {
        char* at = extend(piece.size());
        std::memcpy(at, piece.data(), piece.size());
        makeLineSafe(at, piece.size());
    }
    column_ += static_cast<int>(piece.size());
    return *this;
}

LineText& LineText::safeZoned(std::string_view piece) {
    safeText(piece);
    blanks(kZoneWidth - column_ % kZoneWidth);
    return *this;
}

LineText& LineText::padToColumn(int column) {
    if (column - 1 > column_)
        blanks(column - 1 - column_);
    return *this;
}

LineText& LineText::number(std::int64_t value) {
    // 20 characters at most, and the blank.
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits - 1, value).ptr;
    *end++ = kBlank;
    return text(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

std::int16_t countLines(platform::Host& host, std::string_view name) {
    if (name.empty() || name.size() > platform::kMaxMeasuredNameLength)
        return -1;
    int slot = host.openFile(name, platform::OpenMode::readOnly, true);
    if (slot <= 0)
        return -1;
    constexpr std::size_t kBlockSize = 65536;
    // Not zeroed: only the bytes a read gave are looked at.
    auto block = std::make_unique_for_overwrite<char[]>(kBlockSize);
    std::uint16_t carriageReturns = 0;
    int lastNonLineFeed = -1;  // the last byte that is not an LF, so far
    std::int64_t offset = 0;
    bool failed = false;
    for (;;) {
        std::int64_t got = host.readAt(slot, offset, block.get(), kBlockSize);
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        for (std::int64_t i = 0; i < got; ++i) {
            char c = block[static_cast<std::size_t>(i)];
            if (c == kCarriageReturn)
                ++carriageReturns;
            if (c != kLineFeed)
                lastNonLineFeed = static_cast<unsigned char>(c);
        }
        offset += got;
    }
    host.closeFile(slot);
    if (failed)
        return -1;
    if (lastNonLineFeed >= 0 && lastNonLineFeed != kCarriageReturn)
        ++carriageReturns;
    return static_cast<std::int16_t>(carriageReturns);
}

}  // namespace vkfreq
