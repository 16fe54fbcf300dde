/*
 * Serves each DOSBox connection on a thread of its own, one call at a time. A call frame is
 * decoded, checked, supplied with the door's memory image if its tail asks for one, and then run
 * as a vkfreq process whose output goes back in frames. A call that keeps its connection is
 * answered in the end by a refusal or an end frame. The threads share the settings, the host and
 * the log, and the log takes a lock for each line.
 */
#include "bridge/bridge_connection.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "bridge/door_memory_fetch.h"
#include "bridge/private_directory.h"
#include "common/text_output.h"
#include "platform/child_process.h"
#include "session/session_context.h"

namespace vkfreq::tool::bridge {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How often a connection that waits for its next call looks for a stop.
constexpr std::chrono::milliseconds kStopPoll{200};
constexpr std::string_view kImageName = "DOORMEM.BIN";

std::string secondsSince(Clock::time_point start) {
    std::ostringstream text;
    text << std::fixed << std::setprecision(3) << std::chrono::duration<double>(Clock::now() - start).count()
         << " s";
    return text.str();
}

// One DOS side from connect to close, used by a single thread. The references must outlive it,
// which serveConnections ensures by joining its threads before it returns.
class Connection {
public:
    Connection(platform::TcpStream stream, const BridgeSettings& settings, BridgeLog& log,
               platform::Host& host, const std::function<bool()>& stop)
        : stream_(std::move(stream)), settings_(settings), log_(log), host_(host), stop_(stop) {}

    void serve();

private:
    enum class Wait { frame, closed, stopped };
    // The next frame of the DOS side; `idle` gives up on a stop request.
    Wait awaitFrame(Frame& frame, bool idle, std::chrono::milliseconds limit = std::chrono::hours(24));
    void say(const std::string& text) { log_.line("vkboard bridge: " + stream_.peer() + ": " + text); }
    // After one failed send the rest of the call sends nothing, since lineUp_ stays false and the
    // && skips the stream. Frames carry the number in call_, so that must be set before the first
    // answer.
    bool send(char kind, std::string_view payload = {}) {
        lineUp_ = lineUp_ && stream_.sendAll(encodeFrame({kind, call_, std::string(payload)}));
        return lineUp_;
    }
    // Runs one call; false when the connection is done for.
    bool handle(const CallRequest& call);
    std::optional<Refusal> check(const CallRequest& call, fs::path& directory);
    // The memory of the ranges as the DOS side answers it, or nullopt; lineUp_ or protocolBroken_
    // then tells handle() that the connection is the cause.
    std::optional<std::string> readMemory(const std::vector<MemoryRange>& ranges);
    void runVkfreq(const CallRequest& call, const fs::path& directory, const fs::path& image,
                   const std::string& about, Clock::time_point start);

