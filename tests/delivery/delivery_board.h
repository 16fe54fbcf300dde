// Helpers of the delivery tests: a host that records what delivery shows and
// runs, and a small board in a temporary directory that is the current
// directory while it lives.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "delivery/delivery.h"
#include "kit/board_config_writer.h"
#include "kit/door_interface_writer.h"
#include "kit/security_level_table_writer.h"
#include "kit/users_sys_writer.h"
#include "platform/forwarding_host.h"
#include "platform/host.h"
#include "records/request_list.h"
#include "session/door_interface.h"
#include "support/labelled_cases.h"
#include "support/process_state.h"
#include "support/system_host.h"
#include "support/temp_dir.h"
#include "text/text.h"

namespace vkfreq::testing {

// Passes every call to another host; keeps standard output, standard error
// and the screen and interpreter calls in `events`, in order. The interpreter
// is the test's `interpreter` when set, and the free memory `freeMemory`; it
// reads "/" as a switch only when `slashIsSwitch` says so, whatever the
// system, so that the tests' names run the command on every system.
class EventHost final : public platform::ForwardingHost {
public:
    using ForwardingHost::ForwardingHost;

    std::optional<std::int32_t> freeMemory;
    std::function<void(std::string_view)> interpreter;
    bool slashIsSwitch = false;
    std::string standardOutput;
    std::string standardError;
    std::vector<std::string> commandLines;
    // "save", "stderr:...", "run:...", "restore", "stdout:...",
    // "write:NAME" for a run of writes to the file opened as NAME, and
    // "rename:NAME" for a file renamed to NAME.
    std::vector<std::string> events;

    int openFile(std::string_view name, platform::OpenMode mode, bool shared,
                 platform::Links links = platform::Links::follow) override {
        int slot = inner().openFile(name, mode, shared, links);
        if (slot > 0)
            names_[slot] = std::string(name);
        return slot;
    }
    std::int64_t writeAt(int slot, std::int64_t offset, const char* data, std::size_t count) override {
        std::string event = "write:" + names_[slot];
        if (events.empty() || events.back() != event)
            events.push_back(event);
        return inner().writeAt(slot, offset, data, count);
    }
    bool renameFile(std::string_view from, std::string_view to) override {
        events.push_back("rename:" + std::string(to));
        return inner().renameFile(from, to);
    }
    std::int32_t largestFreeMemory() override {
        return freeMemory ? *freeMemory : inner().largestFreeMemory();
    }
    bool interpreterSwitchIsSlash() override { return slashIsSwitch; }
    void runInterpreter(std::string_view commandLine) override {
        commandLines.emplace_back(commandLine);
        events.push_back("run:" + std::string(commandLine));
        if (interpreter) {
            interpreter(commandLine);
        } else {
            inner().runInterpreter(commandLine);
        }
    }
    void writeStandardOutput(std::string_view text) override {
        standardOutput += text;
        events.push_back("stdout:" + std::string(text));
    }
    void writeStandardError(std::string_view text) override {
        standardError += text;
        events.push_back("stderr:" + std::string(text));
    }
    void saveAndClearScreen() override { events.emplace_back("save"); }
    void restoreScreen() override { events.emplace_back("restore"); }

private:
    std::map<int, std::string> names_;
};

// A door interface with the values the transfer-time estimate reads.
inline DoorInterface transferDoor(std::uint16_t transferRate, std::string lower = "",
                                  std::string upper = "") {
    kit::DoorInterfaceDescription description;
    description.words[door::kTransferRateWord] = transferRate;
    description.strings[door::kEstimateLowerString] = std::move(lower);
    description.strings[door::kEstimateUpperString] = std::move(upper);
    return DoorInterface::fromBlocks(kit::doorBlocks(description));
}

// A temporary directory that is the current directory, with the system's
// host and no command interpreter: Windows always names one, which would make
// the copies that the tests expect of the program itself.
class BoardDirectory {
public:
    BoardDirectory() : cwd_(dir.path()) {}

    TempDir dir;
    testing::SystemHost disk;

    void write(std::string_view name, std::string_view bytes) const { dir.write(name, bytes); }
    std::string read(std::string_view name) const { return dir.read(name); }
    bool exists(std::string_view name) const { return std::filesystem::exists(dir.path() / name); }
    // Every file under the directory, by relative name, with its bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file())
                continue;
            std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
            files[name] = dir.read(name);
        }
        return files;
    }

