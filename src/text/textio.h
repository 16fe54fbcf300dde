// Open files and the line, field, zone and block primitives over them.
//
// An OpenFile carries its own position and output column and nothing else:
// every read is one positioned read of the platform (more only when a line or
// field runs past the read buffer), and consumes exactly the bytes it uses, so
// each primitive sees the file as it is at that moment. The pieces of a line
// are held until the line ends and go out in one write: the bytes and their
// order are those of the pieces, and a full disk cuts them at the same place.
//
// A file that failed to open stays usable: reads give "" or 0, atEnd is true,
// and writes, seeks and closing do nothing. No primitive reports an error;
// the writers say whether every byte reached the file, and readFailed tells
// a read error from the end, for the callers that must not take a torn line
// or a cut table for a whole one.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "text/text.h"

namespace vkfreq {

// Bytes asked of the platform by the first read of a line or field; one that
// runs on asks for as many again as it has, each time.
inline constexpr std::size_t kReadChunk = 256;
// Bytes asked of the platform by each read of readToEnd.
inline constexpr std::size_t kWholeReadPiece = 4000;
// Zone width of writeZoned.
inline constexpr int kZoneWidth = 14;

// A line put together from pieces with the zones and columns of the writers
// below, to be written in one operation: a process that ends between two
// writes leaves no piece of it in the file.
class LineText {
public:
    // `column` is the output column the line starts at.
    explicit LineText(int column = 0) : column_(column) {}

    LineText& text(std::string_view piece) {
        // Lines are made of many short pieces: the usual one is put at hand.
        if (longer_.empty() && size_ + piece.size() <= short_.size()) {
            if (!piece.empty())
                std::memcpy(short_.data() + size_, piece.data(), piece.size());
            size_ += piece.size();
            column_ += static_cast<int>(piece.size());
            return *this;
        }
        return longerText(piece);
    }
    // The text, then blanks up to the start of the next 14-column zone.
    LineText& zoned(std::string_view piece);
    // text and zoned of a caller's name or a path formed from one, line-safe
    // (lineSafe).
    LineText& safeText(std::string_view piece);
    LineText& safeZoned(std::string_view piece);
    // Blanks up to the 1-based `column`; nothing when the line is there.
    LineText& padToColumn(int column);
    // The decimal number and one blank.
    LineText& number(std::int64_t value);

    std::string_view str() const {
        return longer_.empty() ? std::string_view(short_.data(), size_) : longer_;
    }
    std::string take() const { return std::string(str()); }
    // The output column after the line's pieces.
    int column() const { return column_; }

private:
    LineText& longerText(std::string_view piece);
    // Room for `count` more bytes, where they go.
    char* extend(std::size_t count) {
        if (longer_.empty() && size_ + count <= short_.size()) {
            char* at = short_.data() + size_;
            size_ += count;
            return at;
        }
        return extendLonger(count);
    }
    char* extendLonger(std::size_t count);
    void blanks(int count) {
        std::memset(extend(static_cast<std::size_t>(count)), kBlank, static_cast<std::size_t>(count));
        column_ += count;
    }

    // A line of the usual width is put together here, without the heap; a
    // longer one moves to `longer_`.
    std::array<char, 128> short_;  // left uninitialised on purpose
    std::size_t size_ = 0;
    std::string longer_;
    int column_;
};

// What ended a field: the delimiter readField consumed after it.
enum class FieldEnd { comma, lineEnd, none };

// Where a line ends in `bytes`: at a CR, which is consumed with an LF right
// after it, or in front of the end of the bytes or a Ctrl-Z, which is not
// consumed. A lone LF is a byte of the line. The one rule of every reader of
// lines, of a text held whole and of a file read a piece at a time alike.
struct LineExtent {
    std::size_t length;
    std::size_t consumed;
};
LineExtent lineExtent(std::string_view bytes);

// The lines of a text held whole, cut as OpenFile::readLine cuts them.
class TextLines {
public:
    // The first Ctrl-Z ends the text for every line, so it is cut there once.
    explicit TextLines(std::string_view text) : text_(text.substr(0, text.find(kEndOfText))) {}
    // True when no byte is left or the next byte is Ctrl-Z.
    bool atEnd() const { return position_ >= text_.size(); }
    std::string_view readLine();

private:
    std::string_view text_;  // up to the first Ctrl-Z
    std::size_t position_ = 0;
};

class OpenFile {
public:
    OpenFile() = default;  // a file that is not open
    OpenFile(platform::Host& host, std::string_view name, platform::OpenMode mode, bool shared,
             platform::Links links = platform::Links::follow);
    ~OpenFile();
    OpenFile(OpenFile&& other) noexcept;
    OpenFile& operator=(OpenFile&& other) noexcept;
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;