    platform::TcpStream stream_;
    const BridgeSettings& settings_;
    BridgeLog& log_;
    platform::Host& host_;
    const std::function<bool()>& stop_;
    // Lives as long as the connection, because one receive may bring the end of one frame and the
    // start of the next.
    FrameReader reader_{Sender::dosSide};
    std::uint16_t call_ = 0;
    bool lineUp_ = true;
    // Set when a frame is faulty or an expected memory answer does not come. serve() then leaves
    // out "disconnected", as the cause is logged elsewhere.
    bool protocolBroken_ = false;
};

// Hands vkfreq's output to the DOS side as it comes, in pieces its buffer
// takes, and says the bridge is still there while vkfreq is quiet.
class OutputToDos : public platform::ChildOutput {
public:
    OutputToDos(std::function<bool(char, std::string_view)> send, std::chrono::milliseconds keepAlive)
        : send_(std::move(send)) {
        // quietInterval belongs to the base class, so it is assigned here and cannot stand in the
        // initializer list.
        quietInterval = keepAlive;
    }
    void standardOutput(std::string_view bytes) override { forward(frame::kStandardOutput, bytes); }
    void standardError(std::string_view bytes) override { forward(frame::kStandardError, bytes); }
    void quiet() override { send_(frame::kKeepAlive, {}); }

private:
    // Cuts the bytes into pieces of at most kMaxText: if that were 512, 1200 bytes would go out as
    // 512, 512 and 176. The result of send_ is not looked at, so a lost line does not end vkfreq's
    // run.
    void forward(char kind, std::string_view bytes) {
        while (!bytes.empty()) {
            const std::string_view piece = bytes.substr(0, frame::kMaxText);
            send_(kind, piece);
            bytes.remove_prefix(piece.size());
        }
    }
    std::function<bool(char, std::string_view)> send_;
};

Connection::Wait Connection::awaitFrame(Frame& frame, bool idle, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        // Frames already buffered come before the stop test and the socket. A call that has fully
        // arrived is therefore still served when a stop is requested.
        if (std::optional<Frame> next = reader_.next()) {
            frame = std::move(*next);
            return Wait::frame;
        }
        if (reader_.fault() != FrameReader::Fault::none) {
            say("closed: " + std::string(faultText(reader_.fault())));
            protocolBroken_ = true;
            return Wait::closed;
        }
        // Looked at only while waiting for a new call. During a memory request the stop has to
        // wait, so that a call already begun can finish.
        if (idle && stop_())
            return Wait::stopped;
        if (Clock::now() >= deadline)
            return Wait::closed;
        char buffer[4096];
        // Waits for kStopPoll at most, so a stop or the deadline is noticed about 200 ms late at
        // worst. A result of 0 adds nothing to the reader and the loop goes round again; a
        // negative one ends the connection.
        const std::ptrdiff_t got = stream_.receive(buffer, sizeof buffer, kStopPoll);
        if (got < 0)
            return Wait::closed;
        reader_.add(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
}

void Connection::serve() {
    say("connected");
    Frame frame;
    Wait wait = Wait::frame;
    while ((wait = awaitFrame(frame, true)) == Wait::frame) {
        // Taken before the payload is decoded, because the keep-alive and all later answers to
        // this call carry the number.
        call_ = frame.call;
        std::optional<CallRequest> call;
        if (frame.kind == frame::kCall)
            call = decodeCall(frame.payload);
        // Empty for a payload that does not decode and for any frame that is not a call. Either
        // way the two sides no longer agree on the exchange, so the connection ends.
        if (!call) {
            say(frame.kind == frame::kCall ? "closed: a malformed call"
                                           : "closed: a memory answer outside a call");
            return;
        }
        // The stub knows at once that the bridge is there.
        send(frame::kKeepAlive);
        if (!handle(*call))
            return;
    }
    if (wait == Wait::closed && !protocolBroken_)
        say("disconnected");
}

// Returns the reason to refuse, or nullopt with `directory` set to the resolved host directory. On
// a refusal `directory` is left as it was.
std::optional<Refusal> Connection::check(const CallRequest& call, fs::path& directory) {
    // The key is tested first, so a call without the right one is told nothing about modes or
    // directories, and the host's directories are not searched for it.
    if (settings_.key && !sameKey(*settings_.key, keyText(call.key)))
        return Refusal{call.key.empty() ? "no key given (VKFREQ.KEY beside VKFREQ.COM)" : "wrong key"};
    if (call.tail.find('\0') != std::string::npos)
        return Refusal{"the command line holds a NUL byte"};
    // The cast matters where char is signed: a letter above 127 in a DOS name would be negative,
    // count as less than 32 and be refused.
    if (std::ranges::any_of(call.directory, [](char c) { return static_cast<unsigned char>(c) < 32; }))
        return Refusal{"the directory's name holds a control byte"};
    const std::variant<char, Refusal> mode = modeOf(call.tail);
    if (const Refusal* refusal = std::get_if<Refusal>(&mode))
        return *refusal;
    auto resolved = hostDirectory(settings_.drives, call.directory);
    if (const Refusal* refusal = std::get_if<Refusal>(&resolved))
        return *refusal;
    directory = std::get<fs::path>(resolved);
    return std::nullopt;
}

std::optional<std::string> Connection::readMemory(const std::vector<MemoryRange>& ranges) {
    if (!send(frame::kReadMemory, encodeReadMemory(ranges)))
        return std::nullopt;
    Frame answer;
    // The answer must be a memory frame with the number of the running call: during call 7, a
    // frame numbered 6 breaks the exchange. The order of the tests matters, as `answer` is filled
    // only when a frame came.
    if (awaitFrame(answer, false, settings_.memoryAnswerWait) != Wait::frame ||
        answer.kind != frame::kMemory || answer.call != call_) {
        protocolBroken_ = true;
        return std::nullopt;
    }
    return std::move(answer.payload);
}

// Takes a call through check, memory fetch and run. A refusal keeps the connection open for the
// next call; false is returned when the line is lost or the memory answer failed.
bool Connection::handle(const CallRequest& call) {
    const Clock::time_point start = Clock::now();
    lineUp_ = true;
    const std::size_t first = call.tail.find_first_not_of(" \t");
    std::string about = shown(first == std::string::npos ? "" : call.tail.substr(first));
    fs::path directory;
    if (std::optional<Refusal> refusal = check(call, directory)) {
        say(about + " in " + shown(call.directory) + ": refused: " + refusal->reason + ", " +
            secondsSince(start));
        // The reason can quote the DOS directory and so grow with it; it is cut to what one frame
        // takes, while the log has it in full.
        send(frame::kRefused, refusal->reason.substr(0, frame::kMaxText));
        return lineUp_;
    }
    about += " in " + directory.string();

    // Declared outside the branch so that the directory object lives until runVkfreq has returned,
    // since vkfreq is given a path inside it.
    std::optional<PrivateDirectory> imageDirectory;
    fs::path image;
    if (const std::optional<std::uint16_t> segment = memoryFormSegment(call.tail)) {
        std::optional<FetchedMemory> memory = fetchDoorMemory(
            host_, *segment, [this](const std::vector<MemoryRange>& ranges) { return readMemory(ranges); });
        // Without memory there are two cases. If the exchange failed, the connection ends; if it
        // is intact, fetchDoorMemory gave up by itself and the call is merely refused.
        if (!memory && (protocolBroken_ || !lineUp_)) {
            say(about + ": closed: no memory answer from the DOS side, " + secondsSince(start));
            return false;
        }
        std::string reason = "the door interface in memory leads too far";
        if (memory) {
            // Holds until the image is written out. A failed open or write leaves the stream in a
            // failed state, so the flush below tests false and the reason stays.
            reason = "the door's memory cannot be stored on the host";
            imageDirectory.emplace();
            if (!imageDirectory->path().empty()) {
                image = imageDirectory->path() / kImageName;
                std::ofstream file(image, std::ios::binary);
                file.write(memory->image.data(), static_cast<std::streamsize>(memory->image.size()));
                if (file.flush())
                    reason.clear();
            }
        }
        if (!reason.empty()) {
            say(about + ": refused: " + reason + ", " + secondsSince(start));
            send(frame::kRefused, reason);
            return lineUp_;
        }
    }
    runVkfreq(call, directory, image, about, start);
    return lineUp_;
}

void Connection::runVkfreq(const CallRequest& call, const fs::path& directory, const fs::path& image,
                           const std::string& about, Clock::time_point start) {
    platform::ChildRequest request;
    request.program = settings_.vkfreq;
    request.commandTail = call.tail;
    request.workingDirectory = directory;
    // `image` is empty for calls without a memory form, and VKFREQ_DOOR_MEMORY is then not set.
    request.environment = vkfreqEnvironment(call, settings_.drives, settings_.ownEnvironment, image);
    request.timeout = settings_.vkfreqTimeout;
    request.keepRunningAlone = true;
    OutputToDos output([this](char kind, std::string_view bytes) { return send(kind, bytes); },
                       settings_.keepAlive);
    const platform::ChildResult result = platform::runChildProcess(request, output);
    // Here the refusal takes the place of the end frame, so the DOS side gets one or the other,
    // not both.
    if (!result.started) {
        say(about + ": refused: vkfreq cannot be started (" + settings_.vkfreq.string() + ")");
        send(frame::kRefused, "vkfreq cannot be started on the host");
        return;
    }
    // Carries no payload: the exit code and a timeout go to the log alone.
    send(frame::kEnd);
    std::string outcome =
        result.timedOut ? "vkfreq stopped after running too long" : "exit " + std::to_string(result.exitCode);
    if (!lineUp_)
        outcome += ", but the connection was lost before the end";
    say(about + ": " + outcome + ", " + secondsSince(start));
}

}  // namespace

void BridgeLog::line(const std::string& text) {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Without a stream the lines are kept for takeLines(). The lock keeps lines of different
    // connections from running into each other.
    if (out_) {
        *out_ << text << std::endl;
    } else {
        kept_ += text + "\n";
    }
}

std::string BridgeLog::takeLines() {
    const std::lock_guard<std::mutex> lock(mutex_);
    // Leaves kept_ empty, so each line is handed out once.
    return std::exchange(kept_, std::string());
}

void serveConnection(platform::TcpStream stream, const BridgeSettings& settings, BridgeLog& log,
                     platform::Host& host, const std::function<bool()>& stop) {
    Connection(std::move(stream), settings, log, host, stop).serve();
}

void serveConnections(platform::TcpListener& listener, const BridgeSettings& settings, BridgeLog& log,
                      platform::Host& host, const std::function<bool()>& stop) {
    // A connection's thread, and whether it has ended.
    struct Worker {
        // Has to be joined before the Worker goes, as destroying a joinable std::thread ends the
        // program.
        std::thread thread;
        // Shared by the thread and the list, so the flag keeps its place when the vector moves its
        // workers.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Worker> workers;
    while (!stop()) {
        std::optional<platform::TcpStream> stream = listener.accept(kStopPoll);
        // Done in every round, also when no connection came, and before the count below, so ended
        // connections do not take up places. The flag is the thread's last step, so join() hardly
        // waits.
        std::erase_if(workers, [](Worker& worker) {
            if (!*worker.done)
                return false;
            worker.thread.join();
            return true;
        });
        if (!stream)
            continue;
        // With --connections 2, a third connection is closed while two are open and accepted once
        // one of them has ended.
        if (workers.size() >= settings.mostConnections) {
            log.line("vkboard bridge: " + stream->peer() + ": closed: " + std::to_string(workers.size()) +
                     " connections are open already (--connections)");
            continue;
        }
        auto done = std::make_shared<std::atomic<bool>>(false);
        // The stream is moved into the lambda and from there into the connection, which needs
        // `mutable`. `done` is copied because the local variable ends with this round; the rest is
        // held by reference until the joins below.
        workers.push_back({std::thread([&, done, connection = std::move(*stream)]() mutable {
                               serveConnection(std::move(connection), settings, log, host, stop);
                               *done = true;
                           }),
                           done});
    }
    log.line("vkboard bridge: stopping; the calls that run finish first");
    // Idle connections end within about one kStopPoll; one in the middle of a call ends after it.
    // Returning earlier would leave threads with references to objects of the caller.
    for (Worker& worker : workers) worker.thread.join();
}

}  // namespace vkfreq::tool::bridge
