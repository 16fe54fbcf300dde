/*
 * Turns the frames between the DOS side and the bridge into bytes and back, and does the same for
 * the payloads of a call and of a memory request. Received bytes go into FrameReader::add, and
 * next cuts whole frames from them, holding kind and length against payloadLimit. The two share
 * one buffer and an offset into it, and a fault, once set, stays. decodeCall and decodeReadMemory
 * read a payload through a PayloadCursor and refuse it whole if any part is off; the encoders
 * leave the limits to their caller.
 */
#include "bridge/bridge_frame.h"

namespace vkfreq::tool::bridge {
namespace {

// Only the low 16 bits go out, low byte first, so the value must be at most 65535: 0x1234 becomes
// 34 12.
void appendWord(std::string& bytes, std::size_t value) {
    bytes += static_cast<char>(value & 0xFF);
    bytes += static_cast<char>((value >> 8) & 0xFF);
}

// Needs offset + 1 to lie inside bytes. The casts keep a byte above 0x7F from being sign-extended
// where char is signed: F0 00 reads as 240, not as 0xFFF0.
std::uint16_t wordAt(std::string_view bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[offset]) |
                                      static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

// The largest payload of each kind the sender sends; nullopt for the kinds
// it does not send.
std::optional<std::size_t> payloadLimit(Sender from, char kind) {
    if (from == Sender::dosSide) {
        switch (kind) {
            case frame::kCall:
                return frame::kMaxCallPayload;
            case frame::kMemory:
                return frame::kMaxMemoryAnswer;
            default:
                return std::nullopt;
        }
    }
    switch (kind) {
        case frame::kStandardOutput:
        case frame::kStandardError:
        case frame::kRefused:
            return frame::kMaxText;
        case frame::kReadMemory:
            // The total, then 6 bytes a range: at most 2 + 6 * 80 = 482 bytes.
            return 2 + 6 * frame::kMaxRanges;
        case frame::kKeepAlive:
        case frame::kEnd:
            return 0;
        default:
            return std::nullopt;
    }
}

// Reads the pieces of a payload front to back; any read past its end spoils
// the whole.
class PayloadCursor {
public:
    explicit PayloadCursor(std::string_view payload) : rest_(payload) {}
    std::optional<std::size_t> byte() {
        return take(1) ? std::optional<std::size_t>(last_[0] & 0xFF) : std::nullopt;
    }
    std::optional<std::size_t> word() {
        return take(2) ? std::optional<std::size_t>(wordAt(last_, 0)) : std::nullopt;
    }
    std::optional<std::string_view> bytes(std::size_t count) {
        return take(count) ? std::optional<std::string_view>(last_) : std::nullopt;
    }
    bool atEnd() const { return rest_.empty(); }

private:
    bool take(std::size_t count) {
        // A failed read moves nothing, so a shorter one after it could still succeed; a caller has
        // to check each result, not just the last.
        if (count > rest_.size())
            return false;
        last_ = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return true;
    }
    std::string_view rest_;
    std::string_view last_;
};

// A byte of length, then that many bytes, at most `limit`.
std::optional<std::string> shortText(PayloadCursor& cursor, std::size_t limit) {
    const std::optional<std::size_t> length = cursor.byte();
    if (!length || *length > limit)
        return std::nullopt;
    const std::optional<std::string_view> text = cursor.bytes(*length);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

std::optional<std::vector<std::string>> environmentEntries(std::string_view block) {
    std::vector<std::string> entries;
    while (!block.empty()) {
        const std::size_t end = block.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        const std::string_view entry = block.substr(0, end);
        const std::size_t equals = entry.find('=');
        // An entry needs a name before its "=": "A=" passes, while "A", "=A" and the empty entry
        // between two NULs refuse the whole block.
        if (equals == std::string_view::npos || equals == 0)
            return std::nullopt;
        entries.emplace_back(entry);
        block.remove_prefix(end + 1);
    }
    return entries;
}

}  // namespace

std::string encodeFrame(const Frame& frame) {
    // The parameter does not hide the namespace of the same name, as a name before "::" is looked
    // up only among namespaces and types.
    std::string bytes(frame::kMagic);
    bytes += frame.kind;
    appendWord(bytes, frame.call);
    appendWord(bytes, frame.payload.size());
    return bytes + frame.payload;
}

void FrameReader::add(std::string_view bytes) {
    if (fault_ != Fault::none)
        return;
    // What the frames before took is dropped once it is most of the buffer.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        // At this point the bytes left to move are at most one more than those dropped, so the
        // cost of erasing stays in proportion to the bytes taken in.
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes);
}

std::optional<Frame> FrameReader::next() {
    if (fault_ != Fault::none)
        return std::nullopt;
    // This view holds only until add changes the buffer; the frame returned below has its own copy
    // of the payload.
    const std::string_view rest = std::string_view(buffer_).substr(start_);
    // Each byte of the header is judged as soon as it is there, so a stream
    // of noise is cut off at its first bytes.
    for (std::size_t i = 0; i < frame::kMagic.size() && i < rest.size(); ++i) {
        if (rest[i] != frame::kMagic[i]) {
            fault_ = Fault::badMagic;
            return std::nullopt;
        }
    }
    if (rest.size() > 2 && !payloadLimit(from_, rest[2])) {
        fault_ = Fault::unknownKind;
        return std::nullopt;
    }
    if (rest.size() < frame::kHeaderSize)
        return std::nullopt;
    const std::size_t length = wordAt(rest, 5);
    // The kind passed payloadLimit above, so there is a value to dereference. Judging the length
    // before the payload is there means an oversized frame is not waited for.
    if (length > *payloadLimit(from_, rest[2])) {
        fault_ = Fault::tooLarge;
        return std::nullopt;
    }
    // start_ has not moved, so the next call begins at this same header again.
    if (rest.size() < frame::kHeaderSize + length)
        return std::nullopt;
    Frame frame{rest[2], wordAt(rest, 3), std::string(rest.substr(frame::kHeaderSize, length))};
    // Only the offset moves, so several frames that came in one add are cut by calling next until
    // it gives nullopt; add drops the used bytes later.
    start_ += frame::kHeaderSize + length;
    return frame;
}

std::string_view faultText(FrameReader::Fault fault) {
    switch (fault) {
        case FrameReader::Fault::none:
            return "no fault";
        case FrameReader::Fault::badMagic:
            return "bytes that begin no frame";
        case FrameReader::Fault::unknownKind:
            return "a frame of an unknown kind";
        case FrameReader::Fault::tooLarge:
            return "a frame too large for its kind";
    }
    return "";
}

std::string encodeCall(const CallRequest& call) {
    std::string payload(1, static_cast<char>(frame::kCallVersion));
    // One byte of length is enough for the limits of 127, 67 and 64. The order must stay that of
    // the reads in decodeCall.
    for (const std::string* text : {&call.tail, &call.directory, &call.key}) {
        payload += static_cast<char>(text->size());
        payload += *text;
    }
    std::string environment;
    for (const std::string& entry : call.environment) environment += entry + '\0';
    appendWord(payload, environment.size());
    return payload + environment;
}

std::optional<CallRequest> decodeCall(std::string_view payload) {
    PayloadCursor cursor(payload);
    // An empty payload gives nullopt here, which differs from the version too, so it is refused as
    // well.
    if (cursor.byte() != frame::kCallVersion)
        return std::nullopt;
    CallRequest call;
    // These reads go on even if an earlier one failed and left the cursor in the wrong place; the
    // joint test below then discards them all.
    std::optional<std::string> tail = shortText(cursor, frame::kMaxTail);
    std::optional<std::string> directory = shortText(cursor, frame::kMaxDirectory);
    std::optional<std::string> key = shortText(cursor, frame::kMaxKey);
    const std::optional<std::size_t> environmentLength = cursor.word();
    if (!tail || !directory || !key || !environmentLength || *environmentLength > frame::kMaxEnvironment)
        return std::nullopt;
    const std::optional<std::string_view> block = cursor.bytes(*environmentLength);
    // Bytes left over after the environment refuse the call, just as missing ones do.
    if (!block || !cursor.atEnd())
        return std::nullopt;
    std::optional<std::vector<std::string>> environment = environmentEntries(*block);
    if (!environment)
        return std::nullopt;
    return CallRequest{std::move(*tail), std::move(*directory), std::move(*key), std::move(*environment)};
}

std::string encodeReadMemory(const std::vector<MemoryRange>& ranges) {
    std::size_t total = 0;
    // The total goes out as one word, so the counts must add up to at most 65535. Ranges of 4 and
    // 16 bytes give a total of 20 and a payload of 2 + 2 * 6 = 14 bytes.
    for (const MemoryRange& range : ranges) total += range.count;
    std::string payload;
    appendWord(payload, total);
    for (const MemoryRange& range : ranges) {
        appendWord(payload, range.segment);
        appendWord(payload, range.offset);
        appendWord(payload, range.count);
    }
    return payload;
}

std::optional<std::vector<MemoryRange>> decodeReadMemory(std::string_view payload) {
    PayloadCursor cursor(payload);
    const std::optional<std::size_t> total = cursor.word();
    std::vector<MemoryRange> ranges;
    std::size_t sum = 0;
    // The loop also ends at the most ranges allowed; a further range then leaves the cursor short
    // of the end, and the test below refuses the payload.
    while (total && !cursor.atEnd() && ranges.size() < frame::kMaxRanges) {
        const std::optional<std::size_t> segment = cursor.word();
        const std::optional<std::size_t> offset = cursor.word();
        const std::optional<std::size_t> count = cursor.word();
        if (!segment || !offset || !count || *count == 0)
            return std::nullopt;
        ranges.push_back({static_cast<std::uint16_t>(*segment), static_cast<std::uint16_t>(*offset),
                          static_cast<std::uint16_t>(*count)});
        sum += *count;
    }
    // The sum is kept wider than a word, so counts that pass 65535 cannot wrap round to match the
    // total. A total of 0 with no ranges passes and gives an empty list.
    if (!total || !cursor.atEnd() || sum != *total || sum > frame::kMaxMemoryAnswer)
        return std::nullopt;
    return ranges;
}

}  // namespace vkfreq::tool::bridge