    bool isOpen() const { return slot_ > 0; }
    // Which file is open and as it was at the open, when the host can tell.
    std::optional<platform::FileIdentity> identity() const {
        return isOpen() ? host_->fileIdentity(slot_) : std::nullopt;
    }
    // True once a read met an error of the file rather than its end: what
    // was read is then not the whole of what the file holds.
    bool readFailed() const { return readFailed_; }
    void close();
    // Closes the file and removes it: for a copy that must not stay half made.
    void closeAndRemove();
    // Gives the file, opened movable, the name `name`, in another directory
    // of the same volume too; it stays open. False when a file of that name
    // exists or the move cannot be made.
    bool moveTo(std::string_view name);

    // --- Reading ---
    // One line without its end: up to CR (consumed with an LF right after it),
    // the end of the file or a Ctrl-Z (not consumed). "" at the end.
    std::string readLine();
    // One comma-separated field; `end` tells which delimiter followed it.
    std::string readField(FieldEnd* end = nullptr);
    std::int16_t readInt16Field(FieldEnd* end = nullptr);
    std::int32_t readInt32Field(FieldEnd* end = nullptr);
    // The text a number field is read from (it also ends at a blank): what
    // the number readers parse.
    std::string readIntegerText(FieldEnd* end = nullptr);
    // Consumes the rest of the current line and its end (CR, CR LF or LF).
    void skipLine();
    // True when no byte is left or the next byte is Ctrl-Z.
    bool atEnd();
    std::string readBytes(std::size_t count);
    // The bytes from the position to the end of the file, in as many reads as
    // that takes; nullopt when a read fails.
    std::optional<std::string> readToEnd();
    // Exactly `count` bytes, in as many reads as that takes, put after what
    // `into` holds; false (and `into` as it was) when a read fails or the
    // file ends sooner.
    bool appendExactly(std::string& into, std::size_t count);
    // Reads into the buffer in one read; a short read fills its front and
    // leaves the rest. The count read: 0 at the end or when the read fails.
    std::size_t readBlock(char* buffer, std::size_t size);

    // --- Writing (true when every byte reached the file) ---
    bool writeBlock(std::string_view bytes);
    bool writeLine(std::string_view text);
    // The same of a line put together: its end is put after it in the line's
    // own room, and the two go out in one write.
    bool writeLine(LineText& line);
    bool writeLine(LineText&& line) { return writeLine(line); }
    // A line at the end of a file that others read line by line: one that
    // cannot be written whole is cut off again, so no piece of it runs into
    // the next line.
    bool writeWholeLine(std::string_view text);
    bool writeWholeLine(LineText& line);
    bool writeWholeLine(LineText&& line) { return writeWholeLine(line); }
    // The decimal number and one blank, as a piece of a line: pieces wait
    // for the line's end, give true, and the line's end tells whether the
    // whole line reached the file.
    bool writeNumber(std::int64_t value);

    // --- Position ---
    void seekTo(std::int64_t offset);
    std::int64_t currentOffset() const {
        return isOpen() ? position_ + static_cast<std::int64_t>(pending_.size()) : 0;
    }
    std::int32_t fileLength();
    // Cuts the file to `length` (0 empties it, as creating it anew would).
    bool truncateTo(std::int64_t length);
    // Gives this file the modification time of `source`.
    bool copyModificationTimeFrom(const OpenFile& source);

private:
    enum class FieldKind { text, integer };
    std::string readFieldText(FieldKind kind, FieldEnd* end);
    bool writeAtPosition(std::string_view bytes);
    // The line and its end, put after it in the line's own room.
    bool writeEndedLine(LineText& line);
    // Cuts off what a line that came short left from `lineStart` on.
    void cutBackTo(std::int64_t lineStart);
    // Writes the pieces of a line that wait for its end.
    bool flush();
    bool backOverEndOfText();

    platform::Host* host_ = nullptr;
    int slot_ = -1;
    std::int64_t position_ = 0;  // where the waiting pieces go
    int outputColumn_ = 0;
    bool readFailed_ = false;
    std::string pending_;
};

// Number of lines of a text file: its CR bytes, plus one for an unterminated
// last line; -1 when it cannot be opened or read, or the name is empty or
// longer than the measured-name limit.
std::int16_t countLines(platform::Host& host, std::string_view name);

}  // namespace vkfreq
