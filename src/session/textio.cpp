/*
 * Reads and writes text and raw bytes through host slots, keeping the place of the next read or
 * write in position_ and passing it with each call. A text reader builds a Lookahead at that
 * place, scans as far as it must and then moves position_ by exactly what it consumed, so bytes
 * fetched beyond that are simply dropped. To the scanners a failed read looks like the end of the
 * file; readFailed_ remembers the difference. Writers share writeAtPosition, while outputColumn_
 * and LineText work out the blanks for zones and columns.
 */
#include "session/textio.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "session/text.h"

namespace vkfreq {
namespace {

// A forward view of a file from one offset, fetched in chunks as far as a
// reader looks. It lives for one primitive only: nothing outlasts the call.
class Lookahead {
public:
    // `failed` is set when a read reports an error rather than the end.
    Lookahead(platform::Host& host, int slot, std::int64_t start, bool& failed)
        : host_(host), slot_(slot), start_(start), failed_(failed) {}

    // The byte at `index` from the start, or -1 past the end of the file.
    int at(std::size_t index) {
        while (index >= bytes_.size() && !exhausted_) fetch();
        return index < bytes_.size() ? static_cast<unsigned char>(bytes_[index]) : -1;
    }
    // A byte that ends text for every reader: the end of the file or Ctrl-Z.
    bool endsText(std::size_t index) {
        int c = at(index);
        return c < 0 || c == kEndOfText;
    }
    // The view points into bytes_, which a later at() may reallocate, so callers copy it into a
    // string before they look further.
    std::string_view span(std::size_t from, std::size_t to) const {
        return std::string_view(bytes_).substr(from, to - from);
    }

private:
    void fetch() {
        // Each fetch asks for at least as much as is already held, so the buffer doubles and a
        // long line needs few reads.
        std::size_t want = std::max(kReadChunk, bytes_.size());
        std::size_t have = bytes_.size();
        bytes_.resize(have + want);
        std::int64_t got =
            host_.readAt(slot_, start_ + static_cast<std::int64_t>(have), bytes_.data() + have, want);
        if (got <= 0) {
            failed_ = failed_ || got < 0;
            bytes_.resize(have);
            exhausted_ = true;
            return;
        }
        bytes_.resize(have + static_cast<std::size_t>(got));
        // A read shorter than asked for is taken as the end of the file, which saves a further
        // read that would return nothing.
        if (static_cast<std::size_t>(got) < want)
            exhausted_ = true;
    }

    platform::Host& host_;
    int slot_;
    std::int64_t start_;
    bool& failed_;
    // Bytes of the file from start_ on, without gaps; index 0 is the first byte the reader has not
    // consumed.
    std::string bytes_;
    bool exhausted_ = false;
};

}  // namespace

OpenFile::OpenFile(platform::Host& host, std::string_view name, platform::OpenMode mode, bool shared,
                   platform::Links links)
    : host_(&host) {
    slot_ = host.openFile(name, mode, shared, links);
    // An append file whose end cannot be found is closed again, so the caller sees it as not open
    // and no write can land at offset 0.
    if (isOpen() && mode == platform::OpenMode::append && !backOverEndOfText())
        close();
}

OpenFile::~OpenFile() {
    close();
}

// The source's slot becomes -1, so its destructor does not close the file that now belongs to this
// object.
OpenFile::OpenFile(OpenFile&& other) noexcept
    : host_(other.host_),
      slot_(std::exchange(other.slot_, -1)),
      position_(other.position_),
      outputColumn_(other.outputColumn_),
      readFailed_(other.readFailed_) {}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
    // Without this test a self-assignment would close the very file it is meant to keep.
    if (this != &other) {
        close();
        host_ = other.host_;
        slot_ = std::exchange(other.slot_, -1);
        position_ = other.position_;
        outputColumn_ = other.outputColumn_;
        readFailed_ = other.readFailed_;
    }
    return *this;
}

void OpenFile::close() {
    // The slot is cleared as it is handed over, so a second close, or the destructor after
    // closeAndRemove, does nothing.
    if (isOpen())
        host_->closeFile(std::exchange(slot_, -1));
}

void OpenFile::closeAndRemove() {
    if (isOpen())
        host_->closeAndRemove(std::exchange(slot_, -1));
}