private:
    ScopedWorkingDirectory cwd_;
    ScopedEnvironment noInterpreter_{"COMSPEC", std::nullopt};
};

constexpr std::string_view kOpening = "Files for you:\r\n";
constexpr std::string_view kClosing = "Happy reading\r\n";
constexpr std::string_view kReportHead = "Your file requests\r\n";

struct Request {
    RequestState state;
    std::string name;
    std::int32_t size = -1;  // the file at <directory><name>; -1: none there
    std::int16_t conference = 1;
    DeliveryStatus status = DeliveryStatus::pending;
    std::string directory = "dl/";
};

inline std::string storedPathOf(const Request& request) {
    return request.directory + upperCase(request.name);
}

inline RequestRecord recordOf(const Request& request) {
    RequestRecord record;
    record.deliveryStatus = request.status;
    record.state = request.state;
    record.conference = request.conference;
    record.fileName = fixedWidth(request.name, request_list::kFileNameWidth);
    record.fullPath = fixedWidth(storedPathOf(request), request_list::kFullPathWidth);
    return record;
}

inline std::string fileBytes(const std::string& name, std::int32_t size) {
    std::string bytes;
    for (std::int32_t i = 0; i < size; ++i)
        bytes += static_cast<char>(name[static_cast<std::size_t>(i) % name.size()]);
    return bytes;
}

// A board with a caller of security level 10 whose limit is 100 K-bytes, of
// which 2,400 bytes are used: 100,000 bytes are left.
class DeliveryBoard : public BoardDirectory {
public:
    DeliveryBoard() {
        context.userName = fixedWidth("JOHN DOE", 25);
        context.userSecurity = 10;
        context.secondsLeft = 3600;
        context.doorHomeDir = "door/";
        context.packetWorkDir = "pkt/";
        kit::BoardConfigDescription config;
        config.securityLevelFile = "LEVELS";
        write("PCBOARD.DAT", kit::boardConfigBytes(config));
        writeLevels({{10, 100}, {20, 200}, {100, 1000}});
        writeDownloaded(2400);
        write("door/TEXT/F-DOWN", kReportHead);
        write("door/TEXT/F-VEKTA1", kOpening);
        write("door/TEXT/F-VEKTA2", kClosing);
        write("pkt/.keep", "");
    }

    void writeLevels(const std::vector<std::pair<std::int16_t, std::int32_t>>& levels,
                     kit::SecurityTableFormat format = kit::SecurityTableFormat::sixFields) {
        std::vector<kit::SecurityLevelLine> lines;
        for (auto [level, limitKb] : levels) {
            kit::SecurityLevelLine line;
            line.password = "PW";
            line.level = level;
            line.time = 60;
            line.dailyKbLimit = limitKb;
            line.baseBaudRate = 2400;
            line.batchLimit = 20;
            lines.push_back(line);
        }
        write("LEVELS", kit::securityLevelTableText(lines, format));
    }

    void writeDownloaded(std::int32_t bytes) {
        UsersSysFields fields;
        fields.downloadBytes = bytes;
        write("USERS.SYS", kit::usersSysImage(fields));
    }

    // The list with its header and one record per request, and the files
    // the requests name.
    void writeList(const std::vector<Request>& requests, std::string_view header = "JOHN DOE") {
        std::string list = fixedWidth(header, request_list::kHeaderSize);
        for (const Request& request : requests) {
            list += recordOf(request).encode();
            if (request.size >= 0) {
                std::string file = storedPathOf(request);
                std::replace(file.begin(), file.end(), '\\', '/');
                write(file, fileBytes(request.name, request.size));
            }
        }
        write(std::string(kRequestListFile), list);
    }

    // The list as it is after delivery marked the given records (from 1).
    std::string listMarked(const std::vector<Request>& requests, const std::vector<int>& included,
                           std::string_view header = "JOHN DOE") const {
        std::string list = fixedWidth(header, request_list::kHeaderSize);
        for (std::size_t k = 0; k < requests.size(); ++k) {
            RequestRecord record = recordOf(requests[k]);
            if (std::find(included.begin(), included.end(), static_cast<int>(k + 1)) != included.end()) {
                record.deliveryStatus = DeliveryStatus::included;
            }
            list += record.encode();
        }
        return list;
    }

    std::optional<DeliveryRun> deliver(platform::Host& host) {
        Session session{context, transferDoor(240)};
        return deliverRequests(host, session);
    }
    std::optional<DeliveryRun> deliver() { return deliver(disk); }

    SessionContext context;
};

}  // namespace vkfreq::testing