// New text of an appended file overwrites the Ctrl-Z bytes that end it. False
// when the end cannot be found: text written at any other place would
// overwrite lines already there.
bool OpenFile::backOverEndOfText() {
    const std::int64_t length = host_->lengthOf(slot_);
    if (length < 0)
        return false;
    position_ = length;
    std::vector<char> tail(kReadChunk);
    while (position_ > 0) {
        auto count = static_cast<std::size_t>(std::min<std::int64_t>(position_, kReadChunk));
        std::int64_t from = position_ - static_cast<std::int64_t>(count);
        // When the tail cannot be read in full, position_ stays where the last step left it: at
        // the length, or at the start of a run already found to be all Ctrl-Z. No line is
        // overwritten either way.
        if (host_->readAt(slot_, from, tail.data(), count) != static_cast<std::int64_t>(count))
            return true;
        std::size_t kept = count;
        while (kept > 0 && tail[kept - 1] == kEndOfText) --kept;
        position_ = from + static_cast<std::int64_t>(kept);
        // A chunk made up of Ctrl-Z alone leaves kept at 0, and the search goes on in the chunk
        // before it; any other byte ends it.
        if (kept > 0)
            return true;
    }
    return true;
}

// A line ends at a CR, at Ctrl-Z or at the end of the file. An LF without a CR before it stays in
// the text. Ctrl-Z is not consumed, so atEnd keeps reporting the end afterwards.
std::string OpenFile::readLine() {
    if (!isOpen())
        return "";
    Lookahead ahead(*host_, slot_, position_, readFailed_);
    std::size_t end = 0;
    while (!ahead.endsText(end) && ahead.at(end) != kCarriageReturn) ++end;
    std::string line(ahead.span(0, end));
    std::size_t consumed = end;
    if (ahead.at(end) == kCarriageReturn) {
        ++consumed;
        if (ahead.at(consumed) == kLineFeed)
            ++consumed;
    }
    position_ += static_cast<std::int64_t>(consumed);
    return line;
}

// Reads one comma-separated field and consumes the separator after it. From 12, "A,B" followed by
// CR LF, an integer read gives 12 and FieldEnd::comma; a text read then skips the blank and gives
// A,B with FieldEnd::lineEnd, because a comma inside quotes does not separate.
std::string OpenFile::readFieldText(FieldKind kind, FieldEnd* end) {
    if (end)
        *end = FieldEnd::none;
    if (!isOpen())
        return "";
    Lookahead ahead(*host_, slot_, position_, readFailed_);
    std::size_t at = 0;
    while (ahead.at(at) == kBlank) ++at;
    std::string field;
    // Only blanks were left: they are consumed, the field is empty and the end stays
    // FieldEnd::none.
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
        // A blank ends only an integer field. In unquoted text it belongs to the field, so blanks
        // before the comma are kept there.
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
        // Anything else, such as the 2 in the integer text "1 2", is left in place and starts the
        // next field.
        default:
            break;
    }
    position_ += static_cast<std::int64_t>(at);
    return field;
}

std::string OpenFile::readField(FieldEnd* end) {
    return readFieldText(FieldKind::text, end);
}

// Parsed as 32 bits and cut to the low 16, so 65535 reads as -1.
std::int16_t OpenFile::readInt16Field(FieldEnd* end) {
    return static_cast<std::int16_t>(parseInteger(readIntegerText(end)));
}

std::int32_t OpenFile::readInt32Field(FieldEnd* end) {
    return parseInteger(readIntegerText(end));
}

std::string OpenFile::readIntegerText(FieldEnd* end) {
    return readFieldText(FieldKind::integer, end);
}

// Unlike readLine, this stops at a lone LF as well as at a CR.
void OpenFile::skipLine() {
    if (!isOpen())
        return;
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
    char next = 0;
    const std::int64_t got = host_->readAt(slot_, position_, &next, 1);
    // A failed read also answers true, which lets a loop on atEnd finish; only readFailed_ tells
    // it from a real end.
    readFailed_ = readFailed_ || got < 0;
    return got != 1 || next == kEndOfText;
}

std::string OpenFile::readBytes(std::size_t count) {
    if (!isOpen() || count == 0)
        return "";
    std::string bytes(count, kNul);
    std::int64_t got = host_->readAt(slot_, position_, bytes.data(), count);
    readFailed_ = readFailed_ || got < 0;
    // The result holds just the bytes that arrived, so a caller detects a short read by its size.
    // Ctrl-Z is ordinary data here.
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    position_ += static_cast<std::int64_t>(bytes.size());
    return bytes;
}

// The number of bytes that arrived is not returned: a short read shows only in how far position_
// moved, and only an error sets readFailed_.
void OpenFile::readBlock(char* buffer, std::size_t size) {
    if (!isOpen() || size == 0)
        return;
    std::int64_t got = host_->readAt(slot_, position_, buffer, size);
    if (got > 0)
        position_ += got;
    readFailed_ = readFailed_ || got < 0;
}

bool OpenFile::writeAtPosition(std::string_view bytes) {
    if (!isOpen())
        return false;
    if (bytes.empty())
        return true;
    std::int64_t written = host_->writeAt(slot_, position_, bytes.data(), bytes.size());
    // A partial write still moves position_ past the bytes that went out, although the result is
    // false.
    if (written > 0)
        position_ += written;
    return written == static_cast<std::int64_t>(bytes.size());
}

bool OpenFile::writeBlock(std::string_view bytes) {
    return writeAtPosition(bytes);
}

bool OpenFile::writeText(std::string_view text) {
    outputColumn_ += static_cast<int>(text.size());
    return writeAtPosition(text);
}

bool OpenFile::writeLine(std::string_view text) {
    std::string line(text);
    line += kLineEnd;
    outputColumn_ = 0;
    return writeAtPosition(line);
}

bool OpenFile::writeWholeLine(std::string_view text) {
    const std::int64_t lineStart = position_;
    if (writeLine(text))
        return true;
    // Takes back a line that was written only in part. If 4 of 20 bytes went out at offset 10,
    // position_ is 14; the file is cut to 10 and position_ returns there. The cut also drops
    // whatever lay beyond the line's start, so this is for lines at the end of the file.
    truncateTo(lineStart);
    seekTo(lineStart);
    return false;
}

bool OpenFile::writeZoned(std::string_view text) {
    // LineText starts at the file's current column, so the padding fits the line as written so
    // far; writeText then counts text and padding together.
    return writeText(LineText(outputColumn_).zoned(text).str());
}

bool OpenFile::padToColumn(int column) {
    const std::string blanks = LineText(outputColumn_).padToColumn(column).str();
    return blanks.empty() || writeText(blanks);
}

bool OpenFile::writeNumber(std::int32_t value) {
    return writeText(LineText().number(value).str());
}

// Only position_ changes and the host is not called; a negative offset is ignored.
void OpenFile::seekTo(std::int64_t offset) {
    if (isOpen() && offset >= 0)
        position_ = offset;
}

std::int32_t OpenFile::fileLength() {
    if (!isOpen())
        return 0;
    std::int64_t length = host_->lengthOf(slot_);
    // A failed length query gives 0, and a length beyond 32 bits is capped at INT32_MAX rather
    // than wrapped.
    return length > 0 ? static_cast<std::int32_t>(std::min<std::int64_t>(length, INT32_MAX)) : 0;
}

bool OpenFile::truncateTo(std::int64_t length) {
    return isOpen() && host_->truncateTo(slot_, length);
}

bool OpenFile::copyModificationTimeFrom(const OpenFile& source) {
    return isOpen() && source.isOpen() && host_->copyModificationTime(source.slot_, slot_);
}

LineText& LineText::text(std::string_view piece) {
    text_ += piece;
    column_ += static_cast<int>(piece.size());
    return *this;
}

LineText& LineText::zoned(std::string_view piece) {
    const int column = column_ + static_cast<int>(piece.size());
    std::string filled(piece);
    // A piece that ends exactly on a zone boundary gets a whole zone of blanks, so neighbouring
    // pieces are separated by at least one blank.
    filled.append(static_cast<std::size_t>(kZoneWidth - column % kZoneWidth), kBlank);
    return text(filled);
}

LineText& LineText::padToColumn(int column) {
    // Columns count from 1 while column_ counts characters already there: with 4 written, column
    // 10 needs 10 - 1 - 4 = 5 blanks. A column already passed adds nothing.
    const int blanks = column - 1 - column_;
    return blanks <= 0 ? *this : text(std::string(static_cast<std::size_t>(blanks), kBlank));
}

LineText& LineText::number(std::int32_t value) {
    return text(decimalText(value) + " ");
}

std::int16_t countLines(platform::Host& host, std::string_view name) {
    if (name.empty() || name.size() > platform::kMaxMeasuredNameLength)
        return -1;
    int slot = host.openFile(name, platform::OpenMode::readOnly, true);
    if (slot <= 0)
        return -1;
    constexpr std::size_t kBlockSize = 65536;
    std::vector<char> block(kBlockSize);
    std::uint16_t carriageReturns = 0;
    int lastNonLineFeed = -1;  // the last byte that is not an LF, so far
    std::int64_t offset = 0;
    bool failed = false;
    for (;;) {
        std::int64_t got = host.readAt(slot, offset, block.data(), kBlockSize);
        if (got < 0)
            failed = true;
        if (got <= 0)
            break;
        for (std::int64_t i = 0; i < got; ++i) {
            char c = block[static_cast<std::size_t>(i)];
            if (c == kCarriageReturn)
                ++carriageReturns;
            // The unsigned cast keeps a byte of 255 apart from -1, which means that no such byte
            // was seen.
            if (c != kLineFeed)
                lastNonLineFeed = static_cast<unsigned char>(c);
        }
        offset += got;
    }
    host.closeFile(slot);
    if (failed)
        return -1;
    // A last line without its CR still counts. "A", CR, LF, "B" has one CR but gives 2, and the
    // same text with a closing CR LF also gives 2. An empty file gives 0.
    if (lastNonLineFeed >= 0 && lastNonLineFeed != kCarriageReturn)
        ++carriageReturns;
    return static_cast<std::int16_t>(carriageReturns);
}

}  // namespace vkfreq
